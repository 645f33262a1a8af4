// Key words by name: scan code x 256 + character code, as the key queue hands them out. Code
// that compares key words uses these names; the shift bits are the keyboard layer's KBD_*.
#pragma once
#include <cstdint>

enum : uint16_t {
    KEY_ESC = 0x011B,
    KEY_BACKSPACE = 0x0E08,
    KEY_ENTER = 0x1C0D,
    KEY_PAD_ENTER = 0xE00D,  // keypad Enter
    KEY_SPACE = 0x3920,
    KEY_TAB = 0x0F09,
    KEY_Y = 0x1579,
    KEY_SHIFT_Y = 0x1559,
    KEY_N = 0x316E,
    KEY_SHIFT_N = 0x314E,
    KEY_A = 0x1E61,
    KEY_SHIFT_A = 0x1E41,
    KEY_CTRL_C = 0x2E03,  // the terminal's Control-Break
    KEY_F1 = 0x3B00,
    KEY_F2 = 0x3C00,
    KEY_F4 = 0x3E00,
    KEY_F10 = 0x4400,
    KEY_HOME = 0x4700,
    KEY_UP = 0x4800,
    KEY_PGUP = 0x4900,
    KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00,
    KEY_END = 0x4F00,
    KEY_DOWN = 0x5000,
    KEY_PGDN = 0x5100,
    KEY_INSERT = 0x5200,
    KEY_DELETE = 0x5300,
    KEY_SHIFT_F2 = 0x5500,  // with KEY_SHIFT_F3: the shell hand-over keys
    KEY_SHIFT_F3 = 0x5600,
    KEY_ALT_X = 0x2D00,
    KEY_ALT_A = 0x1E00,
    KEY_ALT_F7 = 0x6E00,  // with KEY_CTRL_F7: the built-in keys that end and play a macro
    KEY_CTRL_F7 = 0x6400,
    KEY_ALT_F11 = 0x8B00,  // with KEY_ALT_F12: no command; the sanitizer build's planted faults
    KEY_ALT_F12 = 0x8C00,
};

// Either Ctrl key in a key event's shift state.
constexpr uint16_t SHIFT_ANY_CTRL = 0x0100 | 0x0400;

// 1 for the resize, trap and gone events of the keyboard layer: character 0, scan code from 0xFD.
inline int key_is_special(uint16_t key) {
    return (key & 0xFF) == 0 && key >= 0xFD00;
}

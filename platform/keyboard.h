// The keyboard seam: one keystroke at a time as the PC keyboard would report it (character
// code, scan code, shift state, time stamp in ms). Backends: the terminal, through the key
// decoder; a scripted key source for tests.
#pragma once
#include <cstdint>

struct kbd_key_info {
    uint8_t chr;     // character code (0 for extended keys)
    uint8_t scan;    // scan code of the US layout
    uint16_t shift;  // shift state bits, see below
    uint32_t time;   // milliseconds, strictly increasing between keys except within a paste
};

enum : uint16_t {
    KBD_SHIFT = 0x0002,
    KBD_CTRL = 0x0004,
    KBD_ALT = 0x0008,
    KBD_NUMLOCK = 0x0020,
    KBD_INSERT = 0x0080,
    KBD_LCTRL = 0x0100,
    KBD_LALT = 0x0200,
    KBD_RCTRL = 0x0400,
};

// Reads one keystroke. With `nowait` 0 it blocks until one arrives; with `nowait` 1 it answers
// at once. Answers 0 and fills `out` when a key was read, 1 when none was there (nowait), and
// another non-zero code when the keyboard is gone (terminal closed, end of script).
int kbd_char_in(kbd_key_info *out, int nowait);
enum : int { KBD_RC_KEY = 0, KBD_RC_NONE = 1, KBD_RC_GONE = 2 };  // what kbd_char_in answers
// The same with a bounded wait: at most `wait_ms` milliseconds (0: none, -1: no limit), then
// KBD_RC_NONE. Only one thread at a time may read keys; the key queue decides which.
int kbd_char_in_within(kbd_key_info *out, long wait_ms);
// Takes, without waiting, the keys already read that continue a paste after the key handed out
// last: characters (code 1-254, and not a grey key's 0xE0) with that key's time and with shift
// state `shift`, up to `max` of them into `out`. Answers how many; 0 stops at anything else.
int kbd_take_pasted(kbd_key_info *out, int max, uint16_t shift);
// 1 while the keyboard already holds keys it has not handed out yet (bytes decoded in the last
// read, keys left in a script) or a bracketed paste is still open: more keys are on their way,
// so the screen can wait for them. Read by the editor thread; kept by the thread that reads.
int kbd_more_coming();
// Discards pending input.
void kbd_flush_buffer();
// NumLock is kept by the layer itself (a terminal has no control for it). `was` receives the
// state before the change. Answers 1.
int kbd_set_numlock(int on, int *was);
int kbd_numlock();

// Scripted keys for tests: the keys are queued and kbd_char_in hands them out in order, each
// with a time one greater than the last unless `same_time` is set. When the script runs dry,
// kbd_char_in blocks until more keys are added, or answers the "gone" code once
// kbd_script_end() has been called.
void kbd_use_script();
void kbd_script_add(uint16_t key_word, uint16_t shift, int same_time);
void kbd_script_end();

// Events that are not keystrokes travel as key words with a scan code no key has, so that every
// loop that reads keys also sees them. The reader of the key queue consumes them; no command or
// dialog ever receives one.
enum : uint16_t {
    KBD_EVENT_RESIZE = 0xFF00,  // the terminal changed size or came back from a stop
    KBD_EVENT_TRAP = 0xFE00,    // an asynchronous trap signal arrived while the editor waited
    KBD_EVENT_GONE = 0xFD00,    // the terminal went away (hang-up, failing reads)
    KBD_EVENT_WAKE = 0xFC00,    // only makes a blocked read return (the keyboard is wanted)
};
// A mouse report travels as the key word KBD_MOUSE (character 0, a scan code no key has) with
// the modifiers in its shift state; the report itself is taken with kbd_take_mouse right after
// kbd_char_in handed out that key. Unlike the events above, commands and dialogs receive it.
constexpr uint16_t KBD_MOUSE = 0xFB00;

enum : uint8_t {
    MOUSE_PRESS,    // a button went down
    MOUSE_RELEASE,  // a button came up (some encodings do not say which: MOUSE_BTN_ANY)
    MOUSE_DRAG,     // the pointer moved with a button held
    MOUSE_WHEEL,    // one notch of a wheel; the button says which way
};
enum : uint8_t {
    MOUSE_BTN_LEFT,
    MOUSE_BTN_MIDDLE,
    MOUSE_BTN_RIGHT,
    MOUSE_BTN_ANY,  // a release that does not name its button
    MOUSE_WHEEL_UP,
    MOUSE_WHEEL_DOWN,
    MOUSE_WHEEL_LEFT,
    MOUSE_WHEEL_RIGHT,
};

struct kbd_mouse_info {
    uint8_t kind;    // MOUSE_PRESS ...
    uint8_t button;  // MOUSE_BTN_* or MOUSE_WHEEL_*
    uint16_t shift;  // KBD_SHIFT, KBD_CTRL, KBD_ALT bits held
    uint16_t row;    // screen cell, from 0 at the top left
    uint16_t col;
};
// The report of the KBD_MOUSE key kbd_char_in handed out last (the thread that reads keys).
kbd_mouse_info kbd_take_mouse();
// Scripted mouse report for tests: queued like a key, with a time one greater than the last.
void kbd_script_mouse(const kbd_mouse_info &m);

// Makes kbd_char_in answer `event` (one of the above) as soon as possible, waking a blocked read.
// Async-signal-safe: signal handlers call it.
void kbd_post_event(uint16_t event);

// Puts the keyboard back to its start: no source (kbd_char_in answers KBD_RC_GONE), no script,
// NumLock off. Call it only while no thread is inside kbd_char_in.
void kbd_reset();

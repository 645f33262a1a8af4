// Key decoder: byte sequences of the xterm family, the Linux console, tmux/screen and rxvt, the
// kitty keyboard protocol and xterm's modifyOtherKeys, bracketed paste and UTF-8 input, turned
// into PC key words and shift states. A key is first named (which key, which modifiers) from
// the bytes, then given the word the PC keyboard reports for that combination.
#include "platform/key_decoder.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"

namespace {

enum : uint8_t { M_SHIFT = 1, M_ALT = 2, M_CTRL = 4 };  // the terminal's modifier bits minus one

// Keys that are not characters, numbered above the last Unicode code point.
enum : uint32_t {
    K_ESC = 0x110000,
    K_ENTER,
    K_KP_ENTER,
    K_TAB,
    K_BACKSPACE,
    K_UP,
    K_DOWN,
    K_LEFT,
    K_RIGHT,
    K_HOME,
    K_END,
    K_PGUP,
    K_PGDN,
    K_INS,
    K_DEL,
    K_KP5,  // the keypad's middle key without NumLock
    K_F1,
    K_F12 = K_F1 + 11,
    K_KP_DIV,
    K_KP_MUL,
    K_KP_SUB,
    K_KP_ADD,
    K_KP_DEC,
    K_KP_EQ,
    K_KP_0,
    K_KP_9 = K_KP_0 + 9,
};

struct kd_press {
    uint32_t key;  // a Unicode code point or one of K_*
    uint8_t mods;  // M_* bits
};

// One row of the sequence table: these exact bytes name this key (with these modifiers).
struct kd_seq {
    const char *bytes;
    uint32_t key;
    uint8_t mods;
};

// Unmodified forms. Modified forms (CSI 1;m X, CSI n;m ~, SS3 m X, rxvt's n^ n$ n@) are read
// by finding the unmodified row and adding the modifiers.
constexpr kd_seq KD_SEQS[] = {
    // xterm family, tmux and screen: CSI and SS3 cursor keys, Home and End.
    {"\x1b[A", K_UP, 0},
    {"\x1b[B", K_DOWN, 0},
    {"\x1b[C", K_RIGHT, 0},
    {"\x1b[D", K_LEFT, 0},
    {"\x1b[H", K_HOME, 0},
    {"\x1b[F", K_END, 0},
    {"\x1b[E", K_KP5, 0},
    {"\x1b[G", K_KP5, 0},
    {"\x1b[Z", K_TAB, M_SHIFT},
    {"\x1bOA", K_UP, 0},
    {"\x1bOB", K_DOWN, 0},
    {"\x1bOC", K_RIGHT, 0},
    {"\x1bOD", K_LEFT, 0},
    {"\x1bOH", K_HOME, 0},
    {"\x1bOF", K_END, 0},
    {"\x1bOE", K_KP5, 0},
    // F1-F4: SS3 in xterm, CSI with a modifier (and in kitty), rxvt's 11~-14~.
    {"\x1bOP", K_F1, 0},
    {"\x1bOQ", K_F1 + 1, 0},
    {"\x1bOR", K_F1 + 2, 0},
    {"\x1bOS", K_F1 + 3, 0},
    {"\x1b[P", K_F1, 0},
    {"\x1b[Q", K_F1 + 1, 0},
    {"\x1b[R", K_F1 + 2, 0},
    {"\x1b[S", K_F1 + 3, 0},
    // The Linux console's F1-F5.
    {"\x1b[[A", K_F1, 0},
    {"\x1b[[B", K_F1 + 1, 0},
    {"\x1b[[C", K_F1 + 2, 0},
    {"\x1b[[D", K_F1 + 3, 0},
    {"\x1b[[E", K_F1 + 4, 0},
    // VT220 editing keys (screen, tmux, the Linux console; 7 and 8 are rxvt's Home and End).
    {"\x1b[1~", K_HOME, 0},
    {"\x1b[2~", K_INS, 0},
    {"\x1b[3~", K_DEL, 0},
    {"\x1b[4~", K_END, 0},
    {"\x1b[5~", K_PGUP, 0},
    {"\x1b[6~", K_PGDN, 0},
    {"\x1b[7~", K_HOME, 0},
    {"\x1b[8~", K_END, 0},
    // Function keys.
    {"\x1b[11~", K_F1, 0},
    {"\x1b[12~", K_F1 + 1, 0},
    {"\x1b[13~", K_F1 + 2, 0},
    {"\x1b[14~", K_F1 + 3, 0},
    {"\x1b[15~", K_F1 + 4, 0},
    {"\x1b[17~", K_F1 + 5, 0},
    {"\x1b[18~", K_F1 + 6, 0},
    {"\x1b[19~", K_F1 + 7, 0},
    {"\x1b[20~", K_F1 + 8, 0},
    {"\x1b[21~", K_F1 + 9, 0},
    {"\x1b[23~", K_F1 + 10, 0},
    {"\x1b[24~", K_F1 + 11, 0},
    // rxvt: Shift with CSI lower-case letters, Ctrl with SS3 lower-case letters.
    {"\x1b[a", K_UP, M_SHIFT},
    {"\x1b[b", K_DOWN, M_SHIFT},
    {"\x1b[c", K_RIGHT, M_SHIFT},
    {"\x1b[d", K_LEFT, M_SHIFT},
    {"\x1bOa", K_UP, M_CTRL},
    {"\x1bOb", K_DOWN, M_CTRL},
    {"\x1bOc", K_RIGHT, M_CTRL},
    {"\x1bOd", K_LEFT, M_CTRL},
    // The keypad in application mode.
    {"\x1bOM", K_KP_ENTER, 0},
    {"\x1bOj", K_KP_MUL, 0},
    {"\x1bOk", K_KP_ADD, 0},
    {"\x1bOm", K_KP_SUB, 0},
    {"\x1bOn", K_KP_DEC, 0},
    {"\x1bOo", K_KP_DIV, 0},
    {"\x1bOX", K_KP_EQ, 0},
    {"\x1bOp", K_KP_0, 0},
    {"\x1bOq", K_KP_0 + 1, 0},
    {"\x1bOr", K_KP_0 + 2, 0},
    {"\x1bOs", K_KP_0 + 3, 0},
    {"\x1bOt", K_KP_0 + 4, 0},
    {"\x1bOu", K_KP_0 + 5, 0},
    {"\x1bOv", K_KP_0 + 6, 0},
    {"\x1bOw", K_KP_0 + 7, 0},
    {"\x1bOx", K_KP_0 + 8, 0},
    {"\x1bOy", K_KP_0 + 9, 0},
};

// The PC key words of a key that is not a plain character: alone, with Shift, Ctrl and Alt
// (Alt wins over Ctrl, Ctrl over Shift). 0: the PC keyboard has no such combination.
struct kd_words {
    uint32_t key;
    uint16_t plain, shifted, ctrl, alt;
};

constexpr kd_words KD_WORDS[] = {
    {K_ESC, 0x011B, 0x011B, 0x011B, 0x0100},
    {K_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {K_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {K_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {K_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {K_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
    {K_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
    {K_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {K_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {K_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
    {K_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {K_PGUP, 0x4900, 0x4900, 0x8400, 0x9900},
    {K_PGDN, 0x5100, 0x5100, 0x7600, 0xA100},
    {K_INS, 0x5200, 0x5200, 0x9200, 0xA200},
    {K_DEL, 0x5300, 0x5300, 0x9300, 0xA300},
    {K_KP5, 0x4C00, 0x4C00, 0x8F00, 0},
    {K_F1 + 10, 0x8500, 0x8700, 0x8900, 0x8B00},
    {K_F1 + 11, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {K_KP_DIV, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {K_KP_MUL, 0x372A, 0x372A, 0x9600, 0x3700},
    {K_KP_SUB, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {K_KP_ADD, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {K_KP_DEC, 0x532E, 0x532E, 0, 0},
    {K_KP_EQ, 0x0D3D, 0x0D3D, 0, 0},
    {K_KP_0, 0x5230, 0x5230, 0, 0},
    {K_KP_0 + 1, 0x4F31, 0x4F31, 0, 0},
    {K_KP_0 + 2, 0x5032, 0x5032, 0, 0},
    {K_KP_0 + 3, 0x5133, 0x5133, 0, 0},
    {K_KP_0 + 4, 0x4B34, 0x4B34, 0, 0},
    {K_KP_0 + 5, 0x4C35, 0x4C35, 0, 0},
    {K_KP_0 + 6, 0x4D36, 0x4D36, 0, 0},
    {K_KP_0 + 7, 0x4737, 0x4737, 0, 0},
    {K_KP_0 + 8, 0x4838, 0x4838, 0, 0},
    {K_KP_0 + 9, 0x4939, 0x4939, 0, 0},
};

// The US layout: each string lists the characters of consecutive scan codes, unshifted and
// shifted.
struct kd_key_row {
    uint8_t first_scan;
    const char *plain;
    const char *shifted;
};

constexpr kd_key_row KD_US_ROWS[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// Scan code of a printable ASCII character's key; *shifted tells whether Shift makes it.
uint8_t kd_us_scan(char c, int *shifted) {
    *shifted = 0;
    if (c == ' ') return 0x39;
    for (const kd_key_row &row : KD_US_ROWS) {
        for (int i = 0; row.plain[i]; ++i) {
            if (row.plain[i] == c) return static_cast<uint8_t>(row.first_scan + i);
            if (row.shifted[i] == c) {
                *shifted = 1;
                return static_cast<uint8_t>(row.first_scan + i);
            }
        }
    }
    return 0;
}

uint16_t kd_shift_bits(uint8_t mods) {
    uint16_t bits = 0;
    if (mods & M_SHIFT) bits |= KBD_SHIFT;
    if (mods & M_CTRL) bits |= KBD_CTRL | KBD_LCTRL;
    if (mods & M_ALT) bits |= KBD_ALT | KBD_LALT;
    return bits;
}

// Ctrl with a character: letters give 1-26; a few other keys have control characters too.
uint16_t kd_ctrl_word(char c, uint8_t scan) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(scan << 8 | (c - 'a' + 1));
    switch (c) {
        case '2':
        case '@':
            return 0x0300;
        case '6':
        case '^':
            return 0x071E;
        case '-':
        case '_':
            return 0x0C1F;
        case '[':
        case '{':
            return 0x1A1B;
        case ']':
        case '}':
            return 0x1B1D;
        case '\\':
        case '|':
            return 0x2B1C;
        case ' ':
            return 0x3920;
        default:
            return 0;
    }
}

// Alt with a character: the scan code alone; the digit row has codes of its own.
uint16_t kd_alt_word(char c, uint8_t scan) {
    if (c == ' ') return 0x3920;
    if (scan >= 0x02 && scan <= 0x0D) return static_cast<uint16_t>((scan + 0x76) << 8);
    return static_cast<uint16_t>(scan << 8);
}

int kd_char_word(kd_press p, kbd_key_info *k) {
    if (p.key >= 0x80) {
        int b = (p.mods & (M_ALT | M_CTRL)) ? -1 : cp437_from_unicode(p.key);
        if (b < 0) return 0;  // no glyph of our code page: the character cannot be typed
        *k = kbd_key_info{static_cast<uint8_t>(b), 0, kd_shift_bits(p.mods), 0};
        return 1;
    }
    if (p.key < 0x20 || p.key == 0x7F) return 0;
    char c = static_cast<char>(p.key);
    if ((p.mods & M_SHIFT) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    int shifted = 0;
    uint8_t scan = kd_us_scan(c, &shifted);
    uint8_t mods = static_cast<uint8_t>(p.mods | (shifted ? M_SHIFT : 0));
    uint16_t word = static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(c));
    if (mods & M_ALT) {
        word = kd_alt_word(c, scan);
    } else if (mods & M_CTRL) {
        word = kd_ctrl_word(c, scan);
        if (word == 0) return 0;
    }
    *k = kbd_key_info{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8),
                      kd_shift_bits(mods), 0};
    return 1;
}

// The PC key word and shift state of a named key; 0 when the PC keyboard has none.
int kd_word(kd_press p, kbd_key_info *k) {
    if (p.key < K_ESC) return kd_char_word(p, k);
    uint16_t word = 0;
    if (p.key >= K_F1 && p.key < K_F1 + 10) {
        uint32_t i = p.key - K_F1;
        word = static_cast<uint16_t>(((p.mods & M_ALT)     ? 0x6800
                                      : (p.mods & M_CTRL)  ? 0x5E00
                                      : (p.mods & M_SHIFT) ? 0x5400
                                                           : 0x3B00) +
                                     (i << 8));
    }
    for (const kd_words &row : KD_WORDS) {
        if (row.key != p.key) continue;
        word = (p.mods & M_ALT)     ? row.alt
               : (p.mods & M_CTRL)  ? row.ctrl
               : (p.mods & M_SHIFT) ? row.shifted
                                    : row.plain;
    }
    if (word == 0) return 0;
    *k = kbd_key_info{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8),
                      kd_shift_bits(p.mods), 0};
    return 1;
}

// ---- Reading a byte sequence ----

enum { KD_MORE, KD_DONE };
enum { KD_PASTE_NONE, KD_PASTE_START, KD_PASTE_END };
constexpr size_t KD_MAX_SEQ = 48;  // longer "sequences" are noise and are dropped

struct kd_parse {
    int state;      // KD_MORE: the bytes so far may still become a key
    size_t len;     // bytes consumed (KD_DONE)
    int has_press;  // a key was read; otherwise the bytes are swallowed
    kd_press press;
    int paste;                  // KD_PASTE_*
    int has_mouse = 0;          // a mouse report was read (has_press is 0)
    kbd_mouse_info mouse = {};  // its contents
};

kd_parse kd_more() {
    return {KD_MORE, 0, 0, {0, 0}, KD_PASTE_NONE};
}
kd_parse kd_swallow(size_t len) {
    return {KD_DONE, len, 0, {0, 0}, KD_PASTE_NONE};
}
kd_parse kd_key(size_t len, kd_press p) {
    return {KD_DONE, len, 1, p, KD_PASTE_NONE};
}

// A byte below 0x80 on its own: the legacy meaning, with control characters as Ctrl keys.
kd_press kd_plain_byte(uint8_t b) {
    switch (b) {
        case 0x00:
            return {'2', M_CTRL};
        case 0x08:
        case 0x7F:
            return {K_BACKSPACE, 0};
        case 0x09:
            return {K_TAB, 0};
        case 0x0D:
            return {K_ENTER, 0};
        case 0x1B:
            return {K_ESC, 0};
        case 0x1C:
            return {'\\', M_CTRL};
        case 0x1D:
            return {']', M_CTRL};
        case 0x1E:
            return {'6', M_CTRL};
        case 0x1F:
            return {'-', M_CTRL};
        default:
            break;
    }
    if (b < 0x1B) return {static_cast<uint32_t>('a' + b - 1), M_CTRL};
    return {b, 0};
}

kd_parse kd_utf8(const uint8_t *s, size_t n) {
    uint8_t b = s[0];
    size_t need;
    uint32_t cp, least;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2, cp = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3, cp = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4, cp = b & 0x07, least = 0x10000;
    } else {
        return kd_swallow(1);
    }
    for (size_t i = 1; i < need; ++i) {
        if (i >= n) return kd_more();
        if ((s[i] & 0xC0) != 0x80) return kd_swallow(i);
        cp = cp << 6 | (s[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kd_swallow(need);
    return kd_key(need, {cp, 0});
}

const kd_seq *kd_lookup(std::string_view bytes) {
    for (const kd_seq &row : KD_SEQS)
        if (bytes == row.bytes) return &row;
    return nullptr;
}

// A modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, ...) as M_* bits.
uint8_t kd_param_mods(long value) {
    return value > 1 ? static_cast<uint8_t>((value - 1) & (M_SHIFT | M_ALT | M_CTRL)) : 0;
}

// The numbers of a parameter string: up to 4 fields of up to 2 colon-separated parts; -1 where
// a part is missing.
struct kd_params {
    long num[4][2];
    int count;
};

kd_params kd_read_params(std::string_view p) {
    kd_params out{};
    for (auto &field : out.num) field[0] = field[1] = -1;
    if (p.empty()) return out;
    int field = 0, part = 0;
    out.count = 1;
    for (char c : p) {
        if (c == ';') {
            if (++field >= 4) break;
            part = 0;
            out.count = field + 1;
        } else if (c == ':') {
            ++part;
        } else if (c >= '0' && c <= '9' && part < 2) {
            long &v = out.num[field][part];
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 0x10FFFF) v = 0x10FFFF;
        }
    }
    return out;
}

// The key of a kitty or modifyOtherKeys code: a Unicode code point or a functional key.
uint32_t kd_code_key(long code) {
    switch (code) {
        case 27:
            return K_ESC;
        case 13:
            return K_ENTER;
        case 9:
            return K_TAB;
        case 8:
        case 127:
            return K_BACKSPACE;
        case 57409:
            return K_KP_DEC;
        case 57410:
            return K_KP_DIV;
        case 57411:
            return K_KP_MUL;
        case 57412:
            return K_KP_SUB;
        case 57413:
            return K_KP_ADD;
        case 57414:
            return K_KP_ENTER;
        case 57415:
            return K_KP_EQ;
        case 57417:
            return K_LEFT;
        case 57418:
            return K_RIGHT;
        case 57419:
            return K_UP;
        case 57420:
            return K_DOWN;
        case 57421:
            return K_PGUP;
        case 57422:
            return K_PGDN;
        case 57423:
            return K_HOME;
        case 57424:
            return K_END;
        case 57425:
            return K_INS;
        case 57426:
            return K_DEL;
        case 57427:
            return K_KP5;
        default:
            break;
    }
    if (code >= 57399 && code <= 57408) return K_KP_0 + static_cast<uint32_t>(code - 57399);
    // The private use area holds the protocol's other keys (modifier keys, media keys).
    if (code < 0x20 || (code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF) return 0;
    return static_cast<uint32_t>(code);
}

// ---- Mouse reports ----
// SGR (CSI < b ; x ; y M or m), urxvt's 1015 (CSI b+32 ; x ; y M) and X10 (CSI M and three
// bytes of value+32). b holds the button in its low two bits, Shift 4, Alt 8, Ctrl 16, motion
// 32 and the wheel 64; x and y count cells from 1. Anything else in that shape is dropped whole.

// Answers 1 and fills *m for a report the editor can use.
int kd_mouse_from(long b, long x, long y, int released, kbd_mouse_info *m) {
    if (b < 0 || b >= 128 || x < 1 || y < 1 || x > 0xFFFF || y > 0xFFFF) return 0;
    uint8_t mods = static_cast<uint8_t>(((b & 4) ? M_SHIFT : 0) | ((b & 8) ? M_ALT : 0) |
                                        ((b & 16) ? M_CTRL : 0));
    int low = static_cast<int>(b & 3);
    m->shift = kd_shift_bits(mods);
    m->row = static_cast<uint16_t>(y - 1);
    m->col = static_cast<uint16_t>(x - 1);
    if (b & 64) {
        if (released || (b & 32)) return 0;  // a wheel has no release and no drag
        m->kind = MOUSE_WHEEL;
        m->button = static_cast<uint8_t>(MOUSE_WHEEL_UP + low);
        return 1;
    }
    if (b & 32) {
        if (low == 3) return 0;  // moving with no button held: nothing to do with it
        m->kind = MOUSE_DRAG;
        m->button = static_cast<uint8_t>(low);
        return 1;
    }
    m->kind = (released || low == 3) ? MOUSE_RELEASE : MOUSE_PRESS;
    m->button = static_cast<uint8_t>(low == 3 ? MOUSE_BTN_ANY : low);
    return 1;
}

kd_parse kd_mouse_or_swallow(size_t len, long b, long x, long y, int released) {
    kd_parse r = kd_swallow(len);
    r.has_mouse = kd_mouse_from(b, x, y, released, &r.mouse);
    return r;
}

// Three plain numbers and nothing else, or the report is broken.
int kd_mouse_params(const kd_params &p) {
    if (p.count != 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (p.num[i][0] < 0 || p.num[i][1] >= 0) return 0;
    return 1;
}

// CSI < b ; x ; y M/m of `len` bytes.
kd_parse kd_sgr_mouse(const uint8_t *s, size_t len) {
    char final = static_cast<char>(s[len - 1]);
    std::string_view params(reinterpret_cast<const char *>(s) + 3, len - 4);
    kd_params p = kd_read_params(params);
    if ((final != 'M' && final != 'm') || !kd_mouse_params(p) ||
        params.find_first_not_of("0123456789;") != std::string_view::npos)
        return kd_swallow(len);
    return kd_mouse_or_swallow(len, p.num[0][0], p.num[1][0], p.num[2][0], final == 'm');
}

// CSI M followed by three bytes, each the value plus 32.
kd_parse kd_x10_mouse(const uint8_t *s, size_t n) {
    if (n < 6) return kd_more();
    for (int i = 3; i < 6; ++i)
        if (s[i] < 32) return kd_swallow(6);
    return kd_mouse_or_swallow(6, s[3] - 32, s[4] - 32, s[5] - 32, 0);
}

kd_parse kd_press_or_swallow(size_t len, uint32_t key, uint8_t mods) {
    return key ? kd_key(len, {key, mods}) : kd_swallow(len);
}

// A complete CSI sequence of `len` bytes ending in its final byte.
kd_parse kd_csi_done(const uint8_t *s, size_t len) {
    char final = static_cast<char>(s[len - 1]);
    std::string_view params(reinterpret_cast<const char *>(s) + 2, len - 3);
    kd_params p = kd_read_params(params);
    uint8_t mods = p.count >= 2 ? kd_param_mods(p.num[1][0]) : 0;
    if (final == 'M' && len > 3) {  // urxvt's mouse report; it has three numbers or is broken
        if (!kd_mouse_params(p)) return kd_swallow(len);
        return kd_mouse_or_swallow(len, p.num[0][0] - 32, p.num[1][0], p.num[2][0], 0);
    }
    if (final == 'u') {
        if (p.num[1][1] == 3) return kd_swallow(len);  // a key release
        return kd_press_or_swallow(len, kd_code_key(p.num[0][0]), mods);
    }
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        long n = p.num[0][0];
        if (final == '~' && n == 200) return {KD_DONE, len, 0, {0, 0}, KD_PASTE_START};
        if (final == '~' && n == 201) return {KD_DONE, len, 0, {0, 0}, KD_PASTE_END};
        if (final == '~' && n == 27 && p.count >= 3)
            return kd_press_or_swallow(len, kd_code_key(p.num[2][0]), mods);
        if (final == '^') mods |= M_CTRL;
        if (final == '$') mods |= M_SHIFT;
        if (final == '@') mods |= M_CTRL | M_SHIFT;
        const kd_seq *row = kd_lookup("\x1b[" + std::to_string(n < 0 ? 0 : n) + "~");
        return row ? kd_key(len, {row->key, static_cast<uint8_t>(row->mods | mods)})
                   : kd_swallow(len);
    }
    const char base[4] = {'\x1b', '[', final, 0};
    const kd_seq *row = kd_lookup(base);
    return row ? kd_key(len, {row->key, static_cast<uint8_t>(row->mods | mods)}) : kd_swallow(len);
}

kd_parse kd_csi(const uint8_t *s, size_t n) {
    if (n < 3) return kd_more();
    if (s[2] == '[') {  // the Linux console's ESC [ [ letter
        if (n < 4) return kd_more();
        const kd_seq *row = kd_lookup(std::string_view(reinterpret_cast<const char *>(s), 4));
        return row ? kd_key(4, {row->key, row->mods}) : kd_swallow(4);
    }
    if (s[2] == 'M') return kd_x10_mouse(s, n);
    bool priv = s[2] == '<' || s[2] == '=' || s[2] == '>' || s[2] == '?';
    for (size_t i = 2; i < n; ++i) {
        uint8_t c = s[i];
        if (c >= 0x30 && c <= 0x3F) continue;
        // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
        if (c == '$' && !priv) return kd_csi_done(s, i + 1);
        if (c >= 0x20 && c <= 0x2F) continue;
        if (c >= 0x40 && c <= 0x7E) {
            if (s[2] == '<') return kd_sgr_mouse(s, i + 1);
            return priv ? kd_swallow(i + 1) : kd_csi_done(s, i + 1);
        }
        return kd_swallow(i);  // a control or 8-bit byte ends the broken sequence before it
    }
    return n >= KD_MAX_SEQ ? kd_swallow(n) : kd_more();
}

// SS3 letter, with an optional modifier number between (ESC O 5 P, ESC O 1;5 P).
kd_parse kd_ss3(const uint8_t *s, size_t n) {
    size_t i = 2;
    while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i >= n) return n >= KD_MAX_SEQ ? kd_swallow(n) : kd_more();
    if (s[i] < 0x40 || s[i] > 0x7E) return kd_swallow(i);
    std::string_view digits(reinterpret_cast<const char *>(s) + 2, i - 2);
    size_t semi = digits.rfind(';');
    if (semi != std::string_view::npos) digits.remove_prefix(semi + 1);
    uint8_t mods = kd_param_mods(kd_read_params(digits).num[0][0]);
    const char base[4] = {'\x1b', 'O', static_cast<char>(s[i]), 0};
    const kd_seq *row = kd_lookup(base);
    return row ? kd_key(i + 1, {row->key, static_cast<uint8_t>(row->mods | mods)})
               : kd_swallow(i + 1);
}

kd_parse kd_parse_bytes(const uint8_t *s, size_t n) {
    if (s[0] != 0x1B) return s[0] < 0x80 ? kd_key(1, kd_plain_byte(s[0])) : kd_utf8(s, n);
    if (n < 2) return kd_more();
    if (s[1] == '[') return kd_csi(s, n);
    if (s[1] == 'O') return kd_ss3(s, n);
    if (s[1] == 0x1B) {
        // ESC before a sequence is Alt with that key (rxvt, screen); ESC ESC is Alt-Esc.
        if (n < 3) return kd_more();
        if (s[2] != '[' && s[2] != 'O') return kd_key(2, {K_ESC, M_ALT});
        kd_parse inner = kd_parse_bytes(s + 1, n - 1);
        if (inner.state == KD_MORE) return inner;
        inner.len += 1;
        inner.press.mods |= M_ALT;
        return inner;
    }
    if (s[1] >= 0x80) return kd_key(1, {K_ESC, 0});
    kd_press p = kd_plain_byte(s[1]);
    p.mods |= M_ALT;
    return kd_key(2, p);
}

// ---- Emitting keys ----

void kd_push(key_decoder *kd, kbd_key_info k, uint32_t now) {
    if (kd->in_paste) {
        // Pasted text is typed, never run: only characters, all with the previous key's time,
        // so none of them is fresh.
        if (k.chr == 0) return;
        k.shift = 0;
        k.time = kd->last_time;
    } else {
        k.time = now > kd->last_time ? now : kd->last_time + 1;
        kd->last_time = k.time;
    }
    kd->out.push_back(k);
}

// A character beyond ASCII typed on a UTF-8 terminal: its UTF-8 bytes, one key each, for the
// text to keep as they are.
void kd_emit_utf8(key_decoder *kd, kd_press p, uint32_t now) {
    uint8_t b[4];
    int n;
    uint32_t c = p.key;
    if (c < 0x800) {
        b[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        n = 1;
    } else if (c < 0x10000) {
        b[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        b[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        n = 2;
    } else {
        b[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
        b[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        b[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        n = 3;
    }
    b[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    for (int i = 0; i < n; i++) kd_push(kd, kbd_key_info{b[i], 0, kd_shift_bits(p.mods), 0}, now);
}

void kd_emit(key_decoder *kd, kd_press p, uint32_t now) {
    if (kd->utf8_text && p.key >= 0x80 && p.key < K_ESC && !(p.mods & (M_ALT | M_CTRL))) {
        kd_emit_utf8(kd, p, now);
        return;
    }
    kbd_key_info k{};
    if (!kd_word(p, &k)) return;
    kd_push(kd, k, now);
}

void kd_paste_byte(key_decoder *kd, uint8_t byte, uint32_t now);

// A mouse report becomes a KBD_MOUSE key with its report beside it; inside a paste it was
// never the terminal's report but pasted text, and is typed as such.
void kd_emit_mouse(key_decoder *kd, const kd_parse &r, std::string_view bytes, uint32_t now) {
    if (kd->in_paste) {
        // An old-style report's coordinate bytes above 0x7F are no text of their own (alone, no
        // UTF-8 character): dropped, as such a byte is anywhere else.
        for (char b : bytes)
            if (static_cast<uint8_t>(b) < 0x80) kd_paste_byte(kd, static_cast<uint8_t>(b), now);
        return;
    }
    kd_push(kd, kbd_key_info{0, KBD_MOUSE >> 8, r.mouse.shift, 0}, now);
    kd->mouse.push_back(r.mouse);
}

void kd_apply(key_decoder *kd, const kd_parse &r, std::string_view bytes, uint32_t now) {
    if (r.has_mouse) {
        kd_emit_mouse(kd, r, bytes, now);
    } else if (r.paste == KD_PASTE_START) {
        kd->in_paste = 1;
        kd->paste_cr = 0;
    } else if (r.paste == KD_PASTE_END) {
        kd->in_paste = 0;
    } else if (r.has_press) {
        kd_emit(kd, r.press, now);
    }
}

// Decodes every complete key at the front of the pending bytes.
void kd_drain(key_decoder *kd, uint32_t now) {
    size_t done = 0;
    while (done < kd->pending.size()) {
        const auto *s = reinterpret_cast<const uint8_t *>(kd->pending.data()) + done;
        kd_parse r = kd_parse_bytes(s, kd->pending.size() - done);
        if (r.state == KD_MORE) break;
        kd_apply(kd, r, std::string_view(kd->pending).substr(done, r.len), now);
        done += r.len;
    }
    kd->pending.erase(0, done);
}

// How long the pending bytes may wait for more: the Esc pause while they could still be a key
// typed with Esc or Alt, longer for a sequence already under way.
// With a pause of 0 a lone Esc is decided as soon as the read that brought it is over, but
// Esc [ and Esc O are nearly always the front of a key whose rest is on its way: they keep
// the default pause, or a cursor key split between two reads would be typed as text.
long kd_pause(const key_decoder *kd) {
    const std::string &p = kd->pending;
    if (p == "\x1b" || p == "\x1b\x1b") return kd->esc_delay;
    if (p == "\x1b[" || p == "\x1bO")
        return kd->esc_delay > 0 ? kd->esc_delay : KD_ESC_DELAY_DEFAULT;
    return KD_SEQ_WAIT_MS;
}

// A pasted byte below 0x80 other than Esc is a key of its own, with nothing pending before it:
// it is emitted without going through the pending bytes. The printable ones, most of any
// paste, take their key record from a table made at the first use.
void kd_paste_byte(key_decoder *kd, uint8_t byte, uint32_t now) {
    static const std::array<kbd_key_info, 0x7F - 0x20> printable = [] {
        std::array<kbd_key_info, 0x7F - 0x20> t{};
        for (uint8_t b = 0x20; b < 0x7F; ++b) kd_word(kd_plain_byte(b), &t[b - 0x20]);
        return t;
    }();
    if (byte < 0x20 || byte == 0x7F) {
        kd_emit(kd, kd_plain_byte(byte), now);
        return;
    }
    kd_push(kd, printable[byte - 0x20], now);
}

// Every paste line end is one Enter: CR, LF and CR LF alike.
int kd_paste_line_end(key_decoder *kd, uint8_t byte, uint32_t now) {
    if (byte != '\r' && byte != '\n') {
        kd->paste_cr = 0;
        return 0;
    }
    if (byte == '\r' || !kd->paste_cr) kd_emit(kd, {K_ENTER, 0}, now);
    kd->paste_cr = byte == '\r';
    return 1;
}

}  // namespace

void kd_init(key_decoder *kd, int esc_delay_ms) {
    kd->pending.clear();
    kd->pending_since = 0;
    kd->out.clear();
    kd->mouse.clear();
    kd->last_time = 0;
    kd->esc_delay = esc_delay_ms < 0 ? 0 : esc_delay_ms;
    kd->in_paste = 0;
    kd->paste_cr = 0;
    kd->utf8_text = 0;
}

int kd_esc_delay_from(const char *value) {
    if (!value || !*value) return KD_ESC_DELAY_DEFAULT;
    char *end = nullptr;
    long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) return KD_ESC_DELAY_DEFAULT;
    return static_cast<int>(ms);
}

void kd_feed(key_decoder *kd, uint8_t byte, uint32_t now_ms) {
    // Bytes that arrive together complete a key first: the pause is only looked at once time
    // has passed since the last byte (a read's bytes all carry the same time).
    if (now_ms != kd->pending_since) kd_tick(kd, now_ms);
    if (kd->in_paste && kd->pending.empty()) {
        if (kd_paste_line_end(kd, byte, now_ms)) return;
        if (byte < 0x80 && byte != 0x1B) {
            kd_paste_byte(kd, byte, now_ms);
            return;
        }
    }
    kd->pending.push_back(static_cast<char>(byte));
    kd->pending_since = now_ms;
    kd_drain(kd, now_ms);
}

void kd_tick(key_decoder *kd, uint32_t now_ms) {
    if (kd->pending.empty() || now_ms - kd->pending_since < kd_pause(kd)) return;
    // Nothing more came: what is there is a key typed with Esc, or a broken sequence.
    const std::string &p = kd->pending;
    kd_press press{0, 0};
    if (p == "\x1b") press = {K_ESC, 0};
    if (p == "\x1b\x1b") press = {K_ESC, M_ALT};
    if (p == "\x1b[") press = {'[', M_ALT};
    if (p == "\x1bO") press = {'O', M_ALT};
    kd->pending.clear();
    if (press.key) kd_emit(kd, press, now_ms);
}

int kd_next(key_decoder *kd, kbd_key_info *out) {
    if (kd->out.empty()) return 0;
    *out = kd->out.front();
    kd->out.pop_front();
    return 1;
}

long kd_wait_ms(const key_decoder *kd, uint32_t now_ms) {
    if (kd->pending.empty()) return -1;
    long left = kd_pause(kd) - static_cast<long>(now_ms - kd->pending_since);
    return left > 0 ? left : 0;
}

int kd_next_mouse(key_decoder *kd, kbd_mouse_info *out) {
    if (kd->mouse.empty()) return 0;
    *out = kd->mouse.front();
    kd->mouse.pop_front();
    return 1;
}

void kd_discard(key_decoder *kd) {
    kd->pending.clear();
    kd->out.clear();
    kd->mouse.clear();
    kd->in_paste = 0;
    kd->paste_cr = 0;
}

// Screen cells of a line: UTF-8 decoding with its own compact width table (so the layout does
// not depend on the machine's locale data), tab spans, and the glyphs of code page 437 for every
// byte that is not part of a character.
#include "text/cells.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/cp437.h"

namespace {

int g_utf8 = 1;

struct cp_range {
    uint32_t first;
    uint32_t last;
};

// East Asian wide and fullwidth characters and the emoji shown two cells wide.
constexpr cp_range WIDE[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B},
    {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F3FA},
    {0x1F400, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Marks that join the character before: combining marks, zero-width spaces and joiners,
// direction marks, variation selectors, emoji skin tones and tags.
constexpr cp_range ZERO[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},   {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC},   {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},   {0x0711, 0x0711},
    {0x0730, 0x074A},   {0x07A6, 0x07B0}, {0x0900, 0x0902}, {0x093A, 0x093A},   {0x093C, 0x093C},
    {0x0941, 0x0948},   {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0962, 0x0963},   {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F},
    {0x202A, 0x202E},   {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},   {0x3099, 0x309A},
    {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0000, 0xE007F},
    {0xE0100, 0xE01EF},
};

// Non-ASCII characters that end a word: spaces, punctuation, symbols and digits of the common
// scripts (Latin-1's signs, general punctuation, super- and subscripts, currency, letter-like
// and number forms, arrows, mathematical and technical signs, box drawing, shapes, dingbats,
// CJK punctuation, fullwidth signs and digits, private use, emoji). Every other valid
// character is a letter, and so is a combining mark: it belongs to the letter it joins.
constexpr cp_range NON_WORD[] = {
    {0x00A0, 0x00A9},   {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7},   {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A},
    {0x05BE, 0x05BE},   {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05C6, 0x05C6}, {0x05F3, 0x05F4},
    {0x0600, 0x060F},   {0x061B, 0x061F}, {0x0660, 0x066D}, {0x06D4, 0x06D4}, {0x06F0, 0x06F9},
    {0x0964, 0x096F},   {0x0970, 0x0970}, {0x09E6, 0x09EF}, {0x0E3F, 0x0E3F}, {0x0E4F, 0x0E5B},
    {0x10FB, 0x10FB},   {0x1680, 0x1680}, {0x2000, 0x200B}, {0x200E, 0x209F}, {0x20A0, 0x20CF},
    {0x2100, 0x27FF},   {0x2900, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3004}, {0x3008, 0x3020},
    {0x3030, 0x3030},   {0x303D, 0x303F}, {0x30FB, 0x30FB}, {0xE000, 0xF8FF}, {0xFD3E, 0xFD3F},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F}, {0xFEFF, 0xFEFF}, {0xFF01, 0xFF1F}, {0xFF20, 0xFF20},
    {0xFF3B, 0xFF3E},   {0xFF40, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFE0, 0xFFEE}, {0xFFF9, 0xFFFD},
    {0x1F000, 0x1FAFF},
};

template <size_t N>
bool in_table(const cp_range (&table)[N], uint32_t cp) {
    const cp_range *it =
        std::upper_bound(std::begin(table), std::end(table), cp,
                         [](uint32_t c, const cp_range &r) { return c < r.first; });
    return it != std::begin(table) && cp <= (it - 1)->last;
}

// Decodes a valid UTF-8 sequence at t[at]; its length, or 0 when the bytes are not one
// (invalid lead, missing or wrong continuation, overlong form, surrogate, beyond U+10FFFF).
int decode(const unsigned char *t, int len, int at, uint32_t *cp) {
    unsigned b = t[at];
    int need;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        *cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        *cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;  // overlong below U+0800
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        *cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;  // overlong below U+10000
        if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + need >= len) return 0;  // truncated at the end of the line
    for (int i = 1; i <= need; i++) {
        unsigned c = t[at + i];
        if (i == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) return 0;
        *cp = (*cp << 6) | (c & 0x3F);
    }
    return need + 1;
}

// Whether a byte can start the UTF-8 form of a joining mark (see ZERO): most characters that
// follow another are no mark, and this spares decoding them twice.
bool mark_lead(unsigned b) {
    switch (b) {
        case 0xCC:
        case 0xCD:
        case 0xD2:
        case 0xD6:
        case 0xD7:
        case 0xD8:
        case 0xD9:
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE3:
        case 0xEF:
        case 0xF0:
        case 0xF3:
            return true;
        default:
            return false;
    }
}

// Bytes of the UTF-8 form of code point cp.
int utf8_len(uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Whether a joined mark goes to the terminal with its character. Combining marks do; zero-width
// spaces, joiners, direction marks, variation selectors, skin tones and tags stay out: each
// terminal gives the result a width of its own, and the cells would no longer line up.
bool shown_mark(uint32_t cp) {
    return cp < 0x2000 || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0x302A && cp <= 0x309A) ||
           (cp >= 0xFE20 && cp <= 0xFE2F);
}

// The cell code of character c at t[at]: a cluster of its text and the shown marks joined to
// it, or its own code point when none joins it (or the cluster table is full). Rare, and kept
// out of line with the next one so the drawing loop stays small.
[[gnu::noinline, gnu::cold]] uint32_t cluster_code(const unsigned char *t, int len, int at,
                                                   const cell_char &c) {
    int base = utf8_len(c.code);
    unsigned char text[CELL_CLUSTER_BYTES];
    std::memcpy(text, t + at, static_cast<size_t>(base));
    int n = base;
    for (int k = at + base; k < at + c.len;) {
        uint32_t cp = 0;
        int m = decode(t, len, k, &cp);
        if (m == 0) break;
        if (shown_mark(cp) && n + m <= CELL_CLUSTER_BYTES) {
            std::memcpy(text + n, t + k, static_cast<size_t>(m));
            n += m;
        }
        k += m;
    }
    uint32_t code = n > base ? cell_cluster(text, n) : 0;
    return code ? code : c.code;
}

// A mark with no character to join (start of a line, after a tab or a byte shown raw) in the
// cell it stands in: a combining mark over a blank, so the terminal has something to put it
// on; any other zero-width character as the glyph of a missing character.
[[gnu::noinline, gnu::cold]] con_cell lone_mark_cell(const unsigned char *t, int at,
                                                     const cell_char &c, uint8_t a) {
    if (shown_mark(c.code)) {
        unsigned char text[5] = {' '};
        std::memcpy(text + 1, t + at, static_cast<size_t>(utf8_len(c.code)));
        if (uint32_t code = cell_cluster(text, 1 + utf8_len(c.code))) return cell_of_code(a, code);
    }
    return cell_of_byte(a, CELLS_MISSING);
}

// The start of the valid UTF-8 sequence that holds byte `at` (its code point in *cp, its
// length in *n), or -1 when the byte belongs to none and shows raw. Valid UTF-8 resynchronises
// within three bytes, so this never needs the start of the line.
int seq_start(const unsigned char *t, int len, int at, uint32_t *cp, int *n) {
    for (int s = at; s >= 0 && s > at - 4; s--) {
        if ((t[s] & 0xC0) == 0x80) continue;  // a continuation byte: look further left
        *n = decode(t, len, s, cp);
        return *n > 0 && s + *n > at ? s : -1;
    }
    return -1;
}

int ascii_word(unsigned b) {
    return (b | 0x20) - 'a' < 26u || b == '_';
}

// The code-page-437 byte of each code point below U+2600 (0: none), built on first use.
struct glyph_table {
    uint8_t byte[0x2600] = {};
    glyph_table() {
        for (int b = 1; b < 256; b++) {
            uint32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
            if (cp < 0x2600 && !byte[cp]) byte[cp] = static_cast<uint8_t>(b);
        }
    }
};

}  // namespace

void cells_set_utf8(int on) {
    g_utf8 = on ? 1 : 0;
}

int cells_utf8() {
    return g_utf8;
}

int cells_tab(int tab) {
    return tab < 1 ? 1 : tab;
}

namespace {

int width_by_tables(uint32_t cp) {
    if (in_table(ZERO, cp)) return 0;
    if (cp >= 0x1100 && in_table(WIDE, cp)) return 2;
    return 1;
}

// The width of every code point below U+10000, two bits each (16 KB), built on first use:
// drawing asks for the width of every character beyond ASCII, and a lookup costs less than
// the two table searches.
struct bmp_widths {
    uint8_t bits[0x10000 / 4] = {};
    bmp_widths() {
        for (uint32_t cp = 0; cp < 0x10000; cp++)
            bits[cp / 4] |= static_cast<uint8_t>(width_by_tables(cp) << (cp % 4 * 2));
    }
};

}  // namespace

int cells_code_width(uint32_t cp) {
    if (cp < 0x300) return 1;
    if (cp < 0x10000) {
        static const bmp_widths table;
        return table.bits[cp / 4] >> (cp % 4 * 2) & 3;
    }
    return width_by_tables(cp);
}

uint8_t cells_glyph(uint32_t cp) {
    static const glyph_table table;
    if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
    uint8_t b = cp < 0x2600 ? table.byte[cp] : 0;
    return b ? b : CELLS_MISSING;
}

cell_char cells_char(const unsigned char *t, int len, int at, int col, int tab) {
    unsigned b = t[at];
    if (b == '\t') {
        int size = cells_tab(tab);
        return {1, size - col % size, b, 1, 0};
    }
    cell_char c{1, 1, b, 0, 0};
    if (b < 0x20 || b == 0x7F) {
        c.raw = 1;
        return c;
    }
    if (b >= 0x80) {
        uint32_t cp;
        int n = g_utf8 ? decode(t, len, at, &cp) : 0;
        // C1 controls are valid sequences, but a terminal must never receive them.
        if (n == 0 || cp < 0xA0) {
            c.raw = 1;
            return c;
        }
        c.len = n;
        c.code = cp;
        c.width = cells_code_width(cp);
        // A mark with nothing to join (at the start of a line, after a tab or a byte shown raw)
        // stands in a cell of its own.
        if (c.width == 0) return c.width = 1, c.lone = 1, c;
    }
    // Marks that follow join this character.
    while (g_utf8 && at + c.len < len && mark_lead(t[at + c.len])) {
        uint32_t cp;
        int n = decode(t, len, at + c.len, &cp);
        if (n == 0 || cells_code_width(cp) != 0) break;
        c.len += n;
    }
    return c;
}

int cells_col(const unsigned char *t, int len, int byte, int tab) {
    int at = 0, col = 0;
    while (at < len && at < byte) {
        cell_char c = cells_char(t, len, at, col, tab);
        if (at + c.len > byte) return col;
        at += c.len;
        col += c.width;
    }
    return col + std::max(byte - at, 0);
}

int cells_byte(const unsigned char *t, int len, int col, int tab, int *start) {
    int at = 0, cur = 0;
    while (at < len) {
        cell_char c = cells_char(t, len, at, cur, tab);
        if (col < cur + c.width) {
            if (start) *start = cur;
            return at;
        }
        at += c.len;
        cur += c.width;
    }
    if (start) *start = col;
    return len + std::max(col - cur, 0);
}

int cells_next(const unsigned char *t, int len, int byte) {
    if (byte >= len) return byte + 1;
    int at = 0;
    while (at <= byte) at += cells_char(t, len, at, 0, 1).len;
    return at;
}

int cells_prev(const unsigned char *t, int len, int byte) {
    if (byte > len) return byte - 1;
    int at = 0, prev = 0;
    while (at < byte) {
        prev = at;
        at += cells_char(t, len, at, 0, 1).len;
    }
    return prev;
}

cells_span cells_range(const unsigned char *t, int len, int col_from, int col_to, int tab) {
    cells_span s;
    s.byte_from = cells_byte(t, len, col_from, tab, &s.col_from);
    if (col_to <= col_from) {
        s.byte_to = s.byte_from;
        s.col_to = s.col_from;
        return s;
    }
    int last_start;
    int last = cells_byte(t, len, col_to - 1, tab, &last_start);
    if (last < len) {
        cell_char c = cells_char(t, len, last, last_start, tab);
        s.byte_to = last + c.len;
        s.col_to = last_start + c.width;
    } else {
        s.byte_to = last + 1;
        s.col_to = col_to;
    }
    return s;
}

int cells_render(const unsigned char *t, int len, int left, int width, int tab, con_cell attr,
                 con_cell *cells) {
    int end = left + width;
    int at = 0, col = 0;
    const uint8_t a = cell_attr(attr);
    const con_cell blank = cell_of_byte(a, ' ');
    while (at < len && col < end) {
        unsigned b = t[at];
        // Printable ASCII is most text: one byte, one cell, its own glyph.
        if (b >= 0x20 && b < 0x7F && (at + 1 == len || t[at + 1] < 0xCC)) {
            if (col >= left) cells[col - left] = cell_of_byte(a, static_cast<uint8_t>(b));
            at++;
            col++;
            continue;
        }
        cell_char c = cells_char(t, len, at, col, tab);
        int from = std::max(col, left), to = std::min(col + c.width, end);
        if (c.code == '\t' || (c.width == 2 && to - from < 2)) {
            // A tab's span, and a wide character only half of which is in the columns.
            for (int i = from; i < to; i++) cells[i - left] = blank;
        } else if (from < to) {
            // Marks joined to the character go with it into one cell (a cluster).
            uint32_t code =
                !c.raw && c.len > utf8_len(c.code) ? cluster_code(t, len, at, c) : c.code;
            if (c.width == 2) {
                cells[from - left] = cell_of_code(a, code, CELL_WIDE);
                cells[from + 1 - left] = cell_of_code(a, code, CELL_TAIL);
            } else if (code >= CELL_CLUSTER_FIRST) {
                cells[from - left] = cell_of_code(a, code);
            } else {
                // A character of code page 437 keeps its byte cell, as the rest of the screen
                // has.
                uint8_t g = c.raw ? static_cast<uint8_t>(b) : cells_glyph(c.code);
                if (g != CELLS_MISSING || c.code == CELLS_MISSING_CODE)
                    cells[from - left] = cell_of_byte(a, g);
                else if (c.lone)
                    cells[from - left] = lone_mark_cell(t, at, c, a);
                else
                    cells[from - left] = cell_of_code(a, c.code);
            }
        }
        at += c.len;
        col += c.width;
    }
    return std::max(std::min(col, end) - left, 0);
}

int cells_code_is_word(uint32_t cp) {
    if (cp < 0x80) return ascii_word(cp);
    return cp >= 0xA0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
           !in_table(NON_WORD, cp);
}

int cells_word_at(const unsigned char *t, int len, int at) {
    if (at < 0 || at >= len) return 0;
    if (t[at] < 0x80) return ascii_word(t[at]);
    uint32_t cp = 0;
    int n = 0, s = g_utf8 ? seq_start(t, len, at, &cp, &n) : -1;
    if (s < 0) return 0;   // shown raw, as its code-page-437 glyph
    if (s < at) return 1;  // inside a character: no edge here
    return cells_code_is_word(cp);
}

int cells_word_before(const unsigned char *t, int len, int at) {
    if (at <= 0 || at > len) return 0;
    if (t[at - 1] < 0x80) return ascii_word(t[at - 1]);
    uint32_t cp = 0;
    int n = 0, s = g_utf8 ? seq_start(t, len, at - 1, &cp, &n) : -1;
    if (s < 0) return 0;
    if (s + n > at) return 1;
    return cells_code_is_word(cp);
}

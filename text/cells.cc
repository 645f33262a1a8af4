// Screen cells of a line: UTF-8 decoding, widths, grapheme clusters and word characters from
// utf8proc's Unicode tables (so the layout does not depend on the machine's locale data), tab
// spans, and the glyphs of code page 437 for every byte that is not part of a character.
#include "text/cells.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/cp437.h"

namespace {

int g_utf8 = 1;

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

// Whether a byte can start the UTF-8 form of a character that joins the one before it in a
// cluster (a mark, a joiner, a vowel sign, an emoji modifier or the second half of a flag):
// most characters that follow another cannot, and this spares decoding them twice. The leads
// left out start only letters without marks: Greek and Cyrillic (U+0380-U+047F, U+04C0-U+057F)
// and the CJK ideographs and Yi (U+4000-U+9FFF).
bool mark_lead(unsigned b) {
    if (b < 0xCC) return false;
    return !((b >= 0xCE && b <= 0xD1) || (b >= 0xD3 && b <= 0xD5) || (b >= 0xE4 && b <= 0xE9));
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

// Whether a character that joins a cluster with a width of its own is sent with it: a spacing
// vowel sign (Mc), which terminals draw on the cell after its letter. An emoji after a joiner
// and the second half of a flag are not: terminals disagree on the width of the result, and
// the cells would no longer line up; the cluster shows as its first character.
bool shown_spacing(uint32_t cp) {
    return utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_MC;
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
        bool sent = cells_code_width(cp) == 0 ? shown_mark(cp) : shown_spacing(cp);
        if (sent && n + m <= CELL_CLUSTER_BYTES) {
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

// Width from the Unicode tables. Marks (Mn, Me) and format characters (Cf: zero-width spaces
// and joiners, direction marks) take no cell of their own: they join the character before.
// So do the Hangul vowels and final consonants that complete a syllable, and the emoji skin
// tones. The soft hyphen, a format character, keeps the cell terminals give it.
int width_by_tables(uint32_t cp) {
    if ((cp >= 0x1160 && cp <= 0x11FF) || (cp >= 0x1F3FB && cp <= 0x1F3FF)) return 0;
    auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
    if ((cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME ||
         cat == UTF8PROC_CATEGORY_CF) &&
        cp != 0xAD)
        return 0;
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp)) >= 2 ? 2 : 1;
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

namespace {

// Extends c (at t[at]) over the characters that belong to its grapheme cluster. A joined
// character with a width of its own adds it only when it is sent with the cluster (a vowel
// sign); the cluster is at most two cells wide.
[[gnu::noinline]] void join_cluster(const unsigned char *t, int len, int at, cell_char &c) {
    utf8proc_int32_t state = 0;
    auto prev = static_cast<utf8proc_int32_t>(c.code);
    while (at + c.len < len && mark_lead(t[at + c.len])) {
        uint32_t cp;
        int n = decode(t, len, at + c.len, &cp);
        if (n == 0) break;
        // A character of no width joins whatever the cluster rules say: a zero-width space or a
        // direction mark is a cluster of its own to them, but has no cell to stand in.
        int w = cells_code_width(cp);
        if (utf8proc_grapheme_break_stateful(prev, static_cast<utf8proc_int32_t>(cp), &state) &&
            w != 0)
            break;
        c.len += n;
        if (w != 0 && shown_spacing(cp)) c.width = std::min(c.width + 1, 2);
        prev = static_cast<utf8proc_int32_t>(cp);
    }
}

}  // namespace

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
    // What follows joins this character while no grapheme cluster boundary comes between: marks,
    // joiners and what they join, vowel signs, skin tones, the second half of a flag.
    if (g_utf8 && at + c.len < len && mark_lead(t[at + c.len])) join_cluster(t, len, at, c);
    return c;
}

int cells_col(const unsigned char *t, int len, int byte, int tab) {
    int at = 0, col = 0;
    const int end = std::min(len, byte);
    while (at < len && at < byte) {
        // A run of printable ASCII is a column a byte: a minified line is mostly such runs, and
        // the status line measures all of it. The run's last character goes the general way
        // when a byte beyond ASCII follows, which may be a mark that joins it.
        int run = at;
        while (run < end && t[run] >= 0x20 && t[run] < 0x7F) run++;
        if (run > at && run < len && t[run] >= 0x80) run--;
        col += run - at;
        at = run;
        if (at >= end) break;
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
    if (cp < 0xA0 || cp > 0x10FFFF) return 0;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
            return 1;
        default:
            return 0;
    }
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

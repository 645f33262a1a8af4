// Screen cells of a line: how a line's bytes, kept exactly as the file had them, become cells
// on the screen, and how screen columns lead back to bytes. A valid UTF-8 sequence is one
// character of one cell, or two for a wide one, with the zero-width marks that follow it
// joined to it; a tab spans to the next tab stop; any other byte (part of an invalid or
// truncated sequence, an overlong form, a surrogate, a control character) is one cell showing
// its code-page-437 glyph. Past the end of a line every column is one byte of padding, so a
// mark standing beyond the text keeps one byte per column.
//
// Every function works on one line and costs at most a walk over it: drawing a row or moving a
// cursor never looks at other lines.
#pragma once
#include <cstdint>

#include "platform/cell.h"

// One character at a byte index of a line.
struct cell_char {
    int len;        // bytes it takes: a sequence and its joined marks, a tab, or one byte
    int width;      // cells it covers: 1, 2 for a wide character, up to the tab size for a tab
    uint32_t code;  // the code point of a sequence, else the byte itself
    uint8_t raw;    // 1 when the byte is shown as its code-page-437 glyph
    uint8_t lone;   // 1 for a zero-width character with nothing to join, in a cell of its own
};                  // 16 bytes: returned in registers

// Whether bytes 0x80-0xFF are read as UTF-8 (a UTF-8 terminal, the default) or each as one
// glyph of code page 437 (any other terminal).
void cells_set_utf8(int on);
int cells_utf8();

// A tab size as the mapping uses it: below 1 works as 1.
int cells_tab(int tab);

// Display width of a code point: 0 for a mark that joins the character before, 2 for an East
// Asian wide character or emoji, 1 otherwise.
int cells_code_width(uint32_t cp);

// The character that starts at byte `at` (< len) when it stands at screen column `col`.
cell_char cells_char(const unsigned char *t, int len, int at, int col, int tab);

// Screen column where byte index `byte` starts; beyond the end one column per byte. A byte
// inside a character gives that character's column.
int cells_col(const unsigned char *t, int len, int byte, int tab);

// The byte index of the character that covers screen column `col`, and in *start the column
// where that character starts (col itself unless col falls on the second cell of a wide
// character or inside a tab's span). Beyond the end: the padding byte of that column.
int cells_byte(const unsigned char *t, int len, int col, int tab, int *start = nullptr);

// Byte index of the character after / before the one at `byte`; beyond the end one byte per
// step. cells_prev of 0 is 0.
int cells_next(const unsigned char *t, int len, int byte);
int cells_prev(const unsigned char *t, int len, int byte);

// Screen columns [col_from, col_to) of a line as bytes, for column blocks. A character with
// any of its cells inside the columns belongs to the range whole: the second half of a wide
// character or a tab partly inside widens the range outward to the character's edges, so a
// column block never splits a character. Columns beyond the end give padding bytes past len.
struct cells_span {
    int byte_from;  // first byte of the range
    int byte_to;    // one past its last byte
    int col_from;   // screen column where byte_from starts (<= the asked col_from)
    int col_to;     // screen column where byte_to starts (>= the asked col_to)
};
cells_span cells_range(const unsigned char *t, int len, int col_from, int col_to, int tab);

// Screen columns left .. left + width - 1 of a line as screen cells in the attribute of `attr`
// (a cell). Cells past the text are left alone; answers how many the text covered. A character
// of code page 437 (and every byte shown raw) is the cell of its glyph byte; any other is a
// code-point cell, a wide one two cells (CELL_WIDE, CELL_TAIL). Half of a wide character cut by
// either edge and the cells of a tab show as blanks.
int cells_render(const unsigned char *t, int len, int left, int width, int tab, con_cell attr,
                 con_cell *cells);
// The code-page-437 byte that shows code point cp, or CELLS_MISSING.
constexpr uint8_t CELLS_MISSING = 0xFE;          // a small square
constexpr uint32_t CELLS_MISSING_CODE = 0x25A0;  // the square's own code point
uint8_t cells_glyph(uint32_t cp);

// Whole words, as the search sees them. A word character is an ASCII letter or the underscore
// (ASCII digits are not), or a valid non-ASCII character that is no space, punctuation, symbol
// or digit: é, ß, ж, 日 and combining marks are, « », €, ・, fullwidth digits and emoji are not.
// A byte shown as its code-page-437 glyph (invalid UTF-8, C1 controls, every byte 0x80-0xFF of
// a terminal without UTF-8) is never one, as no byte above 127 was before.
int cells_code_is_word(uint32_t cp);
// Whether the character at byte `at` is a word character, or `at` lies inside a character (a
// byte after its first, or a mark joined to the character before): either way no word ends
// before `at`. 0 at or past the end.
int cells_word_at(const unsigned char *t, int len, int at);
// Whether the character that ends just before byte `at` is a word character, or `at` lies
// inside a character: either way no word starts at `at`. 0 at the start of the line.
int cells_word_before(const unsigned char *t, int len, int at);

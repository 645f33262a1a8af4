// The terminal output encoder: from what the terminal shows (front) and what it is to show
// (back) to the fewest bytes that make it so. Pure: no terminal, no state but the encoder's
// idea of where the terminal's cursor is and which attribute it has set.
#pragma once
#include <cstdint>
#include <string>

#include "platform/cell.h"

enum : int {
    CON_MONO = 0,       // bold, underline and reverse video only
    CON_ANSI16 = 1,     // the 16 ANSI colours (bright foregrounds as 90-97)
    CON_TRUECOLOR = 2,  // the VGA palette as 24-bit colours
};

struct con_encoder {
    int utf8;         // glyphs as UTF-8, wide characters in two columns; otherwise the ASCII
                      // stand-ins, one column each
    int colour_mode;  // CON_*
    int row, col;     // where the terminal's cursor is; -1: unknown (the row may be known
                      // while the column is not: after a write to the last column)
    int attr;         // the attribute the terminal has set; -1: unknown
};

// An encoder that knows nothing of the terminal's state yet.
con_encoder con_encoder_new(int utf8, int colour_mode);
// Forgets the terminal's state (after anything else wrote to it).
void con_encoder_forget(con_encoder *enc);

// One flush: what the terminal shows, what it is to show, and where its cursor is to be left.
struct con_frame {
    const con_cell *front;  // what the terminal shows now; not read when `all`
    const con_cell *back;   // what it is to show
    int rows, cols;
    int all;                     // the terminal's contents are unknown: write every cell
    int cursor_row, cursor_col;  // where the cursor is to stand afterwards; -1: anywhere
};

// Appends to `out` what makes the terminal show `back` and leaves its cursor on the cursor
// cell: first, when that comes out shorter, a block of whole rows moved up or down inside a
// scroll region (lines inserted or deleted, the view scrolled); then row by row: each row by the
// shorter of rewriting its changed cells and shifting it (insert or delete characters) and then
// rewriting what the shift did not put right; every cursor move by the cheapest sequence, or by
// rewriting the unchanged cells in between. A wide character is written whole, never half of
// one; half of one whose other half is missing from `back` shows as a blank (con_fix_wide).
void con_encode(con_encoder *enc, const con_frame &f, std::string *out);

// Turns each half of a wide character whose other half (the same character, in any attribute)
// is not beside it (cut by a window
// edge, or the other half overwritten) into a blank of its attribute, as a terminal shows it.
// Answers 1 when it changed a cell.
int con_fix_wide(con_cell *row, int cols);

// The SGR sequence that sets PC attribute `attr`, as the encoder would write it after an
// unknown state (for tests and for the first cell).
std::string con_sgr(const con_encoder &enc, uint8_t attr);
// The colour mode the environment asks for: NO_COLOR set and non-empty, or a TERM without
// colours, give CON_MONO; COLORTERM truecolor or 24bit gives CON_TRUECOLOR.
int con_colour_mode_from(const char *term, const char *no_color, const char *colorterm);
// Whether the locale variables (LC_ALL, LC_CTYPE, LANG: the first set one) name UTF-8.
int con_locale_utf8(const char *lc_all, const char *lc_ctype, const char *lang);

// The views under the mouse: which view and which part of it a screen cell shows, the cursor
// put on a clicked cell, and the wheel's scrolling. The mouse dispatch (app/) decides what a
// click means; this file only knows the views' geometry.
#pragma once
#include <cstdint>

#include "text/page_heap.h"

// Parts of a view's window a cell can fall on.
enum : int {
    VIEW_HIT_NONE = 0,  // no view's window there
    VIEW_HIT_TEXT,      // the text area (row and col are the text row and column)
    VIEW_HIT_TITLE,     // the top frame row
    VIEW_HIT_FRAME,     // another frame cell
    VIEW_HIT_MENUS,     // the strip's "ESC=menus"
    VIEW_HIT_HELP,      // the strip's "F1=Help"
};

struct view_hit {
    mem_handle view;  // 0 with VIEW_HIT_NONE
    int part;
    int row, col;  // the cell relative to the view's text area (may lie outside it)
};

// The topmost view window at screen cell (row, col).
view_hit view_hit_at(int row, int col);
// Where screen cell (row, col) lies relative to the current view's text area.
view_hit view_hit_text(int row, int col);
// Puts the current view's cursor on text cell (row, col), clamped to the text area and the
// sheet's lines; a column past a line's end is kept as the cursor may stand there.
void view_cursor_to_text_cell(int row, int col);
// Scrolls the current view n lines (SCROLL_UP/SCROLL_DOWN) or columns (SCROLL_LEFT/RIGHT)
// within the sheet, then keeps the cursor on the rows and columns shown.
void view_wheel(int dir, int n);

struct mark;
// The two corners of a block dragged from `anchor` to `to` in the current view, first one
// first: in stream mode the earlier and the later position; in column mode the top-left and
// bottom-right screen corners, as byte columns of their rows.
void view_span(const mark &anchor, const mark &to, int columns, mark *first, mark *last);
// The word at position `at` of the current view: 1 with [first, last) around it, or 0 when no
// word character is there.
int view_word_at(const mark &at, mark *first, mark *last);

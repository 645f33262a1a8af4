// What the files of the views share and no one else uses: the view settings they read, the
// window of a view, and small helpers over the current view's sheet and cursor.
#pragma once
#include <cstdint>

#include "edit/view.h"

// Settings a view reads (the defaults of a new view and the page-key style).
struct view_defaults {
    int rows_above;  // rows the window keeps above its text
    int rows_below;  // rows below it
    uint16_t flags;  // VIEW_INSERT, VIEW_AUTO_INDENT, VIEW_USE_TABS
    int page_margin;
    int reserved1;
    int block_mode;
    int tab_size;
    int reserved2;
    const char *quote_prefix;
};
view_defaults view_settings();
// "Old PageUp/Dn": 1 on, 0 off.
int view_old_paging();
// Position (top, left) of a view layout entry.
void view_layout_pos(int entry, int *top, int *left);

// The window's frame: double lines while the view is current (active), single otherwise.
void view_frame(view *v, int active);
// Text rows, text columns and first row for a window of height x width; every row dirty.
void view_geometry(view *v, int height, int width);
// The window's scroll margins: the rows above and below the text area.
void view_margins(view *v);
// The window and its status strip to height x width, laid out and drawn anew.
void view_resize_window(view *v, int height, int width);

// The current sheet of the current view, and the character under its cursor (10 past the end).
sheet *view_sheet(const view *v);
int cursor_char();
// The current view's cursor mark.
int cur_mark();
// Length of line n of the current sheet.
int line_len(uint32_t n);

// Screen columns of the current view (its tab size): the screen column of byte `byte` on line
// `row`, of the cursor, and the byte index that shows screen column `col` on line `row` (the
// start of a wide character or tab that covers it; past the end one byte per column).
int screen_col_of(uint32_t row, int byte);
int cursor_screen_col();
int line_byte_at_col(uint32_t row, int col);

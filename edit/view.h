// Views: one sheet shown in a framed window with its own cursor, top line, left column, block
// and editing switches; the ring of open views and the current view; creating, closing and
// switching views; the cursor commands; the per-key display cycle and the editing commands.
// A view is named by a handle (its view number, never 0 and never reused in a run).
#pragma once
#include <cstdint>
#include <vector>

#include "edit/view_notify.h"
#include "text/page_heap.h"
#include "text/sheet.h"

struct key_event;
struct text_window;

// Bits of view::flags.
enum : uint16_t {
    VIEW_INSERT = 1,       // insert mode (else overwrite)
    VIEW_AUTO_INDENT = 2,  // Enter indents the new line like the line above
    VIEW_REDRAW = 4,       // some dirty bit is set
    VIEW_USE_TABS = 8,     // Tab goes to tab stops (else to the words of the line above)
};

// Colour roles of a view, in the order of a colour slot.
enum : int {
    VIEW_COL_TEXT = 0,
    VIEW_COL_CURSOR = 1,
    VIEW_COL_BLOCK = 2,
    VIEW_COL_BLOCK_CURSOR = 3,
    VIEW_COL_BORDER = 4,
    VIEW_COL_OTHER = 5,
};

// Block modes and block states.
enum : int { BLOCK_STREAM = 0, BLOCK_LINES = 1, BLOCK_COLUMNS = 2 };
enum : int { block_none = 0, block_inactive = 1, block_active = 2 };

// Directions of view_scroll: up/down move the top line, left/right the left column.
enum : int { SCROLL_UP = 0, SCROLL_DOWN = 1, SCROLL_LEFT = 2, SCROLL_RIGHT = 3 };

// A terminal may be far taller than 64 rows; the dirty bitmap covers this many text rows and a
// view never has more.
constexpr int VIEW_ROWS_MAX = 1024;
constexpr int VIEW_DIRTY_WORDS = VIEW_ROWS_MAX / 64;

struct view {
    uint16_t number;                   // the view's handle; given at creation, never reused
    mem_handle next_in_sheet;          // next view of the same sheet (newest first), 0 at the end
    mem_handle prev;                   // ring link towards older views
    mem_handle next;                   // ring link towards newer views
    mem_handle sheet_h;                // the sheet shown
    int16_t colour_set;                // colour slot the colours came from
    uint32_t top;                      // line shown in text row 0
    int16_t left;                      // column shown in the first text column
    uint64_t dirty[VIEW_DIRTY_WORDS];  // bit r: text row r must be drawn again
    int16_t rows;                      // text rows
    int16_t cols;                      // text columns
    int16_t first_row;                 // window row of text row 0
    int16_t cursor;                    // the cursor: a mark of the sheet
    uint16_t flags;                    // VIEW_INSERT, VIEW_AUTO_INDENT, VIEW_REDRAW, VIEW_USE_TABS
    uint8_t colours[6];                // attributes by VIEW_COL_*
    int16_t page_margin;               // rows kept above the cursor by the new-style PgUp
    int16_t reserved1;                 // copied from the settings, not used
    int16_t m1, m2;                    // block start and end marks while block_state is not 0
    int32_t mode;                      // BLOCK_STREAM, BLOCK_LINES, BLOCK_COLUMNS
    int32_t block_state;               // block_none, block_inactive, block_active
    int16_t tab_size;
    int16_t reserved2;         // copied from the settings, not used
    const char *quote_prefix;  // the settings' block quote prefix
    text_window *win;          // the framed window
    text_window *strip;        // the status strip in the window's bottom frame row
};

// Process-wide state of the views.
struct views_state {
    mem_handle front;  // most recently brought to front
    mem_handle back;   // oldest
    int open_count;
    uint16_t last_number;  // the number given last; the next view gets one more
    int colour_next;       // colour slot of the next view: 8, 9, 10, 11, 8, ...
    mem_handle cur;        // the current view, 0 when none
    view *cur_ptr;
    std::vector<view *> table;  // by view number; null once closed
    uint32_t goto_last;         // the number the "Goto line:" prompt offers (from 1)
};
views_state &views();
// Closes every view without touching sheets or the heap and starts afresh (tests: after
// heap_reset and sheet_reset, or before them).
void views_reset();

// The record of a view handle; null for 0 or a closed view.
view *view_at(mem_handle v);
// The current view and its handle; null / 0 when there is none.
view *cur_view();
mem_handle cur_view_handle();
int cur_view_exists();
uint32_t current_view();

// Creating, closing and switching --------------------------------------------------------------

// A view of height x width at (top, left) on the sheet; it becomes current and the front of
// the ring. 0 when memory (or the 16-bit view numbers) has run out.
mem_handle view_new(int height, int width, int top, int left, mem_handle sheet);
// view_new with the screen's size, the layout entry's position and the current sheet.
mem_handle view_open(int layout_entry);
// Closes the current view; its prev becomes current. Answers 1, or 0 when there is none.
int view_close();
void view_make_current(mem_handle v);
void view_to_front();
// The first view from the front whose sheet's name equals `name` exactly; 0 if none.
mem_handle view_find(const char *name);
// The ring for others: its front and the next older view.
uint32_t view_ring_front();
uint32_t view_ring_prev(uint32_t v);

// "New window": a new unnamed sheet in a view from layout entry 1. "Duplicate": a second view
// on the current sheet from layout entry 2, its cursor on the old cursor's line.
int view_new_window();
int view_duplicate();

// The operations on views, each declared with the file that defines it.
#include "edit/cursor.h"        // IWYU pragma: export
#include "edit/edit_ops.h"      // IWYU pragma: export
#include "edit/view_display.h"  // IWYU pragma: export
#include "edit/view_list.h"     // IWYU pragma: export
#include "edit/view_move.h"     // IWYU pragma: export
#include "edit/view_resize.h"   // IWYU pragma: export

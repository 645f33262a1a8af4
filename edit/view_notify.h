// What a sheet tells the views that show it. The sheet calls these with the first view of its
// view list; each walks the list through the views' next-in-sheet links. Views own the bodies.
#pragma once
#include <cstdint>

#include "text/page_heap.h"

struct view;

// Line n changed: views showing it mark that row dirty.
void view_line_changed(mem_handle first_view, uint32_t n);
// A line was inserted at n: views below it keep their text, views over it redraw.
void view_line_inserted(mem_handle first_view, uint32_t n);
// k lines were deleted at n.
void view_lines_deleted(mem_handle first_view, uint32_t n, uint32_t k);
// The sheet was emptied: every view of the list starts over with a new cursor mark.
void view_reset(mem_handle first_view);
// The sheet is being deleted: every view of the list is closed without detaching it from the
// sheet and without freeing its marks one by one (they go with the sheet's pool).
void views_close_of_sheet(mem_handle first_view);
// Every row of v is drawn again at the next cycle (nothing when d is past its last text row).
void view_dirty_all(view *v, int d);
// The next-in-sheet link of a view record, read and written by sheet_detach_view.
mem_handle view_next_in_sheet(mem_handle view);
void view_set_next_in_sheet(mem_handle view, mem_handle next);

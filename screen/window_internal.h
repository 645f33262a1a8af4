// Helpers shared by the window layer's source files: rectangle arithmetic and the coverage
// operations that hiding, moving and resizing need. Not for use outside the window layer.
#pragma once
#include "screen/window.h"

win_rect rect_make(int left, int top, int right, int bottom);
win_rect rect_and(win_rect a, win_rect b);
inline bool rect_empty(win_rect r) {
    return r.right < r.left || r.bottom < r.top;
}
// r moved by (dx, dy).
win_rect rect_shift(win_rect r, int dx, int dy);

// Coverage bits of v over a (parent coordinates): set, clear, rebuild from the windows above v.
void cov_mark(window *v, win_rect a);
void cov_clear(window *v, win_rect a);
void cov_rebuild(window *v, win_rect a);
// Marks a as covered in every window from `from` down the list, stopping before `stop`.
void cov_mark_list(window *from, window *stop, win_rect a);

// Writes the parent's bg_cell over a (parent coordinates), skipping cells that w's coverage map
// (laid over map_rect) marks as covered, and shows the change.
void win_blank(window *w, win_rect a, win_rect map_rect);
// Repaints a from the windows below w, starting with `from`.
void win_uncover(win_rect a, window *from);
// w's own rectangle (0, 0, cols - 1, rows - 1).
win_rect win_local_rect(const window *w);
// Shown and visible: a change to w's cells reaches the screen.
bool paints_through(const window *w);

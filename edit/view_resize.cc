// Views following the terminal's size: after a resize, each view's window, its status strip in
// the bottom frame row and its text area are laid out for the new size, the cursor is brought
// back inside the text area, and the view is drawn anew.
#include <algorithm>
#include <cstdlib>

#include "edit/status.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

// w to `size` rows (by_rows) or columns, its text area in step; new cells get fill.
void resize_to(text_window *w, bool by_rows, int size, uint16_t fill) {
    int old = by_rows ? w->rows : w->cols;
    if (size == old) return;
    int how = (by_rows ? 0 : 2) + (size > old ? 1 : 0);
    win_resize_by(w, how, std::abs(size - old), fill);
}

void move_by(window *w, bool vertical, int d) {
    if (d == 0) return;
    int dir = vertical ? (d > 0 ? WIN_DOWN : WIN_UP) : (d > 0 ? WIN_RIGHT : WIN_LEFT);
    win_move(w, dir, std::abs(d));
}

// Top line and left column moved just enough for the cursor to lie in the text area; a view
// with no text rows or columns still keeps the cursor on its first one.
void keep_cursor(view *v) {
    const mark *c = mark_at(view_sheet(v), v->cursor);
    uint32_t rows = static_cast<uint32_t>(std::max<int>(v->rows, 1));
    int cols = std::max<int>(v->cols, 1);
    if (c->row < v->top)
        v->top = c->row;
    else if (c->row - v->top >= rows)
        v->top = c->row - rows + 1;
    if (c->col < v->left)
        v->left = static_cast<int16_t>(c->col);
    else if (c->col - v->left >= cols)
        v->left = static_cast<int16_t>(c->col - cols + 1);
}

// The strip sits in the window's bottom row from column 2, as wide as the window less 4.
void place_strip(view *v, int height, int width) {
    text_window *s = v->strip;
    uint16_t blank = static_cast<uint16_t>(0x20 | colour_attr(SLOT_STATUS, ROLE_A) << 8);
    move_by(s, true, height - 1 - s->rect.top);
    resize_to(s, false, std::max(width - 4, 1), blank);
}

// Lays v out for a window of height x width and draws it; the strip's fields come after.
void view_set_size(view *v, int height, int width) {
    text_window *w = v->win;
    uint16_t blank = static_cast<uint16_t>(0x20 | v->colours[VIEW_COL_TEXT] << 8);
    // The strip moves up before the window loses its bottom rows, and down after it grew.
    if (height < w->rows) place_strip(v, height, width);
    resize_to(w, true, height, blank);
    resize_to(w, false, width, blank);
    place_strip(v, height, width);
    view_geometry(v, height, width);
    view_margins(v);
    keep_cursor(v);
    // The old frame now lies inside: everything is filled and drawn again.
    win_fill(w, 0, height - 1, 0, width - 1, blank);
    view_frame(v, v == cur_view());
    view_dirty_all(v, 0);
    view_draw_dirty(v);
}

// Every field of v's strip written again. The status line writes the current view's strip, so
// v stands in for the current view meanwhile.
void strip_rewrite(view *v) {
    views_state &vs = views();
    mem_handle was = vs.cur;
    view *was_ptr = vs.cur_ptr;
    vs.cur = v->number;
    vs.cur_ptr = v;
    status_update();
    vs.cur = was;
    vs.cur_ptr = was_ptr;
}

// A view that is not screen-sized: cut to the screen, then moved left and up until its right
// and bottom edges are on the screen. Answers whether it changed size.
bool fit_inside(view *v, int rows, int cols) {
    text_window *w = v->win;
    int height = std::min<int>(w->rows, rows), width = std::min<int>(w->cols, cols);
    bool sized = height != w->rows || width != w->cols;
    if (sized) view_set_size(v, height, width);
    move_by(w, true, std::min(0, rows - 1 - w->rect.bottom));
    move_by(w, false, std::min(0, cols - 1 - w->rect.right));
    return sized;
}

}  // namespace

void views_fit_screen(int old_rows, int old_cols) {
    views_state &vs = views();
    int rows = std::max(video.rows, 1), cols = std::max(video.cols, 1);
    mem_handle h = vs.front;
    while (h) {
        view *v = view_at(h);
        text_window *w = v->win;
        bool sized;
        if (w->rows == old_rows && w->cols == old_cols) {
            sized = rows != old_rows || cols != old_cols;
            if (sized) view_set_size(v, rows, cols);
        } else {
            sized = fit_inside(v, rows, cols);
        }
        if (sized && v != vs.cur_ptr) strip_rewrite(v);
        h = v->prev;
        if (h == vs.front) break;
    }
    // Last, so that what the status line remembers belongs to the current view's strip.
    if (vs.cur_ptr) status_update();
}

void view_resize_window(view *v, int height, int width) {
    view_set_size(v, height, width);
}

// What a sheet tells the views that show it: a line changed, a line was inserted, lines were
// deleted, the sheet was emptied or is going away. Nothing is drawn here: the views only mark
// rows dirty or move their top line, and the next key cycle draws.
#include "edit/view_notify.h"

#include "edit/status.h"
#include "edit/syntax_sheet.h"
#include "edit/view.h"

namespace {

// The sheet a list of views shows; 0 for an empty list.
mem_handle sheet_of(mem_handle first_view) {
    view *v = view_at(first_view);
    return v ? v->sheet_h : 0;
}

void dirty_bit(view *v, int r) {
    v->dirty[r / 64] |= uint64_t{1} << (r % 64);
}

// Text rows from d to the last are drawn again. The rows above d show lines before the change,
// which it did not touch.
void dirty_from(view *v, int64_t d) {
    if (d < 0) d = 0;
    if (d >= v->rows) return;
    for (int r = static_cast<int>(d); r < v->rows; r++) dirty_bit(v, r);
    v->flags |= VIEW_REDRAW;
}

// A long line's width kept by the status strip is measured again when rows before it change.
void tell_status(mem_handle first_view, uint32_t n, int moved) {
    if (view *v = view_at(first_view)) status_rows_changed(v->sheet_h, n, moved);
}

}  // namespace

void view_dirty_all(view *v, int d) {
    if (d >= v->rows) return;
    for (auto &w : v->dirty) w = ~uint64_t{0};
    v->flags |= VIEW_REDRAW;
}

void view_line_changed(mem_handle first_view, uint32_t n) {
    tell_status(first_view, n, 0);
    syntax_line_changed(sheet_of(first_view), n);
    for (view *v = view_at(first_view); v; v = view_at(v->next_in_sheet)) {
        if (n < v->top || n - v->top >= static_cast<uint32_t>(v->rows)) continue;
        dirty_bit(v, static_cast<int>(n - v->top));
        v->flags |= VIEW_REDRAW;
    }
}

void view_line_inserted(mem_handle first_view, uint32_t n) {
    tell_status(first_view, n, 1);
    syntax_lines_moved(sheet_of(first_view), n);
    for (view *v = view_at(first_view); v; v = view_at(v->next_in_sheet)) {
        if (n < v->top)
            v->top++;  // the view keeps showing the same text
        else
            dirty_from(v, static_cast<int64_t>(n) - v->top);
    }
}

void view_lines_deleted(mem_handle first_view, uint32_t n, uint32_t k) {
    tell_status(first_view, n, 1);
    syntax_lines_moved(sheet_of(first_view), n);
    for (view *v = view_at(first_view); v; v = view_at(v->next_in_sheet)) {
        // Lines above the top pull the view up by one each; the first deleted line at or below
        // the top redraws from its row on, and that covers every later one.
        uint32_t above = 0;
        if (n < v->top) above = v->top - n < k ? v->top - n : k;
        v->top -= above;
        if (above < k) dirty_from(v, static_cast<int64_t>(n) - v->top);
    }
}

void view_reset(mem_handle first_view) {
    tell_status(first_view, 0, 1);
    syntax_forget(sheet_of(first_view));
    for (view *v = view_at(first_view); v; v = view_at(v->next_in_sheet)) {
        v->top = 0;
        v->left = 0;
        view_dirty_all(v, 0);
        v->flags |= VIEW_REDRAW;
        // The sheet's mark table was made anew: the old cursor and block marks are gone.
        v->cursor = static_cast<int16_t>(mark_new(sheet_at(v->sheet_h)));
        v->mode = 0;
        v->block_state = block_none;
    }
}

mem_handle view_next_in_sheet(mem_handle v) {
    view *p = view_at(v);
    return p ? p->next_in_sheet : 0;
}

void view_set_next_in_sheet(mem_handle v, mem_handle next) {
    view *p = view_at(v);
    if (p) p->next_in_sheet = next;
}

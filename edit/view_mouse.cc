// The views under the mouse: the view window at a screen cell (topmost first, as stacked), the
// parts of its frame, the cursor put on a text cell, and wheel scrolling that keeps the cursor
// on the text shown.
#include "edit/view_mouse.h"

#include <algorithm>

#include "edit/status.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "screen/window.h"
#include "text/cells.h"

namespace {

// Scans the whole view table, skipping empty slots; nullptr when no view owns the window, as with
// a dialog.
view *view_of_window(const window *w) {
    for (view *v : views().table)
        if (v && v->win == w) return v;
    return nullptr;
}

// Both edges are inclusive on each axis.
bool in_rect(const win_rect &r, int row, int col) {
    return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

// The strip's hint: "ESC=menus" then, after a blank, "F1=Help".
int strip_part(const view *v, int wrow, int wcol) {
    const text_window *s = v->strip;
    if (!s || !in_rect(s->rect, wrow, wcol)) return VIEW_HIT_FRAME;
    // c counts columns from the hint's start: 0 to 8 are "ESC=menus", 9 is the blank, and 10 to 16
    // are "F1=Help". Any other strip cell counts as frame.
    int c = wcol - s->rect.left - STATUS_COL_HINT;
    if (c >= 0 && c < 9) return VIEW_HIT_MENUS;
    if (c >= 10 && c < 17) return VIEW_HIT_HELP;
    return VIEW_HIT_FRAME;
}

view_hit hit_in(view *v, int row, int col) {
    const win_rect &r = v->win->rect;
    int wrow = row - r.top, wcol = col - r.left;
    // Window column 0 is the left frame, hence wcol - 1. For example, with the window at (5, 10)
    // and first_row 1, a click at (7, 14) gives text row 1, column 3.
    view_hit h{v->number, VIEW_HIT_TEXT, wrow - v->first_row, wcol - 1};
    if (h.row >= 0 && h.row < v->rows && h.col >= 0 && h.col < v->cols) return h;
    // Outside the text area the row and column are still kept, so callers can see how far off the
    // cell lies.
    if (wrow == 0)
        h.part = VIEW_HIT_TITLE;
    else if (wrow == v->win->rows - 1)
        h.part = strip_part(v, wrow, wcol);
    else
        h.part = VIEW_HIT_FRAME;
    return h;
}

}  // namespace

view_hit view_hit_at(int row, int col) {
    if (!screen_root) return {0, VIEW_HIT_NONE, 0, 0};
    // The first child whose rectangle holds the cell decides, so windows earlier in the list cover
    // those after them.
    for (window *w = screen_root->first_child; w; w = w->next) {
        if (!in_rect(w->rect, row, col)) continue;
        view *v = view_of_window(w);
        // Anything else on top (a dialog left standing) hides the views below it.
        return v ? hit_in(v, row, col) : view_hit{0, VIEW_HIT_NONE, 0, 0};
    }
    return {0, VIEW_HIT_NONE, 0, 0};
}

view_hit view_hit_text(int row, int col) {
    view *v = cur_view();
    if (!v || !v->win) return {0, VIEW_HIT_NONE, 0, 0};
    return hit_in(v, row, col);
}

void view_cursor_to_text_cell(int row, int col) {
    view *v = cur_view();
    if (!v) return;
    uint32_t count = cur_line_count();
    // max(…, 1) keeps std::clamp's low bound at or below its high bound even for a view with no
    // text rows or columns.
    row = std::clamp(row, 0, std::max<int>(v->rows, 1) - 1);
    col = std::clamp(col, 0, std::max<int>(v->cols, 1) - 1);
    uint32_t line = v->top + static_cast<uint32_t>(row);
    if (count == 0) return;
    if (line >= count) line = count - 1;
    mark *c = cursor_mark();
    c->row = line;
    // v->left + col is a screen column of the line; line_byte_at_col turns it into a byte index.
    c->col = static_cast<int16_t>(line_byte_at_col(line, v->left + col));
}

void view_wheel(int dir, int n) {
    view *v = cur_view();
    if (!v || n <= 0) return;
    uint32_t count = cur_line_count();
    if (dir == SCROLL_UP) n = std::min<int>(n, static_cast<int>(v->top));
    if (dir == SCROLL_DOWN) {
        uint32_t last_top = count > 0 ? count - 1 : 0;
        n = v->top >= last_top ? 0 : static_cast<int>(std::min<uint32_t>(n, last_top - v->top));
    }
    if (dir == SCROLL_LEFT) n = std::min<int>(n, v->left);
    if (n <= 0) return;
    view_scroll(dir, static_cast<uint16_t>(n));
    // The cursor stays on what is shown, so the next display does not scroll back to it.
    mark *c = cursor_mark();
    uint32_t rows = static_cast<uint32_t>(std::max<int>(v->rows, 1));
    int sc = cursor_screen_col();
    uint32_t row = std::clamp<uint32_t>(c->row, v->top, v->top + rows - 1);
    if (row >= count && count > 0) row = count - 1;
    int col = std::clamp(sc, static_cast<int>(v->left), v->left + std::max<int>(v->cols, 1) - 1);
    // The cursor is written only when it was off the shown area, so a cursor already in view keeps
    // its exact byte.
    if (row != c->row || col != sc) {
        c->row = row;
        c->col = static_cast<int16_t>(line_byte_at_col(row, col));
    }
}

void view_span(const mark &anchor, const mark &to, int columns, mark *first, mark *last) {
    // Positions are ordered by row, then column; when they are equal, the anchor comes first.
    bool anchor_first = anchor.row < to.row || (anchor.row == to.row && anchor.col <= to.col);
    *first = anchor_first ? anchor : to;
    *last = anchor_first ? to : anchor;
    if (!columns) return;
    // In column mode, each mark's screen column is read on its own line. The smaller becomes
    // first's byte column and the larger last's, each mapped on its own row.
    int ca = screen_col_of(anchor.row, anchor.col), ct = screen_col_of(to.row, to.col);
    first->col = static_cast<int16_t>(line_byte_at_col(first->row, std::min(ca, ct)));
    last->col = static_cast<int16_t>(line_byte_at_col(last->row, std::max(ca, ct)));
}

int view_word_at(const mark &at, mark *first, mark *last) {
    const line_rec *rec = line_text(view_sheet(cur_view()), at.row);
    const unsigned char *t = line_chars(rec);
    int len = rec->length;
    if (at.col >= len || !cells_word_at(t, len, at.col)) return 0;
    // a walks back while the character before it is a word character, and b walks forward past
    // word characters, so last is an exclusive end.
    int a = at.col, b = at.col;
    while (a > 0 && cells_word_before(t, len, a)) a = cells_prev(t, len, a);
    while (b < len && cells_word_at(t, len, b)) b = cells_next(t, len, b);
    *first = mark{at.row, static_cast<int16_t>(a)};
    *last = mark{at.row, static_cast<int16_t>(b)};
    return 1;
}

// Cursor motion of the current view: the cursor commands of the key table, going to a line by
// number, paging in its two styles, word motion, switching views, and the rule that scrolls the
// view until the cursor is inside it. A refused move leaves the cursor where it was.
#include <algorithm>

#include "edit/status.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "screen/window.h"

namespace {

// Moves the top line by n (either way) and draws only what the move uncovers. A move of a
// whole page or more simply draws every row.
void scroll_vertical(view *v, int dir, uint32_t n) {
    int rows = v->rows;
    if (dir == SCROLL_UP)
        v->top -= n;
    else
        v->top += n;
    if (n >= static_cast<uint32_t>(rows)) {
        view_draw_rows(v, 0, rows);
        return;
    }
    int k = static_cast<int>(n);
    win_scroll(v->win, dir == SCROLL_UP ? WIN_DOWN : WIN_UP, k);
    view_draw_rows(v, dir == SCROLL_UP ? 0 : rows - k, k);
}

void view_scroll_by(int dir, uint32_t n) {
    view *v = cur_view();
    if (!v || n == 0) return;
    // Pending rows are drawn first: the move shifts the window's cells as they are.
    view_draw_dirty(v);
    switch (dir) {
        case SCROLL_UP:
            if (v->top >= n) scroll_vertical(v, dir, n);
            break;
        case SCROLL_DOWN:
            scroll_vertical(v, dir, n);
            break;
        case SCROLL_RIGHT:  // the text moves left
            v->left = static_cast<int16_t>(v->left + n);
            view_draw_rows(v, 0, v->rows);
            break;
        case SCROLL_LEFT:
            if (static_cast<uint32_t>(v->left) < n) break;
            v->left = static_cast<int16_t>(v->left - n);
            view_dirty_all(v, 0);
            break;
    }
}

int line_count() {
    return static_cast<int>(cur_sheet()->line_count);
}

}  // namespace

int is_word_char(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

mark *cursor_mark() {
    return mark_at(view_sheet(cur_view()), cur_mark());
}

void view_scroll(int dir, uint16_t n) {
    view_scroll_by(dir, n);
}

void view_follow(int *row, int *col) {
    view *v = cur_view();
    const mark *c = cursor_mark();
    uint32_t r = c->row;
    int cc = c->col;
    // A view too small to show text still keeps its cursor on one row and column.
    uint32_t rows = static_cast<uint32_t>(std::max<int>(v->rows, 1));
    int cols = std::max<int>(v->cols, 1);
    if (r < v->top)
        view_scroll_by(SCROLL_UP, v->top - r);
    else if (r - v->top >= rows)
        view_scroll_by(SCROLL_DOWN, r - v->top - rows + 1);
    if (cc < v->left)
        view_scroll_by(SCROLL_LEFT, v->left - cc);
    else if (cc - v->left >= cols)
        view_scroll_by(SCROLL_RIGHT, cc - v->left - cols + 1);
    *row = v->first_row + static_cast<int>(r - v->top);
    *col = cc - v->left + 1;
}

uint32_t cur_line_count() {
    return cur_view() ? view_sheet(cur_view())->line_count : 0;
}

void cursor_to_line(uint32_t line) {
    if (!cur_view()) return;
    uint32_t count = cur_line_count();
    mark *c = cursor_mark();
    c->row = line < count ? line : (count ? count - 1 : 0);
}

int go_up() {
    return mark_move(cur_mark(), MARK_UP, 1), 0;
}

int go_down() {
    return mark_move(cur_mark(), MARK_DOWN, 1), 0;
}

int go_left() {
    return mark_move(cur_mark(), MARK_LEFT, 1), 0;
}

int go_right() {
    return mark_move(cur_mark(), MARK_RIGHT, 1), 0;
}

int go_bol() {
    mark *c = cursor_mark();
    const line_rec *rec = line_text(c->row);
    const unsigned char *t = line_chars(rec);
    int first = 0;
    while (first < rec->length && t[first] == ' ') first++;
    c->col = static_cast<int16_t>(first < c->col ? first : 0);
    return 0;
}

int go_eol() {
    mark *c = cursor_mark();
    c->col = static_cast<int16_t>(line_len(c->row));
    return 0;
}

int go_bof() {
    cursor_mark()->row = 0;
    return 0;
}

int go_eof() {
    cursor_to_line(cur_line_count() - 1);
    return 0;
}

int go_pgup() {
    view *v = cur_view();
    mark *c = cursor_mark();
    int64_t r = c->row, top = v->top, rows = v->rows, margin = v->page_margin;
    if (view_old_paging()) {
        if (r >= rows) {
            c->row = static_cast<uint32_t>(r - rows);
            view_scroll_by(SCROLL_UP, static_cast<uint32_t>(rows));
        } else {
            view_scroll_by(SCROLL_UP, v->top);
            c->row = 0;
        }
    } else if (r - top > margin) {
        c->row = static_cast<uint32_t>(top + margin);
    } else {
        c->row = static_cast<uint32_t>(r >= rows ? r - rows : 0);
    }
    return 0;
}

int go_pgdown() {
    view *v = cur_view();
    mark *c = cursor_mark();
    int64_t r = c->row, top = v->top, rows = v->rows, margin = v->page_margin;
    int64_t count = line_count();
    if (view_old_paging()) {
        if (count - 1 - r > rows) {
            c->row = static_cast<uint32_t>(r + rows);
            view_scroll_by(SCROLL_DOWN, static_cast<uint32_t>(rows));
        } else {
            c->row = static_cast<uint32_t>(count - 1);
        }
        return 0;
    }
    int64_t target = r - top < rows - 1 - margin ? top + rows - 1 : r + rows;
    c->row = static_cast<uint32_t>(target < count ? target : count - 1);
    return 0;
}

int go_next_word() {
    sheet *s = cur_sheet();
    int m = cur_mark();
    mark *c = mark_at(s, m);
    int was_word = is_word_char(char_at(s, m));
    if (c->col >= line_len(c->row)) {
        mark_step(s, m, MARK_RIGHT);
        return 0;
    }
    // Stops at the end of the line or where a word starts after something that is not one.
    while (mark_step(s, m, MARK_RIGHT)) {
        if (c->col >= line_len(c->row)) break;
        int is_word = is_word_char(char_at(s, m));
        if (is_word && !was_word) break;
        was_word = is_word;
    }
    return 0;
}

int go_prev_word() {
    sheet *s = cur_sheet();
    int m = cur_mark();
    mark *c = mark_at(s, m);
    if (c->col == 0) {
        mark_step(s, m, MARK_LEFT);
        return 0;
    }
    // in_word: the character last stepped onto belongs to a word; leaving it ends the move.
    int in_word = 0;
    while (c->col > 0) {
        if (!mark_step(s, m, MARK_LEFT)) break;
        int is_word = is_word_char(char_at(s, m));
        if (in_word && !is_word) {
            mark_step(s, m, MARK_RIGHT);
            break;
        }
        in_word = is_word;
    }
    return 0;
}

int toggle_insert() {
    view *v = cur_view();
    v->flags ^= VIEW_INSERT;
    status_update();
    return 0;
}

int file_next() {
    view *v = cur_view();
    if (v) view_make_current(v->prev);
    return 0;
}

int file_prev() {
    view *v = cur_view();
    if (v) view_make_current(v->next);
    return 0;
}

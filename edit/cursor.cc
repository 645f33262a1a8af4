// Cursor motion of the current view: the cursor commands of the key table, going to a line by
// number, paging in its two styles, word motion, switching views, and the rule that scrolls the
// view until the cursor is inside it. A refused move leaves the cursor where it was.
#include <algorithm>

#include "edit/status.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "screen/window.h"
#include "text/cells.h"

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

// The screen column Up and Down aim for: kept while the cursor stays where the last vertical
// move put it, so passing a short line or a tab does not pull the cursor to the left for good.
struct goal_column {
    mem_handle view;
    uint32_t row;
    int16_t col;
    int goal;
};
goal_column g_goal = {0, 0, 0, -1};

// Moves the cursor n lines up or down (mark_move) keeping its screen column.
int move_vertical(int dir, uint32_t n) {
    mark *c = cursor_mark();
    int goal = g_goal.view == cur_view_handle() && g_goal.row == c->row && g_goal.col == c->col
                   ? g_goal.goal
                   : cursor_screen_col();
    if (!mark_move(cur_mark(), dir, n)) return 0;
    c->col = static_cast<int16_t>(line_byte_at_col(c->row, goal));
    g_goal = {cur_view_handle(), c->row, c->col, goal};
    return 1;
}

// After a command put the cursor on another line with its byte column unchanged: the screen
// column it had on the old line.
void keep_screen_col(int old_screen_col) {
    mark *c = cursor_mark();
    c->col = static_cast<int16_t>(line_byte_at_col(c->row, old_screen_col));
}

}  // namespace

int screen_col_of(uint32_t row, int byte) {
    const line_rec *rec = line_text(view_sheet(cur_view()), row);
    return cells_col(line_chars(rec), rec->length, byte, cur_view()->tab_size);
}

int cursor_screen_col() {
    const mark *c = cursor_mark();
    return screen_col_of(c->row, c->col);
}

int line_byte_at_col(uint32_t row, int col) {
    const line_rec *rec = line_text(view_sheet(cur_view()), row);
    int b = cells_byte(line_chars(rec), rec->length, col, cur_view()->tab_size);
    return std::min(b, MARK_COL_MAX);
}

int is_word_char(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// ASCII by is_word_char, anything else by its Unicode category (a letter or a mark, so that
// naïve, café and 日本 are words).
int word_at_mark(sheet *s, int m) {
    const mark *c = mark_at(s, m);
    const line_rec *rec = line_text(s, c->row);
    if (c->col >= rec->length) return 0;
    const unsigned char *t = line_chars(rec);
    if (t[c->col] < 0x80) return is_word_char(t[c->col]);
    return cells_word_at(t, rec->length, c->col);
}

mark *cursor_mark() {
    return mark_at(view_sheet(cur_view()), cur_mark());
}

void view_scroll(int dir, uint16_t n) {
    view_scroll_by(dir, n);
}

void view_follow(int *row, int *col) {
    view *v = cur_view();
    mark *c = cursor_mark();
    uint32_t r = c->row;
    int cc = cursor_screen_col();
    // The cursor never rests inside a character: a command that left it on a later byte of one
    // puts it on the character's first.
    if (c->col < line_len(r)) c->col = static_cast<int16_t>(line_byte_at_col(r, cc));
    // Tabs can take a line past what the 16-bit left column reaches; the view stops there.
    cc = std::min(cc, INT16_MAX - std::max<int>(v->cols, 1));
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

void cursor_to_file_line(uint32_t line) {
    if (!cur_view()) return;
    cursor_mark()->row = row_of_file_line(view_sheet(cur_view()), line);
}

uint32_t cur_file_line_count() {
    return cur_view() ? file_line_count(view_sheet(cur_view())) : 0;
}

uint32_t cursor_file_line() {
    return file_line_of_row(view_sheet(cur_view()), cursor_mark()->row);
}

int64_t cursor_line_col() {
    const mark *c = cursor_mark();
    return status_pieces_width(c->row) + cursor_screen_col();
}

void cursor_to_line_byte(int64_t byte) {
    const sheet *s = view_sheet(cur_view());
    mark *c = cursor_mark();
    uint32_t r = c->row;
    while (r + 1 < s->line_count && line_continues(line_text(s, r)) &&
           byte >= line_text(s, r)->length) {
        byte -= line_text(s, r)->length;
        r++;
    }
    c->row = r;
    c->col = static_cast<int16_t>(std::min<int64_t>(byte, 8000));
}

void cursor_to_line(uint32_t line) {
    if (!cur_view()) return;
    uint32_t count = cur_line_count();
    mark *c = cursor_mark();
    c->row = line < count ? line : (count ? count - 1 : 0);
}

int go_up() {
    return move_vertical(MARK_UP, 1), 0;
}

int go_down() {
    return move_vertical(MARK_DOWN, 1), 0;
}

// Left and Right step over whole characters: a UTF-8 sequence with its marks, or a tab.
int go_left() {
    mark *c = cursor_mark();
    const line_rec *rec = line_text(c->row);
    int to = cells_prev(line_chars(rec), rec->length, c->col);
    if (to < c->col) mark_move(cur_mark(), MARK_LEFT, static_cast<uint32_t>(c->col - to));
    return 0;
}

int go_right() {
    mark *c = cursor_mark();
    const line_rec *rec = line_text(c->row);
    int to = cells_next(line_chars(rec), rec->length, c->col);
    mark_move(cur_mark(), MARK_RIGHT, static_cast<uint32_t>(to - c->col));
    return 0;
}

// Home and End take a long line as the one line it is: its first piece's start, its last
// piece's end.
int go_bol() {
    mark *c = cursor_mark();
    uint32_t top = line_first_row(cur_sheet(), c->row);
    if (top != c->row) {
        c->row = top;
        c->col = INT16_MAX;  // past the indentation: the rule below goes to its end
    }
    const line_rec *rec = line_text(c->row);
    const unsigned char *t = line_chars(rec);
    int first = 0;
    // Indentation made of tabs counts as well as spaces.
    while (first < rec->length && (t[first] == ' ' || t[first] == '\t')) first++;
    c->col = static_cast<int16_t>(first < c->col ? first : 0);
    return 0;
}

int go_eol() {
    mark *c = cursor_mark();
    c->row = line_last_row(cur_sheet(), c->row);
    c->col = static_cast<int16_t>(line_len(c->row));
    return 0;
}

int go_bof() {
    int sc = cursor_screen_col();
    cursor_mark()->row = 0;
    keep_screen_col(sc);
    return 0;
}

int go_eof() {
    int sc = cursor_screen_col();
    cursor_to_line(cur_line_count() - 1);
    keep_screen_col(sc);
    return 0;
}

namespace {
// The rows of paging; the column is the caller's.
void go_pgup_rows();
void go_pgdown_rows();
}  // namespace

int go_pgup() {
    int sc = cursor_screen_col();
    go_pgup_rows();
    keep_screen_col(sc);
    return 0;
}

int go_pgdown() {
    int sc = cursor_screen_col();
    go_pgdown_rows();
    keep_screen_col(sc);
    return 0;
}

namespace {

void go_pgup_rows() {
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
}

void go_pgdown_rows() {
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
        return;
    }
    int64_t target = r - top < rows - 1 - margin ? top + rows - 1 : r + rows;
    c->row = static_cast<uint32_t>(target < count ? target : count - 1);
}

}  // namespace

int go_next_word() {
    sheet *s = cur_sheet();
    int m = cur_mark();
    mark *c = mark_at(s, m);
    int was_word = word_at_mark(s, m);
    if (c->col >= line_len(c->row)) {
        mark_step(s, m, MARK_RIGHT);
        return 0;
    }
    // Stops at the end of the line or where a word starts after something that is not one.
    while (mark_step(s, m, MARK_RIGHT)) {
        if (c->col >= line_len(c->row)) break;
        int is_word = word_at_mark(s, m);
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
        int is_word = word_at_mark(s, m);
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

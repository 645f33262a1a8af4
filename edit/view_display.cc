// Drawing the views: the dirty rows of each view once per key, rows uncovered by scrolling, the
// block highlight in its three modes, and the per-key cycle that follows the cursor, updates the
// status strip, redraws and reads the next key with the cursor cell painted.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/colours.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "base/settings.h"
#include "edit/status.h"
#include "edit/syntax_sheet.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "platform/console.h"
#include "platform/semaphore.h"
#include "screen/key_cursor.h"
#include "screen/window.h"
#include "text/cells.h"

namespace {

// Columns [from, to) of a line that lie in the block; WHOLE_ROW reaches the right edge.
struct span {
    int from;
    int to;
};
constexpr int WHOLE_ROW = 0x7FFFFFFF;

constexpr int MATCHES_PER_ROW = 64;  // more on one row are rare and the rest stay plain

// A line's matches as last worked out, kept with the text they were found in: a redraw after a
// scroll, a block change or a key that changed other lines reuses them, and an entry whose line
// no longer holds that text (an edit, an undo, lines inserted above) is worked out again.
struct line_matches {
    uint32_t line = 0;
    int valid = 0;
    std::string text;
    int count = 0;
    int spans[2 * MATCHES_PER_ROW];
};
// Line n is kept in slot n % MATCH_CACHE_LINES: a few screens of every view of the sheet fit
// without two of their lines meeting in one slot, and a slot's text keeps its room, so a redraw
// allocates nothing once the lines have been seen.
constexpr uint32_t MATCH_CACHE_LINES = 512;

// The search's matches painted over the rows drawn.
struct match_paint_state {
    view_match_fn fn = nullptr;
    uint32_t sheet_h = 0;
    std::vector<line_matches> cache;  // empty until a match is painted
};
match_paint_state mp;
void paint_matches(view *v, int r);

int row_in(uint32_t line, uint32_t first, uint32_t last) {
    return line >= first && line <= last;
}

}  // namespace

void view_line_block_rows(const view *v, uint32_t *first, uint32_t *end) {
    const sheet *s = view_sheet(v);
    uint32_t a = mark_at(const_cast<sheet *>(s), v->m1)->row;
    uint32_t b = mark_at(const_cast<sheet *>(s), v->m2)->row;
    *first = line_first_row(s, a);
    *end = b > 0 && b < s->line_count && line_continues(line_text(s, b - 1))
               ? line_last_row(s, b) + 1
               : b;
    if (*end < *first) *end = *first;
}

namespace {

// The block's columns on one line, or an empty span.
span block_span(const view *v, uint32_t line) {
    sheet *s = view_sheet(v);
    const mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    switch (v->mode) {
        case BLOCK_STREAM:
            if (!row_in(line, a.row, b.row)) return {0, 0};
            return {line == a.row ? a.col : 0, line == b.row ? b.col : WHOLE_ROW};
        case BLOCK_LINES: {
            uint32_t first, end;
            view_line_block_rows(v, &first, &end);
            return line >= first && line < end ? span{0, WHOLE_ROW} : span{0, 0};
        }
        case BLOCK_COLUMNS:
            // Any non-empty span: screen_span lays the row out in screen columns.
            return row_in(line, a.row, b.row) ? span{0, WHOLE_ROW} : span{0, 0};
    }
    return {0, 0};
}

// Screen column of a byte index on a line of the view's sheet.
int view_screen_col(const view *v, uint32_t line, int byte) {
    const line_rec *rec = line_text(view_sheet(v), line);
    return cells_col(line_chars(rec), rec->length, byte, v->tab_size);
}

// A block's byte columns on a line as screen columns. A column block is laid out in screen
// columns and taken in whole characters (view_column_span).
span screen_span(const view *v, uint32_t line, span sp) {
    if (sp.from == sp.to) return sp;
    if (v->mode == BLOCK_COLUMNS) {
        cells_span c = view_column_span(v, line);
        return {c.col_from, c.col_to};
    }
    int from = sp.from ? view_screen_col(v, line, sp.from) : 0;
    int to = sp.to == WHOLE_ROW ? WHOLE_ROW : view_screen_col(v, line, sp.to);
    return {from, to};
}

// The attribute of each syntax class over the view's text colour: the class's foreground on the
// view's background, or the text colour where that foreground would not show on it.
void class_attrs(const view *v, uint8_t out[SYN_CLASSES]) {
    uint8_t text = v->colours[VIEW_COL_TEXT];
    out[SYN_PLAIN] = text;
    for (int c = 1; c < SYN_CLASSES; c++) {
        uint8_t fg = settings.syntax_colours[c] & 0x0F;
        out[c] = fg == (text >> 4 & 0x0F) ? text : static_cast<uint8_t>((text & 0xF0) | fg);
    }
}

// The syntax colours of a line (classes in syntax().cls) on text row r's cells, which hold the
// line in the text colour. Only the cells of coloured characters change.
void paint_classes(view *v, int r, const line_rec *rec, const uint8_t *cls) {
    text_window *w = v->win;
    int wr = v->first_row + r;
    int width = std::min<int>(v->cols, w->cols - 2);
    if (wr < 0 || wr >= w->rows || width <= 0) return;
    uint8_t attrs[SYN_CLASSES];
    class_attrs(v, attrs);
    con_cell *cell = w->cells + wr * w->cols + 1;
    const unsigned char *t = line_chars(rec);
    int len = rec->length, left = v->left, end = left + width, at = 0, col = 0;
    while (at < len && col < end) {
        unsigned b = t[at];
        int n = 1, cw = 1;
        if (!(b >= 0x20 && b < 0x7F && (at + 1 == len || t[at + 1] < 0xCC))) {
            cell_char c = cells_char(t, len, at, col, v->tab_size);
            n = c.len;
            cw = c.width;
        }
        if (cls[at] && col + cw > left)
            for (int k = std::max(col, left); k < std::min(col + cw, end); k++)
                cell[k - left] = cell_with_attr(cell[k - left], attrs[cls[at]]);
        at += n;
        col += cw;
    }
}

// Text row r's cells in the text colour, and in the syntax colours when the sheet has them.
void paint_base_row(view *v, int r) {
    text_window *w = v->win;
    int wr = v->first_row + r;
    if (wr < 0 || wr >= w->rows) return;
    int width = std::min<int>(v->cols, w->cols - 2);
    con_cell *cell = w->cells + wr * w->cols + 1;
    for (int i = 0; i < width; i++) cell[i] = cell_with_attr(cell[i], v->colours[VIEW_COL_TEXT]);
    sheet_syntax *ss = syntax_of(v->sheet_h);
    if (!ss) return;
    const sheet *s = view_sheet(v);
    uint32_t line = v->top + static_cast<uint32_t>(r);
    syntax_colour_line(*ss, s, line, syntax_state_at(*ss, s, line));
    paint_classes(v, r, line_text(s, line), syntax().cls.data());
}

// Text row r back in the normal (and syntax) colours, shown.
void repaint_base_row(view *v, int r) {
    int wr = v->first_row + r;
    paint_base_row(v, r);
    int width = std::min<int>(v->cols, v->win->cols - 2);
    if (width > 0 && wr >= 0 && wr < v->win->rows)
        win_paint_local(v->win, {1, static_cast<int16_t>(wr), static_cast<int16_t>(width),
                                 static_cast<int16_t>(wr)});
}

// Text row r back in the normal (and syntax) colours and its part of the block in the block
// colour.
void paint_block_row(view *v, int r) {
    int wr = v->first_row + r;
    repaint_base_row(v, r);
    if (v->block_state != block_active) return paint_matches(v, r);
    span sp = block_span(v, v->top + r);
    sp = screen_span(v, v->top + r, sp);
    // Window column of text column t is t - left + 1; the text area is columns 1 .. cols.
    int64_t from = std::max<int64_t>(int64_t{sp.from} - v->left, 0);
    int64_t to =
        sp.to == WHOLE_ROW ? v->cols : std::min<int64_t>(int64_t{sp.to} - v->left, v->cols);
    if (to > from)
        win_set_attr(v->win, wr, static_cast<int>(from) + 1, v->colours[VIEW_COL_BLOCK],
                     static_cast<int>(to - from));
    paint_matches(v, r);
}

// Whether bytes [0, end) of a line are plain printable ASCII, each byte one screen column.
bool one_column_each(const unsigned char *text, int end) {
    for (int i = 0; i < end; i++)
        if (text[i] < 0x20 || text[i] >= 0x7F) return false;
    return true;
}

// The matches of the current search on a line of the view's sheet, or null when none is shown
// there.
const line_matches *matches_of(const view *v, uint32_t line) {
    if (!mp.fn || v->sheet_h != mp.sheet_h) return nullptr;
    const sheet *s = view_sheet(v);
    if (line >= s->line_count) return nullptr;
    const line_rec *rec = line_text(s, line);
    const char *text = reinterpret_cast<const char *>(line_chars(rec));
    const size_t len = static_cast<size_t>(rec->length);
    if (mp.cache.empty()) mp.cache.resize(MATCH_CACHE_LINES);
    line_matches &m = mp.cache[line % MATCH_CACHE_LINES];
    if (m.valid && m.line == line && m.text.size() == len &&
        std::memcmp(m.text.data(), text, len) == 0)
        return &m;
    m.line = line;
    m.valid = 1;
    m.text.assign(text, len);
    m.count = mp.fn(line_chars(rec), rec->length, m.spans, MATCHES_PER_ROW);
    return &m;
}

// Calls paint(from, to) for each match on text row r, as window-relative text columns
// [from, to) clipped to the text area (0 .. cols).
template <class F>
void for_each_match_col(view *v, int r, F paint) {
    uint32_t line = v->top + r;
    const line_matches *m = matches_of(v, line);
    if (!m || m->count == 0) return;
    const int n = m->count;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(m->text.data());
    // Most lines need no layout: their byte columns are their screen columns.
    const bool plain = one_column_each(text, m->spans[2 * n - 1]);
    for (int i = 0; i < n; i++) {
        int a = m->spans[2 * i], b = m->spans[2 * i + 1];
        if (!plain) {
            a = view_screen_col(v, line, a);
            b = view_screen_col(v, line, b);
        }
        int64_t from = std::max<int64_t>(int64_t{a} - v->left, 0);
        int64_t to = std::min<int64_t>(int64_t{b} - v->left, v->cols);
        if (to > from) paint(static_cast<int>(from), static_cast<int>(to));
    }
}

// Text row r's matches of the current search in the found-text colour, shown at once.
void paint_matches(view *v, int r) {
    for_each_match_col(v, r, [v, r](int from, int to) {
        win_set_attr(v->win, v->first_row + r, from + 1, v->colours[VIEW_COL_BLOCK_CURSOR],
                     to - from);
    });
}

// Composes text row r in the window's cells: the line's characters from the left column on,
// blanks in the fill cell after them, the syntax colours when `ss` is given (*st is the state
// at the line's start and becomes the state at its end), then paints the row once.
void draw_row(view *v, int r, sheet_syntax *ss, syn_state *st) {
    text_window *w = v->win;
    int wr = v->first_row + r;
    if (wr < 0 || wr >= w->rows) return;
    const line_rec *rec = line_text(view_sheet(v), v->top + r);
    const unsigned char *text = line_chars(rec);
    int width = std::min<int>(v->cols, w->cols - 2);
    con_cell fill = w->fill_cell;
    con_cell attr = fill & CELL_ATTR_MASK;
    con_cell *cell = w->cells + wr * w->cols + 1;
    int covered =
        width > 0 ? cells_render(text, rec->length, v->left, width, v->tab_size, attr, cell) : 0;
    for (int i = covered; i < width; i++) cell[i] = fill;
    if (ss) {
        *st = syntax_colour_line(*ss, view_sheet(v), v->top + static_cast<uint32_t>(r), *st);
        if (width > 0) paint_classes(v, r, rec, syntax().cls.data());
    }
    // The matches go into the cells before the row is shown, so the row is sent once; under a
    // block they are painted after it, over the block.
    if (mp.fn && width > 0 && v->block_state != block_active) {
        const uint8_t found = v->colours[VIEW_COL_BLOCK_CURSOR];
        for_each_match_col(v, r, [cell, width, found](int from, int to) {
            for (int k = from; k < std::min(to, width); k++)
                cell[k] = cell_with_attr(cell[k], found);
        });
    }
    if (width > 0)
        win_paint_local(w, {1, static_cast<int16_t>(wr), static_cast<int16_t>(width),
                            static_cast<int16_t>(wr)});
}

}  // namespace

cells_span view_column_span(const view *v, uint32_t line) {
    sheet *s = view_sheet(v);
    const mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    int from = view_screen_col(v, a.row, a.col), to = view_screen_col(v, b.row, b.col);
    const line_rec *rec = line_text(s, line);
    if (to <= from) {
        int at = cells_byte(line_chars(rec), rec->length, from, v->tab_size);
        return {at, at, from, from};
    }
    return cells_range(line_chars(rec), rec->length, from, to, v->tab_size);
}

void view_draw_rows(view *v, int first, int count) {
    int from = std::max(first, 0);
    int to = std::min(first + count, static_cast<int>(v->rows));
    // The state is worked out once for the first row; each row hands it to the next.
    sheet_syntax *ss = from < to ? syntax_of(v->sheet_h) : nullptr;
    syn_state st =
        ss ? syntax_state_at(*ss, view_sheet(v), v->top + static_cast<uint32_t>(from)) : 0;
    for (int r = from; r < to; r++) draw_row(v, r, ss, &st);
    if (v->block_state == block_active && from < to) view_show_block(v, 0, from, to - 1);
}

void view_set_match_painter(view_match_fn fn, uint32_t sheet_h) {
    mp.fn = fn;
    mp.sheet_h = sheet_h;
    for (line_matches &m : mp.cache) m.valid = 0;
    // While no search is shown the kept lines are given back.
    if (!fn) std::vector<line_matches>().swap(mp.cache);
}

void view_draw_dirty(view *v) {
    if (!(v->flags & VIEW_REDRAW)) return;
    uint64_t bits[VIEW_DIRTY_WORDS];
    std::copy(std::begin(v->dirty), std::end(v->dirty), bits);
    std::fill(std::begin(v->dirty), std::end(v->dirty), 0);
    v->flags &= ~VIEW_REDRAW;
    // Runs of dirty rows are drawn together so each block repaint covers a run.
    int r = 0;
    while (r < v->rows) {
        if (!((bits[r / 64] >> (r % 64)) & 1)) {
            r++;
            continue;
        }
        int end = r;
        while (end < v->rows && ((bits[end / 64] >> (end % 64)) & 1)) end++;
        view_draw_rows(v, r, end - r);
        r = end;
    }
    win_show(v->strip);
}

void view_show_block(view *v, int whole, int first, int last) {
    if (whole) {
        first = 0;
        last = v->rows - 1;
    }
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(v->rows) - 1);
    for (int r = first; r <= last; r++) paint_block_row(v, r);
}

void view_hide_block(view *v) {
    for (int r = 0; r < v->rows; r++) {
        repaint_base_row(v, r);
        paint_matches(v, r);
    }
}

void view_recolour(view *v) {
    text_window *w = v->win;
    win_fill(w, 0, w->rows - 1, 0, w->cols - 1,
             static_cast<uint16_t>(0x20 | v->colours[VIEW_COL_TEXT] << 8));
    view_frame(v, v == cur_view());
    view_dirty_all(v, 0);
    view_draw_dirty(v);
}

void views_recolour_status() {
    for (view *v : views().table)
        if (v && v->strip)
            win_set_attr(v->strip, 0, 0, colour_attr(SLOT_STATUS, ROLE_A), v->strip->cols);
}

void views_dirty_all() {
    for (view *v : views().table)
        if (v) view_dirty_all(v, 0);
}

void views_refresh() {
    views_state &vs = views();
    mem_handle h = vs.front;
    while (h) {
        view *v = view_at(h);
        if (v->flags & VIEW_REDRAW) view_draw_dirty(v);
        h = v->prev;
        if (h == vs.front) break;
    }
}

int view_cursor_in_block(view *v) {
    if (v->block_state != block_active) return 0;
    sheet *s = view_sheet(v);
    const mark c = *mark_at(s, v->cursor), a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    auto before = [](const mark &x, const mark &y) {
        return x.row < y.row || (x.row == y.row && x.col < y.col);
    };
    switch (v->mode) {
        case BLOCK_STREAM:
            return !before(c, a) && before(c, b);
        case BLOCK_LINES: {
            uint32_t first, end;
            view_line_block_rows(v, &first, &end);
            return c.row >= first && c.row < end;
        }
        case BLOCK_COLUMNS: {
            if (c.row < a.row || c.row > b.row) return 0;
            int cc = view_screen_col(v, c.row, c.col);
            cells_span sp = view_column_span(v, c.row);
            return cc >= sp.col_from && cc < sp.col_to;
        }
    }
    return 0;
}

namespace {

constexpr uint32_t REFRESH_EVERY_MS = 50;  // longest the screen lags while keys keep coming

// The pacing of the key cycle's redraws.
struct key_cycle_state {
    uint32_t behind_since = 0;  // sys_millis() when the first key after the last refresh came:
                                // the screen has lagged since then
    int draw_next = 0;          // the next turn draws even with keys waiting
};
key_cycle_state kc;

}  // namespace

namespace {

// A bad definition file found while drawing is told once, after the drawing, with its name and
// line; the files it would have coloured show plain.
void syntax_show_errors() {
    for (std::string e = syntax_take_error(); !e.empty(); e = syntax_take_error())
        show_msg(MSG_SYNTAX_BAD_DEFINITION, MSG_SPACE_CONTINUE, e.c_str());
}

}  // namespace

void key_cycle_reset() {
    kc = key_cycle_state{};
    mp = match_paint_state{};
}

void key_cycle_draw_next() {
    kc.draw_next = 1;
}

const key_event &key_cycle() {
    view *v = cur_view();
    if (!v) return get_key_event();
    int row, col;
    // Every key sees the view where the keys before it left it (PgDn counts from the top line),
    // so following the cursor is never put off; only drawing is.
    view_follow(&row, &col);
    // Keys already typed ahead, pasted or played by a macro are taken first: the screen is
    // brought up to date once no key is waiting, or every so often while keys keep coming.
    int waiting = key_waiting();
    uint32_t now = sys_millis();
    if (waiting && !kc.draw_next &&
        (key_macro_playing() || now - kc.behind_since < REFRESH_EVERY_MS))
        return get_key_event();
    kc.draw_next = 0;
    const mark *c = cursor_mark();
    // C is the screen column, as users read it: a tab or a wide character before the cursor
    // counts its cells.
    // Both count in the file's lines: a long line's pieces share its number, and their columns
    // go on from the piece before.
    status_fields(file_line_of_row(view_sheet(v), c->row) + 1, cursor_line_col() + 1,
                  view_sheet(v)->changed);
    uint8_t colour = v->colours[view_cursor_in_block(v) ? VIEW_COL_BLOCK_CURSOR : VIEW_COL_CURSOR];
    views_refresh();
    syntax_show_errors();
    // Drawn because the screen lagged too long: shown at once.
    if (waiting) con_flush();
    const key_event &ev = read_key_at(v->win, row, col, colour);
    // Counted from the key, not from the drawing: a paste that begins after a pause is not
    // drawn half done at once, only once it has taken REFRESH_EVERY_MS.
    kc.behind_since = sys_millis();
    return ev;
}

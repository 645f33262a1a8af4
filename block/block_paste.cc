// Putting the scrap back into the text: paste in the way the scrap was filled (a rectangle, a
// run of text, whole lines), with the quote prefix on request. A paste that would pass the
// sheet's line limit or a line's length is refused before anything changes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "text/cells.h"

namespace {

int len_of(const sheet *s, uint32_t row) {
    return row < s->line_count ? line_text(s, row)->length : 0;
}

// Whether the paste fits: lines to add stay within the sheet's limit and each line it changes
// or inserts stays within a line's length (the prefix counted on the rows that get it).
bool paste_fits(const sheet *s, const sheet *scrap, int mode, uint32_t r, int c, int plen) {
    uint32_t count = scrap->line_count;
    auto fits = [](int64_t len) { return len <= LINE_MAX_CHARS; };
    if (mode == BLOCK_COLUMNS) {
        // The rows' new texts are checked as they are made (columns_rows).
        uint32_t need = r + count > s->line_count ? r + count - s->line_count : 0;
        return need <= LINES_MAX - s->line_count;
    }
    int64_t row_len = len_of(s, r);
    // A stream goes in at a column within the row's text as typing does: a full record hands
    // its overflow on to a new piece of the same line. Only blanks padded past a record, or a
    // quote prefix, can still not be held.
    bool grows = mode == BLOCK_STREAM && c <= row_len && plen == 0;
    if (mode == BLOCK_STREAM && count == 1)
        return grows || fits(std::max<int64_t>(row_len, c) + line_text(scrap, 0)->length);
    uint32_t added = mode == BLOCK_STREAM ? count - 1 : count;
    if (added > LINES_MAX - s->line_count) return false;
    for (uint32_t j = 0; j < count; j++) {
        int64_t len = line_text(scrap, j)->length;
        if (mode == BLOCK_STREAM && j == 0) len += std::max<int64_t>(row_len, c);
        if (mode == BLOCK_STREAM && j == count - 1) len += std::max<int64_t>(row_len - c, 0);
        if (j + 1 < count) len = std::max<int64_t>(len, c) + plen;
        if (!fits(len) && !grows) return false;
    }
    return true;
}

// Screen columns that `len` bytes of text cover when they start at screen column `col`.
int width_at(const unsigned char *t, int len, int col, int tab) {
    int at = 0, end = col;
    while (at < len) {
        cell_char c = cells_char(t, len, at, end, tab);
        at += c.len;
        end += c.width;
    }
    return end - col;
}

// The character at byte `at`, standing at screen column `start`, as blanks over its columns.
void to_blanks(std::string &row, int at, int start, int tab) {
    const auto *t = reinterpret_cast<const unsigned char *>(row.data());
    cell_char c = cells_char(t, static_cast<int>(row.size()), at, start, tab);
    row.replace(at, c.len, c.width, ' ');
}

// The byte where text placed at screen column `col` goes in. A row that ends left of the column
// is filled with blanks up to it; a tab that spans the column is first turned into blanks, so
// the text lands on the column exactly; the text goes in before a wide character whose second
// half the column falls on, which stays whole.
int column_byte(std::string &row, int col, int tab) {
    int start;
    int at = cells_byte(reinterpret_cast<const unsigned char *>(row.data()),
                        static_cast<int>(row.size()), col, tab, &start);
    if (at >= static_cast<int>(row.size())) {
        row.resize(at, ' ');
        return at;
    }
    if (start == col || row[at] != '\t') return at;
    to_blanks(row, at, start, tab);
    return at + (col - start);
}

// Row text with `add` placed at screen column c: inserted (see column_byte), or over the
// screen columns it covers. Overwriting takes whole characters: one that the text covers only
// in part is replaced by blanks on its columns outside the text, so the rest of the row keeps
// its columns.
void place(std::string &row, int c, const char *add, int len, int insert, int tab) {
    auto t = [&] { return reinterpret_cast<const unsigned char *>(row.data()); };
    auto size = [&] { return static_cast<int>(row.size()); };
    if (insert) {
        row.insert(column_byte(row, c, tab), add, len);
        return;
    }
    int start;
    int at = cells_byte(t(), size(), c, tab, &start);
    if (at < size() && start < c) {
        to_blanks(row, at, start, tab);
        at += c - start;
    } else if (at >= size()) {
        row.resize(at, ' ');
    }
    int end_col = c + width_at(reinterpret_cast<const unsigned char *>(add), len, c, tab);
    int end_start;
    int end = cells_byte(t(), size(), end_col, tab, &end_start);
    if (end < size() && end_start < end_col) {
        // A character across the text's right edge: its columns past the edge stay as blanks.
        to_blanks(row, end, end_start, tab);
        end += end_col - end_start;
    }
    end = std::min(end, size());
    row.replace(at, std::max(end - at, 0), add, len);
}

// The new texts of the rows a column paste changes, the scrap's lines placed at screen column
// c from row r on; false when one would pass a line's length. Rows past the sheet's end count
// as empty.
bool columns_rows(const view *v, const sheet *s, const sheet *scrap, uint32_t r, int c,
                  std::vector<std::string> &rows) {
    rows.assign(scrap->line_count, std::string());
    for (uint32_t j = 0; j < scrap->line_count; j++) {
        const line_rec *t = line_text(scrap, j);
        if (t->length == 0) continue;
        const line_rec *old = line_text(s, r + j);
        std::string &row = rows[j];
        row.assign(reinterpret_cast<const char *>(line_chars(old)), old->length);
        place(row, c, reinterpret_cast<const char *>(line_chars(t)), t->length,
              v->flags & VIEW_INSERT, v->tab_size);
        if (static_cast<int>(row.size()) > LINE_MAX_CHARS) return false;
    }
    return true;
}

// The scrap's lines as a rectangle at the cursor's screen column on the cursor's row and the
// rows below it, whatever bytes those rows hold there.
int paste_columns(view *v, sheet *s, const sheet *scrap, uint32_t r, int byte_col) {
    uint32_t count = scrap->line_count;
    const line_rec *cur = line_text(s, r);
    int c = cells_col(line_chars(cur), cur->length, byte_col, v->tab_size);
    std::vector<std::string> rows;
    if (!columns_rows(v, s, scrap, r, c, rows)) return 0;
    while (s->line_count < r + count)
        if (!line_insert_empty(s->line_count)) break;
    // Each row gets its new text in one record; many rows come from a bulk run. A row is
    // replaced once, so no record of the open bulk page is ever freed.
    bool bulk = count >= LINES_BULK_FROM && !bulk_pool_open() && bulk_begin(s->pool);
    for (uint32_t j = 0; j < count && r + j < s->line_count; j++) {
        if (line_text(scrap, j)->length == 0) continue;
        if (!line_set_text(r + j, rows[j].data(), static_cast<int>(rows[j].size()))) break;
    }
    if (bulk) bulk_end();
    *mark_at(s, v->cursor) = {r, static_cast<int16_t>(byte_col)};
    view_dirty_all(v, 0);
    return 1;
}

// The texts of scrap rows [first, end) one after another: the pieces of one long line.
std::string rows_text(const sheet *scrap, uint32_t first, uint32_t end) {
    std::string t;
    for (uint32_t j = first; j < end; j++) {
        const line_rec *r = line_text(scrap, j);
        t.append(reinterpret_cast<const char *>(line_chars(r)), r->length);
    }
    return t;
}

void run_at_cursor(view *v, const std::string &t) {
    if (!t.empty()) chars_insert_run(v->cursor, t.data(), static_cast<int>(t.size()));
}

// The scrap's first line goes on from the cursor, a line end follows it, its last line goes in
// before the rest of the cursor's line and whole lines go between. Any of them may be a long
// line of several rows: a row that goes on into the next is never followed by a line end.
void paste_stream(view *v, const sheet *scrap) {
    uint32_t count = scrap->line_count;
    uint32_t first_end = line_last_row(scrap, 0) + 1, last_start = line_first_row(scrap, count - 1);
    if (first_end >= count) {  // one line of several pieces: no line end in it
        run_at_cursor(v, rows_text(scrap, 0, count));
        return;
    }
    run_at_cursor(v, rows_text(scrap, 0, first_end));
    if (!line_split(v->cursor)) return;
    // The rest of the cursor's line starts this row; the lines between go in before it.
    uint32_t tail = mark_at(v->cursor)->row;
    run_at_cursor(v, rows_text(scrap, last_start, count));
    if (last_start > first_end) lines_insert_copy(scrap, first_end, tail, last_start - first_end);
}

// The prefix goes in at screen column `col` (the cursor's before the paste) on each row, found anew
// on each (the pasted rows hold other characters than the cursor's row).
void paste_quote(view *v, sheet *s, uint32_t count, uint32_t r, int c, int col) {
    const char *prefix = v->quote_prefix ? v->quote_prefix : "";
    int plen = static_cast<int>(std::strlen(prefix));
    mark *cur = mark_at(s, v->cursor);
    std::string row;
    for (uint32_t j = 0; j + 1 < count; j++) {
        const line_rec *rec = line_text(s, r + j);
        row.assign(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
        row.insert(column_byte(row, col, v->tab_size), prefix, plen);
        line_set_text(r + j, row.data(), static_cast<int>(row.size()));
    }
    *cur = {r, static_cast<int16_t>(c)};
}

}  // namespace

int block_paste(int quote) {
    view *v = cur_view();
    scrap_entry *top = scrap_top();
    if (!top) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    if (!v) return 0;
    if (top->sheet == v->sheet_h) {
        show_msg(4, 202, MSG_ESC_CANCEL, nullptr);
        return 0;
    }
    sheet *s = sheet_at(v->sheet_h);
    const sheet *scrap = sheet_at(top->sheet);
    uint32_t count = scrap->line_count;
    if (count == 0) return 1;
    mark at = *mark_at(s, v->cursor);
    int mode = top->mode;
    // Lines go in before the cursor's whole line, never between two pieces of a long one.
    if (mode == BLOCK_LINES) at.row = line_first_row(s, at.row);
    if (mode == BLOCK_COLUMNS || (mode == BLOCK_STREAM && count == 1)) quote = 0;
    int plen = quote && v->quote_prefix ? static_cast<int>(std::strlen(v->quote_prefix)) : 0;
    if (!paste_fits(s, scrap, mode, at.row, at.col, plen) ||
        (mode == BLOCK_COLUMNS && !paste_columns(v, s, scrap, at.row, at.col))) {
        show_msg(4, 203, MSG_ESC_CANCEL, nullptr);
        return 0;
    }
    if (mode == BLOCK_COLUMNS) return 1;
    if (mode == BLOCK_STREAM && count == 1) {
        const line_rec *t = line_text(scrap, 0);
        chars_insert(v->cursor, reinterpret_cast<const char *>(line_chars(t)), t->length);
        return 1;
    }
    const line_rec *cur_row = line_text(s, at.row);
    int col = cells_col(line_chars(cur_row), cur_row->length, at.col, v->tab_size);
    if (mode == BLOCK_STREAM)
        paste_stream(v, scrap);
    else
        lines_insert_copy(scrap, 0, at.row, count);
    view_dirty_all(v, 0);
    if (quote) paste_quote(v, s, count, at.row, at.col, col);
    return 1;
}

int block_paste() {
    return block_paste(0);
}

// Putting the scrap back into the text: paste in the way the scrap was filled (a rectangle, a
// run of text, whole lines), with the quote prefix on request. A paste that would pass the
// sheet's line limit or a line's length is refused before anything changes.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"

namespace {

int len_of(const sheet *s, uint32_t row) {
    return row < s->line_count ? line_text(s, row)->length : 0;
}

// Whether the paste fits: lines to add stay within the sheet's limit and each line it changes
// or inserts stays within a line's length (the prefix counted on the rows that get it).
bool paste_fits(const sheet *s, const sheet *scrap, int mode, uint32_t r, int c, int plen,
                int insert) {
    uint32_t count = scrap->line_count;
    auto fits = [](int64_t len) { return len <= LINE_MAX_CHARS; };
    if (mode == BLOCK_COLUMNS) {
        uint32_t need = r + count > s->line_count ? r + count - s->line_count : 0;
        if (need > LINES_MAX - s->line_count) return false;
        for (uint32_t j = 0; j < count; j++) {
            int64_t have = len_of(s, r + j), add = line_text(scrap, j)->length;
            if (!fits(insert ? std::max<int64_t>(have, c) + add : std::max(have, c + add)))
                return false;
        }
        return true;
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

// Row text with `add` placed at column c: inserted, or over what was there; a row shorter than
// c is filled with blanks up to it.
void place(std::string &row, int c, const char *add, int len, int insert) {
    if (static_cast<int>(row.size()) < c) row.resize(c, ' ');
    if (insert) {
        row.insert(c, add, len);
        return;
    }
    if (static_cast<int>(row.size()) < c + len) row.resize(c + len);
    row.replace(c, len, add, len);
}

void paste_columns(view *v, sheet *s, const sheet *scrap, uint32_t r, int c) {
    uint32_t count = scrap->line_count;
    while (s->line_count < r + count)
        if (!line_insert_empty(s->line_count)) break;
    // Each row gets its new text in one record; many rows come from a bulk run. A row is
    // replaced once, so no record of the open bulk page is ever freed.
    bool bulk = count >= LINES_BULK_FROM && !bulk_pool_open() && bulk_begin(s->pool);
    std::string row;
    for (uint32_t j = 0; j < count && r + j < s->line_count; j++) {
        const line_rec *t = line_text(scrap, j);
        if (t->length == 0) continue;
        const line_rec *old = line_text(s, r + j);
        row.assign(reinterpret_cast<const char *>(line_chars(old)), old->length);
        place(row, c, reinterpret_cast<const char *>(line_chars(t)), t->length,
              v->flags & VIEW_INSERT);
        if (!line_set_text(r + j, row.data(), static_cast<int>(row.size()))) break;
    }
    if (bulk) bulk_end();
    *mark_at(s, v->cursor) = {r, static_cast<int16_t>(c)};
    view_dirty_all(v, 0);
}

void paste_stream(view *v, const sheet *scrap) {
    uint32_t count = scrap->line_count;
    const line_rec *first = line_text(scrap, 0), *last = line_text(scrap, count - 1);
    chars_insert(v->cursor, reinterpret_cast<const char *>(line_chars(first)), first->length);
    line_split(v->cursor);
    chars_insert(v->cursor, reinterpret_cast<const char *>(line_chars(last)), last->length);
    if (count > 2) lines_insert_copy(scrap, 1, mark_at(v->cursor)->row, count - 2);
}

void paste_quote(view *v, sheet *s, uint32_t count, uint32_t r, int c) {
    const char *prefix = v->quote_prefix ? v->quote_prefix : "";
    int plen = static_cast<int>(std::strlen(prefix));
    mark *cur = mark_at(s, v->cursor);
    for (uint32_t j = 0; j + 1 < count; j++) {
        *cur = {r + j, static_cast<int16_t>(c)};
        chars_insert(v->cursor, prefix, plen);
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
    const mark at = *mark_at(s, v->cursor);
    int mode = top->mode;
    if (mode == BLOCK_COLUMNS || (mode == BLOCK_STREAM && count == 1)) quote = 0;
    int plen = quote && v->quote_prefix ? static_cast<int>(std::strlen(v->quote_prefix)) : 0;
    if (!paste_fits(s, scrap, mode, at.row, at.col, plen, v->flags & VIEW_INSERT)) {
        show_msg(4, 203, MSG_ESC_CANCEL, nullptr);
        return 0;
    }
    if (mode == BLOCK_COLUMNS) {
        paste_columns(v, s, scrap, at.row, at.col);
        return 1;
    }
    if (mode == BLOCK_STREAM && count == 1) {
        const line_rec *t = line_text(scrap, 0);
        chars_insert(v->cursor, reinterpret_cast<const char *>(line_chars(t)), t->length);
        return 1;
    }
    if (mode == BLOCK_STREAM)
        paste_stream(v, scrap);
    else
        lines_insert_copy(scrap, 0, at.row, count);
    view_dirty_all(v, 0);
    if (quote) paste_quote(v, s, count, at.row, at.col);
    return 1;
}

int block_paste() {
    return block_paste(0);
}

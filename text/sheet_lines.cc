// Line operations of a sheet: making and copying line records, opening, inserting and deleting
// ranges of lines through the line directory, splitting and joining lines, and keeping
// the marks on their text through each. Every operation checks its limits and takes its memory
// before it changes anything, so a refusal leaves the sheet as it was.
#include <cstring>
#include <vector>

#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

// Marks on the rows that a deletion of [n, n+k) removed land on row n, or on the new last row
// when n is no longer a row; their column becomes 0. Later marks move up by k.
void marks_after_delete(sheet *s, uint32_t n, uint32_t k, uint32_t new_count) {
    mark *table = mark_table(s);
    for (uint32_t i = 0; i < s->marks_used; i++) {
        uint32_t row = table[i].row;
        if (row == MARK_FREE_ROW || row < n) continue;
        if (row >= n + k) {
            table[i].row = row - k;
        } else {
            table[i].row = row < new_count ? n : new_count - 1;
            table[i].col = 0;
        }
    }
}

}  // namespace

mem_handle line_alloc(const sheet *s, int capacity, line_rec **out) {
    mem_handle h;
    // Many records at once (a block copied or pasted) come from a bulk run opened for the
    // sheet's pool: a page at a time instead of a search of every page per record.
    uint32_t bytes = sizeof(line_rec) + capacity;
    auto *rec = static_cast<line_rec *>(
        bulk_pool_open() == s->pool ? bulk_alloc(bytes, &h) : heap_alloc(s->pool, bytes, &h));
    if (rec) {
        rec->length = 0;
        rec->capacity = static_cast<uint16_t>(capacity);
    }
    *out = rec;
    return h;
}

mem_handle line_copy_cols(const sheet *s, const line_rec *src, int first, int end) {
    if (end < 0 || end > src->length) end = src->length;
    int len = end > first ? end - first : 0;
    line_rec *rec;
    mem_handle h = line_alloc(s, len, &rec);
    if (!h) return 0;
    if (len) std::memcpy(line_chars(rec), line_chars(src) + first, len);
    rec->length = static_cast<int16_t>(len);
    return h;
}

line_rec *line_regrow(sheet *s, uint32_t n, int capacity) {
    mem_handle old = line_get(s, n);
    const auto *src = static_cast<const line_rec *>(handle_ptr(old));
    line_rec *rec;
    mem_handle h = line_alloc(s, capacity, &rec);
    if (!h) return nullptr;
    rec->length = src->length;
    rec->capacity |= src->capacity & LINE_CONTINUES;
    std::memcpy(line_chars(rec), line_chars(src), src->length);
    line_put(s, n, h);  // the slot exists: the line does
    heap_free(old);
    return rec;
}

mem_handle line_new_empty() {
    line_rec *rec;
    return line_alloc(sheets.cur, 0, &rec);
}

int line_append_copy(sheet *target, mem_handle src, int first, int end) {
    if (target->line_count >= LINES_MAX) return 0;
    if (first < 0) first = 0;
    const auto *from = static_cast<const line_rec *>(handle_ptr(src));
    mem_handle h = line_copy_cols(target, from, first, end);
    if (!h) return 0;
    if (!line_put(target, target->line_count, h)) {
        heap_free(h);
        return 0;
    }
    // A copy to the end of a piece of a long line goes on into the next copy, as the piece did.
    if (end < 0 && line_continues(from))
        static_cast<line_rec *>(handle_ptr(h))->capacity |= LINE_CONTINUES;
    undo_note_inserted(target, target->line_count, 1);
    target->line_count++;
    pieces_sync(target, target->line_count - 1);
    return 1;
}

int lines_open(uint32_t n, uint32_t k) {
    sheet *s = sheets.cur;
    uint32_t count = s->line_count;
    if (n > count || k > LINES_MAX - count) return 0;
    if (!dir_open(sheet_dir(s), n, k)) return 0;
    s->line_count = count + k;
    pieces_opened(s, n, k);
    mark *table = mark_table(s);
    for (uint32_t i = 0; i < s->marks_used; i++)
        if (table[i].row != MARK_FREE_ROW && table[i].row >= n) table[i].row += k;
    undo_note_inserted(s, n, k);
    return 1;
}

int line_insert(uint32_t n, mem_handle h) {
    if (!lines_open(n, 1)) return 0;
    line_put(n, h);
    sheets.cur->changed = 1;
    notify_inserted(sheets.cur, n);
    return 1;
}

int line_insert_empty(uint32_t n) {
    mem_handle h = line_new_empty();
    if (!h) return 0;
    if (line_insert(n, h)) return 1;
    heap_free(h);
    return 0;
}

int lines_insert_copy(const sheet *src, uint32_t first, uint32_t n, uint32_t k) {
    sheet *s = sheets.cur;
    if (k == 0) return 1;
    // Copies first: the source may be this sheet, whose lines the opening moves.
    std::vector<mem_handle> copies;
    copies.reserve(k);
    bool bulk = k >= LINES_BULK_FROM && !bulk_pool_open() && bulk_begin(s->pool);
    std::vector<bool> cont(k);
    for (uint32_t i = 0; i < k; i++) {
        const line_rec *from = line_text(src, first + i);
        mem_handle h = line_copy_cols(s, from, 0, -1);
        if (!h) break;
        copies.push_back(h);
        cont[i] = line_continues(from);
    }
    if (bulk) bulk_end();
    if (copies.size() < k || !lines_open(n, k)) {
        for (mem_handle c : copies) heap_free(c);
        return 0;
    }
    for (uint32_t i = 0; i < k; i++) {
        line_put(s, n + i, copies[i]);
        // Copies of a long line's pieces stay one line.
        if (cont[i]) {
            line_rec_at(s, n + i)->capacity |= LINE_CONTINUES;
            pieces_sync(s, n + i);
        }
    }
    s->changed = 1;
    for (uint32_t i = 0; i < k; i++) notify_inserted(s, n);
    return 1;
}

int line_set_text(uint32_t n, const char *text, int len) {
    sheet *s = sheets.cur;
    if (n >= s->line_count || len < 0 || len > LINE_MAX_CHARS) return 0;
    line_rec *rec;
    mem_handle h = line_alloc(s, len, &rec);
    if (!h) return 0;
    if (len) std::memcpy(line_chars(rec), text, len);
    rec->length = static_cast<int16_t>(len);
    undo_note_text(s, n);
    mem_handle old = line_get(s, n);
    // The new text takes the old one's place in a long line, if it was a piece of one.
    rec->capacity |= static_cast<const line_rec *>(handle_ptr(old))->capacity & LINE_CONTINUES;
    line_put(s, n, h);
    heap_free(old);
    s->changed = 1;
    notify_changed(s, n);
    return 1;
}

int lines_delete(uint32_t n, uint32_t k) {
    sheet *s = sheets.cur;
    uint32_t count = s->line_count;
    if (k == 0 || n >= count || k > count - n) return 0;
    bool all = k == count;
    mem_handle fresh = all ? line_new_empty() : 0;
    if (all && !fresh) return 0;
    if (all) {
        // Kept as: lines after the first deleted, then the first emptied.
        undo_note_deleted(s, 1, k - 1);
        undo_note_text(s, 0);
    } else {
        // A piece of a long line before the range continues into what follows it only when
        // the last line deleted did.
        if (n > 0 && !line_continues(line_text(s, n + k - 1))) line_set_continues(s, n - 1, 0);
        undo_note_deleted(s, n, k);
    }
    for (uint32_t i = n; i < n + k; i++) heap_free(line_get(s, i));
    dir_remove(sheet_dir(s), n, k);
    if (all)
        pieces_clear(s);
    else
        pieces_removed(s, n, k);
    s->line_count = count - k;
    s->changed = 1;
    if (all) {
        line_put(s, 0, fresh);
        s->line_count = 1;
        if (k > 1) notify_deleted(s, 1, k - 1);
        notify_changed(s, 0);
        marks_after_delete(s, 1, k - 1, 1);
    } else {
        notify_deleted(s, n, k);
        marks_after_delete(s, n, k, s->line_count);
    }
    return 1;
}

int line_split_at(sheet *s, uint32_t row, int col) {
    int len = line_text(s, row)->length;
    line_rec *tail;
    mem_handle h = line_alloc(s, line_grown_capacity(len - col), &tail);
    if (!h) return 0;
    if (!lines_open(row + 1, 1)) {
        heap_free(h);
        return 0;
    }
    undo_note_text(s, row);
    line_rec *rec = line_rec_at(s, row);
    std::memcpy(line_chars(tail), line_chars(rec) + col, len - col);
    tail->length = static_cast<int16_t>(len - col);
    // The line end typed ends the head; the tail goes on where the line went on.
    tail->capacity |= rec->capacity & LINE_CONTINUES;
    rec->capacity &= static_cast<uint16_t>(~LINE_CONTINUES);
    rec->length = static_cast<int16_t>(col);
    notify_changed(s, row);
    line_put(s, row + 1, h);
    pieces_sync(s, row);
    pieces_sync(s, row + 1);
    s->changed = 1;
    notify_inserted(s, row + 1);
    mark *table = mark_table(s);
    for (uint32_t i = 0; i < s->marks_used; i++) {
        if (table[i].row != row || table[i].col < col) continue;
        table[i].row = row + 1;
        table[i].col = static_cast<int16_t>(table[i].col - col);
    }
    return 1;
}

int line_split(int m) {
    sheet *s = sheets.cur;
    mark *mk = mark_at(s, m);
    uint32_t row = mk->row;
    int col = mk->col;
    if (row >= s->line_count) return 0;
    int len = line_text(s, row)->length;
    if (col <= 0) return line_insert_empty(row);  // marks of the row move down with it
    if (col >= len) {
        if (!line_insert_empty(row + 1)) return 0;
        // Enter at the end of a long line's piece: the line end typed comes here, and the new
        // line carries on the long line.
        if (line_continues(line_text(s, row))) {
            line_rec_at(s, row + 1)->capacity |= LINE_CONTINUES;
            pieces_sync(s, row + 1);
            line_set_continues(s, row, 0);
        }
        mk->row = row + 1;
        mk->col = 0;
        return 1;
    }
    return line_split_at(s, row, col);
}

namespace {

// Whether every mark on the row still has a legal column after `shift` is added to it.
bool marks_fit_shift(const sheet *s, uint32_t row, int shift) {
    const mark *table = mark_table(s);
    for (uint32_t i = 0; i < s->marks_used; i++)
        if (table[i].row == row && table[i].col + shift > MARK_COL_MAX) return false;
    return true;
}

// Appends line r to line r - 1 and deletes line r; marks of row r follow their text.
int line_join_rows(sheet *s, uint32_t r) {
    const line_rec *below = line_text(s, r);
    line_rec *above = line_rec_at(s, r - 1);
    int old_len = above->length, sum = old_len + below->length;
    // Two rows that one record cannot hold stay two records: the line end between them goes,
    // and the upper row goes on into the lower as the pieces of one long line do. Pieces that
    // already go on need nothing.
    if (sum > LINE_MAX_CHARS || !marks_fit_shift(s, r, old_len)) {
        if (line_continues(above)) return 0;
        line_set_continues(s, r - 1, 1);
        notify_changed(s, r - 1);
        return 1;
    }
    undo_note_text(s, r - 1);
    if (line_room(above) < sum) {
        above = line_regrow(s, r - 1, line_grown_capacity(sum));
        if (!above) return 0;
    }
    std::memcpy(line_chars(above) + old_len, line_chars(below), below->length);
    above->length = static_cast<int16_t>(sum);
    // The joined line ends where the lower one ended.
    above->capacity = static_cast<uint16_t>((above->capacity & ~LINE_CONTINUES) |
                                            (below->capacity & LINE_CONTINUES));
    pieces_sync(s, r - 1);
    mark *table = mark_table(s);
    for (uint32_t i = 0; i < s->marks_used; i++) {
        if (table[i].row != r) continue;
        table[i].row = r - 1;
        table[i].col = static_cast<int16_t>(table[i].col + old_len);
    }
    notify_changed(s, r - 1);
    return lines_delete(r, 1);
}

}  // namespace

int line_join(int m) {
    sheet *s = sheets.cur;
    const mark *mk = mark_at(s, m);
    uint32_t row = mk->row;
    if (row >= s->line_count) return 0;
    if (row > 0) return line_join_rows(s, row);
    // At the top only an empty first line can go, by pulling line 1 up into it; a sheet whose
    // only line is empty has nothing to join.
    if (mk->col != 0 || line_text(s, 0)->length != 0 || s->line_count < 2) return 0;
    return line_join_rows(s, 1);
}

int line_restore(sheet *s, uint32_t n, const char *text, int len, int cont) {
    if (!line_set_text(n, text, len)) return 0;
    line_rec *rec = line_rec_at(s, n);
    if (cont)
        rec->capacity |= LINE_CONTINUES;
    else
        rec->capacity &= static_cast<uint16_t>(~LINE_CONTINUES);
    pieces_sync(s, n);
    return 1;
}

int lines_insert_texts(sheet *s, uint32_t n, const char *text, const uint16_t *lens, uint32_t k) {
    if (k == 0) return 1;
    std::vector<mem_handle> recs;
    recs.reserve(k);
    bool bulk = k >= LINES_BULK_FROM && !bulk_pool_open() && bulk_begin(s->pool);
    for (uint32_t i = 0; i < k; i++) {
        int len = lens[i] & 0x7FFF;
        line_rec *rec;
        mem_handle h = line_alloc(s, len, &rec);
        if (!h) break;
        std::memcpy(line_chars(rec), text, len);
        rec->length = static_cast<int16_t>(len);
        rec->capacity |= lens[i] & LINE_CONTINUES;
        text += len;
        recs.push_back(h);
    }
    if (bulk) bulk_end();
    if (recs.size() < k || !lines_open(n, k)) {
        for (mem_handle h : recs) heap_free(h);
        return 0;
    }
    for (uint32_t i = 0; i < k; i++) {
        line_put(s, n + i, recs[i]);
        if (lens[i] & LINE_CONTINUES) pieces_sync(s, n + i);
    }
    s->changed = 1;
    for (uint32_t i = 0; i < k; i++) notify_inserted(s, n);
    return 1;
}

void line_set_continues(sheet *s, uint32_t n, int cont) {
    line_rec *rec = line_rec_at(s, n);
    if (line_continues(rec) == (cont != 0)) return;
    undo_note_text(s, n);
    rec->capacity ^= LINE_CONTINUES;
    pieces_sync(s, n);
    s->changed = 1;
    // The bit is part of the line as written: whoever follows the text's changes must hear of it.
    notify_changed(s, n);
}

// The mark table of a sheet: handing out and freeing slots, growing the table, comparing
// marks, and moving a mark with or without wrapping over line ends. A refused move leaves the
// mark as it was.
#include <cstring>

#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

// Half as many slots again, up to what one chunk holds. 0 (table unchanged) when it cannot.
int mark_table_grow(sheet *s) {
    // Grows by half the current size, capped at MARKS_MAX: 8 slots become 12, but 1 stays 1
    // because 1 / 2 is 0, so a table of 1 (or 0) slots can never grow.
    int capacity = s->mark_capacity + s->mark_capacity / 2;
    if (capacity > MARKS_MAX) capacity = MARKS_MAX;
    // This is reached at the cap or when the size is too small to grow; returning 0 leaves the old
    // table and capacity in place.
    if (capacity <= s->mark_capacity) return 0;
    mem_handle h;
    void *table = heap_alloc(s->pool, capacity * sizeof(mark), &h);
    if (!table) return 0;
    // Only the slots handed out so far are copied, and the old table is read through its handle
    // before that handle is freed.
    std::memcpy(table, mark_table(s), s->marks_used * sizeof(mark));
    heap_free(s->mark_table);
    s->mark_table = h;
    s->mark_capacity = static_cast<uint16_t>(capacity);
    return 1;
}

}  // namespace

mark *mark_table(const sheet *s) {
    return static_cast<mark *>(handle_ptr(s->mark_table));
}

int mark_new(sheet *s) {
    mark *table = mark_table(s);
    int slot = -1;
    // The lowest-numbered freed slot is reused before the used range is extended.
    for (int i = 0; i < s->marks_used && slot < 0; i++)
        if (table[i].row == MARK_FREE_ROW) slot = i;
    if (slot < 0) {
        // A full table that cannot grow makes mark_new answer -1.
        if (s->marks_used >= s->mark_capacity && !mark_table_grow(s)) return -1;
        slot = s->marks_used++;
        // The table grows as it fills, so that a new slot is normally at hand.
        if (s->marks_used == s->mark_capacity) mark_table_grow(s);
        // Growing replaces the table, so the pointer fetched before it would be stale.
        table = mark_table(s);
    }
    table[slot].row = 0;
    table[slot].col = 0;
    return slot;
}

void mark_free(int m) {
    // The slot stays inside marks_used and is only flagged, so mark_new can find and reuse it.
    mark_at(m)->row = MARK_FREE_ROW;
}

mark *mark_at(int m) {
    return mark_table(sheets.cur) + m;
}

mark *mark_at(sheet *s, int m) {
    return mark_table(s) + m;
}

void mark_copy(int dst, int src) {
    mark *table = mark_table(sheets.cur);
    table[dst].row = table[src].row;
    table[dst].col = table[src].col;
}

int mark_after(int x, int y) {
    const mark *a = mark_at(x), *b = mark_at(y);
    // Rows decide first and columns break ties; two marks at the same place give 0 both ways.
    return a->row > b->row || (a->row == b->row && a->col > b->col);
}

int mark_move(int m, int dir, uint32_t n) {
    mark *mk = mark_at(m);
    // Widening to 64 bits keeps row + n and col + n from wrapping before the bound checks.
    int64_t row = mk->row, col = mk->col, count = sheets.cur->line_count;
    switch (dir) {
        case MARK_UP:
            // From row 3, a move of 4 is refused and a move of 3 lands on row 0.
            if (n > row) return 0;
            mk->row = static_cast<uint32_t>(row - n);
            return 1;
        case MARK_DOWN:
            // With 8 lines, row 5 may move down 2 (to row 7) but not 3.
            if (row + n >= count) return 0;
            mk->row = static_cast<uint32_t>(row + n);
            return 1;
        case MARK_LEFT:
            if (n > col) return 0;
            mk->col = static_cast<int16_t>(col - n);
            return 1;
        case MARK_RIGHT:
            // The bound is MARK_COL_MAX, not the line's length, so the mark may end up past the
            // end of its line.
            if (col + n > MARK_COL_MAX) return 0;
            mk->col = static_cast<int16_t>(col + n);
            return 1;
    }
    return 0;
}

int mark_step(sheet *s, int m, int dir) {
    mark *mk = mark_at(s, m);
    // With no lines, last is -1, so every downward or wrapping step is refused.
    int64_t row = mk->row, last = static_cast<int64_t>(s->line_count) - 1;
    int col = mk->col;
    switch (dir) {
        case MARK_UP:
            if (row == 0) return 0;
            mk->row = static_cast<uint32_t>(row - 1);
            return 1;
        case MARK_DOWN:
            if (row >= last) return 0;
            mk->row = static_cast<uint32_t>(row + 1);
            return 1;
        case MARK_LEFT:
            if (col > 0) {
                mk->col = static_cast<int16_t>(col - 1);
            } else {
                if (row == 0) return 0;
                mk->row = static_cast<uint32_t>(row - 1);
                // The column lands just after the previous line's last character.
                mk->col = line_text(s, mk->row)->length;
            }
            return 1;
        case MARK_RIGHT:
            // Unlike mark_move, stepping right consults the line's length and wraps to column 0 of
            // the next row at its end.
            if (col < line_text(s, static_cast<uint32_t>(row))->length) {
                mk->col = static_cast<int16_t>(col + 1);
            } else {
                if (row >= last) return 0;
                mk->row = static_cast<uint32_t>(row + 1);
                mk->col = 0;
            }
            return 1;
    }
    return 0;
}

// Taking text out of a block: copy and cut into the current scrap (and the terminal's
// clipboard), deleting the block's text in each mode, and shifting the block's rows sideways.
#include <algorithm>
#include <string>

#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "platform/clipboard.h"
#include "edit/status.h"
#include "base/settings.h"
#include "text/undo.h"

namespace {

// Appends part [first, end) of row `row` of s to the scrap sheet (end -1: the row's end).
bool take(sheet *scrap, const sheet *s, uint32_t row, int first, int end) {
    return line_append_copy(scrap, line_get(s, row), first, end) == 1;
}

// Fills the scrap sheet with the block's text read in the view's mode. A column block's rows
// are taken in whole characters over the screen columns it covers.
bool scrap_fill(sheet *scrap, const view *v, const sheet *s, mark a, mark b) {
    switch (v->mode) {
        case BLOCK_STREAM:
            if (a.row == b.row) return take(scrap, s, a.row, a.col, b.col);
            if (!take(scrap, s, a.row, a.col, -1)) return false;
            for (uint32_t r = a.row + 1; r < b.row; r++)
                if (!take(scrap, s, r, 0, -1)) return false;
            return take(scrap, s, b.row, 0, b.col);
        case BLOCK_LINES: {
            uint32_t first, end;
            view_line_block_rows(v, &first, &end);
            for (uint32_t r = first; r < end; r++)
                if (!take(scrap, s, r, 0, -1)) return false;
            return true;
        }
        case BLOCK_COLUMNS:
            for (uint32_t r = a.row; r <= b.row; r++) {
                cells_span sp = view_column_span(v, r);
                if (sp.col_to <= sp.col_from) return true;
                if (!take(scrap, s, r, sp.byte_from, sp.byte_to)) return false;
            }
            return true;
    }
    return false;
}

// Hands the scrap's text to the terminal's clipboard unless the user turned that off.
void scrap_to_clipboard(const sheet *scrap) {
    if (settings.view_flags & SET_VIEW_NO_CLIPBOARD) return;
    int too_big = 0;
    std::vector<char> text = scrap_text(scrap, CLIPBOARD_MAX, &too_big);
    if (!too_big) con_clipboard_set(text.data(), text.size());
}

// Whether the undo history can keep what deleting (or adjusting) the block's rows changes; if
// not, the user is asked first ("This change cannot be undone. Go on?"). Rows deleted whole keep
// their texts and a length each; rows changed in place keep their old texts and a note each.
bool undo_allows(view *v, bool adjusting) {
    sheet *s = sheet_at(v->sheet_h);
    mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    uint64_t bytes = 0;
    uint32_t end = std::min<uint32_t>(b.row + 1, s->line_count);
    for (uint32_t r = a.row; r < end; r++) bytes += line_text(s, r)->length;
    uint64_t rows = end > a.row ? end - a.row : 0;
    bool in_place = adjusting || v->mode == BLOCK_COLUMNS;
    bool ok = in_place ? undo_can_keep(s, rows, bytes) : undo_can_keep(s, 2, bytes + 2 * rows);
    return ok ||
           show_msg(MSG_CHANGE_NOT_UNDOABLE, MSG_YES | MSG_NO | MSG_ESC_CANCEL, nullptr) == MSG_YES;
}

void block_done(view *v) {
    v->block_state = block_inactive;
    view_hide_block(v);
    status_block_mode(-1);
}

void delete_stream(view *v, sheet *s) {
    mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    if (a.row == b.row) {
        for (int i = a.col; i < b.col; i++)
            if (!char_delete(v->m1)) break;
        return;
    }
    // The first row's part before m1 and the last row's part from m2 on meet on one line; when
    // one record cannot hold them both, the head goes on into the tail as two pieces of it.
    if (a.col > 0 && !line_split(v->m1)) return;
    if (b.col > 0 && !line_split(v->m2)) return;
    uint32_t first = mark_at(s, v->m1)->row, last = mark_at(s, v->m2)->row;
    if (last > first) lines_delete(first, last - first);
    if (a.col > 0) line_join(v->m2);
}

// Each row loses exactly the whole characters that the block takes on it (what is highlighted
// there); a row that ends left of the block keeps all it has.
void delete_columns(view *v, sheet *s) {
    mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    // Each row is set once: many rows get their records from a bulk run.
    bool bulk = b.row - a.row >= LINES_BULK_FROM && !bulk_pool_open() && bulk_begin(s->pool);
    std::string row;
    for (uint32_t r = a.row; r <= b.row; r++) {
        const line_rec *rec = line_text(s, r);
        cells_span sp = view_column_span(v, r);
        int to = std::min<int>(sp.byte_to, rec->length);
        if (sp.byte_from >= to) continue;
        row.assign(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
        row.erase(sp.byte_from, to - sp.byte_from);
        if (!line_set_text(r, row.data(), static_cast<int>(row.size()))) break;
    }
    if (bulk) bulk_end();
}

void delete_block(view *v) {
    sheet *s = sheet_at(v->sheet_h);
    switch (v->mode) {
        case BLOCK_STREAM:
            delete_stream(v, s);
            break;
        case BLOCK_LINES: {
            uint32_t first, end;
            view_line_block_rows(v, &first, &end);
            if (end > first) lines_delete(first, end - first);
            break;
        }
        case BLOCK_COLUMNS:
            delete_columns(v, s);
            break;
    }
    block_done(v);
}

// A row without its first n screen columns: the characters that cover them go, and one that
// reaches past column n (a tab, a wide character) leaves blanks for its columns beyond n, so
// every row moves left by exactly n and no character is cut in two.
std::string row_without_columns(const line_rec *rec, int n, int tab) {
    const unsigned char *t = line_chars(rec);
    cells_span sp = cells_range(t, rec->length, 0, n, tab);
    if (sp.byte_to > rec->length) return {};  // the row is shorter than n
    std::string row(static_cast<size_t>(sp.col_to - n), ' ');
    row.append(reinterpret_cast<const char *>(t) + sp.byte_to, rec->length - sp.byte_to);
    return row;
}

}  // namespace

int block_to_scrap(int cut) {
    view *v = cur_view();
    if (!v || v->block_state != block_active) {
        show_msg(4, 1, MSG_ESC_CANCEL, nullptr);
        return 0;
    }
    if (!cut) block_done(v);
    status_block_mode(-1);
    scrap_entry *top = scrap_top();
    if (!top) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    if (top->sheet == v->sheet_h) {
        show_msg(4, 202, MSG_ESC_CANCEL, nullptr);
        return 0;
    }
    if (cut && !undo_allows(v, false)) return 0;
    sheet *s = sheet_at(v->sheet_h), *scrap = sheet_at(top->sheet);
    sheet_clear(top->sheet);
    top->mode = v->mode;
    mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    assert_check(a.row <= b.row, "m1.row <= m2.row", "block", __LINE__);
    // The scrap's pool is fresh after the clear: its records are laid down page by page.
    bool bulk = !bulk_pool_open() && bulk_begin(scrap->pool);
    bool filled = scrap_fill(scrap, v, s, a, b);
    if (bulk) bulk_end();
    if (!filled) {
        // Out of memory half-way: an empty scrap is honest, a partial one is not.
        sheet_clear(top->sheet);
        top->mode = BLOCK_LINES;
        show_msg(4, 200, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    scrap_to_clipboard(scrap);
    if (cut) delete_block(v);
    return 1;
}

void block_delete() {
    view *v = cur_view();
    if (!v || v->block_state != block_active || !undo_allows(v, false)) return;
    delete_block(v);
}

void block_adjust(int n) {
    view *v = cur_view();
    if (!v || v->block_state != block_active || n == 0) return;
    n = std::clamp(n, -BLOCK_ADJUST_MAX, BLOCK_ADJUST_MAX);
    sheet *s = sheet_at(v->sheet_h);
    mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    // Rows a.row .. end - 1; the row of m2 is not part of a Lines block nor of one that ends
    // at its column 0.
    uint32_t end = b.row + 1;
    if (v->mode == BLOCK_LINES || b.col == 0) end = b.row;
    uint32_t top = a.row;
    if (v->mode == BLOCK_LINES) view_line_block_rows(v, &top, &end);
    // Only a line's start moves: the later pieces of a long line go on where the first ends.
    auto piece = [s](uint32_t r) { return r > 0 && line_continues(line_text(s, r - 1)); };
    if (n > 0)
        for (uint32_t r = top; r < end; r++)
            if (!piece(r) && line_text(s, r)->length + n > LINE_MAX_CHARS) {
                show_msg(4, 203, MSG_ESC_CANCEL, nullptr);
                return;
            }
    if (!undo_allows(v, true)) return;
    bool bulk = end - top >= LINES_BULK_FROM && !bulk_pool_open() && bulk_begin(s->pool);
    std::string blanks(n > 0 ? n : 0, ' ');
    for (uint32_t r = top; r < end; r++) {
        const line_rec *rec = line_text(s, r);
        if ((rec->length == 0 && n < 0) || piece(r)) continue;
        std::string row = n > 0 ? blanks : row_without_columns(rec, -n, v->tab_size);
        if (n > 0) row.append(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
        if (!line_set_text(r, row.data(), static_cast<int>(row.size()))) break;
    }
    if (bulk) bulk_end();
    view_show_block(v, 1, 0, 0);
}

int block_copy() {
    return block_to_scrap(0);
}
int block_cut() {
    return block_to_scrap(1);
}

// Character operations at a mark of the current sheet: insert, overwrite, delete, padding a
// line out to a column past its end, and reading the character under a mark. Only the mark
// that typed moves; a line never grows past LINE_MAX_CHARS.
#include <cstring>

#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

// The mark's line record when the mark stands on a line at a column of its own; else null.
line_rec *line_under(sheet *s, const mark *mk) {
    if (mk->row >= s->line_count || mk->col < 0) return nullptr;
    return line_rec_at(s, mk->row);
}

void char_stored(sheet *s, mark *mk) {
    s->changed = 1;
    notify_changed(s, mk->row);
    mk->col = static_cast<int16_t>(mk->col + 1);
}

}  // namespace

unsigned char *line_extend(mem_handle line, line_rec *rec, int m) {
    sheet *s = sheets.cur;
    const mark *mk = mark_at(s, m);
    int col = mk->col;
    if (col < rec->length || col >= LINE_MAX_CHARS) return nullptr;
    undo_note_text(s, mk->row);
    if (line_room(rec) <= col) {
        if (line_get(s, mk->row) != line) return nullptr;
        rec = line_regrow(s, mk->row, line_grown_capacity(col));
        if (!rec) return nullptr;
    }
    unsigned char *text = line_chars(rec);
    std::memset(text + rec->length, ' ', col - rec->length);
    rec->length = static_cast<int16_t>(col + 1);
    return text + col;
}

int char_insert(int m, int c) {
    sheet *s = sheets.cur;
    mark *mk = mark_at(s, m);
    line_rec *rec = line_under(s, mk);
    if (!rec) return 0;
    int col = mk->col, len = rec->length;
    if (col >= len) {
        unsigned char *at = line_extend(line_get(s, mk->row), rec, m);
        if (!at) return 0;
        *at = static_cast<unsigned char>(c);
    } else {
        // A full piece of a long line makes room by handing its second half to a new piece.
        if (len >= LINE_MAX_CHARS && line_continues(rec) && line_split_at(s, mk->row, len / 2)) {
            line_set_continues(s, mk->row - (mk->col < len / 2 ? 0 : 1), 1);
            return char_insert(m, c);
        }
        if (len >= LINE_MAX_CHARS) return 0;
        undo_note_text(s, mk->row);
        if (len == line_room(rec)) rec = line_regrow(s, mk->row, line_grown_capacity(len));
        if (!rec) return 0;
        unsigned char *text = line_chars(rec);
        std::memmove(text + col + 1, text + col, len - col);
        text[col] = static_cast<unsigned char>(c);
        rec->length = static_cast<int16_t>(len + 1);
    }
    char_stored(s, mk);
    return 1;
}

int char_overwrite(int m, int c) {
    sheet *s = sheets.cur;
    mark *mk = mark_at(s, m);
    line_rec *rec = line_under(s, mk);
    if (!rec) return 0;
    if (mk->col < rec->length) {
        undo_note_text(s, mk->row);
        line_chars(rec)[mk->col] = static_cast<unsigned char>(c);
    } else {
        unsigned char *at = line_extend(line_get(s, mk->row), rec, m);
        if (!at) return 0;
        *at = static_cast<unsigned char>(c);
    }
    char_stored(s, mk);
    return 1;
}

int char_delete(int m) {
    sheet *s = sheets.cur;
    const mark *mk = mark_at(s, m);
    line_rec *rec = line_under(s, mk);
    if (!rec || mk->col >= rec->length) return 0;
    undo_note_text(s, mk->row);
    unsigned char *text = line_chars(rec);
    std::memmove(text + mk->col, text + mk->col + 1, rec->length - mk->col - 1);
    rec->length = static_cast<int16_t>(rec->length - 1);
    s->changed = 1;
    notify_changed(s, mk->row);
    return 1;
}

int chars_insert(int m, const char *chars, int count) {
    for (int i = 0; i < count; i++)
        if (!char_insert(m, static_cast<unsigned char>(chars[i]))) return 0;
    return 1;
}

int chars_insert_run(int m, const char *chars, int count) {
    sheet *s = sheets.cur;
    mark *mk = mark_at(s, m);
    line_rec *rec = line_under(s, mk);
    if (!rec || count <= 0) return 0;
    int col = mk->col, len = rec->length;
    int from = col > len ? col : len;  // the line's length once padded out to the mark
    int fit = LINE_MAX_CHARS - from;
    if (fit <= 0) return 0;
    if (count > fit) count = fit;
    undo_note_text(s, mk->row);  // the line as it was before the run
    if (from + count > line_room(rec))
        rec = line_regrow(s, mk->row, line_grown_capacity(from + count));
    if (!rec) return 0;
    unsigned char *text = line_chars(rec);
    if (col > len) std::memset(text + len, ' ', col - len);
    if (col < len) std::memmove(text + col + count, text + col, len - col);
    std::memcpy(text + col, chars, count);
    rec->length = static_cast<int16_t>(from + count);
    s->changed = 1;
    notify_changed(s, mk->row);
    mk->col = static_cast<int16_t>(col + count);
    return count;
}

int chars_overwrite(int m, const char *chars, int count) {
    for (int i = 0; i < count; i++)
        if (!char_overwrite(m, static_cast<unsigned char>(chars[i]))) return 0;
    return 1;
}

int char_at(const sheet *s, int m) {
    const mark *mk = &mark_table(s)[m];
    const line_rec *rec = line_text(s, mk->row);
    if (mk->col < 0 || mk->col >= rec->length) return 10;
    return line_chars(rec)[mk->col];
}

// Character operations at a mark of the current sheet: insert, overwrite, delete, padding a
// line out to a column past its end, and reading the character under a mark. Only the mark
// that typed moves; a record never grows past LINE_MAX_CHARS: a full one hands its overflow on
// to a new piece of the same line.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

// The mark's line record when the mark stands on a line at a column of its own; else null.
line_rec *line_under(sheet *s, const mark *mk) {
    if (mk->row >= s->line_count || mk->col < 0) return nullptr;
    return line_rec_at(s, mk->row);
}

// Splits the full record of line `row` near its middle into two pieces of one line: the head
// goes on into the tail, which ends where the record ended. 1, or 0 (unchanged).
int piece_halve(sheet *s, uint32_t row) {
    const line_rec *rec = line_text(s, row);
    int cut =
        piece_cut(reinterpret_cast<const char *>(line_chars(rec)), rec->length, rec->length / 2);
    if (!line_split_at(s, row, cut)) return 0;
    line_set_continues(s, row, 1);
    return 1;
}

void char_stored(sheet *s, mark *mk) {
    s->changed = 1;
    notify_changed(s, mk->row);
    mk->col = static_cast<int16_t>(mk->col + 1);
}

// Where a position of the whole text lands among pieces of the given lengths: (piece, column),
// at the end of the last piece when it lies past them all.
std::pair<uint32_t, int> piece_of(const std::vector<int> &lens, int64_t pos) {
    uint32_t i = 0;
    for (; i + 1 < lens.size() && pos >= lens[i]; i++) pos -= lens[i];
    return {i, static_cast<int>(pos < lens[i] ? pos : lens[i])};
}

// A run that does not fit the mark's record: the record's text with the run in place is laid
// out over that record and as many new pieces after it as it needs, each cut between
// characters; the last piece ends where the record ended. Marks on the row keep to their text;
// the mark m lands after the run. 1, or 0 (unchanged).
int run_into_pieces(sheet *s, int m, const char *chars, int count) {
    uint32_t row = mark_at(s, m)->row;
    const line_rec *rec = line_text(s, row);
    int col = mark_at(s, m)->col, len = rec->length, cont = line_continues(rec);
    std::string whole(reinterpret_cast<const char *>(line_chars(rec)), len);
    if (col > len) whole.resize(col, ' ');
    whole.insert(col, chars, count);
    std::vector<int> lens;
    for (size_t at = 0; at < whole.size();) {
        int left = static_cast<int>(std::min<size_t>(whole.size() - at, 1u << 30));
        int n = left > LINE_MAX_CHARS ? piece_cut(whole.data() + at, left, LINE_MAX_CHARS) : left;
        lens.push_back(n);
        at += n;
    }
    std::vector<uint16_t> more(lens.begin() + 1, lens.end());
    for (size_t i = 0; i < more.size(); i++)
        if (i + 1 < more.size() || cont) more[i] |= LINE_CONTINUES;
    // Where each mark on the row will stand in the whole text, taken before anything moves.
    std::vector<std::pair<uint32_t, int64_t>> moved;
    mark *table = mark_table(s);
    for (uint32_t i = 0; i < s->marks_used; i++) {
        if (table[i].row != row) continue;
        int c = table[i].col;
        bool after = static_cast<int>(i) == m || c >= col;
        moved.push_back({i, after ? int64_t{c} + count : c});
    }
    auto k = static_cast<uint32_t>(more.size());
    if (!lines_insert_texts(s, row + 1, whole.data() + lens[0], more.data(), k)) return 0;
    if (!line_set_text(row, whole.data(), lens[0])) {
        lines_delete(row + 1, k);
        return 0;
    }
    line_set_continues(s, row, 1);
    table = mark_table(s);
    for (auto [i, pos] : moved) {
        auto [piece, c] = piece_of(lens, pos);
        table[i].row = row + piece;
        table[i].col = static_cast<int16_t>(c);
    }
    return 1;
}

}  // namespace

int piece_cut(const char *text, int len, int want) {
    if (want <= 0 || want >= len) return want;
    int cut = want;
    // A UTF-8 character has at most three continuation bytes; more is not UTF-8 and cuts as is.
    while (cut > want - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 || cut == 0) return want;
    return cut;
}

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
    // A full record makes room by handing its second half to a new piece of the same line, so
    // the line grows on and no character typed is lost.
    if (len >= LINE_MAX_CHARS && col <= len) return piece_halve(s, mk->row) ? char_insert(m, c) : 0;
    if (col >= len) {
        unsigned char *at = line_extend(line_get(s, mk->row), rec, m);
        if (!at) return 0;
        *at = static_cast<unsigned char>(c);
    } else {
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
    // Past the end of a full piece the character goes on the line as typing at a line's end does.
    if (mk->col == rec->length && rec->length >= LINE_MAX_CHARS) return char_insert(m, c);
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
    if (from + count > LINE_MAX_CHARS)
        return col <= LINE_MAX_CHARS && run_into_pieces(s, m, chars, count) ? count : 0;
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

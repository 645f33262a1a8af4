// Editing at the cursor of the current view: typing in insert and overwrite mode, Enter with
// auto-indent, Tab to tab stops or to the words of the line above, Backspace, and the delete
// commands. Everything is built from the sheet's character and line operations. Characters
// are whole UTF-8 sequences (see text/cells.h): typing, Backspace and the deletes take or put
// whole characters. Tab puts a tab character into the text only in a sheet whose file held tabs.
#include <cstring>
#include <string>

#include "dialogs/message.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "platform/console.h"
#include "text/cells.h"
#include "text/file_io.h"

namespace {

int is_space(int c) {
    return c == ' ' || c == '\t';
}

// The nearest non-empty line above row r; -1 when there is none.
int64_t reference_line(uint32_t r) {
    for (int64_t j = static_cast<int64_t>(r) - 1; j >= 0; j--)
        if (line_len(static_cast<uint32_t>(j)) > 0) return j;
    return -1;
}

// Inserts n spaces at the cursor; stops at the first refusal.
void insert_spaces(int64_t n) {
    for (int64_t i = 0; i < n; i++)
        if (!char_insert(cur_mark(), ' ')) return;
}

// A tab size below 1 (the settings accept 0) works as 1: one column per Tab.
int tab_stop_size() {
    int t = cur_view()->tab_size;
    return t < 1 ? 1 : t;
}

// Tab stops are screen columns: a wide character or a tab before the cursor counts its cells.
void tab_to_stop() {
    int t = tab_stop_size();
    int sc = cursor_screen_col();
    int spaces = t - sc % t;
    if (cur_view()->flags & VIEW_INSERT) {
        insert_spaces(spaces);
    } else {
        mark *c = cursor_mark();
        int to = line_byte_at_col(c->row, sc + spaces);
        // A stop inside a wide character or a tab: the cursor goes past it.
        if (screen_col_of(c->row, to) < sc + spaces)
            to = cells_next(line_chars(line_text(c->row)), line_len(c->row), to);
        if (to > c->col) mark_move(cur_mark(), MARK_RIGHT, static_cast<uint32_t>(to - c->col));
    }
}

// Tab without tab stops: to the start of the next word of the nearest non-empty line above.
void tab_to_word() {
    mark *c = cursor_mark();
    if (c->row == 0) return;
    int64_t ref = reference_line(c->row);
    if (ref < 0) return;
    const line_rec *rec = line_text(static_cast<uint32_t>(ref));
    const unsigned char *t = line_chars(rec);
    // Both lines are measured in screen columns, so the words line up as shown.
    int sc = cursor_screen_col();
    int j = line_byte_at_col(static_cast<uint32_t>(ref), sc);
    while (j < rec->length && t[j] != ' ') j++;
    while (j < rec->length && t[j] == ' ') j++;
    int target = screen_col_of(static_cast<uint32_t>(ref), j);
    if (cur_view()->flags & VIEW_INSERT)
        insert_spaces(target - sc);
    else if (target > sc)
        c->col = static_cast<int16_t>(line_byte_at_col(c->row, target));
}

// Deletes the whole character at column col of line row, a piece of a long line, then joins
// the piece `seam` (which the piece before it goes on into) to that one when both fit one
// record, so the pieces close up where they can. The cursor keeps its place in the text.
void delete_piece_char(uint32_t row, int col, uint32_t seam) {
    sheet *s = cur_sheet();
    int m = mark_new(s);
    if (m < 0) return;
    const line_rec *rec = line_text(row);
    int n = cells_next(line_chars(rec), rec->length, col) - col;
    *mark_at(m) = {row, static_cast<int16_t>(col)};
    for (int i = 0; i < n; i++) char_delete(m);
    if (seam > 0 && seam < s->line_count && line_continues(line_text(seam - 1))) {
        *mark_at(m) = {seam, 0};
        line_join(m);
    }
    mark_free(m);
}

// The whole character under the cursor; at the end of a piece of a long line, the first
// character of the next piece (the one the line goes on with); else nothing at or past the
// end of the line.
void delete_char_here() {
    mark *c = cursor_mark();
    int len = line_len(c->row);
    if (c->col == len && line_continues(line_text(c->row)) &&
        c->row + 1 < cur_sheet()->line_count) {
        uint32_t next = c->row + 1;
        // An empty piece is only a seam: the line goes on after it.
        while (line_len(next) == 0 && line_continues(line_text(next)) &&
               next + 1 < cur_sheet()->line_count)
            next++;
        if (line_len(next) > 0) delete_piece_char(next, 0, c->row + 1);
        return;
    }
    if (c->col >= len) return;
    int n = cells_next(line_chars(line_text(c->row)), len, c->col) - c->col;
    for (int i = 0; i < n; i++) char_delete(cur_mark());
}

// mark_step left, landing on the start of a character rather than on its last byte.
int step_left(sheet *s, int m) {
    if (!mark_step(s, m, MARK_LEFT)) return 0;
    mark *c = mark_at(s, m);
    const line_rec *rec = line_text(s, c->row);
    if (c->col < rec->length)
        c->col = static_cast<int16_t>(cells_prev(line_chars(rec), rec->length, c->col + 1));
    return 1;
}

// Step left over a seam between pieces of a long line as if it were not there: from the start of
// a piece onto the last character of the piece before (past empty ones). Else as step_left.
int step_left_in_line(sheet *s, int m) {
    mark *c = mark_at(s, m);
    while (c->col == 0 && c->row > 0 && line_continues(line_text(s, c->row - 1))) {
        c->row--;
        c->col = static_cast<int16_t>(line_text(s, c->row)->length);
    }
    return step_left(s, m);
}

// The character under the mark, which at the end of a piece that the line goes on from first
// moves to the start of the next piece (past empty ones): a word the seam cuts is one word.
int char_in_line(sheet *s, int m) {
    mark *c = mark_at(s, m);
    while (c->col >= line_text(s, c->row)->length && line_continues(line_text(s, c->row)) &&
           c->row + 1 < s->line_count) {
        c->row++;
        c->col = 0;
    }
    return char_at(s, m);
}

// A character the line cannot take is refused whole, never silently: the first refusal says
// why on the message line, each further one in a row sounds the bell.
int g_refusal_told = 0;

void refuse_char() {
    if (g_refusal_told) {
        con_beep();
        return;
    }
    status_message("Line would grow past 8184 characters: not typed");
    g_refusal_told = 1;
}

// One typed character, whole: inserted, or put in place of the character under the cursor.
void put_char(const unsigned char *bytes, int n) {
    view *v = cur_view();
    const char *chars = reinterpret_cast<const char *>(bytes);
    mark *c = cursor_mark();
    int len = line_len(c->row);
    // The length the line would have; typing past its end pads it with blanks first.
    int old = 0;
    if (!(v->flags & VIEW_INSERT) && c->col < len)
        old = cells_next(line_chars(line_text(c->row)), len, c->col) - c->col;
    long after = (c->col > len ? c->col : len) - old + n;
    // Within a record's text nothing is too long: a full record hands its overflow on to a new
    // piece of the line. Only blanks padded out past a record's end cannot be held.
    int ok = (after <= LINE_MAX_CHARS || c->col <= len) && c->col + n <= MARK_COL_MAX;
    if (ok) {
        if (v->flags & VIEW_INSERT) {
            ok = chars_insert(v->cursor, chars, n);
        } else if (c->col >= len) {
            ok = chars_overwrite(v->cursor, chars, n);
        } else {
            for (int i = 0; i < old; i++) char_delete(v->cursor);
            ok = chars_insert(v->cursor, chars, n);
        }
    }
    if (ok)
        g_refusal_told = 0;
    else
        refuse_char();
}

// A UTF-8 character arrives as one key per byte; its bytes wait here until it is whole, so that
// overwrite mode replaces one character by one character.
struct typed_char {
    unsigned char bytes[4];
    int have;
    int need;
};
typed_char g_typed = {{0, 0, 0, 0}, 0, 0};

int utf8_length(int lead) {
    if (!cells_utf8()) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// Puts what has gathered of an unfinished character into the text as it is.
void typed_flush() {
    if (g_typed.have) put_char(g_typed.bytes, g_typed.have);
    g_typed.have = 0;
}

void type_byte(int ch) {
    if (g_typed.have && (ch & 0xC0) == 0x80) {
        g_typed.bytes[g_typed.have++] = static_cast<unsigned char>(ch);
        if (g_typed.have == g_typed.need) typed_flush();
        return;
    }
    typed_flush();
    int need = utf8_length(ch);
    g_typed.bytes[0] = static_cast<unsigned char>(ch);
    g_typed.have = 1;
    g_typed.need = need;
    if (need == 1) typed_flush();
}

}  // namespace

void typing_reset() {
    g_typed = typed_char{{0, 0, 0, 0}, 0, 0};
    g_refusal_told = 0;
}

int type_char(uint16_t key) {
    view *v = cur_view();
    if (!v) return 0;
    int ch = key & 0xFF;
    if (g_typed.have && (ch & 0xC0) != 0x80) typed_flush();
    switch (ch) {
        case 13:
            if (line_split(v->cursor) && (v->flags & VIEW_AUTO_INDENT)) auto_indent();
            break;
        case 9:
            type_tab();
            break;
        case 8:
            backspace();
            break;
        default:
            type_byte(ch);
    }
    return 0;
}

void auto_indent() {
    mark *c = cursor_mark();
    if (c->row == 0) return;
    int64_t ref = reference_line(c->row);
    if (ref < 0) return;
    const line_rec *rec = line_text(static_cast<uint32_t>(ref));
    int i = 0;
    if (cur_sheet()->flags & SHEET_HELD_TABS) {
        // Indentation made of tabs is copied as it is: padding would turn it into spaces.
        const unsigned char *t = line_chars(rec);
        while (i < rec->length && (t[i] == ' ' || t[i] == '\t')) i++;
        std::string lead(reinterpret_cast<const char *>(t), static_cast<size_t>(i));
        if (std::memchr(lead.data(), '\t', lead.size())) {
            chars_insert(cur_mark(), lead.data(), i);
            return;
        }
    }
    while (i < rec->length && line_chars(rec)[i] == ' ') i++;
    // An empty line stays empty: the cursor stands at the indent and typing pads the line.
    if (line_len(c->row) == 0)
        c->col = static_cast<int16_t>(i);
    else
        insert_spaces(i);
}

void type_tab() {
    // A file that held tabs keeps its kind of indentation: a Makefile recipe needs its tab.
    if ((cur_sheet()->flags & SHEET_HELD_TABS) && (cur_view()->flags & VIEW_INSERT)) {
        char_insert(cur_mark(), '\t');
        return;
    }
    if (cur_view()->flags & VIEW_USE_TABS)
        tab_to_stop();
    else
        tab_to_word();
}

void backspace() {
    int m = cur_mark();
    mark *c = cursor_mark();
    if (c->col == 0) {
        // At the start of a piece of a long line: the character before the cursor is the
        // previous piece's last one.
        if (c->row > 0 && line_continues(line_text(c->row - 1)) && line_len(c->row - 1) > 0) {
            const line_rec *prev = line_text(c->row - 1);
            delete_piece_char(c->row - 1, cells_prev(line_chars(prev), prev->length, prev->length),
                              c->row);
            return;
        }
        line_join(m);
        return;
    }
    int to = cells_prev(line_chars(line_text(c->row)), line_len(c->row), c->col);
    int n = c->col - to;
    mark_move(m, MARK_LEFT, static_cast<uint32_t>(n));
    // Past the end of the line only the move happens.
    for (int i = 0; i < n; i++) char_delete(m);
}

int del_char() {
    delete_char_here();
    return 0;
}

// The line commands take a long line whole: every piece of it.
int del_line() {
    const sheet *s = cur_sheet();
    uint32_t row = cursor_mark()->row;
    uint32_t first = line_first_row(s, row), last = line_last_row(s, row);
    lines_delete(first, last - first + 1);
    return 0;
}

int del_eol() {
    mark *c = cursor_mark();
    uint32_t last = line_last_row(cur_sheet(), c->row);
    // The pieces after this one go first; this one then ends the line.
    if (last > c->row) lines_delete(c->row + 1, last - c->row);
    int n = line_len(c->row) - c->col;
    for (int i = 0; i < n; i++) char_delete(cur_mark());
    return 0;
}

int del_bol() {
    mark *c = cursor_mark();
    uint32_t first = line_first_row(cur_sheet(), c->row);
    if (first < c->row) lines_delete(first, c->row - first);
    int len = line_len(c->row);
    if (c->col > len) c->col = static_cast<int16_t>(len);
    while (c->col > 0) backspace();
    return 0;
}

namespace {

// Whether the character under the cursor (mark m) belongs to a word, by the word motion's rule,
// after crossing a seam of a long line as char_in_line does. The word deletes take whole
// characters (delete_char_here), so a word of é, 日 or a letter with its marks goes whole and
// no half of a UTF-8 sequence is left behind.
int word_in_line(sheet *s, int m) {
    return char_in_line(s, m) != 10 && word_at_mark(s, m);
}

}  // namespace

int del_word_right() {
    sheet *s = cur_sheet();
    int m = cur_mark();
    int ch = char_in_line(s, m);
    if (ch == 10) {
        // At or past the end: the next line comes up to the end of this one.
        if (mark_step(cur_sheet(), m, MARK_RIGHT)) backspace();
        return 0;
    }
    if (!word_in_line(s, m) && ch != ' ') {
        delete_char_here();
        return 0;
    }
    while (word_in_line(s, m)) delete_char_here();
    while (is_space(char_in_line(s, m))) char_delete(m);
    return 0;
}

int del_word_left() {
    sheet *s = cur_sheet();
    int m = cur_mark();
    if (!step_left_in_line(s, m)) return 0;
    while (is_space(cursor_char())) {
        char_delete(m);
        if (!step_left_in_line(s, m)) return 0;
    }
    int ch = cursor_char();
    if (ch == 10) {
        // The step wrapped to the end of the line above: join the lines.
        mark_step(s, m, MARK_RIGHT);
        backspace();
    } else if (word_in_line(s, m)) {
        // Back over the word, across seams; the cursor ends where the word's first character was.
        mark was = *mark_at(s, m);
        while (word_in_line(s, m)) {
            delete_char_here();
            was = *mark_at(s, m);
            if (!step_left_in_line(s, m)) return 0;
        }
        *mark_at(s, m) = was;
    } else {
        delete_char_here();
    }
    return 0;
}

namespace {

// One pasted line's characters at the cursor in insert mode. A line that would pass its limit
// goes on on a new line, as a file's over-long line is loaded as several lines: nothing pasted
// is lost.
void paste_piece(const char *p, int len) {
    view *v = cur_view();
    int stuck = 0;
    while (len > 0 && stuck < 2) {
        int got = chars_insert_run(v->cursor, p, len);
        p += got;
        len -= got;
        if (len == 0) break;
        stuck = got == 0 ? stuck + 1 : 0;
        mark *c = cursor_mark();
        int at_start = c->col == 0;
        if (!line_split(v->cursor)) return;
        // Split at column 0 the new empty line is the one above; the text goes there.
        if (at_start) mark_move(v->cursor, MARK_UP, 1);
    }
}

}  // namespace

int paste_text(const char *text, int n) {
    view *v = cur_view();
    if (!v || n <= 0) return 0;
    if (g_typed.have && (static_cast<unsigned char>(text[0]) & 0xC0) != 0x80) typed_flush();
    int insert = v->flags & VIEW_INSERT;
    int i = 0;
    while (i < n) {
        if (text[i] == '\r') {
            typed_flush();
            line_split(v->cursor);  // a line end, with no indent added: the text brings its own
            i++;
            continue;
        }
        const void *end = std::memchr(text + i, '\r', static_cast<size_t>(n - i));
        int j = end ? static_cast<int>(static_cast<const char *>(end) - text) : n;
        if (insert) {
            typed_flush();
            paste_piece(text + i, j - i);
        } else {
            // Overwrite mode replaces whole characters by whole characters, as typing does.
            for (int k = i; k < j; k++) type_byte(static_cast<unsigned char>(text[k]));
        }
        i = j;
    }
    return 1;
}

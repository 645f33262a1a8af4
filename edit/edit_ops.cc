// Editing at the cursor of the current view: typing in insert and overwrite mode, Enter with
// auto-indent, Tab to tab stops or to the words of the line above, Backspace, and the delete
// commands. Everything is built from the sheet's character and line operations; no tab
// character is ever put into the text.
#include "edit/view.h"
#include "edit/view_internal.h"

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

void tab_to_stop() {
    int t = tab_stop_size();
    mark *c = cursor_mark();
    if (cur_view()->flags & VIEW_INSERT) {
        do {
            if (!char_insert(cur_mark(), ' ')) return;
        } while (c->col % t != 0);
    } else {
        mark_move(cur_mark(), MARK_RIGHT, static_cast<uint32_t>(t - c->col % t));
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
    int j = c->col;
    while (j < rec->length && t[j] != ' ') j++;
    while (j < rec->length && t[j] == ' ') j++;
    if (cur_view()->flags & VIEW_INSERT)
        insert_spaces(j - c->col);
    else if (j > c->col)
        c->col = static_cast<int16_t>(j);
}

}  // namespace

int type_char(uint16_t key) {
    view *v = cur_view();
    if (!v) return 0;
    int ch = key & 0xFF;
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
            if (v->flags & VIEW_INSERT)
                char_insert(v->cursor, ch);
            else
                char_overwrite(v->cursor, ch);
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
    while (i < rec->length && line_chars(rec)[i] == ' ') i++;
    // An empty line stays empty: the cursor stands at the indent and typing pads the line.
    if (line_len(c->row) == 0)
        c->col = static_cast<int16_t>(i);
    else
        insert_spaces(i);
}

void type_tab() {
    if (cur_view()->flags & VIEW_USE_TABS)
        tab_to_stop();
    else
        tab_to_word();
}

void backspace() {
    int m = cur_mark();
    if (mark_move(m, MARK_LEFT, 1))
        char_delete(m);  // past the end of the line only the move happens
    else
        line_join(m);
}

int del_char() {
    char_delete(cur_mark());
    return 0;
}

int del_line() {
    lines_delete(cursor_mark()->row, 1);
    return 0;
}

int del_eol() {
    mark *c = cursor_mark();
    int n = line_len(c->row) - c->col;
    for (int i = 0; i < n; i++) char_delete(cur_mark());
    return 0;
}

int del_bol() {
    mark *c = cursor_mark();
    int len = line_len(c->row);
    if (c->col > len) c->col = static_cast<int16_t>(len);
    while (c->col > 0) backspace();
    return 0;
}

int del_word_right() {
    int m = cur_mark();
    int ch = cursor_char();
    if (ch == 10) {
        // At or past the end: the next line comes up to the end of this one.
        if (mark_step(cur_sheet(), m, MARK_RIGHT)) backspace();
        return 0;
    }
    if (!is_word_char(ch) && ch != ' ') {
        char_delete(m);
        return 0;
    }
    while (is_word_char(cursor_char())) char_delete(m);
    while (is_space(cursor_char())) char_delete(m);
    return 0;
}

int del_word_left() {
    sheet *s = cur_sheet();
    int m = cur_mark();
    if (!mark_step(s, m, MARK_LEFT)) return 0;
    while (is_space(cursor_char())) {
        char_delete(m);
        if (!mark_step(s, m, MARK_LEFT)) return 0;
    }
    int ch = cursor_char();
    if (ch == 10) {
        // The step wrapped to the end of the line above: join the lines.
        mark_step(s, m, MARK_RIGHT);
        backspace();
    } else if (is_word_char(ch)) {
        while (is_word_char(cursor_char())) {
            char_delete(m);
            if (!mark_step(s, m, MARK_LEFT)) return 0;
        }
        mark_step(s, m, MARK_RIGHT);
    } else {
        char_delete(m);
    }
    return 0;
}

// The status strip of the current view. A strip's line, column, changed and block fields are
// rewritten only when their value changes, so that a typed key costs the terminal only the cells
// that really changed.
#include "edit/status.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/key_queue.h"
#include "edit/view.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "text/cells.h"

namespace {

status_state st;

uint8_t status_attr() {
    return colour_attr(SLOT_STATUS, ROLE_A);
}

text_window *cur_strip() {
    view *v = cur_view();
    return v ? v->strip : nullptr;
}

void put_char(text_window *w, int col, char c) {
    win_write(w, 0, col, &c, 1);
}

// The line field: 7 cells after "R"; a number of 8 digits also takes the cell of "R", which moves
// one column left onto the blank there, so that the column field never moves.
void put_line_field(text_window *w, uint32_t n) {
    char buf[24];
    st.line_wide = n >= LINE_WIDE_FROM;
    if (!st.line_wide) {
        win_write(w, 0, STATUS_COL_R_WIDE, " R", 2);
        std::snprintf(buf, sizeof buf, "%-7u", n);
        win_write(w, 0, STATUS_COL_LINE, buf, 7);
        return;
    }
    win_write(w, 0, STATUS_COL_R_WIDE, "R", 1);
    if (n < LINE_CUT_FROM)
        std::snprintf(buf, sizeof buf, "%u", n);
    else
        std::snprintf(buf, sizeof buf, ">%07u", n % LINE_WIDE_FROM);
    win_write(w, 0, STATUS_COL_LINE - 1, buf, 8);
}

// The column field: five cells after "C". A longer number (far into a long line) takes blank
// cells from the end of the line field, moving "C" left and keeping one blank after the line
// number; a number that even those cannot hold shows '>' before its last digits.
void put_col_field(text_window *w, int64_t col, uint32_t line) {
    char digits[24];
    int d = static_cast<int>(std::to_chars(digits, digits + sizeof digits, col).ptr - digits);
    char line_digits[16];
    int ld = static_cast<int>(std::to_chars(line_digits, line_digits + 16, line).ptr - line_digits);
    int line_end = st.line_wide ? STATUS_COL_C : STATUS_COL_LINE + ld;  // first cell after it
    int max_extra = std::max(0, STATUS_COL_C - 1 - line_end);
    int extra = std::min(std::max(0, d - STATUS_COL_WIDTH), max_extra);
    int cells = STATUS_COL_WIDTH + extra;
    char field[32];
    std::memset(field, ' ', sizeof field);
    field[0] = 'C';
    if (d <= cells) {
        std::memcpy(field + 1, digits, d);
    } else {
        field[1] = '>';
        std::memcpy(field + 2, digits + d - (cells - 1), cells - 1);
    }
    win_write(w, 0, STATUS_COL_C - extra, field, cells + 1);
}

// The name's last characters; a sheet that holds only part of its file says so in front.
void put_name(text_window *w, const char *name, int partial) {
    size_t n = std::strlen(name);
    if (n == 0) return;  // an unnamed sheet leaves the field as it was
    // A shorter name is followed by character-0 cells, which show as blanks.
    char field[STATUS_NAME_WIDTH] = {};
    size_t lead = partial ? std::strlen(STATUS_PARTIAL) : 0, room = STATUS_NAME_WIDTH - lead;
    std::memcpy(field, STATUS_PARTIAL, lead);
    const char *from = name + (n > room ? n - room : 0);
    std::memcpy(field + lead, from, std::strlen(from));
    win_write(w, 0, STATUS_COL_NAME, field, STATUS_NAME_WIDTH);
}

}  // namespace

status_state &status() {
    return st;
}

void status_state_reset() {
    st = status_state{};
}

void status_set_help_key(const char *key_name) {
    // The hint has 17 cells before the line field; a long key name drops the menu part.
    std::snprintf(st.hint, sizeof st.hint, "ESC=menus %s=Help", key_name);
    if (std::strlen(st.hint) > STATUS_COL_R_WIDE - STATUS_COL_HINT)
        std::snprintf(st.hint, sizeof st.hint, "%.12s=Help", key_name);
}

void status_reset(view *v) {
    text_window *w = v->strip;
    win_fill(w, 0, 0, 0, w->cols - 1, static_cast<uint16_t>(0x20 | status_attr() << 8));
    win_puts(w, 0, STATUS_COL_HINT, st.hint);
}

void status_update() {
    view *v = cur_view();
    if (!v) return;
    const sheet *s = sheet_at(v->sheet_h);
    put_name(v->strip, s->name, (s->flags & SHEET_PARTIAL) != 0);
    // Each strip keeps what it last showed, and the remembered values belong to the strip
    // written last: a switch of views writes every field anew.
    st.last_line = LINE_UNKNOWN;
    st.last_col = FIELD_UNKNOWN;
    st.last_changed = FIELD_UNKNOWN;
    st.last_block = FIELD_UNKNOWN - 1;
    status_block_mode(v->block_state == block_active ? v->mode : -1);
    put_char(v->strip, STATUS_COL_RECORDING, st.recording ? 'R' : ' ');
    const mark *c = mark_at(sheet_at(v->sheet_h), v->cursor);
    status_fields(file_line_of_row(s, c->row) + 1, status_pieces_width(c->row) + c->col + 1,
                  s->changed);
    win_set_attr(v->strip, 0, 0, status_attr(), v->strip->cols);
}

void status_fields(uint32_t line, int64_t col, int changed) {
    view *v = cur_view();
    if (!v) return;
    text_window *w = v->strip;
    // Only the strip's cells change here; it is painted once at the end.
    w->flags &= ~win_visible;
    win_write(w, 0, st.line_wide ? STATUS_COL_R_WIDE : STATUS_COL_R, "R", 1);
    win_puts(w, 0, STATUS_COL_HINT, st.hint);
    // The column field may reach into the line field's blanks: a change of either writes both.
    if (line != st.last_line || col != st.last_col) {
        put_line_field(w, line);
        st.last_line = line;
        put_col_field(w, col, line);
        st.last_col = col;
    }
    if (changed != st.last_changed) {
        st.last_changed = changed;
        put_char(w, STATUS_COL_CHANGED, changed ? '\xEB' : ' ');
    }
    put_char(w, STATUS_COL_NUMLOCK, key_queue().numlock_shown ? 'N' : ' ');
    put_char(w, STATUS_COL_INSERT, (v->flags & VIEW_INSERT) ? 'I' : 'O');
    put_char(w, STATUS_COL_INDENT, (v->flags & VIEW_AUTO_INDENT) ? '\x14' : ' ');
    w->flags |= win_visible;
    win_paint_local(w, {0, 0, static_cast<int16_t>(w->cols - 1), 0});
}

int64_t status_pieces_width(uint32_t row) {
    view *v = cur_view();
    if (!v) return 0;
    const sheet *s = sheet_at(v->sheet_h);
    if (row == 0 || !line_continues(line_text(s, row - 1))) return 0;
    auto piece_width = [s, v](uint32_t r) {
        const line_rec *rec = line_text(s, r);
        return int64_t{cells_col(line_chars(rec), rec->length, rec->length, v->tab_size)};
    };
    bool kept = st.pieces_sheet == v->sheet_h && st.pieces_tab == v->tab_size;
    if (kept && st.pieces_row == row) return st.pieces_width;
    int64_t width = 0;
    // Down or Up to the next piece measures one piece, not the whole line before it: the kept
    // width stands for rows before pieces_row, none of which changed since.
    if (kept && row == st.pieces_row + 1)
        width = st.pieces_width + piece_width(row - 1);
    else if (kept && row + 1 == st.pieces_row && st.pieces_width > 0)
        width = st.pieces_width - piece_width(row);
    else
        for (uint32_t r = line_first_row(s, row); r < row; r++) width += piece_width(r);
    st.pieces_sheet = v->sheet_h;
    st.pieces_row = row;
    st.pieces_tab = v->tab_size;
    st.pieces_width = width;
    return width;
}

void status_rows_changed(mem_handle sheet_h, uint32_t n, int moved) {
    if (sheet_h == st.pieces_sheet && (n < st.pieces_row || (moved && n == st.pieces_row)))
        st.pieces_sheet = 0;
}

void status_progress(uint32_t n) {
    text_window *w = cur_strip();
    if (!w || n == st.last_progress) return;
    put_line_field(w, n);
    st.last_progress = n;
    // The line field no longer shows the cursor's line: the next status_fields writes it.
    st.last_line = LINE_UNKNOWN;
}

void status_block_mode(int mode) {
    text_window *w = cur_strip();
    if (!w || mode == st.last_block) return;
    st.last_block = mode;
    static constexpr char marks[3] = {'\xB1', '\xF0', '\xFE'};
    put_char(w, STATUS_COL_BLOCK, mode >= 0 && mode < 3 ? marks[mode] : ' ');
}

void status_recording(int on) {
    st.recording = on;
    text_window *w = cur_strip();
    if (w) put_char(w, STATUS_COL_RECORDING, on ? 'R' : ' ');
}

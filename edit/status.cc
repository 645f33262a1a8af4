// The status strip of the current view, the transient message line and the information line.
// A strip's line, column, changed and block fields are rewritten only when their value changes,
// so that a typed key costs the terminal only the cells that really changed.
#include "edit/status.h"

#include <cstdio>
#include <cstring>

#include "base/key_queue.h"
#include "edit/view.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr uint32_t LINE_UNKNOWN = 0xFFFFFFFF;
constexpr int32_t FIELD_UNKNOWN = -1;
constexpr const char *HINT = "ESC=menus F1=Help";
constexpr uint8_t MESSAGE_BIT = 0x10;
constexpr uint16_t INFO_FILL = 0x7120;

status_state st = {0, 0, FIELD_UNKNOWN, FIELD_UNKNOWN, 0, nullptr, nullptr, nullptr};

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

void put_line_field(text_window *w, uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%-7u", n);
    win_write(w, 0, STATUS_COL_LINE, buf, 7);
}

void put_name(text_window *w, const char *name) {
    size_t n = std::strlen(name);
    if (n == 0) return;  // an unnamed sheet leaves the field as it was
    // A shorter name is followed by character-0 cells, which show as blanks.
    char field[STATUS_NAME_WIDTH] = {};
    const char *from = name + (n > STATUS_NAME_WIDTH ? n - STATUS_NAME_WIDTH : 0);
    std::memcpy(field, from, std::strlen(from));
    win_write(w, 0, STATUS_COL_NAME, field, STATUS_NAME_WIDTH);
}

// The message's key hook: the message goes at the first key, which then goes on its way.
uint16_t message_hook(uint16_t key) {
    if (st.message) win_hide(st.message);
    key_hook_fn prev = st.prev_hook;
    key_queue().key_hook = prev;
    st.prev_hook = nullptr;
    return prev ? prev(key) : 1;
}

text_window *bottom_window(int rows) {
    int cols = video.cols - 4;
    if (cols < 1) cols = 1;
    return win_new(screen_root, rows, cols, video.rows - 1, 2);
}

}  // namespace

status_state &status() {
    return st;
}

void status_state_reset() {
    if (st.message) win_destroy(st.message);
    if (st.info) win_destroy(st.info);
    if (key_queue().key_hook == message_hook) key_queue().key_hook = st.prev_hook;
    st = {0, 0, FIELD_UNKNOWN, FIELD_UNKNOWN, 0, nullptr, nullptr, nullptr};
}

void status_reset(view *v) {
    text_window *w = v->strip;
    win_fill(w, 0, 0, 0, w->cols - 1, static_cast<uint16_t>(0x20 | status_attr() << 8));
    win_puts(w, 0, STATUS_COL_HINT, HINT);
}

void status_update() {
    view *v = cur_view();
    if (!v) return;
    const sheet *s = sheet_at(v->sheet_h);
    put_name(v->strip, s->name);
    // Each strip keeps what it last showed, and the remembered values belong to the strip
    // written last: a switch of views writes every field anew.
    st.last_line = LINE_UNKNOWN;
    st.last_col = FIELD_UNKNOWN;
    st.last_changed = FIELD_UNKNOWN;
    st.last_block = FIELD_UNKNOWN - 1;
    status_block_mode(v->block_state == block_active ? v->mode : -1);
    const mark *c = mark_at(sheet_at(v->sheet_h), v->cursor);
    status_fields(c->row + 1, c->col + 1, s->changed);
    win_set_attr(v->strip, 0, 0, status_attr(), v->strip->cols);
}

void status_fields(uint32_t line, int col, int changed) {
    view *v = cur_view();
    if (!v) return;
    text_window *w = v->strip;
    // Only the strip's cells change here; it is painted once at the end.
    w->flags &= ~win_visible;
    win_write(w, 0, STATUS_COL_R, "R", 1);
    win_write(w, 0, STATUS_COL_C, "C", 1);
    win_puts(w, 0, STATUS_COL_HINT, HINT);
    if (line != st.last_line) {
        put_line_field(w, line);
        st.last_line = line;
    }
    if (col != st.last_col) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%-5d", col);
        win_write(w, 0, STATUS_COL_COLUMN, buf, 5);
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
    text_window *w = cur_strip();
    if (w) put_char(w, STATUS_COL_RECORDING, on ? 'R' : ' ');
}

void status_message(const char *text) {
    key_queue_state &q = key_queue();
    if (!text) {
        if (q.key_hook == message_hook) {
            q.key_hook = st.prev_hook;
            st.prev_hook = nullptr;
        }
        if (st.message) win_hide(st.message);
        return;
    }
    if (!st.message) st.message = bottom_window(2);
    text_window *w = st.message;
    uint8_t attr = status_attr() | MESSAGE_BIT;
    win_fill(w, 0, w->rows - 1, 0, w->cols - 1, static_cast<uint16_t>(0x20 | attr << 8));
    win_puts(w, 0, 5, text);
    win_show(w);
    if (q.key_hook != message_hook) {
        st.prev_hook = q.key_hook;
        q.key_hook = message_hook;
    }
}

void info_line(const char *text) {
    if (!text) {
        if (st.info) win_hide(st.info);
        return;
    }
    if (!st.info) st.info = bottom_window(1);
    win_fill(st.info, 0, 0, 0, st.info->cols - 1, INFO_FILL);
    win_puts(st.info, 0, 3, text);
    win_show(st.info);
}

// After a terminal resize the two bottom windows belong on the new bottom row, as wide as the
// new screen allows; what they show stays.
void status_fit_screen() {
    for (text_window *w : {st.message, st.info}) {
        if (!w) continue;
        int cols = video.cols - 4 < 1 ? 1 : video.cols - 4;
        if (w->cols != cols) win_resize(w, 2, cols, w->fill_cell);
        int top = w->rect.top, row = video.rows - 1 < 0 ? 0 : video.rows - 1;
        if (top < row) win_move(w, WIN_DOWN, row - top);
        if (top > row) win_move(w, WIN_UP, top - row);
    }
}

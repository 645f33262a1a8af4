// The main loop's mouse: a click puts the cursor (making the clicked view current first), a drag
// of the left button marks a block (Alt or the Columns mode: columns) and scrolls when it leaves
// the view, a double click marks the word, the wheel scrolls three lines (Shift: columns), and
// the strip's hint runs what its keys run.
#include "app/mouse.h"

#include "app/menu_actions.h"
#include "app/startup.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/settings.h"
#include "block/block.h"
#include "edit/view.h"
#include "edit/view_mouse.h"
#include "help/help.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

mouse_state ms;

constexpr int WHEEL_LINES = 3;
constexpr uint32_t DOUBLE_CLICK_MS = 400;

void mouse_make_current(uint16_t v) {
    if (v == 0 || v == cur_view_handle()) return;
    view_make_current(v);
    view_to_front();
}

void mouse_wheel(const kbd_mouse_info &m) {
    bool sideways =
        (m.shift & KBD_SHIFT) || m.button == MOUSE_WHEEL_LEFT || m.button == MOUSE_WHEEL_RIGHT;
    bool back = m.button == MOUSE_WHEEL_UP || m.button == MOUSE_WHEEL_LEFT;
    int dir = sideways ? (back ? SCROLL_LEFT : SCROLL_RIGHT) : (back ? SCROLL_UP : SCROLL_DOWN);
    view_wheel(dir, WHEEL_LINES);
}

// The block from the drag's anchor to the cursor.
void mouse_mark_drag() {
    view *v = cur_view();
    if (!v) return;
    mark first, last;
    view_span(mark{ms.anchor_row, ms.anchor_col}, *cursor_mark(), ms.columns, &first, &last);
    block_mark_span(first, last, ms.columns ? BLOCK_COLUMNS : BLOCK_STREAM);
}

void mouse_double_click() {
    mark first, last;
    if (!view_word_at(*cursor_mark(), &first, &last)) return;
    view *v = cur_view();
    block_mark_span(first, last, v->mode == BLOCK_COLUMNS ? BLOCK_COLUMNS : BLOCK_STREAM);
    ms.dragging = 0;
}

void mouse_press_text(const view_hit &h, const kbd_mouse_info &m, uint32_t time) {
    mouse_make_current(static_cast<uint16_t>(h.view));
    view_cursor_to_text_cell(h.row, h.col);
    view *v = cur_view();
    if (!v) return;
    bool twice = ms.last_view == v->number && ms.last_row == m.row && ms.last_col == m.col &&
                 time - ms.last_press <= DOUBLE_CLICK_MS;
    ms.last_view = v->number;
    ms.last_row = m.row;
    ms.last_col = m.col;
    ms.last_press = twice ? 0 : time;  // a third click starts over
    if (twice) {
        mouse_double_click();
        return;
    }
    const mark *c = cursor_mark();
    ms.dragging = 1;
    ms.moved = 0;
    ms.alt = (m.shift & KBD_ALT) != 0;
    ms.anchor_row = c->row;
    ms.anchor_col = c->col;
}

// The first move of a drag decides its kind. Alt asks for columns; a Columns mode the user chose
// stays, one that an earlier Alt-drag chose does not.
void mouse_drag_begins(view *v) {
    ms.moved = 1;
    if (ms.alt_set_columns && v->mode == BLOCK_COLUMNS && !ms.alt) block_set_mode(BLOCK_STREAM);
    if (!ms.alt) ms.alt_set_columns = 0;
    if (ms.alt && v->mode != BLOCK_COLUMNS) ms.alt_set_columns = 1;
    ms.columns = ms.alt || v->mode == BLOCK_COLUMNS;
}

// A drag beyond the text area scrolls the view one step that way.
void mouse_drag(const kbd_mouse_info &m) {
    view *v = cur_view();
    if (!ms.dragging || !v) return;
    view_hit h = view_hit_text(m.row, m.col);
    if (h.part == VIEW_HIT_NONE) return;
    if (!ms.moved) mouse_drag_begins(v);
    if (h.row < 0) view_wheel(SCROLL_UP, 1);
    if (h.row >= v->rows) view_wheel(SCROLL_DOWN, 1);
    if (h.col < 0) view_wheel(SCROLL_LEFT, 1);
    if (h.col >= v->cols) view_wheel(SCROLL_RIGHT, 1);
    view_cursor_to_text_cell(h.row, h.col);
    mouse_mark_drag();
}

// Answers 1 when the loop is to end.
int mouse_press(const kbd_mouse_info &m, uint32_t time) {
    view_hit h = view_hit_at(m.row, m.col);
    switch (h.part) {
        case VIEW_HIT_TEXT:
            mouse_press_text(h, m, time);
            return 0;
        case VIEW_HIT_TITLE:
        case VIEW_HIT_FRAME:
            mouse_make_current(static_cast<uint16_t>(h.view));
            return 0;
        case VIEW_HIT_MENUS:
            return menu_run() == 1 && quit_check();
        case VIEW_HIT_HELP:
            help_hook(KEY_F1);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

mouse_state &mouse_st() {
    return ms;
}

void mouse_reset() {
    ms = mouse_state{};
}

void mouse_follow_setting() {
    con_set_mouse(settings.mouse_on);
}

int mouse_turn(const key_event &ev) {
    const kbd_mouse_info &m = key_mouse();
    switch (m.kind) {
        case MOUSE_WHEEL:
            mouse_wheel(m);
            return 0;
        case MOUSE_PRESS:
            if (m.button != MOUSE_BTN_LEFT || (m.shift & KBD_SHIFT)) return 0;
            return mouse_press(m, ev.time);
        case MOUSE_DRAG:
            if (m.button == MOUSE_BTN_LEFT) mouse_drag(m);
            return 0;
        case MOUSE_RELEASE:
            ms.dragging = 0;
            return 0;
        default:
            return 0;
    }
}

// Moving and sizing the current view's window with the cursor keys (Alt-W, Ctrl-W): each runs
// a key loop of its own until Esc. The status strip, a child of the view's window, follows the
// window's bottom frame row.
#include <algorithm>

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "edit/status.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "platform/keyboard.h"
#include "screen/key_cursor.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr help_context MOVE_HELP = {HELP_SEC_MOVE, HELP_TOPIC_FIRST, 20, 5};
constexpr help_context SIZE_HELP = {HELP_SEC_SIZE, HELP_TOPIC_FIRST, 20, 5};

// One step of the move: the window keeps at least one cell on the screen, so it can always be
// found and brought back.
void move_step(view *v, uint16_t key) {
    const win_rect &r = v->win->rect;
    int dir;
    bool room;
    switch (key) {
        case KEY_UP:
            dir = WIN_UP, room = r.bottom > 0;
            break;
        case KEY_DOWN:
            dir = WIN_DOWN, room = r.top < video.rows - 1;
            break;
        case KEY_LEFT:
            dir = WIN_LEFT, room = r.right > 0;
            break;
        case KEY_RIGHT:
            dir = WIN_RIGHT, room = r.left < video.cols - 1;
            break;
        default:
            return;
    }
    if (!room) return;
    v->flags |= VIEW_REDRAW;
    win_move(v->win, dir, 1);
}

// One step of the size: text rows stay between 1 and what a view holds, text columns at least
// 1, and the window never grows beyond the screen. A step past a limit changes nothing.
void size_step(view *v, int by_rows, int d) {
    text_window *w = v->win;
    int height = w->rows, width = w->cols;
    if (by_rows) {
        int r = v->rows + d;
        if (r < 1 || r > VIEW_ROWS_MAX || (d > 0 && height + d > video.rows)) return;
        height += d;
    } else {
        int c = v->cols + d;
        if (c < 1 || (d > 0 && width + d > video.cols)) return;
        width += d;
    }
    v->flags |= VIEW_REDRAW;
    view_resize_window(v, height, width);
}

// The mouse while moving or sizing: a drag with the left button (pressed anywhere) moves the
// window, or its bottom-right corner, as far as the pointer moved, one cursor-key step a cell.
struct drag_track {
    int active = 0;
    int row = 0, col = 0;  // where the pointer was at the last step
};

template <typename F>
void drag_steps(drag_track &t, F step) {
    const kbd_mouse_info &m = key_mouse();
    if (m.kind == MOUSE_RELEASE) t.active = 0;
    if (m.button != MOUSE_BTN_LEFT) return;
    if (m.kind == MOUSE_PRESS) t = drag_track{1, m.row, m.col};
    if (m.kind != MOUSE_DRAG || !t.active) return;
    for (; t.row < m.row; ++t.row) step(KEY_DOWN);
    for (; t.row > m.row; --t.row) step(KEY_UP);
    for (; t.col < m.col; ++t.col) step(KEY_RIGHT);
    for (; t.col > m.col; --t.col) step(KEY_LEFT);
}

void size_key(view *v, uint16_t key) {
    if (key == KEY_UP || key == KEY_DOWN) size_step(v, 1, key == KEY_UP ? -1 : 1);
    if (key == KEY_LEFT || key == KEY_RIGHT) size_step(v, 0, key == KEY_LEFT ? -1 : 1);
}

}  // namespace

int window_move() {
    view *v = cur_view();
    if (!v) return 0;
    const help_context *before = help_context_set(&MOVE_HELP);
    drag_track drag;
    for (uint16_t key; (key = get_key()) != KEY_ESC;) {
        if (key == KBD_MOUSE)
            drag_steps(drag, [v](uint16_t k) { move_step(v, k); });
        else
            move_step(v, key);
    }
    help_context_set(before);
    return 0;
}

int window_size() {
    view *v = cur_view();
    if (!v) return 0;
    const help_context *before = help_context_set(&SIZE_HELP);
    drag_track drag;
    for (uint16_t key; (key = get_key()) != KEY_ESC;) {
        if (key == KBD_MOUSE)
            drag_steps(drag, [v](uint16_t k) { size_key(v, k); });
        else
            size_key(v, key);
        status_update();
    }
    help_context_set(before);
    return 0;
}

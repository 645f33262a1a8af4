// The parts of the key reader that reach into the screen and the settings: reading a key with a
// cell painted as the cursor, rebuilding the screen and the views after a resize, and the
// NumLock setting.
#include "app/key_events.h"

#include "app/key_queue.h"
#include "app/startup_settings.h"
#include "dialogs/pick_list.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "screen/window.h"

namespace {

key_cursor_state kc = {nullptr, 0, 0, 0, 0};

// The terminal's own (hidden) cursor waits on the painted cell: screen readers, multiplexers and
// the terminal's user follow it. Window rectangles are in their parent's cells.
void terminal_cursor_at(const text_window *w, int row, int col) {
    for (const window *p = w; p && p != screen_root; p = p->parent) {
        row += p->rect.top;
        col += p->rect.left;
    }
    con_set_cursor(row, col);
}

// The current view was drawn anew for the new size: the cursor cell being waited on in it is
// painted again where its cursor now shows. Other windows keep their cells and their cell.
void cursor_cell_follow() {
    view *v = cur_view();
    if (!kc.win || !v || kc.win != v->win) return;
    view_follow(&kc.row, &kc.col);
    kc.was = win_attr_at(kc.win, kc.row, kc.col);
    win_set_attr(kc.win, kc.row, kc.col, kc.colour, 1);
    terminal_cursor_at(kc.win, kc.row, kc.col);
}

}  // namespace

key_cursor_state &key_cursor() {
    return kc;
}

void key_cursor_reset() {
    kc = {nullptr, 0, 0, 0, 0};
}

void key_resize() {
    int old_rows = video.rows, old_cols = video.cols;
    if (!con_check_resize()) return;
    screen_resize();
    views_fit_screen(old_rows, old_cols);
    status_fit_screen();
    pick_fit_screen();
    cursor_cell_follow();
}

key_event &read_key_at(text_window *w, int row, int col, uint8_t colour) {
    // A reader inside a key hook may wait on a cell of its own; the outer one comes back after.
    key_cursor_state outer = kc;
    kc = {w, row, col, win_attr_at(w, row, col), colour};
    win_set_attr(w, row, col, colour, 1);
    terminal_cursor_at(w, row, col);
    key_event &ev = get_key_event();
    // A resize while waiting may have moved the cell.
    win_set_attr(kc.win, kc.row, kc.col, kc.was, 1);
    kc = outer;
    return ev;
}

int set_numlock_from_setting() {
    return set_numlock(startup_numlock_on());
}

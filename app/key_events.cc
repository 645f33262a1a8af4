// The parts of the key reader that reach into the screen and the settings: reading a key with a
// cell painted as the cursor, rebuilding the screen after a resize, and the NumLock setting.
#include "app/key_events.h"

#include "app/key_queue.h"
#include "app/startup_settings.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"

void key_resize() {
    if (con_check_resize()) screen_resize();
}

key_event &read_key_at(text_window *w, int row, int col, uint8_t colour) {
    uint8_t was = win_attr_at(w, row, col);
    win_set_attr(w, row, col, colour, 1);
    // The terminal's own (hidden) cursor waits on the painted cell: screen readers, multiplexers
    // and the terminal's user follow it. Window rectangles are in their parent's cells.
    int screen_row = row, screen_col = col;
    for (const window *p = w; p && p != screen_root; p = p->parent) {
        screen_row += p->rect.top;
        screen_col += p->rect.left;
    }
    con_set_cursor(screen_row, screen_col);
    key_event &ev = get_key_event();
    win_set_attr(w, row, col, was, 1);
    return ev;
}

int set_numlock_from_setting() {
    return set_numlock(startup_numlock_on());
}

// The cell read_key_at paints as the cursor while the editor waits for a key; a reader inside a
// key hook may wait on a cell of its own, and the outer one comes back after.
#include "screen/key_cursor.h"

#include "base/key_queue.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

key_cursor_state kc;

// The terminal's own (hidden) cursor waits on the painted cell: screen readers, multiplexers and
// the terminal's user follow it. Window rectangles are in their parent's cells.
void terminal_cursor_at(const text_window *w, int row, int col) {
    for (const window *p = w; p && p != screen_root; p = p->parent) {
        row += p->rect.top;
        col += p->rect.left;
    }
    con_set_cursor(row, col);
}

// On a monochrome terminal the cursor colours of the built-in tables look like the text around
// them (both bold): the cursor cell is then shown in reverse video, or plain on a cell that is
// reverse already, so the cursor never disappears.
uint8_t cursor_colour(uint8_t colour, uint8_t under) {
    if (video.colour_display || con_mono_look(colour) != con_mono_look(under)) return colour;
    return (con_mono_look(under) & 4) ? 0x07 : 0x70;
}

}  // namespace

key_cursor_state &key_cursor() {
    return kc;
}

void key_cursor_reset() {
    kc = key_cursor_state{};
}

void key_cursor_repaint_at(int row, int col) {
    kc.row = row;
    kc.col = col;
    kc.was = win_attr_at(kc.win, kc.row, kc.col);
    win_set_attr(kc.win, kc.row, kc.col, cursor_colour(kc.colour, kc.was), 1);
    terminal_cursor_at(kc.win, kc.row, kc.col);
}

key_event &read_key_at(text_window *w, int row, int col, uint8_t colour) {
    // A reader inside a key hook may wait on a cell of its own; the outer one comes back after.
    key_cursor_state outer = kc;
    kc = {w, row, col, win_attr_at(w, row, col), colour};
    win_set_attr(w, row, col, cursor_colour(colour, kc.was), 1);
    terminal_cursor_at(w, row, col);
    key_event &ev = get_key_event();
    // A resize while waiting may have moved the cell.
    win_set_attr(kc.win, kc.row, kc.col, kc.was, 1);
    kc = outer;
    return ev;
}

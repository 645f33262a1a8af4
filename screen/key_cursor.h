// Reading a key with a cell painted as the cursor: the cell being waited on, and read_key_at,
// which paints it, waits for the key and paints it back.
#pragma once
#include <cstdint>

struct key_event;
struct text_window;
// The cell read_key_at shows in the cursor colour while it waits for a key; win is null while
// nothing waits.
struct key_cursor_state {
    text_window *win = nullptr;
    int row = 0;
    int col = 0;
    uint8_t was = 0;     // the cell's attribute before it was painted
    uint8_t colour = 0;  // the cursor colour painted on it
};
key_cursor_state &key_cursor();
void key_cursor_reset();
// get_key_event with the cell (row, col) of `w` painted in `colour` while it waits.
key_event &read_key_at(text_window *w, int row, int col, uint8_t colour);
// Paints the cell being waited on again where (row, col) of its window now is, after the window
// was drawn anew; the terminal's cursor goes there too.
void key_cursor_repaint_at(int row, int col);

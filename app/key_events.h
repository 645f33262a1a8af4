// The events that travel through the key queue without being keystrokes (terminal resized,
// trap signal, terminal gone): recognised and handled by the editor's key reader.
#pragma once
#include <cstdint>

// 1 for the resize, trap and gone events of the keyboard layer.
inline int key_is_special(uint16_t key) {
    return (key & 0xFF) == 0 && key >= 0xFD00;
}
// Handles one such event. Answers 1 when the trap path is waiting for its key and the event
// ends that wait; otherwise 0 (the reader reads on) or it does not return (the trap path).
int key_special_event(uint16_t key);
// The terminal changed size: the console takes the new size, the screen is rebuilt, the views
// follow it, and a cursor cell being waited on moves with the current view's cursor.
void key_resize();

struct text_window;
// The cell read_key_at shows in the cursor colour while it waits for a key; win is null while
// nothing waits.
struct key_cursor_state {
    text_window *win;
    int row;
    int col;
    uint8_t was;     // the cell's attribute before it was painted
    uint8_t colour;  // the cursor colour painted on it
};
key_cursor_state &key_cursor();
void key_cursor_reset();

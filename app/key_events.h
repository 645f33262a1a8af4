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
// The terminal changed size: the console takes the new size and the screen is rebuilt.
void key_resize();

// The events that travel through the key queue without being keystrokes (terminal resized,
// trap signal, terminal gone): recognised and handled by the editor's key reader.
#pragma once
#include <cstdint>

#include "base/key_words.h"
#include "screen/key_cursor.h"

// Handles one such event. Answers 1 when the trap path is waiting for its key and the event
// ends that wait; otherwise 0 (the reader reads on) or it does not return (the trap path).
int key_special_event(uint16_t key);
// The terminal changed size: the console takes the new size, the screen is rebuilt, the views
// follow it, and a cursor cell being waited on moves with the current view's cursor.
void key_resize();

// NumLock as the setting "Numlock ON ?" says.
int set_numlock_from_setting();

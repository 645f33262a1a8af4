// The keystroke macro: one recording of up to 80 key events, taken from every key the editor
// reads (main loop, prompts, menus, message boxes) and fed back through the same reading path
// as if typed again. The key queue calls in through the seams installed at start-up.
#pragma once
#include <cstdint>

#include "base/key_queue.h"

constexpr int MACRO_EVENTS = 80;

// What a key is to the recorder: the key that ends a recording is not stored, and neither is a
// key that plays the macro (a macro holding it would start itself again). Which keys those are
// follows the key map, so the caller that knows the map answers; without one, the built-in
// Alt-F7 and Ctrl-F7.
enum : int { MACRO_KEY_OTHER = 0, MACRO_KEY_STOP = 1, MACRO_KEY_PLAY = 2 };
using macro_key_role = int (*)(const key_event *ev);

struct macro_state {
    key_event buffer[MACRO_EVENTS] = {};  // the recorded events in the order they were read
    uint16_t count = 0;                   // events stored by the last recording
    uint16_t capacity = MACRO_EVENTS;     // set at each macro_begin
    uint16_t recording = 0;
    uint16_t playing = 0;
    uint32_t position = 0;              // next event to play
    macro_key_role key_role = nullptr;  // null: the built-in keys
};
macro_state &macro();
// Start values, and the hooks registered with the key queue.
void macro_reset();
// Registers the hooks with the key queue (start-up; again after the queue was reset).

// Registers the function that tells the recorder's keys (start-up; again after macro_reset).
void macro_set_key_role(macro_key_role role);

// Commands: Shift-F7, Alt-F7, Ctrl-F7.
int macro_begin();
int macro_end();
int macro_play();

// The key queue's side: whether playing / recording, the next played event, a read event.
int macro_is_playing();
int macro_is_recording();
void macro_next_key(key_event *out);
void macro_record_key(const key_event *ev);

// The keystroke macro: one recording of up to 80 key events, taken from every key the editor
// reads (main loop, prompts, menus, message boxes) and fed back through the same reading path
// as if typed again. The key queue calls in through the seams installed at start-up.
#pragma once
#include <cstdint>

#include "base/key_queue.h"

constexpr int MACRO_EVENTS = 80;
constexpr uint16_t MACRO_STOP_KEY = 0x6E00;  // Alt-F7
constexpr uint16_t MACRO_PLAY_KEY = 0x6400;  // Ctrl-F7

struct macro_state {
    key_event buffer[MACRO_EVENTS] = {};  // the recorded events in the order they were read
    uint16_t count = 0;                   // events stored by the last recording
    uint16_t capacity = MACRO_EVENTS;     // set at each macro_begin
    uint16_t recording = 0;
    uint16_t playing = 0;
    uint32_t position = 0;               // next event to play
    uint16_t stop_key = MACRO_STOP_KEY;  // ends a recording when the recorder sees it
};
macro_state &macro();
// Start values, and the hooks registered with the key queue.
void macro_reset();
// Registers the hooks with the key queue (start-up; again after the queue was reset).

// Commands: Shift-F7, Alt-F7, Ctrl-F7.
int macro_begin();
int macro_end();
int macro_play();

// The key queue's side: whether playing / recording, the next played event, a read event.
int macro_is_playing();
int macro_is_recording();
void macro_next_key(key_event *out);
void macro_record_key(const key_event *ev);

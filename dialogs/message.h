// The transient message that vanishes at the next key, and the information line: two windows
// on the bottom row of the screen.
#pragma once
#include <cstdint>

struct text_window;

struct message_state {
    text_window *message = nullptr;             // the transient message window
    text_window *info = nullptr;                // the information line
    uint16_t (*prev_hook)(uint16_t) = nullptr;  // the key hook the message displaced
};
message_state &message();
// Start values; destroys the message and information windows.
void message_reset();

// Shows text until the next key (which still acts); null takes it away.
void status_message(const char *text);
// Shows text on the information line until info_line(null).
void info_line(const char *text);
// Puts the transient message and the information line on the bottom row of a resized screen.
void status_fit_screen();

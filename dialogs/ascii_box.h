// The ASCII chart, which hands back a character or its code as text, and the About box.
#pragma once
#include <cstdint>

// Answer modes of the chart, kept from one use to the next.
enum : int { ASCII_DEC = 1, ASCII_HEX = 2, ASCII_HEX_LOWER = 3, ASCII_CHR = 4 };

struct ascii_state {
    int16_t mode = ASCII_CHR;  // the mode Enter answers in
};
ascii_state &ascii();
void ascii_reset();

// The chart of all 256 codes, opened on `code`. Answers the mode (ASCII_*) and fills `answer`
// (at least 4 bytes) with the zero-terminated text: the code in decimal or hex for modes 1-3,
// the single character for mode 4. -1 when left without an answer (answer empty, mode kept).
int ascii_box(uint8_t code, char *answer);
// The text of `code` in `mode`, as ascii_box answers it.
void ascii_answer_text(int mode, uint8_t code, char *answer);

// The About box, shown until a key is pressed.
void about_box();
// The version the box and --version show.
const char *tov_version();

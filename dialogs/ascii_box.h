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

// The chart of all 256 codes of code page 437, opened on `code`. Answers the mode (ASCII_*) and
// fills `answer` (at least 4 bytes) with the zero-terminated text: the code in decimal or hex
// for modes 1-3, the character for mode 4 (one byte, or the UTF-8 form of its glyph for codes
// from 0x80 when text is read as UTF-8), and *length with the answer's bytes (1 for code 0).
// -1 when left without an answer (answer empty, length 0, mode kept).
int ascii_box(uint8_t code, char *answer, int *length = nullptr);
// The text of `code` in `mode`, as ascii_box answers it; answers its length in bytes.
int ascii_answer_text(int mode, uint8_t code, char *answer);
// The chart code of the character at byte `at` of a text: the byte itself, or in UTF-8 text the
// code-page-437 code of the character there (0 when the code page has none, or past the end).
uint8_t ascii_code_at(const unsigned char *t, int len, int at);

// The About box, shown until a key is pressed.
void about_box();
// The version the box and --version show.
const char *tov_version();

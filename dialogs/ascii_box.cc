// The ASCII chart: the 256 codes of the code page on an 8 x 32 grid (codes 0-127 on the left
// half, 128-255 on the right, sixteen per row), a highlight moved with the cursor keys, and an
// answer as the character or its code in decimal or hex. The About box: name, version and what
// the editor does, until a key.
#include "dialogs/ascii_box.h"

#include <algorithm>
#include <cstdio>

#include "base/key_queue.h"
#include "base/key_words.h"
#include "platform/cp437.h"
#include "screen/key_cursor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "text/cells.h"

#ifndef TOV_VERSION
#define TOV_VERSION "0"
#endif

namespace {

constexpr int CHART_ROWS = 10, CHART_COLS = 34, CHART_POSITION = 3;
constexpr int GRID_ROWS = 8, GRID_COLS = 32;
constexpr int CODE_FIELD_COL = 14, CODE_FIELD_WIDTH = 6;
constexpr const char *MODE_NAMES[] = {"", "Dec", "Hex", "hex", "Chr"};

constexpr int ABOUT_ROWS = 21, ABOUT_COLS = 61;
constexpr uint8_t ABOUT_ATTR = 0x70;
constexpr const char *ABOUT_LINES[] = {
    "Tov is a full-screen text editor for the Linux terminal.",
    "Edit many files at once, each in a framed window.",
    "Move text between files as streams, lines or columns,",
    "search and replace, record keystroke macros, read the",
    "hypertext help, and run your compiler or a shell without",
    "leaving the editor.",
};

ascii_state as;

uint8_t grid_code(int r, int c) {
    return static_cast<uint8_t>(c < 16 ? r * 16 + c : 128 + r * 16 + (c - 16));
}

// A window's top-left corner at (top, left), moved up and left until it fits the screen.
void place_inside(int height, int width, int *top, int *left) {
    *top = std::max(0, std::min<int>(*top, video.rows - height));
    *left = std::max(0, std::min<int>(*left, video.cols - width));
}

text_window *chart_open() {
    int top = win_pos_table[CHART_POSITION].row, left = win_pos_table[CHART_POSITION].col;
    place_inside(CHART_ROWS, CHART_COLS, &top, &left);
    text_window *w = win_new(screen_root, CHART_ROWS, CHART_COLS, top, left);
    win_fill(w, 0, CHART_ROWS - 1, 0, CHART_COLS - 1,
             static_cast<uint16_t>(colour_attr(SLOT_ASCII, ROLE_A) << 8 | ' '));
    win_frame(w, FRAME_DOUBLE, colour_attr(SLOT_ASCII, ROLE_E));
    win_caption(w, 1, " ASCII Box ");
    for (int r = 0; r < GRID_ROWS; r++) {
        char row[GRID_COLS];
        for (int c = 0; c < GRID_COLS; c++) row[c] = static_cast<char>(grid_code(r, c));
        row[0] = r == 0 ? static_cast<char>(0xFF) : row[0];  // code 0 shows as 0xFF
        win_write(w, r + 1, 1, row, GRID_COLS);
    }
    uint8_t hl = colour_attr(SLOT_ASCII, ROLE_B);
    win_set_attr(w, CHART_ROWS - 1, CODE_FIELD_COL, hl, CODE_FIELD_WIDTH);
    win_caption(w, 3, MODE_NAMES[as.mode]);
    win_set_attr(w, CHART_ROWS - 1, 2, hl, 3);
    win_show(w);
    return w;
}

// The answer mode a key asks for: 1-4, 0 for a movement key, -1 for any other key.
int chart_key(uint16_t key, int *r, int *c) {
    switch (key) {
        case KEY_UP:
            *r = (*r + GRID_ROWS - 1) % GRID_ROWS;
            return 0;
        case KEY_DOWN:
            *r = (*r + 1) % GRID_ROWS;
            return 0;
        case KEY_LEFT:
            *c = (*c + GRID_COLS - 1) % GRID_COLS;
            return 0;
        case KEY_RIGHT:
            *c = (*c + 1) % GRID_COLS;
            return 0;
        case KEY_PGUP:
            *r = 0;
            return 0;
        case KEY_PGDN:
            *r = GRID_ROWS - 1;
            return 0;
        case KEY_HOME:
            *c = 0;
            return 0;
        case KEY_END:
            *c = GRID_COLS - 1;
            return 0;
        case KEY_ENTER:
        case KEY_PAD_ENTER:
            return as.mode;
        default:
            break;
    }
    // Letters only as typed keys: Alt and Ctrl combinations carry other character codes.
    switch (key & 0xFF) {
        case 'D':
        case 'd':
            return ASCII_DEC;
        case 'H':
            return ASCII_HEX;
        case 'h':
            return ASCII_HEX_LOWER;
        case 'C':
        case 'c':
            return ASCII_CHR;
        default:
            return -1;
    }
}

}  // namespace

ascii_state &ascii() {
    return as;
}

void ascii_reset() {
    as = ascii_state{};
}

int ascii_answer_text(int mode, uint8_t code, char *answer) {
    switch (mode) {
        case ASCII_DEC:
            return std::snprintf(answer, 4, "%u", code);
        case ASCII_HEX:
            return std::snprintf(answer, 4, "%02X", code);
        case ASCII_HEX_LOWER:
            return std::snprintf(answer, 4, "%02x", code);
        default:
            break;
    }
    // In UTF-8 text a byte from 0x80 on would be a broken sequence: the character the chart
    // shows goes in as its UTF-8 form. Below 0x80 the byte is the character (a control byte
    // shows as the chart's glyph in the text too).
    if (code >= 0x80 && cells_utf8()) {
        int n = cp437_utf8(code, answer);
        answer[n] = '\0';
        return n;
    }
    answer[0] = static_cast<char>(code);
    answer[1] = '\0';
    return 1;
}

uint8_t ascii_code_at(const unsigned char *t, int len, int at) {
    if (at < 0 || at >= len) return 0;
    if (t[at] < 0x80 || !cells_utf8()) return t[at];
    cell_char c = cells_char(t, len, at, 0, 1);
    if (c.raw) return t[at];
    int byte = cp437_from_unicode(c.code);
    return byte < 0 ? 0 : static_cast<uint8_t>(byte);
}

int ascii_box(uint8_t code, char *answer, int *length) {
    answer[0] = '\0';
    if (length) *length = 0;
    int r = code / 16, c = code % 16;
    if (code >= 128) {
        r -= 8;
        c += 16;
    }
    text_window *w = chart_open();
    int mode = 0;
    while (mode == 0) {
        uint8_t at = grid_code(r, c);
        char field[16];
        std::snprintf(field, sizeof field, "%02X%4u", at, at);
        win_caption(w, 4, field);
        win_set_attr(w, r + 1, c + 1, colour_attr(SLOT_ASCII, ROLE_B), 1);
        uint16_t key = get_typed_key();
        win_set_attr(w, r + 1, c + 1, colour_attr(SLOT_ASCII, ROLE_A), 1);
        mode = chart_key(key, &r, &c);
    }
    if (mode > 0) {
        int n = ascii_answer_text(mode, grid_code(r, c), answer);
        if (length) *length = n;
        as.mode = static_cast<int16_t>(mode);
    }
    win_hide(w);
    win_destroy(w);
    return mode;
}

const char *tov_version() {
    return TOV_VERSION;
}

void about_box() {
    int top = (video.rows - (ABOUT_ROWS - 1)) / 2, left = (video.cols - (ABOUT_COLS - 1)) / 2;
    place_inside(ABOUT_ROWS, ABOUT_COLS, &top, &left);
    text_window *w = win_new(screen_root, ABOUT_ROWS, ABOUT_COLS, top, left);
    win_fill(w, 0, ABOUT_ROWS - 1, 0, ABOUT_COLS - 1, static_cast<uint16_t>(ABOUT_ATTR << 8 | ' '));
    win_frame(w, FRAME_DOUBLE, ABOUT_ATTR);
    // The name and the version on rows of their own: together they would fill the row from
    // frame to frame, and a longer version would run into it.
    win_center(w, 1, "The Pivor Editor (Tov)");
    char version[64];
    std::snprintf(version, sizeof version, "Version %.40s for Linux terminals", TOV_VERSION);
    win_center(w, 3, version);
    for (int i = 0; i < 6; i++) win_puts(w, 8 + i, 1, ABOUT_LINES[i]);
    win_center(w, 19, "press any key to continue");
    win_show(w);
    while (key_is_mouse_motion(get_typed_key())) {
    }
    win_hide(w);
    win_destroy(w);
}

// The framed prompt window around line_edit, the numeric prompts that ask until the number lies
// in range, and the value slots of option lists.
#include "dialogs/prompt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/help_context.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr int PROMPT_HELP_POS = 5;  // win_pos_table entry that places the prompt's help

// The field width: maxlen + 3 at most 60 wide, widened for a long title; the field itself is
// two cells narrower.
int prompt_width(const char *title, int maxlen) {
    int w = maxlen + 3;
    int title_w = static_cast<int>(std::strlen(title)) + 2;
    if (w > PROMPT_COLS)
        w = PROMPT_COLS;
    else if (title_w > w)
        w = title_w;
    return w;
}

// The window with the title on its first row and, when there is one, a note (a numeric prompt's
// range) at that row's right end.
text_window *prompt_window_open(const char *title, const char *note) {
    text_window *w = win_new(screen_root, PROMPT_ROWS, PROMPT_COLS, PROMPT_TOP, PROMPT_LEFT);
    uint16_t blank = static_cast<uint16_t>(colour_attr(SLOT_DIALOG, ROLE_A) << 8 | ' ');
    win_fill(w, 0, PROMPT_ROWS - 1, 0, PROMPT_COLS - 1, blank);
    win_puts(w, 1, 1, title);
    int note_len = note ? static_cast<int>(std::strlen(note)) : 0;
    int title_len = static_cast<int>(std::strlen(title));
    if (note_len > 0 && title_len + 2 + note_len <= PROMPT_COLS - 2)
        win_puts(w, 1, PROMPT_COLS - 1 - note_len, note);
    win_frame(w, FRAME_SINGLE, colour_attr(SLOT_DIALOG, ROLE_E));
    win_show(w);
    return w;
}

// Converts a typed number; 1 when it lies in [min, max].
int number_in_range(const char *text, long min, long max, long *out) {
    long n = std::strtol(text, nullptr, 10);
    *out = n;
    return n >= min && n <= max;
}

uint16_t prompt_with_note(const char *title, const char *note, char *text, int maxlen, int flags,
                          int topic, int section = PROMPT_HELP_SECTION);

// Asks until the typed number lies in range; the value itself changes only on success. The
// range stands on the prompt; a number outside it is refused with a box that names the range,
// from which Enter asks again (with the typed text) and Esc gives up, keeping the value.
int prompt_number(const char *title, long *value, long min, long max, int maxlen, int topic) {
    char text[16];
    format_number(text, *value, 0, ' ');
    text[maxlen] = '\0';
    char range[48], refusal[128];
    std::snprintf(range, sizeof range, "(%ld to %ld)", min, max);
    std::snprintf(refusal, sizeof refusal, "%s from %ld to %ld", title, min, max);
    long n;
    for (;;) {
        if (prompt_with_note(title, range, text, maxlen, edit_replace_first | edit_numeric,
                             topic) == KEY_ESC)
            return 0;
        if (number_in_range(text, min, max, &n)) break;
        if (show_msg(MSG_NUMBER_OUT_OF_RANGE, MSG_RETURN_RETRY | MSG_ESC_CANCEL, refusal) !=
            MSG_RETURN_RETRY)
            return 0;
    }
    *value = n;
    return 1;
}

// Answers the key that ended the editing.
uint16_t prompt_with_note(const char *title, const char *note, char *text, int maxlen, int flags,
                          int topic, int section) {
    help_context ctx{static_cast<int16_t>(section), static_cast<int16_t>(topic),
                     win_pos_table[PROMPT_HELP_POS].col,
                     static_cast<int16_t>(win_pos_table[PROMPT_HELP_POS].row + 4)};
    const help_context *before = topic ? help_context_set(&ctx) : nullptr;
    int w = prompt_width(title, maxlen);
    text_window *win = prompt_window_open(title, note);
    text_window *outer = prompts().prompt_window;
    prompt_set_window(win);
    uint16_t k = line_edit(2, 1, w - 2, text, maxlen, colour_table[SLOT_DIALOG], flags | 0x130);
    prompt_set_window(outer);
    win_hide(win);
    win_destroy(win);
    if (topic) help_context_set(before);
    return k;
}

}  // namespace

int prompt(const char *title, char *text, int maxlen, int flags, int topic) {
    return prompt_with_note(title, nullptr, text, maxlen, flags, topic) != KEY_ESC;
}

int prompt_completing(const char *title, char *text, int maxlen, int section, int topic) {
    uint16_t k =
        prompt_with_note(title, nullptr, text, maxlen, edit_insert | edit_tab_ends, topic, section);
    return k == KEY_ESC ? 0 : k == KEY_TAB ? 2 : 1;
}

int prompt_int(const char *title, int16_t *value, int min, int max, int topic) {
    long v = *value;
    if (!prompt_number(title, &v, min, max, 6, topic)) return 0;
    *value = static_cast<int16_t>(v);
    return 1;
}

int prompt_long(const char *title, int32_t *value, long min, long max, int topic) {
    long v = *value;
    if (!prompt_number(title, &v, min, max, 11, topic)) return 0;
    *value = static_cast<int32_t>(v);
    return 1;
}

void set_yes_no(char *item, int offset, int flag) {
    std::memcpy(item + offset, flag ? "YES" : "NO ", 4);
}

void set_on_off(char *item, int offset, int flag) {
    std::strcpy(item + offset, flag ? "ON" : "OFF");
}

void format_number(char *out, long value, int width, char fill) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%ld", value);
    int pad = width > n ? width - n : 0;
    std::memset(out, fill, pad);
    std::memcpy(out + pad, digits, n + 1);
}

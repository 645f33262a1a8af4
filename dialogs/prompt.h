// Prompts: the one-line input field (line_edit) that edits a caller's buffer in place, the
// framed prompt window around it, numeric prompts that ask until the number is in range, the
// value slots that put current values into option list items.
#pragma once
#include <cstdint>

#include "base/help_contexts.h"

struct window;
struct text_window;

// Flags of line_edit and prompt.
enum : int {
    edit_insert = 0x02,         // start in insert mode (otherwise overwrite)
    edit_show = 0x10,           // draw the field before the first key
    edit_replace_first = 0x40,  // a typed first key replaces the proposed text
    edit_numeric = 0x80,        // only 0-9, '-' and '+' may be typed
    edit_tab_ends = 0x400,      // Tab ends the editing as Enter does (completion)
};

constexpr uint8_t EDIT_MARKER = 0xAE;  // stands in the cursor cell until the first key
constexpr int PROMPT_ROWS = 4;
constexpr int PROMPT_COLS = 60;
constexpr int PROMPT_TOP = 4;
constexpr int PROMPT_LEFT = 5;
constexpr int PROMPT_HELP_SECTION = HELP_SEC_PROMPT;

// The field being edited; only one is edited at a time. While it is open, text[len] holds the
// pad character; the terminating zero goes back at len when editing ends.
struct edit_field {
    char *text;           // the caller's buffer, maxlen + 1 bytes
    text_window *window;  // where the field is drawn
    int16_t maxlen;       // most characters the text may hold
    int16_t len;          // current length
    int16_t cursor;       // index of the character under the cursor, 0 .. maxlen - 1
    int16_t width;        // field width in cells
    int16_t offset;       // field column of text[0]: 0, or negative when scrolled left
    int16_t row, col;     // window position of the field's first cell
    int16_t insert;       // non-zero: typed characters are inserted
    char pad;             // written after the text and into freed places
    uint8_t cursor_attr;  // attribute of the cursor cell
};

// Earlier texts that Up and Down walk in a prompt: texts[0] is the newest. Down past the newest
// brings back the text the prompt opened with.
struct prompt_history {
    const char *const *texts;
    int count;
};

struct prompt_state {
    edit_field field;
    int replace_first;           // the first key has not been read yet
    int key_pasted;              // the key being handled came in a paste (it is not fresh)
    int paste_done;              // the paste filled the field or reached a line end: the rest
                                 // of it is dropped until a key is typed
    text_window *prompt_window;  // the window line_edit draws in
    const prompt_history *history = nullptr;  // what the next line_edit's Up and Down walk
    int history_at = -1;                      // the text shown: -1 the one the field opened with
    char opened_with[256] = "";               // that text, kept while the history is walked
};
prompt_state &prompts();
void prompt_reset();

// Gives the next line_edit (only that one) a history for Up and Down; null none.
void prompt_set_history(const prompt_history *h);

// Names the window that the next line_edit draws its field in.
void prompt_set_window(text_window *w);

// Edits `text` at (row, col) of the current prompt window, `width` cells wide; `slot` is a
// colour slot whose role B colours the cursor. Answers the key that ended editing: 0x011B Esc,
// 0x1C0D Enter or 0xE00D keypad Enter.
uint16_t line_edit(int row, int col, int width, char *text, int maxlen, const uint8_t *slot,
                   int flags);
// A framed prompt with a title and an input field: 1 for Enter, 0 for Esc. The text is edited
// in place either way.
int prompt(const char *title, char *text, int maxlen, int flags, int topic);
// A prompt whose Tab ends the editing too, with its help at (section, topic): 1 for Enter, 0
// for Esc, 2 for Tab. The command prompt completes a name on Tab and asks again.
int prompt_completing(const char *title, char *text, int maxlen, int section, int topic);
// Numeric prompts: ask until the typed number lies in [min, max]; 1 and the value stored, or 0
// on Esc with the value unchanged.
int prompt_int(const char *title, int16_t *value, int min, int max, int topic);
int prompt_long(const char *title, int32_t *value, long min, long max, int topic);

// Value slots: each writes its value into `item` at `offset`, with a terminating zero.
void set_yes_no(char *item, int offset, int flag);  // "YES" or "NO "
void set_on_off(char *item, int offset, int flag);  // "ON" or "OFF"
// The number formatter: right-aligned in `width` characters (0: no padding), padded on the left
// with `fill`, a minus sign before the digits.
void format_number(char *out, long value, int width, char fill);

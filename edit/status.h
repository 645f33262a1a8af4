// The status line: each view's one-row status strip in its bottom frame row (macro recording,
// block mode, auto-indent, unsaved changes, file name, cursor line and column, NumLock, insert
// mode), the transient message that vanishes at the next key, and the information line.
#pragma once
#include <cstdint>

struct view;
struct text_window;

// Strip columns of the fields.
enum : int {
    STATUS_COL_RECORDING = 1,
    STATUS_COL_BLOCK = 2,
    STATUS_COL_INDENT = 3,
    STATUS_COL_CHANGED = 4,
    STATUS_COL_NAME = 6,
    STATUS_NAME_WIDTH = 35,
    STATUS_COL_HINT = 42,
    STATUS_COL_R = 60,
    STATUS_COL_LINE = 61,
    STATUS_COL_C = 68,
    STATUS_COL_COLUMN = 69,
    STATUS_COL_NUMLOCK = 74,
    STATUS_COL_INSERT = 75,
};

// What the strips last wrote, shared by all strips, and the two bottom windows.
struct status_state {
    uint32_t last_line;               // line field as last written by status_fields
    int32_t last_col;                 // column field
    int32_t last_changed;             // -1 until first written
    int32_t last_block;               // block indicator: -1 none
    uint32_t last_progress;           // number last written by status_progress
    text_window *message;             // the transient message window, made on first use
    text_window *info;                // the information line, made on first use
    uint16_t (*prev_hook)(uint16_t);  // the key hook the message displaced
};
status_state &status();
// Start values; destroys the message and information windows.
void status_state_reset();
// Puts the transient message and the information line on the bottom row of a resized screen.
void status_fit_screen();

// A new view's strip: filled blank in the status colour, the help hint written.
void status_reset(view *v);
// Writes every field of the current view's strip.
void status_update();
// Line, column (both from 1) and the changed flag, plus the fixed texts and switches.
void status_fields(uint32_t line, int col, int changed);
// A count shown in the line field (lines loaded, rows searched).
void status_progress(uint32_t n);
// Block indicator: mode 0, 1, 2, or -1 for none.
void status_block_mode(int mode);
void status_recording(int on);
// Shows text until the next key (which still acts); null takes it away.
void status_message(const char *text);
// Shows text on the information line until info_line(null).
void info_line(const char *text);

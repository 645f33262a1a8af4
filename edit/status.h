// The status line: each view's one-row status strip in its bottom frame row (macro recording,
// block mode, auto-indent, unsaved changes, file name, cursor line and column, NumLock, insert
// mode). The transient message and the information line are dialogs/message.h.
#pragma once
#include <cstdint>

#include "text/page_heap.h"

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
    STATUS_COL_R_WIDE = 59,  // "R" of a line number of 8 digits, which starts at STATUS_COL_R
    STATUS_COL_R = 60,
    STATUS_COL_LINE = 61,
    STATUS_COL_C = 68,
    STATUS_COL_COLUMN = 69,
    STATUS_COL_WIDTH = 5,  // cells of a column number that needs no room from the line field
    STATUS_COL_NUMLOCK = 74,
    STATUS_COL_INSERT = 75,
};

constexpr uint32_t LINE_UNKNOWN = 0xFFFFFFFF;
// Line numbers from here on have 8 digits: the field takes the blank before "R", so nothing
// else moves. From LINE_CUT_FROM on the field shows a '>' and the last 7 digits.
constexpr uint32_t LINE_WIDE_FROM = 10000000;
constexpr uint32_t LINE_CUT_FROM = 100000000;
// Shown before the file name of a sheet that holds only part of its file.
constexpr const char *STATUS_PARTIAL = "PART:";
constexpr int32_t FIELD_UNKNOWN = -1;

// What the strips last wrote, shared by all strips.
struct status_state {
    uint32_t last_line = 0;                // line field as last written by status_fields
    int64_t last_col = 0;                  // column field
    int32_t last_changed = FIELD_UNKNOWN;  // -1 until first written
    int32_t last_block = FIELD_UNKNOWN;    // block indicator: -1 none
    uint32_t last_progress = 0;            // number last written by status_progress
    int recording = 0;                     // a macro is being recorded: every strip shows "R"
    int line_wide = 0;                     // the line field last written took the "R" column
    char hint[24] = "ESC=menus F1=Help";   // names the help key in force
    // The screen width of the pieces of a long line before row `pieces_row` of sheet
    // `pieces_sheet` (tab size `pieces_tab`), kept while no row at or before it changes, so
    // that a key typed far into a long line does not measure all the text before it again.
    mem_handle pieces_sheet = 0;
    uint32_t pieces_row = 0;
    int pieces_tab = 0;
    int64_t pieces_width = 0;
};
status_state &status();
void status_state_reset();
// The hint a new strip shows, naming the help key in force ("ESC=menus F1=Help").
void status_set_help_key(const char *key_name);

// A new view's strip: filled blank in the status colour, the help hint written.
void status_reset(view *v);
// Writes every field of the current view's strip.
void status_update();
// Line, column (both from 1) and the changed flag, plus the fixed texts and switches.
void status_fields(uint32_t line, int64_t col, int changed);
// A count shown in the line field (lines loaded, rows searched).
void status_progress(uint32_t n);
// The screen width of the pieces of the current view's line before row `row` (0 on a short line
// or a line's first piece).
int64_t status_pieces_width(uint32_t row);
// What the sheet told its views: row n changed (`moved` 0) or rows were inserted or deleted at n
// (`moved` 1); a width kept for a later row of that sheet is measured again.
void status_rows_changed(mem_handle sheet_h, uint32_t n, int moved);
// Block indicator: mode 0, 1, 2, or -1 for none.
void status_block_mode(int mode);
// The recording indicator: written now on the current strip, and on every strip that
// status_update rewrites later (a view opened or switched to while recording).
void status_recording(int on);

// The screen layer: owns the console for the whole run (start-up snapshot, the logical video
// buffer, making spans of it visible, swapping to the user's screen and back) and the colour
// model (colour slots and roles, the built-in colour and monochrome tables, window positions).
#pragma once
#include <cstdint>

// Colour slots: one per class of window; each holds six role bytes (PC text attributes).
enum : int {
    SLOT_FILELIST = 0,
    SLOT_MENU = 1,
    SLOT_REDBOX = 2,  // message boxes
    SLOT_STATUS = 3,
    SLOT_DIALOG = 4,
    SLOT_HELP = 5,
    SLOT_ASCII = 6,
    SLOT_SPARE = 7,  // no class, never edited
    SLOT_VIEW1 = 8,  // the four view colour sets, handed out in rotation
    SLOT_VIEW2 = 9,
    SLOT_VIEW3 = 10,
    SLOT_VIEW4 = 11,
    COLOUR_SLOTS = 12
};

// Roles inside a slot, byte 0 to 5.
enum : int {
    ROLE_A = 0,  // normal text
    ROLE_B = 1,  // normal cursor / highlighted item
    ROLE_C = 2,  // block text
    ROLE_D = 3,  // block cursor
    ROLE_E = 4,  // border
    ROLE_F = 5,  // other
    COLOUR_ROLES = 6
};

// Top-left screen position of one kind of window.
struct win_pos {
    int16_t col;
    int16_t row;
};
enum : int { WIN_POSITIONS = 16 };

// These two tables are stored back to back, in this order and layout, in the settings file.
extern win_pos win_pos_table[16];
extern uint8_t colour_table[12][6];
extern const uint8_t default_colours[12][6];
extern const uint8_t mono_colours[12][6];

// colour_table = default_colours, win_pos_table = its initial positions.
void screen_reset_tables();
// colour_table = mono_colours (start-up on a monochrome display).
void screen_use_mono_colours();
// One attribute byte of colour_table; slot and role outside the table answer 0x07.
uint8_t colour_attr(int slot, int role);

// The console as the editor sees it: one record for the run.
struct video_state {
    int32_t screen_bytes;       // rows * cols * 2
    uint16_t blank_cell;        // 0x0020: blank on black, where no window covers the screen
    uint32_t saved_cursor;      // cursor at start-up: row * 256 + column
    int16_t colour_display;     // 1 colour, 0 monochrome
    int32_t reserved;           // always 0
    uint32_t lvb_length;        // bytes of the logical video buffer
    int32_t rows;               // screen rows
    int32_t cols;               // screen columns
    uint16_t *saved_screen;     // the screen as it was at start-up (may be null)
    int16_t screen_rect[4];     // left 0, top 0, right cols - 1, bottom rows - 1
    uint16_t *lvb;              // the logical video buffer, owned by the console
    int16_t screen_swap_state;  // 1 while the editor's screen shows, 0 while the user's does
    uint16_t *editor_snapshot;  // the editor's screen while the user's shows
    int32_t snapshot_cells;     // cells held by saved_screen and editor_snapshot
};
extern video_state video;

// Takes over the open console: snapshot, buffer, cleared screen, hidden cursor; then builds
// screen_root over the logical video buffer. Call once after the console is opened.
void screen_init();
// Destroys screen_root and gives back what the layer changed (the start-up screen, the cursor).
void screen_done();
// Makes bytes offset .. offset + length - 1 of the logical video buffer visible.
void screen_show(int32_t offset, int32_t length);
// Toggles between the user's screen and the editor's; callers call it in pairs.
void screen_swap();
// After the console changed size: rebuilds screen_root over the new buffer and composes every
// shown top-level window again, clipped to the new screen.
void screen_resize();

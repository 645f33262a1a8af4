// The colour model and window positions: colour slots and roles, the built-in colour and
// monochrome tables, and the two tables the settings record carries (window positions, colours).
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

// The colour model and window positions: colour_table with its colour and monochrome defaults,
// and win_pos_table. Both are part of the settings record, so they live below every layer
// that paints or loads them.
#include "base/colours.h"

#include <cstring>

// clang-format off
// The built-in colours, also the constant initial value of colour_table.
#define TOV_DEFAULT_COLOURS                                                  \
    {                                                                        \
        {0x6F, 0x0E, 0x6F, 0x1E, 0x6F, 0x00},  /* file list */               \
        {0x0F, 0x3F, 0x70, 0x07, 0x1F, 0x00},  /* menu and pick lists */     \
        {0x4F, 0x70, 0x4E, 0x4F, 0x4E, 0x00},  /* message boxes */           \
        {0x4E, 0x07, 0x70, 0x07, 0x70, 0x00},  /* status line */             \
        {0x70, 0x07, 0x7F, 0x71, 0x78, 0x00},  /* dialogs */                 \
        {0x70, 0x0F, 0x71, 0x1F, 0x78, 0x74},  /* help */                    \
        {0x70, 0x1F, 0x70, 0x07, 0x07, 0x00},  /* ASCII chart */             \
        {0x0F, 0x30, 0x0A, 0x07, 0x02, 0x00},  /* spare */                   \
        {0x1E, 0x70, 0x30, 0x0F, 0x17, 0x00},  /* view colour set 1 */       \
        {0x6E, 0x70, 0x30, 0x0F, 0x6E, 0x00},  /* view colour set 2 */       \
        {0x70, 0x1F, 0x07, 0x30, 0x78, 0x00},  /* view colour set 3 */       \
        {0x30, 0x1F, 0x0B, 0x70, 0x30, 0x00},  /* view colour set 4 */       \
    }
#define TOV_INITIAL_POSITIONS                                               \
    {                                                                       \
        {2, 0}, {1, 0}, {30, 7}, {10, 8}, {5, 2}, {1, 1}, {0, 0}, {10, 5},  \
        {2, 2}, {10, 2}, {14, 2}, {18, 2}, {42, 2}, {34, 2}, {26, 2}, {38, 2} \
    }

const uint8_t default_colours[12][6] = TOV_DEFAULT_COLOURS;

const uint8_t mono_colours[12][6] = {
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x70, 0x07, 0x07, 0x70, 0x00, 0x00},  // status line
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x07, 0x70, 0x01, 0x70, 0x0F, 0x0F},  // help
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
    {0x1F, 0x0A, 0x70, 0x07, 0x10, 0x00},
};

static const win_pos initial_positions[16] = TOV_INITIAL_POSITIONS;
// clang-format on

// Constant-initialised, so code running before main already sees the defaults.
win_pos win_pos_table[16] = TOV_INITIAL_POSITIONS;
uint8_t colour_table[12][6] = TOV_DEFAULT_COLOURS;

void screen_reset_tables() {
    std::memcpy(colour_table, default_colours, sizeof colour_table);
    std::memcpy(win_pos_table, initial_positions, sizeof win_pos_table);
}

void screen_use_mono_colours() {
    std::memcpy(colour_table, mono_colours, sizeof colour_table);
}

uint8_t colour_attr(int slot, int role) {
    if (slot < 0 || slot >= COLOUR_SLOTS || role < 0 || role >= COLOUR_ROLES) return 0x07;
    return colour_table[slot][role];
}

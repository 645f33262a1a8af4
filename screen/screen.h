// The screen layer: owns the console for the whole run (start-up snapshot, the logical video
// buffer, making spans of it visible, swapping to the user's screen and back). The colour model
// it paints with is base/colours.h.
#pragma once
#include <cstdint>

#include "base/colours.h"
#include "platform/cell.h"

// The console as the editor sees it: one record for the run.
struct video_state {
    int32_t screen_bytes;       // rows * cols * sizeof(con_cell)
    uint16_t blank_cell;        // 0x0020: blank on black, where no window covers the screen
    uint32_t saved_cursor;      // cursor at start-up: row * 256 + column
    int16_t colour_display;     // 1 colour, 0 monochrome
    int32_t reserved;           // always 0
    uint32_t lvb_length;        // bytes of the logical video buffer
    int32_t rows;               // screen rows
    int32_t cols;               // screen columns
    con_cell *saved_screen;     // the screen as it was at start-up (may be null)
    int16_t screen_rect[4];     // left 0, top 0, right cols - 1, bottom rows - 1
    con_cell *lvb;              // the logical video buffer, owned by the console
    int16_t screen_swap_state;  // 1 while the editor's screen shows, 0 while the user's does
    con_cell *editor_snapshot;  // the editor's screen while the user's shows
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

// The mouse in the editor's main loop: clicks, drags, double clicks and the wheel on the views,
// and the status strip's "ESC=menus" and "F1=Help". Dialogs, menus and lists answer the mouse
// in their own loops.
#pragma once
#include <cstdint>

struct key_event;

// Process-wide state of the main loop's mouse.
struct mouse_state {
    int dragging = 0;         // the left button went down on a view's text
    int moved = 0;            // the pointer moved since: a block is being marked
    int alt = 0;              // Alt was held at the press
    int columns = 0;          // the drag marks columns
    int alt_set_columns = 0;  // an Alt-drag switched the view's block mode to columns
    uint32_t anchor_row = 0;  // where the drag began
    int16_t anchor_col = 0;
    uint32_t last_press = 0;  // time of the last left press on text, for the double click
    int last_row = -1, last_col = -1;
    uint16_t last_view = 0;
};
mouse_state &mouse_st();
void mouse_reset();

// Asks the terminal for mouse reports or not, as the setting says now (a settings file loaded
// or the Options list may have changed it); called before each key of the main loop.
void mouse_follow_setting();
// One mouse event of the main loop: answers 1 when the loop is to end (the menus' "Quit").
int mouse_turn(const key_event &ev);

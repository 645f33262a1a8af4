// Pick lists and the menu bar: a framed list of item texts with a highlight bar, moved by the
// cursor keys and chosen with Enter or an item's first letter, in one column or one row; the bar
// across the top of the screen that opens a pull-down list per item and lets the user sweep
// from one pull-down to the next with Left and Right.
//
// How a caller uses a list:
//   static char load[] = "Load", save[] = "Save";   // writable: option lists rewrite values
//   static char *items[] = {load, save};
//   static int16_t sel = 0;                          // one per list, kept for the whole run
//   int chosen = pick_list(items, 2, &sel, 1 | pick_hotkeys | pick_item_help, 8);
//   if (chosen < 0) ...                              // Esc (or a sweep step under the bar)
// Value slots: an option item carries a placeholder at a fixed offset ("Insert mode    xxx");
// before each showing the caller writes the value there (set_on_off, set_yes_no,
// format_number) and calls pick_list again with the same selection variable.
// Item help: with pick_item_help, the caller makes its list's help context current first; while
// the list runs, the current context is a copy whose topic is that topic plus the highlighted
// item's index, so the help key explains the highlighted item.
#pragma once
#include <cstdint>

// Flags of pick_list and menu_bar. The low byte is the win_pos_table entry of the top-left
// corner.
enum : uint16_t {
    PICK_POSITION_MASK = 0x00FF,
    pick_hotkeys = 0x1000,    // an item is chosen by its first character
    pick_one_row = 0x2000,    // the items stand side by side in one row
    pick_item_help = 0x4000,  // the help topic follows the highlighted item
};

// Steps a pull-down asks of the bar when Left or Right leaves it.
// MENU_STEP_JUMP: a click on another bar item; the bar opens that one (menu_state::jump).
enum : int16_t {
    MENU_STEP_NONE = 0,
    MENU_STEP_LEFT = -2,
    MENU_STEP_RIGHT = -3,
    MENU_STEP_JUMP = -4
};

// What a pull-down answers the bar (see menu_bar).
enum : int {
    MENU_SHOW_AGAIN = 0,     // the bar opens the same pull-down again (unless Esc closed it)
    MENU_CLOSE = 255,        // an action ran: the whole menu closes
    MENU_QUIT = 0x400,       // "Quit": the bar closes and reports quit
    MENU_NO_RESULT = -1000,  // the bar keeps the result it had
};

struct menu_state {
    int16_t cascade;   // 1 while a pull-down runs under the bar
    int16_t step;      // MENU_STEP_*: set by a list under the bar, cleared by the bar
    int16_t jump = 0;  // the bar item a MENU_STEP_JUMP opens
};
menu_state &menus();
void menu_reset();

// Runs a list of `count` items, each `width` columns, starting on *selection. Answers the chosen
// index, or -1 after Esc or (under the bar) Left/Right. *selection receives the item highlighted
// when the list closed: a hot key chooses without moving the highlight, so the previous
// highlight stays recorded. A list too big for the screen is moved inside it and shows as many
// items as fit, scrolling to keep the highlight in view.
int pick_list(char *const *items, int count, int16_t *selection, uint16_t flags, int width);

// Runs one pull-down for bar item i and answers a MENU_* value.
using menu_pulldown_fn = int (*)(int i);

// The menu bar over `count` items: Enter opens pull-down i through `pulldown`; a hot key only
// moves the highlight. Answers -1 when a pull-down answered MENU_QUIT, else 0.
int menu_bar(char *const *items, int count, int16_t *selection, uint16_t flags, int width,
             menu_pulldown_fn pulldown);

// Moves and redraws every open list after the screen changed size.
void pick_fit_screen();

// The menu bar's six pull-downs and which item runs which command. Wiring an item: add a row
// (bar item, item index, command, what the menu does afterwards) to menu_action_table in
// menu_actions.cc; a pull-down with value slots names its filler in PULLDOWNS; a function key
// that opens a pull-down on its own (F7 Block, F8 Search, F2 Print, F4 Options) runs
// menu_pulldown with its bar item. An item without a row closes the menu as Esc does, so
// nothing pretends to have worked.
#pragma once
#include <cstdint>

// The bar's items, in their order on the bar.
enum : int { BAR_FILE, BAR_BLOCK, BAR_SEARCH, BAR_PRINT, BAR_ABOUT, BAR_OPTIONS, BAR_ITEMS };

struct menu_actions_state {
    int ready = 0;                 // the writable item texts have been filled in
    char bar_text[BAR_ITEMS][10];  // "File  " ...
    char *bar_items[BAR_ITEMS];
    char text[BAR_ITEMS][10][24];  // each pull-down's item texts, value slots rewritten in place
    char *items[BAR_ITEMS][10];
    int16_t bar_sel = 0;          // the bar item highlighted last
    int16_t sel[BAR_ITEMS] = {};  // each pull-down's item highlighted last
    int quit_pending = 0;         // "Quit" chosen from a pull-down opened by its key
};
menu_actions_state &menu_actions();
void menu_actions_reset();

// Esc in the main loop: the menu bar. 1 when the user chose "Quit".
int menu_run();
// One pull-down on its own, as a function key opens it (not under the bar).
int menu_pulldown(int bar_item);
// Alt-F and F3: the File pull-down.
int menu_file();
// F7: the Block pull-down.
int menu_block();
// F8: the Search pull-down.
int menu_search();
// F4: the Options pull-down.
int menu_settings();
// F2: the Print pull-down.
int menu_print();
// 1 once after "Quit" was chosen in a pull-down opened by its key; the main loop then asks
// about unsaved files and ends.
int menu_quit_taken();
// The item texts of a pull-down, for filling value slots before a showing.
char **menu_item_texts(int bar_item);

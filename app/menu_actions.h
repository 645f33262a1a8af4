// The menu bar's six pull-downs and which item runs which command. Adding an item: one row
// (bar item, text, command name, what the menu does afterwards) in MENU_ITEMS in
// menu_actions.cc, at the place the item is to show; a new command also needs its row in the
// command list (commands.cc). A pull-down with value slots names its filler in PULLDOWNS; a
// function key that opens a pull-down on its own (F7 Block, F8 Search, F2 Print, F4 Options)
// runs menu_pulldown with its bar item.
#pragma once
#include <cstdint>

// The bar's items, in their order on the bar.
enum : int { BAR_FILE, BAR_BLOCK, BAR_SEARCH, BAR_PRINT, BAR_ABOUT, BAR_OPTIONS, BAR_ITEMS };
constexpr int MENU_MAX_ITEMS = 12;  // most items one pull-down holds

struct menu_actions_state {
    int ready = 0;                 // the writable item texts have been filled in
    char bar_text[BAR_ITEMS][10];  // "File  " ...
    char *bar_items[BAR_ITEMS];
    char text[BAR_ITEMS][MENU_MAX_ITEMS][24];  // item texts, value slots rewritten in place
    char *items[BAR_ITEMS][MENU_MAX_ITEMS];
    int count[BAR_ITEMS] = {};  // items of each pull-down
    int width[BAR_ITEMS] = {};  // columns of each pull-down: its longest item text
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
// The name of the command item `item` of pull-down `bar_item` runs, or null; how many items the
// pull-down has.
const char *menu_item_command(int bar_item, int item);
int menu_item_count(int bar_item);
// The item texts of a pull-down, for filling value slots before a showing.
char **menu_item_texts(int bar_item);

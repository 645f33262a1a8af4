// Searching as the user sees it: the Search, Replace, Next and Previous commands with their
// "Find:" and "Replace:" prompts and remembered texts, the query box that asks about each
// replacement, the messages that report a run, and the Search menu's items and option values
// (the options themselves live in the settings record).
#pragma once
#include <cstdint>

#include "search/search_engine.h"

enum : int { SEARCH_LAST_FIND = 0, SEARCH_LAST_REPLACE = 1, SEARCH_LAST_NONE = 2 };

struct search_state {
    char find_text[SEARCH_TEXT_MAX + 1] = "";
    char replace_text[SEARCH_TEXT_MAX + 1] = "";
    int last_kind = SEARCH_LAST_NONE;
    uint16_t menu_selection = 0;  // the item the Search menu highlights when it opens
};
search_state &search();
// Texts forgotten, no last command, the engine's hooks set to the query box and the status line.
void search_reset();

// Key commands: Ctrl-F, Ctrl-N, Ctrl-M.
int search_start();
int search_next();
int search_prev();
// The menu's Replace command.
int search_replace();

// The query box of a replacing run: 1 Yes, 2 No, 3 Once, 4 All, 5 Cancel.
int query_replace(const search_query &q);

// The Search menu's items, for the menu system to show and run.
constexpr int SEARCH_MENU_ITEMS = 8;
constexpr int SEARCH_MENU_ITEM_LEN = 22;
// The item texts with the option values of the settings written in.
void search_menu_texts(char items[SEARCH_MENU_ITEMS][SEARCH_MENU_ITEM_LEN]);
// Runs item `index`: 0-3 the commands (answer 0: the menu is done), 4-7 flip the direction, case,
// whole-word and query options (answer 1: show the menu again with the new values).
int search_menu_item(int index);

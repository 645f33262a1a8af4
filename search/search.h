// Searching as the user sees it: the Search, Replace, Next and Previous commands with their
// "Find:" and "Replace:" prompts and remembered texts, the query box that asks about each
// replacement, the messages that report a run, and the Search menu's items and option values
// (the options themselves live in the settings record).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "search/search_engine.h"

struct regex;
constexpr int SEARCH_HISTORY_MAX = 20;  // texts each of the Find and Replace prompts remembers

enum : int { SEARCH_LAST_FIND = 0, SEARCH_LAST_REPLACE = 1, SEARCH_LAST_NONE = 2 };

struct search_state {
    char find_text[SEARCH_TEXT_MAX + 1] = "";
    char replace_text[SEARCH_TEXT_MAX + 1] = "";
    int last_kind = SEARCH_LAST_NONE;
    uint16_t menu_selection = 0;  // the item the Search menu highlights when it opens
    // Earlier texts of this session, newest first, for Up and Down in the prompts.
    std::vector<std::string> find_history, replace_history;
    // The matches shown on the screen while the last search is current: its pattern, and where
    // the cursor stood after it (any other place, or Esc, ends the showing).
    int marks_on = 0;
    int marks_fresh = 0;  // shown by the command of this turn
    uint32_t marks_view = 0;
    mark marks_cursor{};
    search_pattern marks_literal{};
    regex *marks_regex = nullptr;
    int marks_options = 0;
};
search_state &search();
// Texts forgotten, no last command, the engine's hooks set to the query box and the status line.
void search_reset();

// After each turn of the main loop: the matches stay shown after the search that showed them
// until the cursor moves, another view becomes current or the key was Esc.
void search_marks_after_turn(int esc);
// The matches of the current search in one line, for the view display: byte ranges, at most
// `max`; answers how many.
int search_marks_in_line(const unsigned char *text, int len, int *spans, int max);
// Shows the matches of `pattern` (with the run's options) in the current view's sheet; hides
// them now.
void search_marks_show(const char *pattern, int options);
void search_marks_off();

// Key commands: Ctrl-F, Ctrl-N, Ctrl-M.
int search_start();
int search_next();
int search_prev();
// The menu's Replace command.
int search_replace();

// The query box of a replacing run: 1 Yes, 2 No, 3 Once, 4 All, 5 Cancel.
int query_replace(const search_query &q);

// The Search menu's items, for the menu system to show and run.
constexpr int SEARCH_MENU_ITEMS = 9;
constexpr int SEARCH_MENU_ITEM_LEN = 22;
// The item texts with the option values of the settings written in.
void search_menu_texts(char items[SEARCH_MENU_ITEMS][SEARCH_MENU_ITEM_LEN]);
// Runs item `index`: 0-3 the commands (answer 0: the menu is done), 4-8 flip the direction, case,
// whole-word, query and regular-expression options (answer 1: show the menu again with the new
// values).
int search_menu_item(int index);

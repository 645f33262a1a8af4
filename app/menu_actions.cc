// The menu bar and its pull-downs: the pull-down of each bar item (place, help, value slots), and
// the item table that gives each item's text, the name of the command it runs and what the menu
// does afterwards. A new item is a row of MENU_ITEMS.
#include "app/menu_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/key_table.h"
#include "app/startup.h"
#include "base/file_names.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/settings.h"
#include "block/block.h"
#include "dialogs/ascii_box.h"
#include "dialogs/pick_list.h"
#include "edit/view.h"
#include "files/files.h"
#include "search/search.h"
#include "settings/options.h"
#include "tools/print.h"

namespace {

// One pull-down: its bar text, win_pos_table entry, help section and first topic (section 0: no
// help), and what fills its value slots before each showing (null when it has none). Its items
// are the rows of MENU_ITEMS with its bar item, in their order there; its width is that of its
// longest item text.
struct pulldown_def {
    const char *bar_text;
    int position;
    int16_t help_section;
    int16_t help_topic;
    void (*fill_values)(char **items);
};

void search_values(char **items);

// clang-format off
const pulldown_def PULLDOWNS[BAR_ITEMS] = {
    {"File  ", 8, HELP_SEC_FILE, 2, nullptr},
    {"Block  ", 9, HELP_SEC_BLOCK, HELP_BLOCK_PULLDOWN, nullptr},
    {"Search  ", 11, HELP_SEC_SEARCH, HELP_SEARCH_PULLDOWN, search_values},
    {"Print  ", 14, HELP_SEC_PRINT, 10, nullptr},
    {"About  ", 13, 0, 0, nullptr},
    {"Options", 12, HELP_SEC_OPTIONS, 2, nullptr},
};
// clang-format on

// A chosen item runs its command, then the pull-down answers `after` to the bar: MENU_CLOSE
// closes the menu, MENU_SHOW_AGAIN shows the pull-down again (a toggled value, a dialog that
// comes back to its list), MENU_NO_RESULT leaves the bar as it was, MENU_BY_RESULT answers what
// the command answered, MENU_QUIT ends the editor (the command is not run: the bar's caller asks
// about unsaved files).
constexpr int MENU_BY_RESULT = -2000;

struct menu_item_def {
    int bar_item;
    const char *text;     // as shown; a value slot holds placeholders its filler overwrites
    const char *command;  // a name of the command list
    int after;
};

// Every menu item, pull-down by pull-down, in the order each shows them. Adding an item is one
// row here (and, for a new command, one row in the command list).
// clang-format off
const menu_item_def MENU_ITEMS[] = {
    {BAR_FILE, "Load ", "file-load", MENU_CLOSE},
    {BAR_FILE, "Open", "file-open", MENU_CLOSE},
    {BAR_FILE, "Save", "file-save", MENU_CLOSE},
    {BAR_FILE, "Save As", "file-save-as", MENU_CLOSE},
    {BAR_FILE, "New window", "view-new", MENU_CLOSE},
    {BAR_FILE, "Duplicate", "view-duplicate", MENU_CLOSE},
    {BAR_FILE, "Close", "file-close", MENU_CLOSE},
    {BAR_FILE, "Quit", "quit", MENU_QUIT},
    {BAR_BLOCK, "Copy", "block-copy", MENU_CLOSE},
    {BAR_BLOCK, "Cut", "block-cut", MENU_CLOSE},
    {BAR_BLOCK, "Paste", "block-paste", MENU_CLOSE},
    {BAR_BLOCK, "Delete", "block-delete", MENU_CLOSE},
    {BAR_BLOCK, "Quote", "block-quote", MENU_CLOSE},
    {BAR_BLOCK, "Adjust", "block-adjust", MENU_BY_RESULT},
    {BAR_BLOCK, "Mode", "block-mode", MENU_BY_RESULT},
    {BAR_BLOCK, "View", "scrap-view", MENU_CLOSE},
    {BAR_BLOCK, "Read", "block-read", MENU_CLOSE},
    {BAR_BLOCK, "Write", "block-write", MENU_CLOSE},
    {BAR_SEARCH, "Search", "search-find", MENU_CLOSE},
    {BAR_SEARCH, "Replace", "search-replace", MENU_CLOSE},
    {BAR_SEARCH, "Next", "search-next", MENU_CLOSE},
    {BAR_SEARCH, "Previous", "search-prev", MENU_CLOSE},
    {BAR_SEARCH, "Direction    xxxxxxxx", "search-direction", MENU_SHOW_AGAIN},
    {BAR_SEARCH, "Case sensitive    xxx", "search-case", MENU_SHOW_AGAIN},
    {BAR_SEARCH, "Match words only  xxx", "search-words", MENU_SHOW_AGAIN},
    {BAR_SEARCH, "Query replace     xxx", "search-query", MENU_SHOW_AGAIN},
    {BAR_SEARCH, "Use regex         xxx", "search-regex", MENU_SHOW_AGAIN},
    {BAR_PRINT, "Print file", "print-file", MENU_CLOSE},
    {BAR_PRINT, "Block print", "print-block", MENU_CLOSE},
    {BAR_PRINT, "Scrap print", "print-scrap", MENU_CLOSE},
    {BAR_PRINT, "Linefeed", "print-linefeed", MENU_NO_RESULT},
    {BAR_PRINT, "Formfeed", "print-formfeed", MENU_NO_RESULT},
    {BAR_ABOUT, "About the Editor", "about", MENU_NO_RESULT},
    {BAR_OPTIONS, "Load", "options-load", MENU_CLOSE},
    {BAR_OPTIONS, "Save", "options-save", MENU_CLOSE},
    {BAR_OPTIONS, "Colors", "options-colors", MENU_SHOW_AGAIN},
    {BAR_OPTIONS, "Editor", "options-editor", MENU_SHOW_AGAIN},
    {BAR_OPTIONS, "View", "options-view", MENU_SHOW_AGAIN},
    {BAR_OPTIONS, "Path", "options-path", MENU_SHOW_AGAIN},
};
// clang-format on

constexpr int BAR_WIDTH = 8, BAR_POSITION = 1;

// Search menu: the option items show the settings' current values.
void search_values(char **items) {
    static_assert(SEARCH_MENU_ITEM_LEN <= sizeof menu_actions_state{}.text[0][0]);
    char texts[SEARCH_MENU_ITEMS][SEARCH_MENU_ITEM_LEN];
    search_menu_texts(texts);
    for (int i = 0; i < SEARCH_MENU_ITEMS; i++) std::memcpy(items[i], texts[i], sizeof texts[i]);
}

// The row of item `item` of pull-down `bar_item`, or null.
const menu_item_def *action_for(int bar_item, int item) {
    for (const menu_item_def &a : MENU_ITEMS)
        if (a.bar_item == bar_item && item-- == 0) return &a;
    return nullptr;
}

menu_actions_state ma;

void texts_ready() {
    if (ma.ready) return;
    for (int b = 0; b < BAR_ITEMS; b++) {
        std::snprintf(ma.bar_text[b], sizeof ma.bar_text[b], "%s", PULLDOWNS[b].bar_text);
        ma.bar_items[b] = ma.bar_text[b];
        ma.count[b] = ma.width[b] = 0;
        for (const menu_item_def &a : MENU_ITEMS) {
            if (a.bar_item != b || ma.count[b] == MENU_MAX_ITEMS) continue;
            int i = ma.count[b]++;
            std::snprintf(ma.text[b][i], sizeof ma.text[b][i], "%s", a.text);
            ma.items[b][i] = ma.text[b][i];
            ma.width[b] = std::max(ma.width[b], static_cast<int>(std::strlen(a.text)));
        }
    }
    ma.ready = 1;
}

// Shows pull-down b once and runs the chosen item's action. *left is set when the list was left
// without an action (Esc, a sweep step, or an item whose action is not there).
int pulldown_once(int b, bool *left) {
    texts_ready();
    const pulldown_def &d = PULLDOWNS[b];
    if (d.fill_values) d.fill_values(ma.items[b]);
    help_context ctx{d.help_section, d.help_topic, HELP_MENU_COLUMN, HELP_MENU_ROW};
    const help_context *before = d.help_section ? help_context_set(&ctx) : nullptr;
    uint16_t flags = static_cast<uint16_t>(d.position | pick_hotkeys);
    if (d.help_section) flags |= pick_item_help;
    int chosen = pick_list(ma.items[b], ma.count[b], &ma.sel[b], flags, ma.width[b]);
    if (d.help_section) help_context_set(before);
    const menu_item_def *a = chosen >= 0 ? action_for(b, chosen) : nullptr;
    *left = a == nullptr;
    if (!a) {
        // An item without its action closes the menu the way Esc does.
        if (chosen >= 0) {
            menus().cascade = 0;
            menus().step = MENU_STEP_NONE;
        }
        return MENU_SHOW_AGAIN;
    }
    if (a->after == MENU_QUIT) return MENU_QUIT;
    int answer = command_run(command_find(a->command));
    return a->after == MENU_BY_RESULT ? answer : a->after;
}

int pulldown_under_bar(int b) {
    bool left;
    return pulldown_once(b, &left);
}

}  // namespace

menu_actions_state &menu_actions() {
    return ma;
}

void menu_actions_reset() {
    ma = menu_actions_state{};
}

const char *menu_item_command(int bar_item, int item) {
    const menu_item_def *a = action_for(bar_item, item);
    return a ? a->command : nullptr;
}

int menu_item_count(int bar_item) {
    texts_ready();
    return bar_item >= 0 && bar_item < BAR_ITEMS ? ma.count[bar_item] : 0;
}

char **menu_item_texts(int bar_item) {
    texts_ready();
    return bar_item >= 0 && bar_item < BAR_ITEMS ? ma.items[bar_item] : nullptr;
}

int menu_run() {
    texts_ready();
    // F1 on the bar explains the bar; each pull-down sets its own help while it runs.
    static constexpr help_context BAR_HELP = {HELP_SEC_MENU, HELP_MENU_BAR, HELP_MENU_COLUMN,
                                              HELP_MENU_ROW};
    const help_context *before = help_context_set(&BAR_HELP);
    int r = menu_bar(ma.bar_items, BAR_ITEMS, &ma.bar_sel, BAR_POSITION | pick_hotkeys, BAR_WIDTH,
                     pulldown_under_bar);
    help_context_set(before);
    return r == -1 ? 1 : 0;
}

int menu_pulldown(int bar_item) {
    if (bar_item < 0 || bar_item >= BAR_ITEMS) return 0;
    for (;;) {
        bool left;
        int r = pulldown_once(bar_item, &left);
        if (r == MENU_QUIT) ma.quit_pending = 1;
        if (left || r != MENU_SHOW_AGAIN) return 0;
    }
}

int menu_file() {
    return menu_pulldown(BAR_FILE);
}

int menu_block() {
    return menu_pulldown(BAR_BLOCK);
}

int menu_search() {
    return menu_pulldown(BAR_SEARCH);
}

int menu_settings() {
    return menu_pulldown(BAR_OPTIONS);
}

int menu_print() {
    return menu_pulldown(BAR_PRINT);
}

int menu_quit_taken() {
    int q = ma.quit_pending;
    ma.quit_pending = 0;
    return q;
}

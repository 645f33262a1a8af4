// The menu bar and its pull-downs: the item texts, the pull-down of each bar item (place, width,
// help), and the action table that says which command each item runs and what the menu does
// afterwards. Later subsystems wire their items by adding rows to menu_action_table.
#include "app/menu_actions.h"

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

// One pull-down: its bar text, items (in order), columns per item, win_pos_table entry, help
// section and first topic (section 0: no help), and what fills its value slots before each
// showing (null when it has none).
struct pulldown_def {
    const char *bar_text;
    const char *items[10];
    int count;
    int width;
    int position;
    int16_t help_section;
    int16_t help_topic;
    void (*fill_values)(char **items);
};

void search_values(char **items);

// clang-format off
const pulldown_def PULLDOWNS[BAR_ITEMS] = {
    // bar text, items; count, width, position, help section and first topic, value slots
    {"File  ", {"Load ", "Open", "Save", "Save As", "New window", "Duplicate", "Close", "Quit"},
     8, 10, 8, HELP_SEC_FILE, 2, nullptr},
    {"Block  ", {"Copy", "Cut", "Paste", "Delete", "Quote", "Adjust", "Mode", "View", "Read",
                 "Write"},
     10, 6, 9, HELP_SEC_BLOCK, HELP_BLOCK_PULLDOWN, nullptr},
    {"Search  ", {"Search", "Replace", "Next", "Previous", "Direction    xxxxxxxx",
                  "Case sensitive    xxx", "Match words only  xxx", "Query replace     xxx",
                  "Use regex         xxx"},
     9, 21, 11, HELP_SEC_SEARCH, HELP_SEARCH_PULLDOWN, search_values},
    {"Print  ", {"Print file", "Block print", "Scrap print", "Linefeed", "Formfeed"},
     5, 11, 14, HELP_SEC_PRINT, 10, nullptr},
    {"About  ", {"About the Editor"},
     1, 16, 13, 0, 0, nullptr},
    {"Options", {"Load", "Save", "Colors", "Editor", "View", "Path"},
     6, 6, 12, HELP_SEC_OPTIONS, 2, nullptr},
};
// clang-format on

constexpr int BAR_WIDTH = 8, BAR_POSITION = 1;

// File menu actions that are more than one existing command ------------------------------------

// "Open": a new sheet in a new view, loaded through the "Load:" prompt; the view goes again when
// nothing was loaded.
int file_open_view() {
    mem_handle sh = sheet_new_current();
    if (!sh) return 0;
    if (!view_open(0)) {
        sheet_delete(sh);
        if (cur_view()) sheet_set_current(cur_view()->sheet_h);
        return 0;
    }
    if (load_file(nullptr, names().work_dir, settings.def_ext)) return 1;
    close_current();
    return 0;
}

int show_about() {
    about_box();
    return 0;
}

// Search menu: the option items show the settings' current values.
void search_values(char **items) {
    static_assert(SEARCH_MENU_ITEM_LEN <= sizeof menu_actions_state{}.text[0][0]);
    char texts[SEARCH_MENU_ITEMS][SEARCH_MENU_ITEM_LEN];
    search_menu_texts(texts);
    for (int i = 0; i < SEARCH_MENU_ITEMS; i++) std::memcpy(items[i], texts[i], sizeof texts[i]);
}

// Block menu actions ---------------------------------------------------------------------------

int block_menu_copy() {
    return block_to_scrap(0);
}
int block_menu_cut() {
    return block_to_scrap(1);
}
int block_menu_paste() {
    return block_paste(0);
}
int block_menu_delete() {
    block_delete();
    return 1;
}
int block_menu_quote() {
    return block_paste(1);
}
int block_menu_view() {
    scrap_view();
    return 1;
}

// "Mode": the list of the three block modes. After a choice the Block pull-down comes back;
// Esc there closes the menus, as Esc in any list opened from a pull-down does.
constexpr int MODE_LIST_POSITION = 1, MODE_LIST_WIDTH = 7;
constexpr help_context MODE_LIST_HELP = {HELP_SEC_BLOCK, HELP_BLOCK_MODE_LIST, HELP_MENU_COLUMN,
                                         HELP_MENU_ROW};

int block_menu_mode_list() {
    static char stream[] = "Stream", lines[] = "Lines", columns[] = "Columns";
    static char *const items[] = {stream, lines, columns};
    block_state_rec &b = blocks();
    int16_t sel = b.mode_selection < 0 ? 0 : b.mode_selection;
    const help_context *before = help_context_set(&MODE_LIST_HELP);
    int chosen = pick_list(items, 3, &sel, MODE_LIST_POSITION | pick_hotkeys, MODE_LIST_WIDTH);
    help_context_set(before);
    block_menu_mode(chosen);
    return chosen >= 0 ? MENU_SHOW_AGAIN : MENU_CLOSE;
}

// The shifted rows are drawn before the pull-down comes back over them, so the change is seen
// while the menu is still open.
int block_menu_adjust_item() {
    if (block_menu_adjust())
        if (view *v = cur_view()) view_draw_dirty(v);
    return MENU_SHOW_AGAIN;
}

// Search menu actions: the commands end the menu, the options show it again with their new
// values and the same item highlighted.
template <int I>
int search_item() {
    return search_menu_item(I) ? MENU_SHOW_AGAIN : MENU_CLOSE;
}

// The action table ----------------------------------------------------------------------------

// A chosen item runs `run`, then the pull-down answers `after` to the bar: MENU_CLOSE closes the
// menu, MENU_SHOW_AGAIN shows the pull-down again (a toggled value, a dialog that comes back to
// its list), MENU_NO_RESULT leaves the bar as it was, MENU_QUIT ends the editor.
constexpr int MENU_BY_RESULT = -2000;

struct menu_action {
    int bar_item;
    int item;
    command_fn run;  // null: nothing to run (Quit)
    int after;
};

const menu_action menu_action_table[] = {
    {BAR_FILE, 0, file_load, MENU_CLOSE},                    // "Load "
    {BAR_FILE, 1, file_open_view, MENU_CLOSE},               // "Open"
    {BAR_FILE, 2, file_save, MENU_CLOSE},                    // "Save"
    {BAR_FILE, 3, file_save_as, MENU_CLOSE},                 // "Save As"
    {BAR_FILE, 4, view_new_window, MENU_CLOSE},              // "New window"
    {BAR_FILE, 5, view_duplicate, MENU_CLOSE},               // "Duplicate"
    {BAR_FILE, 6, file_quit, MENU_CLOSE},                    // "Close"
    {BAR_FILE, 7, nullptr, MENU_QUIT},                       // "Quit"
    {BAR_BLOCK, 0, block_menu_copy, MENU_CLOSE},             // "Copy"
    {BAR_BLOCK, 1, block_menu_cut, MENU_CLOSE},              // "Cut"
    {BAR_BLOCK, 2, block_menu_paste, MENU_CLOSE},            // "Paste"
    {BAR_BLOCK, 3, block_menu_delete, MENU_CLOSE},           // "Delete"
    {BAR_BLOCK, 4, block_menu_quote, MENU_CLOSE},            // "Quote"
    {BAR_BLOCK, 5, block_menu_adjust_item, MENU_BY_RESULT},  // "Adjust"
    {BAR_BLOCK, 6, block_menu_mode_list, MENU_BY_RESULT},    // "Mode"
    {BAR_BLOCK, 7, block_menu_view, MENU_CLOSE},             // "View"
    {BAR_BLOCK, 8, block_menu_read, MENU_CLOSE},             // "Read"
    {BAR_BLOCK, 9, block_menu_write, MENU_CLOSE},            // "Write"
    {BAR_SEARCH, 0, search_item<0>, MENU_BY_RESULT},         // "Search"
    {BAR_SEARCH, 1, search_item<1>, MENU_BY_RESULT},         // "Replace"
    {BAR_SEARCH, 2, search_item<2>, MENU_BY_RESULT},         // "Next"
    {BAR_SEARCH, 3, search_item<3>, MENU_BY_RESULT},         // "Previous"
    {BAR_SEARCH, 4, search_item<4>, MENU_BY_RESULT},         // "Direction"
    {BAR_SEARCH, 5, search_item<5>, MENU_BY_RESULT},         // "Case sensitive"
    {BAR_SEARCH, 6, search_item<6>, MENU_BY_RESULT},         // "Match words only"
    {BAR_SEARCH, 7, search_item<7>, MENU_BY_RESULT},         // "Query replace"
    {BAR_SEARCH, 8, search_item<8>, MENU_BY_RESULT},         // "Use regex"
    {BAR_ABOUT, 0, show_about, MENU_NO_RESULT},              // "About the Editor"
    {BAR_OPTIONS, 0, options_load, MENU_CLOSE},         // "Load"
    {BAR_OPTIONS, 1, options_save, MENU_CLOSE},         // "Save"
    {BAR_OPTIONS, 2, options_colors, MENU_SHOW_AGAIN},  // "Colors"
    {BAR_OPTIONS, 3, options_editor, MENU_SHOW_AGAIN},  // "Editor"
    {BAR_OPTIONS, 4, options_view, MENU_SHOW_AGAIN},    // "View"
    {BAR_OPTIONS, 5, options_path, MENU_SHOW_AGAIN},    // "Path"
    {BAR_PRINT, 0, print_file, MENU_CLOSE},          // "Print file"
    {BAR_PRINT, 1, block_print, MENU_CLOSE},         // "Block print"
    {BAR_PRINT, 2, scrap_print, MENU_CLOSE},         // "Scrap print"
    {BAR_PRINT, 3, print_linefeed, MENU_NO_RESULT},  // "Linefeed"
    {BAR_PRINT, 4, print_formfeed, MENU_NO_RESULT},  // "Formfeed"
};

const menu_action *action_for(int bar_item, int item) {
    for (const menu_action &a : menu_action_table)
        if (a.bar_item == bar_item && a.item == item) return &a;
    return nullptr;
}

menu_actions_state ma;

void texts_ready() {
    if (ma.ready) return;
    for (int b = 0; b < BAR_ITEMS; b++) {
        std::snprintf(ma.bar_text[b], sizeof ma.bar_text[b], "%s", PULLDOWNS[b].bar_text);
        ma.bar_items[b] = ma.bar_text[b];
        for (int i = 0; i < PULLDOWNS[b].count; i++) {
            std::snprintf(ma.text[b][i], sizeof ma.text[b][i], "%s", PULLDOWNS[b].items[i]);
            ma.items[b][i] = ma.text[b][i];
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
    int chosen = pick_list(ma.items[b], d.count, &ma.sel[b], flags, d.width);
    if (d.help_section) help_context_set(before);
    const menu_action *a = chosen >= 0 ? action_for(b, chosen) : nullptr;
    *left = a == nullptr;
    if (!a) {
        // An item without its action closes the menu the way Esc does.
        if (chosen >= 0) {
            menus().cascade = 0;
            menus().step = MENU_STEP_NONE;
        }
        return MENU_SHOW_AGAIN;
    }
    int answer = a->run ? a->run() : 0;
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

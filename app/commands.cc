// The list of commands and the few commands that exist only to give a menu item or a preset key
// something to run. Adding a command is one row here; a key binds it by name in key_table.cc or
// a preset (keymap.cc), a menu item by name in menu_actions.cc.
#include "app/commands.h"

#include <cstring>

#include "app/dialog_commands.h"
#include "app/key_table.h"
#include "app/menu_actions.h"
#include "app/startup.h"
#include "base/file_names.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/settings.h"
#include "block/block.h"
#include "dialogs/pick_list.h"
#include "edit/cursor.h"
#include "edit/edit_ops.h"
#include "edit/go_line.h"
#include "edit/undo_commands.h"
#include "edit/view.h"
#include "edit/view_list.h"
#include "edit/view_move.h"
#include "files/files.h"
#include "help/help.h"
#include "search/search.h"
#include "settings/options.h"
#include "tools/macro.h"
#include "tools/print.h"
#include "tools/shell.h"

namespace {

constexpr uint8_t M = CMD_MACRO, MM = CMD_MACRO | CMD_MOUSE;

// One row per command: name, description, function, help topic, flags. Names are stable: key
// map files name them. Commands that read keys of their own, open a menu or hand the terminal
// over may not run from the mouse; the macro commands may not run inside a macro.
// clang-format off
const command_def COMMANDS[] = {
    // Files and views
    {"file-load", "Load a file into the current view", file_load, "file-load", M},
    {"file-open", "Open a file in a new view", file_open_view, "file-open", M},
    {"file-save", "Save the current file", file_save, "file-save", MM},
    {"file-save-as", "Save the current file under a new name", file_save_as, "file-saveas", M},
    {"file-save-all", "Save every changed file", file_save_all, "keys-files", MM},
    {"file-close", "Close the current view", file_quit, "file-close", MM},
    {"quit", "Quit; changed files are asked about", tov_exit2, "file-quit", MM},
    {"view-new", "Open a new window on an empty file", view_new_window, "file-new", M},
    {"view-duplicate", "A second view of the current file", view_duplicate, "file-dup", M},
    {"view-next", "Next view becomes current", file_next, "keys-files", MM},
    {"view-prev", "Previous view becomes current", file_prev, "keys-files", MM},
    {"view-list", "Pick a view from the list of open files", show_files, "viewlist", M},
    {"window-move", "Move the current window with the cursor keys", window_move, "winmove", M},
    {"window-size", "Size the current window with the cursor keys", window_size, "winsize", M},
    // Cursor
    {"cursor-left", "Cursor one column left", go_left, "keys-move", MM},
    {"cursor-right", "Cursor one column right", go_right, "keys-move", MM},
    {"cursor-up", "Cursor one line up", go_up, "keys-move", MM},
    {"cursor-down", "Cursor one line down", go_down, "keys-move", MM},
    {"cursor-line-start", "Cursor to the beginning of the line", go_bol, "keys-move", MM},
    {"cursor-line-end", "Cursor to the end of the line", go_eol, "keys-move", MM},
    {"cursor-page-up", "One page up", go_pgup, "keys-move", MM},
    {"cursor-page-down", "One page down", go_pgdown, "keys-move", MM},
    {"cursor-word-left", "Cursor to the previous word", go_prev_word, "keys-move", MM},
    {"cursor-word-right", "Cursor to the next word", go_next_word, "keys-move", MM},
    {"cursor-file-start", "Cursor to the first line", go_bof, "keys-move", MM},
    {"cursor-file-end", "Cursor to the last line", go_eof, "keys-move", MM},
    {"goto-line", "Go to a line by its number", prompt_go_line, "p-goto", M},
    // Editing
    {"insert-toggle", "Switch between insert and overwrite", toggle_insert, "keys-edit", MM},
    {"delete-char", "Delete the character under the cursor", del_char, "keys-edit", MM},
    {"delete-line-start", "Delete from the line start to the cursor", del_bol, "keys-edit", MM},
    {"delete-line-end", "Delete from the cursor to the line end", del_eol, "keys-edit", MM},
    {"delete-word-right", "Delete the word to the right", del_word_right, "keys-edit", MM},
    {"delete-word-left", "Delete the word to the left", del_word_left, "keys-edit", MM},
    {"delete-line", "Delete the whole line", del_line, "keys-edit", MM},
    {"undo", "Undo the last change", undo, "keys-edit", MM},
    {"redo", "Redo the change just undone", redo, "keys-edit", MM},
    {"ascii-chart", "Insert a character from the ASCII chart", ascii_chart, "chart", M},
    // Blocks
    {"block-mark-start", "Set the block's first mark at the cursor", block_start, "blocks", MM},
    {"block-mark-end", "Set the block's second mark at the cursor", block_end, "blocks", MM},
    {"block-select-all", "Mark the whole file as the block", block_select_all, "blocks", MM},
    {"goto-block-start", "Cursor to the block's first mark", go_block_start, "blocks", MM},
    {"goto-block-end", "Cursor to the block's second mark", go_block_end, "blocks", MM},
    {"block-copy", "Copy the block into the scrap", block_copy, "block-copy", MM},
    {"block-cut", "Cut the block into the scrap", block_cut, "block-cut", MM},
    {"block-paste", "Paste the scrap at the cursor", block_paste, "block-paste", MM},
    {"block-delete", "Delete the block", block_menu_delete, "block-delete", MM},
    {"block-quote", "Paste the scrap with the quote prefix", block_menu_quote, "block-quote", MM},
    {"block-adjust", "Shift the block's lines left or right", block_menu_adjust_item,
     "block-adjust", M},
    {"block-mode", "Choose stream, lines or columns", block_menu_mode_list, "block-mode", M},
    {"scrap-view", "Show the scrap in a view", block_menu_view, "block-view", M},
    {"block-read", "Read a file into the scrap", block_menu_read, "block-read", M},
    {"block-write", "Write the block to a file", block_menu_write, "block-write", M},
    // Search
    {"search-find", "Search for a text", search_start, "search-find", M},
    {"search-replace", "Search and replace", search_replace, "search-replace", M},
    {"search-next", "Find the next occurrence", search_next, "search-next", MM},
    {"search-prev", "Find the previous occurrence", search_prev, "search-prev", MM},
    {"search-direction", "Search forward or backward", search_menu_direction, "search-dir", MM},
    {"search-case", "Case sensitive search on or off", search_menu_case, "search-case", MM},
    {"search-words", "Match words only on or off", search_menu_words, "search-words", MM},
    {"search-query", "Query each replacement on or off", search_menu_query, "search-query", MM},
    {"search-regex", "Regular expressions on or off", search_menu_regex, "search-regex", MM},
    // Menus
    {"menu-file", "File menu", menu_file, "menus", M},
    {"menu-block", "Block menu", menu_block, "menus", M},
    {"menu-search", "Search menu", menu_search, "menus", M},
    {"menu-print", "Print menu", menu_print, "menus", M},
    {"menu-options", "Options menu", menu_settings, "menus", M},
    {"menu-shell", "Shell menu", menu_shell, "shell", M},
    // Options
    {"options-load", "Load settings from a file", options_load, "options", M},
    {"options-save", "Save the settings to a file", options_save, "opt-save", M},
    {"options-colors", "Change the colours", options_colors, "set-colors", M},
    {"options-editor", "Editor settings", options_editor, "set-editor", M},
    {"options-view", "View settings", options_view, "set-view", M},
    {"options-path", "Path settings", options_path, "set-path", M},
    // Printing, shell, tools
    {"print-file", "Print the current file", print_file, "print-file", M},
    {"print-block", "Print the block", block_print, "print-block", M},
    {"print-scrap", "Print the scrap", scrap_print, "print-scrap", M},
    {"print-linefeed", "Send a line feed to the printer", print_linefeed, "print-lf", M},
    {"print-formfeed", "Send a form feed to the printer", print_formfeed, "print-ff", M},
    {"shell", "Run a command processor", tov_shell, "shell", 0},
    {"shell-run", "Run the configured shell command", tov_shell_run, "shell-run", 0},
    {"error-jump", "Go to the next error of the build log", error_jump, "shell-log", MM},
    {"show-os-screen", "Show the screen from before the editor started", show_os_screen,
     "keys-fn", 0},
    {"macro-record", "Start recording a macro", macro_begin, "macros", 0},
    {"macro-stop", "End the macro recording", macro_end, "macros", 0},
    {"macro-play", "Play the recorded macro", macro_play, "macros", 0},
    {"about", "About the editor", show_version, "index", MM},
    {"help", "Help for where you are", help_command, "index", MM},
    {"command-prompt", "Run a command by its name", command_prompt, "commands", M},
};
// clang-format on

constexpr int COMMAND_COUNT = static_cast<int>(sizeof COMMANDS / sizeof COMMANDS[0]);

}  // namespace

int command_find(const char *name) {
    if (!name) return -1;
    for (int i = 0; i < COMMAND_COUNT; i++)
        if (std::strcmp(COMMANDS[i].name, name) == 0) return i;
    return -1;
}

const command_def *commands() {
    return COMMANDS;
}

int command_count() {
    return COMMAND_COUNT;
}

int command_run(int i) {
    if (i < 0 || i >= COMMAND_COUNT || !COMMANDS[i].run) return 0;
    return COMMANDS[i].run();
}

// Commands of menu items and presets --------------------------------------------------------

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
int block_menu_mode_list() {
    constexpr int MODE_LIST_POSITION = 1, MODE_LIST_WIDTH = 7;
    static constexpr help_context MODE_LIST_HELP = {HELP_SEC_BLOCK, HELP_BLOCK_MODE_LIST,
                                                    HELP_MENU_COLUMN, HELP_MENU_ROW};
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

// The whole sheet as the block: first mark at the start of the first line, second at the end
// of the last; the cursor is left at the end, as other programs leave it.
int block_select_all() {
    if (!cur_view_exists()) return 0;
    go_bof();
    go_bol();
    block_start();
    go_eof();
    go_eol();
    block_end();
    return 1;
}

// The Search menu's options: each flips its setting; the menu shows again with the new value.
int search_menu_direction() {
    return search_menu_item(4);
}
int search_menu_case() {
    return search_menu_item(5);
}
int search_menu_words() {
    return search_menu_item(6);
}
int search_menu_query() {
    return search_menu_item(7);
}
int search_menu_regex() {
    return search_menu_item(8);
}

// Help for the current context, as the help key shows it; reached from the command prompt or
// a key map, since the help key itself is caught before any command runs.
int help_command() {
    const help_context *ctx = help_context_current();
    if (ctx && ctx->section != 0) help_show(ctx);
    return 0;
}

// The editor's commands by name: one list that the key table, the key maps, the menus, the
// command prompt and the "All commands" help topic are all built from. A key or a menu item
// names a command; nothing else keeps a second list of functions in step with this one.
#pragma once
#include <cstdint>

// A command: runs on the editor thread, answers a small integer (ignored except where the menu
// or the Alt-X path reads it).
using command_fn = int (*)();

// What a command may be run from besides its keys, menu items and the command prompt.
enum : uint8_t {
    CMD_MACRO = 0x01,  // may run while a macro plays
    CMD_MOUSE = 0x02,  // may run from a mouse click
};

struct command_def {
    const char *name;         // stable lower-case name: "file-save", "cursor-up"
    const char *description;  // one line for the command prompt and the help
    command_fn run;
    const char *help_topic;  // the help topic that explains it (a topic name of the help text)
    uint8_t flags;           // CMD_*
};

// Index of a command in commands(), or -1.
int command_find(const char *name);
// The list, in the order the help and the prompt show it.
const command_def *commands();
int command_count();
// Runs command i (the row's Alt-X path aside); 0 when i is not a command.
int command_run(int i);

// Commands that are more than one call of another subsystem, defined with the list.
int file_open_view();
int block_menu_delete();
int block_menu_quote();
int block_menu_view();
int block_menu_mode_list();
int block_menu_adjust_item();
int block_select_all();
int search_menu_direction();
int search_menu_case();
int search_menu_words();
int search_menu_query();
int search_menu_regex();
int help_command();
// Alt-;: asks "Command:" and runs the command chosen (command_prompt.cc).
int command_prompt();

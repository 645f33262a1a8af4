// The key map in force: which command each key-table row runs. It starts as the built-in
// "classic" map (the key table), may switch to another preset, and takes the user's key-map
// file (~/.config/tov/keys: lines "KEY = command-name", "preset NAME", # comments). Errors in the
// file are kept with their line and reported at start-up; the rest of the file still applies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "base/msg.h"

struct key_event;

constexpr msg_id MSG_KEYMAP_UNKNOWN_KEY = {44, 100};      // "Key map: unknown key, ..."
constexpr msg_id MSG_KEYMAP_UNKNOWN_COMMAND = {44, 101};  // "Key map: unknown command, ..."
constexpr msg_id MSG_KEYMAP_BOUND_TWICE = {44, 102};      // "Key map: key bound twice, ..."
constexpr msg_id MSG_KEYMAP_BAD_LINE = {44, 103};         // "Key map: not KEY = command, ..."
constexpr msg_id MSG_KEYMAP_UNKNOWN_PRESET = {44, 104};   // "Key map: unknown preset, ..."
constexpr msg_id MSG_KEYMAP_MORE_ERRORS = {44, 105};      // "Key map: more errors in the file"
constexpr msg_id MSG_NO_SUCH_COMMAND = {44, 1};           // "No command starts with that name"

// Most errors of one file shown at start-up; the rest are counted in one more box.
constexpr int KEYMAP_ERRORS_SHOWN = 5;

struct keymap_error {
    int line;
    msg_id id;
    std::string text;  // "file:line: the line as written"
};

struct keymap_state {
    int16_t row_command[KEY_TABLE_ROWS] = {};  // command-list index per row, -1: none
    int ready = 0;                             // row_command holds a map (else: classic)
    std::string preset = "classic";
    std::vector<keymap_error> errors;  // of the last file read
};
keymap_state &keymap();
// The classic map, no errors.
void keymap_reset();

// Starts again from preset `name` ("classic", "common"): 1, or 0 when there is no such preset.
int keymap_preset(const char *name);
// Applies the lines of a key-map file; `file` names it in the errors. Answers the error count.
int keymap_apply(const std::string &text, const char *file);
// Reads and applies the file; a missing file is no error (0 errors, the map unchanged).
int keymap_load(const char *file);
// The user's key-map file: "keys" beside the user's settings file.
std::string keymap_user_file();
// One message box per error of the last file (at most KEYMAP_ERRORS_SHOWN, then a count).
void keymap_report();

// The command row `row` runs under the map in force, or -1.
int keymap_command(int row);
// Row of a key name as the help writes it ("Ctrl-S", "Alt-F7", "Shift-F2", "PgUp", "Alt-;"),
// any letter case; -1 when no row has that name.
int key_row_by_name(const std::string &name);
// The help's name of a row's key, "" when the row has none.
std::string key_row_name(int row);
// The keys that run command `command` under the map in force, ", "-separated, "" for none.
std::string keymap_keys_of(int command);
// The keys that run `command` in the built-in classic map, as keymap_keys_of writes them.
std::string keymap_classic_keys_of(int command);
// The text a help page shows for a key it names: "Alt-S" stands for the command the classic map
// gives Alt-S, "file-save" for that command. A key's name as written while its command runs from
// the same keys as in the classic map; else the keys in force, or "no key" when none runs it.
std::string keymap_help_keys(const std::string &name);
// What `ev` is to the macro recorder: the end key is one bound to macro-stop, a play key one
// bound to macro-play (MACRO_KEY_*).
int keymap_macro_key_role(const key_event *ev);
// The key word the help key is: the first key bound to "help", F1 when none is.
uint16_t keymap_help_key();

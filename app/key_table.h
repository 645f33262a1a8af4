// The key table and the dispatcher: 148 rows that bind command keys (Alt, Ctrl, function and
// cursor keys) to commands, the row rule that turns a key event into a row, and the Alt-X quit
// path. The table is the built-in key map; the key map in force (keymap.h) starts from it.
#pragma once
#include <cstdint>

#include "app/commands.h"

struct key_event;

struct key_binding {
    char key_name[10];      // printable key name ("AltQ", "sF2", "cLEFT"); empty when unused
    command_fn command;     // null while the row has no command
    char command_name[21];  // the command's name in the command list, empty when none
    uint8_t scan;           // the scan code the row names (descriptive only)
};

constexpr int KEY_TABLE_ROWS = 148;
extern const key_binding (&key_table)[KEY_TABLE_ROWS];
// The command list index of a row's built-in command, or -1.
int key_table_command(int row);

struct dispatch_state {
    uint16_t exit_armed;  // set while Alt-X runs its command the second time
    uint32_t seen_view;   // the view current after the last turn, to notice a switch
};
dispatch_state &dispatch();
void dispatch_reset();

// The row for a key word and shift state: character code + 116 with Ctrl held and a scan code
// below 0x49, else scan code - 16, both in 16 bits (so the answer may lie beyond the table).
int key_row(uint16_t key, uint16_t shift);
// What dispatch_key answers.
enum : int {
    DISPATCH_NONE = 0,   // no command for the key (or Alt-X declined)
    DISPATCH_QUIT = -1,  // the editor is to end
    DISPATCH_RAN = -2,   // a command ran
};
// Runs the command the key map in force binds to the key's row; a DISPATCH_* answer.
int dispatch_key(const key_event &ev);

// Commands of the application frame.
int tov_exit2();
int file_quit();

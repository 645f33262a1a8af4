// The key table: the built-in (classic) key map, one row per command key, indexed by the row rule
// of dispatch_key. Rows 0-116 are scan codes 0x10-0x84 (Alt+letter, function keys in their four
// forms, cursor and editing keys, Ctrl+cursor keys), rows 117-142 Ctrl-A to Ctrl-Z, rows 143-146
// Alt+arrow keys. Each row names its command; the function and the name come from the command
// list, so a row and its command cannot drift apart.
#include "app/key_table.h"

#include <cstdio>

#include "app/commands.h"

namespace {

// One row of the classic key map. Its position in KEY_ROWS is the row that key_row computes. For
// scan codes 0x10-0x84 the row is scan - 16, so AltX (0x2D) lands on row 29. Ctrl+letter is chr +
// 116, so Ctrl-A (chr 1) lands on row 117. The Alt+arrow scans 0x98, 0xA0, 0x9B and 0x9D land on
// rows 143-146.
struct key_row_def {
    // Text that names the key. Scan codes with no key of their own carry an empty name. build()
    // copies it into key_binding::key_name and cuts it to that buffer's size.
    const char *key_name;
    // The scan code of the key. The Ctrl-letter rows repeat their letter's Alt scan code (cA and
    // AltA are both 0x1E), because their row comes from the character and not from this field.
    uint8_t scan;
    // Unbound rows hold null here. command_find answers -1 for null, so build() and
    // key_table_command treat those rows the same way as a name that is not in the command list.
    const char *command;  // a name of the command list, or null
};

// clang-format off
const key_row_def KEY_ROWS[KEY_TABLE_ROWS] = {
    {"AltQ", 0x10, "file-close"},                   // 0
    {"AltW", 0x11, "window-move"},                  // 1
    {"AltE", 0x12, "error-jump"},                   // 2
    {"AltR", 0x13, nullptr},                        // 3
    {"AltT", 0x14, nullptr},                        // 4
    {"AltY", 0x15, "redo"},                         // 5
    {"AltU", 0x16, "block-cut"},                    // 6
    {"AltI", 0x17, nullptr},                        // 7
    {"AltO", 0x18, nullptr},                        // 8
    {"AltP", 0x19, "block-paste"},                  // 9
    {"", 0x1A, nullptr},                            // 10
    {"", 0x1B, nullptr},                            // 11
    {"", 0x1C, nullptr},                            // 12
    {"", 0x1D, nullptr},                            // 13
    {"AltA", 0x1E, "ascii-chart"},                  // 14
    {"AltS", 0x1F, "file-save"},                    // 15
    {"AltD", 0x20, "show-os-screen"},               // 16
    {"AltF", 0x21, "menu-file"},                    // 17
    {"AltG", 0x22, nullptr},                        // 18
    {"AltH", 0x23, nullptr},                        // 19
    {"AltJ", 0x24, nullptr},                        // 20
    {"AltK", 0x25, nullptr},                        // 21
    {"AltL", 0x26, nullptr},                        // 22
    {"Alt;", 0x27, "command-prompt"},               // 23
    {"", 0x28, nullptr},                            // 24
    {"", 0x29, nullptr},                            // 25
    {"", 0x2A, nullptr},                            // 26
    {"", 0x2B, nullptr},                            // 27
    {"AltZ", 0x2C, "undo"},                         // 28
    {"AltX", 0x2D, "quit"},                         // 29
    {"AltC", 0x2E, "block-copy"},                   // 30
    {"AltV", 0x2F, "about"},                        // 31
    {"AltB", 0x30, nullptr},                        // 32
    {"AltN", 0x31, "view-next"},                    // 33
    {"AltM", 0x32, "view-prev"},                    // 34
    {"", 0x33, nullptr},                            // 35
    {"", 0x34, nullptr},                            // 36
    {"", 0x35, nullptr},                            // 37
    {"", 0x36, nullptr},                            // 38
    {"", 0x37, nullptr},                            // 39
    {"", 0x38, nullptr},                            // 40
    {"", 0x39, nullptr},                            // 41
    {"", 0x3A, nullptr},                            // 42
    {"F1", 0x3B, "help"},                           // 43
    {"F2", 0x3C, "menu-print"},                     // 44
    {"F3", 0x3D, "menu-file"},                      // 45
    {"F4", 0x3E, "menu-options"},                   // 46
    {"F5", 0x3F, "block-mark-start"},               // 47
    {"F6", 0x40, "block-mark-end"},                 // 48
    {"F7", 0x41, "menu-block"},                     // 49
    {"F8", 0x42, "menu-search"},                    // 50
    {"F9", 0x43, nullptr},                          // 51
    {"F10", 0x44, "view-list"},                     // 52
    {"", 0x45, nullptr},                            // 53
    {"", 0x46, nullptr},                            // 54
    {"HOME", 0x47, "cursor-line-start"},            // 55
    {"UP", 0x48, "cursor-up"},                      // 56
    {"PGUP", 0x49, "cursor-page-up"},               // 57
    {"", 0x4A, nullptr},                            // 58
    {"LEFT", 0x4B, "cursor-left"},                  // 59
    {"", 0x4C, nullptr},                            // 60
    {"RIGHT", 0x4D, "cursor-right"},                // 61
    {"", 0x4E, nullptr},                            // 62
    {"END", 0x4F, "cursor-line-end"},               // 63
    {"DOWN", 0x50, "cursor-down"},                  // 64
    {"PGDN", 0x51, "cursor-page-down"},             // 65
    {"INS", 0x52, "insert-toggle"},                 // 66
    {"DEL", 0x53, "delete-char"},                   // 67
    {"sF1", 0x54, nullptr},                         // 68
    {"sF2", 0x55, "shell"},                         // 69
    {"sF3", 0x56, "shell-run"},                     // 70
    {"sF4", 0x57, "menu-shell"},                    // 71
    {"sF5", 0x58, "goto-block-start"},              // 72
    {"sF6", 0x59, "goto-block-end"},                // 73
    {"sF7", 0x5A, "macro-record"},                  // 74
    {"sF8", 0x5B, nullptr},                         // 75
    {"sF9", 0x5C, nullptr},                         // 76
    {"sF10", 0x5D, nullptr},                        // 77
    {"cF1", 0x5E, nullptr},                         // 78
    {"cF2", 0x5F, nullptr},                         // 79
    {"cF3", 0x60, nullptr},                         // 80
    {"cF4", 0x61, nullptr},                         // 81
    {"cF5", 0x62, nullptr},                         // 82
    {"cF6", 0x63, nullptr},                         // 83
    {"cF7", 0x64, "macro-play"},                    // 84
    {"cF8", 0x65, nullptr},                         // 85
    {"cF9", 0x66, nullptr},                         // 86
    {"cF10", 0x67, nullptr},                        // 87
    {"AltF1", 0x68, nullptr},                       // 88
    {"AltF2", 0x69, nullptr},                       // 89
    {"AltF3", 0x6A, nullptr},                       // 90
    {"AltF4", 0x6B, nullptr},                       // 91
    {"AltF5", 0x6C, nullptr},                       // 92
    {"AltF6", 0x6D, nullptr},                       // 93
    {"AltF7", 0x6E, "macro-stop"},                  // 94
    {"AltF8", 0x6F, nullptr},                       // 95
    {"AltF9", 0x70, nullptr},                       // 96
    {"AltF10", 0x71, nullptr},                      // 97
    {"", 0x72, nullptr},                            // 98
    {"cLEFT", 0x73, "cursor-word-left"},            // 99
    {"cRIGHT", 0x74, "cursor-word-right"},          // 100
    {"cEnd", 0x75, nullptr},                        // 101
    {"cPGDN", 0x76, "cursor-file-end"},             // 102
    {"cHome", 0x77, nullptr},                       // 103
    {"", 0x78, nullptr},                            // 104
    {"", 0x79, nullptr},                            // 105
    {"", 0x7A, nullptr},                            // 106
    {"", 0x7B, nullptr},                            // 107
    {"", 0x7C, nullptr},                            // 108
    {"", 0x7D, nullptr},                            // 109
    {"", 0x7E, nullptr},                            // 110
    {"", 0x7F, nullptr},                            // 111
    {"", 0x80, nullptr},                            // 112
    {"", 0x81, nullptr},                            // 113
    {"", 0x82, nullptr},                            // 114
    {"", 0x83, nullptr},                            // 115
    {"cPGUP", 0x84, "cursor-file-start"},           // 116
    {"cA", 0x1E, nullptr},                          // 117
    {"cB", 0x30, "delete-line-start"},              // 118
    {"cC", 0x2E, nullptr},                          // 119
    {"cD", 0x20, nullptr},                          // 120
    {"cE", 0x12, "delete-line-end"},                // 121
    {"cF", 0x21, "search-find"},                    // 122
    {"cG", 0x22, "goto-line"},                      // 123
    {"cH", 0x23, nullptr},                          // 124
    {"cI", 0x17, nullptr},                          // 125
    {"cJ", 0x24, nullptr},                          // 126
    {"cK", 0x25, nullptr},                          // 127
    {"cL", 0x26, nullptr},                          // 128
    {"cM", 0x32, "search-prev"},                    // 129
    {"cN", 0x31, "search-next"},                    // 130
    {"cO", 0x18, nullptr},                          // 131
    {"cP", 0x19, nullptr},                          // 132
    {"cQ", 0x10, "cursor-up"},                      // 133
    {"cR", 0x13, "delete-word-right"},              // 134
    {"cS", 0x1F, "file-save-all"},                  // 135
    {"cT", 0x14, "delete-word-left"},               // 136
    {"cU", 0x16, nullptr},                          // 137
    {"cV", 0x2F, nullptr},                          // 138
    {"cW", 0x11, "window-size"},                    // 139
    {"cX", 0x2D, nullptr},                          // 140
    {"cY", 0x15, "delete-line"},                    // 141
    {"cZ", 0x2C, "cursor-down"},                    // 142
    {"AltUp", 0x98, nullptr},                       // 143
    {"AltDown", 0xA0, nullptr},                     // 144
    {"AltLeft", 0x9B, nullptr},                     // 145
    {"AltRight", 0x9D, nullptr},                    // 146
    {"", 0x00, nullptr},                            // 147
};
// clang-format on

struct built_table {
    // The same KEY_TABLE_ROWS rows as KEY_ROWS and in the same order, so a row index means one key
    // in both arrays.
    key_binding rows[KEY_TABLE_ROWS];
};

// Turns the named rows into bindings. Each name is looked up once in the command list, and the row
// copies that entry's function and name, so a row cannot point at a function whose name differs.
built_table build() {
    // The value-initialisation leaves command null and command_name empty. Unbound rows keep
    // exactly that, because the loop skips them before writing either field.
    built_table t{};
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        const key_row_def &d = KEY_ROWS[r];
        key_binding &b = t.rows[r];
        // snprintf with the buffer's own size truncates an over-long name and always ends it with
        // a terminator.
        std::snprintf(b.key_name, sizeof b.key_name, "%s", d.key_name);
        b.scan = d.scan;
        // A linear search by name. Row 29 ("quit") gives the index of the "quit" row in the
        // command list, whose function is tov_exit2.
        int c = command_find(d.command);
        // A null name or an unknown one leaves the row without a command, but the row keeps its
        // key name and scan code.
        if (c < 0) continue;
        // The function is read from the list, so a row bound to "file-close" ends up with
        // file_quit.
        b.command = commands()[c].run;
        // The name copied is the list's own spelling, which equals KEY_ROWS' name, since
        // command_find matched it with strcmp.
        std::snprintf(b.command_name, sizeof b.command_name, "%s", commands()[c].name);
    }
    return t;
}

// The table is built once, when this file's statics are initialised. Later reads see the finished
// rows, and nothing here changes them afterwards.
const built_table BUILT = build();

}  // namespace

// An array reference, so users keep the row count in the type and can only read the built rows.
const key_binding (&key_table)[KEY_TABLE_ROWS] = BUILT.rows;

// The command bound to a row as an index into commands(), or -1. It resolves from KEY_ROWS by name
// on every call, not from the built bindings.
int key_table_command(int row) {
    // An out-of-range row answers -1, as does ROW_NONE (0xFFFF), the row key_row gives to extended
    // keys without a row of their own, such as F12.
    if (row < 0 || row >= KEY_TABLE_ROWS) return -1;
    // Row 23 (Alt;) gives the index of "command-prompt". The blank last row, 147, has no name and
    // gives -1.
    return command_find(KEY_ROWS[row].command);
}

// The key table: one row per command key, indexed by the row rule of dispatch_key. Rows 0-116
// are scan codes 0x10-0x84 (Alt+letter, function keys in their four forms, cursor and editing
// keys, Ctrl+cursor keys), rows 117-142 Ctrl-A to Ctrl-Z, rows 143-146 Alt+arrow keys.
#include "app/key_table.h"

#include "dialogs/prompt.h"
#include "edit/go_line.h"
#include "app/dialog_commands.h"
#include "app/menu_actions.h"
#include "edit/undo_commands.h"
#include "edit/view.h"
#include "files/files.h"
#include "block/block.h"
#include "search/search.h"
#include "tools/macro.h"
#include "tools/shell.h"

// A row's command stays null until the subsystem that carries it out is built.
// clang-format off
const key_binding key_table[KEY_TABLE_ROWS] = {
    {"AltQ", file_quit, "file_quit", 0x10},          // 0
    {"AltW", window_move, "window_move", 0x11},      // 1
    {"AltE", error_jump, "error_jump", 0x12},        // 2
    {"AltR", nullptr, "", 0x13},                     // 3
    {"AltT", nullptr, "", 0x14},                     // 4
    {"AltY", redo, "redo", 0x15},                    // 5
    {"AltU", block_cut, "block_cut", 0x16},            // 6
    {"AltI", nullptr, "", 0x17},                     // 7
    {"AltO", nullptr, "", 0x18},                     // 8
    {"AltP", block_paste, "block_paste", 0x19},          // 9
    {"", nullptr, "", 0x1A},                         // 10
    {"", nullptr, "", 0x1B},                         // 11
    {"", nullptr, "", 0x1C},                         // 12
    {"", nullptr, "", 0x1D},                         // 13
    {"AltA", ascii_chart, "ascii_chart", 0x1E},      // 14
    {"AltS", file_save, "file_save", 0x1F},          // 15
    {"AltD", show_os_screen, "show_os_screen", 0x20},  // 16
    {"AltF", menu_file, "menu_file", 0x21},          // 17
    {"AltG", nullptr, "", 0x22},                     // 18
    {"AltH", nullptr, "", 0x23},                     // 19
    {"AltJ", nullptr, "", 0x24},                     // 20
    {"AltK", nullptr, "", 0x25},                     // 21
    {"AltL", nullptr, "", 0x26},                     // 22
    {"", nullptr, "", 0x27},                         // 23
    {"", nullptr, "", 0x28},                         // 24
    {"", nullptr, "", 0x29},                         // 25
    {"", nullptr, "", 0x2A},                         // 26
    {"", nullptr, "", 0x2B},                         // 27
    {"AltZ", undo, "undo", 0x2C},                    // 28
    {"AltX", tov_exit2, "tov_exit2", 0x2D},          // 29
    {"AltC", block_copy, "block_copy", 0x2E},           // 30
    {"AltV", show_version, "show_version", 0x2F},    // 31
    {"AltB", nullptr, "", 0x30},                     // 32
    {"AltN", file_next, "file_next", 0x31},          // 33
    {"AltM", file_prev, "file_prev", 0x32},          // 34
    {"", nullptr, "", 0x33},                         // 35
    {"", nullptr, "", 0x34},                         // 36
    {"", nullptr, "", 0x35},                         // 37
    {"", nullptr, "", 0x36},                         // 38
    {"", nullptr, "", 0x37},                         // 39
    {"", nullptr, "", 0x38},                         // 40
    {"", nullptr, "", 0x39},                         // 41
    {"", nullptr, "", 0x3A},                         // 42
    {"F1", nullptr, "help", 0x3B},                   // 43
    {"F2", menu_print, "menu_print", 0x3C},             // 44
    {"F3", menu_file, "menu_file", 0x3D},            // 45
    {"F4", menu_settings, "menu_settings", 0x3E},    // 46
    {"F5", block_start, "block_start", 0x3F},            // 47
    {"F6", block_end, "block_end", 0x40},              // 48
    {"F7", menu_block, "menu_block", 0x41},          // 49
    {"F8", menu_search, "menu_search", 0x42},        // 50
    {"F9", nullptr, "", 0x43},                       // 51
    {"F10", show_files, "show_files", 0x44},         // 52
    {"", nullptr, "", 0x45},                         // 53
    {"", nullptr, "", 0x46},                         // 54
    {"HOME", go_bol, "go_bol", 0x47},                // 55
    {"UP", go_up, "go_up", 0x48},                    // 56
    {"PGUP", go_pgup, "go_pgup", 0x49},              // 57
    {"", nullptr, "", 0x4A},                         // 58
    {"LEFT", go_left, "go_left", 0x4B},              // 59
    {"", nullptr, "", 0x4C},                         // 60
    {"RIGHT", go_right, "go_right", 0x4D},           // 61
    {"", nullptr, "", 0x4E},                         // 62
    {"END", go_eol, "go_eol", 0x4F},                 // 63
    {"DOWN", go_down, "go_down", 0x50},              // 64
    {"PGDN", go_pgdown, "go_pgdown", 0x51},          // 65
    {"INS", toggle_insert, "toggle_insert", 0x52},   // 66
    {"DEL", del_char, "del_char", 0x53},             // 67
    {"sF1", nullptr, "", 0x54},                      // 68
    {"sF2", tov_shell, "tov_shell", 0x55},             // 69
    {"sF3", tov_shell_run, "tov_shell_run", 0x56},         // 70
    {"sF4", menu_shell, "menu_shell", 0x57},            // 71
    {"sF5", go_block_start, "go_block_start", 0x58},        // 72
    {"sF6", go_block_end, "go_block_end", 0x59},          // 73
    {"sF7", macro_begin, "macro_begin", 0x5A},           // 74
    {"sF8", nullptr, "", 0x5B},                      // 75
    {"sF9", nullptr, "", 0x5C},                      // 76
    {"sF10", nullptr, "", 0x5D},                     // 77
    {"cF1", nullptr, "", 0x5E},                      // 78
    {"cF2", nullptr, "", 0x5F},                      // 79
    {"cF3", nullptr, "", 0x60},                      // 80
    {"cF4", nullptr, "", 0x61},                      // 81
    {"cF5", nullptr, "", 0x62},                      // 82
    {"cF6", nullptr, "", 0x63},                      // 83
    {"cF7", macro_play, "macro_play", 0x64},            // 84
    {"cF8", nullptr, "", 0x65},                      // 85
    {"cF9", nullptr, "", 0x66},                      // 86
    {"cF10", nullptr, "", 0x67},                     // 87
    {"AltF1", nullptr, "", 0x68},                    // 88
    {"AltF2", nullptr, "", 0x69},                    // 89
    {"AltF3", nullptr, "", 0x6A},                    // 90
    {"AltF4", nullptr, "", 0x6B},                    // 91
    {"AltF5", nullptr, "", 0x6C},                    // 92
    {"AltF6", nullptr, "", 0x6D},                    // 93
    {"AltF7", macro_end, "macro_end", 0x6E},           // 94
    {"AltF8", nullptr, "", 0x6F},                    // 95
    {"AltF9", nullptr, "", 0x70},                    // 96
    {"AltF10", nullptr, "", 0x71},                   // 97
    {"", nullptr, "", 0x72},                         // 98
    {"cLEFT", go_prev_word, "go_prev_word", 0x73},   // 99
    {"cRIGHT", go_next_word, "go_next_word", 0x74},  // 100
    {"cEnd", nullptr, "", 0x75},                     // 101
    {"cPGDN", go_eof, "go_eof", 0x76},               // 102
    {"cHome", nullptr, "", 0x77},                    // 103
    {"", nullptr, "", 0x78},                         // 104
    {"", nullptr, "", 0x79},                         // 105
    {"", nullptr, "", 0x7A},                         // 106
    {"", nullptr, "", 0x7B},                         // 107
    {"", nullptr, "", 0x7C},                         // 108
    {"", nullptr, "", 0x7D},                         // 109
    {"", nullptr, "", 0x7E},                         // 110
    {"", nullptr, "", 0x7F},                         // 111
    {"", nullptr, "", 0x80},                         // 112
    {"", nullptr, "", 0x81},                         // 113
    {"", nullptr, "", 0x82},                         // 114
    {"", nullptr, "", 0x83},                         // 115
    {"cPGUP", go_bof, "go_bof", 0x84},               // 116
    {"cA", nullptr, "", 0x1E},                       // 117
    {"cB", del_bol, "del_bol", 0x30},                // 118
    {"cC", nullptr, "", 0x2E},                       // 119
    {"cD", nullptr, "", 0x20},                       // 120
    {"cE", del_eol, "del_eol", 0x12},                // 121
    {"cF", search_start, "search_start", 0x21},           // 122
    {"cG", prompt_go_line, "prompt_go_line", 0x22},  // 123
    {"cH", nullptr, "", 0x23},                       // 124
    {"cI", nullptr, "", 0x17},                       // 125
    {"cJ", nullptr, "", 0x24},                       // 126
    {"cK", nullptr, "", 0x25},                       // 127
    {"cL", nullptr, "", 0x26},                       // 128
    {"cM", search_prev, "search_prev", 0x32},            // 129
    {"cN", search_next, "search_next", 0x31},            // 130
    {"cO", nullptr, "", 0x18},                       // 131
    {"cP", nullptr, "", 0x19},                       // 132
    {"cQ", go_up, "go_up", 0x10},                    // 133
    {"cR", del_word_right, "del_word_right", 0x13},  // 134
    {"cS", file_save_all, "file_save_all", 0x1F},    // 135
    {"cT", del_word_left, "del_word_left", 0x14},    // 136
    {"cU", nullptr, "", 0x16},                       // 137
    {"cV", nullptr, "", 0x2F},                       // 138
    {"cW", window_size, "window_size", 0x11},        // 139
    {"cX", nullptr, "", 0x2D},                       // 140
    {"cY", del_line, "del_line", 0x15},              // 141
    {"cZ", go_down, "go_down", 0x2C},                // 142
    {"AltUp", nullptr, "", 0x98},                    // 143
    {"AltDown", nullptr, "", 0xA0},                  // 144
    {"AltLeft", nullptr, "", 0x9B},                  // 145
    {"AltRight", nullptr, "", 0x9D},                 // 146
    {"", nullptr, "", 0x00},                         // 147
};
// clang-format on

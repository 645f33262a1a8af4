// The dispatcher: turns a fresh command key event into a key-table row, runs the command the key
// map in force binds to that row, and carries the quit path, which runs tov_exit2 a second time
// armed to ask about unsaved files.
#include <cstring>

#include "app/key_table.h"
#include "app/keymap.h"
#include "app/startup.h"
#include "base/key_queue.h"
#include "base/key_words.h"

namespace {

dispatch_state ds;

constexpr int ROW_NONE = 0xFFFF;  // beyond the table: no command
constexpr int ROW_CTRL_BASE = 116;

// Extended keys (F11, F12, Ctrl+Up, Alt+arrows ...) have scan codes above the last row of the
// scan-code part. Only the Alt+arrow keys have rows of their own; the others have no row, so a
// key like F12 never reaches a Ctrl-letter command by accident.
int key_row_extended(uint8_t scan) {
    switch (scan) {
        case 0x98:
            return 143;
        case 0xA0:
            return 144;
        case 0x9B:
            return 145;
        case 0x9D:
            return 146;
        default:
            return ROW_NONE;
    }
}

}  // namespace

dispatch_state &dispatch() {
    return ds;
}
void dispatch_reset() {
    ds = dispatch_state{};
}

int key_row(uint16_t key, uint16_t shift) {
    uint8_t chr = key & 0xFF;
    uint8_t scan = key >> 8;
    if ((shift & SHIFT_ANY_CTRL) && scan < 0x49) return chr + ROW_CTRL_BASE;
    if (scan > 0x84) return key_row_extended(scan);
    return static_cast<uint16_t>(scan - 16);
}

int dispatch_key(const key_event &ev) {
    int row = key_row(ev.key, ev.shift);
    int cmd = keymap_command(row);
    if (cmd < 0 || !commands()[cmd].run) return DISPATCH_NONE;
    command_fn run = commands()[cmd].run;
    int answer = DISPATCH_RAN;
    run();
    // The quit command, from whichever key the map binds it to, runs a second time armed: the
    // first, unarmed run does nothing.
    if (run == tov_exit2) {
        ds.exit_armed = 1;
        int second = run();
        if (second == 1) return DISPATCH_QUIT;
        ds.exit_armed = 0;
        answer = second;
    }
    return answer;
}

int tov_exit2() {
    if (!ds.exit_armed) return 0;
    return quit_check() ? 1 : 0;
}

int file_quit() {
    close_current();
    return 0;
}

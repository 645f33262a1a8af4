// Inside the console: the cell buffers both backends share and the table of operations a
// backend provides. console.cc keeps the buffers; console_term.cc and console_mem.cc show them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cell.h"

constexpr con_cell CON_BLANK = 0x0020;  // a blank on black: the cell of a cleared screen

struct con_cells {
    int rows, cols;
    std::vector<con_cell> lvb;    // the logical video buffer the screen layer draws into
    std::vector<con_cell> shown;  // what the screen is to show: shown spans and whole writes
    std::vector<con_cell> front;  // what the terminal shows now (as of the last flush)
    int front_valid;              // 0: the terminal's contents are unknown; repaint every cell
    int cursor_row, cursor_col;   // where a flush leaves the terminal's cursor; -1: anywhere
};

struct con_backend {
    // Makes the terminal show `c.shown` (c.front tells what it shows now); then front = shown.
    int (*present)(con_cells &c);  // 0: not now (another screen is showing)
    // Gives the terminal back. Must be async-signal-safe for the terminal backend.
    void (*close)();
    void (*show_user)(int user);
    void (*suspend)();
    void (*resume)();
    // Answers 1 when the terminal changed size or came back from a stop, with the size now.
    int (*poll_resize)(int *rows, int *cols);
    void (*beep)();
    // Sends a control string that changes nothing on the screen (a clipboard store).
    void (*control)(const char *data, size_t len);
    // Takes the terminal back after another program or screen had it: 0 when all was as the
    // editor needs, else the number of things put back. Null: nothing can have changed.
    int (*take_back)();
};

extern const con_backend CON_TERMINAL;
extern const con_backend CON_MEMORY;

// Installs `backend` with a screen of the given size and colour flag (console.cc).
void con_attach(const con_backend *backend, int rows, int cols, int colour);
// The shared cells, for the backends.
con_cells &con_cells_now();

// Put each backend's own state back to its start values (con_reset calls them).
void con_term_reset();
void con_mem_reset();

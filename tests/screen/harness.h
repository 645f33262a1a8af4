// The whole editor in process: start-up, main loop and shutdown run on a thread of their own over
// the memory console and a scripted keyboard, while the test sends keys, waits until the editor
// waits for the next one, and reads the cells the terminal shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cell.h"

// Every subsystem back to its start values, in test mode (the console and screen layer are the
// caller's).
void harness_reset_all();
// Ends an editor started on the memory console: views, strips and keys, the screen layer and
// console, then the text store.
void harness_stop_all();

struct editor_run {
    // Resets every subsystem, opens a memory console of rows x cols and starts the editor with
    // the argument words `args` (the program name is added in front).
    void start(const std::vector<std::string> &args, int rows = 25, int cols = 80);
    void key(uint16_t key_word, uint16_t shift = 0);
    // A key with the previous key's time stamp: not fresh, as within a paste.
    void key_same_time(uint16_t key_word, uint16_t shift = 0);
    // Printable text as keystrokes (letters, digits, blank).
    void type(const std::string &text);
    // Keys by name, as the end-to-end tests write them ("ab<Enter>x", "<C-Left>", "<F2>"): each
    // key's terminal bytes go through the key decoder, and what it decodes is scripted.
    void keys(const std::string &names);
    // Returns once the editor has read every key sent and waits for the next.
    void wait_idle();
    // What the terminal shows: one row as text, one cell (attribute x 256 + character).
    std::string row(int r) const;
    con_cell cell(int r, int c) const;
    // The first row that shows `text` anywhere in it, or -1; whether any row does.
    int find_row(const std::string &text) const;
    bool shows(const std::string &text) const { return find_row(text) >= 0; }
    // Waits for the run to end (ending the script when it does not); answers its exit status.
    // Gives the console back either way.
    int finish();
    ~editor_run();

    std::vector<std::string> words;
    std::vector<char *> argv;
    int rows = 25, cols = 80;
    bool running = false;
};

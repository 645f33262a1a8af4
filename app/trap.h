// The trap path and the critical report: what the editor does when it is trapped (access
// violation, Control-Break, kill request, hang-up), and the short report on standard output.
#pragma once
#include <string>

// Prints the report: "A critical error occurred!", the support line and the text (with the code
// after three blanks when it is not 0). While the console is open the report is kept and printed
// by critical_flush once the terminal has been given back. A null text prints nothing.
void critical_report(const char *text, int code);
// A line for standard error, kept like a report while the console is open.
void critical_defer_stderr(const std::string &line);
// Prints what was kept, in order.
void critical_flush();
// The report's lines for a text and code (each ends with a line feed).
std::string critical_text(const char *text, int code);

// The trap path from the key reader, for a trap kind of platform/trap.h: shows the trap window,
// waits for a key unless the terminal is gone, and jumps back to the entry. Returns only when no
// entry is waiting for the jump.
void trap_run(int kind);
// At the entry after the jump: shows the trap window if that has not happened yet, gives up the
// handlers and reports. Answers the run's exit status.
int trap_after_jump();
// Draws the trap window for `kind` and waits up to `wait_ms` for one key (0: no wait, as for a
// terminal that is gone); then hides it.
void trap_window_run(int kind, long wait_ms);

struct trap_path_state {
    int shown;           // the trap window has been shown for the current trap
    int in_trap;         // the trap path runs: further trap events only end its wait
    int rescued;         // the changed sheets have been written for the current trap
    int rescue_count;    // how many files that rescue wrote
    size_t rescue_from;  // where the rescue's lines begin in `kept`
    std::string kept;    // reports kept until the console is closed, with their stream
    std::string kept_err;
};
trap_path_state &trap_path();
void trap_path_reset();

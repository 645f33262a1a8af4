// Traps: the signals that end the editor in an orderly way, caught on the editor thread. An
// access violation (SIGSEGV, SIGBUS) or a signal that arrives while the editor is busy jumps back
// to the innermost guard; a signal that arrives while the editor waits for a key is handed to
// the key reader as KBD_EVENT_TRAP instead, so the wait ends normally.
#pragma once
#include <cstdint>

enum : int {
    TRAP_NONE = 0,
    TRAP_ACCESS = 1,  // memory access violation (or another fault: SIGFPE, SIGILL, SIGSYS)
    TRAP_BREAK = 2,   // Control-Break: SIGINT or SIGQUIT from outside
    TRAP_KILL = 3,    // a request to end from outside: SIGTERM, SIGQUIT, and every other
                      // signal that ends a program
    TRAP_HANGUP = 4,  // the terminal hung up (SIGHUP) or went away
    TRAP_ABORT = 5,   // SIGABRT: the program aborted itself (a failed check inside it)
};

// What the last trap was: its kind, the signal number, the exception number the report shows
// and the faulting instruction address (access violations only).
struct trap_record {
    int kind;
    int signo;
    uint32_t number;
    uint64_t address;
};

// Installs the handlers for the editor thread (the calling thread); answers 1, or 0 when they
// cannot be installed. trap_uninstall puts the previous actions back.
int trap_install();
void trap_uninstall();
// Runs body(arg) with a jump point armed; answers what body answers, or -1 when a trap jumped
// back out of it. Only one guard is armed at a time.
int trap_guard(int (*body)(void *), void *arg);
// Jumps back to the armed guard, which then answers -1; without an armed guard it returns.
void trap_jump();
// The key reader tells the handlers whether the editor thread is blocked waiting for a key.
void trap_set_waiting(int waiting);
// The record of the last trap; trap_note sets it for traps that are not signals (and for tests:
// TRAP_KILL notes SIGTERM, TRAP_BREAK SIGINT; a noted hang-up is a terminal gone, no signal).
const trap_record &trap_last();
void trap_note(int kind);
// The signal's short name ("SIGTERM"), or "signal N" for one without a name.
const char *trap_signal_name(int signo);
// The exit status of a program that a signal asked to end: 128 + its number; a terminal that
// went away without a signal counts as SIGHUP.
int trap_signal_status(int signo);
// Puts everything back to the start values (handlers are uninstalled).
void trap_reset();

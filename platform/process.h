// The process around the editor: environment variables, the current directory, the program's
// own path, searching a file along a list of directories, and how the process ends.
#pragma once
#include <cstdint>

// The variable's value, or null when it is not set.
const char *proc_getenv(const char *name);
// The current directory with a trailing '/' into out (size bytes); 1, or 0 with the library's
// error text in err (errsize bytes) when it cannot be read or does not fit.
int proc_cwd(char *out, int size, char *err, int errsize);
// The program's real path (/proc/self/exe) into out; 1, or 0 when it cannot be read.
int proc_self_path(char *out, int size);
// 1 when the regular file can be opened for reading.
int proc_readable(const char *path);
// Looks for `name` in each directory of the ':'-separated list `dirs` (empty entries mean the
// current directory); with `cwd_first` the current directory is tried before the list. Writes
// the first readable match into out and answers 1, else 0.
int proc_search_dirs(const char *dirs, const char *name, int cwd_first, char *out, int size);
// Ends the process at once, without running anything more (abnormal end).
[[noreturn]] void proc_abort(int status);
// From here on the keys that make the terminal send signals (Ctrl-C, Ctrl-\, Ctrl-Z) no longer
// reach the process: called as the terminal is given back at the end, so a key typed in the
// last moments of the exit cannot turn a finished run into one killed by a signal.
void proc_ignore_terminal_signals();
// While a child program has the terminal it is out of raw mode, and Ctrl-C and Ctrl-\ typed
// there signal the editor too: they are ignored from before the terminal is handed over until
// after it is back in raw mode (hold, then release), so a key typed as the child ends cannot
// reach the editor as a Control-Break.
void proc_hold_break_signals();
void proc_release_break_signals();

// Runs the user's command processor ($SHELL, else /bin/sh) on the terminal and waits until it
// has ended; the editor ignores SIGINT and SIGQUIT meanwhile, the child gets them back. An empty
// command runs it interactively; otherwise the command runs and the shell then stays interactive
// until the user leaves it. The shell and the `banner` line before it go to the terminal itself
// (standard output when there is none), so they show even when the editor's output is
// redirected. Answers 1 when the shell ran, 0 when it could not be started (reason in *err).
int proc_run_shell(const char *command, const char *banner, int *err);
// The print spooler: a pipe into the first of `lp` or `lpr` found along PATH. 0 with the pipe's
// write end in *fd, or ENOENT when neither exists (the errno of the start otherwise).
int proc_spooler_open(uint32_t *fd);
// Closes the pipe and waits for the spooler: 0, or EIO when it failed. Its first line of output
// (a job number, or why it failed) goes to `said` when given (size bytes, empty when silent).
// While the spooler has not ended, `stalled` (when set) is asked every few milliseconds with
// how long the wait has lasted; a non-zero answer ends the spooler as proc_spooler_stop does and
// gives ECANCELED.
int proc_spooler_close(uint32_t fd, char *said = nullptr, int size = 0,
                       int (*stalled)(long waited_ms) = nullptr);
// Gives up a print: closes the pipe, ends the spooler and all it started (a polite request, then
// a kill when it does not go within a moment) and waits until it is gone.
void proc_spooler_stop(uint32_t fd);

// Bytes of physical memory of the machine; 0 when the system does not say.
uint64_t proc_physical_memory();

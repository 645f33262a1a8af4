// The shell and the build loop: Shift-F2 hands the terminal to the user's shell, Shift-F3 runs
// the shell command (saving first and loading LOG.TXT afterwards as the Shell menu says), and
// Alt-E in the log goes to the file and line of a compiler's error.
#pragma once
#include <cstdint>
#include <string>

struct shell_state {
    // Runs the command processor; the platform's own unless a test puts a recorder here.
    int (*run)(const char *command, const char *banner, int *err);
    int16_t menu_sel = 0;  // the Shell menu's highlighted item
    // The log line the last Alt-E went to: the next one starts after it.
    struct error_place {
        uint32_t log = 0;  // the log's view
        int64_t row = -1;
    };
    error_place last_error = {};
};
shell_state &shell();
void shell_reset();

// The banner the shell's screen shows first.
extern const char SHELL_BANNER[];

// `name` quoted for the shell so that it stays one word and never runs anything: single quotes
// around it, an embedded quote as '\'', and "./" in front of a relative name that begins with
// '-' so that a command never takes it for an option.
std::string shell_quote(const char *name);
// The command line from the shell command: %% gives %, %n the file name quoted for the shell,
// % with any other character gives nothing, a lone % at the end is dropped.
std::string shell_expand(const char *command, const char *file_name);

// Runs the command processor with `command` (empty: interactively), showing the user's screen
// when show_screen is 1: 1 when it ran, 0 after a start failure (reported).
int shell_exec(const char *command, int show_screen);
// Shift-F2, Shift-F3, Shift-F4.
int tov_shell();
int tov_shell_run();
int menu_shell();

// A reference at the start of a compiler's message line: `file:line:`, `file:line:column:`,
// `file(line)`, `file(line,column)` or Python's `File "x.py", line N`: 1 with the parts filled in
// (column 0 when the line has none), else 0.
struct error_ref {
    std::string file;
    long line = 0;
    long column = 0;
};
int parse_error_line(const char *text, int len, error_ref *out);
// Alt-E, from any view: the next error reference of the open log LOG.TXT (from the log's cursor
// line, past the one the last Alt-E went to) is opened: its file in a view of its own with the
// cursor on that line and column.
int error_jump();

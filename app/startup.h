// Start-up, main loop and shutdown: the process-wide state of the application frame, the argument
// words of the TOV variable and the command line, the settings and help file searches, the main
// loop and the quit check.
#pragma once
#include <cstdint>

struct key_event;

constexpr int PATH_BUF = 256;

struct app_state {
    char prog_path[PATH_BUF];  // the program's own path
    char help_base[PATH_BUF];  // the name the default help file name is derived from
    uint16_t settings_loaded;  // a settings file has been loaded
    int test_mode;             // in-process tests: a vanished keyboard ends the run quietly
    // +N[:C] waiting for the next file of the command line (line 0: none); -1 is the last line.
    long pending_line;
    long pending_col;
};

app_state &app();
void app_reset();

// One argument word (file name, file:N[:C], #n, +N[:C], -, &NAME, -option); `depth` counts
// &NAME expansions.
void arg_word(const char *word, int depth);
// The blank-separated words of environment variable `name`, each as an argument word.
void arg_env_words(const char *name, int depth);
// The deepest &NAME expansion followed; deeper words are ignored.
constexpr int ARG_MAX_DEPTH = 8;

// The settings file search and the help file search of start-up.
void settings_search();
void help_search();
// The help file name derived from `base`: its directory and base name with the extension hlp.
void help_derive(const char *base, char *out);
// The support-file name rule: `name` as written when it is readable, else with its last
// component in lower case when that is readable; answers 1 and sets out, or 0.
int support_file_find(const char *name, char *out);

// Exit statuses of a run.
enum : int {
    APP_EXIT_OK = 0,      // the user quit
    APP_EXIT_FAILED = 1,  // trapped, or could not start
    APP_EXIT_GONE = 2,    // test mode only: the scripted keyboard ran dry
};
// Start-up steps 4 to 17 and the main loop (inside the trap guard).
int startup_run(int argc, char **argv);

// Start-up steps, main loop and shutdown on an open console with the screen layer running.
// Answers the exit status: 0 after a normal end, non-zero after a trap.
int app_run(int argc, char **argv);
// Runs until Alt-X or the menu's "Quit".
void main_loop();
// One turn of the main loop for a key already read: Esc to the menu bar, command keys to the
// dispatcher, other characters typed, inside one undo step (a macro's keys join the step of the
// key that started the playing: from_macro says a macro was playing before the key was read).
// 1 when the loop is to end. Test fixtures drive the editor through this same step.
int main_step(const key_event &ev, int from_macro);
// ask_save for every view from the front of the ring: 1 when all passed, 0 when one cancelled.
int quit_check();
// ask_save for the current view, then closes it; an empty view takes the last one's place.
int close_current();

// Copies standard input, before the terminal is taken, into an unnamed temporary file that the
// word "-" loads as a new unnamed sheet (`implicit`: a pipe, loaded first even without the word).
// 0 with the reason on standard error when it could not be read or kept.
int stdin_save(int implicit);
// The command-line word that names a position: "+N" or "+N:C" (bare "+": the last line).
// 1 with *line (from 1; -1 the last) and *col (from 1; 0 none), else 0.
int parse_plus_word(const char *word, long *line, long *col);
// "name:N" or "name:N:C" as compilers and grep print them: 1 with the name, line and column.
int parse_name_position(const char *word, char *name, int size, long *line, long *col);

// The whole program on the terminal: console, screen, run, and the report afterwards.
int tov_main(int argc, char **argv);

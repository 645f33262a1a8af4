// The program's entry: the two informational options, then the whole editor on the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/startup.h"

#ifndef TOV_VERSION
#define TOV_VERSION "0"
#endif

namespace {

const char USAGE[] =
    "usage: tov [options] [+N[:C]] [file[:N[:C]] ...]\n"
    "  file     open the file in a view of its own\n"
    "  +N file  open the file with the cursor on line N (+N:C: and column C; +: the last line)\n"
    "  file:N   the same, as compilers and grep print it (file:N:C with a column), when no\n"
    "           file of that whole name exists\n"
    "  -        read standard input into a new unnamed sheet (a pipe is read without it:\n"
    "           cmd | tov); the keys still come from the terminal\n"
    "  -R       open the files named after it read-only: saving one over its own file is\n"
    "           refused; Save As under another name saves a copy that is then writable\n"
    "  #n       move the cursor of the current view to line n\n"
    "  &NAME    read more argument words from environment variable NAME\n"
    "  -Gfile   load a settings file\n"
    "  -gfile   load a settings file unless one was loaded already\n"
    "  -Pname   derive the help file name from name\n"
    "  -eext    default extension for file names without one\n"
    "  --       every word after this one is a file name\n"
    "The variable TOV holds argument words read before the command line.\n"
    "Settings are read from tov.ini in the current directory, then TOV.INI along PATH,\n"
    "beside the program, and last $XDG_CONFIG_HOME/tov/tov.ini (~/.config/tov/tov.ini);\n"
    "F4 Save with no settings file loaded offers that last name.\n";

// Writes an informational text; a text that could not be written is an error (exit 1), as a
// full disk or a closed pipe should not pass for success.
int print_info(const char *text) {
    errno = 0;
    bool ok = std::fputs(text, stdout) >= 0;
    ok = std::fflush(stdout) == 0 && ok;
    if (ok && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "tov: error writing to standard output: %s\n",
                 errno ? std::strerror(errno) : "write failed");
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    // --help and --version answer at once, whatever other words come with them; words after
    // "--" are file names, never options.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            char line[64];
            std::snprintf(line, sizeof line, "tov %s\n", TOV_VERSION);
            return print_info(line);
        }
        if (std::strcmp(argv[i], "--help") == 0) return print_info(USAGE);
    }
    // Standard input is read now, while the terminal is as the shell left it (Ctrl-C still
    // stops a pipe that never ends): for the word "-", or when it is a pipe.
    bool dash = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        dash = dash || std::strcmp(argv[i], "-") == 0;
    struct stat st;
    bool piped = !dash && fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
    if ((dash || piped) && !stdin_save(piped)) return 1;
    return tov_main(argc, argv);
}

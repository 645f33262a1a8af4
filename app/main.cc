// The program's entry: the two informational options, then the whole editor on the terminal.
#include <cstdio>
#include <cstring>

#include "app/startup.h"

#ifndef TOV_VERSION
#define TOV_VERSION "0"
#endif

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tov %s\n", TOV_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: tov [options] [#line] [file ...]\n"
            "  file     open the file in a view of its own\n"
            "  #n       move the cursor of the current view to line n\n"
            "  &NAME    read more argument words from environment variable NAME\n"
            "  -Gfile   load a settings file\n"
            "  -gfile   load a settings file unless one was loaded already\n"
            "  -Pname   derive the help file name from name\n"
            "  -eext    default extension for file names without one\n"
            "The variable TOV holds argument words read before the command line.\n"
            "Settings are read from tov.ini in the current directory, then TOV.INI along PATH,\n"
            "beside the program, and last $XDG_CONFIG_HOME/tov/tov.ini (~/.config/tov/tov.ini);\n"
            "F4 Save with no settings file loaded offers that last name.\n");
        return 0;
    }
    return tov_main(argc, argv);
}

// Where the help file is found when help is asked for: the help file setting first, then
// "TOV.HLP" along PATH and HELP, beside the program, in the installed data directory, and in
// the data directory relative to the program (an installed tree that was moved as a whole).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "help/help.h"
#include "platform/process.h"
#include "base/settings.h"

#ifndef TOV_DATADIR
#define TOV_DATADIR "/usr/local/share/tov"
#endif

namespace {

constexpr char HELP_NAME[] = "TOV.HLP";

int found(const std::string &name, char *out, int size) {
    if (name.empty() || static_cast<int>(name.size()) >= size || !proc_readable(name.c_str()))
        return 0;
    std::snprintf(out, static_cast<size_t>(size), "%s", name.c_str());
    return 1;
}

std::string lower(const char *s) {
    std::string r(s);
    for (char &c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

int along(const char *var, char *out, int size) {
    const char *dirs = proc_getenv(var);
    if (!dirs || !*dirs) return 0;
    return proc_search_dirs(dirs, HELP_NAME, 0, out, size) ||
           proc_search_dirs(dirs, lower(HELP_NAME).c_str(), 0, out, size);
}

}  // namespace

const char *help_last_place() {
    return TOV_DATADIR "/tov.hlp";
}

int help_file_find(char *out, int size) {
    if (found(settings.help_file, out, size) || along("PATH", out, size) ||
        along("HELP", out, size))
        return 1;
    char self[256];
    if (proc_self_path(self, sizeof self)) {
        std::string dir(self);
        dir.resize(dir.rfind('/') + 1);
        if (found(dir + "tov.hlp", out, size)) return 1;
        if (found(TOV_DATADIR "/tov.hlp", out, size)) return 1;
        return found(dir + "../share/tov/tov.hlp", out, size);
    }
    return found(TOV_DATADIR "/tov.hlp", out, size);
}

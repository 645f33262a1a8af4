// The searches of start-up for the program's own support files: the settings file (current
// directory, PATH, beside the program) and the help file (current directory, beside the program,
// PATH, HELP, the installed data directory). Names are tried as written, then in lower case.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/startup_settings.h"
#include "base/file_names.h"
#include "platform/process.h"

#ifndef TOV_DATADIR
#define TOV_DATADIR "/usr/local/share/tov"
#endif

namespace {

std::string last_lower(const char *name) {
    std::string s(name);
    size_t slash = s.rfind('/');
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < s.size(); ++i)
        s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

void set_out(char *out, const std::string &name) {
    std::snprintf(out, PATH_BUF, "%s", name.c_str());
}

void set_help_file(const std::string &name) {
    std::snprintf(startup_help_file(), startup_help_file_size(), "%s", name.c_str());
}

// Searches `name` along a ':'-separated list, as written and then in lower case.
int search_list(const char *dirs, const char *name, int cwd_first, char *out) {
    if (proc_search_dirs(dirs, name, cwd_first, out, PATH_BUF)) return 1;
    return proc_search_dirs(dirs, last_lower(name).c_str(), cwd_first, out, PATH_BUF);
}

std::string dir_part(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? std::string(path, slash + 1) : std::string();
}

}  // namespace

int support_file_find(const char *name, char *out) {
    if (proc_readable(name)) {
        set_out(out, name);
        return 1;
    }
    std::string lower = last_lower(name);
    if (!proc_readable(lower.c_str())) return 0;
    set_out(out, lower);
    return 1;
}

void help_derive(const char *base, char *out) {
    std::string dir = dir_part(base);
    std::string file(base + dir.size());
    size_t dot = file.rfind('.');
    if (dot != std::string::npos) file.resize(dot);
    std::string name = dir + file + ".HLP";
    char found[PATH_BUF];
    set_out(out,
            support_file_find(name.c_str(), found) ? std::string(found) : last_lower(name.c_str()));
}

void settings_search() {
    app_state &as = app();
    as.settings_loaded = 0;
    if (startup_settings_load_found("tov.ini") == 1) {
        as.settings_loaded = 1;
        return;
    }
    char found[PATH_BUF];
    if (search_list(proc_getenv("PATH"), "TOV.INI", 0, found)) {
        as.settings_loaded = startup_settings_load_found(found) == 1;
        return;
    }
    std::string beside = dir_part(as.prog_path) + "TOV.INI";
    if (support_file_find(beside.c_str(), found)) {
        as.settings_loaded = startup_settings_load_found(found) == 1;
        return;
    }
    // Last, where Linux programs keep their settings: $XDG_CONFIG_HOME/tov/tov.ini, by default
    // ~/.config/tov/tov.ini.
    char user[PATH_BUF];
    startup_user_settings_name(user, PATH_BUF);
    if (user[0]) as.settings_loaded = startup_settings_load_quietly(user) == 1;
}

void help_search() {
    app_state &as = app();
    char found[PATH_BUF];
    if (proc_readable("tov.hlp")) {
        set_help_file(std::string(names().work_dir) + "tov.hlp");
        return;
    }
    char derived[PATH_BUF];
    help_derive(as.prog_path, derived);
    if (proc_readable(derived)) {
        set_help_file(derived);
        return;
    }
    if (search_list(proc_getenv("PATH"), "TOV.HLP", 1, found) ||
        search_list(proc_getenv("HELP"), "TOV.HLP", 0, found) ||
        support_file_find(TOV_DATADIR "/tov.hlp", found)) {
        set_help_file(found);
    }
}

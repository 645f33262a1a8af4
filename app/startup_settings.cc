// The settings that start-up reads and writes, taken from the settings record and the screen
// layer's colour tables.
#include "app/startup_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "base/msg.h"
#include "base/settings.h"
#include "dialogs/message.h"
#include "platform/file.h"
#include "screen/screen.h"
#include "settings/options.h"

namespace {
// The last settings file start-up opened that was refused or corrected, for the report.
char pending_name[256];
int pending_verdict = -1;
// What a settings file the user did not choose was not allowed to set, for the report.
std::string pending_untrusted;

// The directory a file is in, as the system resolves it ("" when it cannot be resolved).
std::string real_dir(const char *file) {
    char real[4096];
    if (pfile_real(file, real, sizeof real) != 0) return "";
    std::string r(real);
    size_t slash = r.rfind('/');
    return slash == std::string::npos ? "" : r.substr(0, slash);
}

// 1 when the file lies in the user's own settings folder (~/.config/tov or $XDG_CONFIG_HOME/tov).
int in_user_folder(const char *file) {
    char user[4096];
    options_user_settings_name(user, sizeof user);
    if (!user[0]) return 0;
    std::string mine = real_dir(user);
    return !mine.empty() && mine == real_dir(file);
}

// Puts a text field back to its value from before the load; names it in `kept` when the file
// wanted another value.
void keep_field(char *field, const char *before, size_t size, const char *what, std::string &kept) {
    if (std::memcmp(field, before, size) == 0) return;
    std::memcpy(field, before, size);
    kept += kept.empty() ? what : std::string(", ") + what;
}
}  // namespace

int startup_settings_load_found(const char *name) {
    settings_block before = settings;
    std::string earlier = pending_untrusted;
    int r = startup_settings_load_quietly(name);
    pending_untrusted = earlier;
    if (settings_st.verdict != SETTINGS_TAKEN || in_user_folder(name)) return r;
    // A settings file found in the current folder (a cloned project, say), along PATH or beside
    // the program was not chosen by the user: it may not choose the command Shift-F3 runs, nor
    // where printing and backup copies write.
    std::string kept;
    keep_field(settings.shell_command, before.shell_command, sizeof before.shell_command,
               "shell command", kept);
    keep_field(settings.printer_file, before.printer_file, sizeof before.printer_file,
               "printer file", kept);
    keep_field(settings.backup_spec, before.backup_spec, sizeof before.backup_spec,
               "backup file spec", kept);
    if (!kept.empty()) pending_untrusted = "Not taken from " + std::string(name) + ": " + kept;
    return r;
}

int startup_settings_load_quietly(const char *name) {
    // Before the keyboard runs no box can wait for its key: a file that is there but cannot be
    // read (a ~/.config made by another user) is reported once the editor is up.
    if (access(name, R_OK) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            pending_verdict = SETTINGS_NOT_OPENED;
            std::snprintf(pending_name, sizeof pending_name, "%s", name);
        }
        return 0;
    }
    return startup_settings_load(name);
}

int startup_settings_load(const char *name) {
    settings_screen_size(video.rows, video.cols);
    int r = settings_load(name);
    const settings_state &st = settings_st;
    // A file the user chose replaces whatever a found one was not allowed to set.
    if (st.verdict == SETTINGS_TAKEN) pending_untrusted.clear();
    if (st.verdict == SETTINGS_NOT_OURS || st.verdict == SETTINGS_BAD_SIZE ||
        (st.verdict == SETTINGS_TAKEN && st.fixed)) {
        pending_verdict = st.verdict;
        std::snprintf(pending_name, sizeof pending_name, "%s", name);
    }
    return r;
}

void startup_user_settings_name(char *out, int size) {
    options_user_settings_name(out, size);
}

void startup_settings_report() {
    if (!pending_untrusted.empty()) {
        status_message(pending_untrusted.c_str());
        pending_untrusted.clear();
    }
    int v = pending_verdict;
    pending_verdict = -1;
    if (v < 0) return;
    int code = v == SETTINGS_NOT_OPENED ? 1 : v == SETTINGS_NOT_OURS ? 2 : v == SETTINGS_BAD_SIZE ? 3 : 4;
    show_msg(11, code, MSG_SPACE_CONTINUE, pending_name);
}

char *startup_help_file() {
    return settings.help_file;
}

int startup_help_file_size() {
    return static_cast<int>(sizeof(settings.help_file));
}

void startup_set_def_ext(const char *ext) {
    // Up to three characters; a shorter text leaves zero bytes behind it.
    std::memset(settings.def_ext, 0, sizeof(settings.def_ext));
    for (int i = 0; i < 3 && ext[i]; ++i) settings.def_ext[i] = ext[i];
}

const char *startup_def_ext() {
    return settings.def_ext;
}

int startup_numlock_on() {
    return settings.numlock_on;
}

int startup_colour_display() {
    return video.colour_display;
}

void startup_use_mono_colours() {
    screen_use_mono_colours();
}

// The settings that start-up reads and writes, taken from the settings record and the screen
// layer's colour tables.
#include "app/startup_settings.h"

#include <cstdio>
#include <cstring>

#include "base/msg.h"
#include "base/settings.h"
#include "screen/screen.h"
#include "settings/options.h"

namespace {
// The last settings file start-up opened that was refused or corrected, for the report.
char pending_name[256];
int pending_verdict = -1;
}  // namespace

int startup_settings_load(const char *name) {
    settings_screen_size(video.rows, video.cols);
    int r = settings_load(name);
    const settings_state &st = settings_st;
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
    int v = pending_verdict;
    pending_verdict = -1;
    if (v < 0) return;
    int code = v == SETTINGS_NOT_OURS ? 2 : v == SETTINGS_BAD_SIZE ? 3 : 4;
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

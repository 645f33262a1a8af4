// The settings that start-up reads and writes, taken from the settings record and the screen
// layer's colour tables.
#include "app/startup_settings.h"

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "screen/screen.h"

int startup_settings_load(const char *name) {
    return settings_load(name);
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

// The few settings that start-up reads and writes: the settings file loader, the help file
// name, the default extension and the NumLock setting.
#pragma once

int startup_settings_load(const char *name);
// The same for the user's own settings file during start-up: an absent file is passed over, one
// that cannot be read is reported by startup_settings_report, after the keyboard starts.
int startup_settings_load_quietly(const char *name);
// The same for a settings file start-up found by itself (not named on the command line and not
// in the user's own settings folder): the shell command, printer file and backup file spec stay
// as they were, and the report says what was not taken.
int startup_settings_load_found(const char *name);
// The help file name of the settings record and its buffer size.
char *startup_help_file();
int startup_help_file_size();
// Sets the default extension: the first three characters, zero bytes after a shorter text.
void startup_set_def_ext(const char *ext);
const char *startup_def_ext();
int startup_numlock_on();
// 1 for a colour display; on a monochrome one start-up replaces the colours.
int startup_colour_display();
void startup_use_mono_colours();
// The user's settings file: $XDG_CONFIG_HOME/tov/tov.ini or ~/.config/tov/tov.ini.
void startup_user_settings_name(char *out, int size);
// After start-up: tells the user about a settings file that was refused or had values corrected.
void startup_settings_report();

// The Options menu's dialogs: the Editor, View, Path and Colors lists with their value slots, the
// colour editor and picker, and the "Load" and "Save" items for settings files. Each list comes
// back after every choice until Esc; every change is made in memory at once and reaches the disk
// only through "Save".
#pragma once
#include <cstdint>

struct text_window;

// Items of the Options > Editor list.
constexpr int OPTIONS_EDITOR_ITEMS = 19;

struct options_state {
    // The remembered selection of each list, kept for the whole run.
    int16_t sel_editor = 0, sel_view = 0, sel_path = 0, sel_colors = 0, sel_sets = 0, sel_roles = 0;
    // The item texts, value slots rewritten before each showing.
    char editor_text[OPTIONS_EDITOR_ITEMS][20] = {};
    char view_text[5][20] = {};  // the last: the syntax colouring switch
    int16_t sel_syntax = 0;      // the Syntax colours list
};
options_state &options();
void options_reset();

// The Options pull-down's items. Load and Save end the Options list (the menu closes); the
// dialogs bring it back.
int options_load();
int options_save();
int options_editor();
int options_view();
int options_path();
int options_colors();

// Edits six role bytes in place with a sample of them; Esc keeps them as they are, "Restore"
// puts back those the editor opened with.
void colour_editor(uint8_t roles[6]);
// Picks one attribute from the grid of 256: 1 and *attr changed on Enter, 0 and *attr unchanged
// on Esc.
int colour_picker(uint8_t *attr);

// The name "Save" offers when no settings file was loaded or saved in this run:
// $XDG_CONFIG_HOME/tov/tov.ini, or ~/.config/tov/tov.ini. Empty when neither variable is set.
void options_user_settings_name(char *out, int size);
// Why settings_load of `name` failed, for the user: "NAME: reason" into out.
void settings_load_failure(const char *name, char *out, int size);

// Operations of other subsystems that the application frame calls before those subsystems exist.
// Each is defined in pending.cc with the least behaviour; the subsystem that brings the real one
// deletes the placeholder here and in pending.cc.
#pragma once
#include <cstdint>

#include "app/files.h"  // ask_save, open_file

struct key_event;

// The help context: a section and topic of the help file and where the help window goes.
struct help_context {
    int16_t section;
    int16_t topic;
    int16_t column;
    int16_t row;
};

// Menus (screen/): the menu bar; answers 1 when "Quit" was chosen.
int menu_run();
// Help (help/): the help key and the current help context.
void help_install(uint16_t key);
const help_context *help_context_set(const help_context *ctx);

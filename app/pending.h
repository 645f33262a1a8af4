// Operations of other subsystems that the application frame calls before those subsystems exist.
// Each is defined in pending.cc with the least behaviour; the subsystem that brings the real one
// deletes the placeholder here and in pending.cc.
#pragma once
#include <cstdint>

#include "app/files.h"  // ask_save, open_file

struct key_event;

#include "help/help.h"  // help_context, help_install, help_context_set

// Menus (screen/): the menu bar; answers 1 when "Quit" was chosen.
int menu_run();
// Scrap stack (block/): pushes a new scrap sheet.
int scrap_push();
// Macros (tools/): playback and recording inside get_key_event.
int macro_is_playing();
int macro_is_recording();
void macro_next_key(key_event *out);
void macro_record_key(const key_event *ev);

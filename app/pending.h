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

// Scrap stack (block/): pushes a new scrap sheet.
int scrap_push();
// Help (help/): the help key and the current help context.
void help_install(uint16_t key);
const help_context *help_context_set(const help_context *ctx);
// Macros (tools/): playback and recording inside get_key_event.
int macro_is_playing();
int macro_is_recording();
void macro_next_key(key_event *out);
void macro_record_key(const key_event *ev);

// Operations of other subsystems that the application frame calls before those subsystems exist.
// Each is defined in pending.cc with the least behaviour; the subsystem that brings the real one
// deletes the placeholder here and in pending.cc.
#pragma once
#include <cstdint>

#include "base/help_context.h"
#include "files/files.h"  // ask_save, open_file

struct key_event;

// Scrap stack (block/): pushes a new scrap sheet.
int scrap_push();
// Macros (tools/): playback and recording inside get_key_event, handed to the key queue by
// tov_install_seams (app/reset.cc).
int macro_is_playing();
int macro_is_recording();
void macro_next_key(key_event *out);
void macro_record_key(const key_event *ev);

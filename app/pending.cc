// Placeholders for operations of subsystems not built yet, each with the least behaviour that
// lets the application frame run: no views, no sheets, no menus. Each goes when its subsystem
// brings the real operation.
#include "app/pending.h"

#include "base/key_queue.h"

// Replaced by the scrap stack.
int scrap_push() {
    return 1;
}
// Replaced by the macros: never playing, never recording.
int macro_is_playing() {
    return 0;
}
// Replaced by the macros.
int macro_is_recording() {
    return 0;
}
// Replaced by the macros.
void macro_next_key(key_event *) {}
// Replaced by the macros.
void macro_record_key(const key_event *) {}

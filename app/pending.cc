// Placeholders for operations of subsystems not built yet, each with the least behaviour that
// lets the application frame run: no views, no sheets, no menus. Each goes when its subsystem
// brings the real operation.
#include "app/pending.h"

#include "app/key_queue.h"

// Replaced by the menus: the menu bar closes at once without "Quit".
int menu_run() {
    return 0;
}
// Replaced by the help viewer.
void help_install(uint16_t) {}
// Replaced by the help viewer.
const help_context *help_context_set(const help_context *) {
    return nullptr;
}

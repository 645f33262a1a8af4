// The trap window: yellow on red over the screen, naming what trapped the editor, and waiting
// for the key that lets the entry end the program.
#include <cinttypes>
#include <cstdio>

#include "app/trap.h"
#include "base/key_queue.h"
#include "platform/console.h"
#include "platform/trap.h"
#include "screen/window.h"

namespace {

constexpr uint8_t TRAP_ATTR = 0x4E;

void trap_window_texts(text_window *w, int kind) {
    const trap_record &rec = trap_last();
    char buf[48];
    switch (kind) {
        case TRAP_ACCESS:
            win_puts(w, 2, 2, "memory access violation! ");
            std::snprintf(buf, sizeof(buf), "trap number 0X%" PRIX32 " ", rec.number);
            win_puts(w, 3, 2, buf);
            std::snprintf(buf, sizeof(buf), "   EIP = %8.8" PRIX64, rec.address);
            win_puts(w, 4, 2, buf);
            break;
        case TRAP_BREAK:
            win_puts(w, 2, 2, "Control-Break  Detected ");
            break;
        case TRAP_KILL:
        case TRAP_HANGUP:
            win_puts(w, 2, 2, "DosKillProcess Detected ");
            break;
        default:
            break;
    }
}

}  // namespace

void trap_window_run(int kind, int wait) {
    text_window w;
    win_init(&w, screen_root, 10, con_cols() - 20, 10, 10);
    win_fill(&w, 0, 9, 0, con_cols() - 21, static_cast<uint16_t>(0x20 | TRAP_ATTR << 8));
    win_frame(&w, 1, TRAP_ATTR);
    win_puts(&w, 8, 2, "Press Any Key to exit ");
    trap_window_texts(&w, kind);
    win_show(&w);
    con_flush();
    if (wait) get_key();
    win_destroy(&w);
}

// The trap window: yellow on red over the screen, naming what stopped the editor, where the
// unsaved changes went and how to report it, and waiting a while for the key that lets the
// program end.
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
    char buf[64];
    switch (kind) {
        case TRAP_ACCESS:
            win_puts(w, 2, 2, "memory access violation! ");
            std::snprintf(buf, sizeof(buf), "%s at instruction 0x%" PRIx64 " ",
                          trap_signal_name(rec.signo), rec.address);
            win_puts(w, 3, 2, buf);
            break;
        case TRAP_ABORT:
            win_puts(w, 2, 2, "The editor stopped on a failed check (SIGABRT) ");
            break;
        case TRAP_BREAK:
            win_puts(w, 2, 2, "Control-Break  Detected ");
            break;
        default:
            break;
    }
    const trap_path_state &tp = trap_path();
    if (!tp.rescued) return;
    if (tp.rescue_count > 0)
        win_puts(w, 5, 2, "Unsaved changes went to NAME.save files, listed at exit.");
    else
        win_puts(w, 5, 2, "There were no unsaved changes.");
    win_puts(w, 6, 2, "To report this, include the output of: tov --version");
}

}  // namespace

void trap_window_run(int kind, long wait_ms) {
    text_window w;
    win_init(&w, screen_root, 10, con_cols() - 20, 10, 10);
    win_fill(&w, 0, 9, 0, con_cols() - 21, static_cast<uint16_t>(0x20 | TRAP_ATTR << 8));
    win_frame(&w, 1, TRAP_ATTR);
    win_puts(&w, 8, 2, "Press Any Key to exit ");
    trap_window_texts(&w, kind);
    win_show(&w);
    con_flush();
    if (wait_ms > 0) get_key_within(wait_ms);
    win_destroy(&w);
}

// The transient message, shown on the bottom row until the next key (which still acts), and the
// information line, shown until taken away. Both windows are made on first use.
#include "dialogs/message.h"

#include "base/key_queue.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr uint8_t MESSAGE_BIT = 0x10;
constexpr uint16_t INFO_FILL = 0x7120;

message_state ms;

// The message's key hook: the message goes at the first key, which then goes on its way.
uint16_t message_hook(uint16_t key) {
    if (ms.message) win_hide(ms.message);
    key_hook_fn prev = ms.prev_hook;
    key_queue().key_hook = prev;
    ms.prev_hook = nullptr;
    return prev ? prev(key) : 1;
}

text_window *bottom_window(int rows) {
    int cols = video.cols - 4;
    if (cols < 1) cols = 1;
    return win_new(screen_root, rows, cols, video.rows - 1, 2);
}

}  // namespace

message_state &message() {
    return ms;
}

void message_reset() {
    if (ms.message) win_destroy(ms.message);
    if (ms.info) win_destroy(ms.info);
    if (key_queue().key_hook == message_hook) key_queue().key_hook = ms.prev_hook;
    ms = message_state{};
}

void status_message(const char *text) {
    key_queue_state &q = key_queue();
    if (!text) {
        if (q.key_hook == message_hook) {
            q.key_hook = ms.prev_hook;
            ms.prev_hook = nullptr;
        }
        if (ms.message) win_hide(ms.message);
        return;
    }
    if (!ms.message) ms.message = bottom_window(2);
    text_window *w = ms.message;
    uint8_t attr = colour_attr(SLOT_STATUS, ROLE_A) | MESSAGE_BIT;
    win_fill(w, 0, w->rows - 1, 0, w->cols - 1, static_cast<uint16_t>(0x20 | attr << 8));
    win_puts(w, 0, 5, text);
    win_show(w);
    if (q.key_hook != message_hook) {
        ms.prev_hook = q.key_hook;
        q.key_hook = message_hook;
    }
}

void info_line(const char *text) {
    if (!text) {
        if (ms.info) win_hide(ms.info);
        return;
    }
    if (!ms.info) ms.info = bottom_window(1);
    win_fill(ms.info, 0, 0, 0, ms.info->cols - 1, INFO_FILL);
    win_puts(ms.info, 0, 3, text);
    win_show(ms.info);
}

// After a terminal resize the two bottom windows belong on the new bottom row, as wide as the
// new screen allows; what they show stays.
void status_fit_screen() {
    for (text_window *w : {ms.message, ms.info}) {
        if (!w) continue;
        int cols = video.cols - 4 < 1 ? 1 : video.cols - 4;
        if (w->cols != cols) win_resize(w, 2, cols, w->fill_cell);
        int top = w->rect.top, row = video.rows - 1 < 0 ? 0 : video.rows - 1;
        if (top < row) win_move(w, WIN_DOWN, row - top);
        if (top > row) win_move(w, WIN_UP, top - row);
    }
}

// The message box, the file error box and the assertion box: modal red windows over everything,
// built, answered and destroyed within one call.
#include "dialogs/msg_box.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "platform/console.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr int MSG_ROWS = 7;
constexpr int MSG_COLS = 60;
constexpr int FILE_ERR_COLS = 61;
constexpr int TEXT_MAX = 58;  // a longer text shows its last 58 characters
constexpr int REDBOX = 2;     // colour slot of message boxes

const char *const KEY_LABELS[] = {"SPACE-continue", "ESC-abort", "RETURN-retry",
                                  "ESC-cancel",     "Y-yes",     "N-no"};

const char *msg_tail(const char *text) {
    if (!text) return "";
    size_t n = std::strlen(text);
    return n > TEXT_MAX ? text + (n - TEXT_MAX) : text;
}

// A box of `cols` columns centred on the screen: blanks and a double frame in the redbox colour,
// the key row in its second role.
void msg_frame(text_window *w, int cols) {
    uint8_t attr_a = colour_table[REDBOX][0];
    uint8_t attr_b = colour_table[REDBOX][1];
    win_init(w, screen_root, MSG_ROWS, cols, (con_rows() - MSG_ROWS) / 2, (con_cols() - cols) / 2);
    win_fill(w, 0, MSG_ROWS - 1, 0, cols - 1, static_cast<uint16_t>(0x20 | attr_a << 8));
    win_frame(w, FRAME_DOUBLE, attr_a);
    win_set_attr(w, 5, 1, attr_b, cols - 2);
    win_show(w);
}

void msg_number(text_window *w, int row, int col, int n) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%d", n);
    win_puts(w, row, col, buf);
}

// Labels of the key set on row 5, one blank apart; then the key that answers.
int msg_keys_and_wait(text_window *w, int keys) {
    int col = 2;
    for (int bit = 0; bit < 6; ++bit) {
        if (!(keys & (1 << bit))) continue;
        win_puts(w, 5, col, KEY_LABELS[bit]);
        col += static_cast<int>(std::strlen(KEY_LABELS[bit])) + 1;
    }
    for (;;) {
        int answer = msg_answer(keys, get_key());
        if (answer) return answer;
    }
}

}  // namespace

int msg_box_show(int group, int code, int keys, const char *text) {
    text_window w;
    msg_frame(&w, MSG_COLS);
    win_puts(&w, 2, 1, msg_tail(text));
    win_puts(&w, 1, 2, msg_severity(code));
    msg_number(&w, 1, 11, group);
    msg_number(&w, 1, 16, code);
    const msg_row *row = find_msg(group, code);
    if (row->line1) win_puts(&w, 3, 1, row->line1);
    if (row->line2) win_puts(&w, 4, 1, row->line2);
    int answer = msg_keys_and_wait(&w, keys);
    win_destroy(&w);
    return answer;
}

int msg_box_file_error(int locus, int err_class, int code, int keys, const char *name) {
    text_window w;
    msg_frame(&w, FILE_ERR_COLS);
    win_puts(&w, 2, 2, "File: ");
    win_puts(&w, 2, 10, msg_tail(name));
    con_beep();
    win_puts(&w, 1, 2, "ERROR:  Locus");
    msg_number(&w, 1, 18, locus);
    win_puts(&w, 1, 20, " Class:");
    msg_number(&w, 1, 28, err_class);
    // The system's own explanation of the error number.
    win_wrap_text(&w, 3, 2, std::strerror(code));
    int answer = msg_keys_and_wait(&w, keys);
    win_destroy(&w);
    return answer;
}

void msg_box_assert(const char *text, const char *source, int line) {
    uint8_t attr = default_colours[REDBOX][0];
    text_window w;
    win_init(&w, screen_root, 4, 60, 10, 10);
    win_fill(&w, 0, 3, 0, 59, static_cast<uint16_t>(0x20 | attr << 8));
    win_frame(&w, FRAME_DOUBLE, attr);
    win_puts(&w, 0, 2, "Assert Fails!");
    win_puts(&w, 1, 1, source);
    msg_number(&w, 1, 15, line);
    win_puts(&w, 2, 1, text);
    win_show(&w);
    if (get_key() == KEY_ESC) {
        // An abnormal end: the terminal is given back, nothing else runs.
        con_close();
        proc_abort(3);
    }
    win_destroy(&w);
}

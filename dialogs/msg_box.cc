// The message box, the file error box and the assertion box: modal red windows over everything,
// built, answered and destroyed within one call.
#include "dialogs/msg_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "platform/console.h"
#include "platform/keyboard.h"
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
                                  "ESC-cancel",     "Y-yes",     "N-no",
                                  "A-append"};
constexpr int KEY_LABEL_COUNT = 7;

// The end of a text that must fit `max` columns: a long path keeps its file's name in view.
const char *msg_tail(const char *text, size_t max = TEXT_MAX) {
    if (!text) return "";
    size_t n = std::strlen(text);
    return n > max ? text + (n - max) : text;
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

// A click on a key label answers what that label says (its bit of the key set): the label
// under the pointer is read back from the box's cells, so every layout (the full box, a small
// one) answers the same. 0 elsewhere.
int msg_click_answer(const text_window *w, int keys) {
    const kbd_mouse_info &m = key_mouse();
    if (m.kind != MOUSE_PRESS || m.button != MOUSE_BTN_LEFT) return 0;
    int r = m.row - w->rect.top, c = m.col - w->rect.left;
    if (r < 0 || r >= w->rows || c < 0 || c >= w->cols) return 0;
    auto ch = [&](int col) {
        con_cell cell = win_cell_at(w, r, col);
        return cell_is_code(cell) ? 0 : static_cast<int>(cell & 0xFF);
    };
    auto in_word = [&](int col) { return ch(col) > ' ' && ch(col) < 0x7F; };
    if (!in_word(c)) return 0;
    int a = c;
    while (a > 0 && in_word(a - 1)) --a;
    std::string word;
    for (int i = a; i < w->cols && in_word(i); ++i) word += static_cast<char>(ch(i));
    for (int i = 0; i < KEY_LABEL_COUNT; ++i)
        if (word == KEY_LABELS[i]) return keys & (1 << i);
    return 0;
}

// The key that answers a box's key set, typed or clicked on its label in box `w`; meanwhile F1
// explains message boxes and their keys.
int msg_wait_answer(int keys, const text_window *w) {
    static constexpr help_context BOX_HELP = {HELP_SEC_MENU, HELP_MESSAGE_BOX, HELP_CENTRED,
                                              HELP_CENTRED};
    const help_context *before = help_context_set(&BOX_HELP);
    int answer = 0;
    while (!answer) {
        uint16_t key = get_typed_key();
        answer = key == KBD_MOUSE ? msg_click_answer(w, keys) : msg_answer(keys, key);
    }
    help_context_set(before);
    return answer;
}

// Labels of the key set on row 5, one blank apart; then the key that answers.
int msg_keys_and_wait(text_window *w, int keys) {
    int col = 2;
    for (int bit = 0; bit < KEY_LABEL_COUNT; ++bit) {
        if (!(keys & (1 << bit))) continue;
        win_puts(w, 5, col, KEY_LABELS[bit]);
        col += static_cast<int>(std::strlen(KEY_LABELS[bit])) + 1;
    }
    return msg_wait_answer(keys, w);
}

// ---- A box for a screen too small for the full one ----

// What a box says, most important last to go: header, caller's text, message lines.
struct box_words {
    std::string header;
    std::string text;               // a file name or an argument: its end matters most
    std::vector<std::string> body;  // the message's own lines
};

// Text split at blanks into rows of at most `width`; a word longer than a row is split.
void wrap_into(const std::string &line, int width, std::vector<std::string> *rows) {
    std::string row;
    size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        std::string word = line.substr(pos, end - pos);
        pos = end;
        while (static_cast<int>(word.size()) > width) {
            if (!row.empty()) rows->push_back(row), row.clear();
            rows->push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (word.empty()) continue;
        if (!row.empty() && static_cast<int>(row.size() + 1 + word.size()) > width)
            rows->push_back(row), row.clear();
        row += row.empty() ? word : " " + word;
    }
    if (!row.empty()) rows->push_back(row);
}

// A line too long for its row shown by its end, with a mark where the front was cut.
std::string shorten_front(const std::string &text, int width) {
    if (static_cast<int>(text.size()) <= width) return text;
    if (width <= 3) return text.substr(text.size() - width);
    return "..." + text.substr(text.size() - (width - 3));
}

// The key labels of the set in rows of at most `width`, whole labels only.
std::vector<std::string> key_rows(int keys, int width) {
    std::vector<std::string> rows;
    std::string row;
    for (int bit = 0; bit < KEY_LABEL_COUNT; ++bit) {
        if (!(keys & (1 << bit))) continue;
        std::string label = KEY_LABELS[bit];
        if (!row.empty() && static_cast<int>(row.size() + 1 + label.size()) > width)
            rows.push_back(row), row.clear();
        row += row.empty() ? label : " " + label;
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

// The box as wide as the screen allows (at most `cols`), its message lines wrapped and its
// key labels on as many rows as they need. When rows are short, the header goes first, then
// the frame's top and bottom, then the caller's text; message lines that still do not fit
// end in a mark. The keys are always shown whole.
int msg_small_box(const box_words &words, int cols, int keys) {
    int width = std::min(cols, con_cols());
    int inner = width - 2;
    std::vector<std::string> body;
    for (const std::string &line : words.body) wrap_into(line, inner, &body);
    std::vector<std::string> key_lines = key_rows(keys, inner);
    int screen_rows = con_rows();
    bool header = !words.header.empty(), text = !words.text.empty(), frame = true;
    auto needed = [&] {
        return (frame ? 2 : 0) + (header ? 1 : 0) + (text ? 1 : 0) +
               static_cast<int>(body.size() + key_lines.size());
    };
    if (needed() > screen_rows) header = false;
    if (needed() > screen_rows) frame = false;
    if (needed() > screen_rows) text = false;
    if (needed() > screen_rows) {
        int room = std::max(0, screen_rows - static_cast<int>(key_lines.size()));
        body.resize(static_cast<size_t>(room));
        if (!body.empty()) {
            std::string &last = body.back();
            if (static_cast<int>(last.size()) > inner - 3) last.resize(std::max(0, inner - 3));
            last += "...";
        }
    }
    int rows = needed();
    uint8_t attr_a = colour_table[REDBOX][0];
    uint8_t attr_b = colour_table[REDBOX][1];
    text_window w;
    win_init(&w, screen_root, rows, width, std::max(0, (screen_rows - rows) / 2),
             (con_cols() - width) / 2);
    win_fill(&w, 0, rows - 1, 0, width - 1, static_cast<uint16_t>(0x20 | attr_a << 8));
    if (frame) win_frame(&w, FRAME_DOUBLE, attr_a);
    int row = frame ? 1 : 0;
    if (header) win_puts(&w, row++, 1, shorten_front(words.header, inner).c_str());
    if (text) win_puts(&w, row++, 1, shorten_front(words.text, inner).c_str());
    for (const std::string &line : body) win_puts(&w, row++, 1, line.c_str());
    for (const std::string &line : key_lines) {
        win_set_attr(&w, row, 1, attr_b, inner);
        win_puts(&w, row++, 1, line.c_str());
    }
    win_show(&w);
    int answer = msg_wait_answer(keys, &w);
    win_destroy(&w);
    return answer;
}

bool msg_fits(int cols) {
    return con_cols() <= 0 || (con_cols() >= cols && con_rows() >= MSG_ROWS);
}

}  // namespace

int msg_box_show(int group, int code, int keys, const char *text) {
    if (!msg_fits(MSG_COLS)) {
        const msg_row *row = find_msg(group, code);
        box_words words;
        words.header = std::string(msg_severity(code)) + " " + std::to_string(group) + " " +
                       std::to_string(code);
        words.text = text ? text : "";
        if (row->line1) words.body.emplace_back(row->line1);
        if (row->line2) words.body.emplace_back(row->line2);
        return msg_small_box(words, MSG_COLS, keys);
    }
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
    if (!msg_fits(FILE_ERR_COLS)) {
        con_beep();
        box_words words;
        words.header =
            "ERROR:  Locus " + std::to_string(locus) + " Class: " + std::to_string(err_class);
        words.text = std::string("File: ") + (name ? name : "");
        words.body.emplace_back(std::strerror(code));
        return msg_small_box(words, FILE_ERR_COLS, keys);
    }
    text_window w;
    msg_frame(&w, FILE_ERR_COLS);
    win_puts(&w, 2, 2, "File: ");
    win_puts(&w, 2, 10, msg_tail(name, FILE_ERR_COLS - 11));  // from column 10 to the frame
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
    if (get_typed_key() == KEY_ESC) {
        // An abnormal end: the terminal is given back, nothing else runs.
        con_close();
        proc_abort(3);
    }
    win_destroy(&w);
}

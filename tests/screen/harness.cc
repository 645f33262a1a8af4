// The in-process editor for screen tests: every subsystem reset, the memory console, scripted
// keys, and app_run on its own thread so the test can look at the screen while the editor waits.
#include "tests/screen/harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>

#include "app/key_table.h"
#include "app/menu_actions.h"
#include "app/reset.h"
#include "app/startup.h"
#include "app/trap.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "block/block.h"
#include "dialogs/ascii_box.h"
#include "dialogs/message.h"
#include "dialogs/pick_list.h"
#include "edit/status.h"
#include "edit/view.h"
#include "help/help.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/semaphore.h"
#include "platform/trap.h"
#include "screen/screen.h"
#include "tests/common/key_names.h"
#include "text/page_heap.h"
#include "text/sheet.h"
#include "tools/macro.h"

namespace {

// The one run in flight: the editor thread reads it, the test thread waits on `done`.
struct harness_state {
    editor_run *run = nullptr;
    std::atomic<int> done{0};
    int status = -1;
};
harness_state hs;

constexpr unsigned EDITOR_STACK_BYTES = 8u << 20;

void harness_editor_thread() {
    editor_run *r = hs.run;
    hs.status = app_run(static_cast<int>(r->argv.size()) - 1, r->argv.data());
    hs.done = 1;
}

// US-layout scan codes of the printable keys the tests type.
uint16_t harness_key_word(char ch) {
    const char *rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
    if (ch == ' ') return 0x3920;
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            if (rows[r][i] == lower)
                return static_cast<uint16_t>((first_scan[r] + i) << 8 | static_cast<uint8_t>(ch));
        }
    }
    return static_cast<uint8_t>(ch);
}

}  // namespace

void harness_reset_all() {
    tov_reset_all();
    app().test_mode = 1;
}

void editor_run::start(const std::vector<std::string> &args, int r, int c) {
    harness_reset_all();
    rows = r;
    cols = c;
    words.assign(1, "tov");
    words.insert(words.end(), args.begin(), args.end());
    argv.clear();
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ASSERT_EQ(con_open_memory(rows, cols), 1);
    screen_init();
    kbd_use_script();
    hs.run = this;
    hs.done = 0;
    hs.status = -1;
    running = true;
    ASSERT_EQ(thread_start(harness_editor_thread, EDITOR_STACK_BYTES), 1);
}

void editor_run::key(uint16_t key_word, uint16_t shift) {
    kbd_script_add(key_word, shift, 0);
}

void editor_run::key_same_time(uint16_t key_word, uint16_t shift) {
    kbd_script_add(key_word, shift, 1);
}

void editor_run::type(const std::string &text) {
    for (char ch : text)
        key(harness_key_word(ch), std::isupper(static_cast<unsigned char>(ch)) ? 2 : 0);
}

void editor_run::keys(const std::string &names) {
    // Each key is decided before the next arrives, as a user types: a lone Esc stays Esc.
    key_decoder kd;
    kd_init(&kd, KD_ESC_DELAY_DEFAULT);
    uint32_t t = 0;
    for (const std::string &piece : key_name_pieces(names)) {
        for (char byte : piece) kd_feed(&kd, static_cast<uint8_t>(byte), t);
        t += 1000;
        kd_tick(&kd, t);
        kbd_key_info info;
        while (kd_next(&kd, &info))
            key(static_cast<uint16_t>(info.scan << 8 | info.chr), info.shift);
    }
}

void editor_run::wait_idle() {
    // Idle: the editor waits for the keyboard with nothing queued or held, seen three times 15 ms
    // apart (every put wakes it at once), so keys still in the script have been read.
    int calm = 0;
    for (int i = 0; i < 2000 && calm < 3 && !hs.done; ++i) {
        key_queue_state &q = key_queue();
        // Keys the keyboard still holds (a paste crossing in runs) are on their way too.
        calm = (q.editor_waiting && q.pending == 0 && !kbd_more_coming()) ? calm + 1 : 0;
        sys_sleep(15);
    }
}

std::string editor_run::row(int r) const {
    const con_cell *cells = con_mem_visible();
    std::string text;
    for (int c = 0; c < cols; ++c) text += static_cast<char>(cells[r * cols + c] & 0xFF);
    return text;
}

int editor_run::find_row(const std::string &text) const {
    for (int r = 0; r < rows; ++r)
        if (row(r).find(text) != std::string::npos) return r;
    return -1;
}

con_cell editor_run::cell(int r, int c) const {
    return con_mem_visible()[r * cols + c];
}

int editor_run::finish() {
    if (!running) return hs.status;
    wait_idle();       // the run has ended, or waits for keys no test will send
    kbd_script_end();  // ends the keyboard thread, and the run if it still waits
    for (int i = 0; i < 1000 && !hs.done; ++i) sys_sleep(10);
    running = false;
    if (!hs.done) return -1;
    key_queue_reset();
    // A run that ended by a jump left the windows of the frames it skipped in the screen's
    // lists: only a normal end takes the screen layer down; the next start builds it anew.
    // As the program's own end does: the views go before the screen they are drawn on.
    if (hs.status == APP_EXIT_OK) {
        views_reset();
        screen_done();
    }
    con_close();
    return hs.status;
}

editor_run::~editor_run() {
    finish();
}

void harness_stop_all() {
    views_reset();
    status_state_reset();
    message_reset();
    key_queue_reset();
    screen_done();
    con_close();
    sheet_reset();
    heap_reset();
}

// The keyboard: kbd_char_in over the terminal (through the key decoder, with poll() for the Esc
// pause) or over a script of keys for tests; events posted by signal handlers through a
// self-pipe; NumLock kept by the layer. All state lives in `kb`.
#include "platform/keyboard.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/console_encode.h"
#include "platform/key_decoder.h"
#include "platform/keyboard_tty.h"
#include "platform/semaphore.h"

namespace {

enum { KBD_NO_SOURCE, KBD_TERMINAL, KBD_SCRIPT };
constexpr int KBD_AGAIN = -1;  // a pass of the reader found nothing yet; look again

struct kbd_state {
    int source = KBD_NO_SOURCE;
    int tty_fd = -1;  // the console's terminal (not owned: the console keeps it open)
    int gone = 0;     // a read of the terminal failed or hit its end: no more keys from it
    key_decoder decoder{};
    // KBD_NUMLOCK or 0; or-ed into every key's shift state. Set by the editor thread (the
    // Options dialog), read by the thread that reads keys.
    std::atomic<uint16_t> numlock{0};
    uint32_t last_out_time = 0;  // time of the last key kbd_char_in handed out
    std::mutex script_lock;      // guards the three script fields: the test thread adds keys
    std::deque<kbd_key_info> script;
    std::deque<kbd_mouse_info> script_mouse;  // reports of the script's KBD_MOUSE keys
    kbd_mouse_info last_mouse{};              // the report of the mouse key handed out last
    int script_ended = 0;
    uint32_t script_time = 0;
    // The self-pipe: 16-bit words, 0 only wakes the reader, anything else is an event. Created
    // once for the process and kept across resets (a signal handler may be writing to it).
    std::atomic<int> wake_read{-1};
    std::atomic<int> wake_write{-1};
    // Words written to the self-pipe since the reader last looked: a key decoded from the last
    // read is handed out without a system call on the pipe when nothing was posted.
    std::atomic<int> posted{0};
    std::atomic<int> more{0};  // what kbd_more_coming answers
};

kbd_state kb;

void kbd_open_pipe() {
    if (kb.wake_read.load() >= 0) return;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    kb.wake_write.store(fds[1]);
    kb.wake_read.store(fds[0]);
}

// Async-signal-safe: one write of two bytes, which a pipe never splits.
void kbd_write_word(uint16_t word) {
    int fd = kb.wake_write.load();
    if (fd < 0) return;
    int saved = errno;
    ssize_t n = write(fd, &word, sizeof word);
    (void)n;  // a full pipe already holds a wake-up
    kb.posted.fetch_add(1);
    errno = saved;
}

// Takes the first event from the self-pipe, skipping plain wake-ups. Unless `force` is set the
// pipe is read only when something was posted since the last look. A word may be left behind
// after the event taken, so the next call looks again.
int kbd_take_event(uint16_t *event, int force = 0) {
    int fd = kb.wake_read.load();
    if (fd < 0) return 0;
    if (kb.posted.exchange(0) == 0 && !force) return 0;
    uint16_t word;
    while (read(fd, &word, sizeof word) == static_cast<ssize_t>(sizeof word)) {
        if (word != 0) {
            *event = word;
            kb.posted.fetch_add(1);
            return 1;
        }
    }
    return 0;
}

// Waits until the terminal (when fd >= 0) or the self-pipe has something, at most wait_ms
// (-1: no limit). Answers the terminal's poll result bits.
short kbd_poll(int fd, long wait_ms) {
    pollfd fds[2] = {{kb.wake_read.load(), POLLIN, 0}, {fd, POLLIN, 0}};
    int count = fd >= 0 ? 2 : 1;
    int timeout = wait_ms < 0 ? -1 : static_cast<int>(wait_ms);
    if (poll(fds, static_cast<nfds_t>(count), timeout) <= 0) return 0;
    return count == 2 ? fds[1].revents : 0;
}

// `wait_ms`: how long a step may wait for something to happen (0: not at all, -1: no limit).
int kbd_script_step(kbd_key_info *out, long wait_ms) {
    {
        std::lock_guard<std::mutex> hold(kb.script_lock);
        if (!kb.script.empty()) {
            *out = kb.script.front();
            kb.script.pop_front();
            if ((out->scan << 8) == KBD_MOUSE && !kb.script_mouse.empty()) {
                kb.last_mouse = kb.script_mouse.front();
                kb.script_mouse.pop_front();
            }
            out->shift |= kb.numlock;
            kb.more = !kb.script.empty();
            return KBD_RC_KEY;
        }
        if (kb.script_ended) return KBD_RC_GONE;
    }
    if (wait_ms == 0) return KBD_RC_NONE;
    kbd_poll(-1, wait_ms);
    return KBD_AGAIN;
}

// Reads what the terminal has and feeds it to the decoder.
void kbd_read_terminal() {
    char buf[4096];
    ssize_t n = read(kb.tty_fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        kb.gone = 1;
        return;
    }
    uint32_t now = sys_millis();
    for (ssize_t i = 0; i < n; ++i) kd_feed(&kb.decoder, static_cast<uint8_t>(buf[i]), now);
}

int kbd_terminal_step(kbd_key_info *out, long wait_ms) {
    if (kd_next(&kb.decoder, out)) {
        if ((out->scan << 8) == KBD_MOUSE && out->chr == 0)
            kd_next_mouse(&kb.decoder, &kb.last_mouse);
        out->shift |= kb.numlock;
        kb.more = kb.decoder.in_paste || !kb.decoder.out.empty();
        return KBD_RC_KEY;
    }
    kb.more = kb.decoder.in_paste;
    if (kb.gone) return KBD_RC_GONE;
    long wait = kd_wait_ms(&kb.decoder, sys_millis());
    if (wait_ms >= 0 && (wait < 0 || wait_ms < wait)) wait = wait_ms;
    short revents = kbd_poll(kb.tty_fd, wait);
    if (revents & POLLIN) {
        kbd_read_terminal();
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        kb.gone = 1;
    }
    kd_tick(&kb.decoder, sys_millis());
    if (wait_ms == 0 && kb.decoder.out.empty() && !kb.gone) return KBD_RC_NONE;
    return KBD_AGAIN;
}

// On a Linux virtual console the keyboard's NumLock flag follows ours; elsewhere the ioctl
// fails and nothing happens.
void kbd_numlock_led(int on) {
    if (kb.tty_fd < 0) return;
    char flags = 0;
    if (ioctl(kb.tty_fd, KDGKBLED, &flags) != 0) return;
    flags = static_cast<char>(on ? (flags | K_NUMLOCK) : (flags & ~K_NUMLOCK));
    ioctl(kb.tty_fd, KDSKBLED, static_cast<unsigned long>(static_cast<unsigned char>(flags)));
}

// An event as a key record. It takes the time of the last key handed out, neither earlier nor
// later, so it changes nothing about which of the following keys are fresh.
kbd_key_info kbd_event_info(uint16_t event) {
    return kbd_key_info{0, static_cast<uint8_t>(event >> 8), 0, kb.last_out_time};
}

}  // namespace

void kbd_use_terminal(int fd) {
    kbd_open_pipe();
    uint16_t stale;  // events from before belong to another source
    while (kbd_take_event(&stale, 1)) {
    }
    kb.source = KBD_TERMINAL;
    kb.tty_fd = fd;
    kb.gone = 0;
    kd_init(&kb.decoder, kd_esc_delay_from(std::getenv("ESCDELAY")));
    kb.decoder.utf8_text =
        con_locale_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

int kbd_more_coming() {
    return kb.more.load();
}

namespace {

int kbd_continues_paste(const kbd_key_info &k, uint16_t shift) {
    return k.time == kb.last_out_time && k.chr != 0 && k.chr != 0xFF &&
           !(k.chr == 0xE0 && k.scan != 0) && (k.shift | kb.numlock) == shift;
}

}  // namespace

int kbd_take_pasted(kbd_key_info *out, int max, uint16_t shift) {
    int n = 0;
    if (kb.source == KBD_TERMINAL) {
        std::deque<kbd_key_info> &q = kb.decoder.out;
        while (n < max && !q.empty() && kbd_continues_paste(q.front(), shift)) {
            out[n] = q.front();
            out[n++].shift |= kb.numlock;
            q.pop_front();
        }
        kb.more = kb.decoder.in_paste || !q.empty();
    } else if (kb.source == KBD_SCRIPT) {
        std::lock_guard<std::mutex> hold(kb.script_lock);
        while (n < max && !kb.script.empty() && kbd_continues_paste(kb.script.front(), shift)) {
            out[n] = kb.script.front();
            out[n++].shift |= kb.numlock;
            kb.script.pop_front();
        }
        kb.more = !kb.script.empty();
    }
    return n;
}

int kbd_char_in(kbd_key_info *out, int nowait) {
    return kbd_char_in_within(out, nowait ? 0 : -1);
}

int kbd_char_in_within(kbd_key_info *out, long wait_ms) {
    uint32_t start = sys_millis();
    for (;;) {
        long left = wait_ms;
        if (wait_ms > 0) {
            long spent = static_cast<long>(sys_millis() - start);
            left = spent >= wait_ms ? 0 : wait_ms - spent;
        }
        uint16_t event;
        if (kbd_take_event(&event)) {
            *out = kbd_event_info(event);
            return KBD_RC_KEY;
        }
        int rc = KBD_RC_GONE;
        if (kb.source == KBD_SCRIPT) rc = kbd_script_step(out, left);
        if (kb.source == KBD_TERMINAL) rc = kbd_terminal_step(out, left);
        if (rc == KBD_RC_KEY) kb.last_out_time = out->time;
        if (rc == KBD_RC_GONE) *out = kbd_event_info(KBD_EVENT_GONE);
        // A step allowed no more wait (left 0) answers KBD_RC_NONE itself when it found nothing.
        if (rc != KBD_AGAIN) return rc;
    }
}

void kbd_flush_buffer() {
    if (kb.source != KBD_TERMINAL) return;  // a script is what the test meant to type
    tcflush(kb.tty_fd, TCIFLUSH);
    kd_discard(&kb.decoder);
}

int kbd_set_numlock(int on, int *was) {
    uint16_t before = kb.numlock.exchange(on ? KBD_NUMLOCK : 0);
    if (was) *was = before ? 1 : 0;
    kbd_numlock_led(on);
    return 1;
}

int kbd_numlock() {
    return kb.numlock ? 1 : 0;
}

void kbd_use_script() {
    kbd_open_pipe();
    std::lock_guard<std::mutex> hold(kb.script_lock);
    kb.source = KBD_SCRIPT;
    kb.script.clear();
    kb.script_mouse.clear();
    kb.script_ended = 0;
    kb.script_time = 0;
    uint16_t stale;
    while (kbd_take_event(&stale, 1)) {
    }
}

void kbd_script_add(uint16_t key_word, uint16_t shift, int same_time) {
    {
        std::lock_guard<std::mutex> hold(kb.script_lock);
        if (!same_time) ++kb.script_time;
        kb.script.push_back(kbd_key_info{static_cast<uint8_t>(key_word & 0xFF),
                                         static_cast<uint8_t>(key_word >> 8), shift,
                                         kb.script_time});
    }
    kbd_write_word(0);
}

void kbd_script_mouse(const kbd_mouse_info &m) {
    {
        std::lock_guard<std::mutex> hold(kb.script_lock);
        ++kb.script_time;
        kb.script.push_back(kbd_key_info{0, KBD_MOUSE >> 8, m.shift, kb.script_time});
        kb.script_mouse.push_back(m);
    }
    kbd_write_word(0);
}

kbd_mouse_info kbd_take_mouse() {
    return kb.last_mouse;
}

void kbd_script_end() {
    {
        std::lock_guard<std::mutex> hold(kb.script_lock);
        kb.script_ended = 1;
    }
    kbd_write_word(0);
}

void kbd_post_event(uint16_t event) {
    kbd_write_word(event);
}

void kbd_reset() {
    {
        std::lock_guard<std::mutex> hold(kb.script_lock);
        kb.script.clear();
        kb.script_mouse.clear();
        kb.script_ended = 0;
        kb.script_time = 0;
    }
    kb.last_mouse = kbd_mouse_info{};
    kb.source = KBD_NO_SOURCE;
    kb.tty_fd = -1;
    kb.gone = 0;
    kd_init(&kb.decoder, KD_ESC_DELAY_DEFAULT);
    kb.numlock = 0;
    kb.last_out_time = 0;
    kb.more = 0;
    uint16_t event;
    while (kbd_take_event(&event, 1)) {
    }
}

// The terminal console: the controlling terminal in raw mode on the alternate screen, cell
// output through the encoder in one write per flush, the bell, resizing (SIGWINCH), stops and
// continues (SIGTSTP, SIGCONT), and giving the terminal back exactly as it was found.
// Sequences: CSI ?1049 h/l alternate screen, CSI ?25 l/h cursor, CSI ?7 l/h autowrap,
// CSI ?2004 h/l bracketed paste, CSI >1u / CSI <u kitty keys, CSI >4;2m / CSI >4;0m
// modifyOtherKeys, CSI ?1000 ?1002 ?1006 h/l mouse reports (buttons, drags, SGR encoding).
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/console_backend.h"
#include "platform/console_encode.h"
#include "platform/keyboard.h"
#include "platform/keyboard_tty.h"
#include "platform/semaphore.h"

namespace {

// Autowrap goes off so that writing the bottom-right cell never scrolls the screen.
constexpr char TERM_ENTER[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[>1u\x1b[>4;2m";
constexpr char TERM_LEAVE[] = "\x1b[<u\x1b[>4;0m\x1b[?2004l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char TERM_TO_USER[] = "\x1b[?1049l";
constexpr char TERM_TO_EDITOR[] = "\x1b[?1049h\x1b[?25l";
// The modes of TERM_ENTER a program on the terminal may have switched off, sent again when the
// raw modes were found changed (the kitty keyboard flags are set, not pushed a second time).
constexpr char TERM_MODES_AGAIN[] = "\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[=1;1u\x1b[>4;2m";
// Mouse reports: asked for while the editor's screen shows and the setting allows them, never
// left on for the user's screen or a child program (every leave switches them off).
constexpr char TERM_MOUSE_ON[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char TERM_MOUSE_OFF[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr int TERM_FALLBACK_ROWS = 25;
constexpr int TERM_FALLBACK_COLS = 80;
constexpr uint32_t TERM_BEEP_GAP_MS = 100;

struct term_state {
    int fd = -1;                     // the controlling terminal; opened once and kept for the run
    termios saved{};                 // the modes found at open, put back by every leave
    volatile sig_atomic_t ours = 0;  // our modes are in force on the terminal
    volatile sig_atomic_t resized = 0;    // SIGWINCH came
    volatile sig_atomic_t continued = 0;  // SIGCONT came
    int handlers = 0;                     // our signal handlers are installed
    struct sigaction old_winch {
    }, old_cont{}, old_tstp{};
    int user_screen = 0;  // the primary screen is showing (con_show_user_screen)
    int suspended = 0;    // a child program has the terminal
    con_encoder enc{};
    std::string out;  // the bytes of one flush, kept to reuse its capacity
    volatile long bytes_written = 0;
    uint32_t last_beep = 0;
    int beeped = 0;
    int mouse = 1;  // mouse reports wanted (con_set_mouse)
};

term_state term;

// Writes everything, retrying after interruptions; async-signal-safe.
void term_write(const char *data, size_t len) {
    while (len > 0 && term.fd >= 0) {
        ssize_t n = write(term.fd, data, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone: nothing more can be shown
        term.bytes_written = term.bytes_written + n;
        data += n;
        len -= static_cast<size_t>(n);
    }
}

// Raw mode: every key reaches the decoder as typed (no echo, lines, signals, flow control or
// CR translation), and output goes out untouched.
termios term_raw_of(const termios &saved) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// The modes the key decoder relies on: no echo, no line editing, no signals from keys, no CR
// translation or flow control, bytes whole, each read answering with what there is.
bool term_modes_raw(const termios &t) {
    return !(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN)) &&
           !(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP)) && (t.c_cflag & CSIZE) == CS8 &&
           t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
}

void term_raw_modes() {
    termios raw = term_raw_of(term.saved);
    tcsetattr(term.fd, TCSANOW, &raw);
}

// A job-control shell puts its own jobs in the foreground; one that ended without handing the
// terminal back (killed, or its last job still there) leaves the editor a background process,
// whose mode changes the terminal refuses. Answers 1 when the foreground had to be taken back.
// SIGTTOU is held off meanwhile: a background process asking for the foreground receives it.
int term_foreground() {
    pid_t mine = getpgrp();
    if (tcgetpgrp(term.fd) == mine) return 0;
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    int taken = tcsetpgrp(term.fd, mine) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return taken;
}

void term_mouse(int on) {
    if (on)
        term_write(TERM_MOUSE_ON, sizeof TERM_MOUSE_ON - 1);
    else
        term_write(TERM_MOUSE_OFF, sizeof TERM_MOUSE_OFF - 1);
}

void term_enter() {
    term_raw_modes();
    term_write(TERM_ENTER, sizeof TERM_ENTER - 1);
    if (term.mouse) term_mouse(1);
    term.ours = 1;
    con_encoder_forget(&term.enc);
}

// Async-signal-safe: only write() and tcsetattr().
void term_leave() {
    if (!term.ours) return;
    term.ours = 0;
    term_write(TERM_MOUSE_OFF, sizeof TERM_MOUSE_OFF - 1);  // whatever the setting says now
    term_write(TERM_LEAVE, sizeof TERM_LEAVE - 1);
    tcsetattr(term.fd, TCSANOW, &term.saved);
}

void term_size(int *rows, int *cols) {
    winsize ws{};
    if (ioctl(term.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        *rows = ws.ws_row;
        *cols = ws.ws_col;
    } else {
        *rows = TERM_FALLBACK_ROWS;
        *cols = TERM_FALLBACK_COLS;
    }
}

void term_on_winch(int) {
    term.resized = 1;
    kbd_post_event(KBD_EVENT_RESIZE);
}

void term_on_cont(int) {
    term.continued = 1;
    kbd_post_event(KBD_EVENT_RESIZE);
}

// A stop from outside (Ctrl-Z is an ordinary key in raw mode): give the terminal back, stop,
// and on SIGCONT let the editor take it again.
void term_on_tstp(int) {
    int saved_errno = errno;
    term_leave();
    struct sigaction dfl {
    }, mine{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // the stop happens here
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
    // Back from the stop, or never stopped (an orphaned process group ignores it): either
    // way the editor takes the terminal again.
    term.continued = 1;
    kbd_post_event(KBD_EVENT_RESIZE);
    errno = saved_errno;
}

void term_install_handlers() {
    if (term.handlers) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = term_on_winch;
    sigaction(SIGWINCH, &sa, &term.old_winch);
    sa.sa_handler = term_on_cont;
    sigaction(SIGCONT, &sa, &term.old_cont);
    sa.sa_handler = term_on_tstp;
    sigaction(SIGTSTP, &sa, &term.old_tstp);
    term.handlers = 1;
}

void term_remove_handlers() {
    if (!term.handlers) return;
    sigaction(SIGWINCH, &term.old_winch, nullptr);
    sigaction(SIGCONT, &term.old_cont, nullptr);
    sigaction(SIGTSTP, &term.old_tstp, nullptr);
    term.handlers = 0;
}

int term_present(con_cells &c) {
    if (term.user_screen || term.suspended || !term.ours) return 0;
    term.out.clear();
    int all = !c.front_valid;
    if (all) con_encoder_forget(&term.enc);
    con_frame f{c.front.data(), c.shown.data(), c.rows, c.cols, all, c.cursor_row, c.cursor_col};
    con_encode(&term.enc, f, &term.out);
    term_write(term.out.data(), term.out.size());
    c.front = c.shown;
    c.front_valid = 1;
    return 1;
}

void term_close() {
    term_leave();
    term_remove_handlers();
}

void term_show_user(int user) {
    if (user == term.user_screen) return;
    term.user_screen = user;
    if (user) {
        if (term.mouse) term_mouse(0);
        term_write(TERM_TO_USER, sizeof TERM_TO_USER - 1);
    } else {
        term_write(TERM_TO_EDITOR, sizeof TERM_TO_EDITOR - 1);
        if (term.mouse) term_mouse(1);
        con_encoder_forget(&term.enc);
    }
}

void term_suspend() {
    term_leave();
    term.suspended = 1;
}

void term_resume() {
    term.suspended = 0;
    term.user_screen = 0;
    term_foreground();
    term_enter();
    // A resize while the child had the terminal went to the child's process group only.
    int rows, cols;
    term_size(&rows, &cols);
    if (rows != con_rows() || cols != con_cols()) {
        term.resized = 1;
        kbd_post_event(KBD_EVENT_RESIZE);
    }
}

int term_take_back() {
    if (term.fd < 0 || term.suspended || !term.ours) return 0;
    int fixed = term_foreground();
    termios now{};
    if (tcgetattr(term.fd, &now) == 0 && !term_modes_raw(now)) {
        term_raw_modes();
        term_write(TERM_MODES_AGAIN, sizeof TERM_MODES_AGAIN - 1);
        if (term.mouse) term_mouse(1);
        ++fixed;
    }
    return fixed;
}

int term_poll_resize(int *rows, int *cols) {
    int came_back = term.continued, resized = term.resized;
    if (!came_back && !resized) return 0;
    term.continued = 0;
    term.resized = 0;
    // Whoever had the terminal during the stop may have changed its modes and its screen (the
    // repaint that follows any resize redraws every cell).
    if (came_back && !term.suspended) {
        if (term.ours) {
            term_raw_modes();
        } else {
            term_enter();
        }
    }
    term_size(rows, cols);
    return 1;
}

void term_beep() {
    uint32_t now = sys_millis();
    if (term.suspended || (term.beeped && now - term.last_beep < TERM_BEEP_GAP_MS)) return;
    term.beeped = 1;
    term.last_beep = now;
    term_write("\a", 1);
}

}  // namespace

const con_backend CON_TERMINAL = {term_present, term_close,  term_show_user,
                                  term_suspend, term_resume, term_poll_resize,
                                  term_beep,    term_write,  term_take_back};

int con_open_terminal() {
    if (con_is_open() && term.ours) return 1;
    con_close();  // a memory console gives way
    int fd = term.fd >= 0 ? term.fd : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    if (tcgetattr(fd, &term.saved) != 0) {
        if (fd != term.fd) close(fd);
        return 0;
    }
    term.fd = fd;
    term.user_screen = term.suspended = 0;
    term.resized = 0;
    term.continued = 0;
    int mode = con_colour_mode_from(std::getenv("TERM"), std::getenv("NO_COLOR"),
                                    std::getenv("COLORTERM"));
    int utf8 = con_locale_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    term.enc = con_encoder_new(utf8, mode);
    kbd_use_terminal(fd);
    term_enter();
    term_install_handlers();  // a resize from here on is seen by the size read below or posted
    int rows, cols;
    term_size(&rows, &cols);
    con_attach(&CON_TERMINAL, rows, cols, mode != CON_MONO);
    return 1;
}

void con_set_mouse(int on) {
    on = on ? 1 : 0;
    if (on == term.mouse) return;
    term.mouse = on;
    if (term.fd >= 0 && term.ours && !term.user_screen && !term.suspended) term_mouse(on);
}

long con_bytes_written() {
    return term.bytes_written;
}

void con_term_reset() {
    term_close();
    int fd = term.fd;  // the terminal stays open: the keyboard may still be reading it
    term = term_state{};
    term.fd = fd;
}

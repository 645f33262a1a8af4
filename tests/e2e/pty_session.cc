// The pseudo-terminal harness: fork the real binary on a pty, feed its output to libvterm, and
// send keys as an xterm would.
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/common/key_names.h"

namespace {

// A monotonic clock, so the deadlines of pump, wait_for, settle and wait_exit are unaffected by
// changes to the wall clock.
long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// libvterm calls this when the program switches a terminal property; only the alternate screen and
// cursor visibility are recorded on the session passed as user data, and returning 1 tells
// libvterm the property was taken.
int on_termprop(VTermProp prop, VTermValue *val, void *user) {
    auto *s = static_cast<pty_session *>(user);
    if (prop == VTERM_PROP_ALTSCREEN) s->alt_screen_ = val->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible_ = val->boolean;
    return 1;
}

// Built once; every callback but settermprop is left null, so libvterm keeps its own handling for
// the rest.
VTermScreenCallbacks screen_callbacks = [] {
    VTermScreenCallbacks cb{};
    cb.settermprop = on_termprop;
    return cb;
}();

}  // namespace

std::string pty_session::key_bytes(const std::string &keys) {
    return key_names_to_bytes(keys);
}

// The alternate screen must be enabled here, or a switch to it would neither be drawn apart nor
// reported through on_termprop; `this` goes in as the callbacks' user data.
pty_session::pty_session(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
    vterm_screen_reset(screen_, 1);
}

pty_session::~pty_session() {
    // An exit_status_ of -2 means the child was never reaped, so only a still-running program is
    // killed and then waited for, leaving no zombie.
    if (pid_ > 0 && exit_status_ == -2) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (out_pipe_ >= 0) close(out_pipe_);
    vterm_free(vt_);
    if (!state_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(state_dir_, ec);
    }
}

bool pty_session::start(const std::vector<std::string> &args, const std::string &dir,
                        const std::map<std::string, std::string> &env) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return false;
    struct winsize ws = {};
    ws.ws_row = rows_;
    ws.ws_col = cols_;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return false;
    // The slave's modes before the program touches them, which modes_restored compares against
    // after it ends.
    tcgetattr(slave, &before_);
    // Journals and locks of this run go to a folder of its own, so that a test that kills tov
    // leaves nothing that another test's tov would offer to recover.
    if (!env.count("XDG_STATE_HOME") && state_dir_.empty()) {
        char tmpl[] = "/tmp/tov-state-XXXXXX";
        if (mkdtemp(tmpl)) state_dir_ = tmpl;
        // A tov run as another user (through setpriv) makes its own folder in it.
        if (!state_dir_.empty()) chmod(state_dir_.c_str(), 01777);
    }
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        close(master_);
        // login_tty makes the slave the controlling terminal and fd 0, 1 and 2; the dup2 that
        // follows then moves only stdout to the pipe, so stderr stays on the terminal. Exit codes
        // 124 to 127 mark the harness's own failures in the child.
        if (login_tty(slave) != 0) _exit(125);
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        if (stdin_piped) {
            // A writer of its own, so that a text larger than a pipe's buffer cannot block.
            int in[2];
            if (pipe(in) != 0) _exit(124);
            // The grandchild holds the only other write end; once both ends are closed in the
            // child below, the program reads EOF as soon as the writer finishes.
            if (fork() == 0) {
                close(in[0]);
                const char *p = stdin_text.data();
                size_t left = stdin_text.size();
                while (left > 0) {
                    ssize_t n = write(in[1], p, left);
                    if (n <= 0) _exit(1);
                    p += n;
                    left -= static_cast<size_t>(n);
                }
                _exit(0);
            }
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
        }
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        // Keep the sanitizer settings of the test run; everything else starts clean.
        std::map<std::string, std::string> keep;
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char *v = getenv(name)) keep[name] = v;
        // Order matters: the kept sanitizer settings first, then the fixed terminal and home
        // values, then the test's env last, so a test can override any of them, XDG_STATE_HOME
        // included.
        clearenv();
        for (const auto &[k, v] : keep) setenv(k.c_str(), v.c_str(), 1);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("PATH", "/usr/bin:/bin", 1);
        setenv("HOME", "/tmp", 1);
        if (!state_dir_.empty()) setenv("XDG_STATE_HOME", state_dir_.c_str(), 1);
        for (const auto &[k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char *> argv;
        std::string bin = binary.empty() ? std::string(TOV_BINARY) : binary;
        argv.push_back(bin.data());
        // execv does not write to argv, so casting away const on the strings is sound.
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    // With its copies of the slave and the pipe's write end closed, the parent sees POLLHUP or EOF
    // once the program and its children are gone.
    close(slave);
    close(pipefd[1]);
    out_pipe_ = pipefd[0];
    // Both ends non-blocking, so pump never stalls in read and send_raw can pump instead of
    // blocking in write.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(out_pipe_, F_SETFL, fcntl(out_pipe_, F_GETFL) | O_NONBLOCK);
    return true;
}

void pty_session::send_raw(const std::string &bytes) {
    // Only the last 200 bytes are kept, for describe.
    last_keys_ += bytes;
    if (last_keys_.size() > 200) last_keys_ = last_keys_.substr(last_keys_.size() - 200);
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
        if (n > 0)
            off += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        else
            pump(5);
    }
}

// A lone Esc must stand apart from what follows it, or the editor reads Alt + the next key:
// after each <Esc> the harness waits longer than the editor's Esc pause.
void pty_session::send(const std::string &keys) {
    // For "a<Esc>b" this sends "a", then ESC alone, waits 80 ms, then "b"; pos moves five
    // characters past each match, the length of "<Esc>".
    size_t pos = 0;
    while (pos < keys.size()) {
        size_t esc = keys.find("<Esc>", pos);
        if (esc == std::string::npos) esc = keys.size();
        if (esc > pos) send_raw(key_bytes(keys.substr(pos, esc - pos)));
        if (esc == keys.size()) break;
        send_raw("\x1b");
        pump(80);
        pos = esc + 5;
    }
}

bool pty_session::reap(int flags) {
    if (exit_status_ != -2) return true;
    int st = 0;
    if (waitpid(pid_, &st, flags) == pid_) {
        // A program ended by a signal reports 128 plus the signal number, as shells do, so SIGKILL
        // gives 137.
        exit_status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
    }
    return false;
}

// Terminal bytes go both to raw_ and into libvterm; pipe bytes go to stdout_. The loop reads once
// more even when no time is left, then stops, or stops early when the terminal hung up with no
// data and the child has been reaped.
void pty_session::pump(int ms) {
    long end = now_ms() + ms;
    char buf[8192];
    for (;;) {
        struct pollfd p[2] = {{master_, POLLIN, 0}, {out_pipe_, POLLIN, 0}};
        long left = end - now_ms();
        if (left < 0) left = 0;
        int r = poll(p, 2, int(left));
        if (r > 0 && (p[0].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                raw_.append(buf, n);
                vterm_input_write(vt_, buf, n);
            }
        }
        if (r > 0 && (p[1].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(out_pipe_, buf, sizeof buf);
            if (n > 0) stdout_.append(buf, n);
        }
        if (left == 0) break;
        if (r > 0 && !(p[0].revents & POLLIN) && (p[0].revents & POLLHUP) && reap(WNOHANG)) break;
    }
}

// The screen is checked once more after the deadline, so output that arrived during the last pump
// still counts.
bool pty_session::wait_for(const std::string &text, int timeout_ms) {
    long end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        if (find_row(text) >= 0) return true;
        pump(20);
    }
    return find_row(text) >= 0;
}

// With quiet_ms 100, output at 0 and 50 ms restarts the quiet period, so the call returns at about
// 150 ms; at timeout_ms it returns however busy the program still is.
void pty_session::settle(int quiet_ms, int timeout_ms) {
    long end = now_ms() + timeout_ms;
    size_t seen = raw_.size();
    long quiet_since = now_ms();
    while (now_ms() < end) {
        pump(10);
        if (raw_.size() != seen) {
            seen = raw_.size();
            quiet_since = now_ms();
        } else if (now_ms() - quiet_since >= quiet_ms) {
            return;
        }
    }
}

int pty_session::wait_exit(int timeout_ms) {
    long end = now_ms() + timeout_ms;
    while (now_ms() < end) {
        pump(20);
        if (reap(WNOHANG)) {
            // A short extra pump picks up output written just before the exit.
            pump(20);
            return exit_status_;
        }
    }
    // On timeout the program is killed and waited for without WNOHANG, and -1 is returned in place
    // of a status.
    kill(pid_, SIGKILL);
    reap(0);
    return -1;
}

void pty_session::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    struct winsize ws = {};
    ws.ws_row = rows;
    ws.ws_col = cols;
    // Setting the size on the master makes the kernel signal the program's foreground group;
    // libvterm is resized as well so later screen reads match.
    ioctl(master_, TIOCSWINSZ, &ws);
    vterm_set_size(vt_, rows, cols);
}

bool pty_session::modes_restored() const {
    struct termios now;
    // Only the four flag words are compared; the control characters in c_cc are not.
    if (tcgetattr(master_, &now) != 0) return false;
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_lflag == before_.c_lflag && now.c_cflag == before_.c_cflag;
}

std::string pty_session::stdout_text() {
    pump(10);
    return stdout_;
}

cell_info pty_session::cell(int r, int c) const {
    cell_info out;
    VTermScreenCell vc;
    VTermPos pos{r, c};
    // A position libvterm rejects leaves the cell at cell_info's defaults.
    if (!vterm_screen_get_cell(screen_, pos, &vc)) return out;
    out.text.clear();
    // The second column of a wide character has no character of its own.
    bool continuation = vc.chars[0] == static_cast<uint32_t>(-1);
    // Each code point is encoded to UTF-8 by hand; U+00E9 takes the two-byte branch and gives C3
    // A9.
    for (int i = 0; !continuation && i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; i++) {
        uint32_t ch = vc.chars[i];
        if (ch < 0x80)
            out.text += char(ch);
        else if (ch < 0x800) {
            out.text += char(0xC0 | (ch >> 6));
            out.text += char(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out.text += char(0xE0 | (ch >> 12));
            out.text += char(0x80 | ((ch >> 6) & 0x3F));
            out.text += char(0x80 | (ch & 0x3F));
        } else {
            out.text += char(0xF0 | (ch >> 18));
            out.text += char(0x80 | ((ch >> 12) & 0x3F));
            out.text += char(0x80 | ((ch >> 6) & 0x3F));
            out.text += char(0x80 | (ch & 0x3F));
        }
    }
    out.width = continuation ? 0 : vc.width;
    // An empty cell reads as one space, so each column stays in its place in row; a continuation
    // cell yields nothing.
    if (out.text.empty() && !continuation) out.text = " ";
    // Only indexed, non-default colours are copied; default and direct colours leave fg and bg as
    // cell_info sets them.
    if (VTERM_COLOR_IS_INDEXED(&vc.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&vc.fg))
        out.fg = vc.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&vc.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&vc.bg))
        out.bg = vc.bg.indexed.idx;
    out.bold = vc.attrs.bold;
    out.reverse = vc.attrs.reverse;
    return out;
}

std::string pty_session::row(int r) const {
    std::string s;
    for (int c = 0; c < cols_; c++) s += cell(r, c).text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string pty_session::screen_text() const {
    std::string s;
    for (int r = 0; r < rows_; r++) s += row(r) + "\n";
    return s;
}

int pty_session::find_row(const std::string &text) const {
    // Rows are searched from the top, so the first match wins.
    for (int r = 0; r < rows_; r++)
        if (row(r).find(text) != std::string::npos) return r;
    return -1;
}

std::string pty_session::describe() const {
    std::string keys;
    // Esc shows as \e and other control bytes in caret form: Enter's 0x0d becomes ^M and BS's 0x7f
    // becomes ^?.
    for (unsigned char c : last_keys_) {
        if (c == 0x1b)
            keys += "\\e";
        else if (c < 0x20 || c == 0x7f)
            keys += "^" + std::string(1, char(c ^ 0x40));
        else
            keys += char(c);
    }
    return "screen:\n" + screen_text() + "last keys: " + keys + "\n";
}

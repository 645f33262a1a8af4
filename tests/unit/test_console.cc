// The console: the memory backend (spans, whole-screen writes, resizes), the terminal output
// encoder (what one changed cell costs, glyphs, colours, monochrome) and the terminal backend
// in a pseudo-terminal (set-up, resize, keys, and giving the terminal back).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console_encode.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

class MemoryConsole : public ::testing::Test {
  protected:
    void SetUp() override {
        con_reset();
        kbd_reset();
        ASSERT_EQ(con_open_memory(4, 10), 1);
        con_show(0, 40);
        con_flush();
    }
    void TearDown() override {
        con_reset();
        kbd_reset();
    }
    static int differing(const std::vector<uint16_t> &before) {
        int n = 0;
        for (int i = 0; i < 40; ++i) n += con_mem_visible()[i] != before[i];
        return n;
    }
    static std::vector<uint16_t> visible() {
        return std::vector<uint16_t>(con_mem_visible(),
                                     con_mem_visible() + con_rows() * con_cols());
    }
};

TEST_F(MemoryConsole, OneChangedCellChangesOneVisibleCell) {
    std::vector<uint16_t> before = visible();
    long written = con_mem_cells_written();
    con_lvb()[13] = 0x1E41;
    con_show(10, 10);  // a whole row, of which one cell changed
    EXPECT_EQ(differing(before), 0) << "nothing is shown before the flush";
    con_flush();
    EXPECT_EQ(differing(before), 1);
    EXPECT_EQ(con_mem_visible()[13], 0x1E41);
    EXPECT_EQ(con_mem_cells_written() - written, 1);
}

TEST_F(MemoryConsole, OnlyShownSpansReachTheScreen) {
    con_lvb()[0] = 0x0741;
    con_lvb()[39] = 0x0742;
    con_show(39, 5);  // clipped to the buffer's end
    con_flush();
    EXPECT_EQ(con_mem_visible()[0], 0x0020);
    EXPECT_EQ(con_mem_visible()[39], 0x0742);
}

TEST_F(MemoryConsole, WholeScreenWritesBypassTheBuffer) {
    std::vector<uint16_t> snap(40, 0x4F58);
    con_write_cells(snap.data(), 40);
    std::vector<uint16_t> back(40);
    con_read_cells(back.data(), 40);
    EXPECT_EQ(back, snap);
    EXPECT_EQ(con_lvb()[5], 0x0020);
    con_flush();
    EXPECT_EQ(visible(), snap);
}

TEST_F(MemoryConsole, ResizeIsAnsweredOnceWithFreshBuffers) {
    kbd_use_script();
    con_mem_resize(6, 12);
    kbd_key_info k{};
    ASSERT_EQ(kbd_char_in(&k, 1), KBD_RC_KEY);
    EXPECT_EQ(k.scan << 8 | k.chr, KBD_EVENT_RESIZE);
    EXPECT_EQ(con_check_resize(), 1);
    EXPECT_EQ(con_check_resize(), 0);
    EXPECT_EQ(con_rows(), 6);
    EXPECT_EQ(con_cols(), 12);
    EXPECT_EQ(con_lvb()[71], 0x0020);
    long written = con_mem_cells_written();
    con_flush();
    EXPECT_EQ(con_mem_cells_written() - written, 72) << "the whole screen is repainted";
}

TEST_F(MemoryConsole, ColourFlagAndBell) {
    EXPECT_EQ(con_colour(), 1);
    con_mem_set_colour(0);
    ASSERT_EQ(con_open_memory(25, 80), 1);
    EXPECT_EQ(con_colour(), 0);
    con_beep();
    EXPECT_EQ(con_mem_beeps(), 1);
    EXPECT_EQ(con_open_memory(0, 80), 0);
}

// ---- Encoder ----

std::string encode(con_encoder *enc, const std::vector<uint16_t> &front,
                   const std::vector<uint16_t> &back, int rows, int cols, int all) {
    std::string out;
    con_encode(enc, front.data(), back.data(), rows, cols, all, &out);
    return out;
}

TEST(ConsoleEncoder, OneChangedCellCostsAMoveAnSgrAndItsGlyph) {
    con_encoder enc = con_encoder_new(1, CON_ANSI16);
    std::vector<uint16_t> front(25 * 80, 0x0720), back = front;
    encode(&enc, front, back, 25, 80, 1);  // the terminal now shows the screen, attribute 07
    back[5 * 80 + 10] = 0x1F41;
    EXPECT_EQ(encode(&enc, front, back, 25, 80, 0), "\x1b[6;11H\x1b[97;44mA");
    front = back;
    back[5 * 80 + 20] = 0x1F42;  // same attribute: no SGR
    EXPECT_EQ(encode(&enc, front, back, 25, 80, 0), "\x1b[6;21HB");
    front = back;
    back[7 * 80 + 0] = back[7 * 80 + 1] = 0x1F43;  // one run: one move
    EXPECT_EQ(encode(&enc, front, back, 25, 80, 0), "\x1b[8HCC");
    front = back;
    EXPECT_EQ(encode(&enc, front, back, 25, 80, 0), "");
}

TEST(ConsoleEncoder, FullPaintMovesOnlyAtRowStarts) {
    con_encoder enc = con_encoder_new(1, CON_ANSI16);
    std::vector<uint16_t> cells = {0x0761, 0x0762, 0x0763, 0x0764, 0x0765, 0x0766};
    // After the last column the cursor is taken as unknown, so the next row is moved to.
    EXPECT_EQ(encode(&enc, cells, cells, 2, 3, 1), "\x1b[1H\x1b[0;37;40mabc\x1b[2Hdef");
}

TEST(ConsoleEncoder, Cp437Glyphs) {
    struct {
        uint8_t byte;
        const char *utf8;
        char ascii;
    } rows[] = {
        {0x00, " ", ' '},      {0x01, "\u263A", '?'}, {0x09, "\u25CB", '?'}, {'A', "A", 'A'},
        {0x7F, "\u2302", '?'}, {0x82, "\u00E9", '?'}, {0xB0, "\u2591", '?'}, {0xB3, "\u2502", '|'},
        {0xBA, "\u2551", '|'}, {0xC4, "\u2500", '-'}, {0xCD, "\u2550", '-'}, {0xC9, "\u2554", '+'},
        {0xDA, "\u250C", '+'}, {0xDB, "\u2588", '?'}, {0xE1, "\u00DF", '?'}, {0xFF, "\u00A0", '?'}};
    for (const auto &r : rows) {
        char buf[4];
        EXPECT_EQ(std::string(buf, cp437_utf8(r.byte, buf)), r.utf8) << int(r.byte);
        EXPECT_EQ(cp437_ascii(r.byte), r.ascii) << int(r.byte);
    }
}

TEST(ConsoleEncoder, EveryGlyphLeadsBackToItsByte) {
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<uint8_t>(b))), b);
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);  // the euro sign is not in the code page
}

TEST(ConsoleEncoder, AttributesAsSgr) {
    struct {
        int mode;
        uint8_t attr;
        const char *sgr;
    } rows[] = {
        {CON_ANSI16, 0x07, "\x1b[0;37;40m"},
        {CON_ANSI16, 0x1E, "\x1b[0;93;44m"},
        {CON_ANSI16, 0x4F, "\x1b[0;97;41m"},
        {CON_ANSI16, 0x36, "\x1b[0;33;46m"},
        {CON_ANSI16, 0x87, "\x1b[0;37;100m"},
        {CON_MONO, 0x07, "\x1b[0m"},
        {CON_MONO, 0x70, "\x1b[0;7m"},
        {CON_MONO, 0x0F, "\x1b[0;1m"},
        {CON_MONO, 0x01, "\x1b[0;4m"},
        {CON_MONO, 0x7F, "\x1b[0;1;7m"},
        {CON_MONO, 0x11, "\x1b[0m"},
        {CON_TRUECOLOR, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {CON_TRUECOLOR, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(con_sgr(con_encoder_new(1, r.mode), r.attr), r.sgr)
            << r.mode << " " << int(r.attr);
}

TEST(ConsoleEncoder, MonochromeSkipsSgrBetweenLookalikeAttributes) {
    con_encoder enc = con_encoder_new(0, CON_MONO);
    std::vector<uint16_t> front(2, 0), back = {0x0741, 0x0342};
    EXPECT_EQ(encode(&enc, front, back, 1, 2, 1), "\x1b[1H\x1b[0mAB");
}

TEST(ConsoleEncoder, ColourModeAndLocaleFromTheEnvironment) {
    struct {
        const char *term, *no_color, *colorterm;
        int mode;
    } modes[] = {
        {"xterm-256color", nullptr, nullptr, CON_ANSI16},
        {"xterm-256color", "1", nullptr, CON_MONO},
        {"xterm-256color", "", nullptr, CON_ANSI16},
        {nullptr, nullptr, nullptr, CON_MONO},
        {"dumb", nullptr, nullptr, CON_MONO},
        {"vt100", nullptr, nullptr, CON_MONO},
        {"vte-256color", nullptr, nullptr, CON_ANSI16},
        {"linux-m", nullptr, nullptr, CON_MONO},
        {"xterm", nullptr, "truecolor", CON_TRUECOLOR},
        {"xterm", nullptr, "24bit", CON_TRUECOLOR},
    };
    for (const auto &m : modes)
        EXPECT_EQ(con_colour_mode_from(m.term, m.no_color, m.colorterm), m.mode)
            << (m.term ? m.term : "null") << " " << (m.no_color ? m.no_color : "null");
    EXPECT_EQ(con_locale_utf8(nullptr, nullptr, "C.UTF-8"), 1);
    EXPECT_EQ(con_locale_utf8(nullptr, nullptr, "en_US.utf8"), 1);
    EXPECT_EQ(con_locale_utf8("C", nullptr, "en_US.UTF-8"), 0);
    EXPECT_EQ(con_locale_utf8("", "de_DE.UTF-8", "C"), 1);
    EXPECT_EQ(con_locale_utf8(nullptr, nullptr, nullptr), 0);
}

// ---- Terminal backend in a pseudo-terminal ----

const char ENTER_SEQ[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[>1u\x1b[>4;2m";
const char LEAVE_SEQ[] = "\x1b[<u\x1b[>4;0m\x1b[?2004l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";

// Runs `body` in a child whose controlling terminal is a new pseudo-terminal of 5 x 10; the
// parent reads everything the child writes, and after the enter sequence types `keys`.
// Answers the child's exit status and its output.
int run_in_pty(int (*body)(), const std::string &keys, std::string *output) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    winsize ws{5, 10, 0, 0};
    ioctl(master, TIOCSWINSZ, &ws);
    std::string slave_name = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        con_reset();  // whatever earlier tests of this process left open
        kbd_reset();
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
        close(master);
        _exit(slave < 0 ? 100 : body());
    }
    bool typed = keys.empty();
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the child closed its side
        output->append(buf, static_cast<size_t>(n));
        if (!typed && output->find(ENTER_SEQ) != std::string::npos) {
            typed = true;
            if (write(master, keys.data(), keys.size()) < 0) break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int same_modes(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

int session_body() {
    termios before{}, after{};
    int tty = open("/dev/tty", O_RDWR);
    tcgetattr(tty, &before);
    if (!con_open_terminal()) return 1;
    if (con_rows() != 5 || con_cols() != 10) return 2;
    con_lvb()[0] = 0x1E41;
    con_show(0, 1);
    con_flush();
    kbd_key_info k{};
    if (kbd_char_in(&k, 0) != KBD_RC_KEY || (k.scan << 8 | k.chr) != 0x4800) return 3;
    if (kbd_char_in(&k, 0) != KBD_RC_KEY || (k.scan << 8 | k.chr) != 0x011B) return 4;
    con_close();
    con_close();
    tcgetattr(tty, &after);
    return same_modes(before, after) ? 0 : 5;
}

TEST(TerminalConsole, SessionSetsUpShowsReadsKeysAndGivesTheTerminalBack) {
    std::string out;
    ASSERT_EQ(run_in_pty(session_body, "\x1b[A\x1b", &out), 0);
    size_t enter = out.find(ENTER_SEQ), leave = out.find(LEAVE_SEQ);
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, out.find("\x1b[1H\x1b[0;93;44mA"));
    EXPECT_EQ(out.find(LEAVE_SEQ, leave + 1), std::string::npos) << "closed twice";
}

int suspend_body() {
    int tty = open("/dev/tty", O_RDWR);
    termios user{}, now{};
    tcgetattr(tty, &user);
    if (!con_open_terminal()) return 1;
    con_suspend();  // a child program gets the user's modes
    tcgetattr(tty, &now);
    if (!same_modes(user, now)) return 2;
    con_resume();
    tcgetattr(tty, &now);
    if (now.c_lflag & (ICANON | ECHO | ISIG)) return 3;
    con_show_user_screen(1);
    con_lvb()[0] = 0x0758;
    con_show(0, 1);
    con_flush();  // not drawn over the user's screen
    con_show_user_screen(0);
    con_close();
    return 0;
}

TEST(TerminalConsole, SuspendGivesTheUserModesAndResumeRepaints) {
    std::string out;
    ASSERT_EQ(run_in_pty(suspend_body, "", &out), 0);
    std::string to_user = "\x1b[?1049l", to_editor = "\x1b[?1049h\x1b[?25l";
    size_t first_leave = out.find(LEAVE_SEQ);
    size_t second_enter = out.find(ENTER_SEQ, first_leave);
    ASSERT_NE(second_enter, std::string::npos) << "resume enters our modes again";
    // After the resume the whole screen (5 x 10) is painted again.
    EXPECT_NE(out.find("\x1b[5H          ", second_enter), std::string::npos);
    size_t user = out.find(to_user, second_enter + 1);
    ASSERT_NE(user, std::string::npos);
    size_t back = out.find(to_editor, user);
    ASSERT_NE(back, std::string::npos);
    EXPECT_EQ(out.find('X', user), out.find("X", back)) << "X appears only after coming back";
    EXPECT_NE(out.find('X', back), std::string::npos);
}

int resize_body() {
    int fd = open("/dev/tty", O_RDWR);
    if (!con_open_terminal()) return 1;
    winsize ws{7, 12, 0, 0};
    ioctl(fd, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground group
    kbd_key_info k{};
    if (kbd_char_in(&k, 0) != KBD_RC_KEY || (k.scan << 8 | k.chr) != KBD_EVENT_RESIZE) return 2;
    if (con_check_resize() != 1 || con_check_resize() != 0) return 3;
    if (con_rows() != 7 || con_cols() != 12) return 4;
    con_close();
    return 0;
}

TEST(TerminalConsole, ResizeSignalWakesTheKeyboardAndResizesOnce) {
    std::string out;
    EXPECT_EQ(run_in_pty(resize_body, "", &out), 0);
}

int hangup_body() {
    if (!con_open_terminal()) return 1;
    kbd_key_info k{};
    // A hang-up also sends SIGCONT, which posts a resize event; no key comes, then the end.
    int rc;
    while ((rc = kbd_char_in(&k, 0)) == KBD_RC_KEY && k.chr == 0 && k.scan == 0xFF) {
    }
    return rc == KBD_RC_GONE ? 0 : 2;
}

TEST(TerminalConsole, ReadsEndWithGoneWhenTheTerminalCloses) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master) | unlockpt(master), 0);
    std::string slave_name = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGHUP, SIG_IGN);  // the hang-up is seen by reading, not by the signal
        con_reset();
        kbd_reset();
        setsid();
        close(master);
        if (open(slave_name.c_str(), O_RDWR) < 0) _exit(100);
        _exit(hangup_body());
    }
    char buf[256];
    std::string out;
    while (out.find(ENTER_SEQ) == std::string::npos) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalConsole, NoTerminalNoConsole) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        _exit(con_open_terminal() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

// The application frame as a user meets it: the terminal is taken and given back, bad options
// are reported, Alt-X quits, a kill request ends through the trap screen and the report.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/pty_session.h"

namespace {

// Every mode the editor switches on must be switched off again after its last use.
void expect_modes_off(const std::string &raw) {
    struct pair_of {
        const char *on, *off;
    } modes[] = {
        {"\x1b[?1049h", "\x1b[?1049l"},  // alternate screen
        {"\x1b[?2004h", "\x1b[?2004l"},  // bracketed paste
        {"\x1b[>1u", "\x1b[<u"},         // kitty keyboard protocol
        {"\x1b[?25l", "\x1b[?25h"},      // hidden cursor
        {"\x1b[?1000h", "\x1b[?1000l"},  // mouse buttons
        {"\x1b[?1002h", "\x1b[?1002l"},  // mouse drags
        {"\x1b[?1006h", "\x1b[?1006l"},  // mouse reports in SGR form
    };
    for (const auto &m : modes) {
        size_t on = raw.rfind(m.on);
        if (on == std::string::npos) continue;
        size_t off = raw.rfind(m.off);
        EXPECT_TRUE(off != std::string::npos && off > on) << "mode left on: " << m.on + 1;
    }
    size_t other_keys = raw.rfind("\x1b[>4;2m");
    if (other_keys != std::string::npos) {
        size_t off = raw.find("\x1b[>4;0m", other_keys);
        size_t off2 = raw.find("\x1b[>4m", other_keys);
        EXPECT_TRUE(off != std::string::npos || off2 != std::string::npos)
            << "modifyOtherKeys left on";
    }
}

TEST(FrameE2E, TakesAlternateScreenAndAltXGivesTerminalBack) {
    pty_session s;
    ASSERT_TRUE(s.start({}));
    s.pump(300);
    s.settle();
    EXPECT_TRUE(s.alt_screen()) << s.describe();
    EXPECT_FALSE(s.cursor_visible());
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_FALSE(s.alt_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(s.modes_restored());
    expect_modes_off(s.raw_output());
}

TEST(FrameE2E, BadOptionShowsRedboxAndSpaceDismissesIt) {
    pty_session s;
    ASSERT_TRUE(s.start({"-x"}));
    ASSERT_TRUE(s.wait_for("bad option switch")) << s.describe();
    int r = s.find_row("bad option switch");
    int head = s.find_row("Error:");
    ASSERT_GE(head, 0) << s.describe();
    std::string header = s.row(head);
    EXPECT_NE(header.find("20"), std::string::npos) << header;
    EXPECT_NE(header.find("201"), std::string::npos) << header;
    EXPECT_GE(s.find_row("-x"), 0) << s.describe();
    EXPECT_GE(s.find_row("SPACE-continue"), 0) << s.describe();
    // Redbox role A is bright white on red: PC background 4 is ANSI red (1).
    int col = int(s.row(r).find("bad option switch"));
    cell_info c = s.cell(r, col);
    EXPECT_EQ(1, c.bg) << "background of the message text";
    EXPECT_EQ(15, c.fg) << "foreground of the message text";

    s.send("<Space>");
    s.settle();
    EXPECT_LT(s.find_row("bad option switch"), 0) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST(FrameE2E, ControlBreakShowsTrapScreenThenReport) {
    pty_session s;
    ASSERT_TRUE(s.start({}));
    s.pump(300);
    s.settle();
    kill(s.pid(), SIGINT);
    ASSERT_TRUE(s.wait_for("Control-Break  Detected")) << s.describe();
    EXPECT_GE(s.find_row("Press Any Key to exit"), 0) << s.describe();
    EXPECT_GE(s.find_row("tov --version"), 0) << s.describe();
    s.send("<Space>");
    int status = s.wait_exit();
    EXPECT_EQ(1, status) << "hung after the key, or the wrong status";
    std::string out = s.stdout_text();
    EXPECT_NE(out.find("A critical error occurred!"), std::string::npos) << out;
    EXPECT_NE(out.find(" application trapped   20"), std::string::npos) << out;
    EXPECT_EQ(out.find("support"), std::string::npos) << "no vendor to report to\n" << out;
    EXPECT_FALSE(s.alt_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(s.modes_restored());
    expect_modes_off(s.raw_output());
}

TEST(FrameE2E, HangUpEndsWithoutWaitingForAKey) {
    pty_session s;
    ASSERT_TRUE(s.start({}));
    s.pump(300);
    kill(s.pid(), SIGHUP);
    int status = s.wait_exit(3000);
    EXPECT_NE(-1, status) << "waited for a key after a hang-up";
    EXPECT_NE(0, status);
    expect_modes_off(s.raw_output());
}

TEST(FrameE2E, HelpAndVersionDoNotTakeTheScreen) {
    struct {
        const char *word, *first_line;
    } rows[] = {{"--help", "usage: tov [options] [+N[:C]] [file[:N[:C]] ...]"},
                {"--version", "tov 0.1.0"}};
    for (const auto &r : rows) {
        pty_session s;
        ASSERT_TRUE(s.start({r.word}));
        EXPECT_EQ(0, s.wait_exit()) << r.word;
        std::string out = s.stdout_text();
        EXPECT_EQ(out.substr(0, out.find('\n')), r.first_line) << r.word;
        EXPECT_EQ(std::string::npos, s.raw_output().find("\x1b[?1049h")) << r.word;
    }
}

// A terminal too small for the bad-option box, made larger while the box waits, then small
// again: once the box is dismissed the view fills whatever size the terminal has.
TEST(FrameE2E, TinyAndResizedTerminalsKeepRunning) {
    pty_session s(5, 20);
    ASSERT_TRUE(s.start({"-x"}));
    s.pump(300);
    s.settle();
    s.resize(40, 120);
    kill(s.pid(), SIGWINCH);
    s.settle();
    s.send("<Space>");
    s.settle();
    EXPECT_EQ(s.cell(0, 0).text, "\xe2\x95\x94") << s.describe();
    EXPECT_EQ(s.cell(0, 119).text, "\xe2\x95\x97") << s.describe();
    EXPECT_EQ(s.find_row("ESC=menus F1=Help"), 39) << s.describe();
    s.resize(5, 20);
    kill(s.pid(), SIGWINCH);
    s.settle();
    EXPECT_EQ(s.cell(0, 19).text, "\xe2\x95\x97") << s.describe();
    EXPECT_EQ(s.cell(4, 0).text, "\xe2\x95\x9a") << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

}  // namespace

// The mouse as a user meets it in a terminal that reports it: clicks put the cursor and pick the
// window, a drag marks a block that Alt-C copies, the wheel scrolls, the menus, a message box
// and the file list answer clicks, and every way out leaves mouse reporting off.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

// SGR reports, written here from the terminal's documentation: CSI < button ; column ; row,
// counted from 1, M for a press or a motion, m for a release. Arguments are 0-based cells.
std::string sgr(int button, int row, int col, char final = 'M') {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" +
           std::to_string(row + 1) + final;
}
std::string click(int row, int col) {
    return sgr(0, row, col) + sgr(0, row, col, 'm');
}
constexpr int ALT = 8, DRAG = 32, WHEEL_UP = 64, WHEEL_DOWN = 65;

bool same_colours(const cell_info &a, const cell_info &b) {
    return a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse;
}

// 1 when reporting was last switched on (and not off since).
bool reporting_on(const std::string &raw) {
    size_t on = raw.rfind("\x1b[?1000h"), off = raw.rfind("\x1b[?1000l");
    return on != std::string::npos && (off == std::string::npos || off < on);
}

class MouseE2E : public e2e_dir_test {
  protected:
    pty_session s;
    void start(const std::vector<std::string> &args) {
        auto env = std::map<std::string, std::string>{{"SHELL", "/bin/sh"}};
        ASSERT_TRUE(s.start(args, dir, env));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    void quit_discarding() {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
        EXPECT_FALSE(reporting_on(s.raw_output()));
    }
};

TEST_F(MouseE2E, ClickPutsTheCursorAndAPastTheEndClickStaysInTheFreeColumn) {
    write("t.txt", "hello world\nsecond line here\nthird\n");
    start({"t.txt"});
    EXPECT_TRUE(reporting_on(s.raw_output())) << "reports asked for at start";
    // Text row 1, column 6 is screen row 2, column 7 (the frame takes row and column 0).
    s.send_raw(click(2, 7));
    EXPECT_TRUE(status_becomes(s, 2, 7)) << s.describe();
    s.send_raw(click(3, 30));
    EXPECT_TRUE(status_becomes(s, 3, 30)) << s.describe();
    s.send("X");
    ASSERT_TRUE(s.wait_for("X")) << s.describe();
    s.settle();
    EXPECT_EQ(s.cell(3, 30).text, "X") << s.describe();
    EXPECT_EQ(s.row(3).rfind("║third ", 0), 0u) << "no report byte was typed\n" << s.describe();
    quit_discarding();
}

TEST_F(MouseE2E, ClickOnAnotherWindowMakesItCurrent) {
    write("b.txt", "bee one\nbee two\n");
    start({"b.txt"});
    s.send("<F3>");
    ASSERT_TRUE(s.wait_for("New window")) << s.describe();
    s.send("n");
    s.settle();
    // The new, empty window covers the lower right; b.txt shows above and left of it.
    ASSERT_LT(s.find_row("/b.txt"), 0) << s.describe();
    s.send_raw(click(2, 4));
    ASSERT_TRUE(s.wait_for("/b.txt")) << s.describe();
    EXPECT_TRUE(status_becomes(s, 2, 4)) << s.describe();
    EXPECT_EQ(s.cell(0, 0).text, "\xe2\x95\x94") << "the clicked window's frame is double\n"
                                                 << s.describe();
    quit_discarding();
}

TEST_F(MouseE2E, DragMarksAStreamBlockThatAltCCopies) {
    write("t.txt", "hello world\nsecond\nthird\n");
    start({"t.txt"});
    // From "llo world" (text column 2) down to "sec|ond" (text column 3).
    s.send_raw(sgr(0, 1, 3) + sgr(DRAG, 1, 6) + sgr(DRAG, 2, 4) + sgr(0, 2, 4, 'm'));
    s.settle();
    s.send("<A-c><Down><End><A-p>");
    ASSERT_TRUE(s.wait_for("thirdllo world")) << s.describe();
    EXPECT_EQ(s.row(s.find_row("thirdllo world") + 1).rfind("║sec", 0), 0u) << s.describe();
    // The copy reached the terminal's clipboard too ("llo world\nsec" in base64).
    EXPECT_NE(s.raw_output().find("\x1b]52;c;bGxvIHdvcmxkCnNlYw==\a"), std::string::npos);
    quit_discarding();
}

TEST_F(MouseE2E, DoubleClickMarksTheWord) {
    write("t.txt", "hello world\nsecond\nthird\n");
    start({"t.txt"});
    s.send_raw(click(1, 9) + click(1, 9));  // on the "r" of "world"
    s.settle();
    s.send("<A-c><Down><Down><End><A-p>");
    ASSERT_TRUE(s.wait_for("thirdworld")) << s.describe();
    quit_discarding();
}

// Alt with the drag marks columns: the rectangle from the press to the pointer, not the
// stream of text between them.
TEST_F(MouseE2E, AltDragMarksColumns) {
    write("t.txt", "abcdef\nghijkl\nmnopqr\n");
    start({"t.txt"});
    s.send_raw(sgr(ALT, 1, 2) + sgr(ALT | DRAG, 2, 3) + sgr(ALT | DRAG, 2, 4) +
               sgr(ALT, 2, 4, 'm'));
    s.settle();
    // Text column t is terminal column t + 1: b, c and h, i are inside; a, d, g, j are not.
    cell_info b = s.cell(1, 2), c = s.cell(1, 3), d = s.cell(1, 4), h = s.cell(2, 2);
    cell_info a = s.cell(1, 1), g = s.cell(2, 1);
    EXPECT_TRUE(same_colours(b, c) && same_colours(b, h)) << s.describe();
    EXPECT_FALSE(same_colours(b, a)) << s.describe();
    EXPECT_FALSE(same_colours(b, d)) << "a stream block would hold d\n" << s.describe();
    EXPECT_TRUE(same_colours(a, g)) << s.describe();
    // Pasted as the rectangle it is, two lines further down.
    s.send("<A-c><Down><Down><A-p>");
    int r = 20;
    for (int tries = 0; tries < 100 && r == 20; tries++) {
        s.pump(30);
        r = 4;  // below the three lines of the file
        while (r < 20 && s.row(r).find("bc") == std::string::npos) r++;
    }
    ASSERT_LT(r, 20) << s.describe();
    EXPECT_EQ(s.row(r).find("bc"), s.row(r + 1).find("hi")) << s.describe();
    quit_discarding();
}

// A drag that leaves the view at the bottom scrolls it a line per report, and the block
// follows down to the line the pointer reached.
TEST_F(MouseE2E, DragPastTheBottomScrolls) {
    std::string text;
    for (int i = 1; i <= 60; i++) text += "line " + std::to_string(i) + "\n";
    write("long.txt", text);
    start({"long.txt"});
    // Text rows are terminal rows 1 to 23; row 24 is the frame with the status line.
    s.send_raw(sgr(0, 1, 1) + sgr(DRAG, 24, 3) + sgr(DRAG, 24, 4) + sgr(DRAG, 24, 5) +
               sgr(0, 24, 5, 'm'));
    ASSERT_TRUE(s.wait_for("line 26")) << s.describe();
    s.settle();
    EXPECT_EQ(s.row(1).rfind("║line 4 ", 0), 0u) << s.describe();
    EXPECT_TRUE(status_becomes(s, 26, 5)) << s.describe();
    quit_discarding();
}

// While Alt-W moves the window, a drag moves it as far as the pointer went; while Ctrl-W sizes
// it, a drag moves its bottom-right corner.
TEST_F(MouseE2E, DragMovesAndSizesTheWindowUnderAltWAndCtrlW) {
    write("t.txt", "text\n");
    start({"t.txt"});
    s.send("<C-w>");
    s.settle();
    s.send_raw(sgr(0, 10, 40) + sgr(DRAG, 8, 38) + sgr(DRAG, 5, 30) + sgr(0, 5, 30, 'm'));
    s.send("<Esc>");
    s.settle();
    // 25 x 80 less 5 rows and 10 columns: the bottom-right corner at row 19, column 69.
    EXPECT_EQ(s.cell(19, 69).text, "\xe2\x95\x9d") << s.describe();
    s.send("<A-w>");
    s.settle();
    s.send_raw(sgr(0, 2, 2) + sgr(DRAG, 4, 5) + sgr(DRAG, 5, 7) + sgr(0, 5, 7, 'm'));
    s.send("<Esc>");
    s.settle();
    EXPECT_EQ(s.cell(3, 5).text, "\xe2\x95\x94") << s.describe();
    EXPECT_EQ(s.cell(22, 74).text, "\xe2\x95\x9d") << s.describe();
    quit_discarding();
}

TEST_F(MouseE2E, WheelScrollsThreeLinesAndTheCursorStaysOnTheText) {
    std::string text;
    for (int i = 1; i <= 60; i++) text += "line " + std::to_string(i) + "\n";
    write("long.txt", text);
    start({"long.txt"});
    s.send_raw(sgr(WHEEL_DOWN, 5, 5));
    ASSERT_TRUE(s.wait_for("line 4")) << s.describe();
    s.settle();
    EXPECT_EQ(s.row(1), "║line 4" + std::string(72, ' ') + "║") << s.describe();
    EXPECT_TRUE(status_becomes(s, 4, 1)) << "the cursor came along with the top line";
    s.send_raw(sgr(WHEEL_DOWN, 5, 5) + sgr(WHEEL_UP, 5, 5) + sgr(WHEEL_UP, 5, 5));
    s.settle();
    EXPECT_EQ(s.row(1).rfind("║line 1 ", 0), 0u) << s.describe();
    quit_discarding();
}

TEST_F(MouseE2E, StripHintOpensTheBarAndClicksRunAPullDownItem) {
    write("t.txt", "text\n");
    start({"t.txt"});
    int strip = s.find_row("ESC=menus F1=Help");
    int hint = static_cast<int>(s.row(strip).find("ESC=menus"));
    // The row is read as UTF-8: the frame characters before the hint take three bytes each.
    int col = 0;
    for (int c = 0; c < 80; c++)
        if (s.cell(strip, c).text == "E" && s.cell(strip, c + 1).text == "S" &&
            s.cell(strip, c + 4).text == "m")
            col = c;
    ASSERT_GT(col, 0) << hint << s.describe();
    s.send_raw(click(strip, col + 2));
    ASSERT_TRUE(s.wait_for("Options")) << s.describe();
    int bar = s.find_row("Options");
    int file = 0;
    for (int c = 0; c < 80; c++)
        if (s.cell(bar, c).text == "F" && s.cell(bar, c + 1).text == "i") file = c;
    s.send_raw(click(bar, file + 1));
    ASSERT_TRUE(s.wait_for("Duplicate")) << s.describe();
    int quit = s.find_row("Quit");
    ASSERT_GT(quit, bar) << s.describe();
    int qcol = 0;
    for (int c = 0; c < 80; c++)
        if (s.cell(quit, c).text == "Q" && s.cell(quit, c + 1).text == "u") qcol = c;
    s.send_raw(click(quit, qcol));
    EXPECT_EQ(0, s.wait_exit()) << "the clicked Quit ran\n" << s.describe();
    EXPECT_FALSE(reporting_on(s.raw_output()));
}

// The About box opened by a click stays until the next key or click: the release of the click
// that chose the item is no answer.
TEST_F(MouseE2E, ReleaseOfTheChoosingClickLeavesTheAboutBoxOpen) {
    write("t.txt", "text\n");
    start({"t.txt"});
    s.send("<Esc>");
    ASSERT_TRUE(s.wait_for("About")) << s.describe();
    int bar = s.find_row("Options");
    int about = 0;
    for (int c = 0; c < 80; c++)
        if (s.cell(bar, c).text == "A" && s.cell(bar, c + 1).text == "b") about = c;
    s.send_raw(click(bar, about + 1));
    ASSERT_TRUE(s.wait_for("About the Editor")) << s.describe();
    int item = s.find_row("About the Editor");
    s.send_raw(sgr(0, item, about + 3));
    ASSERT_TRUE(s.wait_for("press any key to continue")) << s.describe();
    s.send_raw(sgr(0, item, about + 3, 'm'));
    s.settle();
    EXPECT_GE(s.find_row("press any key to continue"), 0) << s.describe();
    s.send_raw(click(10, 40));
    s.settle();
    EXPECT_LT(s.find_row("press any key to continue"), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    quit_discarding();
}

TEST_F(MouseE2E, ClickOutsideAPullDownClosesItAsEscDoes) {
    write("t.txt", "text\n");
    start({"t.txt"});
    s.send("<F3>");
    ASSERT_TRUE(s.wait_for("Duplicate")) << s.describe();
    s.send_raw(click(20, 60));
    s.settle();
    EXPECT_LT(s.find_row("Duplicate"), 0) << s.describe();
    s.send("Z");
    ASSERT_TRUE(s.wait_for("Ztext")) << s.describe();
    quit_discarding();
}

TEST_F(MouseE2E, ClickOnAMessageBoxLabelAnswersIt) {
    write("t.txt", "text\n");
    start({"t.txt"});
    s.send("Z<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    int r = s.find_row("N-no");
    ASSERT_GE(r, 0) << s.describe();
    int col = 0;
    for (int c = 0; c < 79; c++)
        if (s.cell(r, c).text == "N" && s.cell(r, c + 1).text == "-") col = c;
    s.send_raw(click(r, col + 2));
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ("text\n", read("t.txt")) << "No: the file is left as it was";
}

TEST_F(MouseE2E, FileListPicksTheClickedFile) {
    write("one.txt", "first file\n");
    write("two.txt", "second file\n");
    start({});
    s.send("<F3>");
    ASSERT_TRUE(s.wait_for("Duplicate")) << s.describe();
    s.send("l");
    ASSERT_TRUE(s.wait_for("Load:")) << s.describe();
    s.send("*.txt<Enter>");
    ASSERT_TRUE(s.wait_for("two.txt")) << s.describe();
    s.settle();
    int r = s.find_row("two.txt");
    int col = 0;
    for (int c = 0; c < 79; c++)
        if (s.cell(r, c).text == "t" && s.cell(r, c + 1).text == "w") col = c;
    s.send_raw(click(r, col));  // selects
    s.send_raw(click(r, col));  // picks the selected file
    ASSERT_TRUE(s.wait_for("second file")) << s.describe();
    quit_discarding();
}

// The shell and the user's screen (Alt-D) get the terminal without mouse reporting, and the
// editor asks for it again when it takes the screen back.
TEST_F(MouseE2E, ShellAndUserScreenGetTheTerminalWithReportingOff) {
    write("t.txt", "text\n");
    start({"t.txt"});
    s.send("<S-F2>");
    ASSERT_TRUE(s.wait_for(">> type EXIT to return to Editor<<")) << s.describe();
    EXPECT_FALSE(reporting_on(s.raw_output())) << "the shell got a reporting terminal";
    s.settle();
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    EXPECT_TRUE(reporting_on(s.raw_output()));
    s.send("<A-d>");
    s.settle();
    EXPECT_FALSE(reporting_on(s.raw_output())) << "the user's screen with reporting on";
    s.send("<Space>");
    s.settle();
    EXPECT_TRUE(reporting_on(s.raw_output()));
    quit_discarding();
}

// Ended from outside (TERM, HUP), the terminal is left with reporting off.
TEST_F(MouseE2E, SignalsLeaveReportingOff) {
    for (int signo : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo);
        write("t.txt", "text\n");
        pty_session p;
        ASSERT_TRUE(p.start({"t.txt"}, dir));
        ASSERT_TRUE(p.wait_for("ESC=menus F1=Help")) << p.describe();
        p.settle();
        ASSERT_TRUE(reporting_on(p.raw_output()));
        kill(p.pid(), signo);
        EXPECT_NE(-1, p.wait_exit(5000));
        EXPECT_FALSE(reporting_on(p.raw_output())) << p.describe();
    }
}

// With the setting off the terminal is told to stop reporting (its own selection works again).
TEST_F(MouseE2E, SettingOffSwitchesReportingOff) {
    write("t.txt", "text\n");
    start({"t.txt"});
    ASSERT_TRUE(reporting_on(s.raw_output()));
    s.send("<Esc>o<Enter>");
    ASSERT_TRUE(s.wait_for("Editor")) << s.describe();
    s.send("e");
    ASSERT_TRUE(s.wait_for("Mouse          ON")) << s.describe();
    s.send("m");
    ASSERT_TRUE(s.wait_for("Mouse          OFF")) << s.describe();
    s.settle();
    EXPECT_FALSE(reporting_on(s.raw_output()));
    s.send("<Esc><Esc><Esc>");
    s.settle();
    EXPECT_FALSE(reporting_on(s.raw_output())) << "and stays off";
    quit_discarding();
}

}  // namespace

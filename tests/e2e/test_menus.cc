// The menus and the small dialogs as a user meets them in a terminal: Esc and the bar, the sweep
// to the Search pull-down, "New window" and "Save As" from the File pull-down, the ASCII chart,
// the About box, moving and sizing a view's window, and the user's own screen on Alt-D.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class MenusE2E : public e2e_dir_test {
  protected:
    pty_session s;
    void start(const std::vector<std::string> &args = {}) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    // Looks again for a while: on a loaded machine the editor may answer later than a settle.
    bool becomes(bool (*check)(const pty_session &)) {
        for (int i = 0; i < 100 && !check(s); i++) s.pump(30);
        return check(s);
    }
    void quit_discarding() {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
};

TEST_F(MenusE2E, EscOpensTheBarAndRightRightShowsSearch) {
    start();
    s.send("<Esc>");
    ASSERT_TRUE(s.wait_for("File    Block   Search  Print   About   Options")) << s.describe();
    EXPECT_EQ(1, s.find_row("File    Block")) << s.describe();
    s.send("<Enter>");
    ASSERT_TRUE(s.wait_for("New window")) << s.describe();
    s.send("<Right><Right>");
    ASSERT_TRUE(s.wait_for("Direction     FORWARD")) << s.describe();
    // The Search pull-down at column 18, under its bar item.
    EXPECT_EQ(s.cell(3, 18).text, "│") << s.describe();
    EXPECT_EQ(s.cell(3, 19).text, "S") << s.describe();
    EXPECT_EQ(s.cell(1, 19).text, "S") << s.describe();
    EXPECT_EQ(-1, s.find_row("New window")) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_EQ(-1, s.find_row("Block")) << s.describe();
    quit_discarding();
}

TEST_F(MenusE2E, NewWindowOpensASecondFramedView) {
    start();
    s.send("<Esc><Enter>n");
    s.settle();
    // The new view is current (double frame); the first one behind it has a single frame.
    EXPECT_TRUE(becomes([](const pty_session &p) {
        for (int r = 0; r < 25; r++)
            if (p.cell(r, 10).text == "╔") return true;
        return false;
    })) << s.describe();
    EXPECT_EQ(s.cell(0, 0).text, "┌") << s.describe();
    s.send("<A-m>");  // back to the first view
    s.settle();
    EXPECT_TRUE(becomes([](const pty_session &p) { return p.cell(0, 0).text == "╔"; }))
        << s.describe();
    quit_discarding();
}

TEST_F(MenusE2E, SaveAsSavesUnderANewName) {
    write("a.txt", "alpha\n");
    start({"a.txt"});
    s.send("X<Esc><Enter><Down><Down><Down><Enter>");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("b.txt<Enter>");
    EXPECT_EQ("Xalpha\n", read_when(s, "b.txt", "Xalpha\n")) << s.describe();
    EXPECT_EQ("alpha\n", read("a.txt"));
    EXPECT_TRUE(s.wait_for("b.txt")) << "the strip names the new file\n" << s.describe();
    quit_discarding();
}

TEST_F(MenusE2E, AltAOnAThenDTypesItsCode) {
    write("a.txt", "A\n");
    start({"a.txt"});
    s.send("<A-a>");
    ASSERT_TRUE(s.wait_for("ASCII Box")) << s.describe();
    ASSERT_TRUE(s.wait_for("41  65")) << s.describe();
    s.send("D");
    ASSERT_TRUE(s.wait_for("65A")) << s.describe();
    EXPECT_EQ(-1, s.find_row("ASCII Box")) << s.describe();
    quit_discarding();
}

TEST_F(MenusE2E, AltVShowsTheAboutBoxUntilAKey) {
    start();
    s.send("<A-v>");
    ASSERT_TRUE(s.wait_for("press any key to continue")) << s.describe();
    EXPECT_GE(s.find_row("for Linux terminals"), 0) << s.describe();
    s.send("x");
    s.settle();
    EXPECT_EQ(-1, s.find_row("press any key")) << s.describe();
    EXPECT_EQ(-1, s.find_row("x")) << "the key only closed the box\n" << s.describe();
    quit_discarding();
}

TEST_F(MenusE2E, AltWMovesAndCtrlWSizesTheFrame) {
    start();
    s.send("<A-w><Right><Right><Right><Esc>");
    EXPECT_TRUE(becomes([](const pty_session &p) { return p.cell(0, 3).text == "╔"; }))
        << s.describe();
    EXPECT_EQ(s.cell(0, 0).text, " ") << s.describe();
    s.send("<A-w><Left><Left><Left><Esc>");
    EXPECT_TRUE(becomes([](const pty_session &p) { return p.cell(0, 79).text == "╗"; }))
        << s.describe();
    s.send("<C-w><Left><Esc>");
    EXPECT_TRUE(becomes([](const pty_session &p) { return p.cell(0, 78).text == "╗"; }))
        << s.describe();
    EXPECT_EQ(s.cell(0, 79).text, " ") << s.describe();
    s.send("hi");
    EXPECT_TRUE(s.wait_for("hi")) << "the editor reads keys again\n" << s.describe();
    quit_discarding();
}

TEST_F(MenusE2E, AltDShowsTheUsersScreenUntilAKey) {
    start();
    s.send("abc");
    ASSERT_TRUE(s.wait_for("abc")) << s.describe();
    ASSERT_TRUE(s.alt_screen());
    s.send("<A-d>");
    for (int i = 0; i < 100 && s.alt_screen(); i++) s.pump(30);
    EXPECT_FALSE(s.alt_screen()) << s.describe();
    EXPECT_EQ(-1, s.find_row("abc")) << s.describe();
    s.send("q");
    for (int i = 0; i < 100 && !s.alt_screen(); i++) s.pump(30);
    EXPECT_TRUE(s.alt_screen());
    ASSERT_TRUE(s.wait_for("abc")) << "the editor's screen is back whole\n" << s.describe();
    EXPECT_EQ(-1, s.find_row("abcq")) << "the key only brought the editor back";
    EXPECT_EQ(s.cell(0, 0).text, "╔") << s.describe();
    EXPECT_GE(s.find_row("ESC=menus F1=Help"), 0) << s.describe();
    quit_discarding();
}

}  // namespace

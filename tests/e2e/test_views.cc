// Typing and moving in a view, as a new user does it: the empty view, two lines with
// auto-indent, cursor keys over a longer text, and the list of open views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

void start_and_wait(pty_session &s, const std::vector<std::string> &args = {}) {
    ASSERT_TRUE(s.start(args));
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
}

// Quits without saving: Alt-X, and N if the editor asks about unsaved changes.
void quit_discarding(pty_session &s) {
    s.send("<A-x>");
    s.settle();
    if (s.find_row("Save file?") >= 0) s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

// Each case may put its files in a scratch directory of its own.
class ViewsE2E : public e2e_dir_test {};

TEST_F(ViewsE2E, EmptyViewShowsFrameAndStatus) {
    pty_session s;
    start_and_wait(s);
    EXPECT_TRUE(status_becomes(s, 1, 1)) << s.describe();
    // The view is framed: a double-line corner at the top left of the screen.
    std::string top = s.row(0);
    EXPECT_TRUE(top.rfind("╔", 0) == 0 || top.rfind("┌", 0) == 0) << s.describe();
    quit_discarding(s);
}

TEST_F(ViewsE2E, TypingTwoLinesKeepsTheIndent) {
    pty_session s;
    start_and_wait(s);
    s.send("  abc<Enter>def");
    s.settle();
    int r = s.find_row("abc");
    ASSERT_GE(r, 0) << s.describe();
    std::string first = s.row(r), second = s.row(r + 1);
    size_t col = first.find("  abc");
    ASSERT_NE(std::string::npos, col) << s.describe();
    EXPECT_EQ(col, second.find("  def")) << s.describe();
    EXPECT_TRUE(status_becomes(s, 2, 6)) << s.describe();
    quit_discarding(s);
}

TEST_F(ViewsE2E, CursorKeysMoveOverALongerText) {
    pty_session s;
    start_and_wait(s);
    for (int i = 1; i <= 60; i++) {
        char line[32];
        snprintf(line, sizeof line, "line%02d alpha beta<Enter>", i);
        s.send(line);
    }
    s.settle();
    EXPECT_TRUE(status_becomes(s, 61, 1)) << s.describe();
    struct step {
        const char *keys;
        int line, col;
    } steps[] = {
        {"<Up>", 60, 1},    {"<End>", 60, 18},    {"<C-Left>", 60, 14}, {"<C-Left>", 60, 8},
        {"<Home>", 60, 1},  {"<C-Right>", 60, 8}, {"<Left>", 60, 7},    {"<Right>", 60, 8},
        {"<C-PgUp>", 1, 8}, {"<PgDn>", 0, 0},     {"<C-PgDn>", 61, 8},
    };
    for (const auto &st : steps) {
        s.send(st.keys);
        s.settle(60);
        if (st.line == 0) {
            // a page down from the top: somewhere below line 1, on the screen's text
            for (int i = 0; i < 100 && status_shows(s, 1, 8); i++) s.pump(30);
            EXPECT_FALSE(status_shows(s, 1, 8)) << st.keys << "\n" << s.describe();
            continue;
        }
        EXPECT_TRUE(status_becomes(s, st.line, st.col)) << st.keys << "\n" << s.describe();
    }
    EXPECT_GE(s.find_row("line60 alpha beta"), 0) << s.describe();
    quit_discarding(s);
}

TEST_F(ViewsE2E, F10ListsTheViews) {
    for (const char *name : {"alpha.txt", "bravo.txt"}) write(name, "");
    pty_session s;
    ASSERT_TRUE(s.start({"alpha.txt", "bravo.txt"}, dir));
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    s.send("<F10>");
    s.settle();
    // The list names both files (the front one once more on the status strip).
    int a = s.find_row("alpha.txt"), b = s.find_row("bravo.txt");
    EXPECT_GE(a, 0) << s.describe();
    EXPECT_GE(b, 0) << s.describe();
    EXPECT_NE(a, b) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("alpha.txt"), 0) << "Esc leaves the list\n" << s.describe();
    quit_discarding(s);
}

TEST_F(ViewsE2E, TheViewFollowsTheTerminalSize) {
    pty_session s;
    start_and_wait(s);
    s.send("hello<Enter>world");
    s.settle();
    struct size {
        int rows, cols;
    } sizes[] = {{40, 120}, {20, 70}};
    for (const auto &sz : sizes) {
        s.resize(sz.rows, sz.cols);
        s.settle();
        // The status strip sits on the new bottom row, the frame reaches the new right edge.
        EXPECT_EQ(sz.rows - 1, s.find_row("ESC=menus F1=Help")) << s.describe();
        EXPECT_EQ(s.cell(0, sz.cols - 1).text, "╗") << s.describe();
        if (sz.cols >= 80) {
            EXPECT_TRUE(status_becomes(s, 2, 6)) << s.describe();
        }
        EXPECT_EQ(1, s.find_row("hello")) << s.describe();
    }
    s.send("!");
    s.settle();
    EXPECT_EQ(2, s.find_row("world!")) << s.describe();
    quit_discarding(s);
}

}  // namespace

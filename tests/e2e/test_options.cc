// The Options menu through the real terminal: the Editor list's tab size taken by a new view,
// saved to a settings file and read back with -G, and the current view's text colour changed
// through the colour editor reaching the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/pty_session.h"

namespace {

class OptionsE2E : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/tov-e2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        std::ofstream(dir + "/t.txt", std::ios::binary) << "\tX\n";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    void start(pty_session &s, const std::vector<std::string> &args = {}) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    // The screen column of the X after the tab, -1 when it is not shown.
    static int x_column(const pty_session &s) {
        int r = s.find_row("X");
        return r < 0 ? -1 : static_cast<int>(s.row(r).find('X'));
    }
    static void quit(pty_session &s) {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
};

TEST_F(OptionsE2E, TabSizeReachesNewViewsAndSurvivesARestart) {
    {
        pty_session s;
        start(s);
        s.send("<F4>e");
        ASSERT_TRUE(s.wait_for("Tab size         4")) << s.describe();
        s.send("t");
        ASSERT_TRUE(s.wait_for("Tab size:")) << s.describe();
        s.send("8<Enter>");
        ASSERT_TRUE(s.wait_for("Tab size         8")) << s.describe();
        s.send("<Esc><Esc>");
        s.settle();
        s.send("<F3>o");
        ASSERT_TRUE(s.wait_for("Load:")) << s.describe();
        s.send("t.txt<Enter>");
        s.settle();
        // The frame is column 0: eight blanks, then X.
        EXPECT_EQ(9, x_column(s)) << s.describe();
        s.send("<F4>s");
        ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
        s.send(dir + "/my.ini<Enter>");
        s.settle();
        quit(s);
    }
    std::ifstream in(dir + "/my.ini", std::ios::binary | std::ios::ate);
    EXPECT_EQ(1593, static_cast<int>(in.tellg()));
    pty_session s;
    start(s, {"-G" + dir + "/my.ini", "t.txt"});
    EXPECT_EQ(9, x_column(s)) << s.describe();
    quit(s);
}

TEST_F(OptionsE2E, ThisViewsTextColourReachesTheTerminal) {
    pty_session s;
    start(s, {"t.txt"});
    cell_info before = s.cell(2, 20);
    EXPECT_EQ(4, before.bg) << "colour set 1: text on blue";
    s.send("<F4>c");
    ASSERT_TRUE(s.wait_for("This view")) << s.describe();
    s.send("<Enter>");
    ASSERT_TRUE(s.wait_for("A:normal text")) << s.describe();
    s.send("<Enter>");
    ASSERT_TRUE(s.wait_for("0A 0B 0C")) << s.describe();
    size_t mark = s.raw_output().size();
    s.send("4E<Enter><Esc><Esc><Esc>");
    s.settle();
    ASSERT_EQ(-1, s.find_row("This view")) << s.describe();
    cell_info after = s.cell(2, 20);
    EXPECT_EQ(1, after.bg) << "red background" << s.describe();
    EXPECT_EQ(11, after.fg) << "bright yellow text";
    EXPECT_NE(std::string::npos, s.raw_output().find("41m", mark)) << "red reached the terminal";
    quit(s);
}

}  // namespace

// The Options menu through the real terminal: the Editor list's tab size taken by a new view,
// saved to a settings file and read back with -G, and the current view's text colour changed
// through the colour editor reaching the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class OptionsE2E : public e2e_dir_test {
  protected:
    void SetUp() override {
        e2e_dir_test::SetUp();
        if (HasFatalFailure()) return;
        write("t.txt", "\tX\n");
    }
    void start(pty_session &s, const std::vector<std::string> &args = {}) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    // The blanks the tab before X shows as: the text after the view's left frame up to X.
    static int tab_width(const pty_session &s) {
        int r = s.find_row("X");
        if (r < 0) return -1;
        std::string row = s.row(r);
        size_t frame = row.find("\u2551");  // the double frame of the current view
        size_t x = row.find('X');
        if (frame == std::string::npos || x == std::string::npos) return -1;
        return static_cast<int>(x - frame - 3);  // the frame is three bytes of UTF-8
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
        EXPECT_EQ(8, tab_width(s)) << s.describe();
        s.send("<F4>s");
        ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
        s.send(dir + "/my.ini<Enter>");
        s.settle();
        quit(s);
    }
    std::ifstream in(dir + "/my.ini", std::ios::binary | std::ios::ate);
    EXPECT_EQ(1595, static_cast<int>(in.tellg()));  // signature 22 + the record 1573
    pty_session s;
    start(s, {"-G" + dir + "/my.ini", "t.txt"});
    EXPECT_EQ(8, tab_width(s)) << s.describe();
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

TEST_F(OptionsE2E, OnAMonochromeTerminalTheChosenAttributeIsShownAndSaved) {
    pty_session s;
    ASSERT_TRUE(s.start({"t.txt"}, dir, {{"NO_COLOR", "1"}}));
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    s.send("<F4>c<Enter><Enter>");
    ASSERT_TRUE(s.wait_for("0A 0B 0C")) << s.describe();
    s.send("4E");
    // The number of the colour under the markers stands in the picker's frame.
    ASSERT_TRUE(s.wait_for(" 4E ")) << s.describe();
    s.send("<Enter><Esc><Esc><Esc>");
    s.settle();
    s.send("<F4>s");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send(dir + "/mono.ini<Enter>");
    s.settle();
    quit(s);
    std::string bytes = read("mono.ini");
    ASSERT_EQ(1595u, bytes.size());
    // Colour set 1 (slot 8), role A: signature 22 + window positions 64 + 8 slots of 6.
    EXPECT_EQ(0x4E, static_cast<unsigned char>(bytes[22 + 64 + 48]));
}

}  // namespace

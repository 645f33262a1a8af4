// Blocks and the macro from end to end, as a user types them: a Stream block marked with F5 and
// F6 shows highlighted, Alt-C and Alt-P copy it elsewhere (and hand it to the terminal's
// clipboard), and a recorded macro types its keys again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/pty_session.h"

namespace {

class BlocksE2E : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/tov-e2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    void start(pty_session &s, const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    static void quit_discarding(pty_session &s) {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
    static bool same_colours(const cell_info &a, const cell_info &b) {
        return a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse;
    }
};

TEST_F(BlocksE2E, StreamBlockIsHighlightedCopiedAndPasted) {
    std::ofstream(dir + "/t.txt", std::ios::binary) << "hello world\nsecond\nthird\n";
    pty_session s;
    start(s, {"t.txt"});
    int r = s.find_row("hello world");
    ASSERT_GE(r, 0) << s.describe();
    s.send("<Right><Right><F5><Down><Right><F6>");
    s.settle();
    // Text column t sits at terminal column t + 1 (the frame takes column 0).
    cell_info before = s.cell(r, 1 + 1), first = s.cell(r, 1 + 2), last = s.cell(r, 1 + 10);
    cell_info below = s.cell(r + 1, 1 + 1), after = s.cell(r + 1, 1 + 5);
    EXPECT_FALSE(same_colours(before, first)) << s.describe();
    EXPECT_TRUE(same_colours(first, last)) << s.describe();
    EXPECT_TRUE(same_colours(first, below)) << s.describe();
    EXPECT_TRUE(same_colours(before, after)) << s.describe();

    s.send("<A-c><Down><End><A-p>");
    ASSERT_TRUE(s.wait_for("thirdllo world")) << s.describe();
    int t = s.find_row("thirdllo world");
    EXPECT_EQ(s.row(t + 1).rfind("║sec", 0), 0u) << s.describe();
    // The block went to the terminal's clipboard as OSC 52 ("llo world\nsec" in base64).
    EXPECT_NE(s.raw_output().find("\x1b]52;c;bGxvIHdvcmxkCnNlYw==\a"), std::string::npos);
    quit_discarding(s);
}

TEST_F(BlocksE2E, RecordedMacroTypesItsKeysAgain) {
    pty_session s;
    start(s, {});
    s.send("<S-F7>ab<A-F7>");
    s.settle();
    s.send("<C-F7>");
    s.settle();
    s.send("<C-F7>");
    ASSERT_TRUE(s.wait_for("ababab")) << s.describe();
    quit_discarding(s);
}

}  // namespace

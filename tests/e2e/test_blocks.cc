// Blocks and the macro from end to end, as a user types them: a Stream block marked with F5 and
// F6 shows highlighted, Alt-C and Alt-P copy it elsewhere (and hand it to the terminal's
// clipboard), and a recorded macro types its keys again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class BlocksE2E : public e2e_dir_test {
  protected:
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
    write("t.txt", "hello world\nsecond\nthird\n");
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

TEST_F(BlocksE2E, ModeColumnsFromTheBlockMenuThenAltUCutsARectangle) {
    write("r.txt", "abcdef\nghijkl\nmnopqr\n");
    pty_session s;
    start(s, {"r.txt"});
    s.send("<F7>");
    ASSERT_TRUE(s.wait_for("Write")) << s.describe();
    s.send("m");
    ASSERT_TRUE(s.wait_for("Columns")) << s.describe();
    s.send("c");  // Columns; the Block pull-down comes back
    s.settle();
    ASSERT_GE(s.find_row("Adjust"), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("Adjust"), 0) << s.describe();
    // Columns 1 and 2 of all three rows.
    s.send("<Right><F5><Down><Down><Right><Right><F6><A-u>");
    ASSERT_TRUE(s.wait_for("mpqr")) << s.describe();
    int r = s.find_row("adef");
    ASSERT_GE(r, 0) << s.describe();
    EXPECT_NE(s.row(r).find("║adef "), std::string::npos) << s.describe();
    EXPECT_NE(s.row(r + 1).find("║gjkl "), std::string::npos) << s.describe();
    EXPECT_NE(s.row(r + 2).find("║mpqr "), std::string::npos) << s.describe();
    s.send("<A-s>");  // saved, the file holds what the screen shows
    s.settle();
    quit_discarding(s);
    std::string text = read("r.txt");
    EXPECT_EQ(text.rfind("adef\ngjkl\nmpqr", 0), 0u) << text;
}

TEST_F(BlocksE2E, BlockWriteToAFileThenBlockReadItIntoAnotherView) {
    write("a.txt", "one\ntwo\nthree\n");
    pty_session s;
    start(s, {"a.txt"});
    // A Lines block of the first two lines (the second mark's line is not in it), written
    // through the menu's "Save:" prompt.
    s.send("<F7>m");
    ASSERT_TRUE(s.wait_for("Columns")) << s.describe();
    s.send("l<Esc><F5><Down><Down><F6><F7>w");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("out.txt<Enter>");
    s.settle();
    std::string text = read_when(s, "out.txt", "one\ntwo\n");
    // A Lines block is whole lines: each ends with its line end.
    EXPECT_EQ(text, "one\ntwo\n");
    // A new window (the current view has the double frame), and Read there: the prompt
    // offers "*.TXT"; a name replaces it.
    s.send("<F3>n");
    s.settle();
    EXPECT_LT(s.find_row("║one"), 0) << s.describe();
    s.send("<F7>r");
    ASSERT_TRUE(s.wait_for("*.TXT")) << s.describe();
    s.send("out.txt<Enter>");
    ASSERT_TRUE(s.wait_for("║one")) << s.describe();
    int r = s.find_row("║one");
    EXPECT_NE(s.row(r + 1).find("║two"), std::string::npos) << s.describe();
    EXPECT_LT(s.find_row("║three"), 0) << s.describe();
    quit_discarding(s);
}

}  // namespace

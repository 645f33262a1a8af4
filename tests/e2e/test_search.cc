// Searching from end to end: Ctrl-F with a word and Enter, Ctrl-N for the next match, Ctrl-M
// (sent as a terminal that tells it from Enter sends it) for the previous one, and the
// not-found message, on a real file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/settings.h"
#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class SearchE2E : public e2e_dir_test {
  protected:
    void SetUp() override {
        e2e_dir_test::SetUp();
        if (HasFatalFailure()) return;
        write("words.txt", "alpha beta\ngamma delta\nbeta gamma beta\nend\n");
    }
    void start(pty_session &s) {
        ASSERT_TRUE(s.start({"words.txt"}, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
};

TEST_F(SearchE2E, FindNextPreviousAndNotFound) {
    pty_session s;
    start(s);
    s.send("<C-f>");
    ASSERT_TRUE(s.wait_for("Find:")) << s.describe();
    s.send("beta<Enter>");
    EXPECT_TRUE(status_becomes(s, 1, 7)) << s.describe();
    s.send("<C-n>");
    EXPECT_TRUE(status_becomes(s, 3, 1)) << s.describe();
    s.send("<C-n>");
    EXPECT_TRUE(status_becomes(s, 3, 12)) << s.describe();
    // Ctrl-M as the kitty keyboard protocol reports it (the editor asks for that protocol).
    s.send_raw("\x1b[109;5u");
    EXPECT_TRUE(status_becomes(s, 3, 1)) << s.describe();
    s.send("<C-f>");
    ASSERT_TRUE(s.wait_for("Find:")) << s.describe();
    s.send("omega<Enter>");
    EXPECT_TRUE(s.wait_for("--- Not found ---")) << s.describe();
    // The message covers the strip until the next key; the cursor stayed where it was.
    s.send("<Right>");
    EXPECT_TRUE(status_becomes(s, 3, 2)) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(SearchE2E, ReplaceFromTheMenuAnsweredYesNoAll) {
    write("q.txt", "cat cat cat cat\n");
    pty_session s;
    ASSERT_TRUE(s.start({"q.txt"}, dir));
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    s.send("<F8>");
    ASSERT_TRUE(s.wait_for("Query replace     YES")) << s.describe();
    s.send("r");
    ASSERT_TRUE(s.wait_for("Find:")) << s.describe();
    s.send("cat<Enter>");
    ASSERT_TRUE(s.wait_for("Replace:")) << s.describe();
    s.send("dog<Enter>");
    ASSERT_TRUE(s.wait_for("ESC-Cancel")) << s.describe();
    s.send("y");
    s.settle();
    s.send("n");
    s.settle();
    s.send("a");
    ASSERT_TRUE(s.wait_for("dog cat dog dog")) << s.describe();
    EXPECT_TRUE(s.wait_for("Replaced 3 occurances")) << s.describe();
    EXPECT_LT(s.find_row("ESC-Cancel"), 0) << s.describe();
    s.send("<Right><A-x>");
    s.settle();
    if (s.find_row("Save file?") >= 0) s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(SearchE2E, MenuOptionItemsFlipAndShowTheirNewValues) {
    pty_session s;
    start(s);
    s.send("<F8>");
    ASSERT_TRUE(s.wait_for("Direction     FORWARD")) << s.describe();
    EXPECT_GE(s.find_row("Case sensitive    NO"), 0) << s.describe();
    EXPECT_GE(s.find_row("Match words only  NO"), 0) << s.describe();
    s.send("d");  // the hot key flips Direction; the menu comes back
    ASSERT_TRUE(s.wait_for("Direction    BACKWARD")) << s.describe();
    s.send("c");
    ASSERT_TRUE(s.wait_for("Case sensitive    YES")) << s.describe();
    s.send("m");
    ASSERT_TRUE(s.wait_for("Match words only  YES")) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_for("Query replace     NO")) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("Direction"), 0) << s.describe();
    // Kept for the run: the menu opens again with the new values.
    s.send("<F8>");
    ASSERT_TRUE(s.wait_for("Direction    BACKWARD")) << s.describe();
    EXPECT_GE(s.find_row("Query replace     NO"), 0) << s.describe();
    s.send("<Esc><A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

// Use regex from the Search menu: "fo+" finds its first match and every match on the screen takes
// the found-text colour (the view's block-cursor colour: white on black in colour set 1), other
// text keeps the view's blue; the option is saved in a settings file and read back with -G.
TEST_F(SearchE2E, RegexMatchesAreAllShownAndTheOptionSurvivesARestart) {
    write("r.txt", "fo foo x fooo\nnone\nf fo\n");
    {
        pty_session s;
        ASSERT_TRUE(s.start({"r.txt"}, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
        s.send("<F8>");
        ASSERT_TRUE(s.wait_for("Use regex         OFF")) << s.describe();
        s.send("u");
        ASSERT_TRUE(s.wait_for("Use regex         ON")) << s.describe();
        s.send("<Esc>");
        s.settle();
        s.send("<C-f>");
        ASSERT_TRUE(s.wait_for("Find:")) << s.describe();
        s.send("fo+<Enter>");
        s.settle();
        ASSERT_LT(s.find_row("Find:"), 0) << s.describe();
        // Text row r, column c is screen cell (r + 1, c + 1); the cursor stands on (0, 0).
        const std::pair<int, int> found[] = {{0, 1}, {0, 3}, {0, 4}, {0, 5}, {0, 9},
                                             {0, 12}, {2, 2}, {2, 3}};
        // Every match in one colour, on the block-cursor colour's black, apart from the text's blue.
        const int found_fg = s.cell(1, 2).fg;
        for (auto [r, c] : found) {
            cell_info k = s.cell(r + 1, c + 1);
            EXPECT_EQ(0, k.bg) << r << "," << c << s.describe();
            EXPECT_EQ(found_fg, k.fg) << r << "," << c;
        }
        const std::pair<int, int> plain[] = {{0, 2}, {0, 7}, {1, 0}, {2, 0}};
        for (auto [r, c] : plain) EXPECT_EQ(4, s.cell(r + 1, c + 1).bg) << r << "," << c;
        // The cursor moves: the matches go back to the text colour.
        s.send("<Right>");
        EXPECT_TRUE(status_becomes(s, 1, 2)) << s.describe();
        EXPECT_EQ(4, s.cell(1, 4).bg) << s.describe();
        s.send("<F4>s");
        ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
        s.send(dir + "/rx.ini<Enter>");
        s.settle();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
    std::ifstream in(dir + "/rx.ini", std::ios::binary | std::ios::ate);
    EXPECT_EQ(SETTINGS_FILE_SIZE, static_cast<int>(in.tellg())) << "a whole settings file";
    pty_session s;
    ASSERT_TRUE(s.start({"-G" + dir + "/rx.ini", "r.txt"}, dir));
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    s.send("<F8>");
    EXPECT_TRUE(s.wait_for("Use regex         ON")) << s.describe();
    s.send("<Esc><A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

}  // namespace

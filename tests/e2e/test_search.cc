// Searching from end to end: Ctrl-F with a word and Enter, Ctrl-N for the next match, Ctrl-M
// (sent as a terminal that tells it from Enter sends it) for the previous one, and the
// not-found message, on a real file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

}  // namespace

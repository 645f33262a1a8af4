// Syntax colouring through the real binary: a C file whose first line opens a comment that
// closes on line 60, seen at its end and again at its top, shows the comment colour on exactly
// the comment's rows.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class SyntaxE2E : public e2e_dir_test {};

// The foreground of the first cell of the row that shows `text`, or -2 when none does.
int fg_of(pty_session &s, const std::string &text) {
    int r = s.find_row(text);
    if (r < 0) return -2;
    return s.cell(r, static_cast<int>(s.row(r).find(text))).fg;
}

TEST_F(SyntaxE2E, ACommentOpenedOnLineOneIsColouredToItsEnd) {
    std::string text = "/* start\n";
    for (int i = 2; i < 60; i++) text += "inside" + std::to_string(i) + "\n";
    text += "end */ after60\n";
    for (int i = 61; i <= 80; i++) text += "code" + std::to_string(i) + "\n";
    write("a.c", text);
    pty_session s;
    ASSERT_TRUE(s.start({"a.c"}, dir));
    ASSERT_TRUE(s.wait_for("/* start")) << s.describe();
    s.send("<C-PgDn>");
    ASSERT_TRUE(s.wait_for("code80")) << s.describe();
    s.settle();
    // At the end the comment's last rows and the code below it: their colours differ.
    int comment = fg_of(s, "inside59"), plain = fg_of(s, "code61");
    ASSERT_NE(comment, -2) << s.describe();
    EXPECT_NE(comment, plain) << s.describe();
    EXPECT_EQ(fg_of(s, "end */"), comment);
    EXPECT_EQ(fg_of(s, "after60"), plain);
    EXPECT_EQ(fg_of(s, "code80"), plain);
    s.send("<C-PgUp>");
    ASSERT_TRUE(s.wait_for("/* start")) << s.describe();
    s.settle();
    EXPECT_EQ(fg_of(s, "/* start"), comment);
    for (int i = 2; i < 20; i++)
        EXPECT_EQ(fg_of(s, "inside" + std::to_string(i)), comment) << "line " << i;
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

}  // namespace

// The shell and the build loop in a real terminal: Shift-F2 to the shell and back, and Shift-F3
// running make whose recipe fails, LOG.TXT opening, and Alt-E going to the error in the source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class ToolsE2E : public e2e_dir_test {
  protected:
    pty_session s;
    void start(const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir, {{"SHELL", "/bin/sh"}, {"PS1", "$ "}}));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    void quit_discarding() {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
};

TEST_F(ToolsE2E, ShiftF2GivesTheShellAndExitBringsTheEditorBack) {
    write("f.txt", "hello\n");
    start({"f.txt"});
    s.send("<S-F2>");
    ASSERT_TRUE(s.wait_for(">> type EXIT to return to Editor<<")) << s.describe();
    EXPECT_FALSE(s.alt_screen()) << "the shell runs on the terminal's own screen";
    s.settle();
    s.send("echo h''i\r");
    ASSERT_TRUE(s.wait_for("hi")) << s.describe();
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    EXPECT_TRUE(s.alt_screen());
    EXPECT_NE(s.row(1).find("hello"), std::string::npos) << s.describe();
    s.send("Z");
    ASSERT_TRUE(s.wait_for("Zhello")) << "a key typed afterwards works\n" << s.describe();
    quit_discarding();
}

TEST_F(ToolsE2E, ShiftF3BuildsLoadsTheLogAndAltEGoesToTheError) {
    write("main.c", "int main(void)\n{\n    int x = 1;\n    return y;\n}\n");
    write("Makefile", "all:\n\tgcc -c main.c -o main.o\n");
    start({"main.c"});
    s.send("<S-F3>");
    ASSERT_TRUE(s.wait_for("Error 1", 20000)) << s.describe();
    s.settle();
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("LOG.TXT")) << s.describe();
    ASSERT_TRUE(s.wait_for("main.c:4:")) << s.describe();
    s.send("<A-e>");
    ASSERT_TRUE(s.wait_for("R4 ")) << s.describe();
    int status = s.find_row("/main.c");
    ASSERT_GE(status, 0) << s.describe();
    EXPECT_NE(s.row(status).find("R4 "), std::string::npos) << s.describe();
    EXPECT_NE(s.row(status).find("C12"), std::string::npos) << s.describe();
    quit_discarding();
}

TEST_F(ToolsE2E, LoadWithAWildcardOpensTheFileListAndAPickedFileOpens) {
    write("one.txt", "first file\n");
    write("two words.txt", "second file\n");
    write("other.c", "int c;\n");
    start({});
    s.send("<F3>");
    ASSERT_TRUE(s.wait_for("Duplicate")) << s.describe();
    s.send("l");
    ASSERT_TRUE(s.wait_for("Load:")) << s.describe();
    s.send("*.txt<Enter>");
    ASSERT_TRUE(s.wait_for("two words.txt")) << s.describe();
    EXPECT_GE(s.find_row("one.txt"), 0);
    EXPECT_LT(s.find_row("other.c"), 0) << "the pattern keeps other files out";
    EXPECT_GE(s.find_row("F4-Attribute filter"), 0);
    s.send("<Down><Enter>");
    ASSERT_TRUE(s.wait_for("second file")) << s.describe();
    EXPECT_GE(s.find_row("/two words.txt"), 0) << s.describe();
    quit_discarding();
}

}  // namespace

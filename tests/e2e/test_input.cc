// The command line's words and the keys of an ESCDELAY=0 terminal, with the real binary: "--"
// ends the options, --help and --version answer whatever follows them and report a failed
// write, and special keys arrive as keys when Esc is not waited for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class InputE2E : public e2e_dir_test {};

TEST_F(InputE2E, DoubleDashEndsTheOptions) {
    write("-file", "the dash file\n");
    write("#3", "the hash file\n");
    pty_session s;
    ASSERT_TRUE(s.start({"--", "-file", "#3"}, dir));
    ASSERT_TRUE(s.wait_for("the hash file")) << s.describe();
    s.settle();
    EXPECT_EQ(s.find_row("bad option switch"), -1) << s.describe();
    s.send("<A-n>");  // the other view: the file named -file
    ASSERT_TRUE(s.wait_for("the dash file")) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(InputE2E, HelpAndVersionWithFurtherWords) {
    struct words_case {
        std::vector<std::string> args;
        const char *shows;
    };
    const words_case cases[] = {
        {{"--help", "file.txt"}, "usage: tov"},
        {{"file.txt", "--help"}, "usage: tov"},
        {{"--version", "-x"}, "tov "},
        {{"#5", "--version", "more"}, "tov "},
    };
    for (const words_case &c : cases) {
        pty_session s;
        ASSERT_TRUE(s.start(c.args, dir));
        EXPECT_EQ(0, s.wait_exit()) << c.args[0] << " " << c.args[1];
        EXPECT_NE(s.stdout_text().find(c.shows), std::string::npos) << c.args[0];
        EXPECT_EQ(std::string::npos, s.raw_output().find("\x1b[?1049h")) << c.args[0];
    }
    // After "--" the words are file names: "--help" opens a file of that name.
    pty_session s;
    ASSERT_TRUE(s.start({"--", "--help"}, dir));
    ASSERT_TRUE(s.wait_for("--help")) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(InputE2E, HelpAndVersionReportAFailedWrite) {
    for (const char *word : {"--help", "--version"}) {
        std::string err = dir + "/err.txt";
        std::string cmd =
            std::string("'") + TOV_BINARY + "' " + word + " >/dev/full 2>'" + err + "'";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << word;
        EXPECT_EQ(WEXITSTATUS(status), 1) << word;
        EXPECT_NE(read("err.txt").find("tov: "), std::string::npos) << word << read("err.txt");
    }
}

// The positions users type from other tools: +N[:C] before a file, file:N[:C] as compilers
// print it (only when no file has that whole name), and a +N with no file after it.
TEST_F(InputE2E, CommandLinePositions) {
    std::string hundred;
    for (int i = 1; i <= 100; ++i) hundred += "line " + std::to_string(i) + " of a\n";
    write("a.txt", hundred);
    write("b:3", "the file named b colon 3\n");
    write("b", "the file named b\n");
    struct position_case {
        std::vector<std::string> args;
        const char *row, *col, *shows;
    };
    const position_case cases[] = {
        {{"+40", "a.txt"}, "R40 ", "C1 ", "line 40 of a"},
        {{"+40:7", "a.txt"}, "R40 ", "C7 ", "line 40 of a"},
        {{"+", "a.txt"}, "R101 ", "C1 ", "line 100 of a"},
        {{"a.txt:30"}, "R30 ", "C1 ", "line 30 of a"},
        {{"a.txt:30:5:"}, "R30 ", "C5 ", "line 30 of a"},
        {{"a.txt", "+20"}, "R20 ", "C1 ", "line 20 of a"},
        {{"+9999", "a.txt"}, "R101 ", "C1 ", "line 100 of a"},
        {{"b:3"}, "R1 ", "C1 ", "the file named b colon 3"},
    };
    for (const position_case &c : cases) {
        pty_session s;
        ASSERT_TRUE(s.start(c.args, dir));
        std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        ASSERT_TRUE(s.wait_for(c.shows)) << what << s.describe();
        s.settle();
        int status = s.find_row("ESC=menus");
        ASSERT_GE(status, 0) << what << s.describe();
        EXPECT_NE(s.row(status).find(c.row), std::string::npos) << what << s.describe();
        EXPECT_NE(s.row(status).find(c.col), std::string::npos) << what << s.describe();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit()) << what << s.describe();
    }
}

// A pipe on standard input becomes an unnamed sheet whose text is kept as a change (it exists
// nowhere else), while the keys still come from the terminal; "-" reads it before other files.
TEST_F(InputE2E, StandardInputAsASheet) {
    write("a.txt", "the file a\n");
    for (bool dash : {false, true}) {
        pty_session s;
        s.stdin_piped = true;
        for (int i = 1; i <= 30000; ++i) s.stdin_text += "piped " + std::to_string(i) + "\n";
        std::vector<std::string> args;
        if (dash) args = {"-", "+5"};
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("piped 1")) << s.describe();
        s.settle();
        EXPECT_EQ(s.find_row("/proc/"), -1) << s.describe();
        s.send("<C-PgDn>");
        ASSERT_TRUE(s.wait_for("piped 30000")) << dash << s.describe();
        s.send("<A-x>");
        ASSERT_TRUE(s.wait_for("Save file?")) << dash << s.describe();
        s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << dash << s.describe();
    }
}

// ESCDELAY=0: a cursor key and Alt-X arrive as keys, not as typed text.
TEST_F(InputE2E, NoEscDelayKeysStayKeys) {
    write("a.txt", "one\ntwo\n");
    pty_session s;
    ASSERT_TRUE(s.start({"a.txt"}, dir, {{"ESCDELAY", "0"}}));
    ASSERT_TRUE(s.wait_for("one")) << s.describe();
    s.settle();
    s.send("<Down>");
    s.send("X");
    s.settle();
    EXPECT_NE(s.find_row("Xtwo"), -1) << s.describe();
    s.send("<Esc>");  // a lone Esc: the menu bar
    s.settle();
    s.send("<Esc>");
    s.settle();
    EXPECT_EQ(s.find_row("[B"), -1) << s.describe();
    s.send("<C-s>");
    s.settle();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ(read("a.txt"), "one\nXtwo\n");
}

}  // namespace

// Help as an installed tov finds it: the binary in <prefix>/bin and the help file in
// <prefix>/share/tov, started from a directory of the user's. F1 on the main view, a link
// followed and Backspace back, F1 inside the "Goto line:" prompt, and no help file at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/pty_session.h"

namespace {

void copy_file(const std::string &from, const std::string &to, mode_t mode) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    chmod(to.c_str(), mode);
}

class HelpE2E : public ::testing::Test {
  protected:
    std::string root, work;
    void SetUp() override {
        char tmpl[] = "/tmp/tov_help_e2e_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        root = tmpl;
        for (const char *d : {"/bin", "/share", "/share/tov", "/work"})
            ASSERT_EQ(0, mkdir((root + d).c_str(), 0755));
        work = root + "/work";
        copy_file(TOV_BINARY, root + "/bin/tov", 0755);
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
    void start(pty_session &s) {
        s.binary = root + "/bin/tov";
        ASSERT_TRUE(s.start({}, work));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
};

TEST_F(HelpE2E, IndexLinkBackAndThePromptsOwnTopic) {
    copy_file(TOV_HELP_FILE, root + "/share/tov/tov.hlp", 0644);
    pty_session s;
    start(s);
    s.send("<F1>");
    ASSERT_TRUE(s.wait_for("Tov help")) << s.describe();
    EXPECT_GE(s.find_row("Moving the cursor"), 0) << s.describe();
    s.send("<Enter>");  // the first link
    ASSERT_TRUE(s.wait_for("one column left or right")) << s.describe();
    s.send("<BS>");
    ASSERT_TRUE(s.wait_for("Tov help")) << s.describe();
    EXPECT_LT(s.find_row("one column left or right"), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("Tov help"), 0) << s.describe();

    s.send("<C-g>");
    ASSERT_TRUE(s.wait_for("Goto line:")) << s.describe();
    s.send("<F1>");
    ASSERT_TRUE(s.wait_for("Type a line number")) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("Type a line number"), 0) << s.describe();
    EXPECT_GE(s.find_row("Goto line:"), 0) << "the prompt is still open\n" << s.describe();
    s.send("1<Enter>");
    s.settle();
    EXPECT_LT(s.find_row("Goto line:"), 0) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(HelpE2E, NoHelpFileAnywhereSaysWhereToPutIt) {
    if (access(TOV_DATADIR_HELP, F_OK) == 0) GTEST_SKIP() << "a tov.hlp is installed system-wide";
    pty_session s;
    start(s);
    s.send("<F1>");
    // The file by its name and the places looked at; Esc gets rid of it as Space does.
    ASSERT_TRUE(s.wait_for("Cannot find the help file tov.hlp along PATH or HELP,"))
        << s.describe();
    EXPECT_GE(s.find_row("beside tov, as the Help path setting, nor as:"), 0) << s.describe();
    EXPECT_GE(s.find_row(TOV_DATADIR_HELP), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("Cannot find the help file"), 0) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

}  // namespace

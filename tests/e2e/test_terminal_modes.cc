// The terminal is the editor's again after everything that lends it out or may change it: the
// file list, the user's screen (Alt-D), the shell, the build command, a print command, a resize.
// Its modes are read from the harness's side of the terminal; its size is taken again when the
// editor comes back, even when the resize was told only to the shell.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/exit_checks.h"
#include "tests/e2e/pty_session.h"

namespace {

class ModesE2E : public e2e_dir_test {
  protected:
    pty_session s;
    void start(const std::string &path = "/usr/bin:/bin") {
        write("f.txt", "hello\n");
        write("Makefile", "all:\n\t@echo built\n");
        auto env = sanitizer_env(dir);
        env["SHELL"] = "/bin/sh";
        env["PS1"] = "$ ";
        env["PATH"] = path;
        ASSERT_TRUE(s.start({"f.txt"}, dir, env));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    // Back in the editor: its status strip shows, and a typed key reaches the text.
    void expect_editor_back(const char *after, const char *key,
                            const char *shows = "ESC=menus F1=Help") {
        ASSERT_TRUE(s.wait_for(shows)) << after << "\n" << s.describe();
        s.settle();
        std::string why;
        EXPECT_TRUE(modes_raw(s.master_fd(), &why)) << after << ":" << why;
        s.send(key);
        ASSERT_TRUE(s.wait_for(std::string(key) + "hello")) << after << "\n" << s.describe();
    }
    void quit_discarding() {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
        EXPECT_EQ("", sanitizer_reports(dir));
    }
};

TEST_F(ModesE2E, RawWithoutEchoAfterEachWayTheTerminalIsLentOut) {
    // A print command that leaves the terminal in cooked mode with echo, as a careless one might.
    std::system(("mkdir '" + dir + "/bin'").c_str());
    write("bin/lp", "#!/bin/sh\ncat >/dev/null\nstty sane </dev/tty\n");
    std::system(("chmod +x '" + dir + "/bin/lp'").c_str());
    start(dir + "/bin:/usr/bin:/bin");

    s.send("<F3>l*.txt<Enter>");
    ASSERT_TRUE(s.wait_for("F4-Attribute filter")) << s.describe();
    s.send("<Esc>");
    s.settle();
    if (s.find_row("Load:") >= 0) s.send("<Esc>");
    expect_editor_back("the file list", "@");

    s.send("<A-d>");
    s.settle();
    s.send("<Space>");
    expect_editor_back("Alt-D and a key", "A");

    s.send("<S-F2>");
    ASSERT_TRUE(s.wait_for(">> type EXIT to return to Editor<<")) << s.describe();
    s.settle();
    s.send("stty sane; exit\r");  // the shell leaves the terminal cooked behind it
    expect_editor_back("the shell and exit", "B");

    s.send("<S-F3>");
    ASSERT_TRUE(s.wait_for("built")) << s.describe();
    s.settle();
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("LOG.TXT")) << s.describe();
    s.send("<A-q>");  // the log's view closes: the file is current again
    expect_editor_back("the build command", "C");

    s.send("<F2>p");
    s.settle();
    expect_editor_back("a print to a command", "D", "Printed to PRN");

    s.resize(30, 100);
    s.settle();
    expect_editor_back("a resize", "E");

    quit_discarding();
}

// A shell whose job control kept the terminal's foreground when it was killed: the editor
// takes the foreground back, so its modes hold and its reads do not fail.
TEST_F(ModesE2E, AShellKilledWithTheForegroundGivesItBack) {
    start();
    s.send("<S-F2>");
    ASSERT_TRUE(s.wait_for(">> type EXIT to return to Editor<<")) << s.describe();
    s.settle();
    s.send("kill -9 $$\r");
    expect_editor_back("a shell killed", "K");
    quit_discarding();
}

// A resize while the shell, the build's shell or the user's screen had the terminal: the editor
// comes back at the new size (the status strip on the new last row, the frame to the new width).
TEST_F(ModesE2E, ASizeChangedMeanwhileIsTakenOnReturn) {
    struct {
        const char *name, *open, *wait, *leave;
    } cases[] = {{"the shell", "<S-F2>", ">> type EXIT", "exit\r"},
                 {"the build command", "<S-F3>", "built", "exit\r"},
                 {"Alt-D", "<A-d>", "", " "}};
    start();
    int rows = 25, cols = 80;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        s.send(c.open);
        if (*c.wait) {
            ASSERT_TRUE(s.wait_for(c.wait)) << s.describe();
        }
        s.settle();
        rows += 3;
        cols += 10;
        s.resize(rows, cols);
        s.settle();
        s.send(c.leave);
        s.settle();
        if (s.find_row("LOG.TXT") >= 0) {
            s.send("<A-q>");
            s.settle();
        }
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        EXPECT_EQ(rows - 1, s.find_row("ESC=menus F1=Help")) << s.describe();
        cell_info corner = s.cell(0, cols - 1);
        EXPECT_NE(" ", corner.text) << "the frame reaches the new width\n" << s.describe();
    }
    quit_discarding();
}

}  // namespace

// Files opened with -R through the real binary: every way of saving one over its own file (a
// block written to it too) is refused with its message and writes nothing, quitting still asks
// about the changes, Save As under another name writes and the new file is then saved as usual;
// files named before -R stay writable, and a read-only file takes no lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace fs = std::filesystem;

namespace {

const char REFUSED[] = "File was opened read-only (tov -R)";

class ReadOnlyE2E : public e2e_dir_test {
  protected:
    std::string state() { return dir + "/state"; }
    void start(pty_session &s, const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir, {{"XDG_STATE_HOME", state()}}));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help", 20000)) << s.describe();
    }
    // The refusal shows; Esc takes it away.
    void expect_refused(pty_session &s, const char *how) {
        EXPECT_TRUE(s.wait_for(REFUSED)) << how << "\n" << s.describe();
        s.send("<Esc>");
        s.settle();
    }
    int locks() {
        int n = 0;
        std::error_code ec;
        for (const auto &e : fs::recursive_directory_iterator(state(), ec))
            n += e.path().extension() == ".lock";
        return n;
    }
};

TEST_F(ReadOnlyE2E, EverySaveOverTheFileIsRefusedAndQuittingAsks) {
    write("a.txt", "alpha\n");
    pty_session s;
    start(s, {"-R", "a.txt"});
    s.send("x");
    ASSERT_TRUE(s.wait_for("xalpha")) << s.describe();
    s.send("<A-s>");
    expect_refused(s, "Alt-S");
    s.send("<C-s>");
    expect_refused(s, "Ctrl-S");
    s.send("<Esc><Enter><Down><Down><Enter>");
    expect_refused(s, "File > Save");
    // Save As (its letter: the menu keeps Save chosen) under its own name is the same file.
    s.send("<Esc><Enter>a");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("a.txt<Enter>");
    expect_refused(s, "Save As a.txt");
    // A block written to the file is another way over it.
    s.send("<F7>m");
    ASSERT_TRUE(s.wait_for("Columns")) << s.describe();
    s.send("l<Esc><F5><Down><F6><F7>w");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("a.txt<Enter>");
    expect_refused(s, "block write");
    // Quitting asks as for any changed file; its Yes is refused too and the editor stays.
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("y");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("<Enter>");
    expect_refused(s, "quit, Yes");
    EXPECT_TRUE(s.wait_for("xalpha")) << "still editing\n" << s.describe();
    EXPECT_EQ(0, locks()) << "a read-only file takes no lock";
    EXPECT_EQ("alpha\n", read("a.txt"));
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
    EXPECT_EQ("alpha\n", read("a.txt"));
}

TEST_F(ReadOnlyE2E, SaveAsElsewhereWritesAndTheNewFileSavesAsUsual) {
    write("a.txt", "alpha\n");
    write("w.txt", "writable\n");
    pty_session s;
    // w.txt is named before -R: only a.txt is read-only.
    start(s, {"w.txt", "-R", "a.txt"});
    s.send("1");
    ASSERT_TRUE(s.wait_for("1alpha")) << s.describe();
    s.send("<Esc><Enter><Down><Down><Down><Enter>");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("b.txt<Enter>");
    EXPECT_EQ("1alpha\n", read_when(s, "b.txt", "1alpha\n")) << s.describe();
    s.send("2<A-s>");
    EXPECT_EQ("12alpha\n", read_when(s, "b.txt", "12alpha\n")) << s.describe();
    // The other view, opened before -R, saves.
    s.send("<A-n>W<A-s>");
    EXPECT_EQ("Wwritable\n", read_when(s, "w.txt", "Wwritable\n")) << s.describe();
    EXPECT_EQ("alpha\n", read("a.txt"));
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
}

// Save all skips the read-only file with its message and still saves the others.
TEST_F(ReadOnlyE2E, SaveAllSavesTheOthers) {
    write("a.txt", "alpha\n");
    write("w.txt", "writable\n");
    pty_session s;
    start(s, {"w.txt", "-R", "a.txt"});
    s.send("1<A-n>W<C-s>");
    expect_refused(s, "Ctrl-S");
    EXPECT_EQ("Wwritable\n", read_when(s, "w.txt", "Wwritable\n")) << s.describe();
    EXPECT_EQ("alpha\n", read("a.txt"));
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
}

}  // namespace

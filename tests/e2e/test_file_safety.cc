// Data safety from end to end, with the real binary and real files: what cannot be edited (a
// pipe, a file bigger than memory, a link loop) is refused with a message and no hang; every
// signal that ends the editor rescues the changes before it waits for anything and gives the
// terminal back; a broken pipe is ignored; a save on a really full disk keeps the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/pty_session.h"

namespace {

class SafetyE2E : public ::testing::Test {
  protected:
    std::string dir;
    bool mounted = false;
    void SetUp() override {
        char tmpl[] = "/tmp/tov-safety-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override {
        if (mounted) umount((dir + "/disk").c_str());
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string &name) {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Files are written by another process: look until `name` holds `want` (or time runs out).
    std::string read_when(pty_session &s, const std::string &name, const std::string &want) {
        for (int i = 0; i < 100 && read(name) != want; i++) s.pump(30);
        return read(name);
    }
    void start(pty_session &s, const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
};

TEST_F(SafetyE2E, WhatCannotBeEditedIsRefusedWithAMessage) {
    ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0600));
    { std::ofstream(path("sparse")); }
    // A 9 GiB hole: past the 8 GB text memory can ever hold.
    ASSERT_EQ(0, truncate(path("sparse").c_str(), 9ll << 30));
    ASSERT_EQ(0, symlink("loop2", path("loop1").c_str()));
    ASSERT_EQ(0, symlink("loop1", path("loop2").c_str()));
    struct {
        const char *name, *message;
    } cases[] = {{"fifo", "Not a regular file"},
                 {"sparse", "File is too big to load"},
                 {"loop1", "Too many levels of symbolic links"}};
    for (const auto &c : cases) {
        pty_session s;
        ASSERT_TRUE(s.start({c.name}, dir));
        ASSERT_TRUE(s.wait_for(c.message)) << c.name << "\n" << s.describe();
        // Whatever boxes follow, Esc ends them and the editor is usable.
        for (int i = 0; i < 4 && s.find_row("ESC-abort") >= 0; i++) {
            s.send("<Esc>");
            s.settle();
        }
        EXPECT_LT(s.find_row(c.message), 0) << c.name << "\n" << s.describe();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit()) << c.name << "\n" << s.describe();
    }
    EXPECT_TRUE(S_ISLNK([&] {
        struct stat st;
        lstat(path("loop1").c_str(), &st);
        return st.st_mode;
    }()));
}

TEST_F(SafetyE2E, TermRescuesBeforeAnyKeySoAKillAfterItLosesNothing) {
    write("a.txt", "old\n");
    pty_session s;
    start(s, {"a.txt"});
    s.send("new ");
    s.settle();
    kill(s.pid(), SIGTERM);
    // No key is pressed: the rescue must already be on disk.
    EXPECT_EQ("new old\n", read_when(s, "a.txt.save", "new old\n")) << s.describe();
    kill(s.pid(), SIGKILL);
    s.wait_exit();
    EXPECT_EQ("old\n", read("a.txt"));
}

// Signals that ask a program to end end it at once, after the rescue, with 128 + the signal;
// an abort is a fault inside the editor and shows the trap window first.
TEST_F(SafetyE2E, SignalsThatEndAProgramEndTheEditorTheOrderlyWay) {
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGABRT, SIGQUIT}) {
        write("a.txt", "old\n");
        unlink(path("a.txt.save").c_str());
        pty_session s;
        start(s, {"a.txt"});
        s.send("new ");
        s.settle();
        kill(s.pid(), SIGPIPE);  // ignored: the editor goes on
        s.pump(100);
        kill(s.pid(), sig);
        int want = 128 + sig;
        if (sig == SIGABRT) {
            ASSERT_TRUE(s.wait_for("Press Any Key to exit")) << sig << "\n" << s.describe();
            EXPECT_EQ("new old\n", read("a.txt.save")) << sig;
            s.send("<Space>");
            want = 1;
        }
        EXPECT_EQ(want, s.wait_exit()) << sig;
        EXPECT_FALSE(s.alt_screen()) << sig;
        EXPECT_TRUE(s.modes_restored()) << sig;
        EXPECT_EQ("new old\n", read("a.txt.save")) << sig;
        EXPECT_NE(std::string::npos, s.stdout_text().find("a.txt.save")) << sig;
        EXPECT_EQ("old\n", read("a.txt")) << sig;
    }
}

TEST_F(SafetyE2E, AFullDiskKeepsTheFileAndTheChanges) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_EQ(0, mkdir(path("disk").c_str(), 0755));
    if (mount("tmpfs", path("disk").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << strerror(errno);
    mounted = true;
    std::string text;
    for (int n = 0; n < 400; n++) text += "line " + std::to_string(n) + "\n";
    write("disk/f.txt", text);
    // Fill the rest of the disk.
    {
        std::ofstream fill(path("disk/fill"), std::ios::binary);
        std::string block(1024, 'z');
        for (int n = 0; n < 100 && fill; n++) fill << block;
    }
    pty_session s;
    start(s, {"disk/f.txt"});
    s.send("X<C-s>");
    ASSERT_TRUE(s.wait_for("No space left on device")) << s.describe();
    s.send("<Esc>");  // one box: it named the file and the reason
    s.settle();
    EXPECT_LT(s.find_row("Error writing to file"), 0) << s.describe();
    EXPECT_EQ(text, read("disk/f.txt"));
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("File has unsaved changes.")) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ(text, read("disk/f.txt"));
}

}  // namespace

// Key maps and the command prompt through the real binary: the common preset's Ctrl-S, Ctrl-Z,
// Ctrl-C and Ctrl-V, the help's list of commands and its page of file keys with the keys in
// force, an error in the file reported with its line, and Alt-; completing "blo" and running
// block-copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class CommandsE2E : public e2e_dir_test {
  protected:
    // Starts tov on t.txt with `keys` as the user's key-map file.
    void start(pty_session &s, const std::string &keys) {
        std::filesystem::create_directories(dir + "/cfg/tov");
        write("cfg/tov/keys", keys);
        ASSERT_TRUE(s.start({"t.txt"}, dir, {{"XDG_CONFIG_HOME", dir + "/cfg"}, {"HOME", dir}}));
    }
    static void ready(pty_session &s) {
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    static void quit_discarding(pty_session &s) {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
};

TEST_F(CommandsE2E, CommonPresetSavesUndoesCopiesAndPastes) {
    write("t.txt", "hello world\nsecond\n");
    pty_session s;
    start(s, "# the keys of other programs\npreset common\n");
    ready(s);
    s.send("X<C-s>");
    EXPECT_EQ(read_when(s, "t.txt", "Xhello world\nsecond\n"), "Xhello world\nsecond\n");
    s.send("<C-z>");
    ASSERT_TRUE(s.wait_for("║hello world")) << s.describe();
    // A block from the start of the line to "hello" copied with Ctrl-C, pasted with Ctrl-V.
    s.send("<Home><F5><Right><Right><Right><Right><Right><F6><C-c><Down><End><C-v>");
    ASSERT_TRUE(s.wait_for("secondhello")) << s.describe();
    EXPECT_GE(s.find_row("║hello world"), 0) << s.describe();
    // Ctrl-Q quits, asking about the changed file first.
    s.send("<C-q>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ(read("t.txt"), "Xhello world\nsecond\n");
}

TEST_F(CommandsE2E, HelpListsTheKeysInForce) {
    write("t.txt", "text\n");
    pty_session s;
    start(s, "preset common\n");
    ready(s);
    s.send("<A-;>");
    ASSERT_TRUE(s.wait_for("Command:")) << s.describe();
    s.send("<F1>");
    ASSERT_TRUE(s.wait_for("All commands")) << s.describe();
    int r = s.find_row("file-save  ");
    ASSERT_GE(r, 0) << s.describe();
    EXPECT_NE(s.row(r).find("Alt-S, Ctrl-S"), std::string::npos) << s.describe();
    r = s.find_row("file-save-all");
    ASSERT_GE(r, 0) << s.describe();
    EXPECT_NE(s.row(r).find("Alt-L"), std::string::npos) << s.describe();
    EXPECT_EQ(s.row(r).find("Ctrl-S"), std::string::npos) << s.describe();
    s.send("<Esc>");
    s.settle();
    s.send("<Esc>");
    s.settle();
    // The page of file keys, the index's fifth link, names them as the key map binds them.
    s.send("<F1>");
    ASSERT_TRUE(s.wait_for("Tov help")) << s.describe();
    s.send("<Right><Right><Right><Right><Enter>");
    ASSERT_TRUE(s.wait_for("save the current file")) << s.describe();
    EXPECT_GE(s.find_row("Alt-S, Ctrl-S       save the current file"), 0) << s.describe();
    EXPECT_GE(s.find_row("Alt-L               save every changed file"), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    quit_discarding(s);
}

TEST_F(CommandsE2E, FileErrorsAreReportedWithTheirLineAndTheRestApplies) {
    write("t.txt", "abc\n");
    pty_session s;
    start(s, "preset common\nCtrl-D = no-such-command\nF9 = delete-line\n");
    ASSERT_TRUE(s.wait_for("Key map: unknown command")) << s.describe();
    EXPECT_GE(s.find_row("keys:2: Ctrl-D = no-such-command"), 0) << s.describe();
    s.send(" ");
    ready(s);
    s.send("<F9>");
    s.settle();
    EXPECT_LT(s.find_row("abc"), 0) << s.describe();
    quit_discarding(s);
}

TEST_F(CommandsE2E, PromptCompletesAndRunsBlockCopy) {
    write("t.txt", "one\ntwo\n");
    pty_session s;
    start(s, "");
    ready(s);
    s.send("<F5><End><F6><A-;>");
    ASSERT_TRUE(s.wait_for("Command:")) << s.describe();
    s.send("blo<Tab>");
    ASSERT_TRUE(s.wait_for("block-")) << s.describe();
    s.send("co<Tab>");
    ASSERT_TRUE(s.wait_for("block-copy")) << s.describe();
    s.send("<Enter>");
    s.settle();
    EXPECT_LT(s.find_row("Command:"), 0) << s.describe();
    // The scrap holds "one": Alt-P pastes it on the next line.
    s.send("<Down><End><A-p>");
    ASSERT_TRUE(s.wait_for("twoone")) << s.describe();
    quit_discarding(s);
}

}  // namespace

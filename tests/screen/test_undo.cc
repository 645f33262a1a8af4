// Undo and redo as a user meets them in the whole editor, and files changed on disk by another
// program: a typed word, Enter with auto-indent and a deleted line each undone in one step, the
// message past the history's bound, and the questions before overwriting or loading again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/screen/harness.h"
#include "tests/screen/scratch_dir.h"
#include "text/undo.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t ALT = 0x0208, CTRL = 0x0104;
constexpr uint16_t KEY_ALT_Z = 0x2C00, KEY_ALT_Y = 0x1500, KEY_ALT_S = 0x1F00, KEY_CTRL_Y = 0x1519,
                   KEY_ENTER = 0x1C0D, KEY_END = 0x4F00, KEY_LEFT = 0x4B00, KEY_DOWN = 0x5000,
                   KEY_HOME = 0x4700, KEY_Y = 0x1579, KEY_N = 0x316E, KEY_ALT_N = 0x3100,
                   KEY_ALT_X = 0x2D00;

class UndoRun : public scratch_dir_test {
  protected:
    UndoRun() : scratch_dir_test("tov_undo_") {}
    void save_and_quit(editor_run &ed) {
        ed.key(KEY_ALT_S, ALT);
        ed.key(KEY_ALT_X, ALT);
        ed.wait_idle();
        ed.finish();
    }
};

TEST_F(UndoRun, TypedWordIsOneStepAndRedoBringsItBack) {
    put("a.txt", "hello\n");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.type("big ");
    ed.key(KEY_ALT_Z, ALT);
    ed.wait_idle();
    EXPECT_FALSE(ed.shows("big hello"));
    ed.key(KEY_ALT_Y, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("big hello"));
    ed.key(KEY_ALT_Z, ALT);
    save_and_quit(ed);
    EXPECT_EQ(get("a.txt"), "hello\n");
}

// The keys of a paste carry the time of the key typed before them: that key is typing, the
// paste a step of its own.
TEST_F(UndoRun, PastedBurstWithLineEndsIsOneStepApartFromTheTyping) {
    put("a.txt", "end\n");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.type("p");
    for (uint16_t k : {0x1E61, 0x1C0D, 0x2062}) ed.key_same_time(k);  // a, Enter, b
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("pa"));
    EXPECT_TRUE(ed.shows("bend"));
    ed.key(KEY_ALT_Z, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("pend"));
    EXPECT_FALSE(ed.shows("bend"));
    ed.key(KEY_ALT_Z, ALT);
    save_and_quit(ed);
    EXPECT_EQ(get("a.txt"), "end\n");
}

TEST_F(UndoRun, EnterWithAutoIndentIsOneStep) {
    put("a.txt", "    abcd\n");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.key(KEY_END);
    ed.key(KEY_LEFT);
    ed.key(KEY_LEFT);
    ed.key(KEY_ENTER);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("    cd"));
    ed.key(KEY_ALT_Z, ALT);
    save_and_quit(ed);
    EXPECT_EQ(get("a.txt"), "    abcd\n");
}

TEST_F(UndoRun, DeletedLineComesBackWithTheCursorOnIt) {
    put("a.txt", "one\ntwo\nthree\n");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.key(KEY_DOWN);
    ed.key(KEY_END);
    ed.key(KEY_CTRL_Y, CTRL);
    ed.key(KEY_DOWN);  // the cursor goes elsewhere before the undo
    ed.key(KEY_ALT_Z, ALT);
    ed.type("X");
    save_and_quit(ed);
    EXPECT_EQ(get("a.txt"), "one\ntwoX\nthree\n");
}

TEST_F(UndoRun, NothingToUndoAndPastTheBoundSaySo) {
    put("a.txt", "x\n");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.wait_idle();
    ed.key(KEY_ALT_Z, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Nothing to undo"));
    undo_set_limits(1 << 20, 2);  // the editor waits for a key meanwhile
    for (char c : std::string("abc")) {
        ed.type(std::string(1, c));
        ed.key(KEY_HOME);
    }
    ed.key(KEY_ALT_Z, ALT);
    ed.key(KEY_ALT_Z, ALT);
    ed.key(KEY_ALT_Z, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("older changes were dropped"));
    EXPECT_TRUE(ed.shows("ax"));
    ed.key(KEY_ALT_X, ALT);
    ed.key(KEY_N);
    ed.wait_idle();
    ed.finish();
}

TEST_F(UndoRun, SaveOverAFileChangedOnDiskAsksFirst) {
    put("a.txt", "mine\n");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.type("X");
    ed.wait_idle();
    put("a.txt", "theirs, longer\n");
    ed.key(KEY_ALT_S, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("changed by another program"));
    ed.key(KEY_N);
    ed.wait_idle();
    EXPECT_EQ(get("a.txt"), "theirs, longer\n");
    // Asked again, and Y overwrites.
    ed.key(KEY_ALT_S, ALT);
    ed.key(KEY_Y);
    ed.wait_idle();
    EXPECT_EQ(get("a.txt"), "Xmine\n");
    // A file deleted on disk is simply written again.
    fs::remove(path("a.txt"));
    ed.type("Y");
    save_and_quit(ed);
    EXPECT_EQ(get("a.txt"), "XYmine\n");  // the cursor stayed after the X
}

TEST_F(UndoRun, ViewWhoseFileChangedOffersToLoadItAgain) {
    put("a.txt", "aaa\n");
    put("b.txt", "bbb\n");
    editor_run ed;
    ed.start({path("a.txt"), path("b.txt")});
    ed.wait_idle();
    put("a.txt", "new a\n");
    put("b.txt", "new b\n");
    ed.key(KEY_ALT_N, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Load it again?"));
    ed.key(KEY_Y);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("new "));
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ed.finish();
}

}  // namespace

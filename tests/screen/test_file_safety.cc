// Whole-editor sessions on real files where a user's file used to be lost or damaged: the name a
// save goes to, the question before another file is replaced, one sheet per file, refused
// arguments, Save All on a full disk, and the rescue of every changed sheet before a trap waits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "app/trap.h"
#include "edit/view.h"
#include "platform/file.h"
#include "platform/keyboard.h"
#include "platform/trap.h"
#include "tests/screen/harness.h"
#include "tests/screen/scratch_dir.h"
#include "text/sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t KEY_ESC = 0x011B, KEY_ENTER = 0x1C0D, KEY_F2 = 0x3C00, KEY_ALT_X = 0x2D00,
                   KEY_CTRL_S = 0x1F13, KEY_Y = 0x1579, KEY_N = 0x316E, KEY_SPACE = 0x3920,
                   ALT = 0x0208, CTRL = 0x0104;

class FileSafety : public scratch_dir_test {
  protected:
    FileSafety() : scratch_dir_test("tov_safety_") {}
    void SetUp() override {
        scratch_dir_test::SetUp();
        cwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(cwd);
        scratch_dir_test::TearDown();
    }
    static int view_count() {
        int n = 0;
        uint32_t front = view_ring_front();
        for (uint32_t v = front; v; v = view_ring_prev(v)) {
            n++;
            if (view_ring_prev(v) == front) break;
        }
        return n;
    }
    fs::path cwd;
};

TEST_F(FileSafety, SaveFileYesGoesToExactlyTheNameTyped) {
    // A plain new name, and one whose full path is longer than the field is wide.
    const std::string deep = std::string(70, 'd') + "/newname";
    fs::create_directory(path(std::string(70, 'd')));
    for (const std::string &target : {std::string("newname"), deep}) {
        put("a.txt", "old");
        editor_run ed;
        ed.start({path("a.txt")});
        ed.wait_idle();
        ed.type("x");
        ed.key(KEY_ALT_X, ALT);
        ed.key(KEY_Y);
        ed.key(KEY_F2);  // clears the field
        ed.type(path(target));
        ed.key(KEY_ENTER);
        EXPECT_EQ(ed.finish(), APP_EXIT_OK) << target;
        EXPECT_GT(path(target).size(), target == deep ? 79u : 0u);
        EXPECT_EQ(get(target), "xold") << target;
        EXPECT_FALSE(fs::exists(path(target + ".$$"))) << target;
        EXPECT_EQ(get("a.txt"), "old") << target;
    }
}

TEST_F(FileSafety, AnotherExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    put("exists.txt", "keep");
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("hi");
    ed.key(KEY_ALT_X, ALT);
    ed.key(KEY_Y);
    ed.type(path("exists.txt"));
    ed.key(KEY_ENTER);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Destination file already exists;"));
    ed.key(KEY_N);  // not replaced: the quit is cancelled
    ed.wait_idle();
    EXPECT_EQ(get("exists.txt"), "keep");
    ed.key(KEY_ALT_X, ALT);
    ed.key(KEY_Y);
    ed.key(KEY_F2);
    ed.type(path("exists.txt"));
    ed.key(KEY_ENTER);
    ed.key(KEY_Y);  // this time yes
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
    EXPECT_EQ(get("exists.txt"), "hi");
}

TEST_F(FileSafety, OneFileIsOneSheetHoweverItIsNamed) {
    put("Makefile", "all:\n");
    fs::create_symlink(path("Makefile"), path("link"));
    editor_run ed;
    // The same file plainly, through a link, and a new file twice: two views.
    ed.start({path("Makefile"), path("Makefile"), path("link"), path("new"), path("new")});
    ed.wait_idle();
    EXPECT_EQ(view_count(), 2);
    ed.finish();
}

struct refused_case {
    const char *what;
    std::string arg;
    const char *message;
};

TEST_F(FileSafety, ARefusedArgumentLeavesNoSheetNamedAfterIt) {
    fs::create_directory(path("sub"));
    const refused_case cases[] = {
        {"directory", path("sub"), "Is a directory"},
        {"long name", path(std::string(300, 'x')), "File name too long"},
    };
    for (const auto &c : cases) {
        editor_run ed;
        ed.start({c.arg});
        ed.wait_idle();
        EXPECT_TRUE(ed.shows(c.message)) << c.what;
        ed.key(KEY_ESC);
        ed.key(KEY_ESC);
        ed.wait_idle();
        EXPECT_EQ(view_count(), 1) << c.what;
        EXPECT_STREQ(cur_sheet()->name, "") << c.what;
        ed.finish();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(FileSafety, SaveAllOnAFullDiskKeepsTheFileAndTheChanges) {
    put("a.txt", "old");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.wait_idle();
    ed.type("x");
    ed.wait_idle();
    pfile_inject(PFILE_WRITE, ENOSPC, 1);
    ed.key(KEY_CTRL_S, CTRL);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("No space left on device"));
    ed.key(KEY_ESC);  // the one box: the file error box said it all
    ed.wait_idle();
    EXPECT_FALSE(ed.shows("Error writing to file"));
    EXPECT_EQ(get("a.txt"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("File has unsaved changes."));
    ed.key(KEY_N);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST_F(FileSafety, ARequestToEndRescuesEveryChangedSheetAndSaysSoInOneLine) {
    put("a.txt", "old");
    fs::current_path(dir);  // an unnamed sheet is rescued in the current directory
    struct {
        std::vector<std::string> args;
        std::string rescue, text;
    } cases[] = {{{path("a.txt")}, "a.txt.save", "xold"}, {{}, "tov-unnamed-1.save", "x"}};
    for (const auto &c : cases) {
        editor_run ed;
        ed.start(c.args);
        ed.wait_idle();
        ed.type("x");
        ed.wait_idle();
        trap_note(TRAP_KILL);  // what the handler records for SIGTERM while the editor waits
        kbd_post_event(KBD_EVENT_TRAP);
        // No window and no key: a request to end is no crash.
        EXPECT_EQ(ed.finish(), 128 + 15);
        EXPECT_EQ(get(c.rescue), c.text);
        EXPECT_EQ(trap_path().kept,
                  "tov: ended by SIGTERM; unsaved changes written to " + path(c.rescue) + "\n");
    }
    EXPECT_EQ(get("a.txt"), "old");
}

}  // namespace

namespace {

// Quitting with two changed files: each question is asked with its file's view current and in
// front, and a cancelled quit puts the views back as they were.
TEST_F(FileSafety, QuitQuestionShowsTheFileItAsksAbout) {
    put("a.txt", "alpha\n");
    put("b.txt", "beta\n");
    fs::current_path(dir);
    editor_run ed;
    ed.start({"a.txt", "b.txt"});
    ed.wait_idle();
    ed.type("x");         // b.txt, the current view
    ed.key(0x3100, ALT);  // Alt-N: a.txt's view current, b.txt's still in front
    ed.type("y");
    ed.key(0x3200, ALT);  // Alt-M: back to b.txt
    ed.wait_idle();
    ASSERT_NE(ed.row(1).find("xbeta"), std::string::npos) << ed.row(1);
    uint32_t b_view = current_view();
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ASSERT_TRUE(ed.shows("File has unsaved changes."));
    EXPECT_TRUE(ed.shows("b.txt"));
    ed.key(KEY_N);  // b.txt is left unsaved; now a.txt is asked about, its text on the screen
    ed.wait_idle();
    ASSERT_TRUE(ed.shows("File has unsaved changes."));
    EXPECT_TRUE(ed.shows("a.txt"));
    EXPECT_TRUE(ed.shows("yalpha"));
    EXPECT_FALSE(ed.shows("xbeta"));
    EXPECT_NE(current_view(), b_view);
    ed.key(KEY_ESC);  // cancelled: b.txt's view is current and in front again
    ed.wait_idle();
    EXPECT_FALSE(ed.shows("File has unsaved changes."));
    EXPECT_EQ(current_view(), b_view);
    EXPECT_EQ(view_ring_front(), b_view);
    EXPECT_TRUE(ed.shows("xbeta"));
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ed.key(KEY_N);
    ed.wait_idle();
    ed.key(KEY_N);
    ed.finish();
    EXPECT_EQ(get("a.txt"), "alpha\n");
    EXPECT_EQ(get("b.txt"), "beta\n");
}

}  // namespace

namespace {

std::string screen_of(const editor_run &ed) {
    std::string all;
    for (int r = 0; r < 25; r++) all += ed.row(r) + "\n";
    return all;
}

// The save behind "Save file?" fails (a read-only folder and file: no temporary can be made
// and nothing opened for writing): the quit or the close stops there, the changed text stays
// in its view, and the file is as it was.
TEST_F(FileSafety, AFailedSaveAtTheQuitOrCloseQuestionKeepsTheText) {
    const struct {
        const char *what;
        uint16_t key;
    } ways[] = {{"Alt-X", KEY_ALT_X}, {"Alt-Q", 0x1000}};
    for (const auto &w : ways) {
        SCOPED_TRACE(w.what);
        put("a.txt", "old\n");
        editor_run ed;
        ed.start({path("a.txt")});
        ed.wait_idle();
        ed.type("x");
        ed.wait_idle();
        ed.key(w.key, ALT);
        ed.wait_idle();
        ASSERT_TRUE(ed.shows("Save file?"));
        pfile_inject(PFILE_CREATE, EACCES, 100);
        ed.key(KEY_Y);
        ed.wait_idle();
        ASSERT_TRUE(ed.shows("Save:"));  // the name, as it stands
        ed.key(KEY_ENTER);
        ed.wait_idle();
        EXPECT_TRUE(ed.shows("Permission denied")) << screen_of(ed);
        // The file error box and what the save says after it, each answered with Esc.
        for (int i = 0; i < 4 && ed.shows("ESC-") && !ed.shows("Save file?"); i++) {
            ed.key(KEY_ESC);
            ed.wait_idle();
        }
        pfile_inject(PFILE_CREATE, 0, 0);
        EXPECT_TRUE(ed.shows("xold")) << "the view is still there with its text";
        EXPECT_FALSE(ed.shows("Save file?"));
        EXPECT_EQ(get("a.txt"), "old\n");
        ed.type("y");  // the editor still takes keys: the quit or close did not go on
        ed.wait_idle();
        EXPECT_TRUE(ed.shows("xyold")) << screen_of(ed);
        ed.key(KEY_ALT_X, ALT);
        ed.wait_idle();
        ASSERT_TRUE(ed.shows("Save file?"));
        ed.key(KEY_N);
        EXPECT_EQ(ed.finish(), APP_EXIT_OK);
        EXPECT_EQ(get("a.txt"), "old\n");
    }
}

}  // namespace

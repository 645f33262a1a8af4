// The whole editor from its entry: start-up with argument words, a message box on the screen,
// the main loop, and Alt-X ending the run.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/trap.h"
#include "base/key_queue.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/trap.h"
#include "tests/screen/harness.h"

namespace {

constexpr uint16_t KEY_SPACE = 0x3920, KEY_ALT_X = 0x2D00, ALT = 0x0208, CTRL = 0x0104;

TEST(AppRun, StartUpMessageThenAnEmptyViewThenAltXQuits) {
    editor_run ed;
    ed.start({"#5"});
    ed.wait_idle();
    // The box of "#5" with no file loaded, centred on the 25 x 80 screen.
    EXPECT_EQ(ed.row(10).substr(12, 6), "Error:");
    EXPECT_EQ(ed.row(10).substr(21, 2), "20");
    EXPECT_EQ(ed.row(10).substr(26, 3), "200");
    EXPECT_EQ(ed.row(12).substr(11, 40), "#<line> option given with no file loaded");
    EXPECT_EQ(ed.row(14).substr(12, 15), "SPACE-continue ");
    EXPECT_EQ(ed.cell(12, 11) >> 8, 0x4F);
    ed.keys("<Space>");
    ed.wait_idle();
    // The box is gone and the empty view of start-up is open.
    EXPECT_EQ(ed.row(12).find("option given"), std::string::npos);
    EXPECT_EQ(ed.cell(0, 0) & 0xFF, 0xC9);  // the view's frame corner
    ed.keys("<A-x>");
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST(AppRun, OnlyFreshKeysRunCommands) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("ab");
    ed.key(0x1E01, CTRL);              // Ctrl-A has no command: its character is typed
    ed.key_same_time(0x1519, CTRL);    // Ctrl-Y (delete line) within a paste: typed, not run
    ed.key_same_time(KEY_ALT_X, ALT);  // Alt-X within a paste: neither quits nor types
    ed.wait_idle();
    EXPECT_EQ(ed.row(1).substr(1, 5), std::string("ab\x01\x19 "));
    // The sheet has changed now: Alt-X asks, and N lets the editor end without saving.
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    EXPECT_NE(ed.row(12).find("File has unsaved changes."), std::string::npos);
    ed.key(0x316E);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST(AppRun, APasteNeverAnswersAQuestion) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("x");
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ASSERT_NE(ed.row(12).find("File has unsaved changes."), std::string::npos);
    // "nothing important" pasted while the question is open: its n, y and blank answer nothing.
    for (char ch : std::string("nothing important")) {
        uint16_t word = ch == ' ' ? KEY_SPACE
                                  : static_cast<uint16_t>(ch == 'n'   ? 0x316E
                                                          : ch == 'y' ? 0x1579
                                                                      : 0x1E61);
        ed.key_same_time(word);
    }
    ed.key_same_time(0x011B);  // nor does a pasted Esc cancel it
    ed.wait_idle();
    EXPECT_NE(ed.row(12).find("File has unsaved changes."), std::string::npos);
    EXPECT_NE(ed.row(14).find("N-no"), std::string::npos);
    // A typed Esc cancels the quit: the editor runs on with the change kept.
    ed.key(0x011B);
    ed.wait_idle();
    EXPECT_EQ(ed.row(12).find("File has unsaved changes."), std::string::npos);
    EXPECT_EQ(ed.row(1).substr(1, 2), "x ");
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ed.key(0x316E);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

std::string screen_text(const editor_run &ed, int rows) {
    std::string all;
    for (int r = 0; r < rows; r++) all += ed.row(r) + "\n";
    return all;
}

// The quit question on small screens: every line it needs is there, whole or wrapped, and the
// answer keys are readable and answer.
TEST(AppRun, QuitQuestionOnSmallScreens) {
    struct size_case {
        int rows, cols;
        std::vector<std::string> shown;
    };
    const size_case sizes[] = {
        {12, 40, {"File has unsaved changes.", "Save file?", "ESC-cancel Y-yes N-no"}},
        {6, 20, {"File has unsaved", "changes.", "Save file?", "ESC-cancel Y-yes", "N-no"}},
    };
    for (const size_case &c : sizes) {
        editor_run ed;
        ed.start({}, c.rows, c.cols);
        ed.wait_idle();
        ed.type("x");
        ed.key(KEY_ALT_X, ALT);
        ed.wait_idle();
        std::string screen = screen_text(ed, c.rows);
        for (const std::string &text : c.shown)
            EXPECT_NE(screen.find(text), std::string::npos)
                << c.cols << "x" << c.rows << " lacks " << text << "\n"
                << screen;
        ed.key(0x011B);  // Esc cancels: the editor runs on
        ed.wait_idle();
        EXPECT_EQ(screen_text(ed, c.rows).find("Save file?"), std::string::npos);
        ed.key(KEY_ALT_X, ALT);
        ed.wait_idle();
        ed.key(0x316E);
        EXPECT_EQ(ed.finish(), APP_EXIT_OK);
    }
}

// Without colours the cursor cell is still told apart from the text around it: reverse video.
TEST(AppRun, MonochromeCursorIsReverseVideo) {
    con_mem_set_colour(0);
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("ab");
    ed.key(0x4B00);  // Left: the cursor on the b
    ed.wait_idle();
    con_mem_set_colour(1);
    EXPECT_EQ(ed.cell(1, 2) & 0xFF, 'b');
    EXPECT_EQ(ed.cell(1, 2) >> 8, 0x70);  // reverse video
    EXPECT_EQ(ed.cell(1, 1) >> 8, 0x1F);  // the a beside it: plain (bold) text
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ed.key(0x316E);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST(AppRun, TypedTextThenAKeyboardThatGoesAwayEndsQuietlyInTests) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("Hi");
    ed.wait_idle();
    EXPECT_EQ(ed.row(1).substr(1, 2), "Hi");
    EXPECT_EQ(ed.finish(), APP_EXIT_GONE);
}

}  // namespace

namespace {

constexpr uint16_t KEY_F12 = 0x8600;

std::string kept_report() {
    return trap_path().kept;
}

TEST(AppRun, ControlBreakShowsTheTrapWindowThenReports) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    trap_note(TRAP_BREAK);  // what the handler records for SIGINT while the editor waits
    kbd_post_event(KBD_EVENT_TRAP);
    ed.wait_idle();
    EXPECT_EQ(ed.row(12).substr(12, 24), "Control-Break  Detected ");
    EXPECT_EQ(ed.row(18).substr(12, 22), "Press Any Key to exit ");
    EXPECT_EQ(ed.cell(12, 12) >> 8, 0x4E);
    ed.key(KEY_SPACE);
    EXPECT_EQ(ed.finish(), APP_EXIT_FAILED);
    EXPECT_NE(kept_report().find(" application trapped   20\n"), std::string::npos);
}

// Faults on the editor thread when it sees F12.
uint16_t fault_hook(uint16_t key) {
    if (key == KEY_F12) std::raise(SIGSEGV);
    return 1;
}

TEST(AppRun, AccessViolationJumpsBackAndShowsItsNumber) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    key_queue().key_hook = fault_hook;
    ed.key(KEY_F12);
    ed.wait_idle();
    EXPECT_EQ(ed.row(12).substr(12, 25), "memory access violation! ");
    EXPECT_EQ(ed.row(13).substr(12, 25), "SIGSEGV at instruction 0x");
    // Where the changes went, and what a report needs.
    EXPECT_EQ(ed.row(15).substr(12, 30), "There were no unsaved changes.");
    EXPECT_EQ(ed.row(16).substr(12, 52), "To report this, include the output of: tov --version");
    ed.key(KEY_SPACE);
    EXPECT_EQ(ed.finish(), APP_EXIT_FAILED);
    EXPECT_NE(kept_report().find(" application trapped   20\n"), std::string::npos);
}

}  // namespace

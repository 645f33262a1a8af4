// A file that memory cannot hold whole, in the whole editor: its first part loads, the status
// strip says so, and no way of saving (Alt-S, Ctrl-S, Yes at the quit question, Save As to the
// same file) writes the part over the file; Save As to another name does, and says what it holds;
// the rescue on a trap names its file as partial.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup.h"
#include "app/trap.h"
#include "platform/keyboard.h"
#include "platform/trap.h"
#include "tests/screen/harness.h"
#include "tests/screen/scratch_dir.h"
#include "tests/screen/view_fixture.h"
#include "text/page_heap.h"
#include "text/undo.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t KEY_ESC = 0x011B, KEY_ENTER = 0x1C0D, KEY_F2 = 0x3C00, KEY_ALT_X = 0x2D00,
                   KEY_ALT_S = 0x1F00, KEY_ALT_F = 0x2100, KEY_CTRL_S = 0x1F13, KEY_Y = 0x1579,
                   KEY_SPACE = 0x3920, KEY_CTRL_G = 0x2207, KEY_ALT_E = 0x1200, KEY_DOWN = 0x5000,
                   KEY_HOME = 0x4700, ALT = 0x0208, CTRL = 0x0104;

class BigFile : public scratch_dir_test {
  protected:
    BigFile() : scratch_dir_test("tov_big_") {}
    void SetUp() override {
        scratch_dir_test::SetUp();
        for (int i = 0; i < 20000; i++) bytes += "line " + std::to_string(i) + "\n";
        put("big.txt", bytes);
    }
    // Loads big.txt through File / Load with memory for only part of it, then gives memory back.
    void load_part(editor_run &ed) {
        ed.start({});
        ed.wait_idle();
        heap_set_page_limit(heap_pages_with_memory() + 8);
        ed.key(KEY_ALT_F, ALT);
        ed.key(KEY_ENTER);  // "Load ", the first item
        ed.key(KEY_F2);     // clears the field
        ed.type(path("big.txt"));
        ed.key(KEY_ENTER);
        ed.wait_idle();
        EXPECT_TRUE(ed.shows("File is too big for memory: only part of it is loaded"));
        heap_set_page_limit(PAGE_SLOTS);
        ed.key(KEY_ESC);
        ed.wait_idle();
    }
    std::string bytes;
};

TEST_F(BigFile, APartialSheetIsNeverSavedOverItsFile) {
    editor_run ed;
    load_part(ed);
    EXPECT_TRUE(ed.shows("PART:" + path("big.txt").substr(path("big.txt").size() - 30)));
    EXPECT_TRUE(ed.shows("line 0"));
    ed.type("x");
    struct {
        const char *how;
        std::vector<std::pair<uint16_t, uint16_t>> keys;
    } tries[] = {
        {"Alt-S", {{KEY_ALT_S, ALT}}},
        {"Ctrl-S", {{KEY_CTRL_S, CTRL}}},
        {"Yes at the quit question", {{KEY_ALT_X, ALT}, {KEY_Y, 0}, {KEY_ENTER, 0}}},
        {"Save As under the same name",
         {{KEY_ALT_F, ALT},
          {KEY_HOME, 0},
          {KEY_DOWN, 0},
          {KEY_DOWN, 0},
          {KEY_DOWN, 0},
          {KEY_ENTER, 0},
          {KEY_ENTER, 0}}},
    };
    for (const auto &t : tries) {
        for (auto [k, shift] : t.keys) ed.key(k, shift);
        ed.wait_idle();
        EXPECT_TRUE(ed.shows("The text is incomplete: only part of the file was loaded")) << t.how;
        ed.key(KEY_ESC);
        ed.wait_idle();
        EXPECT_TRUE(get("big.txt") == bytes) << t.how;
        EXPECT_TRUE(ed.shows("xline 0")) << t.how << ": the editor goes on";
    }
    // Another name takes the part, and the user is told what it holds.
    ed.key(KEY_ALT_F, ALT);
    ed.key(KEY_HOME);  // the menu remembers the item chosen last
    for (int i = 0; i < 3; i++) ed.key(KEY_DOWN);
    ed.key(KEY_ENTER);  // "Save As"
    ed.key(KEY_F2);
    ed.type(path("part.txt"));
    ed.key(KEY_ENTER);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Saved; the file holds only the part that was loaded"));
    std::string part = get("part.txt");
    EXPECT_EQ(part.substr(0, 14), "xline 0\nline 1");
    EXPECT_LT(part.size(), bytes.size());
    EXPECT_EQ(bytes.find(part.substr(1)), 0u) << "the first lines of the file, in order";
    ed.key(KEY_ALT_X, ALT);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
    EXPECT_TRUE(get("big.txt") == bytes);
}

TEST_F(BigFile, TheRescueOfAPartialSheetIsNamedPartial) {
    editor_run ed;
    load_part(ed);
    ed.type("x");
    ed.wait_idle();
    trap_note(TRAP_KILL);  // SIGTERM: rescued, then ended with 128 + 15 and no key waited for
    kbd_post_event(KBD_EVENT_TRAP);
    EXPECT_EQ(ed.finish(), 128 + 15);
    EXPECT_TRUE(get("big.txt") == bytes);
    EXPECT_FALSE(fs::exists(path("big.txt.save")));
    EXPECT_EQ(get("big.txt.partial.save").substr(0, 8), "xline 0\n");
    EXPECT_NE(trap_path().kept.find("written to " + path("big.txt.partial.save") +
                                    " (only part of the file"),
              std::string::npos)
        << trap_path().kept;
}

// Line numbers past the 262,144 lines a sheet once held: "#n" on the command line, Ctrl-G and
// Alt-E in a build log each bring the cursor to the line named, and the strip shows its number.
TEST_F(BigFile, LineNumbersPastTheOldLimitAreReached) {
    std::string many;
    for (int i = 1; i <= 500000; i++) many += "L" + std::to_string(i) + "\n";
    put("many.c", many);
    put("LOG.TXT", "many.c:450000:2: error: here\n");
    editor_run ed;
    ed.start({path("many.c"), "#400000"});
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("R400000 C1")) << "#n";
    EXPECT_TRUE(ed.shows("L400000"));
    ed.key(KEY_CTRL_G, CTRL);
    ed.key(KEY_F2);
    ed.type("300001");
    ed.key(KEY_ENTER);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("R300001 C1")) << "Ctrl-G";
    EXPECT_TRUE(ed.shows("L300001"));
    ed.key(KEY_ALT_F, ALT);
    ed.key(KEY_HOME);
    ed.key(KEY_DOWN);
    ed.key(KEY_ENTER);  // "Open"
    ed.key(KEY_F2);
    ed.type(path("LOG.TXT"));
    ed.key(KEY_ENTER);
    ed.wait_idle();
    ed.key(KEY_ALT_E, ALT);
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("R450000 C2")) << "Alt-E";
    EXPECT_TRUE(ed.shows("L450000"));
    ed.key(KEY_ALT_X, ALT);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

using BigViews = ViewFixture;

// Two views of one 300,000-line sheet: Enter and Ctrl-Y in one view at each of the old
// directory's seams leave the other view's cursor on its text, and undo brings back every line.
TEST_F(BigViews, TheOtherViewsCursorStaysOnItsTextAroundTheOldSeams) {
    constexpr uint32_t LINES = 300000;
    make_sheet({""}, "/big");
    sheet *s = cur_sheet();
    ASSERT_EQ(lines_open(1, LINES - 1), 1);
    for (uint32_t i = 0; i < LINES; i++) {
        if (i) {
            ASSERT_EQ(line_put(i, line_new_empty()), 1);
        }
        std::string t = "line" + std::to_string(i);
        ASSERT_EQ(line_set_text(i, t.data(), static_cast<int>(t.size())), 1);
    }
    undo_forget(s);
    s->changed = 0;
    view_open(0);
    view *a = cur_view();
    ASSERT_EQ(view_duplicate(), 1);
    view *b = cur_view();
    const std::vector<std::string> before = lines();
    auto b_text = [&] { return lines()[mark_at(s, b->cursor)->row]; };
    for (uint32_t at : {2047u, 2048u, 131072u, 262143u, 262144u, 262145u}) {
        *mark_at(s, b->cursor) = {at + 1, 3};
        view_make_current(a->number);
        *cursor_mark() = {at, 0};
        keys({KEY_ENTER});  // an empty line above `at`; the cursor stays with its text
        EXPECT_EQ(b_text(), before[at + 1]) << at;
        EXPECT_EQ(lines()[at], "") << at;
        ctrl(0x1519);  // Ctrl-Y: the line under a's cursor, which was line `at`
        EXPECT_EQ(b_text(), before[at + 1]) << at;
        EXPECT_EQ(mark_at(s, b->cursor)->row, at + 1) << at;
        keys({0x2C00}, 0x0208);  // Alt-Z twice
        keys({0x2C00}, 0x0208);
        ASSERT_TRUE(lines() == before) << at;
        EXPECT_EQ(b_text(), before[at + 1]) << at;
    }
}

}  // namespace

// The menu bar in the running editor: the sweep along the bar, hot keys in the bar and in a
// pull-down, Esc, the File items that run commands, items whose actions are not there yet,
// "Quit" from the bar and from F3, a screen too small for the File pull-down, and resizes while
// a menu, the chart or the About box is open.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "edit/view.h"
#include "platform/console.h"
#include "tests/screen/harness.h"

namespace {

constexpr uint16_t ESC = 0x011B, ENTER = 0x1C0D, LEFT = 0x4B00, RIGHT = 0x4D00, DOWN = 0x5000,
                   UP = 0x4800, END = 0x4F00, F3 = 0x3D00, ALT_A = 0x1E00, ALT_V = 0x2F00,
                   ALT = 0x0208;
constexpr uint8_t ITEM = 0x0F, HIGHLIGHT = 0x3F;

void open_editor(editor_run &ed, int rows = 25, int cols = 80) {
    ed.start({}, rows, cols);
    ed.wait_idle();
}

void keys(editor_run &ed, std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) ed.key(k);
    ed.wait_idle();
}

// Alt-X, N when asked about unsaved changes: the run ends normally.
void quit(editor_run &ed) {
    ed.key(0x2D00, ALT);
    ed.wait_idle();
    for (int r = 0; r < 25; r++)
        if (ed.row(r).find("Save file?") != std::string::npos) ed.key(0x316E);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

// Rows 1 to 22 of the only view hold nothing but blanks: no menu left behind.
bool view_is_clean(const editor_run &ed) {
    for (int r = 1; r < 23; r++)
        if (ed.row(r).substr(1, 78) != std::string(78, ' ')) return false;
    return true;
}

TEST(Menus, RightAndLeftSweepAlongTheBar) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {ESC});
    EXPECT_EQ(ed.row(1).substr(3, 47), "File    Block   Search  Print   About   Options");
    keys(ed, {ENTER});
    EXPECT_EQ(ed.row(3).substr(3, 5), "Load ");
    EXPECT_EQ(ed.row(10).substr(3, 4), "Quit");
    keys(ed, {RIGHT});
    EXPECT_EQ(ed.row(3).substr(11, 4), "Copy") << "the Block pull-down at column 10";
    EXPECT_EQ(ed.row(12).substr(11, 5), "Write");
    EXPECT_EQ(ed.row(4).find("Open"), std::string::npos) << "the File pull-down has gone";
    keys(ed, {RIGHT});
    EXPECT_EQ(ed.row(3).substr(19, 6), "Search") << "the Search pull-down at column 18";
    EXPECT_EQ(ed.row(7).substr(19, 21), "Direction     FORWARD") << "the value slot filled in";
    EXPECT_EQ(ed.row(3).find("Copy"), std::string::npos);
    keys(ed, {LEFT});
    EXPECT_EQ(ed.row(3).substr(11, 4), "Copy");
    keys(ed, {ESC});
    EXPECT_EQ(ed.row(1).find("File"), std::string::npos) << "Esc closed the bar as well";
    EXPECT_TRUE(view_is_clean(ed));
    ed.type("x");
    ed.wait_idle();
    EXPECT_EQ(ed.row(1).substr(1, 1), "x") << "the editor reads keys again";
    quit(ed);
}

TEST(Menus, AHotKeyInTheBarOnlyMovesTheHighlight) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {ESC});
    EXPECT_EQ(ed.cell(1, 2) >> 8, HIGHLIGHT);
    ed.type("s");
    ed.wait_idle();
    EXPECT_EQ(ed.cell(1, 2) >> 8, ITEM);
    for (int c = 18; c < 26; c++) EXPECT_EQ(ed.cell(1, c) >> 8, HIGHLIGHT) << c;
    EXPECT_EQ(ed.row(3).find("Search"), std::string::npos) << "no pull-down opened";
    keys(ed, {ENTER});
    EXPECT_EQ(ed.row(3).substr(19, 6), "Search");
    keys(ed, {ESC});
    EXPECT_TRUE(view_is_clean(ed));
    quit(ed);
}

TEST(Menus, AHotKeyInAPullDownChoosesAtOnceAndKeepsTheSelection) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {ESC, ENTER, DOWN});  // the highlight on "Open"
    ed.type("n");                  // "New window" at once
    ed.wait_idle();
    EXPECT_EQ(views().open_count, 2);
    EXPECT_EQ(ed.row(1).find("File"), std::string::npos) << "the menu closed";
    keys(ed, {ESC, ENTER});
    EXPECT_EQ(ed.cell(4, 3) >> 8, HIGHLIGHT) << "the list opens on \"Open\" again";
    EXPECT_EQ(ed.cell(3, 4) >> 8, ITEM);  // past the hot letter
    EXPECT_EQ(ed.cell(8, 4) >> 8, ITEM) << "not on \"New window\"";
    keys(ed, {ESC});
    quit(ed);
}

TEST(Menus, FileItemsRunTheirCommands) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {ESC, ENTER});
    ed.type("d");  // "Duplicate": a second view on the same sheet
    ed.wait_idle();
    ASSERT_EQ(views().open_count, 2);
    EXPECT_EQ(cur_view()->sheet_h, view_at(cur_view()->prev)->sheet_h);
    keys(ed, {ESC, ENTER});
    ed.type("c");  // "Close"
    ed.wait_idle();
    EXPECT_EQ(views().open_count, 1);
    keys(ed, {ESC, ENTER});
    ed.type("o");  // "Open" asks "Load:"; Esc there closes the new view again
    ed.wait_idle();
    EXPECT_NE(ed.row(5).find("Load:"), std::string::npos) << ed.row(5);
    EXPECT_EQ(views().open_count, 2);
    keys(ed, {ESC});
    EXPECT_EQ(views().open_count, 1);
    EXPECT_TRUE(view_is_clean(ed));
    keys(ed, {ESC, ENTER, END, ENTER});  // "Quit" from the bar
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST(Menus, TheAboutItemShowsTheBoxAndComesBackToItsList) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {ESC});
    ed.type("a");
    keys(ed, {ENTER, ENTER});
    EXPECT_NE(ed.row(21).find("press any key to continue"), std::string::npos);
    ed.type("q");
    ed.wait_idle();
    EXPECT_EQ(ed.row(21).find("press any key"), std::string::npos);
    EXPECT_EQ(ed.row(3).substr(35, 16), "About the Editor") << "the About list again";
    keys(ed, {ESC});
    EXPECT_TRUE(view_is_clean(ed));
    quit(ed);
}

TEST(Menus, F3QuitEndsTheRun) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {F3});
    EXPECT_EQ(ed.row(3).substr(3, 5), "Load ") << "the File pull-down on its own";
    EXPECT_EQ(ed.row(1).find("Block"), std::string::npos) << "without the bar";
    ed.type("q");
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST(Menus, ATinyScreenStillShowsAWorkingFilePullDown) {
    editor_run ed;
    open_editor(ed, 6, 20);
    keys(ed, {ESC, ENTER});
    // Ten rows do not fit in six: the list moves to row 0 and shows four items.
    EXPECT_EQ(ed.row(1).substr(3, 5), "Load ");
    EXPECT_EQ(ed.row(4).substr(3, 7), "Save As");
    EXPECT_EQ(ed.cell(5, 2) & 0xFF, 0xC0) << "its bottom frame on the last row";
    keys(ed, {UP});
    EXPECT_EQ(ed.row(4).substr(3, 4), "Quit");
    EXPECT_EQ(ed.cell(4, 3) >> 8, HIGHLIGHT);
    keys(ed, {ENTER});
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST(Menus, AResizeWhileAMenuIsOpenLaysItOutAgain) {
    editor_run ed;
    open_editor(ed);
    keys(ed, {ESC, ENTER, RIGHT});
    con_mem_resize(10, 30);
    ed.cols = 30;
    ed.wait_idle();
    // The Block list moved up inside the screen and shows eight of its items.
    EXPECT_EQ(ed.row(1).substr(11, 4), "Copy") << ed.row(1);
    EXPECT_EQ(ed.cell(9, 10) & 0xFF, 0xC0);
    keys(ed, {RIGHT});
    EXPECT_EQ(ed.row(1).substr(8, 6), "Search") << "the sweep still works, moved inside too";
    con_mem_resize(25, 80);
    ed.cols = 80;
    ed.wait_idle();
    keys(ed, {ESC});
    EXPECT_TRUE(view_is_clean(ed));
    EXPECT_EQ(ed.cell(24, 79) & 0xFF, 0xBC);
    // The chart and the About box over a resize: closed by their key, nothing left behind.
    ed.key(ALT_A, ALT);
    ed.wait_idle();
    con_mem_resize(12, 40);
    ed.cols = 40;
    ed.wait_idle();
    keys(ed, {ESC});
    ed.key(ALT_V, ALT);
    ed.wait_idle();
    con_mem_resize(25, 80);
    ed.cols = 80;
    ed.wait_idle();
    ed.type("z");
    ed.wait_idle();
    EXPECT_TRUE(view_is_clean(ed));
    EXPECT_EQ(views().open_count, 1);
    quit(ed);
}

}  // namespace

// The Block and Search pull-downs in the running editor, opened by F7 and F8 and from the bar:
// where they stand, what their items run, the Mode list, the option items' values flipping in
// place, and the help context each list makes current.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "base/help_context.h"
#include "base/settings.h"
#include "edit/status.h"
#include "edit/view.h"
#include "screen/window.h"
#include "tests/screen/harness.h"

namespace {

void quit(editor_run &ed) {
    ed.keys("<A-x>");
    ed.wait_idle();
    for (int r = 0; r < 25; r++)
        if (ed.row(r).find("Save file?") != std::string::npos) ed.keys("n");
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

void run(editor_run &ed, const std::string &keys) {
    ed.keys(keys);
    ed.wait_idle();
}

// The section and topic the help key would show now.
std::pair<int, int> help_now() {
    const help_context *c = help_context_current();
    return c ? std::pair<int, int>{c->section, c->topic} : std::pair<int, int>{-1, -1};
}

TEST(BlockMenu, F7ModeColumnsThenCutOfARectangle) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "abcdef<Enter>ghijkl<Enter>mnopqr<C-PgUp><Home>");
    run(ed, "<F7>");
    EXPECT_EQ(ed.row(3).substr(11, 4), "Copy") << "the Block pull-down at its place";
    EXPECT_EQ(ed.row(12).substr(11, 5), "Write");
    EXPECT_EQ(help_now(), (std::pair<int, int>{3, 2})) << "item help: Copy";
    run(ed, "<Down><Down>");
    EXPECT_EQ(help_now(), (std::pair<int, int>{3, 4})) << "item help follows the highlight";
    // M chooses Mode; its list opens with its own help.
    run(ed, "m");
    EXPECT_EQ(ed.row(1).substr(2, 6), "Stream") << "the Mode list at the top left";
    EXPECT_EQ(ed.row(3).substr(2, 7), "Columns");
    EXPECT_EQ(help_now(), (std::pair<int, int>{3, 12}));
    // C in the Mode list is Columns; the Block pull-down comes back, Esc closes it.
    run(ed, "c");
    EXPECT_EQ(ed.row(3).substr(11, 4), "Copy") << "back to the Block pull-down";
    run(ed, "<Esc>");
    EXPECT_FALSE(ed.shows("Copy"));
    EXPECT_EQ(help_now(), (std::pair<int, int>{1, 1})) << "the main loop's help again";
    // A rectangle from column 1 of row 0 to column 3 of row 2 (exclusive): Alt-U cuts it.
    run(ed, "<Right><F5><Down><Down><Right><Right><F6>");
    EXPECT_EQ(static_cast<uint8_t>(ed.row(24)[2 + 2]), 0xFE) << "the Columns sign";
    run(ed, "<A-u>");
    EXPECT_EQ(ed.row(1).substr(1, 6), "adef  ");
    EXPECT_EQ(ed.row(2).substr(1, 6), "gjkl  ");
    EXPECT_EQ(ed.row(3).substr(1, 6), "mpqr  ");
    // Paste goes in as the same rectangle at the cursor.
    run(ed, "<C-PgUp><Home><F7>p");
    EXPECT_EQ(ed.row(1).substr(1, 6), "bcadef");
    EXPECT_EQ(ed.row(2).substr(1, 6), "higjkl");
    EXPECT_EQ(ed.row(3).substr(1, 6), "nompqr");
    quit(ed);
}

TEST(BlockMenu, HotKeyCIsCopyAndClosesTheMenu) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "hello<Home><F5><End><F6>");
    run(ed, "<Esc><Right><Enter>c");
    EXPECT_FALSE(ed.shows("Copy")) << "Copy closed the bar and the pull-down";
    EXPECT_EQ(ed.row(1).substr(1, 5), "hello") << "a copy, not a cut";
    run(ed, "<F7>p");
    EXPECT_EQ(ed.row(1).substr(1, 10), "hellohello");
    quit(ed);
}

TEST(BlockMenu, AdjustWithoutABlockAsksNothingAndTheBarStaysOpen) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "<Esc><Right><Enter>a");
    EXPECT_FALSE(ed.shows("Adjust:"));
    EXPECT_EQ(ed.row(3).substr(11, 4), "Copy") << "the Block pull-down again";
    EXPECT_NE(ed.row(1).find("Search"), std::string::npos) << "under the bar";
    run(ed, "<Esc>");
    EXPECT_FALSE(ed.shows("Copy"));
    quit(ed);
}

TEST(BlockMenu, AdjustShowsTheShiftedTextBeforeThePullDownComesBack) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "abc<Enter>def<Enter>ghi<C-PgUp><Home><F5><Down><End><F6>");
    run(ed, "<F7>a2<Enter>");
    EXPECT_EQ(ed.row(3).substr(11, 4), "Copy") << "the Block pull-down again";
    EXPECT_EQ(ed.row(1).substr(1, 5), "  abc") << "the adjusted rows drawn under it";
    EXPECT_EQ(ed.row(2).substr(1, 5), "  def");
    EXPECT_EQ(ed.row(3).substr(1, 5), "ghi  ") << "a row outside the block stays";
    run(ed, "<Esc>");
    quit(ed);
}

TEST(SearchMenu, OptionItemsFlipAndShowTheirNewValues) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "<F8>");
    EXPECT_EQ(ed.row(3).substr(19, 6), "Search");
    EXPECT_EQ(ed.row(7).substr(19, 21), "Direction     FORWARD");
    EXPECT_EQ(ed.row(8).substr(19, 21), "Case sensitive    NO ");
    EXPECT_EQ(ed.row(9).substr(19, 21), "Match words only  NO ");
    EXPECT_EQ(ed.row(10).substr(19, 21), "Query replace     YES");
    EXPECT_EQ(help_now(), (std::pair<int, int>{6, 2}));
    // Each option flips and the list comes back with the new value, on the same item.
    run(ed, "<Down><Down><Down><Down><Enter>");
    EXPECT_EQ(ed.row(7).substr(19, 21), "Direction    BACKWARD");
    EXPECT_EQ(help_now(), (std::pair<int, int>{6, 6})) << "still on Direction";
    run(ed, "<Down><Enter><Down><Enter><Down><Enter>");
    EXPECT_EQ(ed.row(8).substr(19, 21), "Case sensitive    YES");
    EXPECT_EQ(ed.row(9).substr(19, 21), "Match words only  YES");
    EXPECT_EQ(ed.row(10).substr(19, 21), "Query replace     NO ");
    EXPECT_EQ(settings.search_direction, -1);
    EXPECT_EQ(settings.search_options & 0x01A0, 0x0100) << "case kept, words on, query off";
    // Twice leaves it as it was.
    run(ed, "<Up><Up><Enter>");
    EXPECT_EQ(ed.row(8).substr(19, 21), "Case sensitive    NO ");
    EXPECT_EQ(settings.search_options & 0x0080, 0x0080);
    run(ed, "<Esc>");
    EXPECT_FALSE(ed.shows("Direction"));
    quit(ed);
}

TEST(SearchMenu, CommandItemsRunAndCloseTheMenu) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "one two one<Home>");
    // Next before any search: the message, then the menu has gone.
    run(ed, "<F8>n");
    EXPECT_TRUE(ed.shows("No search/replace strings specified"));
    run(ed, "<Space>");
    EXPECT_FALSE(ed.shows("Direction"));
    // Search from the bar: the prompt carries its help; the cursor lands on the match.
    run(ed, "<Esc><Right><Right><Enter>s");
    EXPECT_TRUE(ed.shows("Find:"));
    EXPECT_EQ(help_now(), (std::pair<int, int>{12, 3}));
    run(ed, "two<Enter>");
    EXPECT_FALSE(ed.shows("Direction")) << "the menus closed after the command";
    EXPECT_NE(ed.row(24).find("C5 "), std::string::npos) << ed.row(24);
    // Replace with query off replaces all at once.
    run(ed, "<F8><Down><Down><Down><Down><Down><Down><Down><Enter><Esc>");
    run(ed, "<Home><F8>r");
    run(ed, "one<Enter>1<Enter>");
    EXPECT_EQ(ed.row(1).substr(1, 7), "1 two 1");
    quit(ed);
}

// The recording sign in the current view's strip (the cells the strip holds, also where the
// view reaches past the screen's bottom).
char recording_sign() {
    view *v = cur_view();
    return v && v->strip ? static_cast<char>(v->strip->cells[STATUS_COL_RECORDING] & 0xFF) : '?';
}

TEST(MacroSign, ShowsOnAViewOpenedOrSwitchedToWhileRecording) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    run(ed, "<S-F7>");
    EXPECT_EQ(recording_sign(), 'R');
    run(ed, "<F3>n");  // New window
    EXPECT_EQ(recording_sign(), 'R') << "the new view's strip";
    run(ed, "<A-F7>");
    EXPECT_EQ(recording_sign(), ' ');
    run(ed, "<A-n>");
    EXPECT_EQ(recording_sign(), ' ') << "the first view no longer shows the old sign";
    run(ed, "<S-F7><A-n>");
    EXPECT_EQ(recording_sign(), 'R') << "switched to while recording";
    run(ed, "<A-F7>");
    quit(ed);
}

}  // namespace

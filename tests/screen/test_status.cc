// The status strip as the user reads it on the bottom frame row: every field, long names,
// large line numbers, what a switch of views and a progress count leave behind, the transient
// message that goes at the next key while that key still acts, and the information line.
#include <gtest/gtest.h>

#include "tests/screen/view_fixture.h"

namespace {

using Status = ViewFixture;

// Text of the bottom row from screen column `col` (from 0), `n` characters, as the terminal
// shows it. The columns are the ones a user sees: the strip starts two columns in.
std::string field(int col, int n) {
    return ViewFixture::screen_row(video.rows - 1).substr(col, n);
}

TEST_F(Status, EveryFieldOfTheStrip) {
    view *v = open_view({"abc", "def"}, "/home/u/main.c");
    *cursor_mark() = {1, 2};
    type("x");
    EXPECT_EQ(field(8, 15), std::string("/home/u/main.c") + '\0');
    EXPECT_EQ(field(44, 17), "ESC=menus F1=Help");
    EXPECT_EQ(field(62, 14), "R2      C4    ");
    EXPECT_EQ(static_cast<uint8_t>(field(6, 1)[0]), 0xEB);
    EXPECT_EQ(static_cast<uint8_t>(field(5, 1)[0]), 0x14);
    EXPECT_EQ(field(4, 1), " ");
    EXPECT_EQ(field(77, 1), "I");
    EXPECT_EQ(field(76, 1), " ");
    EXPECT_EQ(screen_attr(video.rows - 1, 8), colour_attr(SLOT_STATUS, ROLE_A));
    // Overwrite mode, auto-indent off, NumLock on, recording and a Lines block.
    keys({0x5200});
    v->flags &= ~VIEW_AUTO_INDENT;
    key_queue().numlock_shown = 0x20;
    status_recording(1);
    v->mode = BLOCK_LINES;
    v->block_state = block_active;
    status_update();
    settle();
    EXPECT_EQ(field(77, 1), "O");
    EXPECT_EQ(field(5, 1), " ");
    EXPECT_EQ(field(76, 1), "N");
    EXPECT_EQ(field(3, 1), "R");
    EXPECT_EQ(static_cast<uint8_t>(field(4, 1)[0]), 0xF0);
}

TEST_F(Status, LongNameShowsItsLast35Characters) {
    std::string name = "/0123456789/abcdefghij/klmnopqrst/uvwxyz";
    ASSERT_EQ(name.size(), 40u);
    open_view({""}, name.c_str());
    settle();
    EXPECT_EQ(field(8, 35), name.substr(5));
    EXPECT_EQ(field(43, 1), " ");
}

TEST_F(Status, LineNumbersFrom32768On) {
    open_view(numbered(100001));
    for (uint32_t line : {32767u, 32768u, 100000u}) {
        cursor_to_line(line);
        settle();
        std::string want = std::to_string(line + 1);
        want.resize(7, ' ');
        EXPECT_EQ(field(63, 7), want) << line;
        EXPECT_EQ(field(70, 1), "C");
    }
}

// Eight digits take the blank before "R", which moves one column left; nine show their last
// seven after a '>'. The column field never moves, and "R" comes back for a shorter number.
TEST_F(Status, LineNumbersOfEightDigitsTakeTheBlankBeforeR) {
    open_view(numbered(5));
    settle();
    const struct {
        uint32_t n;
        const char *shown;
    } cases[] = {{262145, " R262145 C"},
                 {12345678, "R12345678C"},
                 {123456789, "R>3456789C"},
                 {9999999, " R9999999C"},
                 {50000000, "R50000000C"}};
    for (const auto &c : cases) {
        status_progress(c.n);
        con_flush();
        EXPECT_EQ(field(61, 10), c.shown) << c.n;
    }
    settle();  // the cursor's line 1 again
    EXPECT_EQ(field(61, 10), " R1      C");
}

TEST_F(Status, UnnamedSheetLeavesTheNameField) {
    open_view({""});
    settle();
    EXPECT_EQ(field(8, 35), std::string(35, ' '));
}

TEST_F(Status, SwitchedViewShowsItsOwnCursorLine) {
    view *a = open_view(numbered(30), "/a");
    cursor_to_line(4);
    settle();
    view *b = open_view(numbered(30), "/b");
    cursor_to_line(9);
    settle();
    // a's cursor comes to b's line while b is current: a's strip still says 5.
    *mark_at(sheet_at(a->sheet_h), a->cursor) = {9, 0};
    view_make_current(a->number);
    settle();
    EXPECT_EQ(field(8, 3), std::string("/a") + '\0');
    EXPECT_EQ(field(63, 7), "10     ");
    EXPECT_NE(b, a);
}

TEST_F(Status, ProgressCountGivesWayToTheCursorLine) {
    open_view(numbered(5));
    settle();
    status_progress(1234);
    con_flush();
    EXPECT_EQ(field(63, 7), "1234   ");
    settle();  // the cursor is still on line 1
    EXPECT_EQ(field(63, 7), "1      ");
}

TEST_F(Status, TypedKeyRewritesOnlyWhatChanged) {
    open_view({"hello"});
    keys({0x4F00});
    type("a");
    long before = con_mem_cells_written();
    type("b");
    // The new character, the column field's last digit; nothing else on the screen moved.
    EXPECT_LE(con_mem_cells_written() - before, 4);
    EXPECT_EQ(field(71, 5), "8    ");
}

TEST_F(Status, MessageGoesAtTheNextKeyWhichStillActs) {
    open_view({""});
    settle();
    status_message("Not found");
    con_flush();
    EXPECT_EQ(screen_row(video.rows - 1).substr(2 + 5, 9), "Not found");
    type("z");
    EXPECT_EQ(lines(), (std::vector<std::string>{"z"}));
    EXPECT_EQ(screen_row(video.rows - 1).find("Not found"), std::string::npos);
    EXPECT_EQ(field(44, 17), "ESC=menus F1=Help");
    EXPECT_EQ(key_queue().key_hook, nullptr);
}

uint16_t eat_f9(uint16_t key) {
    return key == 0x4300 ? 0 : 1;
}

TEST_F(Status, MessagePutsBackTheHookItDisplaced) {
    open_view({""});
    key_queue().key_hook = eat_f9;
    status_message("one");
    status_message("two");  // a second message does not displace its own hook
    // F9 takes the message away and is then eaten by the hook it displaced; x is typed.
    key_queue_put(key_event{0x4300, 0, ++time_, 0});
    key_queue_put(key_event{0x2D78, 0, ++time_, 0});
    turn(key_cycle());
    EXPECT_EQ(lines(), (std::vector<std::string>{"x"}));
    EXPECT_EQ(key_queue().key_hook, eat_f9);
    status_message("three");
    status_message(nullptr);  // taken away before any key
    EXPECT_EQ(key_queue().key_hook, eat_f9);
    con_flush();
    EXPECT_EQ(screen_row(video.rows - 1).find("three"), std::string::npos);
}

TEST_F(Status, InfoLineStaysUntilTakenAway) {
    open_view({""});
    info_line("Reading");
    type("a");
    std::string bottom = screen_row(video.rows - 1);
    EXPECT_EQ(bottom.substr(2 + 3, 7), "Reading");
    EXPECT_EQ(screen_attr(video.rows - 1, 2), 0x71);
    info_line(nullptr);
    con_flush();
    EXPECT_EQ(field(44, 17), "ESC=menus F1=Help");
}

}  // namespace

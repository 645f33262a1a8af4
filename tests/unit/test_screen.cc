// The screen layer on the memory console: start-up and shutdown around the user's screen, the
// byte spans of screen_show, swapping screens, resizing under shown windows, and the colour and
// position tables that the settings file stores.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

std::vector<con_cell> visible() {
    return std::vector<con_cell>(con_mem_visible(), con_mem_visible() + con_rows() * con_cols());
}

std::vector<con_cell> lvb_now() {
    return std::vector<con_cell>(video.lvb, video.lvb + video.rows * video.cols);
}

// The user's screen before the editor starts: a pattern no editor screen looks like.
std::vector<con_cell> put_user_screen(int rows, int cols) {
    std::vector<con_cell> user(rows * cols);
    for (int i = 0; i < rows * cols; i++) user[i] = (con_cell)(0x0700 | ('A' + i % 26));
    con_write_cells(user.data(), rows * cols);
    con_flush();
    return user;
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(con_open_memory(25, 80), 1);
        user = put_user_screen(25, 80);
        screen_init();
        con_flush();
    }
    void TearDown() override {
        screen_done();
        con_close();
    }
    std::vector<con_cell> user;
};

TEST_F(ScreenTest, InitTakesTheConsoleAndClearsIt) {
    EXPECT_EQ(video.rows, 25);
    EXPECT_EQ(video.cols, 80);
    EXPECT_EQ(video.screen_bytes, 25 * 80 * 4);
    EXPECT_EQ(video.lvb, con_lvb());
    EXPECT_EQ(video.screen_rect[2], 79);
    EXPECT_EQ(video.screen_rect[3], 24);
    EXPECT_EQ(video.colour_display, con_colour());
    EXPECT_EQ(visible(), std::vector<con_cell>(25 * 80, 0x0020));
    ASSERT_NE(screen_root, nullptr);
    EXPECT_EQ(screen_root->cells, con_lvb());
    EXPECT_EQ(screen_root->flags, (uint32_t)win_root);
    EXPECT_EQ(screen_root->rect.right, 79);
    EXPECT_EQ(screen_root->bg_cell, 0x0020);
}

TEST_F(ScreenTest, DoneGivesBackTheUserScreen) {
    text_window w;
    win_init(&w, screen_root, 5, 10, 2, 2);
    win_fill(&w, 0, 4, 0, 9, 0x1F41);
    win_show(&w);
    con_flush();
    screen_done();
    EXPECT_EQ(screen_root, nullptr);
    EXPECT_EQ(w.flags & win_shown, 0u);  // no window points into the old screen any more
    con_flush();
    EXPECT_EQ(visible(), user);
    screen_init();  // for TearDown
}

TEST_F(ScreenTest, ShowMakesExactlyTheByteSpanVisible) {
    for (int i = 0; i < 10; i++) video.lvb[i] = 0x4E58;
    screen_show(2 * 3, 2 * 4);  // cells 3 .. 6
    screen_show(-100, 50);      // outside the buffer: clipped away
    screen_show(2 * 25 * 80 - 2, 400);
    con_flush();
    std::vector<con_cell> v = visible();
    for (int i = 0; i < 10; i++) EXPECT_EQ(v[i], (i >= 3 && i <= 6) ? 0x4E58 : 0x0020) << i;
}

TEST_F(ScreenTest, SwapTwiceRestoresTheEditorScreen) {
    text_window w;
    win_init(&w, screen_root, 6, 30, 3, 5);
    win_fill(&w, 0, 5, 0, 29, 0x2E20);
    win_frame(&w, FRAME_DOUBLE, 0x2F);
    win_show(&w);
    con_flush();
    const std::vector<con_cell> editor = visible();
    screen_swap();
    con_flush();
    EXPECT_EQ(video.screen_swap_state, 0);
    EXPECT_EQ(visible(), user);
    screen_swap();
    con_flush();
    EXPECT_EQ(video.screen_swap_state, 1);
    EXPECT_EQ(visible(), editor);
    EXPECT_EQ(lvb_now(), editor);
}

// Shown windows survive a resize to a tiny terminal and back; the biggest one is larger than
// the small screen, and drawing, moving and hiding while small stays inside every buffer.
TEST_F(ScreenTest, ResizeToTwentyByFiveAndBack) {
    text_window big, small;
    win_init(&big, screen_root, 12, 60, 1, 2);
    win_fill(&big, 0, 11, 0, 59, 0x1E2E);
    win_frame(&big, FRAME_SINGLE, 0x1F);
    win_show(&big);
    win_init(&small, screen_root, 3, 8, 2, 15);
    win_fill(&small, 0, 2, 0, 7, 0x4F20);
    win_puts(&small, 1, 1, "tiny");
    win_show(&small);
    con_flush();
    const std::vector<con_cell> before = visible();

    con_mem_resize(5, 20);
    ASSERT_EQ(con_check_resize(), 1);
    screen_resize();
    con_flush();
    EXPECT_EQ(video.rows, 5);
    EXPECT_EQ(video.cols, 20);
    EXPECT_EQ(screen_root->rect.right, 19);
    std::vector<con_cell> v = visible();
    EXPECT_EQ(v[0], 0x0020);                  // row 0, col 0: nothing covers it
    EXPECT_EQ(v[1 * 20 + 2], 0x1FDA);         // the big window's corner
    EXPECT_EQ(v[3 * 20 + 16], 0x4F00 | 't');  // "tiny" clipped at the right edge
    EXPECT_EQ(v[3 * 20 + 19], 0x4F00 | 'y');

    win_puts(&small, 1, 1, "TINY");
    win_move(&small, WIN_RIGHT, 3);
    win_move(&big, WIN_DOWN, 2);
    win_hide(&small);
    win_move(&big, WIN_UP, 2);
    win_show(&small);
    win_move(&small, WIN_LEFT, 3);
    win_puts(&small, 1, 1, "tiny");

    con_mem_resize(25, 80);
    ASSERT_EQ(con_check_resize(), 1);
    screen_resize();
    con_flush();
    EXPECT_EQ(visible(), before);
}

TEST(ScreenTables, LayoutMatchesTheSettingsRecord) {
    // Stored back to back in the settings file: 16 positions of two int16, then 72 bytes.
    EXPECT_EQ(sizeof win_pos_table, 64u);
    EXPECT_EQ(sizeof colour_table, 72u);
    EXPECT_EQ(sizeof(win_pos), 4u);
    EXPECT_EQ(offsetof(win_pos, row), 2u);
}

TEST(ScreenTables, ResetAndMonochrome) {
    screen_reset_tables();
    EXPECT_EQ(std::memcmp(colour_table, default_colours, sizeof colour_table), 0);
    EXPECT_EQ(colour_attr(SLOT_REDBOX, ROLE_A), 0x4F);
    EXPECT_EQ(colour_attr(SLOT_VIEW1, ROLE_E), 0x17);
    EXPECT_EQ(win_pos_table[12].col, 42);
    EXPECT_EQ(win_pos_table[3].row, 8);
    EXPECT_EQ(colour_attr(12, 0), 0x07);  // outside the table
    screen_use_mono_colours();
    EXPECT_EQ(std::memcmp(colour_table, mono_colours, sizeof colour_table), 0);
    EXPECT_EQ(colour_attr(SLOT_STATUS, ROLE_A), 0x70);
    win_pos_table[5] = {9, 9};
    screen_reset_tables();
    EXPECT_EQ(colour_attr(SLOT_STATUS, ROLE_A), 0x4E);
    EXPECT_EQ(win_pos_table[5].col, 1);
}

}  // namespace

// Moving and sizing the current view's window with Alt-W and Ctrl-W: the key loops, the limits
// of the size (one text row or column at least, the screen at most), the status strip following
// the bottom frame row, and a window moved off the screen's edge and back.
#include <gtest/gtest.h>

#include "tests/screen/view_fixture.h"

namespace {

constexpr uint16_t ESC = 0x011B, UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00,
                   ENTER = 0x1C0D;

class WindowMove : public ViewFixture {
  protected:
    // Queues the loop's keys (Esc added) and runs the command as its key would.
    void run(int (*command)(), std::vector<uint16_t> list) {
        list.push_back(ESC);
        for (uint16_t k : list) key_queue_put(key_event{k, 0, ++time_, 0});
        command();
        settle();
        EXPECT_EQ(key_queue().pending, 0);
    }
    static std::vector<uint16_t> times(uint16_t key, int n) {
        return std::vector<uint16_t>(n, key);
    }
};

TEST_F(WindowMove, SizeStepsAndTheirLimits) {
    view *v = open_view(numbered(40), "forty");
    ASSERT_EQ(v->rows, 23);
    ASSERT_EQ(v->cols, 78);
    struct step {
        const char *what;
        std::vector<uint16_t> keys;
        int rows, cols;
    } steps[] = {
        {"Down at the screen's height does nothing", {DOWN}, 23, 78},
        {"Right at the screen's width does nothing", {RIGHT}, 23, 78},
        {"Up and Left shrink by one", {UP, LEFT}, 22, 77},
        {"other keys change nothing", {ENTER, 0x1E61}, 22, 77},
        {"Up stops at one text row", times(UP, 30), 1, 77},
        {"Left stops at one text column", times(LEFT, 100), 1, 1},
        {"Down and Right grow again", {DOWN, DOWN, RIGHT}, 3, 2},
        {"growth stops at the screen", times(DOWN, 30), 23, 2},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.what);
        run(window_size, s.keys);
        EXPECT_EQ(v->rows, s.rows);
        EXPECT_EQ(v->cols, s.cols);
        EXPECT_EQ(v->win->rows, s.rows + 2);
        EXPECT_EQ(v->win->cols, s.cols + 2);
    }
}

TEST_F(WindowMove, TheStatusStripFollowsTheBottomFrame) {
    view *v = open_view(numbered(40), "forty");
    run(window_size, times(UP, 5));
    // The window is 20 rows now: its bottom frame and the strip are on screen row 19.
    EXPECT_EQ(v->strip->rect.top, 19);
    EXPECT_EQ(screen_row(19).substr(2 + STATUS_COL_HINT, 17), "ESC=menus F1=Help");
    EXPECT_EQ(screen_row(19)[0], '\xC8');
    EXPECT_EQ(screen_row(24), std::string(80, ' ')) << "nothing left where the frame was";
    EXPECT_EQ(screen_row(18).substr(1, 6), "line17");
    run(window_size, times(LEFT, 10));
    EXPECT_EQ(screen_row(0)[69], '\xBB');
    EXPECT_EQ(screen_row(5)[69], '\xBA');
    EXPECT_EQ(screen_row(5).substr(70), std::string(10, ' '));
}

TEST_F(WindowMove, MoveShiftsTheWindowAndTheStrip) {
    view *v = open_view(numbered(40), "forty");
    run(window_size, {UP, UP, LEFT, LEFT});  // 23 x 78, so there is room to move
    const std::string top = screen_row(0);
    run(window_move, {RIGHT, RIGHT, RIGHT, DOWN, ENTER});
    EXPECT_EQ(v->win->rect.left, 3);
    EXPECT_EQ(v->win->rect.top, 1);
    EXPECT_EQ(screen_row(1).substr(3, 75), top.substr(0, 75));
    EXPECT_EQ(v->strip->rect.top, 22) << "the strip is the window's child";
    EXPECT_EQ(screen_row(23).substr(5 + STATUS_COL_HINT, 17), "ESC=menus F1=Help");
    EXPECT_EQ(screen_row(0), std::string(80, ' '));
    // Off the left edge and back: the window shows whole again.
    run(window_move, times(LEFT, 13));
    EXPECT_EQ(v->win->rect.left, -10);
    EXPECT_EQ(screen_row(1)[67], '\xBB') << "the right edge moved with it";
    EXPECT_EQ(screen_row(1).substr(68), std::string(12, ' '));
    run(window_move, times(RIGHT, 10));
    run(window_move, {UP});
    EXPECT_EQ(screen_row(0), top);
    // A window keeps at least one cell on the screen, so it can always be brought back.
    run(window_move, times(LEFT, 200));
    EXPECT_EQ(v->win->rect.right, 0);
    run(window_move, times(UP, 200));
    EXPECT_EQ(v->win->rect.bottom, 0);
}

}  // namespace

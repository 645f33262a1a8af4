// Views following the terminal's size: a screen-sized view grown and shrunk shows what a view
// opened at the new size shows, tiny terminals stay safe and the view comes back whole, smaller
// views are pulled back inside and cut, a view behind gets its strip written anew, and the
// cursor cell being waited on follows the resize in the running editor.
#include <gtest/gtest.h>

#include <cstring>

#include "app/key_events.h"
#include "dialogs/message.h"
#include "edit/status.h"
#include "tests/screen/harness.h"
#include "tests/screen/view_fixture.h"

namespace {

class ViewResize : public ViewFixture {
  public:
    // The terminal takes a new size and the editor handles the event as its key reader does.
    static void resize(int rows, int cols) {
        con_mem_resize(rows, cols);
        key_resize();
        settle();
    }
    static std::vector<uint16_t> visible() {
        const con_cell *cells = con_mem_visible();
        return {cells, cells + video.rows * video.cols};
    }
    static void put_cursor(uint32_t line, int col) {
        cursor_to_line(line);
        cursor_mark()->col = static_cast<int16_t>(col);
    }
    // A fresh editor on rows x cols with a view of `text` and the cursor at (line, col).
    void fresh(int rows, int cols, const std::vector<std::string> &text, const char *name,
               uint32_t line, int col) {
        stop();
        start(rows, cols);
        open_view(text, name);
        put_cursor(line, col);
        settle();
    }
};

TEST_F(ViewResize, ScreenSizedViewShowsWhatAViewOpenedAtTheNewSizeShows) {
    struct {
        int rows, cols;
        uint32_t line;
        int col;
    } cases[] = {
        {40, 120, 3, 4},   // grown: frame, strip and text reach the new edges
        {18, 66, 3, 4},    // shrunk, everything still fits on the strip
        {12, 30, 30, 40},  // shrunk past the cursor: the view scrolls down and right
        {25, 100, 24, 0},  // only wider; the cursor was on the old bottom frame row
    };
    std::vector<std::string> text = numbered(60);
    text[30] = std::string(50, 'w') + "tail";
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        fresh(25, 80, text, "/tmp/notes.txt", c.line < 23 ? c.line : 0, c.col);
        put_cursor(c.line, c.col);  // moved only now, so the view is still at its top
        resize(c.rows, c.cols);
        view *v = cur_view();
        ASSERT_EQ(v->rows, c.rows - 2);
        ASSERT_EQ(v->cols, c.cols - 2);
        const std::vector<uint16_t> resized = visible();
        fresh(c.rows, c.cols, text, "/tmp/notes.txt", c.line, c.col);
        EXPECT_EQ(resized, visible());
        if (c.cols >= 64) {
            std::string bottom = screen_row(c.rows - 1);
            EXPECT_EQ(bottom.substr(44, 17), "ESC=menus F1=Help");
        }
    }
}

TEST_F(ViewResize, TinyTerminalsAreSafeAndTheViewComesBackWhole) {
    view *v = open_view(numbered(30), "/t");
    settle();
    const int sizes[][2] = {{5, 20}, {3, 10}, {2, 4}, {1, 1}, {4, 2}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        resize(s[0], s[1]);
        EXPECT_EQ(v->win->rows, s[0]);
        EXPECT_EQ(v->win->cols, s[1]);
        EXPECT_EQ(v->rows, std::max(s[0] - 2, 0));
        EXPECT_EQ(v->strip->rect.top, s[0] - 1);
        // Moving and typing in a view with hardly any text area.
        keys({0x5000, 0x4F00});  // Down, End
        type("xy");
    }
    resize(25, 80);
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{5, 7}));
    EXPECT_EQ(lines()[1], "line1xy");
    EXPECT_EQ(lines()[5], "line5xy");
    uint32_t row = cursor().first;
    EXPECT_TRUE(row >= v->top && row < v->top + v->rows);
    for (int r = 0; r < v->rows; r++)
        EXPECT_EQ(screen_row(r + 1).substr(1, 78), expected_row(v, r));
    EXPECT_EQ(static_cast<uint8_t>(screen_row(0)[79]), 0xBB);
    EXPECT_EQ(static_cast<uint8_t>(screen_row(24)[0]), 0xC8);
    EXPECT_EQ(screen_row(24).substr(44, 17), "ESC=menus F1=Help");
}

TEST_F(ViewResize, SmallerViewsArePulledInsideAndCutToTheScreen) {
    view *big = open_view(numbered(40), "/big");
    put_cursor(30, 0);
    make_sheet(numbered(20), "/small");
    view_new(8, 20, 10, 50, cur_sheet_handle());
    view *small = cur_view();
    settle();
    resize(15, 60);
    // The screen-sized view follows; the small one keeps its size and moves back on screen.
    EXPECT_EQ(big->win->rows, 15);
    EXPECT_EQ(big->win->cols, 60);
    // The view behind brings its cursor back into its shorter text area too.
    EXPECT_EQ(big->top, 18u);
    EXPECT_EQ(screen_row(13).substr(1, 6), "line30");
    win_rect r = small->win->rect;
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 59);
    EXPECT_EQ(r.bottom, 14);
    EXPECT_EQ(small->rows, 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(win_row(small, i + 1), expected_row(small, i));
    resize(6, 16);
    r = small->win->rect;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 15);
    EXPECT_EQ(r.bottom, 5);
    EXPECT_EQ(small->rows, 4);
    EXPECT_EQ(small->cols, 14);
    EXPECT_EQ(small->strip->cols, 12);
    EXPECT_EQ(small->strip->rect.top, 5);
    for (int i = 0; i < 4; i++) EXPECT_EQ(screen_row(i + 1).substr(1, 14), expected_row(small, i));
}

TEST_F(ViewResize, ScreenSizedViewAwayFromTheCornerKeepsItsPlace) {
    open_view({"first"});
    ASSERT_EQ(view_new_window(), 1);  // screen-sized, placed by its layout entry
    view *v = cur_view();
    win_rect was = v->win->rect;
    resize(40, 120);
    EXPECT_EQ(v->win->rect.top, was.top);
    EXPECT_EQ(v->win->rect.left, was.left);
    EXPECT_EQ(v->win->rows, 40);
    EXPECT_EQ(v->win->cols, 120);
}

TEST_F(ViewResize, AViewBehindGetsItsWholeStripBack) {
    const char *name = "/home/someone/projects/a_rather_long_file_name.txt";
    open_view(numbered(10), name);
    make_sheet({"top"}, "/front");
    view_new(8, 20, 10, 50, cur_sheet_handle());
    settle();
    // The narrow terminal cuts the name short on the strip of the view behind...
    resize(12, 30);
    resize(40, 120);
    // ...and the wide one shows all of its field again, with the hint and the line field.
    std::string bottom = screen_row(39);
    std::string tail(name + std::strlen(name) - 35);
    EXPECT_EQ(bottom.substr(8, 35), tail);
    EXPECT_EQ(bottom.substr(44, 17), "ESC=menus F1=Help");
    EXPECT_EQ(bottom.substr(62, 2), "R1");
    EXPECT_EQ(static_cast<uint8_t>(screen_row(0)[0]), 0xDA);  // single frame: not current
}

TEST(ViewResizeRun, TheCursorCellFollowsAResizeWhileTheEditorWaits) {
    constexpr uint16_t KEY_ALT_X = 0x2D00, ALT = 0x0208;
    const uint8_t cursor_colour = colour_attr(SLOT_VIEW1, ROLE_B);
    const uint8_t text_colour = colour_attr(SLOT_VIEW1, ROLE_A);
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("abc");
    ed.wait_idle();
    ASSERT_EQ(ed.cell(1, 4) >> 8, cursor_colour);
    con_mem_resize(40, 120);
    ed.cols = 120;
    ed.wait_idle();
    EXPECT_EQ(ed.cell(1, 4) >> 8, cursor_colour);
    EXPECT_EQ(ed.cell(39, 119) & 0xFF, 0xBC);
    EXPECT_EQ(ed.row(39).substr(44, 17), "ESC=menus F1=Help");
    // The next key takes the cursor colour off the cell it was painted on.
    ed.type("d");
    ed.wait_idle();
    EXPECT_EQ(ed.cell(1, 4), text_colour << 8 | 'd');
    EXPECT_EQ(ed.cell(1, 5) >> 8, cursor_colour);
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ed.key(0x316E);  // N: end without saving
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

TEST_F(ViewResize, BottomLinesMoveToTheNewBottomRow) {
    info_line("kept while resized");
    settle();
    for (int rows : {40, 12}) {
        SCOPED_TRACE(rows);
        resize(rows, 100);
        std::string bottom = screen_row(rows - 1);
        EXPECT_EQ(bottom.find("kept while resized"), 5u) << bottom;
        EXPECT_EQ(con_mem_visible()[(rows - 1) * 100 + 95] >> 8, 0x71) << "as wide as the screen";
    }
    info_line(nullptr);
}

}  // namespace

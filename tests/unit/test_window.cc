// The window layer on the memory console: composition against a reference painter, stacking,
// frames and junctions, text operations, moves, resizes and scrolling. Every case also runs
// under the sanitizers, so a write outside any cell buffer fails it.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(con_open_memory(25, 80), 1);
        screen_init();
    }
    void TearDown() override {
        screen_done();
        con_close();
    }

    // What the screen must show: the top-level windows painted bottom to top over blanks.
    static std::vector<con_cell> expected_screen() {
        std::vector<con_cell> out(video.rows * video.cols, video.blank_cell);
        std::vector<window *> stack;
        for (window *w = screen_root->first_child; w; w = w->next) stack.insert(stack.begin(), w);
        for (window *w : stack)
            for (int r = 0; r < w->rows; r++)
                for (int c = 0; c < w->cols; c++) {
                    int y = w->rect.top + r, x = w->rect.left + c;
                    if (y >= 0 && y < video.rows && x >= 0 && x < video.cols)
                        out[y * video.cols + x] = w->cells[r * w->cols + c];
                }
        return out;
    }
    static std::vector<con_cell> screen_now() {
        return std::vector<con_cell>(video.lvb, video.lvb + video.rows * video.cols);
    }
    static std::string row_text(const window *w, int row) {
        std::string s;
        for (int c = 0; c < w->cols; c++) s += (char)(w->cells[row * w->cols + c] & 0xFF);
        return s;
    }
    static uint8_t ch(const window *w, int row, int col) { return win_cell_at(w, row, col) & 0xFF; }
    static uint16_t screen_cell(int row, int col) { return video.lvb[row * video.cols + col]; }

    // A shown window filled with `letter` on `attr`.
    static void open(text_window *w, int rows, int cols, int top, int left, char letter,
                     uint8_t attr) {
        win_init(w, screen_root, rows, cols, top, left);
        win_fill(w, 0, rows - 1, 0, cols - 1, (con_cell)(attr << 8 | (uint8_t)letter));
        win_show(w);
    }
};

TEST_F(WindowTest, HidingTheTopOfThreeRestoresWhatWasUnder) {
    text_window a, b, c;
    open(&a, 8, 20, 2, 2, 'a', 0x11);
    open(&b, 8, 20, 5, 10, 'b', 0x22);
    win_puts(&b, 1, 1, "under");
    std::vector<con_cell> before = screen_now();
    open(&c, 6, 30, 4, 5, 'c', 0x33);
    EXPECT_NE(screen_now(), before);
    win_hide(&c);
    EXPECT_EQ(screen_now(), before);
    win_hide(&b);
    win_hide(&a);
    EXPECT_EQ(screen_now(), std::vector<con_cell>(25 * 80, 0x0020));
}

TEST_F(WindowTest, RaisingFromTheMiddleCoversTheWindowsThatWereAbove) {
    text_window a, b, c;
    open(&a, 8, 20, 2, 2, 'a', 0x11);
    open(&b, 8, 20, 5, 10, 'b', 0x22);
    open(&c, 6, 30, 4, 5, 'c', 0x33);
    win_show(&b);
    EXPECT_EQ(screen_root->first_child, &b);
    EXPECT_EQ(screen_now(), expected_screen());
    EXPECT_EQ(screen_cell(6, 12) & 0xFF, 'b');
    // c now lies under b: a write where they overlap stays in c's cells only.
    win_fill(&c, 0, 5, 0, 29, 0x4478);
    EXPECT_EQ(screen_cell(6, 12) & 0xFF, 'b');
    EXPECT_EQ(screen_cell(4, 5), 0x4478);
    EXPECT_EQ(screen_now(), expected_screen());
}

TEST_F(WindowTest, DrawingIntoAHiddenWindowShowsOnlyWhenShown) {
    text_window w;
    win_init(&w, screen_root, 3, 10, 1, 1);
    win_fill(&w, 0, 2, 0, 9, 0x1E20);
    win_puts(&w, 1, 1, "hi");
    EXPECT_EQ(screen_cell(2, 2), 0x0020);
    win_show(&w);
    EXPECT_EQ(screen_cell(2, 2), 0x1E00 | 'h');
    EXPECT_EQ(screen_cell(2, 3), 0x1E00 | 'i');
}

TEST_F(WindowTest, ChildWindowsComposeThroughTheirParent) {
    text_window view, strip;
    open(&view, 6, 20, 3, 4, '.', 0x17);
    win_init(&strip, &view, 1, 10, 5, 5);
    win_fill(&strip, 0, 0, 0, 9, 0x4E20);
    win_puts(&strip, 0, 0, "status");
    win_show(&strip);
    EXPECT_EQ(screen_cell(8, 9), 0x4E00 | 's');
    win_move(&view, WIN_RIGHT, 3);  // the strip moves with its parent
    EXPECT_EQ(screen_cell(8, 12), 0x4E00 | 's');
    EXPECT_EQ(screen_now(), expected_screen());
    win_hide(&strip);
    EXPECT_EQ(screen_cell(8, 12), 0x0020);  // the parent's bg_cell
}

TEST_F(WindowTest, WriteClipsToTheTextWidth) {
    text_window w;
    open(&w, 4, 10, 0, 0, ' ', 0x07);
    win_frame(&w, FRAME_SINGLE, 0x07);  // text width 9: column 9 is the right frame
    struct {
        int row, col;
        const char *text;
        const char *row_after;
    } cases[] = {
        {1, 1, "abcdefghijkl",
         "\xB3"
         "abcdefgh\xB3"},                  // cut at the frame
        {1, 10, "x", "\xB3        \xB3"},  // col == cols: nothing
        {1, -1, "x", "\xB3        \xB3"},
        {4, 1, "x", nullptr},  // row past the text rows
        {1, 3, "", "\xB3        \xB3"},
    };
    for (auto &t : cases) {
        win_fill(&w, 1, 2, 1, 8, 0x0720);
        win_puts(&w, t.row, t.col, t.text);
        if (t.row_after) {
            EXPECT_EQ(row_text(&w, 1), t.row_after) << t.text << " at " << t.col;
        }
        EXPECT_EQ(screen_now(), expected_screen());
    }
    win_puts(&w, 1, 1, "keep");
    EXPECT_EQ(win_attr_at(&w, 1, 1), 0x07);  // writing keeps the attribute
}

TEST_F(WindowTest, CenterStartsAtZeroForSlightlyLongTextsAndDropsLongerOnes) {
    text_window w;
    open(&w, 2, 10, 0, 0, ' ', 0x07);  // unframed: text width 10
    struct {
        const char *text;
        const char *row;
    } cases[] = {
        {"abcd", "    abcd  "},
        {"abcdefghijk", "abcdefghij"},     // width + 1
        {"abcdefghijklm", "abcdefghij"},   // width + 3
        {"abcdefghijklmn", "          "},  // width + 4: not written
    };
    for (auto &t : cases) {
        win_fill(&w, 0, 0, 0, 9, 0x0720);
        win_center(&w, 0, t.text);
        EXPECT_EQ(row_text(&w, 0), t.row) << t.text;
    }
}

TEST_F(WindowTest, CaptionsSitOnTheFrameRows) {
    text_window w;
    open(&w, 4, 20, 0, 0, ' ', 0x07);
    win_frame(&w, FRAME_DOUBLE, 0x07);
    win_caption(&w, 0, "L");
    win_caption(&w, 2, "R");
    win_caption(&w, 4, "mid");
    win_caption(&w, 9, "none");
    EXPECT_EQ(ch(&w, 0, 2), 'L');
    EXPECT_EQ(ch(&w, 0, 17), 'R');                   // cols - len - 2
    EXPECT_EQ(row_text(&w, 3).substr(9, 3), "mid");  // (text width 19 - 3 + 2) / 2
}

TEST_F(WindowTest, FramesDrawCornersAndLines) {
    text_window w;
    open(&w, 3, 4, 0, 0, ' ', 0x07);
    win_frame(&w, FRAME_SINGLE, 0x1F);
    EXPECT_EQ(row_text(&w, 0), "\xDA\xC4\xC4\xBF");
    EXPECT_EQ(row_text(&w, 1), "\xB3  \xB3");
    EXPECT_EQ(row_text(&w, 2), "\xC0\xC4\xC4\xD9");
    EXPECT_EQ(win_attr_at(&w, 0, 0), 0x1F);
    EXPECT_EQ(win_attr_at(&w, 1, 1), 0x07);
    EXPECT_EQ(w.cur_attr, 0x07);  // back to the fill attribute
    win_frame(&w, FRAME_DOUBLE, 0x1F);
    EXPECT_EQ(row_text(&w, 0), "\xC9\xCD\xCD\xBB");
    EXPECT_EQ(row_text(&w, 1), "\xBA  \xBA");
    EXPECT_EQ(row_text(&w, 2), "\xC8\xCD\xCD\xBC");
    EXPECT_EQ(screen_now(), expected_screen());
}

TEST_F(WindowTest, HorizontalLinesJoinTheVerticalsTheyCross) {
    struct {
        int vdouble, hdouble, row, col, len;
        int at_col;
        uint8_t expected;
    } cases[] = {
        {0, 0, 2, 0, 7, 3, 0xC5},  // cross
        {0, 0, 0, 0, 7, 3, 0xC2},  // top tee: nothing above
        {0, 0, 4, 0, 7, 3, 0xC1},  // bottom tee: nothing below
        {0, 0, 2, 3, 4, 3, 0xC3},  // first cell: left tee
        {0, 0, 2, 0, 4, 3, 0xB4},  // last cell: right tee
        {0, 0, 0, 3, 4, 3, 0xDA},  // first cell on the top row: corner
        {0, 0, 4, 0, 4, 3, 0xD9},  // last cell on the bottom row: corner
        {1, 0, 2, 0, 7, 3, 0xD7},  // vertical double
        {0, 1, 2, 0, 7, 3, 0xD8},  // horizontal double
        {1, 1, 2, 0, 7, 3, 0xCE},  // both double
        {0, 0, 2, 0, 7, 1, 0xC4},  // no vertical there: plain line
        {0, 1, 2, 0, 7, 1, 0xCD},
    };
    for (auto &t : cases) {
        text_window w;
        open(&w, 5, 7, 0, 0, ' ', 0x07);
        win_vline(&w, 3, 0, 5, t.vdouble);
        win_hline(&w, t.row, t.col, t.len, t.hdouble);
        EXPECT_EQ(ch(&w, t.row, t.at_col), t.expected)
            << "row " << t.row << " col " << t.col << " len " << t.len;
        EXPECT_EQ(ch(&w, 1, 3), t.vdouble ? 0xBA : 0xB3);
    }
}

TEST_F(WindowTest, OpenFrameLeavesTheBottomGapAlone) {
    for (int style : {FRAME_SINGLE, FRAME_DOUBLE}) {
        text_window w;
        open(&w, 4, 8, 0, 0, 'x', 0x07);
        win_frame_open(&w, style, 0x17);
        const char *bottom = style ? "\xC8\xB9xxxx\xCC\xBC" : "\xC0\xB4xxxx\xC3\xD9";
        const char *top =
            style ? "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB" : "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
        EXPECT_EQ(row_text(&w, 3), bottom);
        EXPECT_EQ(row_text(&w, 0), top);
        EXPECT_EQ(ch(&w, 2, 0), style ? 0xBA : 0xB3);
        EXPECT_EQ(screen_now(), expected_screen());
    }
}

TEST_F(WindowTest, MovesPartlyAndWhollyOffScreenAndBack) {
    text_window under, w;
    open(&under, 10, 40, 5, 5, 'u', 0x22);
    open(&w, 6, 12, 8, 10, 'w', 0x1E);
    win_puts(&w, 2, 2, "text");
    const std::vector<con_cell> start = screen_now();
    struct {
        int dir, n;
    } steps[] = {{WIN_LEFT, 15},  {WIN_UP, 11},     {WIN_RIGHT, 3}, {WIN_DOWN, 40},
                 {WIN_LEFT, 200}, {WIN_RIGHT, 200}, {WIN_UP, 29},   {WIN_RIGHT, 12}};
    for (auto &s : steps) {
        win_move(&w, s.dir, s.n);
        ASSERT_EQ(screen_now(), expected_screen()) << "dir " << s.dir << " by " << s.n;
    }
    EXPECT_EQ(w.rect.left, 10);
    EXPECT_EQ(w.rect.top, 8);
    EXPECT_EQ(screen_now(), start);
    win_move(&w, WIN_DOWN, 100);  // wholly off: only the window below shows
    win_hide(&w);
    EXPECT_EQ(screen_now(), expected_screen());
}

TEST_F(WindowTest, MovingAHiddenWindowOnlyShiftsIt) {
    text_window w;
    win_init(&w, screen_root, 3, 3, 1, 1);
    win_move(&w, WIN_RIGHT, 4);
    win_move(&w, WIN_UP, 1);
    win_move(&w, 7, 9);
    EXPECT_EQ(w.rect.left, 5);
    EXPECT_EQ(w.rect.right, 7);
    EXPECT_EQ(w.rect.top, 0);
    EXPECT_EQ(screen_now(), std::vector<con_cell>(25 * 80, 0x0020));
}

TEST_F(WindowTest, ResizeGrowsWithFillAndShrinksToWhatWasUnder) {
    text_window under, w;
    open(&under, 12, 50, 2, 2, 'u', 0x22);
    open(&w, 5, 10, 4, 4, ' ', 0x1E);
    win_frame(&w, FRAME_DOUBLE, 0x1E);
    win_resize_by(&w, 3, 4, 0x1E2E);  // grow cols: old right frame column is overwritten
    EXPECT_EQ(w.cols, 14);
    EXPECT_EQ(w.text_cols, 14);
    EXPECT_EQ(ch(&w, 2, 9), '.');
    EXPECT_EQ(ch(&w, 2, 13), '.');
    EXPECT_EQ(ch(&w, 2, 0), 0xBA);
    EXPECT_EQ(screen_now(), expected_screen());
    win_resize_by(&w, 1, 3, 0x1E2D);  // grow rows
    EXPECT_EQ(w.rows, 8);
    EXPECT_EQ(ch(&w, 7, 3), '-');
    EXPECT_EQ(screen_now(), expected_screen());
    win_resize_by(&w, 0, 6, 0);   // shrink rows
    win_resize_by(&w, 2, 11, 0);  // shrink cols
    EXPECT_EQ(w.rows, 2);
    EXPECT_EQ(w.cols, 3);
    EXPECT_EQ(w.text_rows, 2);
    EXPECT_EQ(screen_now(), expected_screen());
    win_resize(&w, 1, -1, 0);  // refused
    EXPECT_EQ(w.rows, 2);
}

TEST_F(WindowTest, ScrollByOneKeepsTheFrameAndTheVacatedRow) {
    text_window w;
    open(&w, 6, 8, 2, 2, ' ', 0x07);
    win_frame(&w, FRAME_SINGLE, 0x07);
    const char *rows[] = {"", "111111", "222222", "333333", "444444"};
    for (int r = 1; r <= 4; r++) win_puts(&w, r, 1, rows[r]);
    win_scroll(&w, WIN_UP, 1);
    EXPECT_EQ(row_text(&w, 1),
              "\xB3"
              "222222\xB3");
    EXPECT_EQ(row_text(&w, 3),
              "\xB3"
              "444444\xB3");
    EXPECT_EQ(row_text(&w, 4),
              "\xB3"
              "444444\xB3");  // vacated row keeps its cells
    EXPECT_EQ(row_text(&w, 5), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    win_scroll(&w, WIN_DOWN, 1);
    EXPECT_EQ(row_text(&w, 1),
              "\xB3"
              "222222\xB3");
    EXPECT_EQ(row_text(&w, 2),
              "\xB3"
              "222222\xB3");
    EXPECT_EQ(row_text(&w, 4),
              "\xB3"
              "444444\xB3");
    EXPECT_EQ(screen_now(), expected_screen());
    win_puts(&w, 1, 1, "abcdef");
    win_scroll(&w, WIN_LEFT, 1);
    EXPECT_EQ(row_text(&w, 1),
              "\xB3"
              "bcdeff\xB3");
    win_scroll(&w, WIN_RIGHT, 2);
    EXPECT_EQ(row_text(&w, 1),
              "\xB3"
              "bcbcde\xB3");
    EXPECT_EQ(row_text(&w, 0), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen_now(), expected_screen());
}

TEST_F(WindowTest, CopyRectOutsideTheWindowIsIgnored) {
    text_window w;
    open(&w, 4, 6, 0, 0, 'z', 0x07);
    std::vector<con_cell> cells(w.cells, w.cells + 24);
    win_copy_rect(&w, -1, 0, 3, 3, &w, 0, 0);
    win_copy_rect(&w, 0, 0, 3, 3, &w, 9, 9);
    win_copy_rect(&w, 3, 5, 50, 50, &w, 0, 0);  // one cell wide at the corner: moves nothing
    win_scroll(&w, WIN_UP, 100);
    EXPECT_EQ(std::vector<con_cell>(w.cells, w.cells + 24), cells);
}

TEST_F(WindowTest, WrapTextSplitsOnceAtABlank) {
    text_window w;
    open(&w, 7, 61, 0, 0, ' ', 0x4F);
    win_frame(&w, FRAME_DOUBLE, 0x4F);  // text width 60; col0 2 splits after 57 characters
    std::string words;
    while (words.size() < 70) words += "word ";
    win_wrap_text(&w, 3, 2, words.c_str());
    EXPECT_EQ(row_text(&w, 3).substr(2, 56), words.substr(0, 54) + "  ");
    EXPECT_EQ(row_text(&w, 4).substr(2, 17), words.substr(54) + " ");  // from the blank on

    win_fill(&w, 3, 4, 1, 59, 0x4F20);
    win_wrap_text(&w, 3, 2, "ab\r\ncd");
    EXPECT_EQ(row_text(&w, 3).substr(2, 6), "ab  cd");  // CR and LF become blanks

    win_fill(&w, 3, 4, 1, 59, 0x4F20);
    win_wrap_text(&w, 3, 2, "short text");
    EXPECT_EQ(row_text(&w, 3).substr(2, 10), "short text");
    EXPECT_EQ(row_text(&w, 4).substr(1, 59), std::string(59, ' '));
}

TEST_F(WindowTest, WrapTextWithoutABlankSplitsAtTheWidth) {
    text_window w;
    open(&w, 4, 20, 0, 0, ' ', 0x07);  // text width 20, col0 2: split at index 17
    win_wrap_text(&w, 0, 2, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(row_text(&w, 0), "  abcdefghijklmnopq ");
    EXPECT_EQ(row_text(&w, 1), "  rstuvwxyz         ");
}

TEST_F(WindowTest, OneChangedCellCostsOneShownCell) {
    text_window w;
    open(&w, 10, 40, 3, 3, ' ', 0x1E);
    con_flush();
    long before = con_mem_cells_written();
    win_write(&w, 4, 7, "Q", 1);
    con_flush();
    EXPECT_EQ(con_mem_cells_written() - before, 1);
    EXPECT_EQ(con_mem_visible()[7 * 80 + 10], 0x1E00 | 'Q');
}

// Random sequences of every operation keep the screen equal to a plain bottom-to-top painting
// of the windows' cells, whatever overlaps, clips or leaves the screen.
TEST_F(WindowTest, RandomOperationsMatchTheReferencePainter) {
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    text_window ws[5];
    for (int i = 0; i < 5; i++) {
        win_init(&ws[i], screen_root, pick(1, 30), pick(1, 100), pick(-5, 24), pick(-10, 79));
        win_fill(&ws[i], 0, ws[i].rows - 1, 0, ws[i].cols - 1,
                 (con_cell)((0x11 * (i + 1)) << 8 | ('a' + i)));
    }
    for (int step = 0; step < 3000; step++) {
        text_window &w = ws[pick(0, 4)];
        switch (pick(0, 7)) {
            case 0:
            case 1:
                win_show(&w);
                break;
            case 2:
                win_hide(&w);
                break;
            case 3:
                win_move(&w, pick(0, 3), pick(0, 40));
                break;
            case 4:
                win_resize_by(&w, pick(0, 3), pick(0, 6), (con_cell)(pick(0, 1) * 0x5F2B));
                break;
            case 5:
                win_puts(&w, pick(-1, w.rows), pick(-1, w.cols), "Zz");
                break;
            case 6:
                win_scroll(&w, pick(0, 3), pick(1, 3));
                break;
            default:
                win_frame(&w, pick(0, 1), 0x70);
                break;
        }
        ASSERT_EQ(screen_now(), expected_screen()) << "step " << step;
    }
}

TEST_F(WindowTest, DestroyReleasesDynamicWindowsAndUncovers) {
    text_window *w = win_new(screen_root, 5, 5, 1, 1);
    win_fill(w, 0, 4, 0, 4, 0x2F41);
    win_show(w);
    EXPECT_EQ(screen_cell(1, 1), 0x2F41);
    win_destroy(w);
    EXPECT_EQ(screen_cell(1, 1), 0x0020);
    EXPECT_EQ(screen_root->first_child, nullptr);
}

}  // namespace

namespace {

// A trap jumps over the frames that held some windows. Such a window is modelled by one whose
// memory is scribbled over, as a reused stack would. After win_root_forget nothing reaches it:
// a window still alive is destroyed without a look at its old neighbours, new windows show,
// and the screen layer's end (TearDown) finds no child to take off.
TEST_F(WindowTest, AForgottenRootNeverReachesTheWindowsOfSkippedFrames) {
    text_window *kept = win_new(screen_root, 5, 10, 1, 1);
    win_show(kept);
    alignas(text_window) unsigned char frame[sizeof(text_window)];
    auto *gone = new (frame) text_window;
    open(gone, 3, 6, 2, 4, 'g', 0x4E);
    uint16_t *map = gone->covered_map;  // what its destructor would have freed
    con_cell *cells = gone->owns_cells ? gone->cells : nullptr;
    std::memset(frame, 0xA5, sizeof frame);
    win_root_forget();
    win_destroy(kept);
    EXPECT_EQ(screen_root->first_child, nullptr);
    EXPECT_EQ(screen_cell(2, 4) & 0xFF, 'g') << "what it drew stays on the screen";
    text_window again;
    open(&again, 2, 2, 0, 0, 'a', 0x07);
    EXPECT_EQ(screen_cell(0, 0) & 0xFF, 'a');
    delete[] map;
    delete[] cells;
}

}  // namespace

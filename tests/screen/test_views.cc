// Views as a user sees them: the framed empty view, the ring and switching, colours by
// rotation, rows redrawn only where text changed (also in a second view of the same sheet),
// views that keep their text in place when lines come and go above them, scrolling, block
// highlights and the cursor colour, tall terminals, and the view list.
#include <gtest/gtest.h>

#include "tests/screen/view_fixture.h"

namespace {

using Views = ViewFixture;

TEST_F(Views, EmptyViewIsFramedWithItsStatusStrip) {
    view *v = open_view({""});
    settle();
    EXPECT_EQ(v->rows, 23);
    EXPECT_EQ(v->cols, 78);
    std::string top = screen_row(0), bottom = screen_row(24);
    EXPECT_EQ(static_cast<uint8_t>(top[0]), 0xC9);  // double frame: the view is current
    EXPECT_EQ(static_cast<uint8_t>(top[79]), 0xBB);
    EXPECT_EQ(static_cast<uint8_t>(bottom[0]), 0xC8);
    EXPECT_EQ(bottom.substr(44, 17), "ESC=menus F1=Help");
    EXPECT_EQ(bottom.substr(62, 2), "R1");
    EXPECT_EQ(bottom.substr(70, 2), "C1");
    EXPECT_EQ(screen_attr(0, 0), colour_attr(SLOT_VIEW1, ROLE_E));
    EXPECT_EQ(screen_attr(5, 5), colour_attr(SLOT_VIEW1, ROLE_A));
}

TEST_F(Views, RingVisitsNewestToOldestAndClosingGoesToTheOlder) {
    mem_handle h[4];
    for (int i = 0; i < 4; i++) {
        open_view({"x"}, ("/f" + std::to_string(i)).c_str());
        h[i] = cur_view_handle();
    }
    EXPECT_EQ(views().front, h[3]);
    EXPECT_EQ(views().back, h[0]);
    // Alt-N walks from the newest to the oldest and back, without changing the order.
    const mem_handle order[] = {h[2], h[1], h[0], h[3]};
    for (mem_handle want : order) {
        keys({0x3100}, 0x0208);
        EXPECT_EQ(cur_view_handle(), want);
    }
    EXPECT_EQ(views().front, h[3]);
    keys({0x3200}, 0x0208);  // Alt-M goes the other way
    EXPECT_EQ(cur_view_handle(), h[0]);
    EXPECT_EQ(view_find("/f1"), h[1]);
    EXPECT_EQ(view_find("/F1"), 0u);  // letter case counts
    // Closing the front view makes the next older one current.
    view_make_current(h[3]);
    ASSERT_EQ(view_close(), 1);
    EXPECT_EQ(cur_view_handle(), h[2]);
    EXPECT_EQ(views().front, h[2]);
    EXPECT_EQ(views().open_count, 3);
    EXPECT_EQ(view_find("/f3"), 0u);
}

TEST_F(Views, ColoursRotateThroughTheFourViewSets) {
    int slots[5];
    for (int i = 0; i < 5; i++) slots[i] = open_view({""})->colour_set;
    EXPECT_EQ(slots[0], 8);
    EXPECT_EQ(slots[3], 11);
    EXPECT_EQ(slots[4], 8);
}

TEST_F(Views, ClosingTheOnlyViewLeavesAnEmptyUnnamedView) {
    open_view({"text"}, "/a.c");
    ASSERT_EQ(close_current(), 1);
    ASSERT_TRUE(cur_view_exists());
    EXPECT_EQ(views().open_count, 1);
    EXPECT_STREQ(cur_sheet()->name, "");
    EXPECT_EQ(lines(), (std::vector<std::string>{""}));
}

TEST_F(Views, ClosingOneViewOfASheetKeepsTheOthersAttached) {
    view *a = open_view({"one"}, "/s");
    mem_handle sh = a->sheet_h;
    open_view({"other"});
    view_make_current(a->number);
    ASSERT_EQ(view_duplicate(), 1);
    view *b = cur_view();
    ASSERT_EQ(view_duplicate(), 1);
    view *c = cur_view();
    view_make_current(b->number);  // the middle of the sheet's view list
    ASSERT_EQ(view_close(), 1);
    EXPECT_EQ(sheet_at(sh)->views, c->number);
    EXPECT_EQ(c->next_in_sheet, a->number);
    view_make_current(a->number);
    for (view *v : {a, c}) poison_row(v, 0);
    type("x");
    for (view *v : {a, c}) EXPECT_EQ(win_row(v, v->first_row).substr(0, 4), "xone");
}

TEST_F(Views, AHundredAndMoreViewsOpenAndClose) {
    for (int i = 0; i < 120; i++) ASSERT_NE(open_view({"v" + std::to_string(i)}), nullptr) << i;
    EXPECT_EQ(cur_view()->number, 120);
    settle();
    EXPECT_EQ(screen_row(1).substr(1, 4), "v119");
    for (int i = 0; i < 119; i++) ASSERT_EQ(view_close(), 1);
    settle();
    EXPECT_EQ(screen_row(1).substr(1, 2), "v0");
}

TEST_F(Views, TypingRedrawsOnlyTheCursorRowInEveryViewShowingIt) {
    view *a = open_view(numbered(60));
    keys({0x5000});  // cursor to line 1
    ASSERT_EQ(view_duplicate(), 1);
    view *b = cur_view();
    ASSERT_EQ(view_duplicate(), 1);
    view *c = cur_view();
    cursor_to_line(45);  // c shows lines 23..45
    settle();
    view_make_current(a->number);
    settle();
    for (view *v : {a, b, c})
        for (int r = 0; r < v->rows; r++) poison_row(v, r);
    type("x");
    EXPECT_EQ(lines()[1], "xline1");
    for (view *v : {a, b}) {
        EXPECT_EQ(win_row(v, v->first_row + 1), expected_row(v, 1));
        for (int r : {0, 2, 22}) EXPECT_TRUE(row_poisoned(v, r)) << "row " << r;
    }
    for (int r = 0; r < c->rows; r++) EXPECT_TRUE(row_poisoned(c, r)) << "scrolled view row " << r;
}

TEST_F(Views, LinesComingAndGoingAboveTheTopKeepTheTextInPlace) {
    view *v = open_view(numbered(100));
    cursor_to_line(60);
    settle();
    uint32_t top = v->top;
    ASSERT_GT(top, 10u);
    for (int r = 0; r < v->rows; r++) poison_row(v, r);
    line_insert_empty(3);
    EXPECT_EQ(v->top, top + 1);
    EXPECT_FALSE(v->flags & VIEW_REDRAW);
    lines_delete(2, 2);
    EXPECT_EQ(v->top, top - 1);
    settle();
    for (int r = 0; r < v->rows; r++) EXPECT_TRUE(row_poisoned(v, r)) << r;
    // Deleting a range that reaches into the view keeps the lines after it where they show.
    uint32_t first = v->top;
    lines_delete(first - 2, 4);
    EXPECT_EQ(v->top, first - 2);
    settle();
    for (int r = 0; r < v->rows; r++) EXPECT_EQ(win_row(v, v->first_row + r), expected_row(v, r));
}

TEST_F(Views, ScrollingShowsTheRightLinesAfterEveryMove) {
    view *v = open_view(numbered(200));
    // Down past the bottom, page keys both ways, far jumps and back.
    const std::vector<std::pair<uint16_t, uint16_t>> moves = {
        {0x5100, 0}, {0x5000, 0}, {0x5000, 0},          {0x5100, 0}, {0x4900, 0}, {0x7600, 0},
        {0x4800, 0}, {0x4900, 0}, {0x8400, CTRL_SHIFT}, {0x5000, 0}, {0x5100, 0},
    };
    for (size_t i = 0; i < moves.size(); i++) {
        keys({moves[i].first}, moves[i].second);
        uint32_t row = cursor().first;
        ASSERT_GE(row, v->top) << "move " << i;
        ASSERT_LT(row, v->top + v->rows) << "move " << i;
        for (int r = 0; r < v->rows; r++)
            ASSERT_EQ(win_row(v, v->first_row + r), expected_row(v, r))
                << "move " << i << " row " << r;
    }
    // A long line scrolls sideways and back.
    cursor_to_line(0);
    type(std::string(100, 'z'));
    EXPECT_GT(v->left, 0);
    keys({0x4700});
    EXPECT_EQ(v->left, 0);
    EXPECT_EQ(win_row(v, v->first_row), expected_row(v, 0));
}

TEST_F(Views, ALineShorterThanTheLeftColumnShowsEmpty) {
    view *v = open_view({std::string(120, 'a'), "short"});
    keys({0x4F00, 0x5000});  // End, then Down: the cursor stays at column 120
    ASSERT_GT(v->left, 5);
    EXPECT_EQ(win_row(v, v->first_row + 1), std::string(v->cols, ' '));
}

struct block_case {
    const char *what;
    int mode;
    uint32_t r1;
    int c1;
    uint32_t r2;
    int c2;
    // For rows 0..6, the first and last highlighted text column (-1: none; 99: the whole row).
    int from[7], to[7];
};

const block_case BLOCK_CASES[] = {
    {"stream on one row",
     BLOCK_STREAM,
     3,
     5,
     3,
     9,
     {-1, -1, -1, 5, -1, -1, -1},
     {-1, -1, -1, 8, -1, -1, -1}},
    {"stream over rows",
     BLOCK_STREAM,
     1,
     4,
     3,
     2,
     {-1, 4, 0, 0, -1, -1, -1},
     {-1, 99, 99, 1, -1, -1, -1}},
    {"lines", BLOCK_LINES, 2, 7, 5, 3, {-1, -1, 0, 0, 0, -1, -1}, {-1, -1, 99, 99, 99, -1, -1}},
    {"columns", BLOCK_COLUMNS, 1, 2, 4, 6, {-1, 2, 2, 2, 2, -1, -1}, {-1, 5, 5, 5, 5, -1, -1}},
};

TEST_F(Views, BlockHighlightsInTheirThreeModes) {
    for (const block_case &bc : BLOCK_CASES) {
        view *v = open_view(numbered(10));
        sheet *s = cur_sheet();
        v->m1 = static_cast<int16_t>(mark_new(s));
        v->m2 = static_cast<int16_t>(mark_new(s));
        *mark_at(v->m1) = {bc.r1, static_cast<int16_t>(bc.c1)};
        *mark_at(v->m2) = {bc.r2, static_cast<int16_t>(bc.c2)};
        v->mode = bc.mode;
        v->block_state = block_active;
        view_show_block(v, 1, 0, 0);
        settle();
        uint8_t text = v->colours[VIEW_COL_TEXT], block = v->colours[VIEW_COL_BLOCK];
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < v->cols; c++) {
                int to = bc.to[r] == 99 ? v->cols - 1 : bc.to[r];
                bool in = bc.from[r] >= 0 && c >= bc.from[r] && c <= to;
                ASSERT_EQ(screen_attr(1 + r, 1 + c), in ? block : text)
                    << bc.what << " row " << r << " col " << c;
            }
    }
}

TEST_F(Views, CursorColourAndTypingInsideAShownBlock) {
    view *v = open_view(numbered(10));
    sheet *s = cur_sheet();
    v->m1 = static_cast<int16_t>(mark_new(s));
    v->m2 = static_cast<int16_t>(mark_new(s));
    *mark_at(v->m1) = {3, 2};
    *mark_at(v->m2) = {3, 4};
    v->block_state = block_active;
    view_show_block(v, 1, 0, 0);
    // The cursor's colour: block cursor inside, normal cursor on the end mark. (The keys here
    // are queued before their turn, so the cycle paints no cursor while it takes them.)
    *cursor_mark() = {3, 3};
    keys({0x4D00});
    EXPECT_EQ(view_cursor_in_block(v), 0);
    keys({0x4B00});
    EXPECT_EQ(view_cursor_in_block(v), 1);
    type("Q");  // the redrawn row keeps its part of the block: columns 2 and 3
    EXPECT_EQ(lines()[3], "linQe3");
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(screen_attr(4, 1 + c),
                  c >= 2 && c <= 3 ? v->colours[VIEW_COL_BLOCK] : v->colours[VIEW_COL_TEXT])
            << c;
    view_hide_block(v);
    con_flush();
    EXPECT_EQ(screen_attr(4, 3), v->colours[VIEW_COL_TEXT]);
}

TEST_F(Views, TallTerminalRedrawsRowsPastTheSixtyFourth) {
    stop();
    start(100, 120);
    view *v = open_view(numbered(300));
    EXPECT_EQ(v->rows, 98);
    cursor_to_line(90);
    settle();
    for (int r = 0; r < v->rows; r++) poison_row(v, r);
    type("x");
    EXPECT_EQ(win_row(v, v->first_row + 90).substr(0, 7), "xline90");
    EXPECT_TRUE(row_poisoned(v, 89));
    EXPECT_TRUE(row_poisoned(v, 91));
    line_insert_empty(80);  // rows from 80 on move down
    settle();
    for (int r = 0; r < v->rows; r++)
        EXPECT_EQ(win_row(v, v->first_row + r) == expected_row(v, r), r >= 80) << r;
}

TEST_F(Views, ViewListChoosesAViewAndBringsItToTheFront) {
    mem_handle h[3];
    for (int i = 0; i < 3; i++) {
        open_view({""}, ("/list/file" + std::to_string(i)).c_str());
        h[i] = cur_view_handle();
    }
    // F10, Down twice (past the end does nothing), Enter: the oldest view.
    keys({0x4400, 0x5000, 0x5000, 0x5000, 0x1C0D});
    EXPECT_EQ(cur_view_handle(), h[0]);
    EXPECT_EQ(views().front, h[0]);
    EXPECT_EQ(screen_root->first_child, cur_view()->win);
    // Esc changes nothing.
    keys({0x4400, 0x5000, 0x011B});
    EXPECT_EQ(cur_view_handle(), h[0]);
}

// What the list window shows when Enter arrives, read by a key hook.
std::vector<std::string> list_seen;
uint16_t capture_list(uint16_t key) {
    if (key == 0x1C0D) {
        window *w = screen_root->first_child;
        list_seen.clear();
        for (int r = 1; r < w->rows - 1; r++) {
            std::string s;
            for (int c = 1; c <= 40; c++) s += static_cast<char>(win_cell_at(w, r, c) & 0xFF);
            list_seen.push_back(s.substr(0, s.find_first_of(std::string(1, '\0') + " ")));
        }
    }
    return 1;
}

TEST_F(Views, ViewListScrollsPastFifteenViews) {
    for (int i = 0; i < 20; i++) open_view({""}, ("/n" + std::to_string(i)).c_str());
    key_queue().key_hook = capture_list;
    std::vector<uint16_t> k = {0x4400};
    for (int i = 0; i < 17; i++) k.push_back(0x5000);
    k.push_back(0x1C0D);
    keys(k);
    // Item i is view /n(19 - i); the highlight on item 17 keeps items 3 to 17 in sight.
    ASSERT_EQ(list_seen.size(), 15u);
    EXPECT_EQ(list_seen.front(), "/n16");
    EXPECT_EQ(list_seen.back(), "/n2");
    EXPECT_STREQ(cur_sheet()->name, "/n2");
    // Up past the top of the visible rows scrolls back.
    k = {0x4400};
    for (int i = 0; i < 19; i++) k.push_back(0x5000);
    for (int i = 0; i < 19; i++) k.push_back(0x4800);
    k.push_back(0x1C0D);
    keys(k);
    EXPECT_EQ(list_seen.front(), "/n2");  // the chosen view is now the front
    EXPECT_EQ(list_seen.back(), "/n6");
}

// What the list shows when Esc arrives: the first row and the highlighted one.
std::string esc_first, esc_highlighted;
uint16_t capture_on_esc(uint16_t key) {
    if (key != 0x011B) return 1;
    window *w = screen_root->first_child;
    auto name_at = [w](int r) {
        std::string s;
        for (int c = 1; c <= 40; c++) s += static_cast<char>(win_cell_at(w, r, c) & 0xFF);
        return s.substr(0, s.find_first_of(std::string(1, '\0') + " "));
    };
    esc_first = name_at(1);
    for (int r = 1; r < w->rows - 1; r++)
        if ((win_cell_at(w, r, 1) >> 8) == colour_attr(SLOT_MENU, ROLE_B))
            esc_highlighted = name_at(r);
    return 1;
}

// End, Home, PgDn and PgUp reach every item of a list longer than its window.
TEST_F(Views, ViewListTakesHomeEndAndPages) {
    for (int i = 0; i < 20; i++) open_view({""}, ("/n" + std::to_string(i)).c_str());
    key_queue().key_hook = capture_on_esc;
    struct step {
        std::vector<uint16_t> moves;
        const char *highlighted;  // item i is view /n(19 - i)
        const char *first_shown;
    } steps[] = {
        {{0x4F00}, "/n0", "/n14"},                   // End: the last item, scrolled
        {{0x4F00, 0x4700}, "/n19", "/n19"},          // Home after End: the first again
        {{0x5100}, "/n5", "/n19"},                   // PgDn: 14 items on, same page
        {{0x5100, 0x5100}, "/n0", "/n14"},           // past the end stops on the last
        {{0x4F00, 0x4900}, "/n14", "/n14"},          // PgUp from the end
        {{0x4F00, 0x4900, 0x4900}, "/n19", "/n19"},  // and past the top
    };
    for (const step &s : steps) {
        std::vector<uint16_t> k = {0x4400};
        k.insert(k.end(), s.moves.begin(), s.moves.end());
        k.push_back(0x011B);
        esc_first.clear();
        esc_highlighted.clear();
        keys(k);
        EXPECT_EQ(esc_highlighted, s.highlighted) << s.highlighted;
        EXPECT_EQ(esc_first, s.first_shown) << s.highlighted;
    }
    EXPECT_STREQ(cur_sheet()->name, "/n19") << "Esc chose nothing";
}

// A long path shows its end, where the file's name is, behind "...".
TEST_F(Views, ViewListShowsTheEndOfALongName) {
    const std::string dir = "/home/user/projects/some/deeply/nested/folder/";
    open_view({""}, (dir + "first.txt").c_str());
    open_view({""}, (dir + "second.txt").c_str());
    key_queue().key_hook = capture_list;
    keys({0x4400, 0x1C0D});
    ASSERT_EQ(list_seen.size(), 2u);
    EXPECT_EQ(list_seen[0], ".../some/deeply/nested/folder/second.txt");
    EXPECT_EQ(list_seen[0].size(), 40u);
    EXPECT_EQ(list_seen[1].substr(list_seen[1].size() - 9), "first.txt");
}

}  // namespace

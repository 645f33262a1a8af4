// Searching in a view as the user does it: Ctrl-F, Ctrl-N and Ctrl-M with the remembered text,
// the messages of a run, Replace with the query box and its answers, a block confining the
// search, and the Search menu's option items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/key_queue.h"
#include "base/key_words.h"
#include "platform/keyboard.h"
#include "search/search.h"
#include "tests/screen/view_fixture.h"
#include "text/undo.h"

namespace {

constexpr uint16_t CTRL_F = 0x2106, CTRL_N = 0x310E, CTRL_M = 0x320D;
constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, SPACE = 0x3920;

class Search : public RecordingViewFixture {
  protected:
    // Keys waiting for the dialogs of a command called directly.
    void queue(const std::string &text) {
        for (unsigned char c : text) key_queue_put(key_event{uint16_t(0x1000 | c), 0, ++time_, 1});
    }
    void queue_key(uint16_t k) { key_queue_put(key_event{k, 0, ++time_, 1}); }
    void replace(const std::string &from, const std::string &to, const std::string &answers,
                 uint16_t then = 0) {
        queue(from);
        queue_key(ENTER);
        queue(to);
        queue_key(ENTER);
        queue(answers);
        if (then) queue_key(then);
        search_replace();
        settle();
    }
    // The screen row holding `text` in a recorded screen, -1 if none.
    static int row_of(const std::string &screen, const std::string &text) {
        size_t at = screen.find(text);
        if (at == std::string::npos) return -1;
        int row = 0;
        for (size_t p = screen.find('\n'); p < at; p = screen.find('\n', p + 1)) row++;
        return row;
    }
    static bool shown(const std::string &screen, const std::string &text) {
        return screen.find(text) != std::string::npos;
    }
    void search_for(const std::string &word) {
        for (unsigned char c : word) key_queue_put(key_event{uint16_t(0x1000 | c), 0, ++time_, 1});
        key_queue_put(key_event{ENTER, 0, ++time_, 1});
        search_start();
        settle();
    }
};

TEST_F(Search, FindNextAndPrevious) {
    open_view({"alpha beta", "gamma", "beta beta"});
    // Ctrl-F through the key table: the prompt reads the word and Enter.
    std::vector<uint16_t> k = {'b', 'e', 't', 'a', ENTER};
    key_queue_put(key_event{CTRL_F, CTRL_SHIFT, ++time_, 1});
    for (uint16_t c : k)
        key_queue_put(key_event{uint16_t(c < 256 ? 0x1000 | c : c), 0, ++time_, 1});
    turn(key_cycle());
    settle();
    EXPECT_EQ(cursor(), std::make_pair(0u, 6));
    ctrl(CTRL_N);
    EXPECT_EQ(cursor(), std::make_pair(2u, 0));
    ctrl(CTRL_N);
    EXPECT_EQ(cursor(), std::make_pair(2u, 5));
    ctrl(CTRL_M);
    EXPECT_EQ(cursor(), std::make_pair(2u, 0));
    ctrl(CTRL_M);
    EXPECT_EQ(cursor(), std::make_pair(0u, 6));
}

TEST_F(Search, NotFoundLeavesTheCursorAndSaysSo) {
    open_view({"one beta", "two"});
    search_for("beta");
    ctrl(CTRL_N);
    EXPECT_EQ(cursor(), std::make_pair(0u, 4));
    EXPECT_EQ(screen_row(24).find("--- Not found ---") != std::string::npos, true);
    search_for("zeta");
    EXPECT_EQ(cursor(), std::make_pair(0u, 4));
}

TEST_F(Search, NextBeforeAnySearchAsks) {
    open_view({"text"});
    key_queue_put(key_event{CTRL_N, CTRL_SHIFT, ++time_, 1});
    queue_key(SPACE);  // answers the message box
    turn(key_cycle());
    settle();
    bool asked = false;
    for (const std::string &sc : screens) asked |= shown(sc, "No search/replace strings specified");
    EXPECT_TRUE(asked);
    EXPECT_EQ(cursor(), std::make_pair(0u, 0));
}

TEST_F(Search, PreviousFromColumnZeroGoesToTheRowAbove) {
    open_view({"a x", "x"});
    cursor_mark()->row = 1;
    search_for("x");
    EXPECT_EQ(cursor(), std::make_pair(1u, 0));
    ctrl(CTRL_M);
    EXPECT_EQ(cursor(), std::make_pair(0u, 2));
    ctrl(CTRL_M);
    ctrl(CTRL_M);  // nothing before it: the cursor stays
    EXPECT_EQ(cursor(), std::make_pair(0u, 2));
}

TEST_F(Search, EscAtFindKeepsTheTextButSearchesNot) {
    open_view({"ab ab"});
    queue("ab");
    queue_key(ESC);
    search_start();
    EXPECT_EQ(cursor(), std::make_pair(0u, 0));
    EXPECT_STREQ(search().find_text, "ab");
    EXPECT_EQ(search().last_kind, SEARCH_LAST_NONE);
}

TEST_F(Search, BackwardDirectionThenNextGoesForwards) {
    open_view({"x x", "y x"});
    settings.search_direction = -1;
    cursor_mark()->row = 1;
    search_for("x");
    EXPECT_EQ(cursor(), std::make_pair(0u, 2));
    ctrl(CTRL_N);
    EXPECT_EQ(cursor(), std::make_pair(1u, 2));
}

TEST_F(Search, ReplaceWithoutQueryCountsTheReplacements) {
    open_view({"cat cat", "a cat"});
    settings.search_options = 0x0080;  // ignore case, no questions
    replace("CAT", "horse", "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"horse horse", "a horse"}));
    EXPECT_NE(screen_row(24).find("Replaced 3 occurances"), std::string::npos) << screen_row(24);
}

TEST_F(Search, QueryBoxAnswersYesNoAll) {
    open_view({"ab ab ab ab", "ab"});
    replace("ab", "xyz", "yna");
    EXPECT_EQ(lines(), (std::vector<std::string>{"xyz ab xyz xyz", "xyz"}));
    EXPECT_NE(screen_row(24).find("Replaced 4 occurances"), std::string::npos);
    // The first question (after 3 keys for "Find:" and 4 for "Replace:"): the box two rows
    // below the match's row, showing both texts.
    ASSERT_GE(screens.size(), 8u);
    const std::string &box = screens[7];
    EXPECT_EQ(row_of(box, "Replace "), 4) << box;  // match on screen row 1, box from row 3
    EXPECT_EQ(row_of(box, "with "), 6) << box;
    EXPECT_EQ(row_of(box, "xyz "), 7) << box;
    // The matched text under "Replace ", in the same column.
    std::vector<std::string> rows;
    for (size_t p = 0, q; (q = box.find('\n', p)) != std::string::npos; p = q + 1)
        rows.push_back(box.substr(p, q - p));
    size_t col = rows[4].find("Replace ");
    EXPECT_EQ(rows[5].substr(col, 3), "ab ") << box;
    EXPECT_EQ(row_of(box, "Y-Yes  N-No  O-Once  A-Replace All  ESC-Cancel"), 8) << box;
}

// A click on a key label of the query box answers as that key; a click between labels or
// outside the box is no answer.
TEST_F(Search, QueryBoxAnswersClicksOnItsLabels) {
    open_view({"ab ab ab ab", "ab"});
    const std::string keys = "Y-Yes  N-No  O-Once  A-Replace All  ESC-Cancel";
    // The box stands at column 0 from row 3 (the match is on screen row 1); labels on row 8.
    auto click = [&](int row, int col) {
        kbd_mouse_info m{MOUSE_PRESS, MOUSE_BTN_LEFT, 0, uint16_t(row), uint16_t(col)};
        key_queue_put_mouse(key_event{KBD_MOUSE, 0, ++time_, 1}, m);
        m.kind = MOUSE_RELEASE;
        key_queue_put_mouse(key_event{KBD_MOUSE, 0, ++time_, 1}, m);
    };
    auto at = [&](const char *label, int into) { return 1 + int(keys.find(label)) + into; };
    queue("ab");
    queue_key(ENTER);
    queue("xyz");
    queue_key(ENTER);
    click(8, at("Y-Yes", 2));
    click(8, at("  N-No", 0));  // the blanks before a label
    click(12, 20);              // below the box
    click(8, at("N-No", 0));
    click(8, at("All", 1));  // the second word of "A-Replace All"
    search_replace();
    settle();
    EXPECT_EQ(lines(), (std::vector<std::string>{"xyz ab xyz xyz", "xyz"}));
}

TEST_F(Search, QueryBoxOpensAboveAMatchNearTheBottom) {
    std::vector<std::string> text(20, "");
    text.push_back("find me");
    open_view(text);
    replace("me", "you", "n");
    ASSERT_GE(screens.size(), 8u);
    // Match on screen row 21: the box's seven rows end on row 20, its first text row is 15.
    EXPECT_EQ(row_of(screens[7], "Replace "), 15) << screens[7];
    EXPECT_EQ(lines()[20], "find me");
    EXPECT_EQ(screen_row(24).find("Replaced"), std::string::npos);
}

TEST_F(Search, OnceAndCancel) {
    open_view({"ab ab ab"});
    replace("ab", "X", "no");
    EXPECT_EQ(lines()[0], "ab X ab");
    cursor_mark()->col = 0;
    queue_key(ESC);
    replace("ab", "Y", "");
    EXPECT_EQ(lines()[0], "ab X ab");
}

TEST_F(Search, AnActiveColumnsBlockConfinesTheSearch) {
    view *v = open_view({"ab..ab", "..ab.."});
    v->m1 = static_cast<int16_t>(mark_new(cur_sheet()));
    v->m2 = static_cast<int16_t>(mark_new(cur_sheet()));
    *mark_at(v->m1) = {0, 2};
    *mark_at(v->m2) = {1, 4};
    v->mode = BLOCK_COLUMNS;
    v->block_state = block_active;
    search_for("ab");
    EXPECT_EQ(cursor(), std::make_pair(1u, 2));
    // No longer active: the same search covers the whole sheet.
    v->block_state = block_inactive;
    cursor_mark()->row = 0;
    cursor_mark()->col = 0;
    search_for("ab");
    EXPECT_EQ(cursor(), std::make_pair(0u, 0));
}

// A replacement that a full record cannot hold goes on in a new piece of the same line: no
// message stops the run, and the next line is replaced too.
TEST_F(Search, AFullLineGoesOnInAPieceAndTheRunGoesOn) {
    open_view({"a" + std::string(8183, 'x'), "a"});
    settings.search_options = 0;
    replace("a", "bb", "");
    for (const std::string &screen : screens)
        EXPECT_FALSE(shown(screen, "Line would grow past 8184 characters"));
    std::vector<std::string> t = lines();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(t[0] + t[1] == "bb" + std::string(8183, 'x'));
    EXPECT_EQ(t[2], "bb");
}

TEST_F(Search, MenuItemsShowAndFlipTheOptions) {
    char items[SEARCH_MENU_ITEMS][SEARCH_MENU_ITEM_LEN];
    search_menu_texts(items);
    EXPECT_STREQ(items[4], "Direction     FORWARD");
    EXPECT_STREQ(items[5], "Case sensitive    NO ");
    EXPECT_STREQ(items[6], "Match words only  NO ");
    EXPECT_STREQ(items[7], "Query replace     YES");
    for (int i = 4; i < 8; i++) EXPECT_EQ(search_menu_item(i), 1);
    search_menu_texts(items);
    EXPECT_STREQ(items[4], "Direction    BACKWARD");
    EXPECT_STREQ(items[5], "Case sensitive    YES");
    EXPECT_STREQ(items[6], "Match words only  YES");
    EXPECT_STREQ(items[7], "Query replace     NO ");
    EXPECT_EQ(settings.search_options, 0x0100);
    search_menu_item(5);
    search_menu_item(5);
    EXPECT_EQ(settings.search_options, 0x0100);
}

// 200,000 replacements (2.4 MB of text changed) are one step that undo takes back whole, and the
// history holds little more than the old texts.
TEST_F(Search, ReplaceAllOfManyMatchesIsOneUndoableStep) {
    const uint32_t rows = 200000;
    const std::string line = "the cat sat";
    view *v = open_view({line});
    sheet *s = cur_sheet();
    while (s->line_count < rows)
        lines_insert_copy(s, 0, s->line_count, std::min(s->line_count, rows - s->line_count));
    undo_forget(s);
    s->changed = 0;
    settings.search_options = 0;
    undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
    replace("cat", "horse", "");
    undo_step_end();
    EXPECT_NE(screen_row(24).find("Replaced 200000 occurances"), std::string::npos)
        << screen_row(24);
    EXPECT_EQ(lines()[rows - 1], "the horse sat");
    EXPECT_LE(undo_bytes(s), rows * (line.size() + 32));
    ASSERT_EQ(undo_undo(v->sheet_h, v->cursor), UNDO_DONE);
    const std::vector<std::string> back = lines();
    ASSERT_EQ(back.size(), rows);
    for (uint32_t i = 0; i < rows; i++) ASSERT_EQ(back[i], line) << i;
    EXPECT_EQ(s->changed, 0);
    ASSERT_EQ(undo_redo(v->sheet_h, v->cursor), UNDO_DONE);
    EXPECT_EQ(lines()[0], "the horse sat");
}

// A replace-all whose old texts would not fit in the undo history asks first; No changes
// nothing, Yes replaces and undo then says why it has nothing to take back.
TEST_F(Search, ReplaceAllPastTheUndoBoundAsksFirst) {
    undo_set_limits(2000, 100);
    view *v = open_view(std::vector<std::string>(100, "cat cat"));
    settings.search_options = 0;
    replace("cat", "dog", "", KEY_N);
    EXPECT_TRUE(shown(screens.back(), "This change cannot be undone.")) << screens.back();
    EXPECT_EQ(lines(), std::vector<std::string>(100, "cat cat"));
    EXPECT_EQ(cur_sheet()->changed, 0);
    EXPECT_EQ(screen_row(24).find("Replaced"), std::string::npos);

    cursor_mark()->row = 0;
    cursor_mark()->col = 0;
    undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
    replace("cat", "dog", "", KEY_Y);
    undo_step_end();
    EXPECT_EQ(lines(), std::vector<std::string>(100, "dog dog"));
    EXPECT_EQ(undo_undo(v->sheet_h, v->cursor), UNDO_DROPPED);

    // A change that fits is made without a question.
    screens.clear();
    cursor_mark()->row = 0;
    cursor_mark()->col = 0;
    *mark_at(v->cursor) = {99, 0};
    replace("dog", "cat", "");
    EXPECT_EQ(lines()[99], "cat cat");
    for (const std::string &sc : screens) EXPECT_FALSE(shown(sc, "cannot be undone")) << sc;
}

// A shown block confines the run, and every result message says so; without it they do not.
TEST_F(Search, ARunConfinedToTheBlockSaysSo) {
    view *v = open_view({"ab here", "ab block", "ab"});
    v->m1 = static_cast<int16_t>(mark_new(cur_sheet()));
    v->m2 = static_cast<int16_t>(mark_new(cur_sheet()));
    *mark_at(v->m1) = {1, 0};
    *mark_at(v->m2) = {2, 0};
    v->mode = BLOCK_LINES;
    v->block_state = block_active;
    search_for("here");
    EXPECT_NE(screen_row(24).find("--- Not found in the block ---"), std::string::npos)
        << screen_row(24);
    search_for("block");
    EXPECT_EQ(cursor(), std::make_pair(1u, 3));
    EXPECT_NE(screen_row(24).find("Found in the block"), std::string::npos) << screen_row(24);
    settings.search_options = 0;
    *cursor_mark() = {0, 0};  // outside the block: the run starts at its first mark
    replace("ab", "xy", "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"ab here", "xy block", "ab"}));
    EXPECT_NE(screen_row(24).find("Replaced 1 occurances in the block"), std::string::npos)
        << screen_row(24);
    // Hidden (copied): the whole text, and the plain messages.
    v->block_state = block_inactive;
    search_for("nowhere");
    EXPECT_NE(screen_row(24).find("--- Not found ---"), std::string::npos) << screen_row(24);
    EXPECT_EQ(screen_row(24).find("block"), std::string::npos) << screen_row(24);
    search_for("here");
    EXPECT_EQ(screen_row(24).find("block"), std::string::npos) << screen_row(24);
}

// A Columns block confines a run to the screen columns it highlights, whatever bytes each row
// holds before them.
TEST_F(Search, AColumnsBlockConfinesToItsScreenColumns) {
    // Columns 2-3 on every row: é and 日 take 2 and 3 bytes before them.
    view *v = open_view({"\xC3\xA9 ab",
                         "\xE6\x97\xA5"
                         "ab",
                         "..ab", "ab.."});
    v->m1 = static_cast<int16_t>(mark_new(cur_sheet()));
    v->m2 = static_cast<int16_t>(mark_new(cur_sheet()));
    *mark_at(v->m1) = {0, 3};  // column 2
    *mark_at(v->m2) = {3, 4};  // column 4
    v->mode = BLOCK_COLUMNS;
    v->block_state = block_active;
    search_for("ab");
    EXPECT_EQ(cursor(), std::make_pair(0u, 3));
    settings.search_options = 0;
    *cursor_mark() = {0, 0};
    replace("ab", "X", "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"\xC3\xA9 X", "\xE6\x97\xA5X", "..X", "ab.."}));
}

// Up and Down in "Find:" walk the texts given before, newest first; Down past the newest brings
// back what the prompt offered. Only the last SEARCH_HISTORY_MAX texts are kept.
TEST_F(Search, FindPromptHistoryWalksEarlierTexts) {
    open_view({"alpha beta gamma"});
    search_for("alpha");
    search_for("beta");
    search_for("gamma");
    EXPECT_EQ(cursor(), std::make_pair(0u, 11));
    // Up twice: "beta"; Enter searches it (wrapping is not done: from the start of the row).
    *cursor_mark() = {0, 0};
    queue_key(KEY_UP);
    queue_key(KEY_UP);
    queue_key(ENTER);
    search_start();
    settle();
    EXPECT_EQ(cursor(), std::make_pair(0u, 6));
    EXPECT_EQ(std::string(search().find_text), "beta");
    // Up three times: the oldest, "alpha".
    for (uint16_t k : {KEY_UP, KEY_UP, KEY_UP, KEY_UP}) queue_key(k);
    queue_key(ENTER);
    search_start();
    settle();
    EXPECT_EQ(std::string(search().find_text), "alpha");
    // A text typed and left with Esc is offered next time but is not in the history: Up shows
    // the newest entry, Down brings the offered text back.
    queue("zzz");
    queue_key(ESC);
    search_start();
    queue_key(KEY_UP);
    queue_key(ENTER);
    search_start();
    EXPECT_EQ(std::string(search().find_text), "alpha");
    queue("zzz");
    queue_key(ESC);
    search_start();
    queue_key(KEY_UP);
    queue_key(KEY_DOWN);
    queue_key(ESC);
    search_start();
    EXPECT_EQ(std::string(search().find_text), "zzz");
    for (int i = 0; i < SEARCH_HISTORY_MAX + 5; i++) search_for("w" + std::to_string(i));
    EXPECT_EQ(search().find_history.size(), static_cast<size_t>(SEARCH_HISTORY_MAX));
    EXPECT_EQ(search().find_history.front(), "w24");
}

// The found-text colour of text row r of the view as a picture: '^' where a cell has it.
std::string found_cells(const view *v, int r, int n) {
    std::string out;
    for (int c = 0; c < n; c++)
        out += win_attr_at(v->win, v->first_row + r, c + 1) == v->colours[VIEW_COL_BLOCK_CURSOR]
                   ? '^'
                   : '.';
    return out;
}

// The matches stay shown while the cursor stays where the search left it, even when a key edits
// the text there: each redraw paints where the matches are now, never where they were.
TEST_F(Search, ShownMatchesFollowEditsThatLeaveTheCursor) {
    view *v = open_view({"afoo bar foo", "foo x", "zz"});
    search_for("foo");
    ASSERT_EQ(cursor(), std::make_pair(0u, 1));
    EXPECT_EQ(found_cells(v, 0, 12), ".^^^.....^^^");
    EXPECT_EQ(found_cells(v, 1, 12), "^^^.........");
    keys({KEY_DELETE});  // "aoo bar foo": the first match is gone, the second one column left
    ASSERT_EQ(cursor(), std::make_pair(0u, 1));
    EXPECT_EQ(found_cells(v, 0, 12), "........^^^.");
    EXPECT_EQ(found_cells(v, 1, 12), "^^^.........");
    // Another search shows its own matches on the same lines.
    search_for("bar");
    EXPECT_EQ(found_cells(v, 0, 12), "....^^^.....");
    EXPECT_EQ(found_cells(v, 1, 12), "............");
}

TEST_F(Search, ShownMatchesFollowLinesMovedUnderThem) {
    view *v = open_view({"x", "foo y", "a foo", "zz"});
    search_for("foo");
    ASSERT_EQ(cursor(), std::make_pair(1u, 0));
    EXPECT_EQ(found_cells(v, 1, 6), "^^^...");
    EXPECT_EQ(found_cells(v, 2, 6), "..^^^.");
    ctrl(0x1519);  // Ctrl-Y: the lines below move up under the cursor
    ASSERT_EQ(cursor(), std::make_pair(1u, 0));
    EXPECT_EQ(found_cells(v, 1, 6), "..^^^.");
    EXPECT_EQ(found_cells(v, 2, 6), "......");
}

}  // namespace

// Editing and cursor keys as a user presses them: typing in both modes, Enter with auto-indent,
// both kinds of Tab, Backspace, the delete commands, Home, word motion, line motion, paging,
// and keys that must do nothing. Each case starts from a small text and a cursor position.
#include <gtest/gtest.h>

#include "tests/screen/view_fixture.h"

namespace {

// Pairs a 16-bit key word with the shift state sent along with it; press() hands both to the
// fixture's keys() one key at a time.
struct key {
    uint16_t word;
    uint16_t shift;
};
// The named keys used by the cases below: the Ctrl keys carry CTRL_SHIFT as their shift state and
// the rest carry zero.
constexpr key ENTER{0x1C0D, 0}, TAB{0x0F09, 0}, BS{0x0E08, 0}, DEL{0x5300, 0}, HOME{0x4700, 0},
    END{0x4F00, 0}, UP{0x4800, 0}, DOWN{0x5000, 0}, LEFT{0x4B00, 0}, C_LEFT{0x7300, CTRL_SHIFT},
    C_RIGHT{0x7400, CTRL_SHIFT}, C_T{0x1414, CTRL_SHIFT}, C_R{0x1312, CTRL_SHIFT},
    C_E{0x1205, CTRL_SHIFT}, C_B{0x3002, CTRL_SHIFT}, C_Y{0x1519, CTRL_SHIFT},
    C_A{0x1E01, CTRL_SHIFT}, C_Q{0x1011, CTRL_SHIFT}, C_Z{0x2C1A, CTRL_SHIFT}, F12{0x8600, 0},
    INS{0x5200, 0};
// Builds a typed-character key by putting the byte into the low eight bits of 0x1000, so ch('c')
// gives 0x1063; the cast through unsigned char keeps bytes above 127 from sign-extending into the
// high bits.
constexpr key ch(char c) {
    return {static_cast<uint16_t>(0x1000 | static_cast<unsigned char>(c)), 0};
}

// Bits for setup_view, combined with |. Each set bit changes one view flag after open_view, and 0
// leaves the flags as open_view set them.
enum : int { OVERWRITE = 1, USE_TABS = 2, NO_INDENT = 4 };

// One editing case: the starting text and cursor, the options, the keys in order, then the whole
// expected text and cursor. The start column may lie past the line's end, as in the padding and
// Ctrl-B cases.
struct edit_case {
    const char *what;
    std::vector<std::string> text;
    uint32_t row;
    int col;
    int opts;
    std::vector<key> keys;
    std::vector<std::string> want;
    uint32_t want_row;
    int want_col;
};

// Traced example: on "    abcd" with the cursor at column 6, Enter splits after "ab" and gives the
// new line the four-space indent, so the cursor ends at row 1, column 4. Past the end, Ctrl-R at
// column 5 of "ab" joins at column 2, and the cursor goes there.
const std::vector<edit_case> EDIT_CASES = {
    {"overwrite at the end extends the line", {"ab"}, 0, 2, OVERWRITE, {ch('c')}, {"abc"}, 0, 3},
    {"overwrite past the end pads first", {"ab"}, 0, 4, OVERWRITE, {ch('c')}, {"ab  c"}, 0, 5},
    {"overwrite inside replaces", {"abc"}, 0, 1, OVERWRITE, {ch('X')}, {"aXc"}, 0, 2},
    {"typing past the end pads", {"ab"}, 0, 4, 0, {ch('c')}, {"ab  c"}, 0, 5},
    {"Ctrl-A types character 1", {""}, 0, 0, 0, {C_A}, {"\x01"}, 0, 1},
    {"Enter mid-line keeps the indent", {"    abcd"}, 0, 6, 0, {ENTER}, {"    ab", "    cd"}, 1, 4},
    {"Enter at the end of an indented line", {"    ab"}, 0, 6, 0, {ENTER}, {"    ab", ""}, 1, 4},
    {"typing on the indented empty line pads",
     {"    ab"},
     0,
     6,
     0,
     {ENTER, ch('x')},
     {"    ab", "    x"},
     1,
     5},
    {"Enter at column 0 below an indented line",
     {"  a", "b"},
     1,
     0,
     0,
     {ENTER},
     {"  a", "", "  b"},
     2,
     2},
    {"Enter without auto-indent", {"    ab"}, 0, 6, NO_INDENT, {ENTER}, {"    ab", ""}, 1, 0},
    {"tab stops from column 0", {""}, 0, 0, USE_TABS, {TAB}, {"    "}, 0, 4},
    {"tab stops from column 5", {"abcde"}, 0, 5, USE_TABS, {TAB}, {"abcde   "}, 0, 8},
    {"tab stops in overwrite mode only move",
     {"abcde"},
     0,
     5,
     USE_TABS | OVERWRITE,
     {TAB},
     {"abcde"},
     0,
     8},
    {"tab to the words above",
     {"int  x = 1", ""},
     1,
     0,
     0,
     {TAB, TAB},
     {"int  x = 1", "       "},
     1,
     7},
    {"tab to words in overwrite mode",
     {"int  x = 1", ""},
     1,
     0,
     OVERWRITE,
     {TAB},
     {"int  x = 1", ""},
     1,
     5},
    {"tab on the first line does nothing", {"abc"}, 0, 0, 0, {TAB}, {"abc"}, 0, 0},
    {"Backspace deletes to the left", {"abc"}, 0, 2, 0, {BS}, {"ac"}, 0, 1},
    {"Backspace past the end only moves", {"abc"}, 0, 6, 0, {BS}, {"abc"}, 0, 5},
    {"Backspace at column 0 joins", {"ab", "cd"}, 1, 0, 0, {BS}, {"abcd"}, 0, 2},
    {"Del at the end does nothing", {"ab", "cd"}, 0, 2, 0, {DEL}, {"ab", "cd"}, 0, 2},
    {"Del deletes under the cursor", {"abc"}, 0, 1, 0, {DEL}, {"ac"}, 0, 1},
    {"Ctrl-R at the end joins the next line", {"ab", "cd"}, 0, 2, 0, {C_R}, {"abcd"}, 0, 2},
    {"Ctrl-R past the end joins at the end", {"ab", "cd"}, 0, 5, 0, {C_R}, {"abcd"}, 0, 2},
    {"Ctrl-R on the last line's end does nothing", {"ab"}, 0, 2, 0, {C_R}, {"ab"}, 0, 2},
    {"Ctrl-R deletes a word and its spaces", {"foo  bar"}, 0, 0, 0, {C_R}, {"bar"}, 0, 0},
    {"Ctrl-R on punctuation deletes one", {"a,,b"}, 0, 1, 0, {C_R}, {"a,b"}, 0, 1},
    {"Ctrl-T deletes the word before", {"foo bar"}, 0, 7, 0, {C_T}, {"foo "}, 0, 4},
    {"Ctrl-T eats spaces then the word", {"foo bar  "}, 0, 9, 0, {C_T}, {"foo "}, 0, 4},
    {"Ctrl-T at column 0 joins", {"ab", "cd"}, 1, 0, 0, {C_T}, {"abcd"}, 0, 2},
    {"Ctrl-T at the start of the sheet", {"ab"}, 0, 0, 0, {C_T}, {"ab"}, 0, 0},
    {"Ctrl-E deletes to the end", {"abcdef"}, 0, 2, 0, {C_E}, {"ab"}, 0, 2},
    {"Ctrl-B deletes to the start", {"abcdef"}, 0, 2, 0, {C_B}, {"cdef"}, 0, 0},
    {"Ctrl-B past the end empties the line", {"abc", "x"}, 0, 9, 0, {C_B}, {"", "x"}, 0, 0},
    {"Ctrl-Y goes to the line that followed", {"a", "b", "c"}, 1, 1, 0, {C_Y}, {"a", "c"}, 1, 0},
    {"Ctrl-Y on the last line", {"a", "b"}, 1, 1, 0, {C_Y}, {"a"}, 0, 0},
    {"Ctrl-Y on the only line keeps the column", {"abc"}, 0, 2, 0, {C_Y}, {""}, 0, 2},
    {"F12 does not delete to the start", {"abc"}, 0, 2, 0, {F12}, {"abc"}, 0, 2},
    {"Ins switches to overwrite", {"abc"}, 0, 0, 0, {INS, ch('X')}, {"Xbc"}, 0, 1},
};

// Like edit_case, but with no options or expected text, because MoveKeys requires the text to come
// out unchanged.
struct move_case {
    const char *what;
    std::vector<std::string> text;
    uint32_t row;
    int col;
    std::vector<key> keys;
    uint32_t want_row;
    int want_col;
};

// On a line with no non-blank character, Home from column 9 stops at 6, the line's length. In the
// last case Ctrl-Q then two Ctrl-Z go from row 1 to 0, 1, then 2.
const std::vector<move_case> MOVE_CASES = {
    {"Home goes to the indent", {"    abc"}, 0, 6, {HOME}, 0, 4},
    {"Home twice goes to column 0", {"    abc"}, 0, 6, {HOME, HOME}, 0, 0},
    {"Home at column 0 stays", {"    abc"}, 0, 0, {HOME}, 0, 0},
    {"Home on a line of spaces", {"      "}, 0, 9, {HOME}, 0, 6},
    {"End goes to the line's end", {"abc"}, 0, 0, {END}, 0, 3},
    {"Ctrl-Right stops on the next word", {"foo  bar", "x"}, 0, 1, {C_RIGHT}, 0, 5},
    {"Ctrl-Right from the last character", {"foo  bar", "x"}, 0, 7, {C_RIGHT}, 0, 8},
    {"Ctrl-Right from the end", {"foo  bar", "x"}, 0, 8, {C_RIGHT}, 1, 0},
    {"Ctrl-Left to the word's start", {"foo  bar"}, 0, 7, {C_LEFT}, 0, 5},
    {"Ctrl-Left over spaces", {"foo  bar"}, 0, 5, {C_LEFT}, 0, 0},
    {"Ctrl-Left at column 0", {"abc", "d"}, 1, 0, {C_LEFT}, 0, 3},
    {"Left at column 0 does nothing", {"abc", "d"}, 1, 0, {LEFT}, 1, 0},
    {"Up to a shorter line keeps the column", {"ab", "abcdef"}, 1, 5, {UP}, 0, 5},
    {"Up on line 0 does nothing", {"ab"}, 0, 1, {UP}, 0, 1},
    {"Down on the last line does nothing", {"ab"}, 0, 1, {DOWN}, 0, 1},
    {"Ctrl-Q and Ctrl-Z move like Up and Down", {"a", "b", "c"}, 1, 0, {C_Q, C_Z, C_Z}, 2, 0},
};

// Every case calls open_view afresh with its own text, so each case sets its own text, flags and
// cursor before its keys.
class Editing : public ViewFixture {
  protected:
    // The flags can only be changed after open_view returns the view. The column is narrowed to
    // int16_t, which still holds far columns such as 9000.
    void setup_view(const std::vector<std::string> &text, uint32_t row, int col, int opts) {
        view *v = open_view(text);
        if (opts & OVERWRITE) v->flags &= ~VIEW_INSERT;
        if (opts & USE_TABS) v->flags |= VIEW_USE_TABS;
        if (opts & NO_INDENT) v->flags &= ~VIEW_AUTO_INDENT;
        *cursor_mark() = {row, static_cast<int16_t>(col)};
    }
    // Each key goes to keys() as a one-element list with its own shift state, in order, so later
    // keys act on what earlier ones did.
    void press(const std::vector<key> &ks) {
        for (key k : ks) keys({k.word}, k.shift);
    }
};

// Both the text and the cursor are compared, so a key that edits right but leaves the cursor wrong
// still fails. The case's name tags each failure.
TEST_F(Editing, EditKeys) {
    for (const edit_case &c : EDIT_CASES) {
        setup_view(c.text, c.row, c.col, c.opts);
        press(c.keys);
        EXPECT_EQ(lines(), c.want) << c.what;
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_col)) << c.what;
    }
}

// Movement runs with options 0 and also checks that the text is unchanged, so a movement key that
// edits fails here.
TEST_F(Editing, MoveKeys) {
    for (const move_case &c : MOVE_CASES) {
        setup_view(c.text, c.row, c.col, 0);
        press(c.keys);
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_col)) << c.what;
        EXPECT_EQ(lines(), c.text) << c.what;
    }
}

// '\r' in the typed string acts as Enter, and auto-indent carries the two spaces to "b;". The
// cursor ends at row 1, column 4, which the status line shows one-based as R2 and C5.
TEST_F(Editing, TypedTwoLinesShowWithAutoIndent) {
    open_view({""});
    type("  int a;\rb;");
    EXPECT_EQ(lines(), (std::vector<std::string>{"  int a;", "  b;"}));
    EXPECT_EQ(screen_row(1).substr(1, 8), "  int a;");
    EXPECT_EQ(screen_row(2).substr(1, 4), "  b;");
    std::string status = screen_row(24);
    EXPECT_EQ(status.substr(62, 4), "R2  ");
    EXPECT_EQ(status.substr(70, 3), "C5 ");
}

// With USE_TABS and tab_size 0, Tab advances exactly one column (1 to 2) in both insert and
// overwrite mode.
TEST_F(Editing, TabSizeZeroMovesOneColumn) {
    for (int opts : {int{USE_TABS}, USE_TABS | OVERWRITE}) {
        setup_view({"abc"}, 0, 1, opts);
        cur_view()->tab_size = 0;
        press({TAB});
        EXPECT_EQ(cursor().second, 2) << opts;
    }
}

TEST_F(Editing, PagingOldStyle) {
    view *v = open_view(numbered(100));
    ASSERT_EQ(v->rows, 23);
    cursor_to_line(5);
    press({{0x4900, 0}});  // PgUp near the top: line 0, view at the top
    EXPECT_EQ(cursor().first, 0u);
    EXPECT_EQ(v->top, 0u);
    press({{0x5100, 0}});  // PgDn: cursor and view a page down
    EXPECT_EQ(cursor().first, 23u);
    EXPECT_EQ(v->top, 23u);
    cursor_to_line(90);
    press({{0x5100, 0}});  // fewer than a page left: the last line
    EXPECT_EQ(cursor().first, 99u);
}

TEST_F(Editing, PagingNewStyle) {
    settings.old_page_keys = 0;
    view *v = open_view(numbered(100));
    cursor_to_line(60);
    settle();
    uint32_t top = v->top;  // the cursor is on the bottom row
    press({{0x4900, 0}});   // PgUp: to the top row, no scrolling
    EXPECT_EQ(cursor().first, top);
    EXPECT_EQ(v->top, top);
    press({{0x4900, 0}});  // again: a page up
    EXPECT_EQ(cursor().first, top - 23);
    EXPECT_EQ(v->top, top - 23);
    press({{0x5100, 0}});  // PgDn from the top row: to the bottom row
    EXPECT_EQ(cursor().first, v->top + 22);
    press({{0x5100, 0}});  // from the bottom row: a page further
    EXPECT_EQ(cursor().first, top - 23 + 22 + 23);
}

// Going to a line keeps the cursor's column (3), and a number past the end stops at index 9, the
// last of 10 lines.
TEST_F(Editing, GoToLineByNumber) {
    open_view(numbered(10));
    *cursor_mark() = {2, 3};
    cursor_to_line(7);
    EXPECT_EQ(cursor(), std::make_pair(7u, 3));
    cursor_to_line(500);  // past the end: the last line
    EXPECT_EQ(cursor().first, 9u);
}

}  // namespace

namespace {

// A key the line cannot take is never lost without a word: the first is told on the message
// line, the ones after it in a row ring the bell; a key that fits again starts afresh.
TEST_F(Editing, TypingPastTheLineLimitIsTold) {
    // A start column far past the limit makes the first typed character need more padding than a
    // line may hold.
    struct limit_case {
        const char *what;
        int line_len;
        int col;
        int opts;
    };
    // (Typing into a full line is not refused: the line goes on in a new piece; see
    // test_long_lines.cc.)
    const limit_case cases[] = {
        {"a column past the limit on a short line", 5, 9000, 0},
        {"overwrite at a column past the limit", 5, 9000, OVERWRITE},
    };
    for (const limit_case &c : cases) {
        // The line is shorter than the limit, so each refusal comes only from the far column.
        std::string full(static_cast<size_t>(c.line_len), 'a');
        setup_view({full, "next"}, 0, c.col, c.opts);
        // Bells are counted from here, so bells rung by earlier cases don't count.
        long beeps = con_mem_beeps();
        press({ch('x')});
        EXPECT_EQ(lines(), (std::vector<std::string>{full, "next"})) << c.what;
        EXPECT_NE(screen_row(24).find("Line would grow past 8184 characters"), std::string::npos)
            << c.what << ": " << screen_row(24);
        // The first refusal shows the message without a bell.
        EXPECT_EQ(con_mem_beeps(), beeps) << c.what;
        press({ch('y')});  // the second refusal in a row: the bell
        EXPECT_EQ(lines()[0], full) << c.what;
        EXPECT_EQ(con_mem_beeps(), beeps + 1) << c.what;
        // Room again (the next line): typing goes on and a later refusal is told again.
        press({DOWN, HOME, ch('z')});
        EXPECT_EQ(lines()[1][0], 'z') << c.what;
        *cursor_mark() = {0, static_cast<int16_t>(c.col)};
        press({ch('w')});
        EXPECT_NE(screen_row(24).find("Line would grow past"), std::string::npos) << c.what;
        // Ends each case on an accepted key before the next case sets up its own view.
        press({DOWN, HOME, ch('z')});
    }
}

}  // namespace

// UTF-8 text and tab characters in a view: Backspace, Del and the word deletes take whole
// characters; typed characters go in as their UTF-8 bytes in both modes; Left and Right step
// over whole characters; Up and Down keep the screen column; rows, the status column,
// horizontal scrolling and a column block are laid out in screen cells.
#include <gtest/gtest.h>

#include "tests/screen/view_fixture.h"
#include "text/file_io.h"

using namespace std::string_literals;

namespace {

struct key {
    uint16_t word;
    uint16_t shift;
};
constexpr key HOME{0x4700, 0}, TAB{0x0F09, 0}, BS{0x0E08, 0}, DEL{0x5300, 0}, UP{0x4800, 0},
    DOWN{0x5000, 0}, LEFT{0x4B00, 0}, RIGHT{0x4D00, 0}, END{0x4F00, 0}, C_T{0x1414, CTRL_SHIFT},
    C_R{0x1312, CTRL_SHIFT};
constexpr key ch(char c) {
    return {static_cast<uint16_t>(0x1000 | static_cast<unsigned char>(c)), 0};
}
// A character as the key decoder hands it over: one key per UTF-8 byte.
std::vector<key> typed(const std::string &s) {
    std::vector<key> k;
    for (unsigned char c : s) k.push_back({c, 0});
    return k;
}

const std::string E = "\xC3\xA9";      // é: two bytes, one cell
const std::string J = "\xE6\x97\xA5";  // 日: three bytes, two cells
const std::string ACUTE = "\xCC\x81";  // combining acute accent

enum : int { OVERWRITE = 1 };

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

class Utf8Editing : public ViewFixture {
  protected:
    view *setup_view(const std::vector<std::string> &text, uint32_t row, int col, int opts) {
        view *v = open_view(text);
        v->tab_size = 4;
        if (opts & OVERWRITE) v->flags &= ~VIEW_INSERT;
        *cursor_mark() = {row, static_cast<int16_t>(col)};
        return v;
    }
    void press(const std::vector<key> &ks) {
        for (key k : ks) keys({k.word}, k.shift);
    }
};

TEST_F(Utf8Editing, EditKeysTakeWholeCharacters) {
    const std::vector<edit_case> cases = {
        {"Backspace after é", {"a" + E + "b"}, 0, 3, 0, {BS}, {"ab"}, 0, 1},
        {"Backspace after 日", {"a" + J + "b"}, 0, 4, 0, {BS}, {"ab"}, 0, 1},
        {"Backspace after a tab", {"a\tb"}, 0, 2, 0, {BS}, {"ab"}, 0, 1},
        {"Backspace after e and its mark", {"e" + ACUTE + "x"}, 0, 3, 0, {BS}, {"x"}, 0, 0},
        {"Backspace past the end only moves", {J}, 0, 5, 0, {BS}, {J}, 0, 4},
        {"Del on é", {"a" + E + "b"}, 0, 1, 0, {DEL}, {"ab"}, 0, 1},
        {"Del on 日", {"a" + J + "b"}, 0, 1, 0, {DEL}, {"ab"}, 0, 1},
        {"Del on a tab", {"a\tb"}, 0, 1, 0, {DEL}, {"ab"}, 0, 1},
        {"Del on e and its mark", {"e" + ACUTE + "x"}, 0, 0, 0, {DEL}, {"x"}, 0, 0},
        {"typing é inserts its bytes", {"ab"}, 0, 1, 0, typed(E), {"a" + E + "b"}, 0, 3},
        {"typing 日 inserts its bytes", {"ab"}, 0, 1, 0, typed(J), {"a" + J + "b"}, 0, 4},
        {"typing é over 日", {"a" + J + "b"}, 0, 1, OVERWRITE, typed(E), {"a" + E + "b"}, 0, 3},
        {"typing 日 over é", {"a" + E + "b"}, 0, 1, OVERWRITE, typed(J), {"a" + J + "b"}, 0, 4},
        {"typing x over 日", {"a" + J + "b"}, 0, 1, OVERWRITE, {ch('x')}, {"axb"}, 0, 2},
        {"typing 日 over a tab", {"a\tb"}, 0, 1, OVERWRITE, typed(J), {"a" + J + "b"}, 0, 4},
        {"typing 日 past the end pads", {"a"}, 0, 2, OVERWRITE, typed(J), {"a " + J}, 0, 5},
        {"a broken sequence goes in as typed",
         {""},
         0,
         0,
         0,
         {{0xC3, 0}, ch('x')},
         {"\xC3x"},
         0,
         2},
        {"Ctrl-T deletes é alone", {"foo " + E}, 0, 6, 0, {C_T}, {"foo "}, 0, 4},
        {"Ctrl-T eats a tab then the word", {"foo\t"}, 0, 4, 0, {C_T}, {""}, 0, 0},
        {"Ctrl-R deletes « alone", {"\xC2\xAB" "x"}, 0, 0, 0, {C_R}, {"x"}, 0, 0},
        {"Tab inserts spaces to the stop after 日", {J + "x"}, 0, 3, 0, {TAB}, {J + "  x"}, 0, 5},
    };
    for (const edit_case &c : cases) {
        setup_view(c.text, c.row, c.col, c.opts);
        cur_view()->flags |= VIEW_USE_TABS;
        press(c.keys);
        EXPECT_EQ(lines(), c.want) << c.what;
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_col)) << c.what;
    }
}

// Grapheme clusters from the Unicode tables are one step and one Backspace; words are letters
// and marks of any script, so a word move never stops inside one.
TEST_F(Utf8Editing, ClustersAndWordsOfEveryScript) {
    const std::string KI = "\xE0\xA4\x95\xE0\xA4\xBF";               // कि: ka + vowel sign i
    const std::string GAK = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8";  // 각 as three jamo
    const std::string THUMB = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";   // 👍 + skin tone
    const std::string FAMILY =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string FLAG = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // DE
    const std::string I_DIAERESIS = "\xC3\xAF";
    const key C_RIGHT{0x7400, CTRL_SHIFT}, C_LEFT{0x7300, CTRL_SHIFT};
    const std::vector<edit_case> cases = {
        {"Backspace after a vowel sign", {"a" + KI}, 0, 7, 0, {BS}, {"a"}, 0, 1},
        {"Backspace after three jamo", {"a" + GAK}, 0, 10, 0, {BS}, {"a"}, 0, 1},
        {"Backspace after a skin tone", {THUMB + "x"}, 0, 8, 0, {BS}, {"x"}, 0, 0},
        {"Backspace after a family", {"a" + FAMILY}, 0, 19, 0, {BS}, {"a"}, 0, 1},
        {"Backspace after a flag", {FLAG + FLAG}, 0, 16, 0, {BS}, {FLAG}, 0, 8},
        {"Right over a family", {FAMILY + "b"}, 0, 0, 0, {RIGHT}, {FAMILY + "b"}, 0, 18},
        {"Right over a flag", {FLAG + "b"}, 0, 0, 0, {RIGHT}, {FLAG + "b"}, 0, 8},
        {"Left over three jamo", {GAK}, 0, 9, 0, {LEFT}, {GAK}, 0, 0},
        {"Ctrl-Right over na\u00efve", {"na" + I_DIAERESIS + "ve x"}, 0, 0, 0, {C_RIGHT},
         {"na" + I_DIAERESIS + "ve x"}, 0, 7},
        {"Ctrl-Left over caf\u00e9", {"x caf" + E}, 0, 7, 0, {C_LEFT}, {"x caf" + E}, 0, 2},
        {"Ctrl-Right over a vowel sign", {KI + KI + " y"}, 0, 0, 0, {C_RIGHT}, {KI + KI + " y"},
         0, 13},
    };
    for (const edit_case &c : cases) {
        setup_view(c.text, c.row, c.col, c.opts);
        press(c.keys);
        EXPECT_EQ(lines(), c.want) << c.what;
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_col)) << c.what;
    }
}

// Ctrl-R and Ctrl-T take words by the word motion's rule (letters and marks of any script) and
// delete whole characters, so no half of a UTF-8 sequence is ever left; ASCII is as it was.
TEST_F(Utf8Editing, WordDeletesTakeWholeWordsOfEveryScript) {
    const std::string CAFE = "caf" + E, NAIVE = "na\xC3\xAFve", HON = "\xE6\x9C\xAC";  // 本
    const std::string THUMB = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // 👍 + skin tone
    const std::string NAIVE_MARK = "nai\xCC\x88ve";                  // i + combining diaeresis
    const std::string LQ = "\xC2\xAB";                                 // «
    const std::vector<edit_case> cases = {
        {"Ctrl-R at the start of café latte", {CAFE + " latte"}, 0, 0, 0, {C_R}, {"latte"}, 0, 0},
        {"Ctrl-T after é日本", {"x " + E + J + HON}, 0, 10, 0, {C_T}, {"x "}, 0, 2},
        {"Ctrl-R over naïve", {NAIVE + " x"}, 0, 0, 0, {C_R}, {"x"}, 0, 0},
        {"Ctrl-T after naïve with a combining mark", {"x " + NAIVE_MARK}, 0, 9, 0, {C_T}, {"x "},
         0, 2},
        {"Ctrl-R from inside café", {CAFE + "s x"}, 0, 3, 0, {C_R}, {"cafx"}, 0, 3},
        {"Ctrl-T stops at « before café", {LQ + CAFE}, 0, 7, 0, {C_T}, {LQ}, 0, 2},
        {"Ctrl-R on an emoji with a skin tone takes the cluster", {THUMB + "ab"}, 0, 0, 0, {C_R},
         {"ab"}, 0, 0},
        {"Ctrl-T after an emoji with a skin tone takes the cluster", {"a" + THUMB}, 0, 9, 0, {C_T},
         {"a"}, 0, 1},
        {"Ctrl-T over spaces then 日本", {"." + J + HON + "  "}, 0, 9, 0, {C_T}, {"."}, 0, 1},
        {"Ctrl-R on a broken byte takes that byte", {"\xC3x y"}, 0, 0, 0, {C_R}, {"x y"}, 0, 0},
        // ASCII, as before: a word and the blanks after it; punctuation alone; line joins.
        {"Ctrl-R on foo  bar", {"foo  bar"}, 0, 0, 0, {C_R}, {"bar"}, 0, 0},
        {"Ctrl-R on a blank eats the blanks", {"a  b"}, 0, 1, 0, {C_R}, {"ab"}, 0, 1},
        {"Ctrl-R on punctuation", {".foo"}, 0, 0, 0, {C_R}, {"foo"}, 0, 0},
        {"Ctrl-R at the end joins", {"ab", "cd"}, 0, 2, 0, {C_R}, {"abcd"}, 0, 2},
        {"Ctrl-T after bar", {"foo bar"}, 0, 7, 0, {C_T}, {"foo "}, 0, 4},
        {"Ctrl-T after a_1 stops at the dot", {"x.a_1"}, 0, 5, 0, {C_T}, {"x."}, 0, 2},
        {"Ctrl-T at column 0 joins", {"ab", "cd"}, 1, 0, 0, {C_T}, {"abcd"}, 0, 2},
    };
    for (const edit_case &c : cases) {
        setup_view(c.text, c.row, c.col, c.opts);
        press(c.keys);
        EXPECT_EQ(lines(), c.want) << c.what;
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_col)) << c.what;
    }
}

TEST_F(Utf8Editing, MoveKeysStepOverCharactersAndKeepTheScreenColumn) {
    const std::vector<edit_case> cases = {
        {"Right over é", {"a" + E + "b"}, 0, 1, 0, {RIGHT}, {}, 0, 3},
        {"Right over 日", {"a" + J + "b"}, 0, 1, 0, {RIGHT}, {}, 0, 4},
        {"Right over a tab", {"a\tb"}, 0, 1, 0, {RIGHT}, {}, 0, 2},
        {"Right past the end, one column", {J}, 0, 3, 0, {RIGHT}, {}, 0, 4},
        {"Left over 日", {"a" + J + "b"}, 0, 4, 0, {LEFT}, {}, 0, 1},
        {"Left over e and its mark", {"ae" + ACUTE}, 0, 4, 0, {LEFT}, {}, 0, 1},
        {"Up lands under the same cell", {"abcdef", J + J + J}, 1, 6, 0, {UP}, {}, 0, 4},
        {"Down lands under the same cell", {"abcdef", J + J + J}, 0, 4, 0, {DOWN}, {}, 1, 6},
        {"Down onto half of 日 and on keeps the column",
         {"abc", J + J, "abc"},
         0,
         1,
         0,
         {DOWN, DOWN},
         {},
         2,
         1},
        {"Down through a tab keeps the column",
         {"abcdefgh", "\tx", "abcdefgh"},
         0,
         2,
         0,
         {DOWN, DOWN},
         {},
         2,
         2},
        {"Up from after a tab", {"abcdefgh", "\tx"}, 1, 1, 0, {UP}, {}, 0, 4},
        {"Up past the end of a wide line", {"ab", J + "x"}, 1, 4, 0, {UP}, {}, 0, 3},
        {"Home stops after tab indentation", {"\t\tfoo"}, 0, 5, 0, {HOME}, {}, 0, 2},
    };
    for (const edit_case &c : cases) {
        setup_view(c.text, c.row, c.col, c.opts);
        press(c.keys);
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_col)) << c.what;
        EXPECT_EQ(lines(), c.text) << c.what;
    }
}

TEST_F(Utf8Editing, TabTypesATabOnlyInAFileThatHeldTabs) {
    view *v = setup_view({"all:", "x"}, 1, 0, 0);
    press({TAB});
    EXPECT_EQ(lines()[1], "    x");  // to the end of the word above, in spaces
    sheet_at(v->sheet_h)->flags |= SHEET_HELD_TABS;
    *cursor_mark() = {1, 0};
    press({TAB});
    EXPECT_EQ(lines()[1], "\t    x");
    // Enter after a recipe line copies its tab indentation.
    press({END, {0x1C0D, 0}, ch('y')});
    EXPECT_EQ(lines()[2], "\t    y");
}

TEST_F(Utf8Editing, RowsAndTheStatusColumnAreInScreenCells) {
    // a é tab(2-3) 日(4-5) 0x80(6)
    setup_view({"a" + E + "\t" + J + "\x80"}, 0, 7, 0);
    settle();
    // The lone byte 0x80 shows as its code-page-437 glyph, Ç.
    EXPECT_EQ(screen_codes(1, 1, 8), U"a\u00E9  \u65E5\0\u00C7 "s);
    std::string status = screen_row(24);
    EXPECT_EQ(status.substr(2 + STATUS_COL_C, 3), "C7 ");
}

TEST_F(Utf8Editing, CharactersBeyondCodePage437ShowAsThemselves) {
    // x 日(2 cells) 本(2 cells) blank 5 €
    setup_view({"x" + J + "\xE6\x9C\xAC 5\xE2\x82\xAC"}, 0, 0, 0);
    settle();
    EXPECT_EQ(screen_codes(1, 1, 8), U"x\u65E5\0\u672C\0 5\u20AC"s);
    // Typing before them moves them along whole.
    press({ch('y')});
    EXPECT_EQ(screen_codes(1, 1, 9), U"yx\u65E5\0\u672C\0 5\u20AC"s);
}

TEST_F(Utf8Editing, ACharacterAndItsMarksShowInOneCellAndMoveAsOne) {
    // c a f e+acute blank x: the e and its mark are one character in one cell.
    setup_view({"cafe" + ACUTE + " x"}, 0, 3, 0);
    settle();
    EXPECT_EQ(con_mem_text(1, 4), "e" + ACUTE);
    EXPECT_EQ(con_mem_code(1, 4), 'e');
    EXPECT_EQ(con_mem_text(1, 5), " ");
    EXPECT_EQ(con_mem_text(1, 6), "x");
    press({RIGHT});
    EXPECT_EQ(cursor(), std::make_pair(0u, 6));
    settle();
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_C, 3), "C5 ");
    press({LEFT});
    EXPECT_EQ(cursor(), std::make_pair(0u, 3));
    // Typing in front of it moves it along whole; another mark is another cluster.
    press({HOME, ch('y')});
    *cursor_mark() = {0, 8};
    press(typed("\xCC\x80"));
    settle();
    EXPECT_EQ(lines(), std::vector<std::string>{"ycafe" + ACUTE + " \xCC\x80x"});
    EXPECT_EQ(con_mem_text(1, 5), "e" + ACUTE);
    EXPECT_EQ(con_mem_text(1, 6), " \xCC\x80");
}

TEST_F(Utf8Editing, ScrollingSidewaysCountsScreenColumns) {
    std::string wide;
    for (int i = 0; i < 100; i++) wide += J;  // 300 bytes, 200 cells
    view *v = setup_view({wide}, 0, 0, 0);
    press({END});
    EXPECT_EQ(cursor().second, 300);
    EXPECT_EQ(v->left, 200 - v->cols + 1);
    // Column 123 is the right half of a 日: blank; then whole characters.
    EXPECT_EQ(screen_codes(1, 1, 3), v->left % 2 ? U" \u65E5\0"s : U"\u65E5\0\u65E5"s);
}

TEST_F(Utf8Editing, ColumnBlockCoversScreenColumnsThroughTabsAndWideCharacters) {
    // Tab size 4. Row 0: a, tab(1-3), b. Row 1: 日(0-1), 日(2-3), x(4).
    view *v = setup_view({"a\tb", J + J + "x"}, 0, 0, 0);
    sheet *s = view_sheet(v);
    v->m1 = static_cast<int16_t>(mark_new(s));
    v->m2 = static_cast<int16_t>(mark_new(s));
    *mark_at(s, v->m1) = {0, 1};  // the tab: column 1
    *mark_at(s, v->m2) = {1, 6};  // x: column 4
    v->mode = BLOCK_COLUMNS;
    v->block_state = block_active;
    view_show_block(v, 1, 0, v->rows - 1);
    settle();
    // The block is columns 1 to 3: the tab's span on row 0; on row 1 the first 日, whose right
    // half is in those columns, is in the block whole, with the second 日.
    uint8_t text = v->colours[VIEW_COL_TEXT], block = v->colours[VIEW_COL_BLOCK];
    for (int r = 1; r <= 2; r++) {
        EXPECT_EQ(screen_attr(r, 1), r == 1 ? text : block) << r;
        for (int c = 2; c <= 4; c++) EXPECT_EQ(screen_attr(r, c), block) << r << " " << c;
        EXPECT_EQ(screen_attr(r, 5), text) << r;
    }
}

}  // namespace

namespace {

TEST_F(Utf8Editing, ALineOfTabsWiderThanTheLeftColumnReachesStaysSound) {
    // 8000 tabs of size 8: 64,000 screen columns, beyond a 16-bit left column.
    view *v = setup_view({std::string(8000, '\t') + "x"}, 0, 0, 0);
    v->tab_size = 8;
    press({END});
    EXPECT_EQ(cursor().second, 8001);
    EXPECT_GT(v->left, 0);
    press({HOME, HOME});  // to the x after the tabs, then to the start: the view follows
    EXPECT_EQ(v->left, 0);
}

}  // namespace

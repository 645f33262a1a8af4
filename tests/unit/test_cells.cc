// Screen cells of a line: which byte each screen column shows for UTF-8 text, wide characters,
// joined marks, every kind of malformed sequence and tabs; the way back from columns to bytes
// for column blocks; stepping over characters; and the glyphs a row is drawn with.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/cells.h"

namespace {

const unsigned char *u(const std::string &s) {
    return reinterpret_cast<const unsigned char *>(s.data());
}
int n(const std::string &s) {
    return static_cast<int>(s.size());
}

// The byte index shown in each screen column of the line's text.
std::vector<int> cell_bytes(const std::string &s, int tab) {
    std::vector<int> out;
    int end = cells_col(u(s), n(s), n(s), tab);
    for (int c = 0; c < end; c++) out.push_back(cells_byte(u(s), n(s), c, tab));
    return out;
}

struct mapping_case {
    const char *name;
    std::string text;
    int tab;
    std::vector<int> cells;  // byte index of each cell
};

class CellsTest : public ::testing::Test {
  protected:
    void SetUp() override { cells_set_utf8(1); }
    void TearDown() override { cells_set_utf8(1); }
};

TEST_F(CellsTest, EachCellShowsTheByteOfItsCharacter) {
    const std::vector<mapping_case> cases = {
        {"ascii", "abc", 8, {0, 1, 2}},
        {"two-byte", "a\xC3\xA9z", 8, {0, 1, 3}},                // aéz
        {"three-byte narrow", "\xE2\x82\xAC!", 8, {0, 3}},       // €!
        {"three-byte wide", "\xE6\x97\xA5x", 8, {0, 0, 3}},      // 日x
        {"four-byte emoji", "\xF0\x9F\x98\x80.", 8, {0, 0, 4}},  // 😀.
        {"four-byte narrow", "\xF0\x90\x8D\x88", 8, {0}},        // 𐍈 (Gothic)
        {"combining mark", "e\xCC\x81x", 8, {0, 3}},             // e + U+0301, x
        {"marks after wide", "\xE6\x97\xA5\xCC\x81\xCC\x82", 8, {0, 0}},
        {"mark at line start",
         "\xCC\x81"
         "a",
         8,
         {0, 2}},
        {"lone continuation", "\x80\xBF", 8, {0, 1}},
        {"truncated 3-byte", "\xE6\x97", 8, {0, 1}},
        {"truncated then ascii", "\xE6\x97z", 8, {0, 1, 2}},
        {"overlong 2-byte", "\xC0\xAF", 8, {0, 1}},
        {"overlong 3-byte", "\xE0\x80\xAF", 8, {0, 1, 2}},
        {"overlong 4-byte", "\xF0\x80\x80\xAF", 8, {0, 1, 2, 3}},
        {"surrogate", "\xED\xA0\x80", 8, {0, 1, 2}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 8, {0, 1, 2, 3}},
        {"byte FF",
         "\xFF"
         "a",
         8,
         {0, 1}},
        {"C0 and DEL", std::string("\x01\x00\x7F", 3), 8, {0, 1, 2}},
        {"C1 control", "\xC2\x85", 8, {0, 1}},
        {"tab at 0 size 8", "\tx", 8, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"tab after wide", "\xE6\x97\xA5\tx", 4, {0, 0, 3, 3, 4}},
        {"tab size 1", "a\t\tb", 1, {0, 1, 2, 3}},
        {"tab size 0 works as 1", "\t\t", 0, {0, 1}},
        {"tab size -3 works as 1", "\ta", -3, {0, 1}},
    };
    for (const auto &c : cases) EXPECT_EQ(cell_bytes(c.text, c.tab), c.cells) << c.name;
}

TEST_F(CellsTest, TabReachesTheNextStopFromEveryColumn) {
    for (int tab : {4, 8}) {
        for (int before = 0; before < 2 * tab; before++) {
            std::string s(before, 'x');
            s += "\ty";
            int stop = (before / tab + 1) * tab;
            EXPECT_EQ(cells_col(u(s), n(s), before + 1, tab), stop) << tab << " " << before;
            EXPECT_EQ(cells_char(u(s), n(s), before, before, tab).width, stop - before);
            // Every column of the span leads back to the tab, and says where the tab starts.
            for (int c = before; c < stop; c++) {
                int start = -1;
                EXPECT_EQ(cells_byte(u(s), n(s), c, tab, &start), before);
                EXPECT_EQ(start, before);
            }
        }
    }
}

TEST_F(CellsTest, ColumnsPastTheEndAreOneBytePerColumn) {
    std::string s = "\xE6\x97\xA5";  // 日: two columns, three bytes
    EXPECT_EQ(cells_col(u(s), n(s), 3, 8), 2);
    EXPECT_EQ(cells_col(u(s), n(s), 5, 8), 4);
    EXPECT_EQ(cells_byte(u(s), n(s), 2, 8), 3);
    EXPECT_EQ(cells_byte(u(s), n(s), 6, 8), 7);
    // A byte inside a character stands in that character's column.
    EXPECT_EQ(cells_col(u(s), n(s), 2, 8), 0);
}

TEST_F(CellsTest, NextAndPrevStepOverWholeCharacters) {
    std::string s = "a\xC3\xA9\xE6\x97\xA5\te\xCC\x81\x80";  // a é 日 tab e+mark lone-byte
    std::vector<int> starts = {0, 1, 3, 6, 7, 10, 11};
    for (size_t i = 0; i + 1 < starts.size(); i++) {
        EXPECT_EQ(cells_next(u(s), n(s), starts[i]), starts[i + 1]);
        EXPECT_EQ(cells_prev(u(s), n(s), starts[i + 1]), starts[i]);
    }
    EXPECT_EQ(cells_next(u(s), n(s), 11), 12);
    EXPECT_EQ(cells_next(u(s), n(s), 12), 13);  // past the end: one byte a step
    EXPECT_EQ(cells_prev(u(s), n(s), 13), 12);
    EXPECT_EQ(cells_prev(u(s), n(s), 0), 0);
    // From inside a character: forward to the next one, back to its own start.
    EXPECT_EQ(cells_next(u(s), n(s), 4), 6);
    EXPECT_EQ(cells_prev(u(s), n(s), 4), 3);
}

TEST_F(CellsTest, ColumnRangeNeverSplitsACharacter) {
    // Columns: a=0, 日=1-2, tab=3 (to 4), b=4; tab size 4.
    std::string s = "a\xE6\x97\xA5\tb";
    struct range_case {
        int from, to;
        cells_span want;
    };
    const std::vector<range_case> cases = {
        {0, 1, {0, 1, 0, 1}},  // just a
        {1, 3, {1, 4, 1, 3}},  // exactly 日
        {2, 3, {1, 4, 1, 3}},  // its right half: the whole character
        {0, 2, {0, 4, 0, 3}},  // its left half: the whole character
        {3, 4, {4, 5, 3, 4}},  // the tab
        {2, 5, {1, 6, 1, 5}},  // half of 日, the tab, b
        {5, 7, {6, 8, 5, 7}},  // past the end: padding bytes
        {2, 2, {1, 1, 1, 1}},  // empty
    };
    for (const auto &c : cases) {
        cells_span r = cells_range(u(s), n(s), c.from, c.to, 4);
        EXPECT_EQ(r.byte_from, c.want.byte_from) << c.from << "-" << c.to;
        EXPECT_EQ(r.byte_to, c.want.byte_to) << c.from << "-" << c.to;
        EXPECT_EQ(r.col_from, c.want.col_from) << c.from << "-" << c.to;
        EXPECT_EQ(r.col_to, c.want.col_to) << c.from << "-" << c.to;
    }
    // Inside a tab's span the range widens to the tab's first column.
    std::string t = "\tx";
    cells_span r = cells_range(u(t), n(t), 3, 9, 8);
    EXPECT_EQ(r.byte_from, 0);
    EXPECT_EQ(r.col_from, 0);
    EXPECT_EQ(r.byte_to, 2);
    EXPECT_EQ(r.col_to, 9);
}

TEST_F(CellsTest, RenderShowsGlyphsFromTheLeftColumn) {
    // a é 日 € tab(to 8) lone 0x80 control 0x01
    std::string s = "a\xC3\xA9\xE6\x97\xA5\xE2\x82\xAC\t\x80\x01";
    std::vector<con_cell> row(12, 0x7777);
    int covered = cells_render(u(s), n(s), 0, 12, 8, 0x1700, row.data());
    EXPECT_EQ(covered, 10);
    // é has a glyph of code page 437 (0x82), 日 and € are code points, 日 in two cells.
    const con_cell ji = cell_of_code(0x17, 0x65E5, CELL_WIDE), euro = cell_of_code(0x17, 0x20AC);
    std::vector<con_cell> want = {0x1761, 0x1782, ji,     ji ^ CELL_WIDE ^ CELL_TAIL,
                                  euro,   0x1720, 0x1720, 0x1720,
                                  0x1780, 0x1701, 0x7777, 0x7777};
    EXPECT_EQ(row, want);
    EXPECT_EQ(cell_code_bits(ji), 0x65E5u);
    EXPECT_EQ(cell_code_point(euro), 0x20ACu);
    EXPECT_EQ(cell_code_point(0x1782), 0xE9u);
    EXPECT_EQ(cell_attr(euro), 0x17);
    // Scrolled to column 3: the cut wide character's visible half is blank.
    std::vector<con_cell> part(3, 0);
    EXPECT_EQ(cells_render(u(s), n(s), 3, 3, 8, 0x1700, part.data()), 3);
    EXPECT_EQ(part, (std::vector<con_cell>{0x1720, euro, 0x1720}));
    // A wide character that does not fit at the right edge leaves a blank.
    std::vector<con_cell> edge(3, 0);
    cells_render(u(s), n(s), 0, 3, 8, 0x1700, edge.data());
    EXPECT_EQ(edge, (std::vector<con_cell>{0x1761, 0x1782, 0x1720}));
}

// The text a rendered cell sends: a cluster's whole text, else the code point.
std::string cell_text(con_cell c) {
    int len = 0;
    if (const char *t = cell_is_cluster(c) ? cell_cluster_text(cell_code_bits(c), &len) : nullptr)
        return std::string(t, static_cast<size_t>(len));
    uint32_t cp = cell_code_point(c);
    return cp < 0x80 ? std::string(1, static_cast<char>(cp)) : "U+" + std::to_string(cp);
}

TEST_F(CellsTest, JoinedMarksShowInTheCellOfTheirCharacter) {
    struct {
        const char *what;
        std::string text;
        std::vector<std::string> cells;  // what each cell sends
    } cases[] = {
        {"e and an acute accent", "e\xCC\x81x", {"e\xCC\x81", "x"}},
        {"two marks", "a\xCC\x81\xCC\xA3", {"a\xCC\x81\xCC\xA3"}},
        {"a mark on a letter beyond code page 437", "\xC5\x8D\xCC\x81", {"\xC5\x8D\xCC\x81"}},
        {"a mark alone at the start stands on a blank",
         "\xCC\x81"
         "a",
         {" \xCC\x81", "a"}},
        {"a mark after a tab stands on a blank", "\t\xCC\x81", {" ", " ", " ", " ", " \xCC\x81"}},
        {"a zero-width space joins but is not sent",
         "a\xE2\x80\x8B"
         "b",
         {"a", "b"}},
        {"a byte order mark alone shows the missing glyph",
         "\xEF\xBB\xBF"
         "a",
         {"U+" + std::to_string(0x25A0), "a"}},
    };
    for (const auto &k : cases) {
        std::vector<con_cell> row(k.cells.size() + 1, 0x0777);
        int covered = cells_render(u(k.text), n(k.text), 0, n(k.text) + 4, 4, 0x0700, row.data());
        EXPECT_EQ(covered, static_cast<int>(k.cells.size())) << k.what;
        for (size_t i = 0; i < k.cells.size(); i++)
            EXPECT_EQ(cell_text(row[i]), k.cells[i]) << k.what << " " << i;
    }
    // A wide character with a mark: both halves carry the cluster.
    std::string ji = "\xE6\x97\xA5\xCC\x81";
    con_cell row[2];
    cells_render(u(ji), n(ji), 0, 2, 8, 0x0700, row);
    EXPECT_EQ(row[0] & (CELL_WIDE | CELL_TAIL), CELL_WIDE);
    EXPECT_EQ(row[1], row[0] ^ CELL_WIDE ^ CELL_TAIL);
    EXPECT_EQ(cell_text(row[0]), ji);
    EXPECT_EQ(cell_code_point(row[0]), 0x65E5u);
}

// Widths and clusters come from the Unicode tables: each case is one cluster of `bytes` bytes
// covering `cells` cells, followed by an 'x' in its own cell.
TEST_F(CellsTest, ClustersOfEveryScript) {
    struct {
        const char *what;
        std::string cluster;
        int cells;
    } cases[] = {
        {"ASCII", "a", 1},
        {"precomposed e acute", "\xC3\xA9", 1},
        {"e with two accents", "e\xCC\x81\xCC\x82", 1},
        {"Devanagari ka with vowel sign i", "\xE0\xA4\x95\xE0\xA4\xBF", 2},
        {"Devanagari ka with candrabindu", "\xE0\xA4\x95\xE0\xA4\x81", 1},
        {"Bengali ka with nukta", "\xE0\xA6\x95\xE0\xA6\xBC", 1},
        {"Hangul syllable", "\xEA\xB0\x81", 2},
        {"Hangul as three jamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 2},
        {"CJK ideograph", "\xE6\x97\xA5", 2},
        {"CJK extension B", "\xF0\xA0\x80\x80", 2},
        {"emoji with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2},
        {"ZWJ family",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2},
        {"Unicode 15 emoji (shaking face)", "\xF0\x9F\xAB\xA8", 2},
        {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},
        {"NKo letter with tone mark", "\xDF\x8A\xDF\xAB", 1},
    };
    for (const auto &k : cases) {
        std::string t = k.cluster + "x";
        cell_char c = cells_char(u(t), n(t), 0, 0, 8);
        EXPECT_EQ(c.len, n(k.cluster)) << k.what;
        EXPECT_EQ(c.width, k.cells) << k.what;
        EXPECT_EQ(cells_next(u(t), n(t), 0), n(k.cluster)) << k.what;
        EXPECT_EQ(cells_prev(u(t), n(t), n(k.cluster)), 0) << k.what;
        EXPECT_EQ(cells_col(u(t), n(t), n(k.cluster), 8), k.cells) << k.what;
    }
}

TEST_F(CellsTest, WordCharactersForWholeWordSearch) {
    struct {
        uint32_t cp;
        int word;
    } code_cases[] = {
        {'a', 1},    {'Z', 1},   {'_', 1},     {'1', 0},    {' ', 0},    {0xE9, 1},  // é
        {0xDF, 1},   {0x436, 1}, {0x65E5, 1},  {0x301, 1},  {0xAA, 1},   {0xA0, 0},
        {0xAB, 0},   {0xD7, 0},  {0x20AC, 0},  {0x2014, 0}, {0x3001, 0}, {0x30FB, 0},
        {0xFF11, 0}, {0x663, 0}, {0x1F600, 0}, {0x200B, 0}, {0xFEFF, 0}, {0x85, 0},
    };
    for (const auto &k : code_cases)
        EXPECT_EQ(cells_code_is_word(k.cp), k.word) << std::hex << k.cp;
    // Over bytes: 'x' é(1-2) 日(3-5) e(6) mark(7-8) lone 0x80(9) '!'(10)
    std::string t =
        "x\xC3\xA9\xE6\x97\xA5"
        "e\xCC\x81\x80!";
    const int at[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    const int word_at[] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    const int before[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(at); i++) {
        EXPECT_EQ(cells_word_at(u(t), n(t), at[i]), word_at[i]) << "at " << at[i];
        EXPECT_EQ(cells_word_before(u(t), n(t), at[i]), before[i]) << "before " << at[i];
    }
    // Without UTF-8 every byte above 127 is a glyph of its own and ends a word.
    cells_set_utf8(0);
    EXPECT_EQ(cells_word_at(u(t), n(t), 1), 0);
    EXPECT_EQ(cells_word_before(u(t), n(t), 3), 0);
}

TEST_F(CellsTest, WithoutUtf8EveryByteIsOneCell) {
    cells_set_utf8(0);
    std::string s = "\xC3\xA9\xE6\x97\xA5";
    EXPECT_EQ(cell_bytes(s, 8), (std::vector<int>{0, 1, 2, 3, 4}));
    std::vector<con_cell> row(2, 0);
    cells_render(u(s), n(s), 0, 2, 8, 0x0700, row.data());
    EXPECT_EQ(row, (std::vector<con_cell>{0x07C3, 0x07A9}));
}

// Random lines mixing valid and broken UTF-8, marks and tabs: the walk forward, the walk back,
// columns and bytes must agree at every character, and drawing stays inside its cells.
TEST_F(CellsTest, MappingsAgreeOnRandomLines) {
    const std::vector<std::string> pieces = {
        "a",        "\t",   "\xC3\xA9",         "\xE6\x97\xA5", "\xCC\x81",
        "\x80",     "\xF0", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\x01",
        "\xE2\x82", " "};
    std::mt19937 rng(11);
    for (int round = 0; round < 300; round++) {
        std::string s;
        int parts = static_cast<int>(rng() % 30);
        for (int i = 0; i < parts; i++) s += pieces[rng() % pieces.size()];
        int tab = static_cast<int>(rng() % 9);
        std::vector<int> starts;
        for (int b = 0; b < n(s); b = cells_next(u(s), n(s), b)) starts.push_back(b);
        int col = 0;
        for (size_t k = 0; k < starts.size(); k++) {
            int b = starts[k];
            cell_char c = cells_char(u(s), n(s), b, col, tab);
            ASSERT_GE(c.width, 1) << round;
            ASSERT_EQ(b + c.len, k + 1 < starts.size() ? starts[k + 1] : n(s)) << round;
            ASSERT_EQ(cells_col(u(s), n(s), b, tab), col) << round;
            for (int w = 0; w < c.width; w++) {
                int start = -1;
                ASSERT_EQ(cells_byte(u(s), n(s), col + w, tab, &start), b) << round;
                ASSERT_EQ(start, col) << round;
            }
            if (k > 0) {
                ASSERT_EQ(cells_prev(u(s), n(s), b), starts[k - 1]) << round;
            }
            col += c.width;
        }
        ASSERT_EQ(cells_col(u(s), n(s), n(s), tab), col) << round;
        // Any window of columns: only its own cells are written.
        int left = static_cast<int>(rng() % (col + 2)), width = static_cast<int>(rng() % 12);
        std::vector<con_cell> row(width + 2, 0xBEEF);
        int covered = cells_render(u(s), n(s), left, width, tab, 0x0700, row.data() + 1);
        EXPECT_EQ(row.front(), 0xBEEF);
        EXPECT_EQ(row.back(), 0xBEEF);
        EXPECT_EQ(covered, std::max(0, std::min(col, left + width) - left)) << round;
        for (int i = 1; i <= covered; i++) EXPECT_EQ(row[i] & 0xFF00, 0x0700) << round;
    }
}

}  // namespace

// Regular-expression search through the engine on small sheets: a table of searches and
// replacements (groups, ^ and $, case, whole words, backwards, UTF-8, line ends, blocks, empty
// matches), the errors a pattern can give, and a queried replace-all undone in one step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_engine.h"
#include "search/search_regex.h"
#include "text/cells.h"
#include "text/sheet.h"
#include "text/undo.h"

namespace {

using text = std::vector<std::string>;

// Short names for the option bits keep the table rows narrow. run() always adds RX, so no row has
// to give it.
constexpr int RX = SEARCH_REGEX, IC = SEARCH_IGNORE_CASE, WW = SEARCH_WHOLE_WORDS;
constexpr int Q = SEARCH_QUERY, CONF = SEARCH_CONFINE;

// Shared by scripted_query and the tests, and cleared in SetUp. Each query takes the next scripted
// answer, and once the script is used up it answers QUERY_NO. The first run in
// ReplacementAcrossPiecesIsOneChangeOfOneLine relies on that.
std::vector<int> answers;
size_t next_answer = 0;
std::vector<std::string> asked;

// Records each offered replacement as "match>replacement", in the order asked, so a test can check
// which matches were queried. The match text is taken by its length, match_len.
int scripted_query(const search_query &q) {
    asked.emplace_back(std::string(q.match, q.match_len) + ">" + q.replacement);
    return next_answer < answers.size() ? answers[next_answer++] : QUERY_NO;
}

class SearchRegex : public ::testing::Test {
  protected:
    // Mark handles made by load(). run() puts cursor at the search start. After a successful
    // search, cursor holds the match start and found holds its end.
    int cursor = 0, found = 0;

    // Resets every module the engine touches, so CaseTable can call it again before each row and
    // start from an empty state.
    void SetUp() override {
        heap_reset();
        sheet_reset();
        undo_reset();
        search_engine_reset();
        regex_reset();
        // UTF-8 mode on, which the UTF-8 rows and the long-line tests run under.
        cells_set_utf8(1);
        answers.clear();
        asked.clear();
        next_answer = 0;
        search_hooks h;
        h.query = scripted_query;
        search_set_hooks(h);
    }
    // Resets undo before the sheet and the heap. CaseTable calls this itself after each row, and
    // gtest calls it once more at the end.
    void TearDown() override {
        undo_reset();
        sheet_reset();
        heap_reset();
    }
    // A new current sheet already has row 0, so only the rows after it are inserted before their
    // text is set. An ASSERT here ends only load(), not the test.
    void load(const text &lines) {
        ASSERT_NE(sheet_new_current(), 0u);
        for (size_t i = 0; i < lines.size(); i++) {
            if (i > 0) {
                ASSERT_EQ(line_insert_empty(static_cast<uint32_t>(i)), 1);
            }
            ASSERT_EQ(line_set_text(static_cast<uint32_t>(i), lines[i].data(),
                                    static_cast<int>(lines[i].size())),
                      1);
        }
        cursor = mark_new(cur_sheet());
        found = mark_new(cur_sheet());
    }
    // Reads the records as stored. A long line kept in pieces therefore gives one entry per piece;
    // whole_lines() joins them.
    text lines() const {
        text t;
        for (uint32_t i = 0; i < cur_sheet()->line_count; i++) {
            const line_rec *r = line_text(i);
            t.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return t;
    }
    // The count returned is that of search_run: 1 or 0 for a search, as the tests check. m1 and m2
    // default to empty marks and only bound the search when a CONF option is given.
    uint32_t run(const char *pat, const char *repl, mark at, int dir, int options, mark m1 = {},
                 mark m2 = {}) {
        *mark_at(cursor) = at;
        return search_run(pat, repl, cursor, found, m1, m2, dir, options | RX);
    }
    mark at(int m) const { return *mark_at(m); }
};

// One table row. A null replacement selects the search branch of the loop, and then start.row ==
// NONE.row means "expect no match".
struct rx_case {
    const char *name;
    text sheet;
    const char *pattern;
    const char *replacement;  // null: a plain search
    mark from;
    int dir, options;
    mark m1, m2;
    // A search: where the match starts and ends (row -1: not found). A replace: the text after
    // it and the number of replacements.
    mark start, end;
    text expect;
    uint32_t replaced;
};

// Only its row is compared, against start.row, to tell the "not found" rows apart.
constexpr mark NONE = {0xFFFFFFFF, -1};

TEST_F(SearchRegex, CaseTable) {
    // Worked rows: "empty matches advance" matches x* empty at columns 0, 1, 2 and 3, giving 4
    // replacements and "-a-b-c-". "replacement holding a match ends" replaces each a with aa and
    // goes on after the inserted text, so 3 replacements, not endless ones. "backwards: a match
    // must end by the cursor" starts at column 9 and expects "22" at 4..6, not a part of "333".
    // "Columns block" puts bc across the block edge at column 2.
    const rx_case cases[] = {
        {"groups swap",
         {"a=1, b=22"},
         "(\\w)=(\\d+)",
         "\\2=\\1",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"1=a, 22=b"},
         2},
        {"whole match, backslash and tab",
         {"x1 y2"},
         "[a-z]\\d",
         "<\\0\\\\\\t>",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"<x1\\\t> <y2\\\t>"},
         2},
        {"an unset group is empty",
         {"ab"},
         "a(x)?b",
         "[\\1]",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"[]"},
         1},
        {"^ at every line start",
         {"ab", "", "cd"},
         "^",
         "> ",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"> ab", "> ", "> cd"},
         3},
        {"$ at every line end",
         {"ab", "cd"},
         "$",
         ";",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"ab;", "cd;"},
         2},
        {"^ is not the search start",
         {"abab"},
         "^ab",
         nullptr,
         {0, 1},
         1,
         0,
         {},
         {},
         NONE,
         {},
         {},
         0},
        {"case folded", {"x FOO"}, "fo+", nullptr, {0, 0}, 1, IC, {}, {}, {0, 2}, {0, 5}, {}, 0},
        {"case kept", {"x FOO"}, "fo+", nullptr, {0, 0}, 1, 0, {}, {}, NONE, {}, {}, 0},
        {"whole words skip foo_ and xfoo",
         {"foo_ xfoo foo"},
         "fo+",
         nullptr,
         {0, 0},
         1,
         WW,
         {},
         {},
         {0, 10},
         {0, 13},
         {},
         0},
        {"backwards: last match before the cursor",
         {"a1 b22 c333"},
         "\\d+",
         nullptr,
         {0, 11},
         -1,
         0,
         {},
         {},
         {0, 8},
         {0, 11},
         {},
         0},
        {"backwards: a match must end by the cursor",
         {"a1 b22 c333"},
         "\\d+",
         nullptr,
         {0, 9},
         -1,
         0,
         {},
         {},
         {0, 4},
         {0, 6},
         {},
         0},
        {"backwards over rows",
         {"x12", "yy", "z"},
         "\\d",
         nullptr,
         {2, 0},
         -1,
         0,
         {},
         {},
         {1 - 1, 2},
         {0, 3},
         {},
         0},
        {"backwards replace",
         {"a1 b2", "c3"},
         "([a-z])(\\d)",
         "\\2\\1",
         {1, 2},
         -1,
         0,
         {},
         {},
         {},
         {},
         {"1a 2b", "3c"},
         3},
        {"UTF-8 characters", {"x ééé y"}, "é+", "E", {0, 0}, 1, 0, {}, {}, {}, {}, {"x E y"}, 1},
        {"UTF-8 letters are \\w",
         {"-- 日本語 --"},
         "\\w+",
         nullptr,
         {0, 0},
         1,
         0,
         {},
         {},
         {0, 3},
         {0, 12},
         {},
         0},
        {"UTF-8 case folding",
         {"ÉCOLE"},
         "école",
         nullptr,
         {0, 0},
         1,
         IC,
         {},
         {},
         {0, 0},
         {0, 6},
         {},
         0},
        {"empty matches advance", {"abc"}, "x*", "-", {0, 0}, 1, 0, {}, {}, {}, {}, {"-a-b-c-"}, 4},
        {"replacement holding a match ends",
         {"aaa"},
         "a",
         "aa",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"aaaaaa"},
         3},
        {"last character of the file",
         {"ab", "abc"},
         "c$",
         nullptr,
         {0, 0},
         1,
         0,
         {},
         {},
         {1, 2},
         {1, 3},
         {},
         0},
        {"a line end joins lines",
         {"a,", "b,", "c"},
         ",\\n",
         ", ",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"a, b, c"},
         2},
        {"a found line end spans the rows",
         {"ab", "cd"},
         "b\\nc",
         nullptr,
         {0, 0},
         1,
         0,
         {},
         {},
         {0, 1},
         {1, 1},
         {},
         0},
        {"\\n in a replacement splits",
         {"a;b;c"},
         ";",
         "\\n",
         {0, 0},
         1,
         0,
         {},
         {},
         {},
         {},
         {"a", "b", "c"},
         2},
        {"\\s does not take the line end",
         {"a ", "b"},
         "a\\s+b",
         nullptr,
         {0, 0},
         1,
         0,
         {},
         {},
         NONE,
         {},
         {},
         0},
        {"Stream block only",
         {"aaaaaaaa"},
         "a",
         "b",
         {0, 0},
         1,
         CONF | SEARCH_STREAM,
         {0, 2},
         {0, 5},
         {},
         {},
         {"aabbbaaa"},
         3},
        {"Columns block: no match across its edge",
         {"abcd", "abcd"},
         "bc",
         nullptr,
         {0, 0},
         1,
         CONF | SEARCH_COLUMNS,
         {0, 0},
         {1, 2},
         NONE,
         {},
         {},
         0},
        {"Lines block: rows outside stay",
         {"a", "a", "a"},
         "a",
         "b",
         {0, 0},
         1,
         CONF | SEARCH_LINES,
         {1, 0},
         {2, 0},
         {},
         {},
         {"a", "b", "a"},
         1},
    };
    // All rows run inside one test, so each row calls SetUp and TearDown itself. SCOPED_TRACE
    // names the row in any failure.
    for (const rx_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(c.sheet);
        uint32_t n = run(c.pattern, c.replacement, c.from, c.dir, c.options, c.m1, c.m2);
        // Every row expects the run to end cleanly, with no pattern error or runaway.
        EXPECT_EQ(search_engine().stop_reason, SEARCH_STOP_NONE);
        if (c.replacement) {
            EXPECT_EQ(lines(), c.expect);
            EXPECT_EQ(search_engine().replaced, c.replaced);
        } else if (c.start.row == NONE.row) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(at(cursor).row, c.from.row);
            EXPECT_EQ(at(cursor).col, c.from.col);
        } else {
            EXPECT_EQ(n, 1u);
            EXPECT_EQ(at(cursor).row, c.start.row);
            EXPECT_EQ(at(cursor).col, c.start.col);
            EXPECT_EQ(at(found).row, c.end.row);
            EXPECT_EQ(at(found).col, c.end.col);
        }
        TearDown();
    }
}

// "a(b" leaves a group unclosed. The offset 3 is the pattern's length, so the error is placed at
// its end.
TEST_F(SearchRegex, InvalidPatternSearchesNothingAndSaysWhy) {
    load({"a(b"});
    EXPECT_EQ(run("a(b", nullptr, {0, 0}, 1, 0), 0u);
    const search_engine_state &e = search_engine();
    EXPECT_EQ(e.stop_reason, SEARCH_STOP_BAD_PATTERN);
    EXPECT_NE(std::string(e.regex_reason).find("missing closing parenthesis"), std::string::npos)
        << e.regex_reason;
    EXPECT_EQ(e.regex_offset, 3);
}

// Replacing and finding alike: the row where the pattern ran away is where the run stops.
TEST_F(SearchRegex, RunawayPatternIsStoppedAndReported) {
    // With (a|aa)+$ each run of a's can be split in many ways, and $ fails at '!', so a
    // backtracking matcher tries ever more splits. Row 2, "aaa", would match, but the run must
    // stop at row 1 first.
    const std::string row = std::string(40, 'a') + "!";
    // Runs the same pattern once as a replace-all and once as a plain find. load() makes a fresh
    // sheet each time.
    for (const char *replacement : {"x", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(replacement ? "replace" : "find");
        load({"short", row, "aaa"});
        uint32_t n = run("(a|aa)+$", replacement, {0, 0}, 1, 0);
        const search_engine_state &e = search_engine();
        EXPECT_EQ(e.stop_reason, SEARCH_STOP_RUNAWAY);
        EXPECT_EQ(e.stop_row, 1u);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(lines(), (text{"short", row, "aaa"}));  // nothing past the stop was replaced
    }
}

// Yes, No, then All: the first and the last two replaced, the second kept; undo takes back the
// whole run at once.
TEST_F(SearchRegex, QueriedReplaceAllIsOneUndoStep) {
    // Three k-tokens get asked about, because the ALL answer at k3 replaces k4 without a query.
    // That gives the three entries in asked and 3 replacements.
    load({"k1 k2", "k3 k4"});
    undo_forget(cur_sheet());  // the loading is no step of its own
    answers = {QUERY_YES, QUERY_NO, QUERY_ALL};
    // Begin and end wrap the whole run, so all replacements fall in one undo step. The second undo
    // finds nothing before it.
    undo_step_begin(cur_sheet_handle(), cursor, UNDO_JOIN_NONE);
    run("k(\\d)", "v\\1", {0, 0}, 1, Q);
    undo_step_end();
    EXPECT_EQ(lines(), (text{"v1 k2", "v3 v4"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"k1>v1", "k2>v2", "k3>v3"}));
    EXPECT_EQ(search_engine().replaced, 3u);
    EXPECT_EQ(undo_undo(cur_sheet_handle(), cursor), UNDO_DONE);
    EXPECT_EQ(lines(), (text{"k1 k2", "k3 k4"}));
    EXPECT_EQ(undo_undo(cur_sheet_handle(), cursor), UNDO_NONE);
}

// ONCE replaces the current match and ends the run. CANCEL ends it with nothing replaced.
TEST_F(SearchRegex, OnceAndCancelStopTheRun) {
    load({"a a a"});
    answers = {QUERY_ONCE};
    run("a", "b", {0, 0}, 1, Q);
    EXPECT_EQ(lines(), (text{"b a a"}));
    answers = {QUERY_CANCEL};
    // The first run used up its single answer, so the script is restarted for the second.
    next_answer = 0;
    run("a", "b", {0, 0}, 1, Q);
    EXPECT_EQ(lines(), (text{"b a a"}));
}

// The first line is LINE_MAX_CHARS long. Replacing "ab" with "abcd" makes it two characters longer
// than a record, so it must go on in a continuation piece rather than stop with
// SEARCH_STOP_LINE_LONG. That gives three records.
TEST_F(SearchRegex, ALineThatPassesARecordGoesOnInAPiece) {
    const std::string x(LINE_MAX_CHARS - 2, 'x');
    load({x + "ab", "ab"});
    run("ab", "abcd", {0, 0}, 1, 0);
    EXPECT_NE(search_engine().stop_reason, SEARCH_STOP_LINE_LONG);
    EXPECT_EQ(search_engine().replaced, 2u);
    text t = lines();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(line_continues(line_text(0)));
    EXPECT_EQ(t[0] + t[1], x + "abcd");
    EXPECT_EQ(t[2], "abcd");
}

// Expansion uses the groups of the last regex_find on the same subject. b and e are byte offsets:
// "mail " puts the match at 5..13. An unknown escape such as \q and a lone trailing backslash are
// copied as they are.
TEST(RegexWrapper, ExpandsGroupsOfTheLastMatch) {
    cells_set_utf8(1);
    regex_error err;
    regex *rx = regex_compile("(\\w+)@(\\w+)", 0, &err);
    ASSERT_NE(rx, nullptr);
    const std::string s = "mail bob@host now";
    const auto *u = reinterpret_cast<const unsigned char *>(s.data());
    int b, e;
    ASSERT_EQ(regex_find(rx, u, static_cast<int>(s.size()), 0, 0, &b, &e), REGEX_MATCH);
    EXPECT_EQ(s.substr(b, e - b), "bob@host");
    std::string out;
    regex_expand(rx, u, "\\2 at \\1 \\q \\", &out);
    EXPECT_EQ(out, "host at bob \\q \\");
    regex_free(rx);
}

// Lines longer than a record are kept as pieces; a search sees the line whole, and a replacement
// across the boundary of two pieces is made as one change that keeps the line one line.
class SearchRegexLongLine : public SearchRegex {
  protected:
    // The sheet's lines as a file would hold them: pieces joined.
    text whole_lines() const {
        // carry holds the previous record's continuation flag, so a continued record's text is
        // appended to the entry before it.
        text t;
        bool carry = false;
        for (uint32_t i = 0; i < cur_sheet()->line_count; i++) {
            const line_rec *r = line_text(i);
            std::string piece(reinterpret_cast<const char *>(line_chars(r)), r->length);
            if (carry)
                t.back() += piece;
            else
                t.push_back(piece);
            carry = line_continues(r);
        }
        return t;
    }
    // Row `row` becomes a line of `len` x's in pieces, with "NEEDLE" across the first boundary;
    // answers the first piece's length.
    int long_line(uint32_t row, int len) {
        // Inserts len x's at the row start, expected to spill into continuation pieces. Then it
        // rewrites the last three characters of the first piece as NEE and the first three of the
        // second as DLE, so NEEDLE spans that boundary and ends at column 3 of row + 1.
        int m = mark_new(cur_sheet());
        *mark_at(m) = {row, 0};
        std::string xs(len, 'x');
        EXPECT_EQ(chars_insert_run(m, xs.data(), len), len);
        mark_free(m);
        const line_rec *first = line_text(row);
        EXPECT_TRUE(line_continues(first));
        int l0 = first->length, l1 = line_text(row + 1)->length;
        std::string a(l0 - 3, 'x'), b(l1 - 3, 'x');
        a += "NEE";
        b = "DLE" + b;
        line_set_text(row, a.data(), l0);
        line_set_text(row + 1, b.data(), l1);
        return l0;
    }
};

// Forward from {0,0}, the match runs from column l0-3 of row 0 to column 3 of row 1. Backwards
// from {1,200}, NEEDLE ends before the cursor. ^x is then found at column 0 of row 0, because row
// 1 is a continuation and not a line start.
TEST_F(SearchRegexLongLine, FoundAcrossPiecesBothWays) {
    load({"", "tail"});
    int l0 = long_line(0, 10000);
    EXPECT_EQ(run("NE+DLE", nullptr, {0, 0}, 1, 0), 1u);
    EXPECT_EQ(at(cursor).row, 0u);
    EXPECT_EQ(at(cursor).col, l0 - 3);
    EXPECT_EQ(at(found).row, 1u);
    EXPECT_EQ(at(found).col, 3);
    // Backwards from the end of the second piece, and from the cursor's middle piece.
    EXPECT_EQ(run("NEEDLE", nullptr, {1, 200}, -1, 0), 1u);
    EXPECT_EQ(at(cursor).col, l0 - 3);
    EXPECT_EQ(run("^x", nullptr, {1, 200}, -1, 0), 1u);
    EXPECT_EQ(at(cursor).row, 0u) << "^ is the line's start, not the piece's";
    EXPECT_EQ(at(cursor).col, 0);
}

// expect is built from the joined line before any change. The first queried run gets no scripted
// answer, so it is answered No.
TEST_F(SearchRegexLongLine, ReplacementAcrossPiecesIsOneChangeOfOneLine) {
    load({"", "tail"});
    const int l0 = long_line(0, 10000);
    std::string expect = whole_lines()[0];
    expect.replace(expect.find("NEEDLE"), 6, "<D>");
    undo_forget(cur_sheet());
    undo_step_begin(cur_sheet_handle(), cursor, UNDO_JOIN_NONE);
    // With Q each match is replaced on its own, which is the path that must join the two pieces'
    // change into one.
    run("NEE(D)LE", "<\\1>", {0, 0}, 1, Q);  // queried: made match by match
    undo_step_end();
    EXPECT_EQ(search_engine().replaced, 0u) << "the query answered No";
    answers = {QUERY_YES};
    next_answer = 0;
    undo_step_begin(cur_sheet_handle(), cursor, UNDO_JOIN_NONE);
    run("NEE(D)LE", "<\\1>", {0, 0}, 1, Q);
    undo_step_end();
    EXPECT_EQ(search_engine().replaced, 1u);
    EXPECT_EQ(whole_lines(), (text{expect, "tail"}));
    EXPECT_EQ(undo_undo(cur_sheet_handle(), cursor), UNDO_DONE);
    // After the undo, NEEDLE is back at l0-3 of the joined line and the sheet still has two lines.
    EXPECT_EQ(whole_lines()[0].find("NEEDLE"), static_cast<size_t>(l0 - 3));
    EXPECT_EQ(whole_lines().size(), 2u);
}

// Joining onto a long line keeps its pieces one line: the line end goes, no other comes.
TEST_F(SearchRegexLongLine, JoiningOntoALongLineKeepsItWhole) {
    // The long line replaces row 1, which was empty. ",\n" matches only at the ends of "a," and
    // "b,", so the long line is joined onto row 0 and "tail" onto "b,".
    load({"a,", "", "b,", "tail"});
    long_line(1, 9000);
    const std::string middle = whole_lines()[1];
    run(",\\n", " ", {0, 0}, 1, 0);
    const text after = whole_lines();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0] == "a " + middle) << "the long line, joined, is one line";
    EXPECT_EQ(after[1], "b tail");
}

// The literal search on a sheet with a long line finds and replaces across its pieces too, the text
// taken as it is (no pattern characters, a backslash in the replacement stays one).
TEST_F(SearchRegexLongLine, LiteralTextAcrossPieces) {
    // No RX here, so the search is literal. Row 1 holds ".E\E", whose dot and backslash would be
    // pattern characters in a regular expression.
    load({"", "x.E\\E"});
    const int l0 = long_line(0, 10000);
    *mark_at(cursor) = {0, 0};
    EXPECT_EQ(search_run("NEEDLE", nullptr, cursor, found, {}, {}, 1, 0), 1u);
    EXPECT_EQ(at(cursor).col, l0 - 3);
    EXPECT_EQ(at(found).row, 1u);
    *mark_at(cursor) = {0, 0};
    // IC makes "needle" find NEEDLE. The replacement "a\1" is inserted as written, between the x's
    // that surround NEEDLE.
    EXPECT_EQ(search_run("needle", "a\\1", cursor, found, {}, {}, 1, IC), 1u);
    EXPECT_NE(whole_lines()[0].find("xa\\1x"), std::string::npos);
    *mark_at(cursor) = {0, 0};
    EXPECT_EQ(search_run(".E\\E", "!", cursor, found, {}, {}, 1, 0), 1u) << "found as it is";
    EXPECT_EQ(whole_lines().back(), "x!");
}

}  // namespace

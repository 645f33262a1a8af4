// The search engine on small sheets: a table of searches (whole words, case folding, blocks in
// both directions, the empty pattern), replacing with and without questions, the line length
// limit, and forward and backward runs compared with a plain reference on random sheets.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/search_engine.h"
#include "text/sheet.h"

namespace {

using text = std::vector<std::string>;

// Short names for the option bits, so the table rows stay narrow. The rows below add a block mode
// to CONF as a bare number (CONF | 1, CONF | 2, or CONF alone), and the random test adds a mode
// drawn from 0 to 2 the same way.
constexpr int IC = SEARCH_IGNORE_CASE, WW = SEARCH_WHOLE_WORDS, Q = SEARCH_QUERY;
// With CONF set, the search is confined to the block between m1 and m2, and the bits under
// SEARCH_MODE_MASK choose how that block is read (see ref_bounds).
constexpr int CONF = SEARCH_CONFINE;

// Scripted answers of the query box, and where the cursor stood at each question.
struct query_script {
    // Answers given in order, one per question; next indexes the first one not yet used.
    std::vector<int> answers;
    size_t next = 0;
    // The cursor's row and column at each question, read from the mark the query passes.
    std::vector<std::pair<uint32_t, int>> asked;
    // The matched text each question showed, taken from the sheet rather than from the pattern.
    std::vector<std::string> texts;
};
// A global, because the hook is a plain function pointer and cannot reach the fixture. It is
// cleared in SetUp and again before each replace case.
query_script script;

// Records where the cursor stood and what text matched, then returns the next scripted answer.
// Once the script runs out it answers QUERY_NO, so a case with no answers declines every question
// while still logging it.
int scripted_query(const search_query &q) {
    const mark *m = mark_at(q.cursor);
    script.asked.push_back({uint32_t(m->row), int(m->col)});
    script.texts.emplace_back(q.match, q.match_len);
    return script.next < script.answers.size() ? script.answers[script.next++] : QUERY_NO;
}

class SearchEngine : public ::testing::Test {
  protected:
    // Mark handles from mark_new, not positions. load makes them anew for each sheet, and at()
    // reads them.
    int cursor = 0, found = 0;

    void SetUp() override {
        // Heap, sheets and engine state are all reset before the hooks are installed, so no test
        // sees a previous test's marks, rows or counters.
        heap_reset();
        sheet_reset();
        search_engine_reset();
        script = query_script{};
        // Only the query hook is set; the replace paths ask through it when Q is given.
        search_hooks h;
        h.query = scripted_query;
        search_set_hooks(h);
    }
    void TearDown() override {
        sheet_reset();
        heap_reset();
    }
    // Builds a new current sheet from the given rows. One temporary mark is moved to the start of
    // each row and text is inserted there. The cursor and found marks are made only afterwards.
    void load(const text &lines) {
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // with whatever sheet is current.
        ASSERT_NE(sheet_new_current(), 0u);
        int m = mark_new(cur_sheet());
        for (size_t i = 0; i < lines.size(); i++) {
            // The new sheet is taken to start with one empty row, so only rows after the first are
            // inserted before being filled.
            if (i > 0) line_insert_empty(static_cast<uint32_t>(i));
            *mark_at(m) = {static_cast<uint32_t>(i), 0};
            // chars_insert reports success as 1; a row that fails to load would make every later
            // expectation meaningless.
            ASSERT_EQ(chars_insert(m, lines[i].data(), static_cast<int>(lines[i].size())), 1);
        }
        mark_free(m);
        cursor = mark_new(cur_sheet());
        found = mark_new(cur_sheet());
    }
    // Reads every stored row back byte for byte. A line continued in a further piece comes back as
    // separate entries, which the long-line test joins.
    text lines() const {
        text t;
        for (uint32_t i = 0; i < cur_sheet()->line_count; i++) {
            const line_rec *r = line_text(i);
            t.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return t;
    }
    // Places the cursor mark and runs one search. A null replacement means find only. m1 and m2
    // matter only when CONF is in the options.
    uint32_t run(const char *pat, const char *repl, uint32_t row, int col, int dir, int options,
                 mark m1 = {0, 0}, mark m2 = {0, 0}) {
        *mark_at(cursor) = {row, static_cast<int16_t>(col)};
        return search_run(pat, repl, cursor, found, m1, m2, dir, options);
    }
    // A mark as a (row, column) pair, so a position compares in a single EXPECT.
    std::pair<uint32_t, int> at(int m) const {
        return {uint32_t(mark_at(m)->row), int(mark_at(m)->col)};
    }
};

// One find case. On success the cursor must stand at the match's first byte and the found mark one
// byte past its end, i.e. found_col + strlen(pattern).
struct find_case {
    const char *name;
    text sheet;
    const char *pattern;
    uint32_t row;
    int col;
    int dir;
    int options;
    mark m1, m2;
    int found_row, found_col;  // -1: not found, the cursor stays
};

TEST_F(SearchEngine, FindTable) {
    // Lone bytes 0xE9 and 0xC9 differ by 0x20, just as an ASCII letter's two cases do, yet
    // ignoring case must not fold them. Alone, neither is valid UTF-8.
    const std::string e9(1, '\xE9'), c9(1, '\xC9');
    // Columns are byte offsets. In "日本 本" each character takes three bytes, so the lone 本 starts
    // at 7. In "ab abc _ab ab", starting at column 1, the "ab" at 3 is followed by 'c' and the one
    // at 8 follows '_', so the first whole-word match is at 11.
    const find_case cases[] = {
        {"whole words: start of row", {"ab abc _ab ab"}, "ab", 0, 0, 1, WW, {}, {}, 0, 0},
        {"whole words: abc and _ab fail", {"ab abc _ab ab"}, "ab", 0, 1, 1, WW, {}, {}, 0, 11},
        {"whole words: end of row backwards",
         {"ab abc _ab ab"},
         "ab",
         0,
         13,
         -1,
         WW,
         {},
         {},
         0,
         11},
        {"whole words: backwards skips _ab, abc",
         {"ab abc _ab ab"},
         "ab",
         0,
         10,
         -1,
         WW,
         {},
         {},
         0,
         0},
        {"whole words: digits are no letters", {"x1ab2"}, "ab", 0, 0, 1, WW, {}, {}, 0, 2},
        {"whole words: one character", {"aa a"}, "a", 0, 0, 1, WW, {}, {}, 0, 3},
        // UTF-8: letters beyond ASCII belong to words, punctuation and invalid bytes do not.
        {"whole words: caf is no word in café", {"café"}, "caf", 0, 0, 1, WW, {}, {}, -1, -1},
        {"whole words: café is one", {"un café noir"}, "café", 0, 0, 1, WW, {}, {}, 0, 3},
        {"whole words: é before caf", {"écaf caf"}, "caf", 0, 0, 1, WW, {}, {}, 0, 6},
        {"whole words: 日 before 本", {"日本 本"}, "本", 0, 0, 1, WW, {}, {}, 0, 7},
        {"whole words: « and » end words", {"«café»"}, "café", 0, 0, 1, WW, {}, {}, 0, 2},
        {"whole words: a joined mark continues the word",
         {"cafe\xCC\x81 cafe"},
         "cafe",
         0,
         0,
         1,
         WW,
         {},
         {},
         0,
         7},
        {"whole words: backwards past caf in café",
         {"caf café"},
         "caf",
         0,
         9,
         -1,
         WW,
         {},
         {},
         0,
         0},
        {"whole words: invalid bytes end words as before",
         {"\xE9"
          "ab\xE9"},
         "ab",
         0,
         0,
         1,
         WW,
         {},
         {},
         0,
         1},
        {"whole words: no match inside a character", {"é"}, "\xA9", 0, 0, 1, WW, {}, {}, -1, -1},
        {"inside a character without whole words", {"é"}, "\xA9", 0, 0, 1, 0, {}, {}, 0, 1},
        {"case: exact by default", {"ABC abc"}, "abc", 0, 0, 1, 0, {}, {}, 0, 4},
        {"case: ignore finds ABC", {"xABC"}, "abc", 0, 0, 1, IC, {}, {}, 0, 1},
        {"case: ignore finds aBc backwards", {"aBc x"}, "ABC", 0, 5, -1, IC, {}, {}, 0, 0},
        {"case: E9 never equals C9", {"x" + c9}, e9.c_str(), 0, 0, 1, IC, {}, {}, -1, -1},
        {"case: E9 equals itself", {"x" + e9}, e9.c_str(), 0, 0, 1, IC, {}, {}, 0, 1},
        {"case: @ is no letter", {"`"}, "@", 0, 0, 1, IC, {}, {}, -1, -1},
        {"next rows forwards", {"x", "", "yy abc"}, "abc", 0, 0, 1, 0, {}, {}, 2, 3},
        {"backwards: match must end at the cursor", {"abcabc"}, "abc", 0, 5, -1, 0, {}, {}, 0, 3},
        {"backwards: ending past the cursor", {"abcabc"}, "abc", 0, 4, -1, 0, {}, {}, 0, 0},
        {"backwards: earlier rows", {"abc", "zz", "q"}, "abc", 2, 0, -1, 0, {}, {}, 0, 0},
        {"empty pattern", {"abc"}, "", 0, 0, 1, 0, {}, {}, -1, -1},
        {"pattern longer than rows", {"ab", "abc"}, "abcd", 0, 0, 1, 0, {}, {}, -1, -1},
        {"columns: crossing m2.col forwards",
         {"..abcd", "..ab"},
         "abc",
         0,
         0,
         1,
         CONF | 2,
         {0, 2},
         {1, 4},
         -1,
         -1},
        {"columns: inside forwards",
         {"..abcd", "..ab"},
         "ab",
         0,
         0,
         1,
         CONF | 2,
         {0, 2},
         {1, 4},
         0,
         2},
        {"columns: crossing m2.col backwards",
         {"..abcd", "..ab"},
         "abc",
         1,
         3,
         -1,
         CONF | 2,
         {0, 2},
         {1, 4},
         -1,
         -1},
        {"columns: inside backwards",
         {"..abcd", "..ab"},
         "ab",
         1,
         3,
         -1,
         CONF | 2,
         {0, 2},
         {1, 4},
         1,
         2},
        {"columns: left of the block",
         {"ab..", "ab.."},
         "ab",
         0,
         2,
         1,
         CONF | 2,
         {0, 2},
         {1, 4},
         -1,
         -1},
        {"lines: start row included",
         {"ab", "cd ab", "ab"},
         "ab",
         1,
         0,
         1,
         CONF | 1,
         {1, 0},
         {2, 0},
         1,
         3},
        {"lines: m2's row is outside",
         {"ab", "cd", "ab"},
         "ab",
         1,
         0,
         1,
         CONF | 1,
         {1, 0},
         {2, 0},
         -1,
         -1},
        {"lines: outside forwards starts at m1",
         {"ab", "x", "ab", "ab"},
         "ab",
         0,
         0,
         1,
         CONF | 1,
         {1, 1},
         {3, 0},
         2,
         0},
        {"lines: backwards from outside",
         {"ab", "ab x", "ab", "ab"},
         "ab",
         3,
         1,
         -1,
         CONF | 1,
         {1, 3},
         {3, 0},
         2,
         0},
        {"lines: backwards ends after row 0",
         {"ab", "x"},
         "ab",
         1,
         0,
         -1,
         CONF | 1,
         {0, 0},
         {2, 0},
         0,
         0},
        {"stream: one row", {"ab ab ab"}, "ab", 0, 0, 1, CONF, {0, 2}, {0, 5}, 0, 3},
        {"stream: not past m2", {"ab ab ab"}, "ab", 0, 4, 1, CONF, {0, 2}, {0, 5}, -1, -1},
        {"stream: m2's row before m2",
         {"x", "ab", "abab"},
         "ab",
         1,
         1,
         1,
         CONF,
         {1, 1},
         {2, 3},
         2,
         0},
        {"stream: m2 at column 0", {"x", "xx", "ab"}, "ab", 1, 0, 1, CONF, {1, 0}, {2, 0}, -1, -1},
        {"stream: backwards to m1", {"abab", "x", "y"}, "ab", 2, 0, -1, CONF, {0, 1}, {2, 1}, 0, 2},
    };
    // Each case starts from an empty heap and sheet, so rows and marks from the previous case are
    // gone before load.
    for (const find_case &c : cases) {
        SCOPED_TRACE(c.name);
        sheet_reset();
        heap_reset();
        load(c.sheet);
        uint32_t n = run(c.pattern, nullptr, c.row, c.col, c.dir, c.options, c.m1, c.m2);
        // A miss must report zero matches and leave the cursor exactly where run placed it.
        if (c.found_row < 0) {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(at(cursor), std::make_pair(c.row, c.col));
        } else {
            EXPECT_EQ(n, 1u);
            EXPECT_EQ(at(cursor), std::make_pair(uint32_t(c.found_row), c.found_col));
            // The found mark ends the match: byte length of the pattern past the cursor's column.
            EXPECT_EQ(at(found),
                      std::make_pair(uint32_t(c.found_row), c.found_col + int(strlen(c.pattern))));
        }
    }
}

// One replace case. The whole sheet, the engine's replaced counter and, when listed, the cursor
// positions at each question are all checked.
struct replace_case {
    const char *name;
    text sheet;
    const char *pattern, *replacement;
    uint32_t row;
    int col, dir, options;
    std::vector<int> answers;
    mark m1, m2;
    text expect;
    uint32_t replaced;
    std::vector<std::pair<uint32_t, int>> asked;  // checked when not empty
};

TEST_F(SearchEngine, ReplaceTable) {
    // "query: overlapping after no" traces the resume point. In "aaa" the first "aa" at 0 is
    // declined, so the next question comes at column 1. Yes there turns "a" + "aa" into "ab",
    // counting one. "a by aa" shows the run resumes after inserted text: three replacements, six
    // bytes.
    const replace_case cases[] = {
        {"a by aa: never its own insertions",
         {"aaa"},
         "a",
         "aa",
         0,
         0,
         1,
         0,
         {},
         {},
         {},
         {"aaaaaa"},
         3,
         {}},
        {"a by aa backwards", {"aaa"}, "a", "aa", 0, 3, -1, 0, {}, {}, {}, {"aaaaaa"}, 3, {}},
        {"ab by b backwards makes no new match",
         {"aab"},
         "ab",
         "b",
         0,
         3,
         -1,
         0,
         {},
         {},
         {},
         {"ab"},
         1,
         {}},
        {"abab by x", {"abab"}, "ab", "x", 0, 0, 1, 0, {}, {}, {}, {"xx"}, 2, {}},
        {"from the cursor to the end",
         {"ab ab", "ab"},
         "ab",
         "X",
         0,
         1,
         1,
         0,
         {},
         {},
         {},
         {"ab X", "X"},
         2,
         {}},
        {"longer and shorter in several rows",
         {"cat cat", "", "a cat"},
         "cat",
         "horse",
         0,
         0,
         1,
         0,
         {},
         {},
         {},
         {"horse horse", "", "a horse"},
         3,
         {}},
        {"query: yes no yes",
         {"ab ab ab"},
         "ab",
         "X",
         0,
         0,
         1,
         Q,
         {QUERY_YES, QUERY_NO, QUERY_YES},
         {},
         {},
         {"X ab X"},
         2,
         {{0, 0}, {0, 2}, {0, 5}}},
        {"query: once stops",
         {"ab ab ab"},
         "ab",
         "X",
         0,
         0,
         1,
         Q,
         {QUERY_NO, QUERY_ONCE},
         {},
         {},
         {"ab X ab"},
         1,
         {}},
        {"query: cancel leaves the match",
         {"ab ab"},
         "ab",
         "X",
         0,
         0,
         1,
         Q,
         {QUERY_CANCEL},
         {},
         {},
         {"ab ab"},
         0,
         {{0, 0}}},
        {"query: all asks no more",
         {"ab ab", "ab"},
         "ab",
         "X",
         0,
         0,
         1,
         Q,
         {QUERY_ALL},
         {},
         {},
         {"X X", "X"},
         3,
         {{0, 0}}},
        {"query backwards: each match once",
         {"ab ab", "abab"},
         "ab",
         "X",
         1,
         4,
         -1,
         Q,
         {},
         {},
         {},
         {"ab ab", "abab"},
         0,
         {{1, 2}, {1, 0}, {0, 3}, {0, 0}}},
        {"query backwards: yes keeps the order",
         {"ab ab"},
         "ab",
         "Y",
         0,
         5,
         -1,
         Q,
         {QUERY_YES, QUERY_YES},
         {},
         {},
         {"Y Y"},
         2,
         {{0, 3}, {0, 0}}},
        {"query: overlapping after no",
         {"aaa"},
         "aa",
         "b",
         0,
         0,
         1,
         Q,
         {QUERY_NO, QUERY_YES},
         {},
         {},
         {"ab"},
         1,
         {{0, 0}, {0, 1}}},
        {"columns forwards",
         {"ab ab", "ab ab"},
         "ab",
         "XYZ",
         0,
         0,
         1,
         CONF | 2,
         {},
         {0, 2},
         {1, 5},
         {"ab XYZ", "ab XYZ"},
         2,
         {}},
        {"columns backwards",
         {"ab ab", "ab ab"},
         "ab",
         "XYZ",
         1,
         4,
         -1,
         CONF | 2,
         {},
         {0, 0},
         {1, 3},
         {"XYZ ab", "XYZ ab"},
         2,
         {}},
        {"lines backwards",
         {"ab", "ab", "ab", "ab"},
         "ab",
         "x",
         2,
         1,
         -1,
         CONF | 1,
         {},
         {1, 0},
         {3, 0},
         {"ab", "x", "x", "ab"},
         2,
         {}},
        {"stream forwards",
         {"ab ab", "ab", "ab ab"},
         "ab",
         "x",
         0,
         0,
         1,
         CONF,
         {},
         {0, 2},
         {2, 2},
         {"ab x", "x", "x ab"},
         3,
         {}},
    };
    for (const replace_case &c : cases) {
        SCOPED_TRACE(c.name);
        sheet_reset();
        heap_reset();
        load(c.sheet);
        // The script is cleared after load and refilled from this case, so unused answers never
        // leak into the next case.
        script = query_script{};
        script.answers = c.answers;
        // The return value is ignored here; the engine's replaced counter is what the table
        // checks.
        run(c.pattern, c.replacement, c.row, c.col, c.dir, c.options, c.m1, c.m2);
        EXPECT_EQ(lines(), c.expect);
        EXPECT_EQ(search_engine().replaced, c.replaced);
        // An empty list means the case does not check question positions, not that none may be
        // asked.
        if (!c.asked.empty()) {
            EXPECT_EQ(script.asked, c.asked);
        }
    }
}

// Ignoring case folds every ASCII letter, a and z as much as m, and nothing beside them: '@'
// and '`', '[' and '{' differ by the same bit as a letter's two cases.
TEST_F(SearchEngine, IgnoreCaseFoldsEveryLetterAndNothingBeside) {
    // Every printable ASCII byte is paired with the byte that differs in bit 0x20. Pairs falling
    // outside 0x21..0x7E are skipped, e.g. '!' (0x21) pairs with 0x01; '~' (0x7E) and '^' (0x5E)
    // stay.
    for (int c = 0x21; c < 0x7F; c++) {
        std::string pat(1, static_cast<char>(c)), other(1, static_cast<char>(c ^ 0x20));
        if (other[0] < 0x21 || other[0] > 0x7E) continue;
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        sheet_reset();
        heap_reset();
        // The partner sits alone at column 1 between two dashes, so any hit has exactly one place
        // to be.
        load({"-" + other + "-"});
        // Forwards from column 0: a letter finds its other case at 1; anything else finds nothing
        // and the cursor stays at 0.
        EXPECT_EQ(run(pat.c_str(), nullptr, 0, 0, 1, IC), letter ? 1u : 0u)
            << pat << " in " << other;
        EXPECT_EQ(at(cursor).second, letter ? 1 : 0) << pat << " forwards in " << other;
        // Backwards from column 3, the row's end: a letter again lands at 1, otherwise the cursor
        // stays at 3.
        EXPECT_EQ(run(pat.c_str(), nullptr, 0, 3, -1, IC), letter ? 1u : 0u) << pat;
        EXPECT_EQ(at(cursor).second, letter ? 1 : 3) << pat << " backwards in " << other;
        // Without IC the two bytes always differ, so no pair may match.
        EXPECT_EQ(run(pat.c_str(), nullptr, 0, 0, 1, 0), 0u) << pat << " with case in " << other;
    }
}

// Beyond ASCII, ignoring case folds the Unicode case pairs, both ways and backwards too; a
// replacement takes every case. ß has no one-character capital that PCRE2 folds to it, so SS
// does not find it.
TEST_F(SearchEngine, IgnoreCaseFoldsUnicodeCasePairs) {
    // A dir of 0 marks a case run forwards with case kept; the loop turns it into dir 1 without
    // IC.
    struct {
        const char *what;
        std::string line, pat;
        int dir;
        int want_col;  // -1: not found
    } cases[] = {
        {"é finds É", "le CAF\xC3\x89", "caf\xC3\xA9", 1, 3},
        {"É finds é", "le caf\xC3\xA9", "CAF\xC3\x89", 1, 3},
        {"Cyrillic", "\xD0\xB6\xD1\x83\xD0\xBA", "\xD0\x96\xD0\xA3\xD0\x9A", 1, 0},
        {"Greek omega backwards", "x \xCE\xA9 y \xCE\xA9", "\xCF\x89", -1, 7},
        {"with case it is not found", "CAF\xC3\x89", "caf\xC3\xA9", 0, -1},
        {"ß is not SS", "STRASSE",
         "stra\xC3\x9F"
         "e",
         1, -1},
    };
    for (const auto &c : cases) {
        sheet_reset();
        heap_reset();
        load({c.line});
        int options = c.dir == 0 ? 0 : IC;
        int dir = c.dir == 0 ? 1 : c.dir;
        // Backward runs start at the row's byte length. For "x Ω y Ω", Ω takes bytes 2-3 and again
        // 7-8, so the nearest ω match from the end is at 7.
        int from = dir > 0 ? 0 : static_cast<int>(c.line.size());
        EXPECT_EQ(run(c.pat.c_str(), nullptr, 0, from, dir, options), c.want_col < 0 ? 0u : 1u)
            << c.what;
        if (c.want_col >= 0) {
            EXPECT_EQ(at(cursor).second, c.want_col) << c.what;
        }
    }
    sheet_reset();
    heap_reset();
    load({"caf\xC3\xA9 CAF\xC3\x89 Caf\xC3\xA9"});
    // Three spellings of the word all fold to the pattern, so all three are replaced and counted.
    EXPECT_EQ(run("caf\xC3\xA9", "tea", 0, 0, 1, IC), 3u);
    EXPECT_EQ(lines(), text{"tea tea tea"});
}

TEST_F(SearchEngine, QueryShowsTheMatchedText) {
    load({"x Hello"});
    script.answers = {QUERY_NO};
    // The question shows the sheet's own spelling "Hello", not the lower-case pattern. After the
    // no, the cursor marks the match start (2) and found its end (7).
    run("hello", "bye", 0, 0, 1, Q | IC);
    ASSERT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(script.texts[0], "Hello");
    EXPECT_EQ(at(cursor), std::make_pair(0u, 2));
    EXPECT_EQ(at(found), std::make_pair(0u, 7));
}

TEST_F(SearchEngine, ANoDoesNotCarryIntoTheNextRun) {
    load({"abab"});
    // Both matches are declined. The second run, without Q, must replace them anyway, as if no
    // earlier answer was remembered.
    script.answers = {QUERY_NO, QUERY_NO};
    run("ab", "x", 0, 0, 1, Q);
    EXPECT_EQ(lines(), text{"abab"});
    run("ab", "x", 0, 0, 1, 0);
    EXPECT_EQ(lines(), text{"xx"});
    EXPECT_EQ(search_engine().replaced, 2u);
}

TEST_F(SearchEngine, CursorAfterTheLastReplacement) {
    load({"one cat", "two cat three"});
    run("cat", "dog", 0, 0, 1, 0);
    // "dog" goes in at column 4 of row 1, so the cursor ends one past it, at 7.
    EXPECT_EQ(at(cursor), std::make_pair(1u, 7));
}

// A replacement that a full record cannot hold goes on in a new piece of the same line: every
// match is replaced and the line is still one line.
TEST_F(SearchEngine, ALineThatPassesARecordGoesOnInAPiece) {
    // One 'a' plus 8182 and 8183 'x' makes rows of 8183 and 8184 bytes; each "cc" adds one. The
    // expectations imply a record holds 8184 bytes but not 8185, so only the second row splits.
    load({"a" + std::string(8182, 'x'), "a" + std::string(8183, 'x'), "a"});
    uint32_t matches = run("a", "cc", 0, 0, 1, 0);
    EXPECT_EQ(matches, 3u);
    EXPECT_EQ(search_engine().replaced, 3u);
    EXPECT_NE(search_engine().stop_reason, SEARCH_STOP_LINE_LONG);
    text t = lines();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "cc" + std::string(8182, 'x'));
    // Row 1 is marked as continuing in row 2, so the two stored rows still form one line.
    EXPECT_TRUE(line_continues(line_text(1)));
    EXPECT_FALSE(line_continues(line_text(2)));
    EXPECT_EQ(t[1] + t[2], "cc" + std::string(8183, 'x'));
    EXPECT_EQ(t[3], "cc");
    // A match past where the full record is cut: the run goes on after the replacement in the
    // new piece, never over what it has just put in.
    std::string line(8184, 'x');
    line[5000] = 'a';
    // load makes a new current sheet with fresh marks. The 'a' at 5000 grows the row to 8185
    // bytes, which splits it.
    load({line, "a"});
    EXPECT_EQ(run("a", "ab", 0, 0, 1, 0), 2u);
    t = lines();
    ASSERT_EQ(t.size(), 3u);
    // Joined pieces must show "ab" inserted once; the 'a' it brings is never matched again by the
    // same run.
    EXPECT_TRUE(t[0] + t[1] == line.substr(0, 5000) + "ab" + line.substr(5001));
    EXPECT_EQ(t[2], "ab");
    // Backwards: the first replacement moves the text before it into a new piece, where the
    // next match is.
    line[6000] = 'a';
    load({line});
    // The backward run starts at the row's end (8184). It meets 6000 first, then 5000 in the piece
    // the first replacement created.
    EXPECT_EQ(run("a", "cc", 0, 8184, -1, 0), 2u);
    EXPECT_EQ(search_engine().replaced, 2u);
    t = lines();
    std::string want = line;
    want.replace(6000, 1, "cc");
    want.replace(5000, 1, "cc");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0] + t[1] == want);
}

// "ab" plus 5000 'x' is 5002 bytes; replacing "ab" with 80 'y' needs a 5080-byte record.
TEST_F(SearchEngine, ALineThatCannotGrowIsLeftWhole) {
    const std::string row = "ab" + std::string(5000, 'x');
    load({row});
    // No further page, and no room left anywhere for a record of the grown size.
    heap_set_page_limit(heap_fresh_index());
    mem_handle h;
    // Takes 5100-byte blocks, more than the grown row needs, until the first failure, so no room
    // for it is left.
    while (heap_alloc(cur_sheet()->pool, 5100, &h)) {
    }
    run("ab", std::string(80, 'y').c_str(), 0, 0, 1, 0);
    // The run stops for memory and undoes nothing: the row stays whole, the cursor stays at the
    // match start, nothing is counted.
    EXPECT_EQ(search_engine().stop_reason, SEARCH_STOP_MEMORY);
    EXPECT_EQ(lines(), text{row});
    EXPECT_EQ(at(cursor), std::make_pair(0u, 0));
    EXPECT_EQ(search_engine().replaced, 0u);
}

// The plain reference: every position tested against the definitions, the range as bounds per
// row, the first match in the direction of the walk.
struct ref_result {
    // -1 in both fields means no match.
    int row = -1, col = -1;
};
// Only ASCII letters and '_' make words here. Digits and bytes 0x80 and up do not, and the random
// sheets use only lone 0xE9/0xC9 bytes, which the engine too treats as ending words.
bool word_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Folds ASCII lower case only, so 0xE9 and 0xC9 never compare equal, as in the find table.
unsigned char up(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
// The byte before p counts only when p is past the left bound, so a block's left edge starts a
// word even after a letter. The end check looks at the real row end, not the bound.
bool ref_match(const std::string &row, int left, int p, const std::string &pat, int opt) {
    for (size_t i = 0; i < pat.size(); i++) {
        // The caller passes only p with p + L - 1 <= right <= row size - 1, so every byte read
        // lies in the row.
        unsigned char a = row[p + i], b = pat[i];
        if (opt & IC ? up(a) != up(b) : a != b) return false;
    }
    if (!(opt & WW)) return true;
    if (p > left && word_letter(row[p - 1])) return false;
    size_t after = p + pat.size();
    return after >= row.size() || !word_letter(row[after]);
}
// Columns [left, right] of a row that the range allows; false when the row is outside.
bool ref_bounds(const text &t, uint32_t row, int opt, mark m1, mark m2, int *left, int *right) {
    // An empty row gives right = -1, so no position fits it.
    int len = static_cast<int>(t[row].size());
    *left = 0;
    *right = len - 1;
    if (!(opt & CONF)) return true;
    switch (opt & SEARCH_MODE_MASK) {
        // Columns from m1.col up to m2.col - 1 on every row m1..m2. With m1 (0,2) and m2 (1,4),
        // columns 2..3 hold "ab" but not "abc".
        case SEARCH_COLUMNS:
            *left = m1.col;
            *right = std::min(len - 1, m2.col - 1);
            return row >= m1.row && row <= m2.row;
        // m2's row is excluded and columns play no part.
        case SEARCH_LINES:
            return row >= m1.row && row < m2.row;
        // The bounds narrow only on the end rows. With m2 at column 0, right is -1 and m2's row
        // offers nothing.
        default:
            if (row == m1.row) *left = m1.col;
            if (row == m2.row) *right = std::min(len - 1, m2.col - 1);
            return row >= m1.row && row <= m2.row;
    }
}
ref_result ref_search(const text &t, const std::string &pat, mark cur, int dir, int opt, mark m1,
                      mark m2) {
    const int L = static_cast<int>(pat.size());
    const int rows = static_cast<int>(t.size());
    // Walks rows away from the cursor and stops at the sheet's edge; there is no wrap-around.
    for (int k = 0; k < rows; k++) {
        int row = static_cast<int>(cur.row) + (dir > 0 ? k : -k);
        if (row < 0 || row >= rows) break;
        int left, right;
        if (!ref_bounds(t, row, opt, m1, m2, &left, &right)) continue;
        // Backwards without a block, a match on the cursor's row must end by the cursor column. In
        // "abcabc", from 5 the match at 3 is found; from 4 only the one at 0.
        if (dir < 0 && k == 0 && !(opt & CONF)) right = std::min(right, int(cur.col));
        // Positions go in walk order, so the first hit is the nearest one in that direction.
        for (int i = 0; i < static_cast<int>(t[row].size()); i++) {
            int p = dir > 0 ? i : static_cast<int>(t[row].size()) - 1 - i;
            if (p < left || p + L - 1 > right) continue;
            // On the starting row a match may not begin before the cursor going forwards, or after
            // it going backwards.
            if (k == 0 && (dir > 0 ? p < cur.col : p > cur.col)) continue;
            if (ref_match(t[row], left, p, pat, opt)) return {row, p};
        }
    }
    return {};
}

TEST_F(SearchEngine, RandomSheetsAgreeWithAPlainSearch) {
    // A fixed seed, so a failing trial number always rebuilds the same sheet.
    std::mt19937 rng(1234);
    // Both cases of two letters, '_' as a word letter, space and a digit as non-letters, and two
    // lone high bytes that fold neither way.
    const std::string alphabet = "aAbB_ 1\xE9\xC9";
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    auto word = [&](int max) {
        std::string s;
        for (int n = pick(max + 1); n > 0; n--) s += alphabet[pick(int(alphabet.size()))];
        return s;
    };
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 3000; trial++) {
        text t;
        // Every third trial uses rows of up to 60 bytes instead of 12.
        for (int n = 1 + pick(6); n > 0; n--) t.push_back(word(trial % 3 == 0 ? 60 : 12));
        std::string pat = word(3);
        // An empty pattern never matches, so it is replaced to keep the trial useful.
        if (pat.empty()) pat = "a";
        int opt = (pick(2) ? IC : 0) | (pick(2) ? WW : 0);
        mark m1{}, m2{};
        // The column is drawn from 0 to row 0's length + 2, so it may lie past the end of its row.
        mark cur{uint32_t(pick(int(t.size()))), int16_t(pick(int(t[0].size()) + 3))};
        if (pick(2)) {
            int mode = pick(3);
            m1 = {uint32_t(pick(int(t.size()))), int16_t(pick(8))};
            // m2's row is drawn between m1's row and the last row.
            m2 = {m1.row + uint32_t(pick(int(t.size()) - int(m1.row))), int16_t(pick(16))};
            // Keeps each mode's block non-empty. Lines exclude m2's row, so m2.row must exceed
            // m1.row, which can push it one past the last row. Columns, and a stream on one row,
            // need m2.col past m1.col.
            if (mode == SEARCH_LINES && m2.row == m1.row) m2.row++;
            if (mode == SEARCH_COLUMNS && m2.col <= m1.col) m2.col = int16_t(m1.col + 1 + pick(6));
            if (mode == SEARCH_STREAM && m2.row == m1.row && m2.col <= m1.col)
                m2.col = int16_t(m1.col + 1 + pick(8));
            // Trials whose cursor falls outside the block are dropped and not counted as hits or
            // misses.
            if (!search_block_contains(cur, m1, m2, mode)) continue;  // the reference starts inside
            opt |= CONF | mode;
        }
        int dir = pick(2) ? 1 : -1;
        sheet_reset();
        heap_reset();
        load(t);
        uint32_t n = run(pat.c_str(), nullptr, cur.row, cur.col, dir, opt, m1, m2);
        ref_result want = ref_search(t, pat, cur, dir, opt, m1, m2);
        SCOPED_TRACE("trial " + std::to_string(trial) + " pattern '" + pat + "' dir " +
                     std::to_string(dir) + " options " + std::to_string(opt));
        (want.row < 0 ? misses : hits)++;
        if (want.row < 0) {
            // ASSERT stops at the first disagreement, with the trace naming its trial, pattern,
            // direction and options.
            ASSERT_EQ(n, 0u);
            ASSERT_EQ(at(cursor), std::make_pair(uint32_t(cur.row), int(cur.col)));
        } else {
            ASSERT_EQ(n, 1u);
            ASSERT_EQ(at(cursor), std::make_pair(uint32_t(want.row), want.col));
        }
    }
    // Both outcomes are common enough for the comparison to mean something.
    EXPECT_GT(hits, 300);
    // Out of at most 3000 trials, both counts must be large for the agreement to test both
    // outcomes.
    EXPECT_GT(misses, 300);
}

}  // namespace

// The help compiler: small sources and the exact bytes they compile to (index order, highlight
// and link records, pages), each source error with its file and line, and the reader taking the
// compiled bytes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_compile.h"
#include "help/help_file.h"

namespace {

using bytes = std::vector<uint8_t>;

struct compile_case {
    const char *name;
    std::string source;
    bytes expected;
};

TEST(HelpCompile, SourcesToBytes) {
    const compile_case cases[] = {
        {"one topic, one line",
         ".topic a 5\n.context 1 1\n.title T\nhi\n",
         {1, 1, 2, 0,   0, 0,   0,  0,  // index: (1,1) -> topic 2, end entry
          2, 0, 5, 1,   1,              // self 2, width 5, height 1, one page
          0, 0, 1, 'T', 2, 'h', 'i'}},  // no marks, no links, title, the line
        {"index sorted by section and topic, highlight and link records",
         ".topic a 10\n.context 2 5\n.context 1 3\n{ab} [cd|b]\n"
         ".topic b 4\n.context 1 1\nx\n",
         {1, 1,    9,    0,    1,    3,   4,   0, 2, 5,  4, 0, 0, 0, 0, 0,  // b is at 36, a at 16
          4, 0,    10,   1,    1,                                           // topic a
          1, 0x21, 0x00,                        // row 0 col 0 kind B length 2
          1, 9,    0,    0x62, 0x00,            // link to 9: row 0 col 3 length 2
          0, 5,    'a',  'b',  ' ',  'c', 'd',  // no title, the line; ends at 36
          9, 0,    4,    1,    1,    0,   0,   0, 1, 'x'}},
        {"page break: height from the longest page, short pages padded, title carried on",
         ".topic a 3\n.context 1 1\n.title P\nx\n.page\ny\nz\n",
         {1, 1, 2, 0,   0, 0,   0, 0,  2, 0, 3, 2, 2,  //
          0, 0, 1, 'P', 1, 'x', 0,                     // page 0: one empty line added
          0, 0, 1, 'P', 1, 'y', 1, 'z'}},
        {"long highlight split, second row relative, title-colour kind, escapes",
         ".topic a 60\n.context 1 1\n{" + std::string(40, 'q') + "}\n{!ab}\\{\n",
         [] {
             bytes b = {1, 1, 2, 0, 0, 0, 0, 0, 2, 0, 60, 2, 1, 3};
             b.insert(b.end(), {0x3F, 0x00, 0x27, 0x08, 0x01, 0x10});  // 32 + 8, then row 1
             b.insert(b.end(), {0, 0, 40});
             b.insert(b.end(), 40, 'q');
             b.insert(b.end(), {3, 'a', 'b', '{'});
             return b;
         }()},
    };
    for (const compile_case &c : cases) {
        help_compile_result r = help_compile(c.source, "t.txt");
        EXPECT_TRUE(r.errors.empty()) << c.name << ": " << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(r.bytes, c.expected) << c.name;
    }
}

std::string big_topic() {
    // Five pages of 253 lines of 253 characters: the next topic starts past 256 KB.
    std::string s = ".topic big 253 253\n.context 1 1\n";
    std::string line(253, 'x');
    for (int p = 0; p < 5; p++) {
        if (p) s += ".page\n";
        for (int i = 0; i < 253; i++) s += line + "\n";
    }
    return s + ".topic after 5\n.context 1 2\nx\n";
}

TEST(HelpCompile, SourceErrorsNameFileAndLine) {
    std::string pages = ".topic a 5\n.context 1 1\n";
    for (int i = 0; i < 16; i++) pages += "p\n.page\n";
    pages += "p\n";
    const struct {
        std::string source;
        std::string error;
    } cases[] = {
        {".topic a 5\n.context 1 1\nsee [b|nowhere]\n",
         "t.txt:3: link to missing topic \"nowhere\""},
        {".topic a 5\n.context 1 1\nabcdef\n",
         "t.txt:3: line is 6 characters wide, topic \"a\" is 5"},
        {".topic a 5\n.context 1 1\n{ab}{cd}\n", "t.txt:3: line is 4"},  // fits: no error
        {pages, "t.txt:34: topic \"a\" has more than 16 pages"},
        {big_topic(), "t.txt:1272: topic \"after\" would start past the 256 KB limit"},
        {".topic a 5\n.context 1 1\n.topic b 5\n.context 1 1\n",
         "t.txt:4: context 1 1 already given at line 2"},
        {".topic a 5 2\n.context 1 1\na\nb\nc\n", "t.txt:1: page has 3 lines, topic \"a\" is 2"},
        {".topic a 5\n.context 0 1\n", "t.txt:2: expected .context SECTION TOPIC"},
        {".topic a 5\n.frobnicate\n", "t.txt:2: unknown directive .frobnicate"},
        {".topic a 5\nab {cd\n", "t.txt:2: unclosed {"},
        // The failed line's key highlight stays on the row the next line takes, far past that
        // line's text: the gap's column count must not read there.
        {".topic a 60\n" + std::string(40, 'x') + "{=Alt-S} {cd\na  b\n", "t.txt:2: unclosed {"},
        {"stray text\n", "t.txt:1: text before the first .topic"},
        {".topic a 5\n.topic a 5\n", "t.txt:2: topic \"a\" defined twice"},
    };
    for (const auto &c : cases) {
        help_compile_result r = help_compile(c.source, "t.txt");
        if (c.error == "t.txt:3: line is 4") {
            EXPECT_TRUE(r.errors.empty()) << "markup does not count towards the width";
            continue;
        }
        ASSERT_FALSE(r.errors.empty()) << c.error;
        EXPECT_EQ(r.errors[0].substr(0, c.error.size()), c.error);
        EXPECT_TRUE(r.bytes.empty()) << "no file from a source with errors";
    }
}

// Markup takes no cells, so the text after it would stand left of where the source shows it:
// after a gap of two or more blanks the text keeps its source column, with its highlight and
// link there too; a single blank is a plain blank.
TEST(HelpCompile, ColumnsAfterAGapAreTheSourceColumns) {
    help_compile_result r = help_compile(
        ".topic a 40\n.context 1 1\n"
        "{Left}, {Right}     one column\n"
        "{Ctrl-Left}         the word\n"
        "Home                {start}\n"
        "[Menus|a]  [Blocks|a] and {x} y\n"
        "\\{a\\}  b\n",
        "t.txt");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    help_source src{r.bytes, 0};
    uint16_t a = 0;
    ASSERT_EQ(help_lookup(src, 1, 1, &a), HELP_OK);
    help_topic t;
    ASSERT_EQ(help_topic_open(src, a, &t), HELP_OK);
    help_page p;
    ASSERT_EQ(help_page_read(src, t.page0, t.height, &p), HELP_OK);
    ASSERT_EQ(p.lines.size(), 5u);
    EXPECT_EQ(p.lines[0], "Left, Right         one column");
    EXPECT_EQ(p.lines[1], "Ctrl-Left           the word");
    EXPECT_EQ(p.lines[2], "Home                start");
    EXPECT_EQ(p.lines[3], "Menus      Blocks and x y");
    EXPECT_EQ(p.lines[4], "{a}    b");
    ASSERT_EQ(p.marks.size(), 5u);
    EXPECT_EQ(p.marks[3].col, 20) << "the highlight moves with its text";
    ASSERT_EQ(p.links.size(), 2u);
    EXPECT_EQ(p.links[1].col, 11);
}

TEST(HelpCompile, ReaderTakesBackWhatTheCompilerWrote) {
    help_compile_result r = help_compile(
        ".topic a 20\n.context 3 4\n.title First\nsee [there|b] now\n.page\n.title Second\n"
        "{x}\n.topic b 8\n.context 9 9\nthere\n",
        "t.txt");
    ASSERT_TRUE(r.errors.empty());
    help_source src{r.bytes, 0};
    uint16_t a = 0, b = 0;
    ASSERT_EQ(help_lookup(src, 3, 4, &a), HELP_OK);
    ASSERT_EQ(help_lookup(src, 9, 9, &b), HELP_OK);
    EXPECT_EQ(help_lookup(src, 3, 5, &b), HELP_NOT_FOUND);
    EXPECT_EQ(help_lookup(src, 200, 1, &b), HELP_NOT_FOUND);
    help_topic t;
    ASSERT_EQ(help_topic_open(src, a, &t), HELP_OK);
    EXPECT_EQ(t.width, 20);
    EXPECT_EQ(t.pages, 2);
    help_page p;
    ASSERT_EQ(help_page_read(src, t.page0, t.height, &p), HELP_OK);
    EXPECT_EQ(p.title, "First");
    EXPECT_EQ(p.lines[0], "see there now");
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].col, 4);
    EXPECT_EQ(p.links[0].len, 5);
    size_t next = 0;
    ASSERT_EQ(help_page_skip(src, t.page0, t.height, &next), HELP_OK);
    ASSERT_EQ(help_page_read(src, next, t.height, &p), HELP_OK);
    EXPECT_EQ(p.title, "Second");
    ASSERT_EQ(p.marks.size(), 1u);
    EXPECT_EQ(p.marks[0].kind, 1);
    help_topic tb;
    ASSERT_EQ(help_topic_open(src, p.links.empty() ? b : b, &tb), HELP_OK);
    EXPECT_EQ(help_topic_open(src, static_cast<uint16_t>(a + 1), &tb), HELP_CORRUPT);
}

TEST(HelpFile, TruncationAnywhereIsAnErrorNeverAnOverread) {
    help_compile_result r = help_compile(
        ".topic a 20\n.context 1 1\n.title T\n{hi} [go|a]\nline two\n.page\nmore\n", "t.txt");
    ASSERT_TRUE(r.errors.empty());
    for (size_t cut = 0; cut < r.bytes.size(); cut++) {
        help_source src{bytes(r.bytes.begin(), r.bytes.begin() + static_cast<long>(cut)), 0};
        uint16_t n;
        int rc = help_lookup(src, 1, 1, &n);
        help_topic t;
        if (rc == HELP_OK) rc = help_topic_open(src, n, &t);
        help_page p;
        size_t next;
        if (rc == HELP_OK) rc = help_page_read(src, t.page0, t.height, &p);
        if (rc == HELP_OK) rc = help_page_skip(src, t.page0, t.height, &next);
        if (rc == HELP_OK) rc = help_page_read(src, next, t.height, &p);
        EXPECT_TRUE(rc == HELP_READ_ERROR || rc == HELP_CORRUPT) << "cut at " << cut;
    }
}

}  // namespace

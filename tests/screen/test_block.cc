// Blocks on a real view: what each mode covers for copy, cut, delete and paste, the paste rules
// of each scrap mode, quote and adjust, the temporary scrap of Read and Write, marks that follow
// edits, the refusals that leave both sheets as they were, the highlight and the clipboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/key_words.h"
#include "block/block.h"
#include "platform/console.h"
#include "tests/screen/view_fixture.h"
#include "text/file_io.h"
#include "text/undo.h"

namespace {

using lines_t = std::vector<std::string>;
constexpr uint16_t ESC = 0x011B;

class Block : public ViewFixture {
  public:
    void SetUp() override {
        ViewFixture::SetUp();
        ASSERT_EQ(scrap_push(), 1);
    }
    // Cursor to (row, col); block_mark(which).
    static void put_cursor(uint32_t row, int col) {
        *cursor_mark() = {row, static_cast<int16_t>(col)};
    }
    static void mark_block(mark a, mark b, int mode) {
        cur_view()->mode = mode;
        put_cursor(a.row, a.col);
        block_mark(0);
        put_cursor(b.row, b.col);
        block_mark(1);
    }
    static lines_t scrap_lines() {
        const sheet *s = sheet_at(scrap_top()->sheet);
        lines_t t;
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(s, i);
            t.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return t;
    }
    // Runs f with an Esc waiting; answers whether a message box took it.
    template <class F>
    static bool shows_message(F f) {
        // Typed after the key before: message boxes take typed keys only.
        key_queue_put(key_event{ESC, 0, key_queue().last_key_time + 1, 1});
        f();
        bool taken = key_queue().pending == 0;
        if (!taken) {
            key_event drop;
            key_queue_take(&drop);
        }
        return taken;
    }
};

struct mode_case {
    const char *name;
    int mode;
    lines_t text;
    mark m1, m2;
    lines_t scrap;         // after copy
    lines_t after_delete;  // after delete (and after cut)
};

const lines_t FIVE = {"aaaa", "bbbb", "cccc", "dddd", "eeee"};
const lines_t SHORTS = {"abcdef", "a", "abcdef"};

const mode_case MODE_CASES[] = {
    {"stream_rows",
     BLOCK_STREAM,
     {"aaaa", "bbbb", "cccc"},
     {0, 2},
     {2, 2},
     {"aa", "bbbb", "cc"},
     {"aacc"}},
    {"stream_one_row",
     BLOCK_STREAM,
     FIVE,
     {1, 1},
     {1, 3},
     {"bb"},
     {"aaaa", "bb", "cccc", "dddd", "eeee"}},
    {"stream_from_col0",
     BLOCK_STREAM,
     FIVE,
     {1, 0},
     {3, 2},
     {"bbbb", "cccc", "dd"},
     {"aaaa", "dd", "eeee"}},
    {"stream_to_col0",
     BLOCK_STREAM,
     FIVE,
     {1, 2},
     {3, 0},
     {"bb", "cccc", ""},
     {"aaaa", "bbdddd", "eeee"}},
    {"stream_past_row_end", BLOCK_STREAM, {"ab", "cdef"}, {0, 5}, {1, 2}, {"", "cd"}, {"abef"}},
    {"lines", BLOCK_LINES, FIVE, {1, 3}, {3, 0}, {"bbbb", "cccc"}, {"aaaa", "dddd", "eeee"}},
    {"lines_one_row", BLOCK_LINES, FIVE, {1, 0}, {1, 3}, {}, FIVE},
    {"columns_short_rows",
     BLOCK_COLUMNS,
     SHORTS,
     {0, 2},
     {2, 4},
     {"cd", "", "cd"},
     {"abef", "a", "abef"}},
    {"columns_past_ends",
     BLOCK_COLUMNS,
     {"abcdef", "abc", "ab"},
     {0, 1},
     {2, 5},
     {"bcde", "bc", "b"},
     {"af", "a", "a"}},
};

class BlockModes : public Block, public ::testing::WithParamInterface<mode_case> {};

TEST_P(BlockModes, CopyDeleteAndCutPasteRoundTrip) {
    const mode_case &c = GetParam();
    open_view(c.text);
    mark_block(c.m1, c.m2, c.mode);
    ASSERT_TRUE(block_is_active());
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(scrap_lines(), c.scrap);
    EXPECT_EQ(lines(), c.text);
    EXPECT_FALSE(block_is_active());

    // Delete needs the block active again: mark it anew.
    mark_block(c.m1, c.m2, c.mode);
    block_delete();
    EXPECT_EQ(lines(), c.after_delete);
    EXPECT_FALSE(block_is_active());
}

TEST_P(BlockModes, CutThenPasteAtTheStartRestoresTheText) {
    const mode_case &c = GetParam();
    open_view(c.text);
    mark_block(c.m1, c.m2, c.mode);
    ASSERT_EQ(block_to_scrap(1), 1);
    EXPECT_EQ(lines(), c.after_delete);
    EXPECT_EQ(scrap_lines(), c.scrap);
    // A Stream block that began past its row's end is pasted back at that end.
    put_cursor(c.m1.row, c.m1.col);
    if (c.mode == BLOCK_STREAM && c.m1.col > static_cast<int>(c.text[c.m1.row].size()))
        put_cursor(c.m1.row, static_cast<int>(c.text[c.m1.row].size()));
    ASSERT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockModes, ::testing::ValuesIn(MODE_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Block, InvalidBlocksAreInactiveAndCopyIsRefused) {
    open_view({"aaaa", "bbbb", "cccc"});
    mark_block({2, 3}, {2, 3}, BLOCK_STREAM);
    EXPECT_EQ(cur_view()->block_state, block_inactive);
    EXPECT_TRUE(shows_message([] { EXPECT_EQ(block_to_scrap(0), 0); }));
    // Columns needs m2 right of m1, even when the rows are in order.
    mark_block({0, 3}, {2, 1}, BLOCK_COLUMNS);
    EXPECT_EQ(cur_view()->block_state, block_inactive);
    // A valid Stream block switched to Columns stays active although m2.col < m1.col.
    mark_block({0, 3}, {2, 1}, BLOCK_STREAM);
    ASSERT_TRUE(block_is_active());
    block_set_mode(BLOCK_COLUMNS);
    EXPECT_TRUE(block_is_active());
    // Marking only the end on a fresh view makes a block from the top of the sheet.
    open_view({"xyz", "uvw"});
    put_cursor(1, 2);
    block_mark(1);
    EXPECT_TRUE(block_is_active());
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(scrap_lines(), (lines_t{"xyz", "uv"}));
}

TEST_F(Block, PasteFollowsTheModeTheScrapWasFilledIn) {
    // Lines: inserted above the cursor's row, the cursor stays on its line.
    open_view({"one", "two", "three"});
    mark_block({0, 0}, {2, 0}, BLOCK_LINES);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(2, 3);
    cur_view()->mode = BLOCK_STREAM;  // the scrap's mode counts, not the view's
    ASSERT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), (lines_t{"one", "two", "one", "two", "three"}));
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{4, 3}));

    // Stream ending at column 0: the tail of the cursor's row ends up on a line of its own.
    open_view({"abcd", "efgh"});
    mark_block({0, 2}, {1, 0}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(1, 1);
    ASSERT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), (lines_t{"abcd", "ecd", "fgh"}));

    // Columns at the end of the sheet: rows are appended for every scrap line.
    open_view({"12345", "12345", "12345"});
    mark_block({0, 1}, {2, 3}, BLOCK_COLUMNS);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(2, 4);
    ASSERT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), (lines_t{"12345", "12345", "1234235", "    23", "    23"}));
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{2, 4}));

    // Columns in overwrite mode over short rows: blanks fill up to the cursor's column.
    open_view({"ab", "", "abcdefg"});
    cur_view()->flags &= ~VIEW_INSERT;
    put_cursor(0, 3);
    ASSERT_EQ(block_paste(0), 1);  // the scrap is the Columns one above
    EXPECT_EQ(lines(), (lines_t{"ab 23", "   23", "abc23fg"}));
}

TEST_F(Block, NothingToPasteBeforeTheFirstCopy) {
    open_view({"abc"});
    put_cursor(0, 1);
    EXPECT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), (lines_t{"abc"}));
    EXPECT_EQ(sheet_at(cur_view()->sheet_h)->changed, 0);
}

TEST_F(Block, QuotePrefixGoesBeforeAllButTheLastPastedRow) {
    const char *prefix = ">>";
    open_view({"l1", "l2", "l3", "end"});
    cur_view()->quote_prefix = prefix;
    mark_block({0, 0}, {3, 0}, BLOCK_LINES);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(3, 0);
    ASSERT_EQ(block_paste(1), 1);
    EXPECT_EQ(lines(), (lines_t{"l1", "l2", "l3", ">>l1", ">>l2", "l3", "end"}));
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{3, 0}));

    // Stream: the prefix at the cursor's column of the first rows; one line gets none.
    open_view({"xy", "zz"});
    cur_view()->quote_prefix = prefix;
    mark_block({0, 0}, {1, 1}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(1, 1);
    ASSERT_EQ(block_paste(1), 1);
    EXPECT_EQ(lines(), (lines_t{"xy", "z>>xy", "zz"}));
    mark_block({0, 0}, {0, 1}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(0, 0);
    ASSERT_EQ(block_paste(1), 1);
    EXPECT_EQ(lines()[0], "xxy");
}

struct adjust_case {
    int n;
    int mode;
    mark m1, m2;
    lines_t after;
};

TEST_F(Block, AdjustShiftsTheBlockRows) {
    const lines_t text = {"ab", "  cdef", "   ghi", "jk"};
    const adjust_case cases[] = {
        {-4, BLOCK_STREAM, {0, 0}, {1, 2}, {"", "ef", "   ghi", "jk"}},
        {-2, BLOCK_COLUMNS, {1, 0}, {2, 1}, {"ab", "cdef", " ghi", "jk"}},
        {3, BLOCK_LINES, {1, 0}, {3, 0}, {"ab", "     cdef", "      ghi", "jk"}},
        // A Stream block ending at column 0 leaves that row alone.
        {1, BLOCK_STREAM, {2, 1}, {3, 0}, {"ab", "  cdef", "    ghi", "jk"}},
        {0, BLOCK_STREAM, {0, 0}, {3, 1}, text},
    };
    for (const adjust_case &c : cases) {
        open_view(text);
        mark_block(c.m1, c.m2, c.mode);
        block_adjust(c.n);
        EXPECT_EQ(lines(), c.after) << "n=" << c.n << " mode=" << c.mode;
        EXPECT_TRUE(block_is_active());
    }
    // Without an active block nothing happens.
    open_view(text);
    block_adjust(5);
    EXPECT_EQ(lines(), text);
}

TEST_F(Block, GoToEitherMarkAlsoWhenInactive) {
    open_view({"aaaa", "bbbb", "cccc"});
    block_goto(0);  // no marks yet: nothing
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{0, 0}));
    mark_block({0, 1}, {2, 2}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_FALSE(block_is_active());
    block_goto(0);
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{0, 1}));
    block_goto(1);
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{2, 2}));
}

TEST_F(Block, MarksFollowEditsBeforeAndInsideTheBlock) {
    open_view({"top", "aaaa", "bbbb", "cccc", "dddd"});
    mark_block({1, 0}, {4, 0}, BLOCK_LINES);
    // A line inserted above the block moves both marks down.
    line_insert_empty(0);
    // A line deleted inside the block pulls the end mark up.
    lines_delete(3, 1);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(scrap_lines(), (lines_t{"aaaa", "cccc"}));
    // A split inside a Stream block keeps it on the same text.
    open_view({"abcdef", "ghij"});
    mark_block({0, 1}, {1, 2}, BLOCK_STREAM);
    put_cursor(0, 3);
    line_split(cur_view()->cursor);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(scrap_lines(), (lines_t{"bc", "def", "gh"}));
}

TEST_F(Block, BlockCommandsOnTheScrapSheetAreRefused) {
    open_view({"abc", "def"});
    mark_block({0, 0}, {1, 1}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    scrap_view();
    ASSERT_EQ(cur_view()->sheet_h, scrap_top()->sheet);
    EXPECT_EQ(lines(), (lines_t{"abc", "d"}));
    mark_block({0, 0}, {0, 2}, BLOCK_STREAM);
    ASSERT_TRUE(block_is_active());
    EXPECT_TRUE(shows_message([] { EXPECT_EQ(block_to_scrap(0), 0); }));
    EXPECT_FALSE(block_is_active());
    EXPECT_TRUE(shows_message([] { EXPECT_EQ(block_paste(0), 0); }));
    EXPECT_EQ(lines(), (lines_t{"abc", "d"}));
}

// A sheet grows past the 262,144 lines its directory once held: a paste crosses that count,
// and a Stream block of the whole sheet copies whole.
TEST_F(Block, PastePastTheOldLineLimit) {
    open_view({"x"});
    sheet *s = cur_sheet();
    ASSERT_EQ(lines_open(1, 262141), 1);  // 262,142 lines
    for (uint32_t i = 1; i < s->line_count; i++) line_put(s, i, line_new_empty());
    ASSERT_EQ(line_set_text(262141, "end", 3), 1);
    mark_block({0, 0}, {3, 0}, BLOCK_LINES);
    ASSERT_EQ(block_to_scrap(0), 1);  // three lines
    put_cursor(262141, 0);
    EXPECT_EQ(block_paste(0), 1);
    EXPECT_EQ(s->line_count, 262145u);
    const line_rec *r = line_text(s, 262141);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(line_chars(r)), r->length), "x");
    r = line_text(s, 262144);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(line_chars(r)), r->length), "end");
    mark_block({0, 0}, {262144, 3}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(sheet_at(scrap_top()->sheet)->line_count, 262145u);
}

// A stream pasted into a line that fills its record goes on in a new piece of the same line
// (every character kept, still one line); a column paste that would make a row too long is
// refused whole.
TEST_F(Block, PasteIntoAFullLineGoesOnButColumnsTooLongAreRefused) {
    std::string full(8184, 'a');
    for (int one_line : {1, 0}) {
        SCOPED_TRACE(one_line ? "one line" : "two lines");
        open_view({full, "12345", "67890"});
        mark_block({1, 0}, {one_line ? 1u : 2u, 5}, BLOCK_STREAM);
        ASSERT_EQ(block_to_scrap(0), 1);
        int col = one_line ? 10 : 8184;
        put_cursor(0, col);
        EXPECT_EQ(block_paste(0), 1);
        std::string want = full;
        want.insert(col, one_line ? "12345" : "12345\n67890");
        std::string got;
        const sheet *s = cur_sheet();
        for (uint32_t i = 0; i < s->line_count; i++) {
            EXPECT_LE(line_text(s, i)->length, 8184);
            got += lines()[i] + (line_continues(line_text(s, i)) ? "" : "\n");
        }
        EXPECT_EQ(got, want + "\n12345\n67890\n");
    }
    // Columns: one row too long refuses the whole paste.
    open_view({full, "12345"});
    mark_block({1, 0}, {1, 1}, BLOCK_COLUMNS);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(0, 0);
    EXPECT_TRUE(shows_message([] { EXPECT_EQ(block_paste(0), 0); }));
    EXPECT_EQ(lines()[0].size(), 8184u);
}

TEST_F(Block, WriteAndReadGoThroughATemporaryScrap) {
    char dir[] = "/tmp/tov_block_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/out.txt";
    open_view({"keep", "aaaa", "bbbb", "cccc"});
    // The user's scrap holds "keep" throughout.
    mark_block({0, 0}, {1, 0}, BLOCK_LINES);
    ASSERT_EQ(block_to_scrap(0), 1);
    mem_handle user_scrap = scrap_top()->sheet;

    mark_block({1, 1}, {2, 2}, BLOCK_STREAM);
    block_write(file.c_str());
    EXPECT_FALSE(block_is_active());
    EXPECT_EQ(blocks().scraps.size(), 1u);
    EXPECT_EQ(scrap_top()->sheet, user_scrap);
    EXPECT_EQ(scrap_lines(), (lines_t{"keep"}));
    std::ifstream in(file, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "aaa\nbb");

    // Read inserts the file's lines above the cursor's line, whatever the user's scrap holds.
    put_cursor(3, 2);
    sheet_at(cur_view()->sheet_h)->changed = 0;
    EXPECT_EQ(block_read(file.c_str()), 1);
    EXPECT_EQ(lines(), (lines_t{"keep", "aaaa", "bbbb", "aaa", "bb", "cccc"}));
    EXPECT_EQ(sheet_at(cur_view()->sheet_h)->changed, 1);
    EXPECT_EQ(blocks().scraps.size(), 1u);
    EXPECT_EQ(scrap_lines(), (lines_t{"keep"}));

    // Without an active block the user's scrap is written, over the file when the user says Y;
    // a Lines scrap ends with a line end.
    key_queue_put(key_event{0x1579, 0, key_queue().last_key_time + 1, 1});
    block_write(file.c_str());
    EXPECT_EQ(key_queue().pending, 0) << "the question took the Y";
    std::ifstream in2(file, std::ios::binary);
    std::string got2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got2, "keep\n");

    // A file that is not there: a message, nothing inserted, the stack as it was.
    std::string missing = std::string(dir) + "/none.txt";
    EXPECT_TRUE(shows_message([&] { EXPECT_EQ(block_read(missing.c_str()), 0); }));
    EXPECT_EQ(lines().size(), 6u);
    EXPECT_EQ(blocks().scraps.size(), 1u);
    std::remove(file.c_str());
    rmdir(dir);
}

TEST_F(Block, KeysMarkHighlightCopyAndPaste) {
    view *v = open_view({"hello world", "second", "third"});
    keys({0x4D00, 0x4D00, 0x3F00, 0x5000, 0x4D00, 0x4000});  // Right Right F5 Down Right F6
    ASSERT_TRUE(block_is_active());
    int top = v->first_row;  // screen row of text row 0 in a view at the top left
    uint8_t block = v->colours[VIEW_COL_BLOCK], text = v->colours[VIEW_COL_TEXT];
    EXPECT_EQ(screen_attr(top, 1 + 1), text);   // 'e' before m1
    EXPECT_EQ(screen_attr(top, 1 + 2), block);  // first 'l'
    EXPECT_EQ(screen_attr(top, 1 + 10), block);
    EXPECT_EQ(screen_attr(top + 1, 1 + 2), block);
    EXPECT_EQ(screen_attr(top + 1, 1 + 4), text);  // m2 (column 3) is exclusive
    EXPECT_EQ(screen_attr(top + 2, 1 + 0), text);
    EXPECT_EQ(static_cast<uint8_t>(screen_row(video.rows - 1)[2 + STATUS_COL_BLOCK]), 0xB1);

    keys({0x2E00, 0x5000, 0x4F00, 0x1900});  // Alt-C Down End Alt-P
    EXPECT_EQ(lines(), (lines_t{"hello world", "second", "thirdllo world", "sec"}));
    EXPECT_EQ(screen_attr(top, 1 + 2), text);  // the copy took the highlight away
    EXPECT_EQ(screen_row(video.rows - 1)[2 + STATUS_COL_BLOCK], ' ');
    // The copy also went to the terminal's clipboard.
    EXPECT_EQ(con_mem_control(), "\x1b]52;c;bGxvIHdvcmxkCnNlYw==\a");
}

TEST_F(Block, ClipboardCanBeTurnedOffAndSkipsHugeBlocks) {
    open_view({"aa", "bbbb", "cc"});
    mark_block({0, 0}, {2, 2}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(con_mem_control(), "\x1b]52;c;YWEKYmJiYgpjYw==\a");

    settings.view_flags |= SET_VIEW_NO_CLIPBOARD;
    mark_block({0, 0}, {1, 0}, BLOCK_LINES);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(con_mem_control(), "\x1b]52;c;YWEKYmJiYgpjYw==\a");  // unchanged: nothing sent
    settings.view_flags &= ~SET_VIEW_NO_CLIPBOARD;

    // 129 rows of 8184 characters and their line ends pass 1 MB: not sent, still copied.
    lines_t big(129, std::string(8184, 'z'));
    open_view(big);
    mark_block({0, 0}, {128, 8184}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(sheet_at(scrap_top()->sheet)->line_count, 129u);
    EXPECT_EQ(con_mem_control(), "\x1b]52;c;YWEKYmJiYgpjYw==\a");
    // 128 rows (1,047,679 bytes) are sent.
    mark_block({0, 0}, {127, 8184}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(con_mem_control().size(), 8u + 1396908u);
}

TEST_F(Block, ViewOfAnEmptyScrapCanBeTypedInAndPastesNothingUntouched) {
    open_view({"abc"});
    scrap_view();
    ASSERT_EQ(cur_view()->sheet_h, scrap_top()->sheet);
    view_close();
    EXPECT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), (lines_t{"abc"}));
    scrap_view();
    type("hi");
    EXPECT_EQ(lines(), (lines_t{"hi"}));
    view_close();
    *cursor_mark() = {0, 1};
    EXPECT_EQ(block_paste(0), 1);
    EXPECT_EQ(lines(), (lines_t{"ahibc"}));
}

TEST_F(Block, AdjustItemAsksForANumberInRange) {
    auto put = [](std::initializer_list<uint16_t> words) {
        // Typed one after another: lists take typed keys only.
        uint32_t typed_at = key_queue().last_key_time;
        for (uint16_t w : words) key_queue_put(key_event{w, 0, ++typed_at, 1});
    };
    const uint16_t ENTER = 0x1C0D;
    open_view({"    abc", "    def"});
    // No active block: nothing is asked.
    put({ESC});
    EXPECT_EQ(block_menu_adjust(), 0);
    EXPECT_EQ(key_queue().pending, 1);
    key_event drop;
    key_queue_take(&drop);
    // 300 is asked again; Esc then cancels and nothing moves.
    mark_block({0, 0}, {1, 3}, BLOCK_STREAM);
    put({0x0433, 0x0B30, 0x0B30, ENTER, ESC});
    EXPECT_EQ(block_menu_adjust(), 0);
    EXPECT_EQ(key_queue().pending, 0);
    EXPECT_EQ(lines(), (lines_t{"    abc", "    def"}));
    EXPECT_EQ(blocks().adjust_amount, 0);
    put({0x0C2D, 0x0332, ENTER});  // -2
    EXPECT_EQ(block_menu_adjust(), 1);
    EXPECT_EQ(lines(), (lines_t{"  abc", "  def"}));
    EXPECT_EQ(blocks().adjust_amount, -2);
}

// Column blocks over characters of several bytes and several cells. Tab size 4; the screen
// columns of the rows:
//   0 abcdefg   a0 b1 c2 d3 e4 f5 g6
//   1 a<tab>b   a0 tab1-3 b4
//   2 é日本x    é0 日1-2 本3-4 x5
//   3 😀ab      😀0-1 a2 b3
// A character that an edge of the block's columns cuts is taken whole.
const std::string E = "\xC3\xA9", NI = "\xE6\x97\xA5", HON = "\xE6\x9C\xAC",
                  SMILE = "\xF0\x9F\x98\x80";
const lines_t WIDE = {"abcdefg", "a\tb", E + NI + HON + "x", SMILE + "ab"};

struct wide_case {
    const char *name;
    mark m1, m2;                             // byte columns on their own rows
    lines_t scrap;                           // after copy: exactly the whole characters highlighted
    lines_t after_delete;                    // what is left
    std::vector<std::pair<int, int>> shown;  // highlighted screen columns [from, to) per row
};
// A case reads as its name in the test log, not as the bytes of the record.
void PrintTo(const wide_case &c, std::ostream *os) {
    *os << c.name;
}

const wide_case WIDE_CASES[] = {
    {"inside_tab_and_wide",
     {0, 2},
     {3, 6},  // columns 2-3
     {"cd", "\t", NI + HON, "ab"},
     {"abefg", "ab", E + "x", SMILE},
     {{2, 4}, {1, 4}, {1, 5}, {2, 4}}},
    {"second_halves",
     {0, 1},
     {3, 4},  // column 1: the tab's first column, 日's left half, 😀's right half
     {"b", "\t", NI, SMILE},
     {"acdefg", "ab", E + HON + "x", "ab"},
     {{1, 2}, {1, 4}, {1, 3}, {0, 2}}},
    {"first_column",
     {0, 0},
     {2, 2},  // column 0
     {"a", "a", E},
     {"bcdefg", "\tb", NI + HON + "x", SMILE + "ab"},
     {{0, 1}, {0, 1}, {0, 1}, {0, 0}}},
    {"past_row_ends",
     {0, 5},
     {3, 9},  // columns 5-6, beyond the ends of rows 1 and 3
     {"fg", "", "x", ""},
     {"abcde", "a\tb", E + NI + HON, SMILE + "ab"},
     {{5, 7}, {5, 7}, {5, 7}, {5, 7}}},
};

bool valid_utf8(const std::string &s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (int k = 1; k < n; k++)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

class BlockWide : public Block, public ::testing::WithParamInterface<wide_case> {
  public:
    void open_wide() {
        open_view(WIDE);
        cur_view()->tab_size = 4;
    }
};

TEST_P(BlockWide, ColumnsTakeWholeCharactersAsHighlighted) {
    const wide_case &c = GetParam();
    open_wide();
    mark_block(c.m1, c.m2, BLOCK_COLUMNS);
    ASSERT_TRUE(block_is_active());
    settle();
    view *v = cur_view();
    uint8_t block = v->colours[VIEW_COL_BLOCK];
    for (size_t r = 0; r < c.shown.size(); r++)
        for (int col = 0; col < 9; col++) {
            bool in = col >= c.shown[r].first && col < c.shown[r].second;
            EXPECT_EQ(screen_attr(static_cast<int>(r) + 1, col + 1) == block, in)
                << "row " << r << " column " << col;
        }
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(scrap_lines(), c.scrap);
    EXPECT_EQ(lines(), WIDE);

    mark_block(c.m1, c.m2, BLOCK_COLUMNS);
    block_delete();
    EXPECT_EQ(lines(), c.after_delete);
    for (const std::string &l : lines()) EXPECT_TRUE(valid_utf8(l)) << l;
}

TEST_P(BlockWide, WriteHoldsExactlyTheBlocksCharacters) {
    const wide_case &c = GetParam();
    char dir[] = "/tmp/tov_block_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/out.txt";
    open_wide();
    mark_block(c.m1, c.m2, BLOCK_COLUMNS);
    block_write(file.c_str());
    std::ifstream in(file, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string want;
    for (const std::string &l : c.scrap) want += l + "\n";
    // Whether the last line carries its line end is the writer's business.
    if (got.size() + 1 == want.size()) want.pop_back();
    EXPECT_EQ(got, want);
    EXPECT_TRUE(valid_utf8(got));
    std::remove(file.c_str());
    rmdir(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockWide, ::testing::ValuesIn(WIDE_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Block, ColumnPasteLandsOnTheScreenColumnAndNeverInsideACharacter) {
    struct paste_case {
        const char *what;
        int insert;
        lines_t scrap;
        mark at;
        lines_t want;
    };
    const paste_case cases[] = {
        // At column 2: inside the tab (split into blanks), on 日's right half (before it, whole).
        {"insert",
         1,
         {"Z", "Z", "Z", "Z"},
         {0, 2},
         {"abZcdefg", "a Z  b", E + "Z" + NI + HON + "x", SMILE + "Zab"}},
        // Overwriting: a character covered in part leaves blanks on its other columns.
        {"overwrite",
         0,
         {"Z", "Z", "Z", "Z"},
         {0, 2},
         {"abZdefg", "a Z b", E + " Z" + HON + "x", SMILE + "Zb"}},
        {"overwrite_wide",
         0,
         {NI, NI, NI, NI},
         {0, 1},
         {"a" + NI + "defg", "a" + NI + " b", E + NI + HON + "x", " " + NI + "b"}},
    };
    for (const paste_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The scrap: a column block of the wanted lines, copied from a sheet of its own.
        open_view(c.scrap);
        mark_block({0, 0},
                   {static_cast<uint32_t>(c.scrap.size() - 1),
                    static_cast<int16_t>(c.scrap.back().size())},
                   BLOCK_COLUMNS);
        ASSERT_EQ(block_to_scrap(0), 1);
        ASSERT_EQ(scrap_lines(), c.scrap);
        open_view(WIDE);
        cur_view()->tab_size = 4;
        if (!c.insert) cur_view()->flags &= ~VIEW_INSERT;
        put_cursor(c.at.row, c.at.col);
        ASSERT_EQ(block_paste(0), 1);
        EXPECT_EQ(lines(), c.want);
        for (const std::string &l : lines()) EXPECT_TRUE(valid_utf8(l)) << l;
    }
}

TEST_F(Block, QuoteAndAdjustKeepCharactersWhole) {
    // Quote: the prefix at the cursor's screen column of each pasted row but the last.
    const char *prefix = ">";
    open_view({E + NI, "a\tb", "q", "xyz"});
    cur_view()->tab_size = 4;
    cur_view()->quote_prefix = prefix;
    mark_block({0, 0}, {3, 0}, BLOCK_LINES);
    ASSERT_EQ(block_to_scrap(0), 1);
    put_cursor(3, 2);  // column 2: 日's right half on the first pasted row, the tab on the next
    ASSERT_EQ(block_paste(1), 1);
    EXPECT_EQ(lines(), (lines_t{E + NI, "a\tb", "q", E + ">" + NI, "a >  b", "q", "xyz"}));
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{3, 2}));

    // Adjust left by 2 columns: characters over them go, one reaching past them leaves blanks.
    open_view(WIDE);
    cur_view()->tab_size = 4;
    mark_block({0, 0}, {3, 1}, BLOCK_LINES);
    block_adjust(-2);
    EXPECT_EQ(lines(), (lines_t{"cdefg", "  b", " " + HON + "x", SMILE + "ab"}));
    mark_block({0, 0}, {3, 1}, BLOCK_STREAM);
    block_adjust(-1);
    EXPECT_EQ(lines(), (lines_t{"defg", " b", HON + "x", " ab"}));
    for (const std::string &l : lines()) EXPECT_TRUE(valid_utf8(l)) << l;
}

// Deleting, cutting or adjusting more than the undo history can keep asks first; Esc leaves the
// text and the scrap as they were.
TEST_F(Block, ChangesPastTheUndoBoundAskFirst) {
    undo_set_limits(1000, 100);
    const lines_t text(60, std::string(30, 'x'));
    open_view({"keep"});
    mark_block({0, 0}, {0, 4}, BLOCK_STREAM);
    ASSERT_EQ(block_to_scrap(0), 1);
    open_view(text);
    for (int mode : {BLOCK_STREAM, BLOCK_LINES, BLOCK_COLUMNS}) {
        SCOPED_TRACE(mode);
        mark_block({0, 0}, {59, 10}, mode);
        EXPECT_TRUE(shows_message([] { block_delete(); }));
        EXPECT_TRUE(shows_message([] { EXPECT_EQ(block_to_scrap(1), 0); }));
        EXPECT_TRUE(shows_message([] { block_adjust(-2); }));
        EXPECT_EQ(lines(), text);
        EXPECT_EQ(scrap_lines(), (lines_t{"keep"}));
    }
    // Yes goes on.
    mark_block({0, 0}, {59, 0}, BLOCK_LINES);
    key_queue_put(key_event{KEY_Y, 0, key_queue().last_key_time + 1, 1});
    block_delete();
    EXPECT_EQ(lines(), (lines_t{std::string(30, 'x')}));
    // A small change asks nothing.
    open_view({"abc", "def"});
    mark_block({0, 0}, {1, 0}, BLOCK_LINES);
    EXPECT_FALSE(shows_message([] { block_delete(); }));
    EXPECT_EQ(lines(), (lines_t{"def"}));
}

// Marks at the same byte column can still be apart on the screen: the block is shown and taken.
TEST_F(Block, ColumnMarksAtOneByteColumnButTwoScreenColumns) {
    open_view({E + ".", "ab.."});
    mark_block({0, 2}, {1, 2}, BLOCK_COLUMNS);  // column 1 to column 2
    ASSERT_TRUE(block_is_active());
    settle();
    uint8_t block = cur_view()->colours[VIEW_COL_BLOCK];
    EXPECT_EQ(screen_attr(1, 2), block);
    EXPECT_EQ(screen_attr(2, 2), block);
    EXPECT_NE(screen_attr(2, 3), block);
    ASSERT_EQ(block_to_scrap(0), 1);
    EXPECT_EQ(scrap_lines(), (lines_t{".", "b"}));
}

}  // namespace

// Typing and pasting into a line that fills its record: the line goes on in a new piece, every
// key is kept, nothing is refused and no bell rings, and undo gives the line back whole.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "app/startup.h"
#include "base/key_words.h"
#include "block/block.h"
#include "edit/edit_ops.h"
#include "edit/go_line.h"
#include "edit/undo_commands.h"
#include "platform/console.h"
#include "search/search_engine.h"
#include "tests/screen/harness.h"
#include "tests/screen/scratch_dir.h"
#include "tests/screen/view_fixture.h"
#include "text/undo.h"

namespace {

class LongLineTyping : public ViewFixture {
  protected:
    // The sheet's text as it is saved: pieces joined, lines ended with LF.
    static std::string whole() {
        std::string t;
        sheet *s = cur_sheet();
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(s, i);
            t.append(reinterpret_cast<const char *>(line_chars(r)), r->length);
            if (!line_continues(r)) t += '\n';
        }
        return t;
    }
};

TEST_F(LongLineTyping, KeysIntoAFullLineAreKept) {
    struct full_case {
        const char *what;
        int col;
        bool overwrite;
    };
    const full_case cases[] = {
        {"insert at the end", 8184, false},
        {"insert inside", 10, false},
        {"insert in the second half", 6000, false},
        {"overwrite past the end", 8184, true},
    };
    for (const full_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string full(8184, 'a');
        for (size_t i = 0; i < full.size(); i += 7) full[i] = static_cast<char>('b' + i % 20);
        view *v = open_view({full, "next"});
        if (c.overwrite) v->flags &= ~VIEW_INSERT;
        *cursor_mark() = {0, static_cast<int16_t>(c.col)};
        long beeps = con_mem_beeps();
        // The main loop makes each key a step; here the two keys are one.
        undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
        type("xy");
        undo_step_end();
        std::string want = full;
        want.insert(c.col, "xy");
        EXPECT_EQ(whole(), want + "\nnext\n");
        EXPECT_EQ(con_mem_beeps(), beeps);
        EXPECT_EQ(screen_row(24).find("Line would grow past"), std::string::npos);
        for (const std::string &piece : lines()) EXPECT_LE(piece.size(), 8184u);
        undo();
        EXPECT_EQ(whole(), full + "\nnext\n");
    }
}

// A paste of one long run into the middle of a full line: every character in its place, over as
// many pieces as it needs, and still one line.
TEST_F(LongLineTyping, APasteIntoAFullLineStaysOneLine) {
    std::string full(8184, 'a'), run(20000, 'z');
    for (size_t i = 0; i < run.size(); i += 11) run[i] = static_cast<char>('0' + i % 10);
    open_view({full, "next"});
    *cursor_mark() = {0, 4000};
    undo_step_begin(cur_view()->sheet_h, cur_view()->cursor, UNDO_JOIN_NONE);
    ASSERT_EQ(paste_text(run.data(), static_cast<int>(run.size())), 1);
    undo_step_end();
    std::string want = full;
    want.insert(4000, run);
    EXPECT_EQ(whole(), want + "\nnext\n");
    undo();
    EXPECT_EQ(whole(), full + "\nnext\n");
}

// Backspace at the start of a piece and Del at the end of one act on the neighbouring character
// of the same line, whole (a UTF-8 character at the seam included), and the pieces close up
// when they fit one record again.
TEST_F(LongLineTyping, BackspaceAndDelAtASeamTakeTheNeighbouringCharacter) {
    constexpr uint16_t BS = 0x0E08, DEL = 0x5300;
    const std::string E = "\xC3\xA9", EMOJI = "\xF0\x9F\x98\x80";
    auto text = [](size_t n) {
        std::string t;
        for (size_t i = 0; i < n; i++) t += static_cast<char>('a' + i % 26);
        return t;
    };
    struct seam_case {
        const char *what;
        std::string line;
        uint16_t key;
        size_t gone_at, gone_len;  // the bytes the key takes
    };
    const seam_case cases[] = {
        {"Backspace", text(20000), BS, 8183, 1},
        {"Del", text(20000), DEL, 8184, 1},
        {"Backspace after é at the seam", text(8182) + E + text(9000), BS, 8182, 2},
        {"Del on an emoji after the seam", text(8184) + EMOJI + text(9000), DEL, 8184, 4},
        {"Del on an emoji moved past the seam", text(8182) + EMOJI + text(9000), DEL, 8182, 4},
        {"Backspace before an emoji moved past the seam", text(8182) + EMOJI + text(9000), BS, 8181,
         1},
    };
    for (const seam_case &c : cases) {
        SCOPED_TRACE(c.what);
        open_view({""});
        ASSERT_EQ(paste_text(c.line.data(), static_cast<int>(c.line.size())), 1);
        int first = static_cast<int>(lines()[0].size());
        ASSERT_LT(first, 8185);
        if (c.key == BS)
            *cursor_mark() = {1, 0};
        else
            *cursor_mark() = {0, static_cast<int16_t>(first)};
        keys({c.key});
        std::string want = c.line;
        want.erase(c.gone_at, c.gone_len);
        EXPECT_EQ(whole(), want + "\n");
        auto [row, col] = cursor();
        size_t at = col + (row > 0 ? lines()[0].size() : 0);
        EXPECT_EQ(at, c.key == BS ? c.gone_at : static_cast<size_t>(first));
    }
    // Two half-full pieces (a key typed into a full line) close up into one record again.
    std::string full = text(8184);
    open_view({full});
    *cursor_mark() = {0, 6000};
    type("x");
    ASSERT_EQ(lines().size(), 2u);
    *cursor_mark() = {1, 0};
    keys({BS});
    // The head was cut at 4,092: Backspace takes its last character and the two join.
    std::string want = full;
    want.insert(6000, "x");
    want.erase(4091, 1);
    EXPECT_EQ(whole(), want + "\n");
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{0, 4091}));
}

// A long line of six-letter words: a piece of 8,184 bytes ends inside word 1,170, at 8,183.
std::string words(size_t n) {
    std::string t;
    while (t.size() < n) t += "abcdef ";
    t.resize(n);
    return t;
}

// The cursor put at byte `at` of the long line that starts on row `first`, and read back so.
void put_at(uint32_t first, size_t at) {
    const sheet *s = cur_sheet();
    uint32_t r = first;
    while (line_continues(line_text(s, r)) && at >= static_cast<size_t>(line_text(s, r)->length)) {
        at -= line_text(s, r)->length;
        r++;
    }
    *cursor_mark() = {r, static_cast<int16_t>(at)};
}
size_t whole_pos(uint32_t first) {
    uint32_t row = cursor_mark()->row;
    size_t at = static_cast<size_t>(cursor_mark()->col);
    for (uint32_t r = first; r < row; r++) at += line_text(cur_sheet(), r)->length;
    return at;
}

// The line commands take a long line as the one line it is, across every seam between its
// pieces, and undo and redo give back exactly the text before and after.
TEST_F(LongLineTyping, LineCommandsTakeTheWholeLine) {
    constexpr uint16_t C_Y = 0x1519, C_E = 0x1205, C_B = 0x3002, C_T = 0x1414, C_R = 0x1312;
    struct cmd_case {
        const char *what;
        size_t len;  // of the long line
        uint16_t key, shift;
        size_t at;                                             // the cursor's byte in the long line
        std::function<std::string(const std::string &)> edit;  // the long line after the key
        size_t to;                                             // the cursor's byte after it
    };
    const uint16_t CTRL = CTRL_SHIFT;
    const cmd_case cases[] = {
        {"Ctrl-Y on a later piece", 20000, C_Y, CTRL, 12000, nullptr, 0},
        {"Ctrl-Y on a line of 8,185", 8185, C_Y, CTRL, 8184, nullptr, 0},
        {"Ctrl-E in the first piece", 20000, C_E, CTRL, 5000,
         [](const std::string &l) { return l.substr(0, 5000); }, 5000},
        {"Ctrl-E at a piece's start", 20000, C_E, CTRL, 8184,
         [](const std::string &l) { return l.substr(0, 8184); }, 8184},
        {"Ctrl-B in the last piece", 20000, C_B, CTRL, 17000,
         [](const std::string &l) { return l.substr(17000); }, 0},
        {"Ctrl-R on a word the seam cuts", 20000, C_R, CTRL, 8183,
         [](const std::string &l) { return l.substr(0, 8183) + l.substr(8190); }, 8183},
        {"Ctrl-T after a word the seam cuts", 20000, C_T, CTRL, 8189,
         [](const std::string &l) { return l.substr(0, 8183) + l.substr(8189); }, 8183},
        {"Home from the third piece", 20000, KEY_HOME, 0, 19000,
         [](const std::string &l) { return l; }, 0},
        {"End from the first piece", 20000, KEY_END, 0, 10, [](const std::string &l) { return l; },
         20000},
        {"End of a million characters", 1000000, KEY_END, 0, 0,
         [](const std::string &l) { return l; }, 1000000},
    };
    for (const cmd_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string line = words(c.len);
        view *v = open_view({"before", "", "after"});
        *cursor_mark() = {1, 0};
        ASSERT_EQ(paste_text(line.data(), static_cast<int>(line.size())), 1);
        ASSERT_GT(cur_sheet()->line_count, 3u);
        std::string was = whole();
        put_at(1, c.at);
        undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
        keys({c.key}, c.shift);
        undo_step_end();
        std::string want = c.edit ? "before\n" + c.edit(line) + "\nafter\n" : "before\nafter\n";
        EXPECT_TRUE(whole() == want);
        if (c.edit) {
            EXPECT_EQ(whole_pos(1), c.to);
        }
        EXPECT_EQ(file_line_of_row(cur_sheet(), cursor_mark()->row), 1u);
        if (whole() == was) continue;  // a move: nothing to undo
        undo();
        EXPECT_TRUE(whole() == was);
        redo();
        EXPECT_TRUE(whole() == want);
    }
}

// A Lines block whose marks fall on pieces takes the long line with every piece: copied and
// pasted elsewhere it is the same one line, deleted it leaves no piece behind.
TEST_F(LongLineTyping, ALinesBlockTakesEveryPiece) {
    ASSERT_EQ(scrap_push(), 1);
    std::string line = words(20000);
    view *v = open_view({"top", "", "bottom", "end"});
    *cursor_mark() = {1, 0};
    ASSERT_EQ(paste_text(line.data(), static_cast<int>(line.size())), 1);
    uint32_t bottom = line_last_row(cur_sheet(), 1) + 1;
    v->mode = BLOCK_LINES;
    put_at(1, 9000);  // the second piece
    block_mark(0);
    *cursor_mark() = {bottom - 1, 5};  // the last piece: the line is in the block
    block_mark(1);
    ASSERT_EQ(block_copy(), 1);
    *cursor_mark() = {bottom + 1, 1};  // "end"
    ASSERT_EQ(block_paste(), 1);
    EXPECT_TRUE(whole() == "top\n" + line + "\nbottom\n" + line + "\nend\n");
    EXPECT_EQ(file_line_count(cur_sheet()), 5u);
    put_at(1, 100);
    block_mark(0);
    *cursor_mark() = {line_last_row(cur_sheet(), 1) + 1, 0};  // "bottom": not in the block
    block_mark(1);
    block_delete();
    EXPECT_TRUE(whole() == "top\nbottom\n" + line + "\nend\n");
}

// The status strip and the line prompts count file lines: every piece of a long line is its
// line's number, and the column goes on from the pieces before.
TEST_F(LongLineTyping, StatusAndGotoCountFileLines) {
    open_view({"one", "", "three"});
    *cursor_mark() = {1, 0};
    std::string line = words(1000000);
    ASSERT_EQ(paste_text(line.data(), static_cast<int>(line.size())), 1);
    struct strip_case {
        size_t at;
        const char *shows;  // from the strip's "R" on
    };
    // Five digits keep their cells; longer ones move "C" left into the line field's blanks.
    const strip_case cases[] = {
        {4, "R2      C5    "}, {12000, "R2      C12001"}, {999999, "R2    C1000000"}};
    for (const strip_case &c : cases) {
        SCOPED_TRACE(c.shows);
        put_at(1, c.at);
        settle();
        EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 14), c.shows);
    }
    // Up and Down through the pieces: each step's column is the cursor's place in the line.
    for (uint16_t key : {KEY_UP, KEY_UP, KEY_DOWN, KEY_DOWN}) {
        keys({key});
        std::string c = "C" + std::to_string(whole_pos(1) + 1);
        EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R + 14 - c.size(), c.size()), c);
    }
    // A typed key in a later piece moves the column on by one.
    put_at(1, 500000);
    type("x");
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 14), "R2     C500002");
    // A character deleted in a piece before the cursor's moves the column back by one.
    put_at(1, 10);
    keys({KEY_DELETE});
    put_at(1, 500000);
    settle();
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 14), "R2     C500001");
    uint32_t three = line_last_row(cur_sheet(), 1) + 1;
    *cursor_mark() = {three, 2};
    settle();
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 4), "R3  ");
    EXPECT_EQ(file_line_count(cur_sheet()), 3u);
    // Goto line takes file lines, up to the file's count.
    for (auto [typed, row] : std::vector<std::pair<char, uint32_t>>{{'2', 1}, {'3', three}}) {
        key_queue_put(key_event{KEY_BACKSPACE, 0, ++time_, 1});
        key_queue_put(key_event{static_cast<uint16_t>(0x1E00 | typed), 0, ++time_, 1});
        key_queue_put(key_event{KEY_ENTER, 0, ++time_, 1});
        ASSERT_EQ(prompt_go_line(), 1);
        EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{row, 0}));
    }
    // A column of a file line (Alt-E's references) lands in the piece that holds it.
    cursor_to_file_line(1);
    cursor_to_line_byte(12000);
    EXPECT_EQ(whole_pos(1), 12000u);
    EXPECT_GT(cursor_mark()->row, 1u);
}

// A line number too long to leave room for a long column: the column shows its last digits
// after a marker, and the line number stays whole.
TEST_F(LongLineTyping, AColumnThatDoesNotFitShowsAMarker) {
    open_view({"x"});
    status_fields(123456, 1234567, 0);
    con_flush();
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 14), "R123456 C>4567");
    status_fields(12, 1234567, 0);
    con_flush();
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 14), "R12   C1234567");
    status_fields(12, 7, 0);
    con_flush();
    EXPECT_EQ(screen_row(24).substr(2 + STATUS_COL_R, 14), "R12     C7    ");
}

// Whatever the keys do to a sheet of long lines, the file-line numbers counted from the index
// of continued rows agree with a walk of the rows.
TEST_F(LongLineTyping, FileLineNumbersFollowEveryEdit) {
    constexpr uint16_t C_Y = 0x1519, C_E = 0x1205, C_B = 0x3002, C_T = 0x1414, C_R = 0x1312;
    view *v = open_view({"a", "", "b", "", "c"});
    std::string line = words(30000);
    for (uint32_t r : {1u, 3u}) {
        *cursor_mark() = {line_last_row(cur_sheet(), r), 0};
        ASSERT_EQ(paste_text(line.data(), static_cast<int>(line.size())), 1);
    }
    auto check = [] {
        const sheet *s = cur_sheet();
        uint32_t fl = 0;
        for (uint32_t r = 0; r < s->line_count; r++) {
            ASSERT_EQ(file_line_of_row(s, r), fl) << "row " << r;
            if (r == 0 || !line_continues(line_text(s, r - 1))) {
                ASSERT_EQ(row_of_file_line(s, fl), r);
            }
            if (!line_continues(line_text(s, r)) || r + 1 == s->line_count) fl++;
        }
        ASSERT_EQ(file_line_count(s), fl);
    };
    std::mt19937 rng(26);
    const std::string run = words(9000);
    for (int i = 0; i < 300; i++) {
        const sheet *s = cur_sheet();
        *cursor_mark() = {static_cast<uint32_t>(rng() % s->line_count),
                          static_cast<int16_t>(rng() % 9000)};
        undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
        switch (rng() % 10) {
            case 0:
                keys({KEY_ENTER});
                break;
            case 1:
                keys({KEY_BACKSPACE});
                break;
            case 2:
                keys({KEY_DELETE});
                break;
            case 3:
                ctrl(C_Y);
                break;
            case 4:
                ctrl(C_E);
                break;
            case 5:
                ctrl(C_B);
                break;
            case 6:
                ctrl(rng() % 2 ? C_T : C_R);
                break;
            case 7:
                paste_text(run.data(), static_cast<int>(run.size()));
                break;
            case 8:
                type("xy");
                break;
            default:
                break;
        }
        undo_step_end();
        if (rng() % 4 == 0) undo();
        if (rng() % 8 == 0) redo();
        SCOPED_TRACE("step " + std::to_string(i));
        check();
        if (HasFatalFailure()) return;
    }
}

// A text that never repeats, so that a character taken from the wrong place shows: the numbers
// from `from` on, each after a blank, cut to n bytes.
std::string counted(size_t n, size_t from = 0) {
    std::string t;
    for (size_t i = from; t.size() < n; i++) t += std::to_string(i) + ' ';
    t.resize(n);
    return t;
}

// A sheet of the given file lines, the long ones pasted in as a user would get them.
view *open_long(const std::vector<std::string> &file) {
    std::vector<std::string> rows;
    for (const std::string &l : file) rows.push_back(l.size() > 8184 ? "" : l);
    view *v = ViewFixture::open_view(rows);
    for (size_t i = 0; i < file.size(); i++) {
        if (file[i].size() <= 8184) continue;
        *cursor_mark() = {row_of_file_line(cur_sheet(), static_cast<uint32_t>(i)), 0};
        paste_text(file[i].data(), static_cast<int>(file[i].size()));
    }
    return v;
}

// The cursor at byte `at` of file line l.
void at(uint32_t l, size_t byte) {
    put_at(row_of_file_line(cur_sheet(), l), byte);
}

// A stream block from byte b1 of file line l1 up to byte b2 of file line l2.
void stream_block(view *v, uint32_t l1, size_t b1, uint32_t l2, size_t b2) {
    v->mode = BLOCK_STREAM;
    at(l1, b1);
    block_mark(0);
    at(l2, b2);
    block_mark(1);
}

std::string joined(const std::vector<std::string> &file) {
    std::string t;
    for (const std::string &l : file) t += l + "\n";
    return t;
}

// Blocks, joins and line ends at and around the seams between pieces: each edit saves exactly
// the bytes it should, no piece passes a record or starts inside a UTF-8 character, and undo
// and redo give back the text before and after.
TEST_F(LongLineTyping, BlocksAndJoinsAtSeamsSaveExactly) {
    constexpr uint16_t BS = 0x0E08;
    const std::string L8184 = counted(8184), L8185 = counted(8185, 7), L20k = counted(20000, 3),
                      L1m = counted(1000000, 11);
    const std::string E = "\xC3\xA9";
    const std::string full_e = counted(8182) + E;  // a full record that ends with é
    ASSERT_EQ(scrap_push(), 1);
    struct seam_case {
        const char *what;
        std::vector<std::string> file;
        std::function<void(view *)> before;  // outside the undo step: marks, the copy
        std::function<void(view *)> edit;    // the one undo step
        std::vector<std::string> want;
    };
    auto copy = [](uint32_t l1, size_t b1, uint32_t l2, size_t b2) {
        return [=](view *v) {
            stream_block(v, l1, b1, l2, b2);
            ASSERT_EQ(block_copy(), 1);
        };
    };
    auto paste_at = [](uint32_t l, size_t b) {
        return [=](view *) {
            at(l, b);
            ASSERT_EQ(block_paste(), 1);
        };
    };
    auto del = [](uint32_t l1, size_t b1, uint32_t l2, size_t b2) {
        return [=](view *v) {
            stream_block(v, l1, b1, l2, b2);
            block_delete();
        };
    };
    auto backspace_at = [this](uint32_t l) {
        return [this, l](view *) {
            at(l, 0);
            keys({BS});
        };
    };
    auto replace = [](const char *pat, const char *repl, int options) {
        return [=](view *v) {
            int found = mark_new(cur_sheet());
            ASSERT_GE(found, 0);
            *cursor_mark() = {0, 0};
            search_run(pat, repl, v->cursor, found, {0, 0}, {0, 0}, 1, options);
            mark_free(found);
        };
    };
    auto enter_at = [this](mark m) {
        return [this, m](view *) {
            *cursor_mark() = m;
            keys({KEY_ENTER});
        };
    };
    const size_t thousand = L8184.find("1000 "), n1855 = L8184.find("1855 ");
    const seam_case cases[] = {
        {"replace with a longer text inside a full record",
         {L8184, "z"},
         nullptr,
         replace("1000 ", "one thousand and more ", 0),
         {L8184.substr(0, thousand) + "one thousand and more " + L8184.substr(thousand + 5), "z"}},
        {"replace with a line end near the end of a full record",
         {L8184},
         nullptr,
         replace("(1855) ", "\\1 and a little more text\\n", SEARCH_REGEX),
         {L8184.substr(0, n1855) + "1855 and a little more text", L8184.substr(n1855 + 5)}},
        {"Enter at the start of a piece",
         {L20k},
         nullptr,
         enter_at({1, 0}),
         {L20k.substr(0, 8184), L20k.substr(8184)}},
        {"Enter at the end of a full piece",
         {L20k},
         nullptr,
         enter_at({0, 8184}),
         {L20k.substr(0, 8184), L20k.substr(8184)}},
        {"paste a Lines block into a long line",
         {L20k, "x", "end"},
         [](view *v) {
             v->mode = BLOCK_LINES;
             at(1, 0);
             block_mark(0);
             at(2, 0);  // a Lines block ends before this row
             block_mark(1);
             ASSERT_EQ(block_copy(), 1);
         },
         paste_at(0, 12000),
         {"x", L20k, "x", "end"}},
        {"paste a block that starts inside a long line",
         {L20k, "after", "x y"},
         copy(0, 5000, 1, 3),
         paste_at(2, 1),
         {L20k, "after", "x" + L20k.substr(5000), "aft y"}},
        {"paste a run across a seam into a short line",
         {L20k, "x y"},
         copy(0, 8000, 0, 9000),
         paste_at(1, 1),
         {L20k, "x" + L20k.substr(8000, 1000) + " y"}},
        {"paste a run over two seams into a million characters",
         {L1m, L20k},
         copy(1, 8000, 1, 17000),
         paste_at(0, 500000),
         {L1m.substr(0, 500000) + L20k.substr(8000, 9000) + L1m.substr(500000), L20k}},
        {"paste lines at a seam",
         {L20k, "ab", "cd", "ef"},
         copy(1, 1, 3, 1),
         paste_at(0, 8184),
         {L20k.substr(0, 8184) + "b", "cd", "e" + L20k.substr(8184), "ab", "cd", "ef"}},
        {"paste long lines into a full line",
         {"before", L8185, L20k, L8184},
         copy(0, 2, 2, 12000),
         paste_at(3, 4000),
         {"before", L8185, L20k, L8184.substr(0, 4000) + "fore", L8185,
          L20k.substr(0, 12000) + L8184.substr(4000)}},
        {"paste a whole long line with its line end",
         {L20k, "ab"},
         copy(0, 0, 1, 0),
         paste_at(1, 1),
         {L20k, "a" + L20k, "b"}},
        {"delete a block across a seam",
         {L20k},
         nullptr,
         del(0, 8000, 0, 9000),
         {L20k.substr(0, 8000) + L20k.substr(9000)}},
        {"delete a block over two seams",
         {L20k, "z"},
         nullptr,
         del(0, 8100, 0, 16400),
         {L20k.substr(0, 8100) + L20k.substr(16400), "z"}},
        {"delete from a short line into a line of 8,185",
         {"before", L8185},
         nullptr,
         del(0, 3, 1, 2),
         {"bef" + L8185.substr(2)}},
        {"delete from a million characters into the next line",
         {L1m, L20k},
         nullptr,
         del(0, 600000, 1, 100),
         {L1m.substr(0, 600000) + L20k.substr(100)}},
        {"Backspace joins a line onto a full one",
         {L8184, "next"},
         nullptr,
         backspace_at(1),
         {L8184 + "next"}},
        {"Backspace joins a long line onto a short one",
         {"abc", L8185},
         nullptr,
         backspace_at(1),
         {"abc" + L8185}},
        {"Backspace joins after a million characters",
         {"a", L1m, "tail"},
         nullptr,
         backspace_at(2),
         {"a", L1m + "tail"}},
        {"Backspace joins é onto a record full up to é",
         {full_e, E + "x"},
         nullptr,
         backspace_at(1),
         {full_e + E + "x"}},
    };
    for (const seam_case &c : cases) {
        SCOPED_TRACE(c.what);
        view *v = open_long(c.file);
        ASSERT_EQ(whole(), joined(c.file));
        if (c.before) c.before(v);
        if (HasFatalFailure()) return;
        undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
        c.edit(v);
        undo_step_end();
        if (HasFatalFailure()) return;
        const std::string want = joined(c.want);
        EXPECT_TRUE(whole() == want);
        EXPECT_EQ(file_line_count(cur_sheet()), c.want.size());
        for (const std::string &piece : lines()) {
            EXPECT_LE(piece.size(), 8184u);
            if (!piece.empty()) {
                EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80);
            }
        }
        undo();
        EXPECT_TRUE(whole() == joined(c.file));
        redo();
        EXPECT_TRUE(whole() == want);
    }
}

class LongLineFile : public scratch_dir_test {
  protected:
    LongLineFile() : scratch_dir_test("tov_longline_") {}
};

// Opening a file with a long line says so on the message row and waits for nothing: the first
// key typed already goes into the text, and the line is saved whole with it.
TEST_F(LongLineFile, TheLoadNoteDoesNotStopTheUser) {
    constexpr uint16_t KEY_ALT_S = 0x1F00, KEY_ALT_X = 0x2D00, ALT = 0x0208;
    std::string line(9000, 'a');
    put("min.js", line + "\n");
    editor_run ed;
    ed.start({path("min.js")});
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Lines over 8184 characters show as several rows and save as one line"));
    ed.type("Z");
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Zaaaa"));
    EXPECT_FALSE(ed.shows("Lines over 8184"));
    ed.key(KEY_ALT_S, ALT);
    ed.key(KEY_ALT_X, ALT);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
    EXPECT_TRUE(get("min.js") == "Z" + line + "\n");
}

}  // namespace

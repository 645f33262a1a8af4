// Sheets, lines and marks: character operations and padding, splitting and joining with their
// mark rules, line deletion with its mark and directory rules, the mark table, mark motion,
// the limits of a sheet, running out of memory, and the notifications sent to views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

struct event {
    int kind;
    uint32_t n, k;
    bool operator==(const event &o) const { return kind == o.kind && n == o.n && k == o.k; }
};
std::vector<event> events;
void record_event(mem_handle, int kind, uint32_t n, uint32_t k) {
    events.push_back({kind, n, k});
}

using pos = std::pair<uint32_t, int>;
using text = std::vector<std::string>;

text numbered(int n) {
    text t;
    for (int i = 0; i < n; i++) t.push_back("line" + std::to_string(i));
    return t;
}

class Sheet : public ::testing::Test {
  protected:
    sheet *s = nullptr;
    mem_handle sh = 0;

    void SetUp() override {
        heap_reset();
        sheet_reset();
        events.clear();
        sh = sheet_new_current();
        ASSERT_NE(sh, 0u);
        s = cur_sheet();
        sheet_set_event_hook(record_event);
    }
    void TearDown() override {
        sheet_reset();
        heap_reset();
    }

    mem_handle make_line(const std::string &str) {
        mem_handle h;
        auto *rec = static_cast<line_rec *>(heap_alloc(s->pool, 4 + str.size(), &h));
        rec->length = rec->capacity = static_cast<int16_t>(str.size());
        std::memcpy(line_chars(rec), str.data(), str.size());
        return h;
    }
    void fill(const text &lines) {
        for (uint32_t i = 0; i < s->line_count; i++) heap_free(line_get(i));
        dir_clear(sheet_dir(s));  // the directory always holds exactly the sheet's lines
        for (uint32_t i = 0; i < lines.size(); i++) ASSERT_EQ(line_put(i, make_line(lines[i])), 1);
        s->line_count = lines.size();
        s->changed = 0;
    }
    text lines() const {
        text t;
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(i);
            t.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return t;
    }
    int mark_to(uint32_t row, int col) {
        int m = mark_new(s);
        mark_at(m)->row = row;
        mark_at(m)->col = static_cast<int16_t>(col);
        return m;
    }
    pos where(int m) {
        uint32_t row = mark_at(m)->row;
        int col = mark_at(m)->col;
        return {row, col};
    }
};

TEST_F(Sheet, NewSheetsStartEmptyWithTheirFlags) {
    EXPECT_EQ(s->line_count, 1u);
    EXPECT_EQ(line_text(0u)->length, 0);
    EXPECT_EQ(s->mark_capacity, 10);
    EXPECT_EQ(cur_sheet_handle(), sh);
    sheet *scrap = sheet_at(sheet_new(SHEET_NEW_NEVER_ASK | SHEET_NEW_KEEP));
    EXPECT_EQ(scrap->flags, SHEET_NEVER_ASK | SHEET_KEEP_WITHOUT_VIEWS);
    EXPECT_EQ(scrap->line_count, 0u);
    EXPECT_NE(scrap->pool, s->pool);
    EXPECT_EQ(cur_sheet(), s);  // only sheet_new_current changes the current sheet
}

TEST_F(Sheet, TypingPastTheEndPadsWithSpaces) {
    int m = mark_to(0, 10);
    ASSERT_EQ(char_insert(m, 'x'), 1);
    EXPECT_EQ(lines(), text{"          x"});
    EXPECT_EQ(line_text(0u)->capacity, 14);
    EXPECT_EQ(where(m), pos(0, 11));
    EXPECT_EQ(s->changed, 1);
    mark_at(m)->col = 13;
    ASSERT_EQ(char_overwrite(m, 'y'), 1);
    EXPECT_EQ(lines(), text{"          x  y"});
    EXPECT_EQ(events, (std::vector<event>{{SHEET_EV_CHANGED, 0, 1}, {SHEET_EV_CHANGED, 0, 1}}));
}

TEST_F(Sheet, CharacterOperationsInsideALine) {
    fill({"abc", "def"});
    int m = mark_to(0, 1), other = mark_to(0, 2);
    ASSERT_EQ(char_insert(m, 'X'), 1);  // record full: grows by the growth step
    EXPECT_EQ(lines()[0], "aXbc");
    EXPECT_EQ(line_text(0u)->capacity, 7);
    EXPECT_EQ(where(m), pos(0, 2));
    EXPECT_EQ(where(other), pos(0, 2));  // only the typing mark moves
    ASSERT_EQ(char_overwrite(m, 'Y'), 1);
    EXPECT_EQ(lines()[0], "aXYc");
    ASSERT_EQ(char_delete(m), 1);
    EXPECT_EQ(lines()[0], "aXY");
    EXPECT_EQ(where(m), pos(0, 3));
    s->changed = 0;
    EXPECT_EQ(char_delete(m), 0);  // at the end: nothing
    EXPECT_EQ(s->changed, 0);
    EXPECT_EQ(char_at(s, m), 10);
    mark_at(m)->col = 1;
    EXPECT_EQ(char_at(s, m), 'X');
    ASSERT_EQ(chars_insert(m, "12", 2), 1);
    EXPECT_EQ(lines(), (text{"a12XY", "def"}));
}

TEST_F(Sheet, SplitMovesMarksByColumn) {
    struct split_case {
        int col;
        text after;
        pos m, at3, at7;
    };
    const split_case cases[] = {
        {0, {"", "0123456789", "next"}, {1, 0}, {1, 3}, {1, 7}},
        {5, {"01234", "56789", "next"}, {1, 0}, {0, 3}, {1, 2}},
        {10, {"0123456789", "", "next"}, {1, 0}, {0, 3}, {0, 7}},
        {12, {"0123456789", "", "next"}, {1, 0}, {0, 3}, {0, 7}},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.col);
        fill({"0123456789", "next"});
        s->marks_used = 0;
        int m = mark_to(0, c.col), at3 = mark_to(0, 3), at7 = mark_to(0, 7), below = mark_to(1, 2);
        ASSERT_EQ(line_split(m), 1);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(where(m), c.m);
        EXPECT_EQ(where(at3), c.at3);
        EXPECT_EQ(where(at7), c.at7);
        EXPECT_EQ(where(below), pos(2, 2));
    }
}

TEST_F(Sheet, SplitTellsViewsOfTheChangeThenTheInsertion) {
    fill({"abcdef"});
    int m = mark_to(0, 2);
    line_split(m);
    EXPECT_EQ(events, (std::vector<event>{{SHEET_EV_CHANGED, 0, 1}, {SHEET_EV_INSERTED, 1, 1}}));
    EXPECT_EQ(line_text(1u)->capacity, 8);  // the tail with growth room
}

TEST_F(Sheet, JoinAppendsToTheLineAbove) {
    fill({"a", "b", "c", "0123456789", "abcdef", "tail"});
    int m = mark_to(4, 0), on4 = mark_to(4, 2), on5 = mark_to(5, 1), on3 = mark_to(3, 4);
    ASSERT_EQ(line_join(m), 1);
    EXPECT_EQ(lines(), (text{"a", "b", "c", "0123456789abcdef", "tail"}));
    EXPECT_EQ(where(m), pos(3, 10));
    EXPECT_EQ(where(on4), pos(3, 12));
    EXPECT_EQ(where(on5), pos(4, 1));
    EXPECT_EQ(where(on3), pos(3, 4));
    EXPECT_EQ(events, (std::vector<event>{{SHEET_EV_CHANGED, 3, 1}, {SHEET_EV_DELETED, 4, 1}}));
}

TEST_F(Sheet, JoinAtTheTopOfTheSheet) {
    struct top_case {
        text before;
        int result;
        text after;
    };
    const top_case cases[] = {
        {{"text", "more"}, 0, {"text", "more"}},  // line 0 has text: nothing
        {{"", "more"}, 1, {"more"}},              // an empty first line goes
        {{""}, 0, {""}},                          // the only line, empty: nothing
    };
    for (const top_case &c : cases) {
        fill(c.before);
        int m = mark_to(0, 0), on1 = mark_to(1, 2);
        EXPECT_EQ(line_join(m), c.result);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(where(m), pos(0, 0));
        if (c.result) {
            EXPECT_EQ(where(on1), pos(0, 2));
        }
    }
}

// Ten lines, 2 to 6 deleted: the new line count is 5.
TEST_F(Sheet, DeletingLinesMovesMarksOntoTheText) {
    fill(numbered(10));
    int on1 = mark_to(1, 3), on4 = mark_to(4, 3), on6 = mark_to(6, 3), on8 = mark_to(8, 3);
    int freed = mark_to(0, 0);
    mark_free(freed);
    ASSERT_EQ(lines_delete(2, 5), 1);
    EXPECT_EQ(lines(), (text{"line0", "line1", "line7", "line8", "line9"}));
    EXPECT_EQ(where(on1), pos(1, 3));
    EXPECT_EQ(where(on4), pos(2, 0));
    EXPECT_EQ(where(on6), pos(4, 0));
    EXPECT_EQ(where(on8), pos(3, 3));
    EXPECT_EQ(mark_at(freed)->row, MARK_FREE_ROW);
    EXPECT_EQ(events, (std::vector<event>{{SHEET_EV_DELETED, 2, 5}}));
    EXPECT_EQ(s->changed, 1);
}

TEST_F(Sheet, DeletingTheLastLines) {
    fill(numbered(10));
    int on8 = mark_to(8, 4);
    ASSERT_EQ(lines_delete(7, 3), 1);
    EXPECT_EQ(lines(), numbered(7));
    EXPECT_EQ(where(on8), pos(6, 0));
    EXPECT_EQ(lines_delete(7, 1), 0);  // out of range: refused
    EXPECT_EQ(lines_delete(5, 3), 0);
    EXPECT_EQ(lines(), numbered(7));
}

TEST_F(Sheet, DeletingEveryLineLeavesOneEmptyLine) {
    fill(numbered(5));
    int on0 = mark_to(0, 3), on2 = mark_to(2, 4), on4 = mark_to(4, 1);
    ASSERT_EQ(lines_delete(0, 5), 1);
    EXPECT_EQ(lines(), text{""});
    EXPECT_EQ(where(on0), pos(0, 3));
    EXPECT_EQ(where(on2), pos(0, 0));
    EXPECT_EQ(where(on4), pos(0, 0));
    EXPECT_EQ(events, (std::vector<event>{{SHEET_EV_DELETED, 1, 4}, {SHEET_EV_CHANGED, 0, 1}}));
}

TEST_F(Sheet, InsertingLines) {
    fill({"a", "b"});
    int on1 = mark_to(1, 1), on0 = mark_to(0, 1);
    ASSERT_EQ(line_insert_empty(1), 1);
    EXPECT_EQ(lines(), (text{"a", "", "b"}));
    EXPECT_EQ(where(on1), pos(2, 1));
    EXPECT_EQ(where(on0), pos(0, 1));
    // Copying lines of this very sheet into itself, and of another sheet.
    ASSERT_EQ(lines_insert_copy(s, 0, 1, 3), 1);
    EXPECT_EQ(lines(), (text{"a", "a", "", "b", "", "b"}));
    EXPECT_EQ(where(on1), pos(5, 1));
    sheet *other = sheet_at(sheet_new(0));
    line_append_copy(other, line_get(3), 0, -1);
    ASSERT_EQ(lines_insert_copy(other, 0, 0, 1), 1);
    EXPECT_EQ(lines().front(), "b");
    EXPECT_EQ(events.back(), (event{SHEET_EV_INSERTED, 0, 1}));
    EXPECT_EQ(events.size(), 5u);  // one per inserted line
}

TEST_F(Sheet, AppendCopyCutsColumns) {
    fill({"0123456789"});
    struct cols_case {
        int first, end;
        std::string want;
    };
    const cols_case cases[] = {
        {2, 5, "234"}, {2, -1, "23456789"}, {4, 99, "456789"}, {12, -1, ""}, {3, 3, ""},
    };
    sheet *target = sheet_at(sheet_new(SHEET_NEW_KEEP));
    for (const cols_case &c : cases)
        ASSERT_EQ(line_append_copy(target, line_get(0), c.first, c.end), 1);
    ASSERT_EQ(target->line_count, 5u);
    for (uint32_t i = 0; i < 5; i++) {
        const line_rec *r = line_text(target, i);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(line_chars(r)), r->length),
                  cases[i].want);
        EXPECT_EQ(r->capacity, r->length);
    }
}

TEST_F(Sheet, MarkTableGrowsByHalf) {
    std::vector<int> caps;
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(mark_new(s), i);
        caps.push_back(s->mark_capacity);
    }
    EXPECT_EQ(caps[8], 10);
    EXPECT_EQ(caps[9], 15);  // the tenth mark
    EXPECT_EQ(caps[13], 15);
    EXPECT_EQ(caps[14], 22);  // the fifteenth
    // A freed slot is handed out again, at the start of the sheet.
    mark_at(4)->row = 0;
    mark_at(4)->col = 9;
    mark_at(7)->row = 0;
    mark_free(7);
    mark_free(4);
    EXPECT_EQ(mark_new(s), 4);
    EXPECT_EQ(where(4), pos(0, 0));
    EXPECT_EQ(mark_new(s), 7);
    EXPECT_EQ(mark_new(s), 15);
}

TEST_F(Sheet, MarkTableStopsAtWhatAChunkHolds) {
    int last = -1;
    for (int i = 0; i < MARKS_MAX; i++) last = mark_new(s);
    EXPECT_EQ(last, MARKS_MAX - 1);
    EXPECT_EQ(mark_new(s), -1);
    mark_free(100);
    EXPECT_EQ(mark_new(s), 100);
}

TEST_F(Sheet, MarkMoveRefusesWithoutChange) {
    fill(numbered(5));
    struct move_case {
        pos from;
        int dir;
        uint32_t n;
        int ok;
        pos to;
    };
    const move_case cases[] = {
        {{3, 5}, MARK_UP, 3, 1, {0, 5}},
        {{3, 5}, MARK_UP, 4, 0, {3, 5}},
        {{3, 5}, MARK_DOWN, 1, 1, {4, 5}},
        {{3, 5}, MARK_DOWN, 2, 0, {3, 5}},
        {{3, 5}, MARK_LEFT, 5, 1, {3, 0}},
        {{3, 5}, MARK_LEFT, 6, 0, {3, 5}},
        {{3, 5}, MARK_RIGHT, 15994, 1, {3, 15999}},
        {{3, 5}, MARK_RIGHT, 15995, 0, {3, 5}},
    };
    for (const move_case &c : cases) {
        int m = mark_to(c.from.first, c.from.second);
        EXPECT_EQ(mark_move(m, c.dir, c.n), c.ok) << c.dir << " " << c.n;
        EXPECT_EQ(where(m), c.to) << c.dir << " " << c.n;
    }
}

TEST_F(Sheet, MarkStepWrapsOverLineEnds) {
    fill({"abc", "", "de"});
    struct step_case {
        pos from;
        int dir, ok;
        pos to;
    };
    const step_case cases[] = {
        {{0, 0}, MARK_UP, 0, {0, 0}},    {{1, 7}, MARK_UP, 1, {0, 7}},
        {{1, 0}, MARK_DOWN, 1, {2, 0}},  {{2, 0}, MARK_DOWN, 0, {2, 0}},
        {{0, 2}, MARK_LEFT, 1, {0, 1}},  {{2, 0}, MARK_LEFT, 1, {1, 0}},
        {{1, 0}, MARK_LEFT, 1, {0, 3}},  {{0, 0}, MARK_LEFT, 0, {0, 0}},
        {{0, 2}, MARK_RIGHT, 1, {0, 3}}, {{0, 3}, MARK_RIGHT, 1, {1, 0}},
        {{0, 9}, MARK_RIGHT, 1, {1, 0}}, {{2, 2}, MARK_RIGHT, 0, {2, 2}},
    };
    for (const step_case &c : cases) {
        int m = mark_to(c.from.first, c.from.second);
        EXPECT_EQ(mark_step(s, m, c.dir), c.ok);
        EXPECT_EQ(where(m), c.to) << c.from.first << "," << c.from.second << " dir " << c.dir;
    }
    int a = mark_to(1, 4), b = mark_to(1, 3), c = mark_to(0, 9);
    EXPECT_EQ(mark_after(a, b), 1);
    EXPECT_EQ(mark_after(b, a), 0);
    EXPECT_EQ(mark_after(b, c), 1);
    mark_copy(c, a);
    EXPECT_EQ(where(c), pos(1, 4));
}

TEST_F(Sheet, LinesAcrossDirectoryPages) {
    text t = numbered(5000);
    fill(t);
    int on2048 = mark_to(2048, 1), on4500 = mark_to(4500, 2);
    // A range holding a whole directory page, from the middle of the sheet.
    ASSERT_EQ(lines_delete(2047, 2500), 1);
    t.erase(t.begin() + 2047, t.begin() + 4547);
    EXPECT_EQ(lines(), t);
    EXPECT_EQ(where(on2048), pos(2047, 0));
    EXPECT_EQ(where(on4500), pos(2499, 0));  // its row is gone: the new last line
    EXPECT_EQ(sheet_dir_blocks(s), 2u);      // 2047 and 453 handles: nothing left behind
    // Lines opened across the page boundary.
    int at = mark_to(2047, 0);
    for (int i = 0; i < 3; i++) ASSERT_EQ(line_insert_empty(2046), 1);
    t.insert(t.begin() + 2046, 3, "");
    EXPECT_EQ(lines(), t);
    EXPECT_EQ(where(at), pos(2050, 0));
    // Deleting at the end gives the emptied blocks back; growing again takes new ones.
    ASSERT_EQ(lines_delete(100, s->line_count - 100), 1);
    EXPECT_EQ(sheet_dir_blocks(s), 1u);
    for (int i = 0; i < 20; i++) ASSERT_EQ(lines_insert_copy(s, 0, 100, 100), 1);
    EXPECT_EQ(lines()[2099], "line99");
    EXPECT_EQ(sheet_dir_blocks(s), 2u);
}

TEST_F(Sheet, ClearEmptiesTheSheetAndItsDirectory) {
    fill(numbered(3000));
    std::strcpy(s->name, "/tmp/x.c");
    mark_new(s);
    s->changed = 1;
    sheet_mark_partial(s, "/tmp/x.c");
    sheet_clear(sh);
    EXPECT_EQ(s->line_count, 0u);
    EXPECT_EQ(s->name[0], '\0');
    EXPECT_EQ(s->marks_used, 0);
    EXPECT_EQ(s->mark_capacity, 10);
    EXPECT_EQ(s->changed, 0);
    EXPECT_EQ(sheet_dir_blocks(s), 0u);
    EXPECT_EQ(sheet_cut_from(s), nullptr);  // a new load starts whole
    EXPECT_EQ(line_text(0u)->length, 0);    // past the end: the constant empty line
}

TEST_F(Sheet, DeletedSheetGivesItsPagesBack) {
    fill(numbered(3000));
    uint32_t fresh = heap_fresh_index();
    sheet_delete(sh);
    EXPECT_EQ(cur_sheet(), nullptr);
    ASSERT_NE(sheet_new_current(), 0u);
    s = cur_sheet();
    fill(numbered(3000));
    EXPECT_EQ(heap_fresh_index(), fresh);
}

TEST_F(Sheet, LimitsRefuseAndLeaveTheSheetAlone) {
    std::string longest(LINE_MAX_CHARS, 'x');
    fill({longest, "ab"});
    int j = mark_to(1, 0);
    // 8186 characters do not fit one record: the line end goes, and the rows stay as two pieces
    // of one line, which a second join leaves as they are.
    EXPECT_EQ(line_join(j), 1);
    EXPECT_EQ(lines(), (text{longest, "ab"}));
    EXPECT_EQ(line_continues(line_text(0u)), 1);
    EXPECT_EQ(line_join(j), 0);
    // A character for the full line is not refused: the line goes on in a second piece.
    int m = mark_to(0, 5);
    EXPECT_EQ(char_insert(m, 'y'), 1);
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(line_continues(line_text(0u)), 1);
    EXPECT_EQ(lines()[0] + lines()[1], "xxxxxy" + std::string(LINE_MAX_CHARS - 5, 'x'));
    EXPECT_EQ(where(m), pos(0, 6));
    // A mark that a join would push past the last column.
    fill({"0123456789", "ab"});
    *mark_at(j) = {1, 0};  // the split above took it along to the second piece
    int far = mark_to(1, 15995);
    EXPECT_EQ(line_join(j), 1);  // as pieces: the mark keeps its row and column
    EXPECT_EQ(lines(), (text{"0123456789", "ab"}));
    EXPECT_EQ(line_continues(line_text(0u)), 1);
    EXPECT_EQ(where(far), pos(1, 15995));
    fill({"0123456789", "ab"});
    *mark_at(j) = {1, 0};
    *mark_at(far) = {1, 15989};
    EXPECT_EQ(line_join(j), 1);
    EXPECT_EQ(lines(), (text{"0123456789ab"}));
    EXPECT_EQ(where(far), pos(0, 15999));
}

TEST_F(Sheet, CountsPastTheLineBoundAreRefused) {
    fill(numbered(10));
    int m = mark_to(5, 0);
    EXPECT_EQ(lines_open(3, LINES_MAX), 0);
    EXPECT_EQ(lines_open(11, 1), 0);  // past the end
    EXPECT_EQ(lines(), numbered(10));
    EXPECT_EQ(where(m), pos(5, 0));
    EXPECT_EQ(line_put(11, line_new_empty()), 0);  // a gap after the last line
}

// Random edits on a directory of tiny blocks, so that nearly every edit splits, empties or
// joins blocks; a reference vector of the handles says where every line must be.
TEST_F(Sheet, TinyDirectoryBlocksKeepEveryLineInPlace) {
    for (uint32_t slots : {2u, 3u, 8u}) {
        sheet_set_dir_block_slots(slots);
        mem_handle small = sheet_new_current();
        ASSERT_NE(small, 0u);
        s = cur_sheet();
        std::vector<mem_handle> ref{line_get(0u)};
        std::mt19937 rng(slots);
        for (int op = 0; op < 4000; op++) {
            uint32_t count = s->line_count;
            uint32_t n = std::uniform_int_distribution<uint32_t>(0, count)(rng);
            uint32_t k = 1 + std::uniform_int_distribution<uint32_t>(0, op % 7 == 0 ? 40 : 3)(rng);
            if (rng() % 5 < 3 || count < 2) {
                ASSERT_EQ(lines_open(n, k), 1);
                std::vector<mem_handle> hs;
                for (uint32_t i = 0; i < k; i++) hs.push_back(line_new_empty());
                for (uint32_t i = 0; i < k; i++) ASSERT_EQ(line_put(n + i, hs[i]), 1);
                ref.insert(ref.begin() + n, hs.begin(), hs.end());
            } else {
                n = std::min(n, count - 1);
                k = std::min(k, count - n - (n == 0 ? 1 : 0));
                if (k == 0) continue;
                ASSERT_EQ(lines_delete(n, k), 1);
                ref.erase(ref.begin() + n, ref.begin() + n + k);
            }
            ASSERT_EQ(s->line_count, ref.size()) << op;
            // Backwards and at random, so that look-ups do not only walk forward.
            for (uint32_t i = s->line_count; i-- > 0;) ASSERT_EQ(line_get(i), ref[i]) << op;
            for (int t = 0; t < 20; t++) {
                uint32_t i = static_cast<uint32_t>(rng() % ref.size());
                ASSERT_EQ(line_get(i), ref[i]) << op;
            }
            // A scan's batch read agrees with them across block ends, and stops at the end.
            const line_rec *batch[24];
            uint32_t first = static_cast<uint32_t>(rng() % (ref.size() + 1)), want = 1 + rng() % 24;
            uint32_t got = line_texts(s, first, want, batch);
            ASSERT_EQ(got, std::min<uint32_t>(want, s->line_count - first)) << op;
            for (uint32_t i = 0; i < got; i++)
                ASSERT_EQ(batch[i], handle_ptr(ref[first + i])) << op;
            // Removal joins neighbours, so blocks stay at least half full on average.
            ASSERT_LE(sheet_dir_blocks(s), 2 * (s->line_count + slots - 1) / slots + 2) << op;
        }
        sheet_delete(small);
    }
}

TEST_F(Sheet, RunningOutOfMemoryRefusesTheEdit) {
    fill({std::string(3000, 'a'), "b"});
    heap_set_page_limit(heap_pages_with_memory() + 3);
    text want = lines();
    while (lines_insert_copy(s, 0, 1, 1)) want.insert(want.begin() + 1, want[0]);
    EXPECT_LT(want.size(), 20u);  // memory ran out long before the line limit
    EXPECT_EQ(lines(), want);
    EXPECT_EQ(sheet_new(0), 0u);
    int m = mark_to(0, 0);
    while (char_insert(m, 'z')) want[0].insert(0, "z");
    EXPECT_LT(want[0].size(), static_cast<size_t>(LINE_MAX_CHARS));
    mark_at(m)->col = 0;
    while (line_split(m)) want.insert(want.begin(), "");
    EXPECT_EQ(lines(), want);
    // Memory given back serves again.
    ASSERT_EQ(lines_delete(1, 3), 1);
    EXPECT_EQ(lines_insert_copy(s, 0, 1, 1), 1);
}

}  // namespace

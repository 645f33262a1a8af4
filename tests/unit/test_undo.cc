// The undo history at the sheet level: every line and character operation taken back and
// brought back gives the exact text (pieces of long lines included) and cursor; random edits
// undone and redone whole; the changed flag following the saved state; the bound.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/sheet.h"
#include "text/undo.h"

namespace {

using text = std::vector<std::string>;  // a line ending in '\' is a piece continued below

// The mark's row and column, with == so EXPECT_EQ can compare and print positions.
struct pos {
    uint32_t row;
    int col;
    bool operator==(const pos &o) const { return row == o.row && col == o.col; }
};

class Undo : public ::testing::Test {
  protected:
    // s and sh name the same sheet; cur is the mark every edit and every undo or redo moves.
    sheet *s = nullptr;
    mem_handle sh = 0;
    int cur = -1;

    void SetUp() override {
        // The heap is reset before the sheet here and after it in TearDown, so no sheet outlives
        // the heap it was built on.
        heap_reset();
        sheet_reset();
        sh = sheet_new_current();
        s = cur_sheet();
        cur = mark_new(s);
    }
    void TearDown() override {
        sheet_reset();
        heap_reset();
    }
    // Fills the sheet through its own operations, then starts a fresh history.
    void fill(const text &lines) {
        lines_delete(0, s->line_count);
        for (size_t i = 0; i < lines.size(); i++) {
            std::string t = lines[i];
            // A trailing backslash is removed from the text and becomes the LINE_CONTINUES flag
            // instead.
            bool cont = !t.empty() && t.back() == '\\';
            if (cont) t.pop_back();
            if (i > 0) line_insert_empty(static_cast<uint32_t>(i));
            line_set_text(static_cast<uint32_t>(i), t.data(), static_cast<int>(t.size()));
            if (cont) line_rec_flag(static_cast<uint32_t>(i));
        }
        // Without these, the fill itself would be an undo step and the starting text would count
        // as changed.
        undo_forget(s);
        s->changed = 0;
    }
    static void line_rec_flag(uint32_t n) {
        // The continuation flag lives in the capacity bits; const_cast is needed because line_text
        // returns a const record.
        const_cast<line_rec *>(line_text(n))->capacity |= LINE_CONTINUES;
    }
    // The inverse of fill: the flag is turned back into a trailing backslash, so lines() after
    // fill(t) equals t.
    text lines() const {
        text t;
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(i);
            std::string l(reinterpret_cast<const char *>(line_chars(r)), r->length);
            if (line_continues(r)) l += '\\';
            t.push_back(l);
        }
        return t;
    }
    void at(uint32_t row, int col) {
        mark_at(cur)->row = row;
        mark_at(cur)->col = static_cast<int16_t>(col);
    }
    pos where() { return {mark_at(cur)->row, mark_at(cur)->col}; }
    template <class F>
    void step(F op) {
        // Join flag 0 makes every call its own step; TypedCharactersJoinUntilTheCursorMoves passes
        // 1 to let typed characters share one.
        undo_step_begin(sh, cur, 0);
        op();
        undo_step_end();
    }
};

struct op_case {
    const char *name;
    text start;
    pos cursor;
    void (*op)(int m);
    text expect;
};

// "insert past end pads" puts X at column 4 after two spaces; "split past end" gives an empty new
// line; "Enter at a piece's end" leaves "ab" with a real end followed by an empty continued piece.
const op_case cases[] = {
    {"insert inside", {"abc"}, {0, 1}, [](int m) { char_insert(m, 'X'); }, {"aXbc"}},
    {"insert past end pads", {"ab"}, {0, 4}, [](int m) { char_insert(m, 'X'); }, {"ab  X"}},
    {"overwrite", {"abc"}, {0, 1}, [](int m) { char_overwrite(m, 'X'); }, {"aXc"}},
    {"delete", {"abc"}, {0, 0}, [](int m) { char_delete(m); }, {"bc"}},
    {"split inside", {"abcd", "e"}, {0, 2}, [](int m) { line_split(m); }, {"ab", "cd", "e"}},
    {"split at column 0", {"ab"}, {0, 0}, [](int m) { line_split(m); }, {"", "ab"}},
    {"split past end", {"ab", "c"}, {0, 5}, [](int m) { line_split(m); }, {"ab", "", "c"}},
    {"join", {"ab", "cd", "e"}, {1, 0}, [](int m) { line_join(m); }, {"abcd", "e"}},
    {"delete lines", {"a", "b", "c", "d"}, {1, 1}, [](int) { lines_delete(1, 2); }, {"a", "d"}},
    {"delete every line", {"a", "b", "c"}, {1, 0}, [](int) { lines_delete(0, 3); }, {""}},
    {"set text", {"a", "b"}, {1, 0}, [](int) { line_set_text(1, "xyz", 3); }, {"a", "xyz"}},
    {"insert copies",
     {"a", "b"},
     {0, 0},
     [](int) { lines_insert_copy(cur_sheet(), 0, 1, 2); },
     {"a", "a", "b", "b"}},
    {"typed run", {""}, {0, 0}, [](int m) { chars_insert(m, "word", 4); }, {"word"}},
    {"pasted run inside", {"ab"}, {0, 1}, [](int m) { chars_insert_run(m, "xyz", 3); }, {"axyzb"}},
    {"pasted run past end", {"ab"}, {0, 3}, [](int m) { chars_insert_run(m, "xy", 2); }, {"ab xy"}},
    // Pieces of a long line: Enter makes a real line end, a deleted boundary joins them.
    {"split a piece", {"abcd\\", "ef"}, {0, 2}, [](int m) { line_split(m); }, {"ab", "cd\\", "ef"}},
    {"Enter at a piece's end",
     {"ab\\", "cd"},
     {0, 2},
     [](int m) { line_split(m); },
     {"ab", "\\", "cd"}},
    {"join pieces", {"ab\\", "cd\\", "ef"}, {1, 0}, [](int m) { line_join(m); }, {"abcd\\", "ef"}},
    {"pasted run into a piece",
     {"ab\\", "cd"},
     {0, 1},
     [](int m) { chars_insert_run(m, "xyz", 3); },
     {"axyzb\\", "cd"}},
    {"lines inserted after a piece",
     {"ab\\", "cd"},
     {0, 0},
     [](int) { lines_insert_copy(cur_sheet(), 1, 1, 1); },
     {"ab\\", "cd", "cd"}},
    {"delete last piece",
     {"ab\\", "cd", "e"},
     {1, 0},
     [](int) { lines_delete(1, 1); },
     {"ab", "e"}},
};

TEST_F(Undo, EachOperationUndoneAndRedoneGivesTextAndCursor) {
    for (const op_case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.start);
        at(c.cursor.row, c.cursor.col);
        step([&] { c.op(cur); });
        ASSERT_EQ(lines(), c.expect);
        pos after = where();
        EXPECT_EQ(s->changed, 1);
        // Moving the cursor away first shows that the cursor restored by undo comes from the
        // history, not from where it was left.
        at(0, 0);
        ASSERT_EQ(undo_undo(sh, cur), UNDO_DONE);
        EXPECT_EQ(lines(), c.start);
        EXPECT_EQ(where(), c.cursor);
        EXPECT_EQ(s->changed, 0);
        // Only one step exists, so a second undo finds nothing; the same holds for the second redo
        // below.
        EXPECT_EQ(undo_undo(sh, cur), UNDO_NONE);
        ASSERT_EQ(undo_redo(sh, cur), UNDO_DONE);
        EXPECT_EQ(lines(), c.expect);
        EXPECT_EQ(where(), after);
        EXPECT_EQ(s->changed, 1);
        EXPECT_EQ(undo_redo(sh, cur), UNDO_NONE);
    }
}

TEST_F(Undo, TypedCharactersJoinUntilTheCursorMoves) {
    fill({""});
    for (char ch : std::string("ab")) {
        undo_step_begin(sh, cur, 1);
        char_insert(cur, ch);
        undo_step_end();
    }
    // Inserting 'c' at column 0 gives "cab", kept as a second step, while "ab" stays one joined
    // step.
    at(0, 0);  // a move ends the run
    undo_step_begin(sh, cur, 1);
    char_insert(cur, 'c');
    undo_step_end();
    EXPECT_EQ(lines(), text{"cab"});
    EXPECT_EQ(undo_steps(s), 2u);
    undo_undo(sh, cur);
    EXPECT_EQ(lines(), text{"ab"});
    undo_undo(sh, cur);
    EXPECT_EQ(lines(), text{""});
}

TEST_F(Undo, NewChangeDropsRedoAndSavedStateFollows) {
    fill({"abc"});
    at(0, 3);
    step([&] { char_insert(cur, 'd'); });
    // The saved point is "abcd"; the changed flag is then 0 whenever undo or redo returns to that
    // text and 1 otherwise.
    undo_note_saved(s);
    s->changed = 0;
    step([&] { char_insert(cur, 'e'); });
    undo_undo(sh, cur);
    EXPECT_EQ(s->changed, 0);  // back at the saved text
    undo_undo(sh, cur);
    EXPECT_EQ(s->changed, 1);  // before the save
    undo_redo(sh, cur);
    EXPECT_EQ(s->changed, 0);
    // After the redo, undoing 'x' lands back on the saved "abcd", so the flag returns to 0.
    step([&] { char_insert(cur, 'x'); });  // drops the redo of 'e'
    EXPECT_EQ(redo_steps(s), 0u);
    EXPECT_EQ(undo_redo(sh, cur), UNDO_NONE);
    undo_undo(sh, cur);
    EXPECT_EQ(lines(), text{"abcd"});
    EXPECT_EQ(s->changed, 0);
}

TEST_F(Undo, RandomEditsUndoneAndRedoneWhole) {
    // A fixed seed makes any failing sequence repeatable.
    std::mt19937 rng(1234);
    text original;
    for (int i = 0; i < 30; i++) original.push_back("line " + std::to_string(i) + " text");
    original[3] += '\\';
    fill(original);
    std::vector<text> states{lines()};
    int saved_at = 0;
    for (int n = 0; n < 400; n++) {
        uint32_t rows = s->line_count;
        // Columns up to 19 often fall past the end of a line, which exercises padding.
        at(rng() % rows, static_cast<int>(rng() % 20));
        int kind = static_cast<int>(rng() % 9);
        uint32_t steps_before = undo_steps(s);
        step([&] {
            switch (kind) {
                case 0:
                    char_insert(cur, 'a' + static_cast<int>(rng() % 26));
                    break;
                case 1:
                    char_overwrite(cur, '#');
                    break;
                case 2:
                    char_delete(cur);
                    break;
                case 3:
                    line_split(cur);
                    break;
                case 4:
                    line_join(cur);
                    break;
                case 5: {
                    uint32_t row = mark_at(cur)->row;
                    // This parses as 1 + ((rng() % 3) % (rows - row)), so the count never runs
                    // past the last line; for example, at the last row (rows - row = 1) it is
                    // always 1.
                    lines_delete(row, 1 + rng() % 3 % (rows - row));
                    break;
                }
                case 6:
                    lines_insert_copy(s, 0, mark_at(cur)->row, 1 + rng() % 4);
                    break;
                case 7:
                    chars_insert_run(cur, "run", 3);
                    break;
                default:
                    line_set_text(mark_at(cur)->row, "set", 3);
                    break;
            }
        });
        if (undo_steps(s) == steps_before) continue;  // a refused edit is no step
        states.push_back(lines());
        // n = 0, 97, 194, 291 and 388 can each mark a save, but only if that edit became a step;
        // saved_at keeps the last one.
        if (n % 97 == 0) {
            undo_note_saved(s);
            s->changed = 0;
            saved_at = static_cast<int>(states.size()) - 1;
        }
    }
    // One state for the loaded text plus one for each kept step.
    ASSERT_EQ(undo_steps(s) + 1, states.size());
    for (int i = static_cast<int>(states.size()) - 2; i >= 0; i--) {
        ASSERT_EQ(undo_undo(sh, cur), UNDO_DONE);
        ASSERT_EQ(lines(), states[i]) << "undo to state " << i;
        ASSERT_EQ(s->changed, i == saved_at ? 0 : 1);
    }
    EXPECT_EQ(lines(), original);
    for (size_t i = 1; i < states.size(); i++) {
        ASSERT_EQ(undo_redo(sh, cur), UNDO_DONE);
        ASSERT_EQ(lines(), states[i]) << "redo to state " << i;
        ASSERT_EQ(s->changed, static_cast<int>(i) == saved_at ? 0 : 1);
    }
}

TEST_F(Undo, BoundDropsOldestStepsAndSaysSo) {
    // A 1 MiB byte bound and a five-step bound, so the step count is the limit that bites here.
    undo_set_limits(1 << 20, 5);
    fill({""});
    // Eight inserts, but only the newest five are kept.
    for (int i = 0; i < 8; i++) step([&] { char_insert(cur, 'a'); });
    EXPECT_EQ(undo_steps(s), 5u);
    for (int i = 0; i < 5; i++) EXPECT_EQ(undo_undo(sh, cur), UNDO_DONE);
    EXPECT_EQ(lines(), text{"aaa"});
    // The three oldest steps are gone, which undo reports as UNDO_DROPPED instead of UNDO_NONE.
    EXPECT_EQ(undo_undo(sh, cur), UNDO_DROPPED);
    EXPECT_EQ(s->changed, 1);  // the loaded text cannot be reached again
}

// A 262,144-line sheet with 100,000 lines cut and put back keeps its history inside the bound.
TEST_F(Undo, BigBlockCutStaysInsideTheBound) {
    // 2^18, so the doubling loop below reaches it exactly.
    constexpr uint32_t BIG = 262144;
    fill({"x"});
    std::string line(40, 'q');
    line_set_text(0, line.data(), 40);
    while (s->line_count < BIG) {
        // k never exceeds the current count, so each pass at most doubles the sheet: 1, 2, 4, up
        // to 262,144.
        uint32_t k = std::min<uint32_t>(s->line_count, BIG - s->line_count);
        lines_insert_copy(s, 0, s->line_count, k);
    }
    undo_forget(s);
    // 100,000 lines of 40 characters are 4,000,000 text bytes, the lower bound checked below.
    step([&] { lines_delete(100, 100000); });
    EXPECT_EQ(s->line_count, BIG - 100000);
    EXPECT_LE(undo_bytes(s), UNDO_BYTES_MAX);
    EXPECT_GE(undo_bytes(s), 4000000u);  // the texts are kept
    ASSERT_EQ(undo_undo(sh, cur), UNDO_DONE);
    EXPECT_EQ(s->line_count, BIG);
    EXPECT_LE(undo_bytes(s), UNDO_BYTES_MAX);
    ASSERT_EQ(undo_redo(sh, cur), UNDO_DONE);
    EXPECT_EQ(s->line_count, BIG - 100000);
}

// A step too big for the bound is not kept, and undo says why nothing is left.
TEST_F(Undo, StepPastTheBoundIsNotKept) {
    // A 1000-byte bound with room for 100 steps.
    undo_set_limits(1000, 100);
    fill({"a", "b"});
    step([&] { char_insert(cur, 'z'); });
    std::string big(600, 'w');
    // Deleting two 600-byte lines needs 1200 bytes of history, more than the bound allows; the
    // earlier 'z' step is lost with it, so the next undo reports UNDO_DROPPED.
    step([&] {
        line_set_text(0, big.data(), 600);
        line_set_text(1, big.data(), 600);
        lines_delete(0, 2);
    });
    EXPECT_LE(undo_bytes(s), 1000u);
    EXPECT_EQ(undo_undo(sh, cur), UNDO_DROPPED);
    // Deleting both lines leaves one empty line, and the refused undo leaves it as it is.
    EXPECT_EQ(s->line_count, 1u);
}

}  // namespace

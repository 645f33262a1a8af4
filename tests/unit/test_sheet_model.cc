// Random edits applied both to a sheet and to a plain model (strings and positions) that
// states each rule of characters, lines and marks directly, compared after every step. The
// number of operations comes from TOV_MODEL_OPS, the seed from TOV_MODEL_SEED.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/line_dir.h"
#include "text/sheet.h"

namespace {

// Gives the fallback when the variable is unset or empty; otherwise strtol in base 10, so text
// with no leading digits yields 0.
long env_number(const char *name, long fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// A row of MARK_FREE_ROW marks a free slot; the column is a plain int, so the model itself never
// wraps a column.
struct model_mark {
    uint32_t row;
    int col;
};

// The reference: every operation written as the plainest statement of its rule.
struct model {
    std::vector<std::string> lines;
    std::vector<model_mark> marks;

    uint32_t count() const { return static_cast<uint32_t>(lines.size()); }
    bool used(const model_mark &k) const { return k.row != MARK_FREE_ROW; }

    // Inserts add before row n and shifts every used mark at or below n down by add.size(); marks
    // above stay. Example: open(1, {"", ""}) moves a mark at row 3 to row 5.
    void open(uint32_t n, const std::vector<std::string> &add) {
        lines.insert(lines.begin() + n, add.begin(), add.end());
        for (model_mark &k : marks)
            if (used(k) && k.row >= n) k.row += static_cast<uint32_t>(add.size());
    }
    // Past the line end it pads with spaces up to the column and appends, so "ab" typed into at
    // column 4 becomes "ab  c" with the mark at 5. Only the typing mark moves; overwrite inside
    // the text never changes the length.
    int put_char(int m, char c, bool over) {
        model_mark &k = marks[m];
        if (k.row >= count()) return 0;
        std::string &s = lines[k.row];
        size_t col = static_cast<size_t>(k.col);
        if (col >= s.size()) {
            if (col >= static_cast<size_t>(LINE_MAX_CHARS)) return 0;
            s.resize(col, ' ');
            s.push_back(c);
        } else if (over) {
            s[col] = c;
        } else {
            if (s.size() >= static_cast<size_t>(LINE_MAX_CHARS)) return 0;
            s.insert(s.begin() + k.col, c);
        }
        k.col++;
        return 1;
    }
    // The mark stays where it is; there is nothing to delete at or past the end of the line.
    int del_char(int m) {
        const model_mark &k = marks[m];
        if (k.row >= count() || static_cast<size_t>(k.col) >= lines[k.row].size()) return 0;
        lines[k.row].erase(k.col, 1);
        return 1;
    }
    // Refuses an empty count, a start past the last line or a run beyond it. When every line goes,
    // one empty line comes back and the mark rule runs as if rows 1 to k-1 went, so marks on row 0
    // keep their place. Example: five lines, delete(0, 5): a mark at (2,4) falls in [1,5) and
    // lands on (0,0).
    int del_lines(uint32_t n, uint32_t k) {
        uint32_t c = count();
        if (k == 0 || n >= c || k > c - n) return 0;
        lines.erase(lines.begin() + n, lines.begin() + n + k);
        uint32_t nn = n, kk = k;
        if (lines.empty()) {
            lines.push_back("");
            nn = 1;
            kk = k - 1;
        }
        for (model_mark &mk : marks) {
            if (!used(mk) || mk.row < nn) continue;
            if (mk.row >= nn + kk) {
                mk.row -= kk;
            } else {
                // Marks inside the deleted run go to column 0 of the first line after it, or of
                // the new last line when none follows: ten lines, delete(7,3) puts a mark from row
                // 8 on (6,0).
                mk.row = mk.row < count() ? nn : count() - 1;
                mk.col = 0;
            }
        }
        return 1;
    }
    // Column 0 or less opens an empty line above, so every mark on the row moves down with it. At
    // or past the end, an empty line opens below and only m moves onto it. Otherwise the tail
    // moves down, taking the marks at or after the split column. Example: split "0123456789" at 5
    // moves a mark at 7 to (row+1, 2).
    int split(int m) {
        model_mark &k = marks[m];
        uint32_t row = k.row;
        if (row >= count()) return 0;
        int col = k.col, len = static_cast<int>(lines[row].size());
        if (col <= 0) {
            open(row, {""});
        } else if (col >= len) {
            open(row + 1, {""});
            marks[m] = {row + 1, 0};
        } else {
            std::string tail = lines[row].substr(col);
            lines[row].resize(col);
            open(row + 1, {tail});
            for (model_mark &mk : marks)
                if (used(mk) && mk.row == row && mk.col >= col) mk = {row + 1, mk.col - col};
        }
        return 1;
    }
    // True when the joined text would exceed LINE_MAX_CHARS or a mark on row r would pass
    // MARK_COL_MAX; the sheet then keeps the rows as pieces of one line, which the model cannot
    // express.
    bool join_makes_pieces(int m) const {
        uint32_t r = marks[m].row;
        if (r == 0 || r >= count()) return false;
        size_t old_len = lines[r - 1].size();
        if (old_len + lines[r].size() > static_cast<size_t>(LINE_MAX_CHARS)) return true;
        for (const model_mark &mk : marks)
            if (used(mk) && mk.row == r && mk.col + static_cast<int>(old_len) > MARK_COL_MAX)
                return true;
        return false;
    }
    int join(int m) {
        uint32_t r = marks[m].row;
        if (r >= count()) return 0;
        if (r == 0) {
            if (marks[m].col != 0 || !lines[0].empty() || count() < 2) return 0;
            r = 1;
        }
        int old_len = static_cast<int>(lines[r - 1].size());
        if (old_len + lines[r].size() > static_cast<size_t>(LINE_MAX_CHARS)) return 0;
        for (const model_mark &mk : marks)
            if (used(mk) && mk.row == r && mk.col + old_len > MARK_COL_MAX) return 0;
        // Marks on row r move to the line above, shifted by its old length: joining "abcdef" onto
        // "0123456789" puts a mark at column 2 on column 12; del_lines then pulls the rows below
        // up by one.
        lines[r - 1] += lines[r];
        for (model_mark &mk : marks)
            if (used(mk) && mk.row == r) mk = {r - 1, mk.col + old_len};
        return del_lines(r, 1);
    }
    // A move that would leave row 0, the last line, column 0 or reach column 16000 is refused with
    // the mark unchanged; columns past the line end are allowed. Example: from column 5, right
    // 15994 gives 15999, right 15995 is refused.
    int move(int m, int dir, uint32_t n) {
        model_mark &k = marks[m];
        int64_t row = k.row, col = k.col;
        if (dir == MARK_UP && n <= row)
            k.row = static_cast<uint32_t>(row - n);
        else if (dir == MARK_DOWN && row + n < count())
            k.row = static_cast<uint32_t>(row + n);
        else if (dir == MARK_LEFT && n <= col)
            k.col = static_cast<int>(col - n);
        else if (dir == MARK_RIGHT && col + n < 16000)
            k.col = static_cast<int>(col + n);
        else
            return 0;
        return 1;
    }
    // Up and down keep the column; left at column 0 wraps to the end of the line above; right at
    // or past the line end wraps to column 0 of the next line, so (0,9) on "abc" steps to (1,0).
    // Any direction other than up, down or left counts as right.
    int step(int m, int dir) {
        model_mark &k = marks[m];
        int64_t last = static_cast<int64_t>(count()) - 1;
        int len = k.row < count() ? static_cast<int>(lines[k.row].size()) : 0;
        switch (dir) {
            case MARK_UP:
                return k.row > 0 ? (k.row--, 1) : 0;
            case MARK_DOWN:
                return k.row < last ? (k.row++, 1) : 0;
            case MARK_LEFT:
                if (k.col > 0) return k.col--, 1;
                if (k.row == 0) return 0;
                k.row--;
                k.col = static_cast<int>(lines[k.row].size());
                return 1;
            default:
                if (k.col < len) return k.col++, 1;
                if (k.row >= last) return 0;
                k = {k.row + 1, 0};
                return 1;
        }
    }
    // Hands out the lowest free slot, reset to (0,0), or appends; pick_mark checks the sheet's
    // mark_new returns the same index.
    int new_mark() {
        for (size_t i = 0; i < marks.size(); i++)
            if (!used(marks[i])) return marks[i] = {0, 0}, static_cast<int>(i);
        marks.push_back({0, 0});
        return static_cast<int>(marks.size() - 1);
    }
};

class SheetModel : public ::testing::Test {
  protected:
    std::mt19937 rng;
    model ref;
    sheet *s = nullptr;
    // Limit on live marks: past it pick_mark only reuses; below it a new mark is made only 3% of
    // the time or when none are live.
    bool near_boundary = false;  // bias rows towards the directory page boundary
    size_t max_marks = 0;

    void SetUp() override {
        heap_reset();
        sheet_reset();
        ASSERT_NE(sheet_new_current(), 0u);
        s = cur_sheet();
        ref.lines = {""};
        // A fixed default seed makes every run replay the same edits unless TOV_MODEL_SEED is set.
        rng.seed(static_cast<unsigned>(env_number("TOV_MODEL_SEED", 20240611)));
    }
    void TearDown() override {
        sheet_reset();
        heap_reset();
    }

    // Uniform in [0, n); n of 0 gives 0 instead of an empty range.
    uint32_t below(uint32_t n) {
        return n ? std::uniform_int_distribution<uint32_t>(0, n - 1)(rng) : 0;
    }
    bool chance(int percent) { return below(100) < static_cast<uint32_t>(percent); }

    uint32_t pick_row() {
        uint32_t c = ref.count();
        // With more lines than one directory block, 60% of rows fall within six rows of
        // DIR_BLOCK_SLOTS; hi stays above lo because c exceeds DIR_BLOCK_SLOTS.
        if (near_boundary && c > DIR_BLOCK_SLOTS && chance(60)) {
            uint32_t lo = DIR_BLOCK_SLOTS - 6, hi = std::min(c, DIR_BLOCK_SLOTS + 6);
            return lo + below(hi - lo);
        }
        return below(c);
    }
    int pick_col(uint32_t row) {
        // 2% of columns are anywhere up to MARK_COL_MAX; the rest reach at most three past the
        // line end, so padding and wrap cases come up often.
        if (chance(2)) return static_cast<int>(below(MARK_COL_MAX + 1));
        size_t len = row < ref.count() ? ref.lines[row].size() : 0;
        return static_cast<int>(below(static_cast<uint32_t>(len) + 4));
    }
    // A mark in use, made (and placed) when there are none.
    int pick_mark() {
        std::vector<int> live;
        for (size_t i = 0; i < ref.marks.size(); i++)
            if (ref.used(ref.marks[i])) live.push_back(static_cast<int>(i));
        if (!live.empty() && (live.size() >= max_marks || chance(97)))
            return live[below(live.size())];
        int m = ref.new_mark();
        EXPECT_EQ(mark_new(s), m);
        place(m);
        return m;
    }
    void place(int m) {
        uint32_t row = pick_row();
        int col = pick_col(row);
        ref.marks[m] = {row, col};
        mark_at(m)->row = row;
        mark_at(m)->col = static_cast<int16_t>(col);
    }
    std::vector<std::string> copy_range(uint32_t first, uint32_t k) {
        // A separate copy is needed because open inserts into ref.lines, which would otherwise be
        // both the source and the destination.
        return {ref.lines.begin() + first, ref.lines.begin() + first + k};
    }

    // One random operation on both; answers the row it worked at.
    uint32_t step_once() {
        int m = pick_mark();
        // The row worked at defaults to the mark's row; line insertions and deletions replace it
        // with their own row for the local check.
        uint32_t row = ref.marks[m].row;
        uint32_t op = below(100), c = ref.count();
        // One character in ten is any byte, including control and high bytes.
        char ch = static_cast<char>(chance(90) ? 'a' + below(26) : below(256));
        if (op < 28) {
            EXPECT_EQ(char_insert(m, static_cast<unsigned char>(ch)), ref.put_char(m, ch, false));
        } else if (op < 36) {
            EXPECT_EQ(char_overwrite(m, static_cast<unsigned char>(ch)), ref.put_char(m, ch, true));
        } else if (op < 46) {
            EXPECT_EQ(char_delete(m), ref.del_char(m));
        } else if (op < 54) {
            EXPECT_EQ(line_split(m), ref.split(m));
        } else if (op < 62) {
            // Rows that cannot become one record become pieces of one line instead, which this
            // model does not know; the long-line tests check that join.
            if (!ref.join_makes_pieces(m)) {
                EXPECT_EQ(line_join(m), ref.join(m));
            }
        } else if (op < 67) {
            // Row c itself is allowed, so appending after the last line is covered.
            row = below(c + 1);
            EXPECT_EQ(line_insert_empty(row), 1);
            ref.open(row, {""});
        } else if (op < 71) {
            uint32_t first = below(c), k = 1 + below(std::min<uint32_t>(c - first, 8));
            row = below(c + 1);
            EXPECT_EQ(lines_insert_copy(s, first, row, k), 1);
            ref.open(row, copy_range(first, k));
        } else if (op < 78) {
            row = pick_row();
            // One deletion in ten may run past the end, so the refusals are compared too.
            uint32_t k = chance(10) ? below(c + 2) : 1 + below(4);
            EXPECT_EQ(lines_delete(row, k), ref.del_lines(row, k));
        } else if (op < 86) {
            int dir = static_cast<int>(below(4));
            // One move in five uses a large count, reaching the row limits and the 16000-column
            // limit.
            uint32_t n = chance(80) ? below(4) : below(20000);
            EXPECT_EQ(mark_move(m, dir, n), ref.move(m, dir, n));
        } else if (op < 94) {
            int dir = static_cast<int>(below(4));
            EXPECT_EQ(mark_step(s, m, dir), ref.step(m, dir));
        } else if (op < 97) {
            place(m);
        } else {
            mark_free(m);
            // The model marks the slot free the same way the sheet does, so expect_same compares
            // free slots by row alone.
            ref.marks[m].row = MARK_FREE_ROW;
        }
        return row;
    }

    // Keeps a boundary sheet between about 2030 and 2090 lines, now and then passing through
    // sizes that span whole directory pages.
    void keep_size() {
        uint32_t c = ref.count();
        if (c < 2030) {
            // Copies from the top into the middle: usually 40 lines, now and then up to 2500 so a
            // whole directory page passes through.
            uint32_t k = std::min<uint32_t>(c, chance(3) ? 2500 : 40);
            ASSERT_EQ(lines_insert_copy(s, 0, c / 2, k), 1);
            ref.open(c / 2, copy_range(0, k));
        } else if (c > 2090) {
            // n stays at most 2060, so the run of c - 2060 lines always ends within the sheet and
            // leaves 2060 lines.
            uint32_t n = below(2061);
            ASSERT_EQ(lines_delete(n, c - 2060), 1);
            ref.del_lines(n, c - 2060);
        }
    }

    void expect_line(uint32_t i) {
        const line_rec *r = line_text(i);
        ASSERT_EQ(std::string(reinterpret_cast<const char *>(line_chars(r)), r->length),
                  ref.lines[i])
            << "line " << i;
    }
    // Mark rows are always all compared, columns only for used marks. A partial check covers three
    // rows before to three after the worked row (row 10 gives 7 to 13), the six rows around the
    // block boundary, and the last line.
    void expect_same(uint32_t row, bool full) {
        ASSERT_EQ(s->line_count, ref.count());
        ASSERT_EQ(s->marks_used, ref.marks.size());
        for (size_t i = 0; i < ref.marks.size(); i++) {
            ASSERT_EQ(mark_at(static_cast<int>(i))->row, ref.marks[i].row) << "mark " << i;
            if (ref.used(ref.marks[i])) {
                ASSERT_EQ(mark_at(static_cast<int>(i))->col, ref.marks[i].col) << "mark " << i;
            }
        }
        uint32_t c = ref.count();
        uint32_t lo = full ? 0 : (row > 3 ? row - 3 : 0), hi = full ? c : std::min(c, row + 4);
        for (uint32_t i = lo; i < hi; i++) expect_line(i);
        for (uint32_t i = DIR_BLOCK_SLOTS - 3; !full && i < std::min(c, DIR_BLOCK_SLOTS + 3); i++)
            expect_line(i);
        if (c) expect_line(c - 1);
    }

    // Stops at the first failing operation and reports its index; a full comparison always ends
    // the run.
    void run(long ops, int full_every) {
        for (long i = 0; i < ops; i++) {
            uint32_t row = step_once();
            if (near_boundary) keep_size();
            expect_same(row, i % full_every == 0);
            if (HasFailure()) {
                ADD_FAILURE() << "after operation " << i;
                return;
            }
        }
        expect_same(0, true);
    }
};

TEST_F(SheetModel, SmallSheetManyMarks) {
    max_marks = 300;
    // A full comparison after every operation, affordable on a small sheet.
    run(env_number("TOV_MODEL_OPS", 20000), 1);
}

// Blocks of four handles: nearly every insertion or deletion splits, empties or joins blocks.
TEST_F(SheetModel, TinyDirectoryBlocks) {
    // The slot count is set before the new sheet is made, and the fixture switches to it; ref
    // still holds one empty line, matching a new sheet.
    sheet_set_dir_block_slots(4);
    ASSERT_NE(sheet_new_current(), 0u);
    s = cur_sheet();
    max_marks = 60;
    run(env_number("TOV_MODEL_OPS", 20000) / 2, 1);
}

TEST_F(SheetModel, AcrossTheDirectoryPageBoundary) {
    near_boundary = true;
    max_marks = 40;
    for (int i = 0; i < 2040; i++) ASSERT_EQ(line_append_copy(s, line_get(0u), 0, 0), 1);
    ref.open(1, std::vector<std::string>(2040, ""));
    // Give the lines distinct text so that misplaced handles show.
    for (uint32_t i = 0; i < ref.count(); i++) {
        // A temporary mark types each line's number and is freed again, so the same slot is reused
        // each time and sheet and model end with the same free slot.
        int m = ref.new_mark();
        ASSERT_EQ(mark_new(s), m);
        ref.marks[m] = {i, 0};
        mark_at(m)->row = i;
        mark_at(m)->col = 0;
        std::string text = std::to_string(i);
        ASSERT_EQ(chars_insert(m, text.c_str(), static_cast<int>(text.size())), 1);
        ref.lines[i] = text;
        mark_free(m);
        ref.marks[m].row = MARK_FREE_ROW;
    }
    expect_same(0, true);
    // With over two thousand lines, full comparisons run only every 64 operations.
    run(env_number("TOV_MODEL_OPS", 20000), 64);
}

}  // namespace

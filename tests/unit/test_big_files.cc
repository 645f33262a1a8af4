// Files around and far past the 262,144 lines a sheet once held: loaded and written back byte for
// byte with every kind of line end, an edit deep in a million lines saved where it was made, and
// marks and undo kept exact through edits at the counts where the old directory had its seams.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/file_fixture.h"
#include "text/file_io.h"
#include "text/sheet.h"
#include "text/undo.h"

namespace {

// Lines "<n>:<n mod 97 dots>" so that a line out of place shows.
std::string numbered_file(uint32_t lines, const char *eol, bool final_eol) {
    std::string out;
    out.reserve(static_cast<size_t>(lines) * 20);
    for (uint32_t i = 0; i < lines; i++) {
        out += std::to_string(i);
        out += ':';
        out.append(i % 97 % 20, '.');
        if (final_eol || i + 1 < lines) out += eol;
    }
    return out;
}

class BigFiles : public file_test {
  protected:
    sheet *load(const char *name) {
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        EXPECT_EQ(sheet_load(cur_sheet(), path(name).c_str(), 1), 1);
        return cur_sheet();
    }
};

TEST_F(BigFiles, LoadThenSaveGivesTheSameBytes) {
    for (uint32_t lines : {262143u, 262144u, 262145u, 1000000u}) {
        for (const char *eol : {"\n", "\r\n"}) {
            for (bool final_eol : {true, false}) {
                std::string what = std::to_string(lines) + (eol[0] == '\r' ? " CR LF" : " LF") +
                                   (final_eol ? " with" : " without") + " a final line end";
                std::string bytes = numbered_file(lines, eol, final_eol);
                put("in.txt", bytes);
                sheet *s = load("in.txt");
                EXPECT_EQ(s->line_count, lines + (final_eol ? 1 : 0)) << what;
                EXPECT_EQ(sheet_cut_from(s), nullptr) << what;
                ASSERT_EQ(sheet_write(s, path("out.txt").c_str()), WRITE_DONE) << what;
                EXPECT_TRUE(get("out.txt") == bytes) << what;
                sheet_delete(cur_sheet_handle());
            }
        }
    }
}

TEST_F(BigFiles, AnEditAtLine800000IsSavedThere) {
    std::string bytes = numbered_file(1000000, "\n", true);
    put("in.txt", bytes);
    sheet *s = load("in.txt");
    int m = mark_new(s);
    *mark_at(m) = {799999, 0};  // line 800,000 counted from 1
    ASSERT_EQ(char_insert(m, 'X'), 1);
    // Past the first million lines a loaded line has no spare room: typing moves it.
    *mark_at(m) = {1000000, 0};
    ASSERT_EQ(char_insert(m, 'Y'), 1);
    ASSERT_EQ(sheet_write(s, nullptr), WRITE_DONE);
    std::string want = bytes + "Y";
    want.insert(want.find("\n799999:") + 1, "X");
    EXPECT_TRUE(get("in.txt") == want);
}

// Marks (a cursor and block ends of two views among them) on and around each edited line stay
// on their text through an insertion and a deletion there, and undo brings back the exact text.
TEST_F(BigFiles, MarksAndUndoAroundTheOldDirectorySeams) {
    put("in.txt", numbered_file(300000, "\n", false));
    sheet *s = load("in.txt");
    mem_handle sh = cur_sheet_handle();
    const std::vector<std::string> before = [&] {
        std::vector<std::string> t;
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(s, i);
            t.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return t;
    }();
    auto text_at = [&](uint32_t row) {
        const line_rec *r = line_text(s, row);
        return std::string(reinterpret_cast<const char *>(line_chars(r)), r->length);
    };
    int cur = mark_new(s);
    for (uint32_t at : {2047u, 2048u, 131071u, 131072u, 262143u, 262144u, 299998u}) {
        // Marks on the lines before, at and after `at`, and further down.
        const uint32_t rows[] = {at - 1, at, at + 1 < s->line_count ? at + 1 : at, 299999u};
        std::vector<int> marks;
        for (uint32_t r : rows) {
            marks.push_back(mark_new(s));
            *mark_at(marks.back()) = {r, 2};
        }
        undo_step_begin(sh, cur, 0);
        ASSERT_EQ(line_insert_empty(at), 1) << at;
        undo_step_end();
        for (size_t i = 0; i < marks.size(); i++)
            EXPECT_EQ(text_at(mark_at(marks[i])->row), before[rows[i]]) << at << " mark " << i;
        EXPECT_EQ(text_at(at), "") << at;
        undo_step_begin(sh, cur, 0);
        ASSERT_EQ(lines_delete(at - 1, 3), 1) << at;  // the line before, the new one, `at`
        undo_step_end();
        EXPECT_EQ(s->line_count, 299998u) << at;
        EXPECT_EQ(text_at(at - 1), before[at + 1 < 300000 ? at + 1 : 299999]) << at;
        EXPECT_EQ(text_at(mark_at(marks[3])->row), before[299999]) << at;
        ASSERT_EQ(undo_undo(sh, cur), UNDO_DONE) << at;
        ASSERT_EQ(undo_undo(sh, cur), UNDO_DONE) << at;
        ASSERT_EQ(s->line_count, 300000u) << at;
        for (uint32_t i = at > 5000 ? at - 5000 : 0; i < std::min(at + 5000, 300000u); i++)
            ASSERT_EQ(text_at(i), before[i]) << at << " line " << i;
        EXPECT_EQ(text_at(mark_at(marks[3])->row), before[299999]) << at;
        for (int m : marks) mark_free(m);
    }
    for (uint32_t i = 0; i < 300000; i++) ASSERT_EQ(text_at(i), before[i]) << i;
}

}  // namespace

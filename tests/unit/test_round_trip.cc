// Files come back byte for byte: a UTF-8 text, a Makefile with its tabs, a copy of a program and
// a code-page-437 text are each loaded with the built-in settings, changed in one place and
// saved; the saved file differs from the original in that place only.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/files.h"
#include "tests/unit/file_fixture.h"

namespace {

class RoundTrip : public file_test {
  protected:
    // Loads `bytes`, overwrites the first character of line `row` with X and saves; answers what
    // the file then holds, and in *at the offset of the changed byte in the original.
    std::string change_one(const std::string &bytes, uint32_t row, size_t *at) {
        put("f", bytes);
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        EXPECT_EQ(sheet_load(cur_sheet(), path("f").c_str(), 1), 1);
        int m = mark_new(cur_sheet());
        *mark_at(m) = {row, 0};
        EXPECT_EQ(char_overwrite(m, 'X'), 1);
        EXPECT_EQ(sheet_save(path("f").c_str()), 1);
        size_t off = 0;
        for (uint32_t r = 0; r < row; r++) off = bytes.find('\n', off) + 1;
        *at = off;
        return get("f");
    }
    void expect_one_change(const std::string &bytes, uint32_t row) {
        size_t at = 0;
        std::string saved = change_one(bytes, row, &at);
        std::string want = bytes;
        want[at] = 'X';
        ASSERT_EQ(saved.size(), want.size());
        EXPECT_TRUE(saved == want)
            << "first difference at "
            << std::mismatch(saved.begin(), saved.end(), want.begin()).first - saved.begin()
            << ", changed byte at " << at;
    }
};

TEST_F(RoundTrip, Utf8TextComesBackExceptTheChange) {
    expect_one_change(
        "caf\xC3\xA9 na\xC3\xAFve\n\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC\n"
        "e\xCC\x81 \xF0\x9F\x98\x80\n",
        1);
}

TEST_F(RoundTrip, MakefileKeepsItsTabs) {
    const std::string make =
        "all: tov\n\ttov: main.o\n\tcc -o tov main.o\t# link\n\n"
        "clean:\n\trm -f *.o\n";
    expect_one_change(make, 4);
    // The tabs were stored as they are, and the sheet knows it held them.
    EXPECT_NE(cur_sheet()->flags & SHEET_HELD_TABS, 0);
}

TEST_F(RoundTrip, Cp437TextComesBackExceptTheChange) {
    // "café ñ" and box drawing in code page 437: bytes that are no valid UTF-8.
    expect_one_change("caf\x82 \xA4\n\xC9\xCD\xCD\xBB\n\xBA  \xBA\n\xC8\xCD\xCD\xBC\n", 2);
}

TEST_F(RoundTrip, ProgramCopyComesBackExceptTheChange) {
    // A small program: NUL bytes, tabs, bytes of every value, and runs between LF bytes short
    // enough for a line record.
    std::ifstream in("/bin/true", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string program = ss.str();
    ASSERT_GT(program.size(), 10000u);
    expect_one_change(program, 3);
}

}  // namespace

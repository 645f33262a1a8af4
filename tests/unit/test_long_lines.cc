// Lines longer than a line record: loaded as several pieces and saved as the one line they were,
// so a minified file comes back byte for byte, also after an edit inside a long line.
#include <string>

#include "files/files.h"
#include "tests/unit/file_fixture.h"

namespace {

class LongLines : public file_test {
  protected:
    // Loads `bytes` from file f into a fresh sheet, answering the long-line note.
    void load(const std::string &bytes, bool long_lines) {
        put("f", bytes);
        if (long_lines) answer(0x3920);
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        ASSERT_EQ(sheet_load(cur_sheet(), path("f").c_str(), 1), 1);
        EXPECT_EQ(file_io().lines_split, long_lines ? 1u : 0u);
    }
    static std::string pattern(size_t n) {
        std::string s;
        s.reserve(n);
        for (size_t i = 0; i < n; i++) s += static_cast<char>('a' + i * 7 % 26);
        return s;
    }
};

TEST_F(LongLines, LoadAndSaveGiveTheSameBytes) {
    for (size_t len : {8184u, 8185u, 20000u, 1000000u}) {
        for (std::string eol : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::to_string(len) + (eol.size() == 2 ? " CR LF" : " LF"));
            std::string bytes = "first" + eol + pattern(len) + eol + "last" + eol;
            load(bytes, len > 8184);
            ASSERT_EQ(sheet_write(cur_sheet(), path("f").c_str()), WRITE_DONE);
            EXPECT_TRUE(get("f") == bytes);
            // A line that ends the file without a line end, too.
            bytes = pattern(len);
            load(bytes, len > 8184);
            ASSERT_EQ(sheet_write(cur_sheet(), path("f").c_str()), WRITE_DONE);
            EXPECT_TRUE(get("f") == bytes);
        }
    }
}

TEST_F(LongLines, EditInTheMiddleIsSavedInThatLine) {
    std::string line = pattern(20000);
    load("head\n" + line + "\ntail\n", true);
    // Column 10000 of the long line is column 1816 of its second piece (line 2).
    int m = mark_new(cur_sheet());
    *mark_at(m) = {2, 1816};
    ASSERT_EQ(char_insert(m, 'X'), 1);
    ASSERT_EQ(sheet_save(path("f").c_str()), 1);
    line.insert(10000, "X");
    EXPECT_TRUE(get("f") == "head\n" + line + "\ntail\n");
}

TEST_F(LongLines, EnterMakesALineEndAndAJoinedBoundaryStaysJoined) {
    std::string line = pattern(9000);
    load(line + "\nend", true);
    sheet *s = cur_sheet();
    int m = mark_new(s);
    // Enter in the first piece: a real line end there.
    *mark_at(m) = {0, 7500};
    ASSERT_EQ(line_split(m), 1);
    ASSERT_EQ(sheet_write(s, path("f").c_str()), WRITE_DONE);
    EXPECT_TRUE(get("f") == line.substr(0, 7500) + "\n" + line.substr(7500) + "\nend");
    // Backspace at the start of the last piece joins it to the piece above: still one line.
    *mark_at(m) = {2, 0};
    ASSERT_EQ(line_join(m), 1);
    ASSERT_EQ(sheet_write(s, path("f").c_str()), WRITE_DONE);
    EXPECT_TRUE(get("f") == line.substr(0, 7500) + "\n" + line.substr(7500) + "\nend");
}

}  // namespace

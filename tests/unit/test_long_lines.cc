// Lines longer than a line record: loaded as several pieces and saved as the one line they were,
// so a minified file comes back byte for byte, also after an edit inside a long line.
#include <functional>
#include <string>

#include "files/files.h"
#include "tests/unit/file_fixture.h"
#include "text/undo.h"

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

// Every edit at and around the first piece boundary, on a line that just fills a record, one
// that just passes it, and one of three pieces: the saved file holds exactly the edited line,
// no record passes the limit, and undo and redo give the bytes back exactly.
TEST_F(LongLines, EditsAtAPieceBoundaryKeepEveryCharacter) {
    struct edit {
        const char *name;
        std::function<int(int)> run;  // on the mark; answers the operation's result
        std::string text;             // what goes in
        bool over;                    // replaces the character under the mark when there is one
    };
    const std::string big = pattern(20000);
    const edit edits[] = {
        {"insert", [](int m) { return char_insert(m, 'X'); }, "X", false},
        {"overwrite", [](int m) { return char_overwrite(m, 'X'); }, "X", true},
        {"run", [](int m) { return chars_insert_run(m, "12345", 5) == 5; }, "12345", false},
        {"big run", [&](int m) { return chars_insert_run(m, big.data(), 20000) == 20000; }, big,
         false},
    };
    // (piece, column) where the edit happens.
    const std::pair<uint32_t, int> places[] = {{0, 0},    {0, 4092}, {0, 8183},
                                               {0, 8184}, {1, 0},    {1, 1}};
    for (size_t len : {8184u, 8185u, 20000u}) {
        for (const edit &e : edits) {
            for (auto [piece, col] : places) {
                std::string line = pattern(len);
                std::string before = "head\n" + line + "\ntail\n";
                load(before, len > 8184);
                sheet *s = cur_sheet();
                if (1 + piece >= s->line_count - 2 || col > line_text(s, 1 + piece)->length)
                    continue;
                SCOPED_TRACE(std::to_string(len) + " " + e.name + " at " + std::to_string(piece) +
                             ":" + std::to_string(col));
                size_t at = col + (piece ? line_text(s, 1)->length : 0);
                bool under = e.over && col < line_text(s, 1 + piece)->length;
                int m = mark_new(s);
                *mark_at(m) = {1 + piece, static_cast<int16_t>(col)};
                mem_handle sh = cur_sheet_handle();
                undo_step_begin(sh, m, UNDO_JOIN_NONE);
                ASSERT_EQ(e.run(m), 1);
                undo_step_end();
                std::string edited = line;
                if (under)
                    edited.replace(at, e.text.size(), e.text);
                else
                    edited.insert(at, e.text);
                for (uint32_t r = 0; r < s->line_count; r++)
                    ASSERT_LE(line_text(s, r)->length, LINE_MAX_CHARS);
                std::string after = "head\n" + edited + "\ntail\n";
                ASSERT_EQ(sheet_write(s, path("g").c_str()), WRITE_DONE);
                ASSERT_TRUE(get("g") == after);
                ASSERT_EQ(undo_undo(sh, m), UNDO_DONE);
                ASSERT_EQ(sheet_write(s, path("g").c_str()), WRITE_DONE);
                ASSERT_TRUE(get("g") == before);
                ASSERT_EQ(undo_redo(sh, m), UNDO_DONE);
                ASSERT_EQ(sheet_write(s, path("g").c_str()), WRITE_DONE);
                ASSERT_TRUE(get("g") == after);
            }
        }
    }
}

// A character that the record limit would cut in two goes whole into the next piece: each piece
// holds whole UTF-8 characters, the file saves byte for byte, and deleting the character's
// bytes from its piece leaves the rest of the line as it was.
TEST_F(LongLines, PiecesAreCutBetweenUtf8Characters) {
    const std::string e_acute = "\xC3\xA9", emoji = "\xF0\x9F\x98\x80";
    for (const std::string &c : {e_acute, emoji}) {
        for (size_t len : {8187u, 20000u}) {
            // Every start from which the character would cross the limit.
            for (size_t start = 8185 - c.size(); start < 8184; start++) {
                SCOPED_TRACE(std::to_string(c.size()) + " bytes at " + std::to_string(start) +
                             " in " + std::to_string(len));
                std::string line = pattern(start) + c + pattern(len - start - c.size());
                load(line + "\n", true);
                sheet *s = cur_sheet();
                ASSERT_EQ(line_text(s, 0)->length, static_cast<int>(start));
                EXPECT_EQ(std::string(reinterpret_cast<const char *>(line_chars(line_text(s, 1))),
                                      c.size()),
                          c);
                ASSERT_EQ(sheet_write(s, path("g").c_str()), WRITE_DONE);
                EXPECT_TRUE(get("g") == line + "\n");
                int m = mark_new(s);
                *mark_at(m) = {1, 0};
                for (size_t i = 0; i < c.size(); i++) ASSERT_EQ(char_delete(m), 1);
                ASSERT_EQ(sheet_write(s, path("g").c_str()), WRITE_DONE);
                EXPECT_TRUE(get("g") ==
                            line.substr(0, start) + line.substr(start + c.size()) + "\n");
            }
        }
    }
}

}  // namespace

// Reading and writing text files: the line reader's line ends, round trips on real files (line
// ends kept, Write EOF, zero bytes, tabs), long lines, the line limit and failed writes.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/fs.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "platform/file.h"
#include "tests/unit/file_fixture.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_SPACE = 0x3920;

class FileIo : public file_test {
  protected:
    // A fresh sheet holding the file, loaded as a file (its name kept).
    sheet *load(const char *name) {
        sheet *s = sheet_at(sheet_new(0));
        EXPECT_EQ(sheet_load(s, path(name).c_str(), 1), 1);
        return s;
    }
    static std::vector<std::string> lines_of(const sheet *s) {
        std::vector<std::string> out;
        for (uint32_t n = 0; n < s->line_count; n++) {
            const line_rec *r = line_text(s, n);
            out.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return out;
    }
};

struct trip_case {
    const char *what;
    std::string in;
    std::vector<std::string> lines;
    std::string out;  // what writing the loaded sheet back gives
};

TEST_F(FileIo, LoadThenSaveKeepsLineEnds) {
    const trip_case cases[] = {
        {"CR LF with a final line end", "a\r\nb\r\n", {"a", "b", ""}, "a\r\nb\r\n"},
        {"CR LF without one", "a\r\nbc", {"a", "bc"}, "a\r\nbc"},
        {"LF stays LF", "a\nb\n", {"a", "b", ""}, "a\nb\n"},
        {"no line end at all", "abc", {"abc"}, "abc"},
        {"CR CR LF gives one more empty line", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb"},
        {"a lone CR is a character", "a\rb\nc", {"a\rb", "c"}, "a\rb\nc"},
        {"in an LF file a CR before a later LF stays", "a\nb\r\nc", {"a", "b\r", "c"}, "a\nb\r\nc"},
        {"zero bytes do not end the text",
         std::string("a\0b\nc\0", 6),
         {std::string("a\0b", 3), std::string("c\0", 2)},
         std::string("a\0b\nc\0", 6)},
        {"Ctrl-Z is a character", "a\r\nb\x1a", {"a", "b\x1a"}, "a\r\nb\x1a"},
        {"only a line end", "\n", {"", ""}, "\n"},
        // Mixed line ends: the first one sets the kind the whole file is written with. In an LF
        // file a CR is text, kept where it was, so such a file comes back byte for byte.
        {"CR LF first, then LF", "a\r\nb\nc\n", {"a", "b", "c", ""}, "a\r\nb\r\nc\r\n"},
        {"LF first, then CR LF", "a\nb\r\nc\r\n", {"a", "b\r", "c\r", ""}, "a\nb\r\nc\r\n"},
    };
    for (const trip_case &c : cases) {
        put("in.txt", c.in);
        sheet *s = load("in.txt");
        EXPECT_EQ(lines_of(s), c.lines) << c.what;
        EXPECT_EQ(sheet_write(s, path("out.txt").c_str()), 0) << c.what;
        EXPECT_EQ(get("out.txt"), c.out) << c.what;
    }
}

TEST_F(FileIo, NewSheetIsWrittenWithLf) {
    put("crlf.txt", "x\r\ny");
    sheet *loaded = load("crlf.txt");
    sheet *fresh = sheet_at(sheet_new(0));
    // Lines copied from a CR LF file into a new sheet still go out with LF.
    for (uint32_t n = 0; n < loaded->line_count; n++)
        ASSERT_EQ(line_append_copy(fresh, line_get(loaded, n), 0, -1), 1);
    ASSERT_EQ(sheet_write(fresh, path("new.txt").c_str()), 0);
    EXPECT_EQ(get("new.txt"), "x\ny");
}

TEST_F(FileIo, WriteEofAddsOneCtrlZEachSave) {
    settings.write_eof = 1;
    put("z.txt", "a\r\nb\x1a");
    sheet *s = load("z.txt");
    ASSERT_EQ(sheet_write(s, nullptr), 0);
    EXPECT_EQ(get("z.txt"), "a\r\nb\x1a\x1a");
}

TEST_F(FileIo, WritingClearsTheChangedFlag) {
    put("c.txt", "a");
    sheet *s = load("c.txt");
    s->changed = 1;
    ASSERT_EQ(sheet_write(s, nullptr), 0);
    EXPECT_EQ(s->changed, 0);
}

TEST_F(FileIo, EmptyOrMissingFileIsNotLoaded) {
    put("empty.txt", "");
    sheet *s = sheet_at(sheet_new(0));
    EXPECT_EQ(sheet_load(s, path("empty.txt").c_str(), 1), 0);
    EXPECT_EQ(sheet_load(s, path("missing.txt").c_str(), 1), 0);
    EXPECT_EQ(sheet_load(s, "", 1), 0);
    EXPECT_EQ(s->line_count, 0u);
}

TEST_F(FileIo, TabsExpandOnLoadAndCompressOnSave) {
    settings.tab_size = 4;
    settings.file_flags = FILE_EXPAND_TABS | FILE_COMPRESS_TABS;
    put("t.txt", "a\tb\n\t\tx");
    sheet *s = load("t.txt");
    EXPECT_EQ(lines_of(s), (std::vector<std::string>{"a   b", "        x"}));
    ASSERT_EQ(sheet_write(s, nullptr), 0);
    // "a" and three spaces end on a tab stop: the run of three folds too.
    EXPECT_EQ(get("t.txt"), "a\tb\n\t\tx");
}

TEST(FileTabs, CompressionRules) {
    struct {
        const char *what, *in, *out;
    } cases[] = {
        {"eight leading spaces are two tabs", "        x", "\t\tx"},
        {"a single space before a stop stays", "abc d", "abc d"},
        {"five spaces at columns 3 to 7", "abc     x", "abc \tx"},
        {"a run not reaching a stop stays", "a  b", "a  b"},
        {"trailing run on a stop folds", "ab  ", "ab\t"},
    };
    std::string out;
    for (const auto &c : cases) {
        tab_compress(reinterpret_cast<const unsigned char *>(c.in), std::strlen(c.in), 4, out);
        EXPECT_EQ(out, c.out) << c.what;
    }
    tab_compress(reinterpret_cast<const unsigned char *>("    x"), 5, 0, out);
    EXPECT_EQ(out, "    x") << "tab size 0 changes nothing";
}

TEST(FileTabs, ExpansionColumnsCountInTheExpandedText) {
    std::string out;
    tab_expand("ab\tc\td", 6, 4, out);
    EXPECT_EQ(out, "ab  c   d");
    tab_expand("a\tb", 3, 0, out);
    EXPECT_EQ(out, "a\tb") << "tab size 0 keeps the tab";
    // Far beyond the old 1023-character buffer: nothing is cut.
    std::string tabs(300, '\t');
    tab_expand(tabs.data(), static_cast<int>(tabs.size()), 8, out);
    EXPECT_EQ(out.size(), 2400u);
}

TEST_F(FileIo, LinesAcrossBufferRefillsLoadWhole) {
    // Lines that straddle the 16384-byte buffer and its 4096-byte refills, with CR LF split
    // at every kind of boundary.
    std::string text;
    std::vector<std::string> want;
    for (int n = 0; n < 40; n++) {
        std::string line(900 + n * 211 % 7000, static_cast<char>('a' + n % 26));
        want.push_back(line);
        text += line + "\r\n";
    }
    want.emplace_back();
    put("big.txt", text);
    sheet *s = load("big.txt");
    EXPECT_EQ(lines_of(s), want);
    EXPECT_EQ(file_io().lines_split, 0u);
    ASSERT_EQ(sheet_write(s, nullptr), 0);
    EXPECT_EQ(get("big.txt"), text);
}

TEST_F(FileIo, LineLongerThanARecordIsSplitAndTheUserTold) {
    std::string longline;
    for (int i = 0; i < 20000; i++) longline.push_back(static_cast<char>('A' + i % 26));
    put("long.txt", "x\r\n" + longline + "\r\ny");
    answer(KEY_SPACE);  // the note about split lines
    sheet *s = load("long.txt");
    std::vector<std::string> lines = lines_of(s);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].size(), static_cast<size_t>(LINE_MAX_CHARS));
    EXPECT_EQ(lines[1] + lines[2] + lines[3], longline) << "no character is lost";
    EXPECT_EQ(lines[4], "y") << "the CR LF after the pieces still ends the line";
    EXPECT_EQ(file_io().lines_split, 1u);
}

// Memory that runs out during a load leaves the file's first lines, whole, in a sheet marked
// partial, which is never written over the file it came from (under any name for that file).
TEST_F(FileIo, AFileLargerThanMemoryLoadsItsFirstPartMarkedPartial) {
    std::string bytes;
    for (int i = 0; i < 20000; i++) bytes += "line " + std::to_string(i) + "\n";
    put("big.txt", bytes);
    fs::create_symlink(path("big.txt"), path("link.txt"));
    heap_set_page_limit(heap_pages_with_memory() + 8);
    answer(KEY_ESC);  // "File is too big for memory: ..."
    sheet *s = load("big.txt");
    EXPECT_EQ(file_io().line_limit_hit, 1);
    ASSERT_GT(s->line_count, 100u);
    ASSERT_LT(s->line_count, 20000u);
    EXPECT_NE(s->flags & SHEET_PARTIAL, 0);
    EXPECT_EQ(std::string(sheet_cut_from(s)), path("big.txt"));
    std::vector<std::string> lines = lines_of(s);
    for (uint32_t i = 0; i < s->line_count; i++) ASSERT_EQ(lines[i], "line " + std::to_string(i));
    for (const char *name : {"big.txt", "link.txt"}) {
        answer(KEY_ESC);  // "The text is incomplete: ..."
        EXPECT_EQ(sheet_write(s, path(name).c_str()), WRITE_REFUSED) << name;
    }
    answer(KEY_ESC);
    EXPECT_EQ(sheet_write(s, nullptr), WRITE_REFUSED);  // its own name, which is the file's
    EXPECT_EQ(get("big.txt"), bytes);
    // Another name takes the part, exactly as far as it goes.
    EXPECT_EQ(sheet_write(s, path("part.txt").c_str()), WRITE_DONE);
    size_t end = 0;
    for (uint32_t i = 0; i < s->line_count; i++) end = bytes.find('\n', end) + 1;
    EXPECT_EQ(get("part.txt"), bytes.substr(0, end - 1));
}

TEST_F(FileIo, FailedWriteDeletesThePartialFile) {
    std::string line(6000, 'q');
    put("src.txt", line + "\n" + line + "\n" + line + "\n" + line);
    sheet *s = load("src.txt");
    pfile_inject(PFILE_WRITE, ENOSPC, 1);
    answer(KEY_ESC);  // the file error box: give up
    EXPECT_EQ(sheet_write(s, path("out.txt").c_str()), 2);
    EXPECT_FALSE(fs::exists(path("out.txt")));
    pfile_inject(PFILE_CREATE, EACCES, 1);
    answer(KEY_ESC);
    EXPECT_EQ(sheet_write(s, path("out.txt").c_str()), 1);
}

// The first page of a long file is shown once, as soon as it is in; a file shorter than a
// page never calls it, and no later load inherits the request.
struct early_watch {
    sheet *s = nullptr;
    int calls = 0;
    uint32_t lines_then = 0;
} early;

void note_early_show() {
    early.calls++;
    early.lines_then = early.s->line_count;
}

TEST_F(FileIo, FirstPageIsShownOnceWhileTheRestLoads) {
    std::string text;
    for (int i = 0; i < 500; i++) text += "line " + std::to_string(i) + "\n";
    put("long.txt", text);
    put("short.txt", "a\nb\n");
    early = early_watch{};
    early.s = sheet_at(sheet_new(0));
    file_io().early_show = note_early_show;
    file_io().early_lines = 23;
    ASSERT_EQ(sheet_load(early.s, path("long.txt").c_str(), 1), 1);
    EXPECT_EQ(early.calls, 1);
    EXPECT_EQ(early.lines_then, 23u);
    EXPECT_EQ(early.s->line_count, 501u);  // after the new sheet's own empty line

    sheet *other = sheet_at(sheet_new(0));
    file_io().early_show = note_early_show;
    ASSERT_EQ(sheet_load(other, path("short.txt").c_str(), 1), 1);
    EXPECT_EQ(file_io().early_show, nullptr);
    ASSERT_EQ(sheet_load(other, path("long.txt").c_str(), 1), 1);
    EXPECT_EQ(early.calls, 1);
}

}  // namespace

// The file list as the user meets it behind "Load:" with a wildcard: what it lists, the
// attribute filter (F4), walking into a directory and back up with Backspace (which stops at
// "/"), editing the pattern with Tab, and Enter on a file opening it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/screen/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t ALT_X = 0x2D00, ALT = 0x0208;

class file_list_screen : public ::testing::Test {
  protected:
    fs::path dir;
    editor_run ed;
    void SetUp() override {
        // One directory per process, with a short name the list's header shows whole: ctest runs
        // each case in a process of its own, side by side, and other trees' suites may run at
        // the same time.
        dir = fs::temp_directory_path() / ("tov_fls_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub dir");
        std::ofstream(dir / "b.txt") << "bee\n";
        std::ofstream(dir / ".secret.txt") << "hidden\n";
        std::ofstream(dir / "other.c") << "int c;\n";
        std::ofstream(dir / "sub dir" / "inner.txt") << "inner text\n";
    }
    void TearDown() override {
        if (ed.running) {
            ed.key(ALT_X, ALT);
            ed.wait_idle();
            ed.finish();
        }
        fs::remove_all(dir);
    }
    void keys(const std::string &names) {
        ed.keys(names);
        ed.wait_idle();
    }
    int find_row(const std::string &text) const { return ed.find_row(text); }
    std::string header() const { return ed.row(2); }
    std::string screen() const {
        std::string all;
        for (int r = 0; r < 25; r++) all += ed.row(r) + "\n";
        return all;
    }
};

TEST_F(file_list_screen, WalksFiltersEditsAndPicks) {
    ed.start({});
    ed.wait_idle();
    keys("<F3>l");
    ASSERT_GE(find_row("Load:"), 0);
    keys(dir.string() + "/*.txt<Enter>");
    ASSERT_GE(find_row("F4-Attribute filter"), 0) << "the list is open";
    EXPECT_NE(header().find(dir.string() + "/*.txt"), std::string::npos) << header();
    EXPECT_GE(find_row("b.txt"), 0);
    EXPECT_GE(find_row("sub dir"), 0);
    EXPECT_LT(find_row("other.c"), 0) << "the pattern keeps it out";
    EXPECT_LT(find_row(".secret.txt"), 0) << "hidden files are filtered out at first";

    keys("<F4>");
    ASSERT_GE(find_row("Hidden    OFF"), 0);
    keys("h");
    EXPECT_GE(find_row("Hidden    ON"), 0);
    keys("<Esc>");
    EXPECT_GE(find_row(".secret.txt"), 0) << "the list is read again with the new filter";

    // The selection starts on the first file; one up is the last directory.
    keys("<Up><Enter>");
    EXPECT_NE(header().find(dir.string() + "/sub dir/*.txt"), std::string::npos) << header();
    EXPECT_GE(find_row("inner.txt"), 0);
    EXPECT_LT(find_row("b.txt"), 0);

    keys("<BS>");
    EXPECT_NE(header().find(dir.string() + "/*.txt"), std::string::npos) << header();
    EXPECT_GE(find_row("b.txt"), 0);
    // Up to the root, and once more: the root stays.
    for (size_t i = 0; i < 16; i++) keys("<BS>");
    EXPECT_EQ(header().substr(4, 7), "/*.txt ") << header();

    keys("<Tab><F2>" + dir.string() + "/sub dir/*.t*<Enter>");
    EXPECT_NE(header().find("sub dir/*.t*"), std::string::npos) << header();
    ASSERT_GE(find_row("inner.txt"), 0);
    keys("<Enter>");
    EXPECT_LT(find_row("F4-Attribute filter"), 0) << "the list closed";
    EXPECT_NE(ed.row(1).find("inner text"), std::string::npos) << ed.row(1);
    EXPECT_GE(find_row("sub dir/inner.txt"), 0) << "the view's name";
}

// A pattern at "Load:" is used as typed: "*" and "Make*" get no default extension, so names
// without one (Makefile) are listed.
TEST_F(file_list_screen, APatternIsUsedAsTyped) {
    std::ofstream(dir / "Makefile") << "all:\n";
    for (const char *pattern : {"*", "Make*"}) {
        ed.start({});
        ed.wait_idle();
        keys("<F3>l");
        ASSERT_GE(find_row("Load:"), 0);
        keys("<F2>" + dir.string() + "/" + pattern + "<Enter>");
        ASSERT_GE(find_row("F4-Attribute filter"), 0) << pattern << "\n" << screen();
        EXPECT_NE(header().find(dir.string() + "/" + pattern + " "), std::string::npos) << header();
        EXPECT_GE(find_row("Makefile"), 0) << pattern << "\n" << screen();
        keys("<Esc><Esc>");
        ed.key(ALT_X, ALT);
        ed.wait_idle();
        ed.finish();
    }
}

// In a list shorter than its window, Home and PgUp go to the first row and End and PgDn to the
// last one, pressed once or twice, and never past it: after each key exactly one row shows the
// selection, the one expected.
TEST_F(file_list_screen, MovesInAListShorterThanItsWindow) {
    ed.start({});
    ed.wait_idle();
    keys("<F3>l");
    keys(dir.string() + "/*.txt<Enter>");  // "..", "sub dir", "b.txt"
    ASSERT_GE(find_row("F4-Attribute filter"), 0) << "the list is open";
    const int up = find_row("\x1a.."), last = find_row("b.txt");
    ASSERT_GT(up, 0);
    ASSERT_EQ(last, up + 2);
    int col = static_cast<int>(ed.row(last).find("b.txt"));
    auto attr = [&](int r) { return (ed.cell(r, col) & CELL_ATTR_MASK) >> 8; };
    const unsigned chosen = attr(last), plain = attr(up);  // the first file starts chosen
    ASSERT_NE(chosen, plain);
    const struct {
        const char *keys;
        int row;  // from ".."
    } steps[] = {{"<Home>", 0}, {"<End>", 2},  {"<PgUp>", 0}, {"<PgDn>", 2}, {"<End>", 2},
                 {"<PgDn>", 2}, {"<Up>", 1},   {"<End>", 2},  {"<Home>", 0}, {"<Home>", 0},
                 {"<PgUp>", 0}, {"<Down>", 1}, {"<PgDn>", 2}};
    for (const auto &st : steps) {
        keys(st.keys);
        for (int r = up; r <= up + 12; r++)
            EXPECT_EQ(attr(r) == chosen, r == up + st.row) << st.keys << " row " << r - up;
    }
    keys("<Home><End><Enter>");
    EXPECT_LT(find_row("F4-Attribute filter"), 0) << "a file was picked";
    EXPECT_NE(ed.row(1).find("bee"), std::string::npos) << screen();
}

// A directory that cannot be read says why, and the list stays open for a new pattern.
TEST_F(file_list_screen, UnreadableDirectory) {
    ed.start({});
    ed.wait_idle();
    keys("<F3>l");
    keys(dir.string() + "/nowhere/*.txt<Enter>");
    EXPECT_GE(find_row("Cannot read the directory: No such file or directory"), 0) << screen();
    EXPECT_NE(header().find("/nowhere/*.txt"), std::string::npos) << "which one";
    keys("<F2>" + dir.string() + "/*.txt<Enter>");
    EXPECT_GE(find_row("b.txt"), 0) << "the edited pattern is listed";
    keys("<Esc>");
    EXPECT_LT(find_row("F4-Attribute filter"), 0);
    EXPECT_GE(find_row("Load:"), 0) << "leaving the list asks for the name again";
    keys("<Esc>");
}

}  // namespace

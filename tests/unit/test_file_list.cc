// The file list's model over a fixture directory: what is listed and in which order for every
// sort key and direction, the attribute filter, walking up and down the pattern, and the rows'
// text for long and non-ASCII names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_list.h"

namespace {

namespace fs = std::filesystem;

class file_list_model_test : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // One directory per test and process: ctest runs the cases of a suite side by side, and
        // another tree's suite may run at the same time.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("tov_file_list_model_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "zdir");
        fs::create_directories(dir / "adir");
        auto now = fs::file_time_type::clock::now();
        // name, size, age in hours
        const std::tuple<const char *, int, int> files[] = {
            {"b.txt", 30, 1}, {"a.c", 10, 3}, {"c.txt", 20, 2}, {".hidden.txt", 5, 4}};
        for (auto [name, size, age] : files) {
            std::ofstream(dir / name) << std::string(static_cast<size_t>(size), 'x');
            fs::last_write_time(dir / name, now - std::chrono::hours(age));
        }
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string pattern(const char *wild) const { return (dir / wild).string(); }
    static std::vector<std::string> names(const file_list_model &m) {
        std::vector<std::string> out;
        for (const auto &e : m.entries) out.push_back(e.name);
        return out;
    }
};

TEST_F(file_list_model_test, EverySortKeyInBothDirections) {
    struct sort_case {
        int key, direction;
        std::vector<std::string> expected;
    };
    const sort_case cases[] = {
        {0, 1, {"..", "adir", "zdir", "a.c", "b.txt", "c.txt"}},
        {0, -1, {"..", "zdir", "adir", "c.txt", "b.txt", "a.c"}},
        {1, 1, {"..", "adir", "zdir", "a.c", "b.txt", "c.txt"}},
        {1, -1, {"..", "zdir", "adir", "c.txt", "b.txt", "a.c"}},
        {2, 1, {"..", "adir", "zdir", "b.txt", "c.txt", "a.c"}},  // newest first
        {2, -1, {"..", "zdir", "adir", "a.c", "c.txt", "b.txt"}},
        {3, 1, {"..", "adir", "zdir", "a.c", "c.txt", "b.txt"}},  // directories by name
        {3, -1, {"..", "adir", "zdir", "b.txt", "c.txt", "a.c"}},
    };
    for (const auto &c : cases) {
        file_list_model m;
        ASSERT_EQ(fl_read(pattern("*.*"), 0x21, m), 0);
        fl_sort(m, c.key, c.direction);
        EXPECT_EQ(names(m), c.expected) << "key " << c.key << " direction " << c.direction;
        EXPECT_EQ(m.first_file, 3);
    }
}

TEST_F(file_list_model_test, WildcardAndAttributeFilter) {
    file_list_model m;
    ASSERT_EQ(fl_read(pattern("*.TXT"), 0x21, m), 0);  // letter case ignored
    fl_sort(m, 0, 1);
    EXPECT_EQ(names(m), (std::vector<std::string>{"..", "adir", "zdir", "b.txt", "c.txt"}));
    ASSERT_EQ(fl_read(pattern("*.txt"), 0x21 | 0x02, m), 0);  // F4 "Hidden" on
    fl_sort(m, 0, 1);
    EXPECT_EQ(m.entries[3].name, ".hidden.txt");
    ASSERT_EQ(fl_read(pattern("*.txt"), 0x01, m), 0);  // archive (regular files) off
    EXPECT_EQ(m.first_file, static_cast<int>(m.entries.size())) << "only directories";
}

// Links in a loop lead to no file: they are listed whatever the filter, marked as a loop, and
// reading the directory ends (the loop is never followed further than the system allows).
TEST_F(file_list_model_test, LinkLoopsAreListedAndMarked) {
    fs::create_symlink("self.txt", dir / "self.txt");
    fs::create_symlink("pong.txt", dir / "ping.txt");
    fs::create_symlink("ping.txt", dir / "pong.txt");
    fs::create_symlink(".", dir / "here");  // a link to a directory is a directory, no loop
    file_list_model m;
    ASSERT_EQ(fl_read(pattern("*"), 0x21, m), 0);
    int loops = 0;
    for (const dir_entry &e : m.entries) {
        bool named = e.name == "self.txt" || e.name == "ping.txt" || e.name == "pong.txt";
        EXPECT_EQ(e.link_loop != 0, named) << e.name;
        if (!named) continue;
        ++loops;
        EXPECT_NE(fl_row(e).find("(LOOP)"), std::string::npos) << fl_row(e);
    }
    EXPECT_EQ(loops, 3);
}

TEST_F(file_list_model_test, AnUnreadableDirectorySaysWhy) {
    file_list_model m;
    EXPECT_NE(fl_read(pattern("nowhere/*.*"), 0x21, m), 0);
    EXPECT_TRUE(m.entries.empty());
}

TEST(FileListPattern, UpAndDownTheTree) {
    EXPECT_EQ(fl_parent("/a/b/*.c"), "/a/*.c");
    EXPECT_EQ(fl_parent("/a/*.c"), "/*.c");
    EXPECT_EQ(fl_parent("/*.c"), "/*.c") << "Backspace at the root stays there";
    EXPECT_EQ(fl_enter("/a/*.c", "sub dir"), "/a/sub dir/*.c");
    EXPECT_EQ(fl_enter("/a/*.c", ".."), "/*.c");
    EXPECT_EQ(fl_enter("/a/*.c", "."), "/a/*.c");
    EXPECT_EQ(fl_dir("/a/b/*.c"), "/a/b/");
    EXPECT_EQ(fl_wild("/a/b/*.c"), "*.c");
}

TEST(FileListRow, ColumnsLongNamesAndFourDigitYears) {
    dir_entry e;
    e.name = "README.TXT";
    e.attributes = 0x21;
    e.size = 1234;
    e.year = 2026, e.month = 3, e.day = 7, e.hour = 14, e.minute = 5;
    std::string row = fl_row(e);
    ASSERT_EQ(row.size(), 65u);
    EXPECT_EQ(row.substr(0, 11), " README.TXT");
    EXPECT_EQ(row.substr(35, 4), "r  a");
    EXPECT_EQ(row.substr(39, 8), "    1234");
    EXPECT_EQ(row.substr(49, 16), "2026-03-07 14:05");
    dir_entry a = e, b = e;
    a.name = "a_very_long_file_name_that_goes_on_and_on_version_1.txt";
    b.name = "a_very_long_file_name_that_goes_on_and_on_version_2.txt";
    std::string ra = fl_row(a), rb = fl_row(b);
    EXPECT_NE(ra.substr(1, 33), rb.substr(1, 33)) << "two long names never look alike";
    EXPECT_EQ(ra.substr(1, 33), "a_very_long_file_name>rsion_1.txt");
    EXPECT_EQ(ra[34], ' ') << "the name stays out of the attribute column";
    dir_entry d;
    d.name = "caf\xc3\xa9";
    d.attributes = 0x10;
    std::string rd = fl_row(d);
    EXPECT_EQ(rd.substr(0, 6),
              "\x1a"
              "caf\xc3\xa9");
    EXPECT_EQ(rd.substr(42, 5), "(DIR)");
}

}  // namespace

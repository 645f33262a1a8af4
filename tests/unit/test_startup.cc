// Start-up's argument words (#n, &NAME, options, file names), the help file name derived from a
// program path, and the quit check; message boxes are answered through the key queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "app/startup.h"
#include "base/file_names.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "base/settings.h"
#include "edit/status.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "tests/screen/harness.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace {

// Row stride for reading the console buffer; it has to equal the width given to con_open_memory in
// SetUp, or screen_text reads the wrong cells.
constexpr int COLS = 80;
// log_hook reads the header one row below BOX_TOP, the text two rows below and the first message
// line three rows below, all measured from these corners.
constexpr int BOX_TOP = 9, BOX_LEFT = 10;  // the 7 x 60 box on a 25 x 80 screen

// What each message box showed: its header row and first text rows, read when it is answered.
struct box_log {
    // Parallel lists with one entry per answered box, so index i in each refers to the same box.
    std::vector<std::string> header, text, line1;
    // spaces() gives its keys times starting at 1, so the initial 0 never matches a queued key.
    uint32_t last_time = 0;  // get_key offers a key to the hook twice: log each key once
};
// Global because log_hook is a plain function with no context argument; SetUp clears it for each
// test.
box_log boxes;

// Takes the low byte of each console cell as its character; row and col are not checked, so
// callers keep them inside the 25 x 80 screen.
std::string screen_text(int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(con_lvb()[row * COLS + col + i] & 0xFF);
    return s;
}

// Only the 0x3920 key that spaces() queues triggers a snapshot, taken while the box is still drawn
// and before the key answers it.
uint16_t log_hook(uint16_t key) {
    uint32_t time = key_queue().cur_key.time;
    if (key == 0x3920 && time != boxes.last_time) {
        boxes.header.push_back(screen_text(BOX_TOP + 1, BOX_LEFT + 2, 20));
        boxes.text.push_back(screen_text(BOX_TOP + 2, BOX_LEFT + 1, 20));
        boxes.line1.push_back(screen_text(BOX_TOP + 3, BOX_LEFT + 1, 45));
        boxes.last_time = time;
    }
    return 1;
}

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The 25 x COLS memory console is the buffer that screen_text and the BOX_ constants
        // assume.
        ASSERT_EQ(con_open_memory(25, COLS), 1);
        screen_init();
        harness_reset_all();
        boxes = box_log{};
        // Installed after harness_reset_all on every test, so each test starts with the logging
        // hook in place.
        key_queue().key_hook = log_hook;
        // The process id and test name keep parallel runs and separate tests from sharing files.
        dir = std::filesystem::temp_directory_path() /
              ("tov_startup_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::snprintf(names().work_dir, PATH_BUF, "%s/", dir.c_str());
    }
    void TearDown() override {
        harness_stop_all();
        std::filesystem::remove_all(dir);
    }
    // Answers for the boxes to come.
    static void spaces(int n) {
        // Answers must be queued before the arg_word that raises the boxes; each key gets its own
        // time (1..n) so log_hook logs each box once.
        for (int i = 0; i < n; ++i)
            key_queue_put(key_event{0x3920, 0, static_cast<uint32_t>(i + 1), 0});
    }
    std::string file_with_lines(const char *name, int lines) {
        std::ofstream out(dir / name);
        for (int i = 0; i < lines; ++i) out << (i ? "\n" : "") << "line " << i + 1;
        return (dir / name).string();
    }
    static uint32_t cursor_row() { return mark_at(cur_view()->cursor)->row; }
    std::filesystem::path dir;
};

TEST_F(Startup, LineWordWithoutAFileShowsTheMessageAndIsLost) {
    spaces(1);
    arg_word("#5", 0);
    ASSERT_EQ(boxes.header.size(), 1u);
    EXPECT_EQ(boxes.header[0].substr(0, 6), "Error:");
    EXPECT_EQ(boxes.header[0].substr(9, 6), "20   2");
    EXPECT_EQ(boxes.line1[0].substr(0, 40), "#<line> option given with no file loaded");
    EXPECT_FALSE(cur_view_exists());
}

TEST_F(Startup, LineWordMovesTheCursorOfTheFileNamedBefore) {
    std::string name = file_with_lines("ten.c", 10);
    arg_word(name.c_str(), 0);
    ASSERT_TRUE(cur_view_exists());
    const struct {
        const char *word;
        uint32_t row;
    } cases[] = {{"#5", 4}, {"#1", 0}, {"#99999", 9}, {"#0", 9}, {"#-3", 9}, {"#", 9}, {"# 7", 6}};
    for (const auto &c : cases) {
        arg_word("#1", 0);
        arg_word(c.word, 0);
        EXPECT_EQ(cursor_row(), c.row) << c.word;
    }
    EXPECT_TRUE(boxes.header.empty());
}

TEST_F(Startup, BadOptionsShowTheWholeWord) {
    spaces(3);
    arg_word("-x", 0);
    arg_word("-", 0);
    arg_word("-E", 0);  // letters are case-sensitive
    ASSERT_EQ(boxes.header.size(), 3u);
    EXPECT_EQ(boxes.line1[0].substr(0, 17), "bad option switch");
    // The trailing space shows the box holds exactly the word and nothing more.
    EXPECT_EQ(boxes.text[0].substr(0, 3), "-x ");
    EXPECT_EQ(boxes.text[1].substr(0, 2), "- ");
    EXPECT_EQ(boxes.text[2].substr(0, 3), "-E ");
}

TEST_F(Startup, ExtensionOptionKeepsThreeCharacters) {
    const struct {
        const char *word;
        char ext[4];
    } cases[] = {
        {"-eTXT", {'T', 'X', 'T', 0}}, {"-eABCDEF", {'A', 'B', 'C', 0}}, {"-eh", {'h', 0, 0, 0}}};
    for (const auto &c : cases) {
        arg_word(c.word, 0);
        EXPECT_EQ(std::string(settings.def_ext, 4), std::string(c.ext, 4)) << c.word;
    }
}

TEST_F(Startup, EnvironmentWordsRunInPlaceAndTheirDepthIsBounded) {
    // Leading, trailing and repeated spaces between words are skipped.
    setenv("TOV_TEST_WORDS", "  -eTXT   -PX  ", 1);
    arg_word("&TOV_TEST_WORDS", 0);
    EXPECT_STREQ(settings.def_ext, "TXT");
    EXPECT_STREQ(app().help_base, "X");
    arg_word("&TOV_TEST_UNSET_VARIABLE", 0);  // a missing variable does nothing
    // A variable that names itself: each level shows one bad option, up to the depth bound.
    setenv("TOV_TEST_LOOP", "&TOV_TEST_LOOP -q", 1);
    // Two more answers than the bound allows, so an unbounded loop would log more than
    // ARG_MAX_DEPTH boxes.
    spaces(ARG_MAX_DEPTH + 2);
    arg_word("&TOV_TEST_LOOP", 0);
    EXPECT_EQ(boxes.header.size(), static_cast<size_t>(ARG_MAX_DEPTH));
}

TEST_F(Startup, SettingsOptionsLowerCaseOnlyUntilOneLoaded) {
    std::string a = (dir / "A.INI").string(), b = (dir / "B.INI").string();
    // Size 4 holds three characters and the terminator.
    std::snprintf(settings.def_ext, 4, "AAA");
    ASSERT_EQ(settings_save(a.c_str()), 1);
    std::snprintf(settings.def_ext, 4, "BBB");
    ASSERT_EQ(settings_save(b.c_str()), 1);
    settings_reset();
    spaces(1);
    arg_word(("-g" + (dir / "missing.ini").string()).c_str(), 0);
    EXPECT_EQ(app().settings_loaded, 0);
    // A file the user named that cannot be read is said so (the end-to-end test reads the name
    // and the reason on the box).
    ASSERT_EQ(boxes.line1.size(), 1u);
    EXPECT_EQ(boxes.line1[0].substr(0, 23), "Unable to load settings");
    arg_word(("-g" + a).c_str(), 0);
    EXPECT_EQ(app().settings_loaded, 1);
    // Lower-case -g is ignored once a file has loaded, so def_ext stays "AAA"; upper-case -G below
    // loads anyway.
    arg_word(("-g" + b).c_str(), 0);
    EXPECT_STREQ(settings.def_ext, "AAA");
    arg_word(("-G" + b).c_str(), 0);
    EXPECT_STREQ(settings.def_ext, "BBB");
}

TEST_F(Startup, AFileNamedTwiceIsOpenedOnce) {
    std::string name = file_with_lines("twice.c", 3);
    arg_word(name.c_str(), 0);
    arg_word(name.c_str(), 0);
    EXPECT_EQ(views().open_count, 1);
}

TEST_F(Startup, QuitCheckPassesWithNothingChanged) {
    EXPECT_EQ(quit_check(), 1);
    std::string name = file_with_lines("one.c", 1);
    arg_word(name.c_str(), 0);
    EXPECT_EQ(quit_check(), 1);
    EXPECT_TRUE(boxes.header.empty());
}

TEST(HelpName, DerivedFromTheProgramPath) {
    const struct {
        const char *base;
        const char *help;
    } cases[] = {{"/usr/bin/tov", "/usr/bin/tov.hlp"},
                 {"/X/Y.EXE", "/X/y.hlp"},
                 {"/opt/tov.d/ed", "/opt/tov.d/ed.hlp"},
                 {"tov", "tov.hlp"}};
    for (const auto &c : cases) {
        char out[PATH_BUF];
        help_derive(c.base, out);
        EXPECT_STREQ(out, c.help) << c.base;
    }
}

}  // namespace

// The help viewer in the whole editor: F1 on the main view's context, pages and their caption,
// links, the history, help on help, a window larger than the screen, and the messages of a
// missing subject, a truncated file and a corrupted one. The help files are compiled from small
// sources for each case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/keymap.h"
#include "base/help_context.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "help/help.h"
#include "help/help_compile.h"
#include "screen/screen.h"
#include "tests/screen/harness.h"

namespace {

constexpr uint16_t F1 = 0x3B00, PGDN = 0x5100, PGUP = 0x4900, ENTER = 0x1C0D, BS = 0x0E08,
                   RIGHT = 0x4D00, ESC = 0x011B, SPACE = 0x3920;
// The "Help" colours: link C 0x71, current link D 0x1F.
constexpr int LINK = 0x71, CURRENT_LINK = 0x1F;

class HelpViewer : public ::testing::Test {
  protected:
    editor_run ed;
    std::string path;

    // Compiles `source` into this test's help file; answers its bytes.
    std::vector<uint8_t> compile(const std::string &source) {
        help_compile_result r = help_compile(source, "test.txt");
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
        return r.bytes;
    }
    void write(const std::vector<uint8_t> &b) {
        path = ::testing::TempDir() + "tov_help_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(getpid()) + ".hlp";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Starts the editor with the help file setting naming this test's file.
    void start(int rows = 25, int cols = 80) {
        ed.start({}, rows, cols);
        ed.wait_idle();
        std::snprintf(settings.help_file, sizeof settings.help_file, "%s", path.c_str());
    }
    void keys(std::initializer_list<uint16_t> list, int times = 1) {
        for (int i = 0; i < times; i++)
            for (uint16_t k : list) ed.key(k);
        ed.wait_idle();
    }
    bool shows(const std::string &text) const { return ed.shows(text); }
    void TearDown() override {
        ed.finish();
        if (!path.empty()) std::remove(path.c_str());
    }
};

TEST_F(HelpViewer, PagesBeyondNineAndSixteenAndTheirCaption) {
    std::string src = ".topic a 20\n.context 1 1\n.title A\n";
    for (int p = 1; p <= 16; p++)
        src += (p > 1 ? ".page\n" : "") + std::string("page ") + std::to_string(p) + "\n";
    std::vector<uint8_t> b = compile(src);
    ASSERT_EQ(b[8 + 4], 16);
    b[8 + 4] = 18;  // the topic claims 18 pages; only 16 can be shown
    write(b);
    start();
    // Width 20, one line: the window is 3 x 22 at row 11, column 29.
    keys({F1});
    EXPECT_EQ(ed.row(12).substr(30, 6), "page 1");
    EXPECT_EQ(ed.row(11).substr(46, 3), "1/B");
    EXPECT_EQ(ed.row(13).substr(46, 4), "PgDn");
    keys({PGDN});
    EXPECT_EQ(ed.row(13).substr(41, 9), "PgUp/PgDn");
    keys({PGDN}, 8);
    EXPECT_EQ(ed.row(12).substr(30, 7), "page 10");
    EXPECT_EQ(ed.row(11).substr(46, 3), ":/B");  // the character after "9"
    keys({PGDN}, 10);
    EXPECT_EQ(ed.row(12).substr(30, 7), "page 16");
    EXPECT_EQ(ed.row(11).substr(46, 3), "@/B");
    EXPECT_EQ(ed.row(13).substr(41, 9), std::string(5, '\xC4') + "PgUp");
    keys({PGUP});
    EXPECT_EQ(ed.row(12).substr(30, 7), "page 15");
    keys({ESC});
    EXPECT_FALSE(shows("page 15"));
}

TEST_F(HelpViewer, BackspaceReturnsToThePageAndLinkItLeft) {
    write(
        compile(".topic a 20\n.context 1 1\n.title Alpha\nfirst page\n.page\n"
                "[one|b] [two|c]\nsecond page\n"
                ".topic b 20\n.title Beta\nb text\n.topic c 20\n.title Gamma\nc text\n"));
    start();
    // Width 20, two lines: 4 x 22 at row 10, column 29; text from row 11, column 30.
    keys({F1, PGDN, RIGHT});
    EXPECT_EQ(ed.cell(11, 30) >> 8, LINK);
    EXPECT_EQ(ed.cell(11, 34) >> 8, CURRENT_LINK);
    keys({ENTER});
    EXPECT_TRUE(shows("Gamma"));
    EXPECT_EQ(ed.row(12).substr(30, 6), "c text");  // one line: 3 rows from row 11
    keys({BS});
    EXPECT_TRUE(shows("Alpha"));
    EXPECT_EQ(ed.row(10).substr(46, 3), "2/2");
    EXPECT_EQ(ed.row(12).substr(30, 11), "second page");
    EXPECT_EQ(ed.cell(11, 34) >> 8, CURRENT_LINK);
    EXPECT_EQ(ed.cell(11, 30) >> 8, LINK);
    keys({BS});  // the history is empty now: nothing changes
    EXPECT_TRUE(shows("Alpha"));
}

TEST_F(HelpViewer, ThirtyOneLinksThenThirtyBackspaces) {
    std::string src;
    for (int i = 0; i <= 31; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", i);
        src += ".topic t" + std::string(name) + " 20\n.title topic " + name + "\n";
        if (i == 0) src += ".context 1 1\n";
        if (i < 31) {
            char next[16];
            std::snprintf(next, sizeof next, "%02d", i + 1);
            src += "[next|t" + std::string(next) + "]\n";
        } else {
            src += "the end\n";
        }
    }
    write(compile(src));
    start();
    keys({F1});
    keys({ENTER}, 31);
    EXPECT_TRUE(shows("topic 31"));
    keys({BS}, 30);
    EXPECT_TRUE(shows("topic 01"));
    keys({BS});  // the oldest step was dropped to keep 30
    EXPECT_TRUE(shows("topic 01"));
}

TEST_F(HelpViewer, AWindowLargerThanTheScreenStartsAtItsCorner) {
    std::string src = ".topic a 100\n.context 1 1\n";
    for (int i = 0; i < 30; i++) src += "L" + std::to_string(i) + "\n";
    write(compile(src));
    start();
    keys({F1});
    EXPECT_EQ(ed.cell(0, 0) & 0xFF, 0xDA);  // the help window's single corner, not the view's
    EXPECT_EQ(ed.row(1).substr(0, 4), "\xB3L0 ");
    EXPECT_EQ(ed.row(24).substr(1, 3), "L23");
}

TEST_F(HelpViewer, HelpOnHelpAndF1OnItself) {
    write(
        compile(".topic i 20\n.context 1 1\n.title Index\nindex text\n"
                ".topic h 20\n.context 255 0\n.title On help\nh page 1\n.page\nh page 2\n"));
    start();
    keys({F1});
    EXPECT_TRUE(shows("Index"));
    keys({F1});
    EXPECT_TRUE(shows("On help"));
    keys({PGDN, F1});  // F1 on help on help stays on its page
    EXPECT_TRUE(shows("h page 2"));
    EXPECT_TRUE(shows("2/2"));
    keys({BS});
    EXPECT_TRUE(shows("index text"));
    keys({BS});
    EXPECT_TRUE(shows("index text"));
}

// F1 on the open menu bar explains the bar, F1 in a message box explains message boxes; neither
// falls back to the index under them.
TEST_F(HelpViewer, F1OnTheMenuBarAndInAMessageBoxGivesTheirTopics) {
    write(
        compile(".topic i 20\n.context 1 1\n.title Index\nindex text\n"
                ".topic b 20\n.context 10 1\n.title Bar\nbar text\n"
                ".topic m 20\n.context 10 2\n.title Box\nbox text\n"));
    start();
    keys({ESC, F1});
    EXPECT_TRUE(shows("bar text"));
    EXPECT_FALSE(shows("index text"));
    keys({ESC});
    EXPECT_FALSE(shows("bar text"));
    EXPECT_TRUE(shows("Options")) << "the bar is still open";
    keys({ESC});
    ed.keys("<C-g>99<Enter>");  // past the last line: refused in a box
    ed.wait_idle();
    ASSERT_TRUE(shows("Number out of range."));
    keys({F1});
    EXPECT_TRUE(shows("box text"));
    keys({ESC});
    EXPECT_TRUE(shows("Number out of range.")) << "the box still waits for its answer";
    keys({ESC});
    EXPECT_FALSE(shows("Number out of range."));
    keys({F1});
    EXPECT_TRUE(shows("index text")) << "the view's own help again";
    keys({ESC});
}

TEST_F(HelpViewer, MessagesOfAMissingHelpOnHelpAndAMissingSubject) {
    write(compile(".topic i 20\n.context 1 1\n.title Index\nindex text\n"));
    start();
    keys({F1, F1});
    EXPECT_TRUE(shows("No help on help availiable"));
    keys({SPACE});
    EXPECT_FALSE(shows("No help on help"));
    EXPECT_TRUE(shows("index text"));
    keys({ESC});
    write(compile(".topic i 20\n.context 1 2\nindex text\n"));
    keys({F1});
    EXPECT_TRUE(shows("Subject not found in help file"));
    keys({ESC});
    EXPECT_FALSE(shows("Subject not found"));
}

TEST_F(HelpViewer, TruncatedAndCorruptedFilesGiveTheirMessages) {
    std::vector<uint8_t> good = compile(".topic i 20\n.context 1 1\n.title Index\nindex text\n");
    write(std::vector<uint8_t>(good.begin(), good.end() - 4));
    start();
    keys({F1});
    EXPECT_TRUE(shows("Error reading from help file"));
    keys({ESC});
    EXPECT_FALSE(shows("Error reading"));
    EXPECT_FALSE(shows("Index"));
    std::vector<uint8_t> bad = good;
    bad[8] ^= 1;  // the topic's self number
    write(bad);
    keys({F1});
    EXPECT_TRUE(shows("Corrupted help file"));
    keys({ESC});
    EXPECT_FALSE(shows("Corrupted"));
}

uint16_t seen_keys[8];
int seen_count;
uint16_t counting_hook(uint16_t key) {
    if (seen_count < 8) seen_keys[seen_count++] = key;
    return 7;
}

TEST(HelpHook, SectionZeroDropsTheKeyAndOtherKeysPassOn) {
    key_queue_reset();
    help_reset();
    seen_count = 0;
    key_queue().key_hook = counting_hook;
    help_install(F1);
    help_install(F1);  // a second install keeps the first previous hook
    const help_context none = {0, 5, -1, -1};
    EXPECT_EQ(help_context_set(&none), nullptr);
    EXPECT_EQ(key_queue().key_hook(F1), 0);
    EXPECT_EQ(seen_count, 0);
    EXPECT_EQ(key_queue().key_hook(0x1E61), 7);
    ASSERT_EQ(seen_count, 1);
    EXPECT_EQ(seen_keys[0], 0x1E61);
    help_install(0);
    EXPECT_EQ(key_queue().key_hook, counting_hook);
    key_queue_reset();
    help_reset();
}

// The shipped help's list of file keys under each preset: the keys in force in the key column,
// highlighted over their whole length, and the descriptions still in their column.
TEST(HelpKeyLists, TheFilesPageShowsTheKeysInForce) {
    struct {
        const char *preset;
        const char *save, *save_all;
    } cases[] = {
        {"classic", "Alt-S               save the current file",
         "Ctrl-S              save every changed file"},
        {"common", "Alt-S, Ctrl-S       save the current file",
         "Alt-L               save every changed file"},
    };
    for (const auto &c : cases) {
        editor_run ed;
        ed.start({});
        ed.wait_idle();
        std::snprintf(settings.help_file, sizeof settings.help_file, "%s", TOV_HELP_FILE);
        ASSERT_EQ(keymap_preset(c.preset), 1);
        // F1 on the index; its fifth link is "Files and views".
        for (uint16_t k : {F1, RIGHT, RIGHT, RIGHT, RIGHT, ENTER}) ed.key(k);
        ed.wait_idle();
        ASSERT_TRUE(ed.shows("Files and views")) << c.preset;
        int r = ed.find_row("save the current file");
        ASSERT_GE(r, 0) << c.preset;
        int col = static_cast<int>(ed.row(r).find(c.save));
        EXPECT_GE(col, 0) << c.preset << ": " << ed.row(r);
        EXPECT_NE(ed.row(r + 1).find(c.save_all), std::string::npos) << ed.row(r + 1);
        // The key column is highlighted up to the key's end and no further.
        int key_len = static_cast<int>(std::string(c.save).find("  "));
        EXPECT_EQ(ed.cell(r, col + key_len - 1) >> 8, colour_attr(SLOT_HELP, ROLE_B)) << c.preset;
        EXPECT_EQ(ed.cell(r, col + key_len) >> 8, colour_attr(SLOT_HELP, ROLE_A)) << c.preset;
        ed.key(ESC);
        ed.wait_idle();
        EXPECT_FALSE(ed.shows("Files and views"));
        ed.finish();
    }
}

}  // namespace

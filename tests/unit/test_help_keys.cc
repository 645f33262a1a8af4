// Key highlights on help pages: the keys in force take the highlight's place and the row is laid
// out again (columns after a wide gap stay, highlights and links move with their text), and the
// shipped help shows exactly its classic text under the classic map.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/key_table.h"
#include "app/keymap.h"
#include "app/reset.h"
#include "help/help_compile.h"
#include "help/help_file.h"
#include "help/help_keys.h"

namespace {

// Names of different lengths, so a test sees both a longer and a shorter key.
std::string test_namer(const std::string &name) {
    if (name == "long") return "Alt-S, Ctrl-S";
    if (name == "short") return "F2";
    if (name == "none") return "no key";
    return name;
}

// A one-page topic compiled from `text` and read back as the viewer gets it. Without contexts
// the index is only its closing entry, so the topic starts at byte 4: topic number 1.
help_page page_of(const std::string &text) {
    help_compile_result r = help_compile(".topic a 60\n" + text, "t");
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
    help_source src{r.bytes, 0};
    help_topic t;
    help_page page;
    EXPECT_EQ(help_topic_open(src, 1, &t), HELP_OK);
    EXPECT_EQ(help_page_read(src, t.page0, t.height, &page), HELP_OK);
    return page;
}

struct layout_case {
    const char *source;
    const char *shown;
    std::vector<int> mark_cols;  // every highlight's column after the fill, in order
    std::vector<int> link_cols;
};

TEST(HelpKeys, KeysTakeTheirPlaceAndTheColumnsAfterAWideGapStay) {
    const layout_case cases[] = {
        // Longer and shorter keys: the text after the gap keeps column 20, its column in the
        // source when the sign, which is never shown, is not counted.
        {"{=long}              save", "Alt-S, Ctrl-S       save", {0}, {}},
        {"{=short}             the [Print menu|a]",
         "F2                  the Print menu",
         {0},
         {24}},
        // Two keys before one gap: the first moves the second, the gap still ends at 20.
        {"{=long}, {=short}     save {x}", "Alt-S, Ctrl-S, F2   save {x}", {0, 15, 25}, {}},
        // A key longer than its gap leaves two blanks and moves the rest of the row; one blank
        // does not align.
        {"{=long} x", "Alt-S, Ctrl-S x", {0}, {}},
        {"{=long}  go [link|a]", "Alt-S, Ctrl-S  go link", {0}, {18}},
        {"{=none}   go [link|a]", "no key   go link", {0}, {12}},
        // In running text the rest of the row moves with the key; nothing aligns it.
        {"up (also {=short}, {=long}) {z}", "up (also F2, Alt-S, Ctrl-S) {z}", {9, 13, 28}, {}},
        // A highlight without the sign and a lone sign stay as they are.
        {"{plain}  {=}", "plain    =", {0, 9}, {}},
    };
    for (const layout_case &c : cases) {
        help_page page = page_of(c.source);
        help_keys_fill(&page, test_namer);
        // {x} and {z} in a source show as highlighted x and z.
        std::string want = c.shown;
        for (const char *brace : {"{x}", "{z}"}) {
            size_t at = want.find(brace);
            if (at != std::string::npos) want.replace(at, 3, std::string(1, brace[1]));
        }
        EXPECT_EQ(page.lines[0], want) << c.source;
        std::vector<int> marks, links;
        for (const help_mark &m : page.marks) marks.push_back(m.col);
        for (const help_link &l : page.links) links.push_back(l.col);
        EXPECT_EQ(marks, c.mark_cols) << c.source;
        EXPECT_EQ(links, c.link_cols) << c.source;
        if (page.lines[0].rfind("Alt-S, Ctrl-S", 0) == 0) {
            EXPECT_EQ(page.marks[0].len, 13) << c.source;
        }
    }
}

TEST(HelpKeys, WithoutANamerTheSignGoesAndTheSourceTextShows) {
    help_page page = page_of("{=Alt-S}             save\n");
    help_keys_fill(&page, nullptr);
    EXPECT_EQ(page.lines[0], "Alt-S               save");
    EXPECT_EQ(page.marks[0].len, 5);
}

TEST(HelpKeys, TheSignTakesNoCellOfTheWidth) {
    std::string ten(10, 'x');
    EXPECT_TRUE(help_compile(".topic a 12\n{=F2} " + ten.substr(0, 9) + "\n", "t").errors.empty());
    EXPECT_FALSE(help_compile(".topic a 12\n{=F2} " + ten + "\n", "t").errors.empty());
}

std::string shipped_source() {
    std::ifstream in(TOV_HELP_SOURCE);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every page of the shipped help: `visit` gets each page as read from the file.
template <class F>
void each_shipped_page(F visit) {
    help_compile_result r = help_compile(shipped_source(), "tov_help.txt");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    help_source src{r.bytes, 0};
    size_t at = 0;
    while (help_seek(src, at) && src.pos + 4 <= src.bytes.size()) {
        uint8_t entry[4];
        help_read(src, entry, 4);
        at += 4;
        if (!entry[0] && !entry[1] && !entry[2] && !entry[3]) break;
    }
    help_topic t;
    while (at < r.bytes.size() &&
           help_topic_open(src, static_cast<uint16_t>(at / 4), &t) == HELP_OK) {
        size_t pos = t.page0;
        for (int p = 0; p < t.pages; p++) {
            help_page page;
            ASSERT_EQ(help_page_read(src, pos, t.height, &page), HELP_OK);
            pos = src.pos;
            visit(page);
        }
        at = (pos + 3) & ~size_t{3};
    }
}

class ShippedHelpKeys : public ::testing::Test {
  protected:
    void SetUp() override { tov_reset_all(); }
};

// What a help page shows for a key or command it names, under each map.
TEST_F(ShippedHelpKeys, KeysAndCommandsNameTheKeysInForce) {
    struct {
        const char *map, *name, *shown;
    } cases[] = {
        {"", "Ctrl-S", "Ctrl-S"},
        {"", "file-save", "Alt-S"},
        {"", "Enter", "Enter"},  // no command behind it: as written
        {"", "no-such-thing", "no-such-thing"},
        {"preset common\n", "Alt-S", "Alt-S, Ctrl-S"},
        {"preset common\n", "Ctrl-S", "Alt-L"},  // save all moved
        {"preset common\n", "file-save", "Alt-S, Ctrl-S"},
        {"preset common\n", "Ctrl-Q", "Up"},  // cursor up kept only its arrow
        {"Alt-D = none\n", "Alt-D", "no key"},
        {"Alt-D = none\n", "show-os-screen", "no key"},
        {"F9 = show-os-screen\nAlt-D = none\n", "Alt-D", "F9"},
    };
    for (const auto &c : cases) {
        keymap_reset();
        ASSERT_EQ(keymap_apply(c.map, "keys"), 0) << c.map;
        EXPECT_EQ(keymap_help_keys(c.name), c.shown) << c.map << c.name;
    }
}

// Under the classic map every page shows as the help text writes it; under common the key
// lists show the keys that moved.
TEST_F(ShippedHelpKeys, ClassicShowsTheTextAsWrittenAndCommonTheKeysInForce) {
    int keys = 0, changed = 0;
    bool save_row = false;
    each_shipped_page([&](const help_page &read) {
        for (const help_mark &m : read.marks) {
            const std::string &line = read.lines[static_cast<size_t>(m.row)];
            if (line[static_cast<size_t>(m.col)] != HELP_KEY_SIGN) continue;
            keys++;
            // Every key the help names runs a command in the classic map, or is one.
            std::string name = line.substr(static_cast<size_t>(m.col) + 1, m.len - 1);
            int row = key_row_by_name(name);
            EXPECT_TRUE(command_find(name.c_str()) >= 0 ||
                        (row >= 0 && key_table_command(row) >= 0))
                << name << " in \"" << line << "\"";
        }
        help_page as_written = read, classic = read;
        help_keys_fill(&as_written, nullptr);
        help_keys_fill(&classic, keymap_help_keys);
        EXPECT_EQ(classic.lines, as_written.lines) << read.title;
        ASSERT_EQ(keymap_preset("common"), 1);
        help_page common = read;
        help_keys_fill(&common, keymap_help_keys);
        keymap_preset("classic");
        if (common.lines != as_written.lines) changed++;
        for (const std::string &l : common.lines)
            if (l.rfind("Alt-S, Ctrl-S       save the current file", 0) == 0) save_row = true;
    });
    EXPECT_GT(keys, 40);
    EXPECT_GE(changed, 3);  // moving, editing, files
    EXPECT_TRUE(save_row);
}

}  // namespace

// The command list and what is built from it: every command has a way in (a built-in key, a
// menu item or a preset key), every key row and menu item names a command of the list, and the
// help can show every command.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/command_prompt.h"
#include "app/commands.h"
#include "app/key_table.h"
#include "app/keymap.h"
#include "app/menu_actions.h"
#include "app/reset.h"
#include "base/key_queue.h"

namespace {

constexpr uint16_t CTRL = 0x0104;

std::string help_source() {
    std::ifstream in(TOV_HELP_SOURCE);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Commands : public ::testing::Test {
  protected:
    void SetUp() override { tov_reset_all(); }
};

TEST_F(Commands, NamesAreStableWordsAndEachHasItsHelp) {
    std::string help = help_source();
    ASSERT_FALSE(help.empty());
    std::set<std::string> seen;
    for (int i = 0; i < command_count(); i++) {
        const command_def &d = commands()[i];
        std::string name = d.name;
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        // The key table's name field holds 20 characters.
        EXPECT_LE(name.size(), 20u) << name;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos) << name;
        EXPECT_NE(d.run, nullptr) << name;
        EXPECT_NE(d.description[0], '\0') << name;
        EXPECT_NE(help.find(std::string(".topic ") + d.help_topic + " "), std::string::npos)
            << name << ": no help topic " << d.help_topic;
        EXPECT_EQ(command_find(d.name), i);
    }
    EXPECT_EQ(command_find("no-such-command"), -1);
}

// Every command has a way in, and every way in names a command of the list.
TEST_F(Commands, EveryCommandIsReachableAndEveryKeyAndItemNamesOne) {
    std::set<int> reached;
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        const key_binding &b = key_table[r];
        if (!b.command_name[0]) {
            EXPECT_EQ(b.command, nullptr) << "row " << r;
            continue;
        }
        int c = command_find(b.command_name);
        ASSERT_GE(c, 0) << b.key_name << " names " << b.command_name;
        EXPECT_EQ(b.command, commands()[c].run) << b.key_name;
        reached.insert(c);
    }
    for (int bar = 0; bar < BAR_ITEMS; bar++) {
        ASSERT_GT(menu_item_count(bar), 0) << "bar item " << bar;
        for (int i = 0; i < menu_item_count(bar); i++) {
            const char *name = menu_item_command(bar, i);
            ASSERT_NE(name, nullptr) << bar << "/" << i;
            int c = command_find(name);
            EXPECT_GE(c, 0) << "menu " << bar << " item " << i << " names " << name;
            reached.insert(c);
        }
    }
    ASSERT_EQ(keymap_preset("common"), 1);
    for (int r = 0; r < KEY_TABLE_ROWS; r++)
        if (keymap_command(r) >= 0) reached.insert(keymap_command(r));
    for (int c = 0; c < command_count(); c++)
        EXPECT_TRUE(reached.count(c)) << commands()[c].name << " has no key nor menu item";
}

// The dispatcher runs what the map in force binds: each built-in row is reached by its own key
// word through the row rule.
TEST_F(Commands, EachRowIsReachedByItsKey) {
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        uint16_t word, shift = 0;
        if (r < 117) {
            word = static_cast<uint16_t>((r + 16) << 8);
        } else if (r < 143) {
            word = static_cast<uint16_t>(key_table[r].scan << 8 | (r - 116));
            shift = CTRL;
        } else if (r < 147) {
            word = static_cast<uint16_t>(key_table[r].scan << 8);
        } else {
            continue;
        }
        EXPECT_EQ(key_row(word, shift), r);
        EXPECT_EQ(keymap_command(r), command_find(key_table[r].command_name)) << r;
    }
}

// The common preset moves what it displaces: a command with a built-in key keeps a key.
TEST_F(Commands, CommonPresetKeepsEveryClassicCommandOnSomeKey) {
    std::set<int> classic;
    for (int r = 0; r < KEY_TABLE_ROWS; r++)
        if (keymap_command(r) >= 0) classic.insert(keymap_command(r));
    ASSERT_EQ(keymap_preset("common"), 1);
    for (int c : classic) EXPECT_NE(keymap_keys_of(c), "") << commands()[c].name;
    struct {
        const char *key, *command;
    } expect[] = {
        {"Ctrl-S", "file-save"},        {"Ctrl-Z", "undo"},      {"Ctrl-Y", "redo"},
        {"Ctrl-C", "block-copy"},       {"Ctrl-X", "block-cut"}, {"Ctrl-V", "block-paste"},
        {"Ctrl-F", "search-find"},      {"Ctrl-G", "goto-line"}, {"Ctrl-Q", "quit"},
        {"Ctrl-A", "block-select-all"}, {"Alt-S", "file-save"},
    };
    for (const auto &e : expect)
        EXPECT_EQ(keymap_command(key_row_by_name(e.key)), command_find(e.command)) << e.key;
    EXPECT_EQ(keymap_help_key(), 0x3B00);
}

// Quit from whichever key the map gives it runs the armed second call and ends the run.
TEST_F(Commands, QuitRebound) {
    EXPECT_EQ(keymap_command(key_row(0x1011, CTRL)), command_find("cursor-up"));
    ASSERT_EQ(keymap_preset("common"), 1);
    EXPECT_EQ(dispatch_key(key_event{0x1011, CTRL, 1, 1}), DISPATCH_QUIT);
    EXPECT_EQ(dispatch_key(key_event{0x2D00, 0x0208, 1, 1}), DISPATCH_QUIT);  // Alt-X still
}

TEST_F(Commands, PromptCompletesByPrefix) {
    EXPECT_EQ(command_complete("blo"), "block-");
    EXPECT_EQ(command_complete("block-co"), "block-copy");
    EXPECT_EQ(command_complete("zzz"), "zzz");
    for (int c : command_matches("search-"))
        EXPECT_EQ(std::string(commands()[c].name).rfind("search-", 0), 0u);
    EXPECT_EQ(command_matches("").size(), static_cast<size_t>(command_count()));
    EXPECT_NE(command_line(command_find("block-copy")).find("Alt-C"), std::string::npos);
}

// The "All commands" topic has a made page per height - 1 commands; a command beyond the last
// page would be missing from the help.
TEST_F(Commands, AllCommandsTopicHasRoomForEveryCommand) {
    std::string help = help_source();
    size_t at = help.find(".topic commands ");
    ASSERT_NE(at, std::string::npos);
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(help.c_str() + at, ".topic commands %d %d", &width, &height), 2);
    int pages = 0;
    for (size_t p = help.find("\n@commands ", at); p != std::string::npos;
         p = help.find("\n@commands ", p + 1))
        pages++;
    EXPECT_GE(pages * (height - 1), command_count());
}

}  // namespace

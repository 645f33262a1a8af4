// Every help context the editor sets answers with a topic of the built help file, and every
// topic of that file reads whole: its pages and the targets of its links.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/key_table.h"
#include "base/help_contexts.h"
#include "help/help_file.h"

namespace {

help_source built_file() {
    std::ifstream in(TOV_HELP_FILE, std::ios::binary);
    help_source src;
    src.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return src;
}

// Reads the topic and all its pages; answers the link targets it found.
std::set<uint16_t> read_topic(help_source &src, uint16_t number) {
    std::set<uint16_t> targets;
    help_topic t;
    EXPECT_EQ(help_topic_open(src, number, &t), HELP_OK) << "topic " << number;
    EXPECT_GE(t.pages, 1);
    EXPECT_LE(t.pages, 16);
    EXPECT_LE(t.height + 2, 25) << "topic " << number << " is higher than a 25-row screen";
    size_t at = t.page0;
    for (int p = 0; p < t.pages; p++) {
        help_page page;
        EXPECT_EQ(help_page_read(src, at, t.height, &page), HELP_OK);
        for (const help_link &l : page.links) targets.insert(l.target);
        at = src.pos;
    }
    return targets;
}

TEST(HelpContexts, EveryContextTheEditorSetsHasATopic) {
    help_source src = built_file();
    ASSERT_GT(src.bytes.size(), 100u) << "the built help file " << TOV_HELP_FILE;
    std::set<uint16_t> seen, links;
    for (int i = 0; i < help_context_use_count; i++) {
        const help_context_use &u = help_context_uses[i];
        for (int t = u.first_topic; t < u.first_topic + u.count; t++) {
            uint16_t number = 0;
            EXPECT_EQ(help_lookup(src, u.section, t, &number), HELP_OK)
                << "no help for " << u.where << ": section " << u.section << " topic " << t;
            if (number && seen.insert(number).second) {
                std::set<uint16_t> l = read_topic(src, number);
                links.insert(l.begin(), l.end());
            }
        }
    }
    for (uint16_t target : links)
        if (!seen.count(target)) read_topic(src, target);
}

TEST(HelpContexts, TheMainViewAndHelpOnHelpAreDistinctTopics) {
    help_source src = built_file();
    uint16_t index = 0, on_help = 0;
    ASSERT_EQ(help_lookup(src, 1, 1, &index), HELP_OK);
    ASSERT_EQ(help_lookup(src, 255, 0, &on_help), HELP_OK);
    EXPECT_NE(index, on_help);
}

}  // namespace

namespace {

// The name a user reads for a key of the key table: "AltQ" is "Alt-Q", "sF2" "Shift-F2",
// "cPGDN" "Ctrl-PgDn", "HOME" "Home".
std::string readable_key(const std::string &name) {
    static const std::map<std::string, std::string> words = {
        {"HOME", "Home"},   {"END", "End"},   {"UP", "Up"},     {"DOWN", "Down"}, {"LEFT", "Left"},
        {"RIGHT", "Right"}, {"PGUP", "PgUp"}, {"PGDN", "PgDn"}, {"INS", "Ins"},   {"DEL", "Del"}};
    std::string prefix, rest = name;
    if (rest.rfind("Alt", 0) == 0)
        prefix = "Alt-", rest = rest.substr(3);
    else if (rest.size() > 1 && rest[0] == 's')
        prefix = "Shift-", rest = rest.substr(1);
    else if (rest.size() > 1 && rest[0] == 'c')
        prefix = "Ctrl-", rest = rest.substr(1);
    auto w = words.find(rest);
    return prefix + (w == words.end() ? rest : w->second);
}

TEST(HelpContexts, EveryKeyWithACommandIsExplained) {
    std::ifstream in(TOV_HELP_SOURCE);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    for (const key_binding &k : key_table) {
        if (!k.command_name[0]) continue;
        std::string key = readable_key(k.key_name);
        // {=KEY} is the same key, shown as the key map binds its command.
        bool named = text.find("{" + key + "}") != std::string::npos ||
                     text.find("{=" + key + "}") != std::string::npos;
        EXPECT_TRUE(named) << k.key_name << " (" << k.command_name << ") has no help as {" << key
                           << "}";
    }
}

}  // namespace

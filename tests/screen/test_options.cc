// The Options menu's dialogs on the memory console, run with scripted keys: every Editor item
// changing its setting and showing the new value, the View list acting on the current view only,
// the Colors list storing and copying colour sets, Esc at each level, the colour editor's
// Restore and the picker's keys.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/menu_actions.h"
#include "base/colours.h"
#include "settings/options.h"
#include "tests/screen/view_fixture.h"

namespace {

constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, DOWN = 0x5000, RIGHT = 0x4D00, END = 0x4F00,
                   F2 = 0x3C00;

// Every screen shown while a key was being read, as text.
std::vector<std::string> screens;
uint16_t record_screen(uint16_t key) {
    std::string s;
    for (int r = 0; r < video.rows; r++) {
        for (int c = 0; c < video.cols; c++)
            s += static_cast<char>(video.lvb[r * video.cols + c] & 0xFF);
        s += "\n";
    }
    screens.push_back(s);
    return key;
}

class Options : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        screens.clear();
        key_queue().key_hook = record_screen;
    }
    void TearDown() override {
        key_queue().key_hook = nullptr;
        ViewFixture::TearDown();
    }
    void queue(std::initializer_list<uint16_t> ks) {
        for (uint16_t k : ks) key_queue_put(key_event{k, 0, ++time_, 1});
    }
    void queue_text(const std::string &text) {
        for (unsigned char c : text) key_queue_put(key_event{uint16_t(0x1000 | c), 0, ++time_, 1});
    }
    // The screen row (text) that holds `text` in the last recorded screen, "" if none.
    static std::string line_with(const std::string &text) {
        const std::string &s = screens.back();
        size_t at = s.find(text);
        if (at == std::string::npos) return "";
        size_t start = s.rfind('\n', at) + 1;
        return s.substr(start, s.find('\n', at) - start);
    }
    uint32_t time_ = 1000;
};

struct editor_case {
    const char *item;   // the item's name as the list shows it
    const char *typed;  // typed into its prompt (null: a switch)
    const char *shown;  // the item's text afterwards
    std::function<bool()> changed;
};

TEST_F(Options, EveryEditorItemChangesItsSettingAndShowsIt) {
    const settings_block &s = settings;
    const editor_case cases[] = {
        {"Insert mode", nullptr, "Insert mode    OFF", [&] { return !(s.view_flags & 1); }},
        {"Auto-indent", nullptr, "Auto-indent    OFF", [&] { return !(s.view_flags & 2); }},
        {"Use tabs", nullptr, "Use tabs       ON", [&] { return (s.view_flags & 8) != 0; }},
        {"Tab size", "8", "Tab size         8", [&] { return s.tab_size == 8; }},
        {"Expand tabs", nullptr, "Expand tabs    ON", [&] { return (s.file_flags & 4) != 0; }},
        {"Compress tabs", nullptr, "Compress tabs  ON", [&] { return (s.file_flags & 8) != 0; }},
        {"Write EOF", nullptr, "Write EOF      ON", [&] { return s.write_eof == 1; }},
        {"Backup files", nullptr, "Backup files   ON", [&] { return (s.file_flags & 1) != 0; }},
        {"Safe Save", nullptr, "Safe Save      OFF", [&] { return !(s.file_flags & 2); }},
        {"Def extension", "txt", "Def extension  txt",
         [&] { return std::strcmp(s.def_ext, "txt") == 0; }},
        {"Printer file", "lp.out", "Printer file",
         [&] { return std::strcmp(s.printer_file, "lp.out") == 0; }},
        {"Printer Setup Str",
         "\x1b"
         "E",
         "Printer Setup Str",
         [&] {
             return std::strcmp(s.printer_setup,
                                "\x1b"
                                "E") == 0;
         }},
        {"Old PageUp/Dn", nullptr, "Old PageUp/Dn  OFF", [&] { return s.old_page_keys == 0; }},
        {"Numlock ON ?", nullptr, "Numlock ON ?   ON",
         [&] { return s.numlock_on == 1 && key_queue().numlock_shown != 0; }},
        {"Quote Prefix", "#", "Quote Prefix   #  ",
         [&] { return std::strcmp(s.quote_prefix, "#") == 0; }},
    };
    int i = 0;
    for (const editor_case &c : cases) {
        SCOPED_TRACE(c.item);
        options().sel_editor = 0;
        for (int d = 0; d < i; d++) queue({DOWN});
        queue({ENTER});
        if (c.typed) {
            queue({F2});  // the prompt's field cleared: prompts without replace-first append
            queue_text(c.typed);
            queue({ENTER});
        }
        queue({ESC});
        options_editor();
        EXPECT_TRUE(c.changed());
        // The list shows the new value the next time it opens.
        queue({ESC});
        options_editor();
        EXPECT_EQ(line_with(c.item).substr(1, std::strlen(c.shown)), c.shown);
        EXPECT_EQ(key_queue().pending, 0);
        i++;
    }
}

TEST_F(Options, TabSizeAsksAgainUntilInRangeAndEscKeepsIt) {
    options().sel_editor = 3;
    queue({ENTER});
    queue_text("999");
    queue({ENTER, ESC, ESC});  // asked again: Esc leaves the value
    options_editor();
    EXPECT_EQ(settings.tab_size, 4);
    EXPECT_EQ(key_queue().pending, 0);
}

TEST_F(Options, ViewListChangesOnlyTheCurrentView) {
    view *other = open_view({"a"});
    view *v = open_view({"b"});
    const settings_block before = settings;
    queue({ENTER, DOWN, DOWN, DOWN, ENTER});
    queue_text("7");
    queue({ENTER, ESC});
    options_view();
    EXPECT_FALSE(v->flags & VIEW_INSERT);
    EXPECT_EQ(v->tab_size, 7);
    EXPECT_TRUE(other->flags & VIEW_INSERT);
    EXPECT_EQ(other->tab_size, 4);
    EXPECT_EQ(settings.view_flags, before.view_flags);
    EXPECT_EQ(settings.tab_size, before.tab_size);
    // The status line showed overwrite mode while the list was still open.
    settle();
    EXPECT_EQ(screen_row(24)[75], 'O');
}

TEST_F(Options, ThisViewStoresIntoTheViewsColourSetAndRepaints) {
    view *v = open_view({"text"});
    int set = v->colour_set;
    queue({ENTER, ENTER});  // "This view", "A:normal text"
    queue_text("4E");
    queue({ENTER, ESC, ESC});
    options_colors();
    EXPECT_EQ(v->colours[0], 0x4E);
    EXPECT_EQ(colour_table[set][0], 0x4E);
    EXPECT_EQ(screen_attr(2, 5), 0x4E) << "the view was repainted in its new text colour";
    // A view that takes the same set later shows the edited colour.
    for (int i = 0; i < 3; i++) open_view({"x"});
    EXPECT_EQ(open_view({"y"})->colours[0], 0x4E);
}

TEST_F(Options, GetDefaultCopiesASetIntoTheViewOnly) {
    view *v = open_view({"text"});
    uint8_t table[12][6];
    std::memcpy(table, colour_table, sizeof table);
    queue({END, ENTER, DOWN, ENTER, ESC});  // "Get default", "2:Color set 2"
    options_colors();
    EXPECT_EQ(std::memcmp(v->colours, colour_table[SLOT_VIEW2], 6), 0);
    EXPECT_EQ(std::memcmp(table, colour_table, sizeof table), 0);
    EXPECT_EQ(screen_attr(2, 5), colour_table[SLOT_VIEW2][0]);
}

TEST_F(Options, EscReturnsOneLevelAtATime) {
    open_view({"text"});
    // Options -> Colors -> View defaults -> set list; then Esc, Esc, Esc.
    queue({0x2E63, 0x2F76, ESC, ESC, ESC});
    menu_settings();
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_NE(screens[2].find("1:Color set 1"), std::string::npos);
    EXPECT_NE(screens[3].find("This view"), std::string::npos);
    EXPECT_EQ(screens[3].find("1:Color set 1"), std::string::npos);
    EXPECT_NE(screens[4].find("Editor"), std::string::npos) << "the Options list again";
    EXPECT_EQ(screens[4].find("This view"), std::string::npos);
    EXPECT_EQ(key_queue().pending, 0);
    // A dialog brings the Options list back too: Editor, Esc, then Esc leaves.
    screens.clear();
    queue({0x1265, ESC, ESC});
    menu_settings();
    EXPECT_NE(screens[1].find("Tab size"), std::string::npos);
    EXPECT_NE(screens[2].find("Colors"), std::string::npos);
    EXPECT_EQ(screens[2].find("Tab size"), std::string::npos);
}

TEST_F(Options, PickerKeys) {
    struct {
        uint8_t start;
        std::vector<uint16_t> keys;
        int answer;
        uint8_t result;
    } cases[] = {
        {0x07, {0x1031, 0x1045, ENTER}, 1, 0x1E},  // two digits
        {0x1E, {0x1034, ENTER}, 1, 0x4E},          // one digit: the high nibble
        {0x1E, {0x1037, RIGHT, ESC}, 0, 0x1E},     // cancelled: unchanged
        {0x0F, {RIGHT, 0x4800, ENTER}, 1, 0xF0},   // moves wrap
        {0x55, {0x4900, 0x4700, ENTER}, 1, 0x00},  // PgUp, Home
        {0x00, {0x5100, END, 0xE00D}, 1, 0xFF},    // PgDn, End, keypad Enter
    };
    for (const auto &c : cases) {
        uint8_t b = c.start;
        for (uint16_t k : c.keys) queue({k});
        EXPECT_EQ(colour_picker(&b), c.answer);
        EXPECT_EQ(b, c.result) << std::hex << int(c.start);
    }
    EXPECT_EQ(key_queue().pending, 0);
}

TEST_F(Options, ColourEditorKeepsChangesAndRestoreBringsBackTheOpeningOnes) {
    uint8_t roles[6] = {0x1E, 0x70, 0x30, 0x0F, 0x17, 0x00};
    queue({ENTER});  // A
    queue_text("00");
    queue({ENTER, DOWN, ENTER});  // B
    queue_text("11");
    queue({ENTER, ESC});
    colour_editor(roles);
    const uint8_t changed[6] = {0x00, 0x11, 0x30, 0x0F, 0x17, 0x00};
    EXPECT_EQ(std::memcmp(roles, changed, 6), 0);
    options().sel_roles = 0;
    queue({ENTER});  // A again, then C
    queue_text("77");
    queue({ENTER, DOWN, DOWN, ENTER});
    queue_text("66");
    queue({ENTER, END, ENTER, ESC});  // "Restore", Esc
    colour_editor(roles);
    EXPECT_EQ(std::memcmp(roles, changed, 6), 0) << "the colours the second run opened with";
    EXPECT_EQ(key_queue().pending, 0);
}

}  // namespace

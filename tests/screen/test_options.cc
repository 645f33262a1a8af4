// The Options menu's dialogs on the memory console, run with scripted keys: every Editor item
// changing its setting and showing the new value, the View list acting on the current view only,
// the Colors list storing and copying colour sets, Esc at each level, the colour editor's
// Restore and the picker's keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/menu_actions.h"
#include "app/startup.h"
#include "base/colours.h"
#include "base/file_names.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "edit/syntax.h"
#include "help/help_file.h"
#include "platform/keyboard.h"
#include "settings/options.h"
#include "tests/screen/view_fixture.h"

namespace {

constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, DOWN = 0x5000, RIGHT = 0x4D00, END = 0x4F00,
                   F2 = 0x3C00;

class Options : public RecordingViewFixture {
  protected:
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
    static std::string row_of(const std::string &screen, int r) {
        size_t at = 0;
        for (int i = 0; i < r; i++) at = screen.find('\n', at) + 1;
        return screen.substr(at, screen.find('\n', at) - at);
    }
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
        {"Printer Setup Str", "lpt -x", "Printer Setup Str",
         [&] { return std::strcmp(s.printer_setup, "lpt -x") == 0; }},
        {"Old PageUp/Dn", nullptr, "Old PageUp/Dn  OFF", [&] { return s.old_page_keys == 0; }},
        {"Numlock ON ?", nullptr, "Numlock ON ?   ON",
         [&] { return s.numlock_on == 1 && kbd_numlock() == 1; }},
        {"Quote Prefix", "#", "Quote Prefix   #  ",
         [&] { return std::strcmp(s.quote_prefix, "#") == 0; }},
        {"EditorConfig", nullptr, "EditorConfig   OFF",
         [&] { return (s.file_flags & FILE_NO_EDITORCONFIG) != 0; }},
        {"Mouse", nullptr, "Mouse          OFF", [&] { return s.mouse_on == 0; }},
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
        const std::string row = line_with(c.item);
        EXPECT_EQ(row.substr(row.find(c.item), std::strlen(c.shown)), c.shown);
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
    settle();
    const std::string insert_row = screen_row(24);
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
    size_t p = insert_row.rfind('I');
    ASSERT_NE(p, std::string::npos);
    EXPECT_NE(row_of(screens.back(), 24)[p], 'I');
}

TEST_F(Options, ThisViewStoresIntoTheViewsColourSetAndRepaints) {
    view *v = open_view({"text"});
    int set = v->colour_set;
    queue({ENTER, ENTER});  // "This view", "A:normal text"
    queue_text("4E");
    queue({ENTER, ESC, ESC});
    options_colors();
    settle();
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
    settle();
    EXPECT_EQ(std::memcmp(v->colours, colour_table[SLOT_VIEW2], 6), 0);
    EXPECT_EQ(std::memcmp(table, colour_table, sizeof table), 0);
    EXPECT_EQ(screen_attr(2, 5), colour_table[SLOT_VIEW2][0]);
}

TEST_F(Options, EscReturnsOneLevelAtATime) {
    open_view({"text"});
    // Options -> Colors -> View defaults -> set list; then Esc, Esc, Esc.
    queue({0x2E63, 0x2F76, ESC, ESC, ESC});
    menu_settings();
    EXPECT_EQ(key_queue().pending, 0);
    // The screens shown while keys were read pass through these stages, in order.
    auto has = [](const std::string &sc, const char *t) { return sc.find(t) != std::string::npos; };
    std::vector<std::function<bool(const std::string &)>> stages = {
        [&](const std::string &sc) { return has(sc, "1:Color set 1"); },
        [&](const std::string &sc) { return has(sc, "This view") && !has(sc, "1:Color set 1"); },
        [&](const std::string &sc) { return has(sc, "Editor") && !has(sc, "This view"); },
    };
    size_t at = 0;
    for (const std::string &sc : screens)
        if (at < stages.size() && stages[at](sc)) at++;
    EXPECT_EQ(at, stages.size()) << "set list, then Colors, then Options";
    // A dialog brings the Options list back too: Editor, Esc, then Esc leaves.
    screens.clear();
    queue({0x1265, ESC, ESC});
    menu_settings();
    EXPECT_EQ(key_queue().pending, 0);
    stages = {
        [&](const std::string &sc) { return has(sc, "Tab size"); },
        [&](const std::string &sc) { return has(sc, "Colors") && !has(sc, "Tab size"); },
    };
    at = 0;
    for (const std::string &sc : screens)
        if (at < stages.size() && stages[at](sc)) at++;
    EXPECT_EQ(at, stages.size()) << "Editor, then Options";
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

// Each class of the "Code syntax" list has a hotkey of its own: the letter chooses that class
// and no other, whose colour the picker then changes.
TEST_F(Options, EachCodeSyntaxClassHasItsOwnHotkey) {
    const struct {
        char key;
        int cls;
    } cases[] = {{'a', SYN_COMMENT}, {'D', SYN_STRING}, {'g', SYN_SPECIAL}, {'F', SYN_PREPROC}};
    for (const auto &c : cases) {
        const settings_block before = settings;
        options().sel_colors = 8;  // "Code syntax"
        queue({ENTER});
        queue_text(std::string(1, c.key));
        queue_text("0C");  // the picker: light red on black
        queue({ENTER, ESC, ESC});
        options_colors();
        EXPECT_EQ(key_queue().pending, 0);
        for (int k = 1; k < SYN_CLASSES; k++)
            EXPECT_EQ(settings.syntax_colours[k], k == c.cls ? 0x0C : before.syntax_colours[k])
                << "key " << c.key << ", class " << syntax_class_names[k];
        settings = before;
    }
}

// The help context in force when F1 was read, taken by the key hook.
help_context help_at_f1;
uint16_t record_help_at_f1(uint16_t key) {
    if (key != 0x3B00) return key;
    const help_context *ctx = help_context_current();
    help_at_f1 = ctx ? *ctx : help_context{};
    return 0;
}

// F1 on the syntax settings (the View switch, every class of the "Code syntax" list) shows the
// syntax colouring topic of the help file the build makes.
TEST_F(Options, F1OnTheSyntaxSettingsShowsTheSyntaxTopic) {
    std::ifstream in(TOV_HELP_FILE, std::ios::binary);
    help_source src;
    src.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    uint16_t syntax_topic = 0;
    ASSERT_EQ(help_lookup(src, HELP_SEC_SYNTAX, HELP_SYNTAX_CLASSES, &syntax_topic), HELP_OK);
    auto topic_at_f1 = [&](const std::function<void()> &run) {
        help_at_f1 = {};
        key_hook_fn hook = key_queue().key_hook;
        key_queue().key_hook = record_help_at_f1;
        run();
        key_queue().key_hook = hook;
        EXPECT_EQ(key_queue().pending, 0);
        uint16_t number = 0;
        EXPECT_EQ(help_lookup(src, help_at_f1.section, help_at_f1.topic, &number), HELP_OK)
            << help_at_f1.section << " " << help_at_f1.topic;
        return number;
    };
    open_view({"x"});
    options().sel_view = 4;  // "Syntax colors"
    EXPECT_EQ(topic_at_f1([&] {
                  queue({0x3B00, ESC});
                  options_view();
              }),
              syntax_topic);
    for (int16_t item = 0; item < SYN_CLASSES - 1; item++) {
        options().sel_colors = 8;  // "Code syntax"
        options().sel_syntax = item;
        EXPECT_EQ(topic_at_f1([&] {
                      queue({ENTER, 0x3B00, ESC, ESC});
                      options_colors();
                  }),
                  syntax_topic)
            << "item " << item;
    }
    // The other View items keep the View list's own topic.
    options().sel_view = 0;
    EXPECT_NE(topic_at_f1([&] {
                  queue({0x3B00, ESC});
                  options_view();
              }),
              syntax_topic);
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

TEST_F(Options, SaveWithoutASettingsFileGoesToTheUserConfigAndIsFoundAtStart) {
    namespace fsys = std::filesystem;
    fsys::path dir = fsys::temp_directory_path() / ("tov_xdg_" + std::to_string(getpid()));
    fsys::remove_all(dir);
    fsys::create_directories(dir / "bin");
    const std::string path_was = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string home_was = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);
    settings.tab_size = 8;
    queue({ENTER});  // the offered name
    options_save();
    fsys::path ini = dir / "cfg" / "tov" / "tov.ini";
    ASSERT_TRUE(fsys::exists(ini)) << "the directory was made and the file written";
    EXPECT_EQ(fsys::file_size(ini), static_cast<uintmax_t>(SETTINGS_FILE_SIZE));
    EXPECT_STREQ(settings_path(), ini.c_str());

    // Start-up finds it when nothing is in the current directory, along PATH or beside the program.
    settings_reset();
    fsys::path old = fsys::current_path();
    fsys::current_path(dir);
    setenv("PATH", (dir / "bin").c_str(), 1);
    std::snprintf(app().prog_path, PATH_BUF, "%s", (dir / "bin" / "tov").c_str());
    settings_search();
    fsys::current_path(old);
    EXPECT_EQ(app().settings_loaded, 1);
    EXPECT_EQ(settings.tab_size, 8);
    // A relative XDG_CONFIG_HOME is ignored: HOME/.config is used instead.
    setenv("XDG_CONFIG_HOME", "cfg", 1);
    setenv("HOME", dir.c_str(), 1);
    char name[256];
    options_user_settings_name(name, sizeof name);
    EXPECT_EQ(std::string(name), (dir / ".config" / "tov" / "tov.ini").string());
    setenv("PATH", path_was.c_str(), 1);
    setenv("HOME", home_was.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fsys::remove_all(dir);
}

// Without HOME (and XDG_CONFIG_HOME) the name offered is tov.ini in the current directory, the
// name start-up reads back, never a TOV.INI it would not find.
TEST_F(Options, SaveWithoutAHomeOffersTheNameStartUpReads) {
    namespace fsys = std::filesystem;
    fsys::path dir = fsys::temp_directory_path() / ("tov_nohome_" + std::to_string(getpid()));
    fsys::remove_all(dir);
    fsys::create_directories(dir);
    const std::string home_was = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    char work_was[sizeof names().work_dir];
    std::snprintf(work_was, sizeof work_was, "%s", names().work_dir);
    std::snprintf(names().work_dir, sizeof names().work_dir, "%s/", dir.c_str());
    settings.tab_size = 7;
    queue({ENTER});  // the offered name
    options_save();
    EXPECT_TRUE(fsys::exists(dir / "tov.ini"));
    EXPECT_FALSE(fsys::exists(dir / "TOV.INI"));
    settings_reset();
    fsys::path old = fsys::current_path();
    fsys::current_path(dir);
    settings_search();
    fsys::current_path(old);
    EXPECT_EQ(settings.tab_size, 7) << "start-up reads the file that was offered";
    std::snprintf(names().work_dir, sizeof names().work_dir, "%s", work_was);
    setenv("HOME", home_was.c_str(), 1);
    fsys::remove_all(dir);
}

}  // namespace

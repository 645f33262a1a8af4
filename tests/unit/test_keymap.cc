// The key-map file: lines of KEY = command, comments, presets, and the errors a line can hold,
// each kept with its file and line while the rest of the file still applies.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/keymap.h"
#include "app/reset.h"
#include "tests/unit/file_fixture.h"

namespace {

// A key name as key_row_by_name takes it, with the command the test expects that key's row to run.
struct binding {
    const char *key;
    const char *command;  // null: the key runs nothing
};
struct error_at {
    int line;
    int code;  // of message group 44
};
// Each case is applied after a full reset; only the listed rows are checked, and the errors must
// match in count and in order.
struct map_case {
    const char *what;
    const char *text;
    std::vector<binding> bindings;
    std::vector<error_at> errors;
};

// Some cases also check rows the text never touches. For example, Ctrl-Y keeps delete-line, and
// Alt-S keeps file-save after a bad command.
const map_case CASES[] = {
    {"a binding",
     "Ctrl-D = delete-line\n",
     {{"Ctrl-D", "delete-line"}, {"Ctrl-Y", "delete-line"}},
     {}},
    {"comments, blank lines, spaces and case",
     "# my keys\n\n   \t\nctrl+d   =   Delete-Line   # as I like it\nF9=undo\r\n",
     {{"Ctrl-D", "delete-line"}, {"F9", "undo"}},
     {}},
    {"unknown key: skipped, the rest applies",
     "Ctrl-Shift-Q = undo\nF9 = redo\n",
     {{"F9", "redo"}, {"Ctrl-Q", "cursor-up"}},
     {{1, 100}}},
    {"unknown command: the key keeps its binding",
     "Alt-S = save-it\n",
     {{"Alt-S", "file-save"}},
     {{1, 101}}},
    {"a key bound twice: the first stays",
     "F9 = undo\nF9 = redo\nAlt-;=none\n",
     {{"F9", "undo"}, {"Alt-;", nullptr}},
     {{2, 102}}},
    {"not a binding",
     "Ctrl-S\n= undo\nF9 =\n",
     {{"Ctrl-S", "file-save-all"}},
     {{1, 103}, {2, 103}, {3, 103}}},
    {"preset common, then a binding over it",
     "preset common\nCtrl-S = file-save-all\n",
     {{"Ctrl-S", "file-save-all"},
      {"Ctrl-Z", "undo"},
      {"Ctrl-C", "block-copy"},
      {"Alt-L", "file-save-all"}},
     {}},
    {"a later preset starts again",
     "Ctrl-Z = undo\npreset classic\nCtrl-Z = redo\n",
     {{"Ctrl-Z", "redo"}},
     {}},
    {"unknown preset",
     "preset emacs\nF9 = undo\n",
     {{"F9", "undo"}, {"Ctrl-S", "file-save-all"}},
     {{1, 104}}},
    {"no newline at the end, Alt with punctuation", "Alt-1 = undo", {{"Alt-1", "undo"}}, {}},
};

TEST(KeyMapFile, Lines) {
    for (const map_case &c : CASES) {
        // Starting each case from the default map keeps presets and bindings from an earlier case
        // out of this one.
        tov_reset_all();
        int n = keymap_apply(c.text, "keys");
        // keymap_apply answers how many lines were faulty. A faulty line is skipped and later
        // lines still apply, as F9 = redo does after an unknown key.
        EXPECT_EQ(n, static_cast<int>(c.errors.size())) << c.what;
        for (const binding &b : c.bindings) {
            int row = key_row_by_name(b.key);
            ASSERT_GE(row, 0) << c.what << ": " << b.key;
            // A key bound to none must report -1 from keymap_command.
            int want = b.command ? command_find(b.command) : -1;
            EXPECT_EQ(keymap_command(row), want) << c.what << ": " << b.key;
        }
        const std::vector<keymap_error> &got = keymap().errors;
        // Bounded by both sizes, so a count mismatch already reported above reads past neither
        // vector.
        for (size_t i = 0; i < c.errors.size() && i < got.size(); i++) {
            EXPECT_EQ(got[i].line, c.errors[i].line) << c.what;
            EXPECT_EQ(got[i].id.group, 44) << c.what;
            EXPECT_EQ(got[i].id.code, c.errors[i].code) << c.what;
            // Each message text begins with the name given to keymap_apply, then the line, e.g.
            // "keys:2: " for a second F9 binding.
            std::string where = "keys:" + std::to_string(c.errors[i].line) + ": ";
            EXPECT_EQ(got[i].text.rfind(where, 0), 0u) << got[i].text;
            // Every code used must have a text in the message table, not the end row's null line.
            EXPECT_NE(find_msg(44, c.errors[i].code)->line1, nullptr);
        }
    }
}

TEST(KeyMapFile, KeyNamesRoundTrip) {
    // Every named row must be found again from its name; rows with an empty name are skipped.
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        std::string name = key_row_name(r);
        if (name.empty()) continue;
        EXPECT_EQ(key_row_by_name(name), r) << name;
    }
    // Names match in any case and come back in the table's spelling; a name with no row comes back
    // empty.
    EXPECT_EQ(key_row_name(key_row_by_name("alt-shift-f3")), "");
    EXPECT_EQ(key_row_name(key_row_by_name("PGDN")), "PgDn");
    EXPECT_EQ(key_row_name(key_row_by_name("shift-f2")), "Shift-F2");
}

class KeyMapLoad : public file_test {};

TEST_F(KeyMapLoad, FromAFileOrNone) {
    tov_reset_all();
    // A missing file answers 0 and leaves the default map, where Ctrl-S runs file-save-all.
    EXPECT_EQ(keymap_load(path("absent").c_str()), 0);
    EXPECT_EQ(keymap_command(key_row_by_name("Ctrl-S")), command_find("file-save-all"));
    std::string file = path("keys");
    std::ofstream(file) << "preset common\nF9 = nothing\n";
    // The unknown command on the second line counts one error, while preset common still applies
    // and moves Ctrl-S to file-save.
    EXPECT_EQ(keymap_load(file.c_str()), 1);
    EXPECT_EQ(keymap_command(key_row_by_name("Ctrl-S")), command_find("file-save"));
    // Messages from a loaded file carry its path in place of a short name.
    EXPECT_EQ(keymap().errors[0].text.rfind(file + ":2: ", 0), 0u);
    // The help key follows "help" when it is bound elsewhere.
    EXPECT_EQ(keymap_apply("F9 = help\nF1 = none\n", "keys"), 0);
    // With help bound to F9 and F1 unbound, the help key is F9's key word 0x4300.
    EXPECT_EQ(keymap_help_key(), 0x4300);
}

}  // namespace

// EditorConfig: nested .editorconfig files set the view's tab size and what Tab types, a new
// file's line ends, and what saving does to trailing blanks and the final line end; an existing
// file's line ends are never changed; a broken .editorconfig is named and otherwise ignored;
// the Editor options' bit turns it all off.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup.h"
#include "base/settings.h"
#include "tests/screen/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class EditorConfigTest : public scratch_dir_test {
  protected:
    EditorConfigTest() : scratch_dir_test("tov_ec_") {}
    void SetUp() override {
        scratch_dir_test::SetUp();
        put(".editorconfig",
            "root = true\n"
            "[*]\n"
            "indent_style = space\n"
            "indent_size = 4\n"
            "trim_trailing_whitespace = true\n"
            "insert_final_newline = true\n"
            "[*.mk]\n"
            "indent_style = tab\n"
            "tab_width = 8\n"
            "[*.bat]\n"
            "end_of_line = crlf\n");
        fs::create_directory(dir / "sub");
        put("sub/.editorconfig",
            "[*.c]\n"
            "indent_size = 2\n"
            "trim_trailing_whitespace = false\n");
        fs::create_directory(dir / "broken");
        put("broken/.editorconfig", "root = true\n[*\nindent_size = 3\n");
    }
};

TEST_F(EditorConfigTest, PropertiesShapeTheViewAndTheSavedBytes) {
    struct ec_case {
        const char *file;
        const char *before;  // null: a new file
        const char *keys;    // typed at the start of the file, then Alt-S
        const char *after;
    } cases[] = {
        // Trailing blanks go and the final line end comes, on save only.
        {"a.txt", "x  \ny\t", "", "x\ny\n"},
        // Tab goes to the stop of indent_size with spaces.
        {"b.txt", "z\n", "<Tab>", "    z\n"},
        // A Makefile-like file indents with a tab character.
        {"c.mk", "all:\n", "<Tab>", "\tall:\n"},
        // A new file takes end_of_line; an existing one keeps its own.
        {"new.bat", nullptr, "p<Enter>q", "p\r\nq\r\n"},
        {"old.bat", "p\nq\n", "x", "xp\nq\n"},
        // The nearer file wins: two-column indent, blanks kept; the final line end is inherited.
        {"sub/d.c", "k  ", "<Tab>", "  k  \n"},
        // A .editorconfig that cannot be read is ignored: the default tab size (4) and nothing
        // done on save.
        {"broken/e.txt", "m  ", "", "m  "},
    };
    for (const ec_case &c : cases) {
        if (c.before) put(c.file, c.before);
        editor_run ed;
        ed.start({path(c.file)});
        ed.wait_idle();
        if (std::string(c.file).rfind("broken/", 0) == 0) {
            EXPECT_TRUE(ed.shows("EditorConfig ignored: error in")) << c.file;
        }
        ed.keys(c.keys);
        ed.keys("<A-s>");
        ed.wait_idle();
        EXPECT_EQ(get(c.file), c.after) << c.file;
        ed.keys("<A-x>");
        EXPECT_EQ(ed.finish(), APP_EXIT_OK) << c.file;
    }
}

// The trim and the final line end are part of the save's undo step: one Alt-Z brings both back
// (saved again with EditorConfig turned off, so that the save itself changes nothing).
TEST_F(EditorConfigTest, SaveChangesUndoInOneStep) {
    put("a.txt", "x  \ny \nz");
    editor_run ed;
    ed.start({path("a.txt")});
    ed.wait_idle();
    ed.keys("<A-s>");
    ed.wait_idle();
    EXPECT_EQ(get("a.txt"), "x\ny\nz\n");
    ed.keys("<A-z>");
    ed.wait_idle();
    settings.file_flags |= FILE_NO_EDITORCONFIG;
    ed.keys("<A-s>");
    ed.wait_idle();
    EXPECT_EQ(get("a.txt"), "x  \ny \nz");
    ed.keys("<A-x>");
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

// With EditorConfig turned off in the settings nothing of it applies.
TEST_F(EditorConfigTest, TheSettingTurnsItOff) {
    put("a.txt", "x  ");
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    settings.file_flags |= FILE_NO_EDITORCONFIG;
    ed.keys("<F3>o<F2>");
    ed.wait_idle();
    ed.type(path("a.txt"));
    ed.keys("<Enter>");
    ed.wait_idle();
    ed.keys("<A-s>");
    ed.wait_idle();
    EXPECT_EQ(get("a.txt"), "x  ");
    ed.keys("<A-x>");
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
}

}  // namespace

// Start-up wiring through the real binary: the TOV variable, where tov.ini is looked for, the
// default extension of names on the command line, the Esc pause from ESCDELAY and NO_COLOR.
// Each case looks at what a user sees: which file's text is on the screen, whether Esc and a
// key typed after it quit the editor, whether the screen has colours.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "base/settings.h"
#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

// The text of screen row r inside the frame's sides.
std::string text_row(const pty_session &s, int r) {
    std::string line;
    for (int c = 1; c < 79; c++) line += s.cell(r, c).text;
    return line;
}

class StartupE2E : public e2e_dir_test {
  protected:
    void SetUp() override {
        e2e_dir_test::SetUp();
        if (HasFatalFailure()) return;
        // One name, three files: which one shows tells which default extension was used.
        write("notes.C", "from notes.C\n");
        write("notes.txt", "from notes.txt\n");
        write("notes.doc", "from notes.doc\n");
    }
    // A settings file whose only change from the defaults is the default extension.
    void write_settings(const std::string &name, const char *ext) {
        settings_reset();
        std::snprintf(settings.def_ext, sizeof settings.def_ext, "%s", ext);
        uint8_t image[SETTINGS_IMAGE_SIZE];
        settings_encode(image);
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write("Tov_OS2_VERSION_2.15\n", 22);  // the signature with its zero byte
        out.write(reinterpret_cast<const char *>(image), sizeof image);
    }
    // Starts tov in the scratch directory and answers the text its first view shows.
    std::string first_line(const std::vector<std::string> &args,
                           const std::map<std::string, std::string> &env = {}) {
        pty_session s;
        EXPECT_TRUE(s.start(args, dir, env));
        EXPECT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
        std::string line = text_row(s, 1);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
        return line;
    }
};

TEST_F(StartupE2E, NamesWithoutExtensionGetTheDefaultOne) {
    EXPECT_EQ(first_line({"notes"}), "from notes.C");
    EXPECT_EQ(first_line({"-etxt", "notes"}), "from notes.txt");
    EXPECT_EQ(first_line({"notes.doc"}), "from notes.doc");
}

TEST_F(StartupE2E, TovVariableWordsComeBeforeTheCommandLine) {
    EXPECT_EQ(first_line({"notes"}, {{"TOV", "-etxt"}}), "from notes.txt");
    EXPECT_EQ(first_line({}, {{"TOV", "-edoc notes"}}), "from notes.doc");
    // The command line's option is read later and wins.
    EXPECT_EQ(first_line({"-edoc", "notes"}, {{"TOV", "-etxt"}}), "from notes.doc");
}

TEST_F(StartupE2E, SettingsFileFromTheCurrentDirectoryThenAlongPath) {
    mkdir((dir + "/bin").c_str(), 0755);
    write_settings("bin/TOV.INI", "doc");
    std::map<std::string, std::string> env{{"PATH", dir + "/bin:/usr/bin:/bin"}};
    EXPECT_EQ(first_line({"notes"}, env), "from notes.doc");
    write_settings("tov.ini", "txt");
    EXPECT_EQ(first_line({"notes"}, env), "from notes.txt");
    // Without either, the built-in extension.
    std::remove((dir + "/tov.ini").c_str());
    EXPECT_EQ(first_line({"notes"}), "from notes.C");
}

// Esc and a key typed after it are Alt and that key only within the Esc pause: with a pause of
// two seconds, Esc then x a quarter of a second later is Alt-X, which quits.
TEST_F(StartupE2E, EscDelayFromTheEnvironment) {
    pty_session s;
    ASSERT_TRUE(s.start({}, dir, {{"ESCDELAY", "2000"}}));
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    s.send_raw("\x1b");
    s.pump(250);
    s.send_raw("x");
    EXPECT_EQ(0, s.wait_exit(3000)) << "Esc, pause, x was not Alt-X\n" << s.describe();

    // With the usual pause (25 ms) Esc and a longer wait are Esc (the menu bar opens, a second
    // Esc closes it), and x after them is a typed x.
    pty_session t;
    ASSERT_TRUE(t.start({}, dir));
    ASSERT_TRUE(t.wait_for("ESC=menus F1=Help")) << t.describe();
    t.settle();
    t.send_raw("\x1b");
    t.pump(600);
    t.settle();
    EXPECT_GE(t.find_row("File    Block   Search"), 0) << t.describe();
    t.send_raw("\x1b");
    t.pump(600);
    t.send_raw("x");
    t.settle();
    EXPECT_EQ(text_row(t, 1).substr(0, 2), "x ") << t.describe();
    t.send("<A-x>");
    t.settle();
    if (t.find_row("Save file?") >= 0) t.send("n");
    EXPECT_EQ(0, t.wait_exit()) << t.describe();
}

// Whether any cell of the screen has a colour of its own.
bool any_colour(const pty_session &s) {
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++)
            if (s.cell(r, c).fg >= 0 || s.cell(r, c).bg >= 0) return true;
    return false;
}

TEST_F(StartupE2E, NoColorGivesAScreenWithoutColours) {
    for (bool mono : {false, true}) {
        pty_session s;
        std::map<std::string, std::string> env;
        if (mono) env["NO_COLOR"] = "1";
        ASSERT_TRUE(s.start({}, dir, env));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
        EXPECT_EQ(any_colour(s), !mono) << "NO_COLOR " << mono << "\n" << s.describe();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
}

}  // namespace

// The Shell menu's switches and what "Run!" hands the shell (a recorder stands in for it), and
// the Print menu's bytes in the printer file, with the sheet's changed flag kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "base/settings.h"
#include "platform/file.h"
#include "tests/screen/harness.h"
#include "text/sheet.h"
#include "tools/shell.h"

namespace {

// Each key word holds the scan code in the high byte and the character in the low byte: Esc is
// scan 0x01 with character 0x1B, and function keys carry 0 there. SHIFT, ALT and CTRL are the
// shift states passed to ed.key alongside a key.
constexpr uint16_t ESC = 0x011B, F2 = 0x3C00, SHIFT_F3 = 0x5600, SHIFT_F4 = 0x5700, SHIFT = 0x0002,
                   ALT_E = 0x1200, ALT = 0x0208, CTRL_PGUP = 0x8400, CTRL_PGDN = 0x7600,
                   CTRL = 0x0104;

// calls counts every run so that a test can show nothing ran, and command and banner keep the last
// strings that were handed over.
struct shell_record {
    int calls = 0;
    std::string command, banner;
};
// This is global because record_shell is a plain function with no context of its own. SetUp clears
// it before each test.
shell_record recorded;

// Records the command and banner instead of starting any program, sets *err to 0 and returns 1.
int record_shell(const char *command, const char *banner, int *err) {
    recorded.calls++;
    recorded.command = command;
    recorded.banner = banner;
    *err = 0;
    return 1;
}

// Each test gets its own scratch directory and one editor_run. TearDown quits the editor and
// removes the directory.
class tools_screen : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    editor_run ed;
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory is named after the test and the process. For example, test
        // ShellMenuShowsAndTogglesItsFourSwitches in pid 4242 gets
        // tov_tools_ShellMenuShowsAndTogglesItsFourSwitches_4242 under the temp directory.
        dir = std::filesystem::temp_directory_path() /
              (std::string("tov_tools_") + info->name() + "_" + std::to_string(getpid()));
        // Clears anything an earlier run with the same name and pid left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        recorded = shell_record{};
    }
    void TearDown() override {
        // Only a still-running editor is shut down. Alt-X asks to quit, and if "Save file?" is on
        // any of the 25 rows, 0x316E (n) answers it so the test's edits are not written.
        if (ed.running) {
            ed.key(0x2D00, 0x0208);  // Alt-X
            ed.wait_idle();
            for (int r = 0; r < 25; r++)
                if (ed.row(r).find("Save file?") != std::string::npos) ed.key(0x316E);
            ed.finish();
        }
        std::filesystem::remove_all(dir);
    }
    // Writes in binary so the line ends are exactly as given, and returns the full path for open
    // or for comparing names.
    std::string file(const char *name, const std::string &text) {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string read(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The shell hook is set once the editor has started and is idle, before any test key is sent,
    // so every run reaches record_shell.
    void open(const std::string &p) {
        ed.start({p});
        ed.wait_idle();
        shell().run = record_shell;
    }
    std::string screen() {
        std::string all;
        for (int r = 0; r < 25; r++) all += ed.row(r) + "\n";
        return all;
    }
    int find_row(const std::string &text) const { return ed.find_row(text); }
    // Every key in the list gets the same shift state, and the wait comes once, after the last
    // key.
    void keys(std::initializer_list<uint16_t> list, uint16_t shift = 0) {
        for (uint16_t k : list) ed.key(k, shift);
        ed.wait_idle();
    }
    void type(const char *text) {
        ed.type(text);
        ed.wait_idle();
    }
};

TEST_F(tools_screen, ShellMenuShowsAndTogglesItsFourSwitches) {
    open(file("a.c", "int a;\n"));
    keys({SHIFT_F4}, SHIFT);
    EXPECT_GE(find_row("Command"), 0);
    EXPECT_GE(find_row("Screen    ON"), 0);
    EXPECT_GE(find_row("Load log  ON"), 0);
    EXPECT_GE(find_row("File save OFF"), 0);
    EXPECT_GE(find_row("All save  OFF"), 0);
    type("s");
    EXPECT_GE(find_row("Screen    OFF"), 0) << "the list comes back with the new value";
    // The switches start as Screen and Load log on. Pressing s clears SHELL_SCREEN and leaves only
    // SHELL_LOAD_LOG.
    EXPECT_EQ(settings.shell_options, SHELL_LOAD_LOG);
    type("l");
    type("f");
    type("a");
    // Pressing l clears Load log, and f and a set File save and All save, leaving those two. The
    // second s then adds SHELL_SCREEN back.
    EXPECT_EQ(settings.shell_options, SHELL_FILE_SAVE | SHELL_ALL_SAVE);
    EXPECT_GE(find_row("Load log  OFF"), 0);
    EXPECT_GE(find_row("All save  ON"), 0);
    type("s");
    EXPECT_EQ(settings.shell_options, SHELL_SCREEN | SHELL_FILE_SAVE | SHELL_ALL_SAVE);
    keys({ESC});
    EXPECT_LT(find_row("Load log"), 0) << "Esc closed the menu";
    // Toggling switches and pressing Esc never reach the shell.
    EXPECT_EQ(recorded.calls, 0);
}

TEST_F(tools_screen, RunAsksFirstAndHandsTheShellTheQuotedName) {
    std::string name = file("it's a b.c", "int a;\n");
    open(name);
    // The format's %% pairs become single percent signs, so the command stored is "make %n 100%%".
    // There %n expands to the quoted file name and %% to one percent sign.
    std::snprintf(settings.shell_command, sizeof settings.shell_command, "make %%n 100%%%%");
    // The x typed next makes the sheet changed, so with All save on, Shift-F3 first asks whether
    // to save.
    settings.shell_options = SHELL_ALL_SAVE;
    type("x");
    keys({SHIFT_F3}, SHIFT);
    ASSERT_GE(find_row("Save file?"), 0);
    keys({ESC});
    EXPECT_EQ(recorded.calls, 0) << "a cancelled save question runs nothing";
    // With no switch set, the second run goes straight to the shell without a question.
    settings.shell_options = 0;
    keys({SHIFT_F4}, SHIFT);
    type("r");  // "Run!" from the menu takes the same path as Shift-F3
    ASSERT_EQ(recorded.calls, 1);
    // The name is wrapped in single quotes, and its apostrophe becomes the four characters '\'' so
    // the shell sees one word: it's a b.c.
    EXPECT_EQ(recorded.command, "make '" + (dir / "it").string() + "'\\''s a b.c' 100%");
    // What runs is shown first, exactly as the shell gets it.
    EXPECT_EQ(recorded.banner,
              ">> type EXIT to return to Editor<<\n>> tov runs: " + recorded.command);
    EXPECT_LT(find_row("Run!"), 0) << "the menu closed";
    type("y");
    // x was typed before the run, y after it, and i is the file's first letter.
    EXPECT_EQ(ed.row(1).substr(1, 3), "xyi") << "the editor reads keys again";
}

TEST_F(tools_screen, PrintMenuWritesSetupAndTextAndKeepsTheChangedFlag) {
    open(file("p.txt", "one\ntwo\n"));
    std::string out = (dir / "printer.out").string();
    std::snprintf(settings.printer_file, sizeof settings.printer_file, "%s", out.c_str());
    // The string is split so that the E is not read as one more hex digit of \x1b, which would
    // make a single different byte.
    std::snprintf(settings.printer_setup, sizeof settings.printer_setup,
                  "\x1b"
                  "E");
    // Typing x marks the sheet changed, which is the flag checked after printing.
    type("x");
    keys({F2});
    type("p");
    EXPECT_EQ(read(out),
              "\x1b"
              "Exone\ntwo\n");
    EXPECT_EQ(cur_sheet()->changed, 1) << "printing is not saving";
    keys({F2});
    type("f");
    keys({F2});
    type("l");
    EXPECT_EQ(read(out),
              "\x1b"
              "Exone\ntwo\n\x0c\n")
        << "one form feed, then one line feed";
    keys({F2});
    type("b");
    // The 13 bytes are 2 of setup, 9 of xone\ntwo\n, one form feed and one line feed, so the block
    // print added nothing, not even the setup string.
    EXPECT_EQ(read(out).size(), 13u) << "no block: nothing printed";
    keys({F2});
    type("s");  // the scrap the editor starts with is empty: only the setup string goes out
    EXPECT_EQ(read(out),
              "\x1b"
              "Exone\ntwo\n\x0c\n\x1b"
              "E")
        << "every print command adds to the printer file";
}

// Alt-E in a build log: on a line that is no reference it goes on to the next one naming a file
// that exists, opens it at the line and column, and past the last reference it says so.
TEST_F(tools_screen, AltEGoesToTheNextErrorAndSaysWhenThereIsNone) {
    // src.c is the only file that exists. Its references come in two forms: file:line:col and
    // Python's File "name", line N.
    file("src.c", "int a;\nint b = c;\nint d;\n");
    std::string log = file("LOG.TXT",
                           "make: Entering directory\n"
                           "gone.c:1:1: error: a file that is not there\n"
                           "src.c:2:9: error: 'c' undeclared\n"
                           "  File \"src.c\", line 3, in f\n"
                           "make: *** [Makefile:2: all] Error 1\n");
    open(log);
    // Ctrl-PgDn moves to the last line, the make error, after which the log names no file.
    keys({CTRL_PGDN}, CTRL);  // the last line: no reference after it
    keys({ALT_E}, ALT);
    EXPECT_GE(find_row("No error line found"), 0) << screen();
    EXPECT_EQ(cur_sheet()->name, log) << "the log stays current";
    // From the top, Alt-E passes over the directory line and the gone.c reference, and lands on
    // src.c row 2, column 9.
    keys({CTRL_PGUP}, CTRL);
    keys({ALT_E}, ALT);
    // The status row shows the full path, so "/src.c" finds it.
    int status = find_row("/src.c");
    ASSERT_GE(status, 0) << screen();
    EXPECT_NE(ed.row(status).find("R2 "), std::string::npos) << ed.row(status);
    EXPECT_NE(ed.row(status).find("C9 "), std::string::npos) << ed.row(status);
    EXPECT_EQ(cur_sheet()->name, (dir / "src.c").string()) << "gone.c was passed over";
    // From the source, not the log: each Alt-E goes on to the log's next error line.
    keys({ALT_E}, ALT);
    status = find_row("/src.c");
    ASSERT_GE(status, 0) << screen();
    // The traceback line gives a row but no column, so only R3 is checked.
    EXPECT_NE(ed.row(status).find("R3 "), std::string::npos) << ed.row(status);
    keys({ALT_E}, ALT);
    EXPECT_GE(find_row("No error line found"), 0) << screen();
}

// A printer that cannot be opened or written is shown in the file error box: the system's own
// words and the printer's name, never the save messages' "File NOT saved".
TEST_F(tools_screen, PrinterFailuresShowTheSystemsReasonAndThePrinter) {
    open(file("p.txt", "one\n"));
    std::string missing_dir = (dir / "gone" / "out.prn").string();
    struct printer_case {
        const char *what;
        std::string printer;
        char item;         // the Print menu's hot key
        int inject_write;  // an errno the next write fails with, or 0
        const char *reason;
        // shown is the part of the printer's name expected in the box. For the directory case, the
        // scratch directory's name ends with this test's name, so "ReasonAndThePrinter" appears in
        // it.
        std::string shown;
    } cases[] = {
        {"no lp or lpr on PATH", "PRN", 'p', 0, "No such file or directory", "PRN (lp or lpr)"},
        {"a directory that does not exist", missing_dir, 'p', 0, "No such file or directory",
         "out.prn"},
        {"a directory as the printer", dir.string(), 'p', 0, "Is a directory",
         "ReasonAndThePrinter"},
        {"a full disk", (dir / "full.prn").string(), 'p', ENOSPC, "No space left on device",
         "full.prn"},
        {"Linefeed to a file that is not there", missing_dir, 'l', 0, "No such file or directory",
         "out.prn"},
        {"Formfeed to a full disk", (dir / "full.prn").string(), 'f', ENOSPC,
         "No space left on device", "full.prn"},
    };
    // getenv may return null, and constructing a std::string from null is undefined, so an absent
    // PATH is saved as empty.
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const printer_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::snprintf(settings.printer_file, sizeof settings.printer_file, "%s", c.printer.c_str());
        // PATH holds only the scratch directory, so neither lp nor lpr is found for PRN. PATH is
        // restored right after the keys, before any expectation runs.
        setenv("PATH", dir.string().c_str(), 1);
        if (c.inject_write) pfile_inject(PFILE_WRITE, c.inject_write, 1);
        keys({F2});
        type(std::string(1, c.item).c_str());
        setenv("PATH", saved.c_str(), 1);
        EXPECT_GE(find_row(c.reason), 0) << screen();
        EXPECT_GE(find_row(c.shown), 0) << "the printer's name\n" << screen();
        // Neither the save message nor the output-file message may take the place of the printer
        // error.
        EXPECT_LT(find_row("NOT saved"), 0) << "nothing was being saved";
        EXPECT_LT(find_row("Could not open output file"), 0);
        keys({ESC});
        EXPECT_LT(find_row(c.reason), 0) << "Esc gives up";
        // Linefeed and Formfeed go back to the menu bar.
        for (int i = 0; i < 3 && find_row("File    Block") >= 0; i++) keys({ESC});
        // pfile_reset runs after every case, so a write failure set for one case does not carry
        // into the next.
        pfile_reset();
    }
    // No case typed into the sheet, so it must still be unchanged.
    EXPECT_EQ(cur_sheet()->changed, 0) << "a failed print leaves the sheet as it was";
    // Printing to gone/out.prn must not have created the gone directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

TEST_F(tools_screen, PrinterOpenCanBeTriedAgainOnceTheCauseIsMended) {
    open(file("p.txt", "one\ntwo"));
    std::snprintf(settings.printer_file, sizeof settings.printer_file, "%s",
                  (dir / "later" / "out.prn").c_str());
    keys({F2});
    type("p");
    ASSERT_GE(find_row("No such file or directory"), 0);
    EXPECT_GE(find_row("RETURN-retry"), 0);
    std::filesystem::create_directories(dir / "later");
    // 0x1C0D is Enter (scan 0x1C, character 0x0D), the retry key that the box offers.
    keys({0x1C0D});  // Enter: try again
    EXPECT_LT(find_row("No such file or directory"), 0);
    // The file has no final line end, and the printed bytes add none.
    EXPECT_EQ(read((dir / "later" / "out.prn").string()), "one\ntwo");
}

}  // namespace

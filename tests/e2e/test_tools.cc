// The shell and the build loop in a real terminal: Shift-F2 to the shell and back, Shift-F3
// running make whose recipe fails, LOG.TXT opening, and Alt-E going to the error in the source;
// the file list from a wildcard at "Load:"; and the Print menu writing to a printer file.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

// Each test drives one editor session, so start and quit_discarding act on the same editor; any
// files a test needs must be written before start, because the editor reads its arguments as it
// comes up.
class ToolsE2E : public e2e_dir_test {
  protected:
    pty_session s;
    void start(const std::vector<std::string> &args, const std::string &path = "/usr/bin:/bin") {
        // The shell is pinned to /bin/sh with a "$ " prompt, and PATH can be led by the test's own
        // bin directory so its lp script is found before the system's.
        ASSERT_TRUE(s.start(args, dir, {{"SHELL", "/bin/sh"}, {"PS1", "$ "}, {"PATH", path}}));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
    void quit_discarding() {
        s.send("<A-x>");
        s.settle();
        // "Save file?" shows only when the text changed; answering n drops the changes, so nothing
        // is written and the exit status is still checked for 0.
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
};

TEST_F(ToolsE2E, ShiftF2GivesTheShellAndExitBringsTheEditorBack) {
    write("f.txt", "hello\n");
    start({"f.txt"});
    s.send("<S-F2>");
    ASSERT_TRUE(s.wait_for(">> type EXIT to return to Editor<<")) << s.describe();
    // The shell gets the terminal's main screen; after exit the alternate screen must be back with
    // the file's text on row 1.
    EXPECT_FALSE(s.alt_screen()) << "the shell runs on the terminal's own screen";
    s.settle();
    // The typed line shows as h''i, which does not contain "hi", so the wait below matches only
    // the shell's output and not the echoed command.
    s.send("echo h''i\r");
    ASSERT_TRUE(s.wait_for("hi")) << s.describe();
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    EXPECT_TRUE(s.alt_screen());
    EXPECT_NE(s.row(1).find("hello"), std::string::npos) << s.describe();
    s.send("Z");
    ASSERT_TRUE(s.wait_for("Zhello")) << "a key typed afterwards works\n" << s.describe();
    quit_discarding();
}

TEST_F(ToolsE2E, ShiftF3BuildsLoadsTheLogAndAltEGoesToTheError) {
    write("main.c", "int main(void)\n{\n    int x = 1;\n    return y;\n}\n");
    write("Makefile", "all:\n\tgcc -c main.c -o main.o\n");
    start({"main.c"});
    s.send("<S-F3>");
    // The recipe fails because main.c uses the undeclared y; make prints "Error 1", and the long
    // wait allows for a slow compiler.
    ASSERT_TRUE(s.wait_for("Error 1", 20000)) << s.describe();
    s.settle();
    // Leaving the build's shell is what brings the editor back with LOG.TXT loaded.
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("LOG.TXT")) << s.describe();
    ASSERT_TRUE(s.wait_for("main.c:4:")) << s.describe();
    // Alt-E follows the first "main.c:4:" message: row 4 is "    return y;", where four spaces and
    // "return " put y at column 12, hence R4 and C12 on the status row.
    s.send("<A-e>");
    ASSERT_TRUE(s.wait_for("R4 ")) << s.describe();
    int status = s.find_row("/main.c");
    ASSERT_GE(status, 0) << s.describe();
    EXPECT_NE(s.row(status).find("R4 "), std::string::npos) << s.describe();
    EXPECT_NE(s.row(status).find("C12"), std::string::npos) << s.describe();
    quit_discarding();
}

TEST_F(ToolsE2E, LoadWithAWildcardOpensTheFileListAndAPickedFileOpens) {
    write("one.txt", "first file\n");
    write("two words.txt", "second file\n");
    write("other.c", "int c;\n");
    start({});
    s.send("<F3>");
    // "Duplicate" shows that the File menu is open; l then picks Load.
    ASSERT_TRUE(s.wait_for("Duplicate")) << s.describe();
    s.send("l");
    ASSERT_TRUE(s.wait_for("Load:")) << s.describe();
    s.send("*.txt<Enter>");
    ASSERT_TRUE(s.wait_for("two words.txt")) << s.describe();
    EXPECT_GE(s.find_row("one.txt"), 0);
    EXPECT_LT(s.find_row("other.c"), 0) << "the pattern keeps other files out";
    EXPECT_GE(s.find_row("F4-Attribute filter"), 0);
    // The second entry of the list is expected to be "two words.txt"; its status path shows the
    // name with its space kept whole.
    s.send("<Down><Enter>");
    ASSERT_TRUE(s.wait_for("second file")) << s.describe();
    EXPECT_GE(s.find_row("/two words.txt"), 0) << s.describe();
    quit_discarding();
}

TEST_F(ToolsE2E, PrintMenuWritesTheSheetToThePrinterFileAndKeepsItChanged) {
    write("crlf.txt", "alpha\r\n  beta\r\n");
    start({"crlf.txt"});
    // The printer file and setup string as a user sets them: Options, Editor list.
    s.send("<F4>e");
    ASSERT_TRUE(s.wait_for("Printer Setup Str")) << s.describe();
    // Ten Downs move from the list's first item to the one that asks "Printer file:".
    s.send("<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>");
    ASSERT_TRUE(s.wait_for("Printer file:")) << s.describe();
    s.send("<F2>" + dir + "/out.prn<Enter>");
    s.settle();
    s.send("<Down><Enter>");
    ASSERT_TRUE(s.wait_for("Printer Setup String:")) << s.describe();
    // The two Escs leave the Editor list and then the Options menu.
    s.send("<F2>@R@<Enter><Esc><Esc>");
    s.settle();
    s.send("Z");  // a change, which printing must not take for a save
    ASSERT_TRUE(s.wait_for("Zalpha")) << s.describe();
    s.send("<F2>");
    ASSERT_TRUE(s.wait_for("Print file")) << s.describe();
    s.send("p");
    // The sheet is the setup string followed by the text as edited, Z included, with the file's CR
    // LF line ends unchanged.
    const std::string sheet = "@R@Zalpha\r\n  beta\r\n";
    // read_when keeps the session running until the file holds the expected bytes, so printing has
    // time to finish.
    EXPECT_EQ(read_when(s, "out.prn", sheet), sheet)
        << "the setup string, then the text with the file's own CR LF line ends";
    s.settle();
    EXPECT_LT(s.find_row("Print file"), 0) << "the menus closed";
    // Linefeed and Formfeed add one byte each after what was printed.
    s.send("<F2>l");
    EXPECT_EQ(read_when(s, "out.prn", sheet + "\n"), sheet + "\n");
    s.settle();
    EXPECT_LT(s.find_row("Formfeed"), 0) << "F2's menu closed\n" << s.describe();
    s.send("<F2>f");
    EXPECT_EQ(read_when(s, "out.prn", sheet + "\n\x0c"), sheet + "\n\x0c");
    s.settle();
    // Printing goes through the saving path yet must not report the file as unsaved.
    EXPECT_EQ(s.find_row("NOT saved"), -1) << s.describe();
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << "the sheet is still changed\n" << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ(read("crlf.txt"), "alpha\r\n  beta\r\n") << "printing did not save";
}

// "PRN" is the spooler: lp gets the sheet on its input, and what it says shows in the editor's
// own status line or error box, never over the editor's screen.
TEST_F(ToolsE2E, TheSpoolerGetsTheSheetAndWhatItSaysIsShownInPlace) {
    write("f.txt", "to the printer\n");
    std::system(("mkdir '" + dir + "/bin'").c_str());
    // Each call rewrites bin/lp: the script copies its input to dir/spooled, found from its own
    // path, and then runs the given body.
    auto spooler = [&](const std::string &body) {
        write("bin/lp", "#!/bin/sh\ncat > \"$(dirname \"$0\")/../spooled\"\n" + body);
        std::system(("chmod +x '" + dir + "/bin/lp'").c_str());
    };
    // A spooler that succeeds prints a request id on stdout and a warning on stderr; only the
    // stdout line is expected on the status line.
    spooler("echo 'request id is tov-7 (1 file(s))'\necho 'lp: a warning' >&2\n");
    start({"f.txt"}, dir + "/bin:/usr/bin:/bin");
    s.send("<F2>p");
    ASSERT_TRUE(s.wait_for("request id is tov-7")) << s.describe();
    EXPECT_EQ(read("spooled"), "to the printer\n");
    EXPECT_LT(s.find_row("a warning"), 0) << s.describe();
    EXPECT_NE(s.row(1).find("to the printer"), std::string::npos) << s.describe();
    // A failing spooler exits 1; its stderr line is expected inside the error box next to "File:",
    // along with "Input/output error".
    spooler("echo 'lp: Error - no default destination available.' >&2\nexit 1\n");
    s.send("<F2>p");
    ASSERT_TRUE(s.wait_for("Input/output error")) << s.describe();
    int box = s.find_row("lp: Error - no default destination available.");
    ASSERT_GE(box, 0) << s.describe();
    EXPECT_NE(s.row(box).find("File:"), std::string::npos) << "inside the box\n" << s.describe();
    EXPECT_LT(s.find_row("NOT saved"), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    // Nothing the spooler printed may reach the editor's own output stream.
    EXPECT_EQ(s.stdout_text(), "") << "nothing of the spooler's on the editor's output";
    quit_discarding();
}

}  // namespace

// Files from end to end: open from the command line, edit, save, and the questions before
// closing or quitting, with real files in a scratch directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class FilesE2E : public e2e_dir_test {
  protected:
    // True when `name` exists in the scratch directory, checked with access(F_OK).
    bool exists(const std::string &name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
    // Starts tov in the scratch directory and waits for the status strip, so that keys sent
    // afterwards reach a drawn editor; settle() then lets the first screen finish before the test
    // looks at rows.
    void start(pty_session &s, const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
};

TEST_F(FilesE2E, TypedTextUndoneAndRedoneIsSaved) {
    write("u.txt", "text\n");
    pty_session s;
    start(s, {"u.txt"});
    s.send("new ");
    s.settle();
    // Alt-Z takes back the typed "new ", so "new text" must vanish; Alt-Y below brings it back,
    // and the redone text is what Alt-S saves.
    s.send("<A-z>");
    s.settle();
    EXPECT_LT(s.find_row("new text"), 0) << s.describe();
    s.send("<A-y>");
    s.settle();
    EXPECT_GE(s.find_row("new text"), 0) << s.describe();
    s.send("<A-s>");
    s.settle();
    // The editor writes the file from its own process, so read_when polls until the content
    // matches or about three seconds pass.
    EXPECT_EQ("new text\n", read_when(s, "u.txt", "new text\n"));
}

TEST_F(FilesE2E, TwoFilesOpenEditSaveAndQuit) {
    write("a.txt", "alpha\nsecond\n");
    write("b.txt", "bravo\n");
    pty_session s;
    start(s, {"a.txt", "b.txt"});
    // With two files given, b.txt is the view in front, so the first "X" lands in it and Alt-N is
    // needed to reach a.txt.
    EXPECT_GE(s.find_row("bravo"), 0) << s.describe();
    s.send("X<A-s>");
    s.settle();
    EXPECT_EQ("Xbravo\n", read_when(s, "b.txt", "Xbravo\n"));
    s.send("<A-n>");  // the other view
    s.settle();
    s.send("Y<A-s>");
    s.settle();
    EXPECT_EQ("Yalpha\nsecond\n", read_when(s, "a.txt", "Yalpha\nsecond\n")) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

// A terminal's bracketed paste of indented code with tabs and CR LF, split across writes the way
// a terminal sends a large paste: saved as it was pasted, with no indent added.
TEST_F(FilesE2E, BracketedPasteIsSavedAsPasted) {
    write("p.py", "end\n");
    pty_session s;
    start(s, {"p.py"});
    std::string pasted, want;
    // Three kinds of line in turn, with tabs and indents: i = 0 gives "def f0():", i = 1 "    if
    // x:\ty = 1", i = 2 "        return\t2". Odd lines end in CR LF and even ones in a lone CR,
    // and every ending must come back as "\n".
    for (int i = 0; i < 300; i++) {
        std::string line = i % 3 == 0   ? "def f" + std::to_string(i) + "():"
                           : i % 3 == 1 ? "    if x:\ty = 1"
                                        : "        return\t" + std::to_string(i);
        pasted += line + (i % 2 ? "\r\n" : "\r");
        want += line + "\n";
    }
    // ESC [200~ and ESC [201~ mark the start and end of a bracketed paste, which tells the editor
    // not to auto-indent the text inside.
    std::string bytes = "\x1b[200~" + pasted + "\x1b[201~";
    // Slices of 1000 bytes, so a marker or a line may be split between two writes as with a real
    // terminal.
    for (size_t at = 0; at < bytes.size(); at += 1000) s.send_raw(bytes.substr(at, 1000));
    // 297 is the last multiple of 3 below 300, so "def f297():" is the final def line and its
    // showing means almost all of the paste has arrived.
    ASSERT_TRUE(s.wait_for("def f297():")) << s.describe();
    s.settle();
    s.send("<A-s>");
    // The cursor starts at the top, so the pasted text comes before the file's own "end" line.
    EXPECT_EQ(want + "end\n", read_when(s, "p.py", want + "end\n")) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(FilesE2E, QuitAsksAboutUnsavedChanges) {
    write("a.txt", "alpha\n");
    pty_session s;
    start(s, {"a.txt"});
    s.send("Z<A-x>");
    ASSERT_TRUE(s.wait_for("File has unsaved changes.")) << s.describe();
    EXPECT_GE(s.find_row("Save file?"), 0);
    EXPECT_GE(s.find_row("a.txt"), 0) << s.describe();
    // Esc answers neither yes nor no: the quit is cancelled and the question must disappear.
    s.send("<Esc>");
    s.settle();
    EXPECT_LT(s.find_row("Save file?"), 0) << "Esc must keep the editor running";
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ("alpha\n", read_when(s, "a.txt", "alpha\n"));
}

// The name a "Save file?" box asks about: the row above "File has unsaved changes.".
std::string asked_about(const pty_session &s) {
    // Row 0 has nothing above it, so r > 0 is required; when no box is shown the answer is "".
    int r = s.find_row("File has unsaved changes.");
    return r > 0 ? s.row(r - 1) : "";
}

TEST_F(FilesE2E, QuitAsksAboutEveryChangedFile) {
    write("a.txt", "alpha\n");
    write("b.txt", "bravo\n");
    pty_session s;
    start(s, {"a.txt", "b.txt"});
    // "1" goes into b.txt, the front view, and after Alt-N "2" goes into a.txt; which file is
    // asked about first is not fixed, so the test reads it from the box.
    s.send("1<A-n>2<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    bool a_first = asked_about(s).find("a.txt") != std::string::npos;
    const char *second = a_first ? "b.txt" : "a.txt";
    s.send("n");
    // The other changed file is asked about too before the editor ends.
    for (int i = 0; i < 100 && asked_about(s).find(second) == std::string::npos; i++) s.pump(30);
    EXPECT_NE(asked_about(s).find(second), std::string::npos) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    EXPECT_EQ("alpha\n", read("a.txt"));
    EXPECT_EQ("bravo\n", read("b.txt"));
}

TEST_F(FilesE2E, YesOnAnUnnamedSheetAsksForAName) {
    pty_session s;
    start(s, {});
    s.send("hello<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("y");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("new.txt<Enter>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
    std::string saved = read("new.txt");
    // A saved new sheet may or may not end with a line end; both forms are accepted.
    EXPECT_TRUE(saved == "hello" || saved == "hello\n") << saved;
}

TEST_F(FilesE2E, CtrlSSavesEveryChangedFileAndNamesTheUnnamedOne) {
    write("a.txt", "one\n");
    write("b.txt", "two\n");
    pty_session s;
    start(s, {"a.txt", "b.txt"});
    // As above, "1" changes b.txt and "2" changes a.txt; one Ctrl-S must then write both files.
    s.send("1<A-n>2");
    s.settle();
    s.send("<C-s>");
    s.settle();
    EXPECT_EQ("1two\n", read_when(s, "b.txt", "1two\n")) << s.describe();
    EXPECT_EQ("2one\n", read_when(s, "a.txt", "2one\n")) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();

    // A second session with an unnamed sheet: Ctrl-S there reports the missing name instead of
    // saving.
    pty_session t;
    start(t, {});
    t.send("text<C-s>");
    ASSERT_TRUE(t.wait_for("File has no name!")) << t.describe();
    t.send("<Esc>");
    t.settle();
    t.send("<A-x>");
    ASSERT_TRUE(t.wait_for("Save file?")) << t.describe();
    t.send("n");
    EXPECT_EQ(0, t.wait_exit()) << t.describe();
}

TEST_F(FilesE2E, LineOptionAndGotoLine) {
    std::string text;
    for (int i = 1; i <= 20; i++) text += "row" + std::to_string(i) + "\n";
    write("n.txt", text);
    pty_session s;
    start(s, {"n.txt", "#5"});
    int r = s.find_row("ESC=menus F1=Help");
    ASSERT_GE(r, 0);
    EXPECT_NE(std::string::npos, s.row(r).find("R5 ")) << s.describe();
    s.send("<C-g>");
    ASSERT_TRUE(s.wait_for("Goto line:")) << s.describe();
    // The backspaces remove what the prompt offers; 99 is past the file's 20 lines, so the prompt
    // must stay open.
    s.send("<BS><BS><BS>99<Enter>");
    s.settle();
    EXPECT_GE(s.find_row("Goto line:"), 0) << "out of range must ask again\n" << s.describe();
    s.send("<BS><BS><BS>12<Enter>");
    s.settle();
    EXPECT_LT(s.find_row("Goto line:"), 0) << s.describe();
    // The status strip is expected to stay on row r, so r is reused rather than looked up again.
    EXPECT_NE(std::string::npos, s.row(r).find("R12 ")) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(FilesE2E, CrLfFileComesBackByteForByte) {
    write("w.txt", "first\r\nsecond\r\n");
    pty_session s;
    start(s, {"w.txt"});
    s.send("<Down><End>!<A-s>");
    s.settle();
    EXPECT_EQ("first\r\nsecond!\r\n", read_when(s, "w.txt", "first\r\nsecond!\r\n"));
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(FilesE2E, KillKeepsUnsavedWorkBesideTheFile) {
    write("k.txt", "kept\n");
    pty_session s;
    start(s, {"k.txt"});
    s.send("new ");
    s.settle();
    kill(s.pid(), SIGTERM);
    // 143 is 128 + SIGTERM (15); wait_exit returns -1 only if the editor had to be killed after
    // waiting.
    EXPECT_EQ(143, s.wait_exit()) << "no key is needed\n" << s.describe();
    EXPECT_EQ("kept\n", read_when(s, "k.txt", "kept\n"))
        << "the file itself is never written on a trap";
    EXPECT_EQ("new kept\n", read_when(s, "k.txt.save", "new kept\n"));
    EXPECT_NE(std::string::npos, s.stdout_text().find("k.txt.save")) << s.stdout_text();
}

TEST_F(FilesE2E, AltQAsksBeforeClosingAChangedFile) {
    write("q.txt", "quiet\n");
    pty_session s;
    start(s, {"q.txt"});
    s.send("Z<A-q>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    EXPECT_GE(s.find_row("q.txt"), 0) << s.describe();
    s.send("<Esc>");
    s.settle();
    EXPECT_GE(s.find_row("Zquiet"), 0) << "Esc must keep the view\n" << s.describe();
    s.send("<A-q>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    s.settle();
    // After N the view is closed, so none of its text is left on the screen.
    EXPECT_LT(s.find_row("quiet"), 0) << "N closes the view\n" << s.describe();
    EXPECT_EQ("quiet\n", read("q.txt"));
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << "the empty view left behind has nothing to ask\n"
                                << s.describe();
}

// A terminal that goes away (SIGHUP) ends the editor without a key, and every changed file,
// not only the front one, goes to "<name>.save" with its own line ends.
TEST_F(FilesE2E, HangUpKeepsEveryChangedFileBesideIt) {
    write("a.txt", "one\r\ntwo\r\n");
    write("b.txt", "bee\n");
    write("c.txt", "sea\n");
    pty_session s;
    start(s, {"a.txt", "b.txt", "c.txt"});
    // Each "X" goes into whichever view is in front, and Alt-N moves to the next one, so all three
    // files are changed.
    s.send("X<A-n>X<A-n>X");  // the three views in turn, each changed
    s.settle();
    kill(s.pid(), SIGHUP);
    // A three-second limit: -1 would mean the editor waited for a key and was killed.
    int status = s.wait_exit(3000);
    EXPECT_NE(-1, status) << "waited for a key after a hang-up";
    EXPECT_NE(0, status);
    EXPECT_EQ("Xone\r\ntwo\r\n", read_when(s, "a.txt.save", "Xone\r\ntwo\r\n"));
    EXPECT_EQ("Xbee\n", read_when(s, "b.txt.save", "Xbee\n"));
    EXPECT_EQ("Xsea\n", read_when(s, "c.txt.save", "Xsea\n"));
    EXPECT_EQ("one\r\ntwo\r\n", read("a.txt")) << "the file itself is never written on a trap";
    std::string out = s.stdout_text();
    // Each rescue file must be named on the editor's standard output.
    for (const char *name : {"a.txt.save", "b.txt.save", "c.txt.save"})
        EXPECT_NE(std::string::npos, out.find(name)) << out;
}

}  // namespace

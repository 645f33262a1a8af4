// UTF-8 text and tab characters through the real terminal: characters typed on a UTF-8
// terminal reach the file as their UTF-8 bytes, and a Makefile edited and saved keeps its tabs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class Utf8E2E : public e2e_dir_test {
  protected:
    void start(pty_session &s, const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.settle();
    }
};

TEST_F(Utf8E2E, TypedCharactersAreSavedAsUtf8) {
    write("t.txt", "");
    pty_session s;
    start(s, {"t.txt"});
    s.send_raw("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    s.settle();
    // é has a glyph of its own; 日本 show as two cells each.
    EXPECT_GE(s.find_row("caf\xC3\xA9 "), 0) << s.describe();
    s.send("<A-s>");
    s.settle();
    const std::string want = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    EXPECT_EQ(want, read_when(s, "t.txt", want)) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(Utf8E2E, CharactersBeyondCodePage437ShowAsThemselves) {
    const std::string ja = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
    const std::string euro = "\xE2\x82\xAC";
    write("u.txt", ja + " costs 5" + euro + "\n");
    pty_session s;
    start(s, {"u.txt"});
    int r = s.find_row(ja + " costs 5" + euro);
    ASSERT_GE(r, 0) << s.describe();
    int c = 0;
    while (c < 80 && s.cell(r, c).text != "\xE6\x97\xA5") c++;
    ASSERT_LT(c, 80) << s.describe();
    // Each ideograph takes two columns; the text after them stands where the editor put it.
    EXPECT_EQ(s.cell(r, c).width, 2);
    EXPECT_EQ(s.cell(r, c + 1).width, 0);
    EXPECT_EQ(s.cell(r, c + 2).text, "\xE6\x9C\xAC");
    EXPECT_EQ(s.cell(r, c + 4).text, "\xE8\xAA\x9E");
    EXPECT_EQ(s.cell(r, c + 14).text, euro);
    // Typing in front of them moves them along whole.
    s.send("x");
    s.settle();
    EXPECT_GE(s.find_row("x" + ja + " costs 5" + euro), 0) << s.describe();
    EXPECT_EQ(s.cell(r, c + 1).text, "\xE6\x97\xA5") << s.describe();
    s.send("<A-x>");
    s.settle();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

TEST_F(Utf8E2E, MakefileKeepsItsTabAfterAnEdit) {
    write("Makefile", "all: hello\n\nhello: hello.c\n\tcc -o hello hello.c\n");
    pty_session s;
    start(s, {"Makefile"});
    // The recipe shows its tab as blanks up to the stop, not as a glyph.
    EXPECT_GE(s.find_row("    cc -o hello"), 0) << s.describe();
    s.send("<Down><Down><Down><End> -O2<A-s>");
    s.settle();
    const std::string want = "all: hello\n\nhello: hello.c\n\tcc -o hello hello.c -O2\n";
    EXPECT_EQ(want, read_when(s, "Makefile", want)) << s.describe();
    // Enter copies the tab indentation; Backspace takes it away and Tab types it again.
    s.send("<Enter><BS><Tab>rm -f x<A-s>");
    s.settle();
    const std::string more = want + "\trm -f x\n";
    EXPECT_EQ(more, read_when(s, "Makefile", more)) << s.describe();
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

}  // namespace

namespace {

TEST_F(Utf8E2E, ALetterWithACombiningMarkReachesTheTerminalWhole) {
    // cafe + U+0301, a blank, 日本, a tab and more text.
    write("m.txt", "cafe\xCC\x81 \xE6\x97\xA5\xE6\x9C\xAC\ttab\n");
    pty_session s;
    start(s, {"m.txt"});
    int r = s.find_row("caf");
    ASSERT_GE(r, 0) << s.describe();
    int c = 0;
    while (c < 80 && s.cell(r, c).text != "c") c++;
    ASSERT_LT(c, 76) << s.describe();
    EXPECT_EQ(s.cell(r, c + 3).text, "e\xCC\x81") << s.describe();
    // Everything after it stands where the editor put it: the mark took no column.
    EXPECT_EQ(s.cell(r, c + 4).text, " ");
    EXPECT_EQ(s.cell(r, c + 5).text, "\xE6\x97\xA5");
    EXPECT_EQ(s.cell(r, c + 7).text, "\xE6\x9C\xAC");
    EXPECT_EQ(s.cell(r, c + 9).text, " ") << "the tab shows as blanks";
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit()) << s.describe();
}

}  // namespace

// A C file of 509,063 lines through the real binary: it opens whole, Ctrl-PgDn shows its last
// line with R509063 in the status strip, and one typed character saved with Alt-S gives the file
// one byte longer and otherwise the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class BigFilesE2E : public e2e_dir_test {};

// C-like lines: a function per 7 lines, so the file reads like source (about 19 MB).
std::string c_file(int lines) {
    static const char *const body[] = {
        "static int counter_%d(const char *text, int len)",
        "{",
        "    int n = 0;  /* characters counted in %d */",
        "    for (int i = 0; i < len; i++) n += text[i] != ' ';",
        "    return n > 0 ? n : 0;",
        "}",
        "",
    };
    std::string out;
    char line[128];
    for (int i = 0; i < lines - 1; i++) {
        std::snprintf(line, sizeof line, body[i % 7], i, i);
        out += line;
        out += '\n';
    }
    out += "/* TOVBENCH-LAST-LINE-MARK the end */";  // no line end: the last line is this one
    return out;
}

TEST_F(BigFilesE2E, A509063LineFileOpensWholeAndSavesOneByteLonger) {
    const std::string text = c_file(509063);
    write("code.c", text);
    pty_session s;
    ASSERT_TRUE(s.start({"code.c"}, dir));
    ASSERT_TRUE(s.wait_for("counter_0", 20000)) << s.describe();
    s.settle();
    EXPECT_LT(s.find_row("too big"), 0) << s.describe();
    s.send("<C-PgDn>");
    ASSERT_TRUE(s.wait_for("R509063", 5000)) << s.describe();
    EXPECT_GE(s.find_row("TOVBENCH-LAST-LINE-MARK"), 0) << s.describe();
    s.send("<Home>X<A-s>");
    s.settle();
    std::string want = text;
    want.insert(want.rfind("/* TOVBENCH"), "X");
    std::string got = read_when(s, "code.c", want);
    EXPECT_EQ(got.size(), text.size() + 1);
    EXPECT_TRUE(got == want) << "the file otherwise the same";
    s.send("<A-x>");
    s.settle();
}

}  // namespace

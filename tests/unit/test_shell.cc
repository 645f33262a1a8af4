// The shell command's % sequences, the quoting that keeps a file name one word that never runs
// anything, and the reader of compiler error references.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/shell.h"

namespace {

struct expand_case {
    const char *command;
    const char *name;
    const char *expected;
};

TEST(ShellExpand, PercentSequences) {
    const expand_case cases[] = {
        {"make %n", "/src/a.c", "make '/src/a.c'"},
        {"100%% done", "/a", "100% done"},
        {"a%xb%Nc", "/a", "abc"},         // unknown sequences (N is not n) give nothing
        {"cc %n%", "/a.c", "cc '/a.c'"},  // a lone % at the end is dropped
        {"%n %n", "/x", "'/x' '/x'"},
        {"make 2>&1 | tee LOG.TXT", "/a", "make 2>&1 | tee LOG.TXT"},
        {"echo %n", "", "echo ''"},
        {"echo %n", "/a b/c d.c", "echo '/a b/c d.c'"},
        {"echo %n", "/it's.c", "echo '/it'\\''s.c'"},
        {"echo %n", "/$(touch x).c", "echo '/$(touch x).c'"},
        {"echo %n", "-rf", "echo './-rf'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell_expand(c.command, c.name), c.expected) << c.command << " on " << c.name;
}

// What a real shell makes of the expansion: exactly one argument, the name byte for byte, and
// nothing run on the way.
TEST(ShellExpand, AShellSeesTheNameAsOneHarmlessWord) {
    auto dir = std::filesystem::temp_directory_path() / ("tov_shell_quote_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string names[] = {dir.string() + "/a b.c", dir.string() + "/it's \"q\".c",
                                 dir.string() + "/$(touch " + dir.string() + "/owned).c",
                                 dir.string() + "/`touch owned2`;x&y|z.c",
                                 dir.string() + "/\xe4\xf6.c"};
    for (const std::string &name : names) {
        std::string cmd = shell_expand("printf '[%%s]' %n", name.c_str());
        FILE *p = popen(("cd " + dir.string() + " && " + cmd).c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[512] = {};
        size_t n = fread(buf, 1, sizeof buf - 1, p);
        pclose(p);
        EXPECT_EQ(std::string(buf, n), "[" + name + "]") << cmd;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "owned"));
    EXPECT_FALSE(std::filesystem::exists(dir / "owned2"));
    std::filesystem::remove_all(dir);
}

struct parse_case {
    const char *line;
    const char *file;  // null: not a reference
    long row, column;
};

TEST(ErrorLine, CompilerAndMakeLinesAndLookAlikes) {
    const parse_case cases[] = {
        // gcc
        {"main.c:4:12: error: 'y' undeclared (first use in this function)", "main.c", 4, 12},
        {"main.c:4:12: note: each undeclared identifier is reported only once", "main.c", 4, 12},
        {"In file included from main.c:2:", "main.c", 2, 0},
        {"                 from src/b.h:7,", nullptr, 0, 0},  // a comma, not a colon, ends it
        {"                 from src/b.c:9:", "src/b.c", 9, 0},
        // clang
        {"src/x.cpp:10:3: error: use of undeclared identifier 'q'", "src/x.cpp", 10, 3},
        {"/abs/path/y.h:120:1: warning: unused function", "/abs/path/y.h", 120, 1},
        // make and ld
        {"Makefile:2: recipe for target 'all' failed", "Makefile", 2, 0},
        {"Makefile:7: *** missing separator.  Stop.", "Makefile", 7, 0},
        {"a b.c:3: error", "a b.c", 3, 0},
        // Python tracebacks, and the file(line) form of Microsoft's and older tools
        {"  File \"tools/x.py\", line 12, in main", "tools/x.py", 12, 0},
        {"File \"x.py\", line 3", "x.py", 3, 0},
        {"main.c(14): error C2065: 'y': undeclared identifier", "main.c", 14, 0},
        {"src\\a.cpp(7,21): warning C4100: unused", "src\\a.cpp", 7, 21},
        {"b.pas(9)", "b.pas", 9, 0},
        {"  File \"x.py\", line 0", nullptr, 0, 0},
        {"  File \"\", line 4", nullptr, 0, 0},
        {"call(3) returned", nullptr, 0, 0},  // more text after ")" without a colon
        {"f(x) failed", nullptr, 0, 0},
        // look-alikes
        {"make: *** [Makefile:2: all] Error 1", nullptr, 0, 0},
        {"make[1]: Entering directory '/tmp/x'", nullptr, 0, 0},
        {"main.c: In function 'main':", nullptr, 0, 0},
        {"    4 |     return y;", nullptr, 0, 0},
        {"main.o:(.text+0x5): undefined reference to `f'", nullptr, 0, 0},
        {"/usr/bin/ld: main.o: in function `main':", nullptr, 0, 0},
        {"main.c:0: nothing", nullptr, 0, 0},
        {"main.c:12", nullptr, 0, 0},
        {":3: no name", nullptr, 0, 0},
        {" main.c:3: indented", nullptr, 0, 0},
        {"", nullptr, 0, 0},
    };
    for (const auto &c : cases) {
        error_ref ref;
        int len = static_cast<int>(std::string(c.line).size());
        int got = parse_error_line(c.line, len, &ref);
        EXPECT_EQ(got, c.file ? 1 : 0) << c.line;
        if (!got || !c.file) continue;
        EXPECT_EQ(ref.file, c.file) << c.line;
        EXPECT_EQ(ref.line, c.row) << c.line;
        EXPECT_EQ(ref.column, c.column) << c.line;
    }
}

TEST(ErrorLine, OnlyTheGivenLengthIsRead) {
    error_ref ref;
    EXPECT_EQ(parse_error_line("main.c:4:9: x", 7, &ref), 0);  // "main.c:" alone
    EXPECT_EQ(parse_error_line("main.c:4:9: x", 9, &ref), 1);
    EXPECT_EQ(ref.column, 0);
}

}  // namespace

// A 2 MB JSON file on one line through the real binary: ten characters typed in the middle of
// the line, the status strip counting it as line 1 with the column in the whole line, and the
// file saved as the one line it was, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

class LongLinesE2E : public e2e_dir_test {};

// The one-line JSON a minifier would write for a list of 2 MB of small records.
std::string one_line_json() {
    std::string t = "{\"items\":[";
    for (int i = 0; t.size() < 2 * 1024 * 1024; i++) {
        if (i) t += ',';
        t += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) +
             "\",\"tags\":[\"a\",\"b\"]}";
    }
    return t + "]}\n";
}

TEST_F(LongLinesE2E, TypingInTheMiddleOfA2MBLineSavesItExactly) {
    const std::string text = one_line_json();
    write("data.json", text);
    pty_session s;
    ASSERT_TRUE(s.start({"data.json"}, dir));
    ASSERT_TRUE(s.wait_for("{\"items\"", 10000)) << s.describe();
    s.settle();
    // Down steps over the rows of 8,184 characters the line shows as.
    std::string down;
    for (int i = 0; i < 128; i++) down += "<Down>";
    s.send(down);
    s.send("0123456789");
    const size_t at = 128 * 8184;
    ASSERT_TRUE(s.wait_for("C" + std::to_string(at + 10 + 1), 5000)) << s.describe();
    int strip = s.find_row("C" + std::to_string(at + 11));
    EXPECT_EQ(strip, s.find_row("R1 ")) << s.describe();
    s.send("<A-s>");
    s.settle();
    std::string want = text;
    want.insert(at, "0123456789");
    std::string got = read_when(s, "data.json", want);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "the file otherwise the same";
    s.send("<A-x>");
    s.settle();
}

}  // namespace

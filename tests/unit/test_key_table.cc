// The key table and the dispatcher: the row rule, the table's shape, and which keys run, quit
// or fall through to typing.
#include <gtest/gtest.h>

#include <cstring>

#include "app/key_table.h"
#include "app/reset.h"
#include "base/key_queue.h"

namespace {

constexpr uint16_t CTRL = 0x0104;  // a Ctrl combination as the terminal reports it
constexpr int NONE = -1;

struct row_case {
    const char *what;
    uint16_t key;
    uint16_t shift;
    int row;  // NONE: beyond the table
};

const row_case ROW_CASES[] = {
    {"Alt-Q", 0x1000, 0x0208, 0},
    {"Alt-X", 0x2D00, 0x0208, 29},
    {"F1", 0x3B00, 0, 43},
    {"Shift-F2", 0x5500, 0x0002, 69},
    {"Ctrl-PgUp, last scan-code row", 0x8400, CTRL, 116},
    {"Ctrl-A", 0x1E01, CTRL, 117},
    {"Ctrl-Z", 0x2C1A, CTRL, 142},
    {"Ctrl-2 (character 0)", 0x0300, CTRL, 116},
    {"Ctrl-Alt-X: Alt-X's key word, Ctrl-2's row", 0x2D00, CTRL, 116},
    {"Ctrl-Left by scan code", 0x7300, CTRL, 99},
    {"Ctrl with a printable character", 0x1E61, CTRL, NONE},
    {"Tab: scan code below 16", 0x0F09, 0, NONE},
    {"F12 does not fall into Ctrl-B", 0x8600, 0, NONE},
    {"Ctrl-Down does not fall into Ctrl-M", 0x9100, CTRL, NONE},
    {"Alt-Left has its own row", 0x9B00, 0x0208, 145},
    {"Alt-Right has its own row", 0x9D00, 0x0208, 146},
};

TEST(KeyTable, RowRule) {
    for (const row_case &c : ROW_CASES) {
        int row = key_row(c.key, c.shift);
        if (c.row == NONE) {
            EXPECT_GE(row, KEY_TABLE_ROWS) << c.what;
        } else {
            EXPECT_EQ(row, c.row) << c.what;
        }
    }
}

TEST(KeyTable, RowsMatchTheKeysTheyName) {
    for (int row = 0; row <= 116; ++row) EXPECT_EQ(key_table[row].scan, row + 16) << row;
    // Each Ctrl-letter row names its letter and that letter key's scan code.
    const uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        const key_binding &b = key_table[117 + i];
        EXPECT_EQ(b.key_name[0], 'c');
        EXPECT_EQ(b.key_name[1], 'A' + i);
        EXPECT_EQ(b.scan, letter_scan[i]) << b.key_name;
    }
    EXPECT_STREQ(key_table[29].command_name, "quit");
    EXPECT_STREQ(key_table[123].command_name, "goto-line");
    EXPECT_STREQ(key_table[133].command_name, key_table[56].command_name);  // Ctrl-Q is Up
    EXPECT_STREQ(key_table[143].key_name, "AltUp");
    EXPECT_EQ(key_table[147].key_name[0], '\0');
}

class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override { tov_reset_all(); }
};

// What the dispatcher answers for a fresh key: -1 quit, -2 a command ran, 0 no command.
TEST_F(Dispatch, AnswersByKey) {
    struct {
        const char *what;
        uint16_t key, shift;
        int answer;
    } rows[] = {
        {"Alt-X with nothing unsaved quits", 0x2D00, 0x0208, -1},
        {"Alt-Q runs its command", 0x1000, 0x0208, -2},
        {"F9 has no command", 0x4300, 0, 0},
        {"Shift-F1 has no command", 0x5400, 0, 0},
        {"Alt-1 has no command", 0x7800, 0, 0},
        {"Alt-R has no command", 0x1300, 0, 0},
    };
    for (const auto &r : rows) {
        dispatch_reset();
        EXPECT_EQ(dispatch_key(key_event{r.key, r.shift, 1, 1}), r.answer) << r.what;
    }
}

TEST_F(Dispatch, TovExit2DoesNothingUnlessArmed) {
    EXPECT_EQ(tov_exit2(), 0);
    dispatch().exit_armed = 1;
    EXPECT_EQ(tov_exit2(), 1);
}

}  // namespace

// Message boxes: severity words, which keys answer which key set, and the box as drawn (texts,
// numbers, labels, the 58-character cut, the redbox colours), read while the box waits.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/reset.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "platform/console.h"
#include "screen/screen.h"

namespace {

constexpr int ROWS = 25, COLS = 80;
constexpr int TOP = (ROWS - 7) / 2, LEFT = (COLS - 60) / 2;  // where a 60-column box goes

TEST(MsgTable, SeverityComesFromTheCodeAlone) {
    const struct {
        int code;
        const char *word;
    } cases[] = {{0, "Notice:"},    {1, "Notice:"},    {99, "Notice:"},
                 {100, "Warning:"}, {199, "Warning:"}, {200, "Error:"}};
    for (const auto &c : cases) EXPECT_STREQ(msg_severity(c.code), c.word) << c.code;
}

TEST(MsgTable, LookUpFindsRowsAndEndsAtTheEndRow) {
    EXPECT_STREQ(find_msg(30, 1)->line1, "error parsing filename");
    EXPECT_STREQ(find_msg(2, 100)->line2, "Save file?");
    const msg_row *none = find_msg(7, 5);
    EXPECT_EQ(none->group, -1);
    EXPECT_EQ(none->line1, nullptr);
    EXPECT_EQ(none->line2, nullptr);
}

TEST(MsgTable, KeysAnswerOnlyWithTheirWholeKeyWordAndBit) {
    const int all = MSG_SPACE_CONTINUE | MSG_RETURN_RETRY | MSG_ESC_CANCEL | MSG_YES | MSG_NO;
    const struct {
        int keys;
        uint16_t key;
        int answer;
    } cases[] = {
        {all, 0x3920, MSG_SPACE_CONTINUE},
        {all, 0x011B, MSG_ESC_CANCEL},
        {MSG_ESC_ABORT | MSG_ESC_CANCEL, 0x011B, MSG_ESC_ABORT},
        {all, 0x1C0D, MSG_RETURN_RETRY},
        {all, 0xE00D, MSG_RETURN_RETRY},
        {all, 0x1579, MSG_YES},
        {all, 0x1559, MSG_YES},
        {all, 0x316E, MSG_NO},
        {all, 0x2C59, 0},  // a Y on another key (another layout)
        // A notice that only goes on is also got rid of with Esc and Enter; a box with a
        // choice is not answered by a key it does not offer.
        {MSG_SPACE_CONTINUE, 0x011B, MSG_SPACE_CONTINUE},
        {MSG_SPACE_CONTINUE, 0x1C0D, MSG_SPACE_CONTINUE},
        {MSG_SPACE_CONTINUE, 0xE00D, MSG_SPACE_CONTINUE},
        {MSG_SPACE_CONTINUE | MSG_ESC_CANCEL, 0x1C0D, 0},
        {MSG_YES | MSG_NO, 0x011B, 0},
        {MSG_YES, 0x316E, 0},
        {all, 0x1E61, 0},
        {MSG_YES | MSG_APPEND | MSG_NO, 0x1E61, MSG_APPEND},
        {MSG_YES | MSG_APPEND | MSG_NO, 0x1E41, MSG_APPEND},
    };
    for (const auto &c : cases)
        EXPECT_EQ(msg_answer(c.keys, c.key), c.answer) << std::hex << c.key << " in " << c.keys;
}

// The box is read from the logical video buffer when the key hook sees the answering key.
struct box_capture {
    std::vector<con_cell> cells;
    int keys_seen = 0;
};
box_capture capture;

uint16_t capture_hook(uint16_t) {
    capture.cells.assign(con_lvb(), con_lvb() + ROWS * COLS);
    ++capture.keys_seen;
    return 1;
}

class MsgBox : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(con_open_memory(ROWS, COLS), 1);
        screen_init();
        tov_reset_all();
        capture = box_capture{};
        key_queue().key_hook = capture_hook;
    }
    void TearDown() override {
        key_queue_reset();
        screen_done();
        con_close();
    }
    static void press(std::initializer_list<uint16_t> keys) {
        static uint32_t t = 1;  // every key typed after the one before
        for (uint16_t k : keys) key_queue_put(key_event{k, 0, t++, 0});
    }
    // Text of box row r from column c, as the box showed it.
    static std::string text_at(int r, int c, int len) {
        std::string s;
        for (int i = 0; i < len; ++i)
            s += static_cast<char>(capture.cells[(TOP + r) * COLS + LEFT + c + i] & 0xFF);
        return s;
    }
    static uint8_t attr_at(int r, int c) { return capture.cells[(TOP + r) * COLS + LEFT + c] >> 8; }
};

TEST_F(MsgBox, ShowsHeaderTextLinesAndLabels) {
    press({0x316E});
    EXPECT_EQ(show_msg(2, 100, MSG_ESC_CANCEL | MSG_YES | MSG_NO, "/tmp/a.c"), MSG_NO);
    EXPECT_EQ(text_at(1, 2, 8), "Warning:");
    EXPECT_EQ(text_at(1, 11, 4), "2   ");
    EXPECT_EQ(text_at(1, 16, 4), "100 ");
    EXPECT_EQ(text_at(2, 1, 8), "/tmp/a.c");
    EXPECT_EQ(text_at(3, 1, 25), "File has unsaved changes.");
    EXPECT_EQ(text_at(4, 1, 10), "Save file?");
    EXPECT_EQ(text_at(5, 2, 22), "ESC-cancel Y-yes N-no ");
    // Redbox colours: role A for the box and its double frame, role B on the key row.
    EXPECT_EQ(capture.cells[TOP * COLS + LEFT], (colour_table[2][0] << 8) | 0xC9);
    EXPECT_EQ(attr_at(3, 30), colour_table[2][0]);
    EXPECT_EQ(attr_at(5, 1), colour_table[2][1]);
    EXPECT_EQ(attr_at(5, 58), colour_table[2][1]);
    EXPECT_EQ(attr_at(5, 59), colour_table[2][0]);
    // Gone again: the screen under it is blank on black.
    EXPECT_EQ(con_lvb()[(TOP + 3) * COLS + LEFT + 1], 0x0020);
}

TEST_F(MsgBox, IgnoresKeysOutsideItsSet) {
    press({0x1E61, 0x1C0D, 0x3920});
    EXPECT_EQ(show_msg0(20, 200, MSG_SPACE_CONTINUE | MSG_ESC_CANCEL), MSG_SPACE_CONTINUE);
    EXPECT_EQ(key_queue().pending, 0);  // the two keys before Space were read and ignored
}

TEST_F(MsgBox, ANoticeThatOnlyGoesOnTakesEscAndEnterToo) {
    for (uint16_t key : {uint16_t(0x011B), uint16_t(0x1C0D)}) {
        press({key});
        EXPECT_EQ(show_msg0(20, 200, MSG_SPACE_CONTINUE), MSG_SPACE_CONTINUE) << std::hex << key;
        EXPECT_EQ(key_queue().pending, 0);
    }
}

TEST_F(MsgBox, LongTextShowsItsLast58Characters) {
    std::string name = "/" + std::string(59, 'a') + "0123456789";  // 70 characters
    press({0x3920});
    show_msg(2, 205, MSG_SPACE_CONTINUE, name.c_str());
    EXPECT_EQ(text_at(2, 1, 58), name.substr(12));
    EXPECT_EQ(text_at(2, 59, 1), std::string(1, static_cast<char>(0xBA)));  // the frame stays
}

TEST_F(MsgBox, UnknownPairShowsNumbersAndNoText) {
    press({0x3920});
    show_msg0(7, 5, MSG_SPACE_CONTINUE);
    EXPECT_EQ(text_at(1, 2, 7), "Notice:");
    EXPECT_EQ(text_at(1, 11, 1), "7");
    EXPECT_EQ(text_at(1, 16, 1), "5");
    EXPECT_EQ(text_at(3, 1, 58), std::string(58, ' '));
    EXPECT_EQ(text_at(4, 1, 58), std::string(58, ' '));
}

TEST_F(MsgBox, FileErrorShowsLocusClassNameAndExplanation) {
    press({0x1C0D});
    EXPECT_EQ(show_file_error(2, 8, ENOENT, MSG_RETURN_RETRY | MSG_ESC_ABORT, "/x/missing.c"),
              MSG_RETURN_RETRY);
    const int left = (COLS - 61) / 2;
    auto at = [&](int r, int c, int len) {
        std::string s;
        for (int i = 0; i < len; ++i)
            s += static_cast<char>(capture.cells[(TOP + r) * COLS + left + c + i] & 0xFF);
        return s;
    };
    EXPECT_EQ(at(1, 2, 13), "ERROR:  Locus");
    EXPECT_EQ(at(1, 18, 1), "2");
    EXPECT_EQ(at(1, 20, 7), " Class:");
    EXPECT_EQ(at(1, 28, 1), "8");
    EXPECT_EQ(at(2, 2, 6), "File: ");
    EXPECT_EQ(at(2, 10, 12), "/x/missing.c");
    std::string why = std::strerror(ENOENT);
    EXPECT_EQ(at(3, 2, static_cast<int>(why.size())), why);
    EXPECT_EQ(at(5, 2, 23), "ESC-abort RETURN-retry ");
}

TEST_F(MsgBox, AssertBoxGoesOnAfterAnyKeyButEsc) {
    press({0x3920});
    assert_check(1, "never shown", "block", 1);
    EXPECT_EQ(capture.keys_seen, 0);
    assert_check(0, "m1.row <= m2.row", "block", 412);
    auto at = [&](int r, int c, int len) {
        std::string s;
        for (int i = 0; i < len; ++i)
            s += static_cast<char>(capture.cells[(10 + r) * COLS + 10 + c + i] & 0xFF);
        return s;
    };
    EXPECT_EQ(at(0, 2, 13), "Assert Fails!");
    EXPECT_EQ(at(1, 1, 5), "block");
    EXPECT_EQ(at(1, 15, 3), "412");
    EXPECT_EQ(at(2, 1, 16), "m1.row <= m2.row");
    EXPECT_EQ(capture.cells[11 * COLS + 11] >> 8, default_colours[2][0]);
}

}  // namespace

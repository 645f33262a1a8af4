// Prompts on the memory console with scripted keys: every editing key of the input field, the
// replace-first rule, Esc keeping the edits, sideways scrolling as the user sees it, numeric
// prompts asking again, and the value slots.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/key_queue.h"
#include "base/msg.h"
#include "dialogs/prompt.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr uint16_t ESC = 0x011B, ENTER = 0x1C0D, KP_ENTER = 0xE00D, BS = 0x0E08, DEL = 0x5300,
                   HOME = 0x4700, END = 0x4F00, LEFT = 0x4B00, RIGHT = 0x4D00, INS = 0x5200,
                   F2 = 0x3C00, CTRL_P = 0x1910, F1 = 0x3B00;

// Key word of a typed character (the scan code does not matter to the field).
uint16_t ch(char c) {
    return static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c));
}

std::vector<con_cell> screen_at_first_key;

uint16_t snapshot_hook(uint16_t key) {
    if (screen_at_first_key.empty())
        screen_at_first_key.assign(video.lvb, video.lvb + video.rows * video.cols);
    return key;
}

class Prompt : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(con_open_memory(25, 80), 1);
        screen_init();
        key_queue_reset();
        prompt_reset();
        screen_at_first_key.clear();
    }
    void TearDown() override {
        key_queue().key_hook = nullptr;
        screen_done();
        con_close();
    }
    static void keys(std::initializer_list<uint16_t> list) {
        static uint32_t t = 1;
        for (uint16_t k : list) key_queue_put(key_event{k, 0, t++, 1});
    }
    static void type(const char *text) {
        for (const char *p = text; *p; p++) keys({ch(*p)});
    }
    static std::string row_text(int row, int col, int n) {
        std::string out;
        for (int c = col; c < col + n; c++)
            out.push_back(static_cast<char>(screen_at_first_key[row * video.cols + c] & 0xFF));
        return out;
    }
};

struct edit_case {
    const char *what;
    const char *start;
    int maxlen;
    int flags;
    std::vector<uint16_t> keys;  // the last one ends the editing
    const char *text;
};

TEST_F(Prompt, EditingKeys) {
    const edit_case cases[] = {
        {"typing appends at the end", "ab", 10, 0, {ch('c'), ENTER}, "abc"},
        {"overwrite after Home", "abc", 10, 0, {HOME, ch('x'), ENTER}, "xbc"},
        {"insert mode from the flag", "abc", 10, edit_insert, {HOME, ch('x'), ENTER}, "xabc"},
        {"Insert toggles the mode", "abc", 10, 0, {HOME, INS, ch('x'), ENTER}, "xabc"},
        {"past the end fills blanks", "ab", 10, 0, {RIGHT, RIGHT, ch('x'), ENTER}, "ab  x"},
        {"insert into a full text loses the last",
         "abc",
         3,
         edit_insert,
         {HOME, ch('x'), ENTER},
         "xab"},
        {"Delete past the last removes it", "abc", 10, 0, {DEL, ENTER}, "ab"},
        {"Delete in the middle", "abc", 10, 0, {HOME, RIGHT, DEL, ENTER}, "ac"},
        {"Backspace", "abc", 10, 0, {LEFT, BS, KP_ENTER}, "ac"},
        {"Backspace at the start does nothing", "abc", 10, 0, {HOME, BS, ENTER}, "abc"},
        {"F2 clears", "abc", 10, 0, {F2, ch('z'), ENTER}, "z"},
        {"End then type", "abc", 10, 0, {HOME, END, ch('d'), ENTER}, "abcd"},
        {"the cursor stops at maxlen - 1", "abc", 3, 0, {ch('x'), ENTER}, "abx"},
        {"replace-first: a character replaces all",
         "abc",
         10,
         edit_replace_first,
         {ch('x'), ENTER},
         "x"},
        {"replace-first: Home keeps the text",
         "abc",
         10,
         edit_replace_first,
         {HOME, ch('x'), ENTER},
         "xbc"},
        {"replace-first: Left keeps the text",
         "abc",
         10,
         edit_replace_first,
         {LEFT, ch('x'), ENTER},
         "abx"},
        {"replace-first: Right is ignored first",
         "abc",
         10,
         edit_replace_first,
         {RIGHT, ch('x'), ENTER},
         "abcx"},
        {"numeric takes digits and signs only",
         "",
         10,
         edit_numeric,
         {ch('a'), ch('-'), ch('4'), ch('+'), ch(' '), ENTER},
         "-4+"},
        {"Ctrl-P quotes an extended key as Esc", "", 10, 0, {CTRL_P, F1, ENTER}, "\x1b"},
        {"Ctrl-P quotes any key with its Esc prefix",
         "",
         10,
         0,
         {CTRL_P, 0x2C1A, ENTER},
         "\x1b\x1a"},
        {"other keys are ignored", "ab", 10, 0, {0x4800, 0x5000, ENTER}, "ab"},
    };
    for (const edit_case &c : cases) {
        char text[128];
        std::strcpy(text, c.start);
        for (uint16_t k : c.keys) keys({k});
        EXPECT_EQ(prompt("Test:", text, c.maxlen, c.flags, 0), 1) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
    }
}

TEST_F(Prompt, EscKeepsTheEditsButAnswersZero) {
    char text[16] = "abc";
    keys({ch('d'), ESC});
    EXPECT_EQ(prompt("Test:", text, 10, 0, 0), 0);
    EXPECT_STREQ(text, "abcd");
}

TEST_F(Prompt, WindowTitleAndReplaceMarker) {
    char text[80] = "file.c";
    key_queue().key_hook = snapshot_hook;
    keys({ENTER});
    ASSERT_EQ(prompt("Load:", text, 79, 0x41, 0), 1);
    // The window sits at row 4, column 5: title on its row 1, field on its row 2.
    EXPECT_EQ(row_text(5, 6, 5), "Load:");
    EXPECT_EQ(row_text(6, 6, 6), "file.c");
    EXPECT_EQ(screen_at_first_key[6 * 80 + 12] & 0xFF, EDIT_MARKER) << "marker after the text";
    EXPECT_EQ(screen_at_first_key[4 * 80 + 5] & 0xFF, 0xDA) << "single frame corner";
    // The window is gone afterwards.
    EXPECT_EQ(screen_root->first_child, nullptr);
}

TEST_F(Prompt, FieldScrollsToKeepTheCursorVisible) {
    char text[80] = "";
    type("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    keys({ENTER});
    ASSERT_EQ(prompt("Long:", text, 79, 0, 0), 1);
    ASSERT_EQ(std::strlen(text), 72u);
    // The field is 58 cells wide: with the cursor after 72 characters, text[15] is the first
    // one shown.
    EXPECT_EQ(prompts().field.offset, 58 - 72 - 1);
    char text2[80] = "";
    std::strcpy(text2, text);
    key_queue().key_hook = snapshot_hook;
    keys({ENTER});
    ASSERT_EQ(prompt("Long:", text2, 79, 0, 0), 1);
    EXPECT_EQ(row_text(6, 6, 57), std::string(text + 15, 57));
}

// A number out of range is refused with a box naming the range; Enter there asks again, Esc
// gives up with the value unchanged.
TEST_F(Prompt, NumericPromptAsksAgainUntilInRange) {
    int16_t value = 5;
    type("99");
    keys({ENTER, ENTER});  // refused; Enter in the box asks again
    type("7");
    keys({ENTER});
    EXPECT_EQ(prompt_int("Tab size:", &value, 1, 10, 0), 1);
    EXPECT_EQ(value, 7);
    keys({ch('3'), ESC});
    EXPECT_EQ(prompt_int("Tab size:", &value, 1, 10, 0), 0);
    EXPECT_EQ(value, 7) << "Esc leaves the value";
    int32_t line = 1;
    type("-+12");  // the conversion decides: not a number, so 0, out of range
    keys({ENTER, ENTER});
    type("300000");
    keys({ENTER});
    EXPECT_EQ(prompt_long("Goto line:", &line, 1, 300000, 0), 1);
    EXPECT_EQ(line, 300000);
}

std::vector<std::string> refusals;
int refusal_box(int group, int code, int keys, const char *text) {
    refusals.push_back(std::to_string(group) + "," + std::to_string(code) + "," +
                       std::to_string(keys) + ":" + text);
    return get_key() == ESC ? 0x08 : 0x04;
}

// The range stands on the prompt's title row; a value outside it (-1 for a tab size) is refused
// with a box that names the range, and Esc in that box keeps the old value.
TEST_F(Prompt, NumericPromptShowsAndNamesItsRange) {
    static const msg_box_fns fns = {refusal_box, nullptr, nullptr};
    msg_set_boxes(&fns);
    refusals.clear();
    key_queue().key_hook = snapshot_hook;
    int16_t tab = 4;
    type("-1");
    keys({ENTER, ESC});
    EXPECT_EQ(prompt_int("Tab size:", &tab, 0, 255, 0), 0);
    EXPECT_EQ(tab, 4) << "-1 is not taken";
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], "20,100,12:Tab size: from 0 to 255");
    EXPECT_EQ(row_text(5, 6, 9), "Tab size:");
    EXPECT_EQ(row_text(5, 54, 10), "(0 to 255)") << "the range at the title row's end";
    int16_t adjust = 0;
    type("300");
    keys({ENTER, ENTER, ch('-'), ch('9'), ENTER});
    EXPECT_EQ(prompt_int("Adjust:", &adjust, -256, 256, 0), 1);
    EXPECT_EQ(adjust, -9);
    EXPECT_EQ(refusals.back(), "20,100,12:Adjust: from -256 to 256");
    msg_set_boxes(nullptr);
}

std::vector<uint16_t> screen_at_esc;
uint16_t esc_snapshot_hook(uint16_t key) {
    if (key == ESC) screen_at_esc.assign(video.lvb, video.lvb + video.rows * video.cols);
    return key;
}

// A number out of range asks again with the field as it was typed, whatever its size.
TEST_F(Prompt, NumericPromptAsksAgainWithTheTypedText) {
    for (const char *typed : {"99999999999", "-9999999999", "0", "12345678901"}) {
        screen_at_esc.clear();
        key_queue().key_hook = esc_snapshot_hook;
        int32_t line = 7;
        type(typed);
        keys({ENTER, ENTER, ESC});  // refused, asked again, left
        EXPECT_EQ(prompt_long("Goto line:", &line, 1, 300000, 0), 0);
        EXPECT_EQ(line, 7);
        ASSERT_FALSE(screen_at_esc.empty());
        std::string field;
        for (int c = 0; c < video.cols; c++)
            field.push_back(static_cast<char>(screen_at_esc[6 * video.cols + c] & 0xFF));
        // The field starts at column 6; after the text comes a blank or the replace marker.
        size_t n = std::strlen(typed);
        EXPECT_EQ(field.substr(6, n), typed) << "[" << field << "]";
        EXPECT_TRUE(field[6 + n] == ' ' || static_cast<uint8_t>(field[6 + n]) == EDIT_MARKER)
            << typed << " shown as [" << field << "]";
        key_queue().key_hook = nullptr;
    }
}

TEST(ValueSlots, WriteTheirTextsWithATerminator) {
    char item[32];
    std::strcpy(item, "Insert mode    xxx");
    set_yes_no(item, 15, 0);
    EXPECT_STREQ(item, "Insert mode    NO ");
    set_on_off(item, 15, 1);
    EXPECT_STREQ(item, "Insert mode    ON");
    set_on_off(item, 15, 0);
    EXPECT_STREQ(item, "Insert mode    OFF");
    char num[16];
    format_number(num, -42, 6, ' ');
    EXPECT_STREQ(num, "   -42");
    format_number(num, 1234567, 3, ' ');
    EXPECT_STREQ(num, "1234567");
    format_number(num, 8, 0, ' ');
    EXPECT_STREQ(num, "8");
}

}  // namespace

namespace {

// UTF-8 text in the field: the cursor keys, Backspace and Delete take whole characters, typed
// bytes go in as they come, and a wide character shows in two cells.
TEST_F(Prompt, Utf8CharactersAreEditedWhole) {
    const edit_case cases[] = {
        {"Backspace after a wide character", "a\xE6\x97\xA5", 10, 0, {BS, ENTER}, "a"},
        {"Delete on a two-byte character", "a\xC3\xA9z", 10, 0, {HOME, RIGHT, DEL, ENTER}, "az"},
        {"Delete past the end takes the last character", "a\xE6\x97\xA5", 10, 0, {DEL, ENTER}, "a"},
        {"Left steps over a wide character",
         "a\xE6\x97\xA5z",
         10,
         edit_insert,
         {LEFT, LEFT, ch('x'), ENTER},
         "ax\xE6\x97\xA5z"},
        {"typed UTF-8 bytes", "ab", 10, edit_insert, {0x00C3, 0x00A9, ENTER}, "ab\xC3\xA9"},
    };
    for (const edit_case &c : cases) {
        char text[128];
        std::strcpy(text, c.start);
        for (uint16_t k : c.keys) keys({k});
        EXPECT_EQ(prompt("Test:", text, c.maxlen, c.flags, 0), 1) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
    }
    char text[80] = "a\xE6\x97\xA5z";
    key_queue().key_hook = snapshot_hook;
    keys({ENTER});
    ASSERT_EQ(prompt("Load:", text, 79, 0, 0), 1);
    EXPECT_EQ(row_text(6, 6, 1), "a");
    EXPECT_EQ(row_text(6, 9, 2), "z ");
    // 日 in its two cells, as a code point the terminal is to show whole.
    const con_cell lead = screen_at_first_key[6 * video.cols + 7];
    EXPECT_EQ(lead & (CELL_CODE | CELL_WIDE), CELL_CODE | CELL_WIDE);
    EXPECT_EQ(cell_code_bits(lead), 0x65E5u);
    EXPECT_EQ(screen_at_first_key[6 * video.cols + 8], (lead & ~CELL_WIDE) | CELL_TAIL);
}

}  // namespace

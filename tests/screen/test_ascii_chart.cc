// Alt-A in a view: the chart opens on the character under the cursor and its answer goes into
// the text at the cursor, inserted even in overwrite mode; without an answer nothing changes.
#include <gtest/gtest.h>

#include "app/dialog_commands.h"
#include "dialogs/ascii_box.h"
#include "tests/screen/view_fixture.h"
#include "text/cells.h"

namespace {

constexpr uint16_t ESC = 0x011B, ENTER = 0x1C0D, RIGHT = 0x4D00;

class AsciiChart : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ascii_reset();
    }
    void chart(std::initializer_list<uint16_t> list) {
        for (uint16_t k : list) key_queue_put(key_event{k, 0, ++time_, 0});
        ascii_chart();
        settle();
        EXPECT_EQ(key_queue().pending, 0);
    }
};

TEST_F(AsciiChart, TheAnswerIsInsertedAtTheCursorInEitherMode) {
    open_view({"Abc"});
    chart({0x2064});  // d: the code of 'A' under the cursor
    EXPECT_EQ(lines(), std::vector<std::string>({"65Abc"}));
    EXPECT_EQ(cursor(), std::make_pair(0u, 2));
    toggle_insert();
    ASSERT_FALSE(cur_view()->flags & VIEW_INSERT);
    chart({RIGHT, 0x2348});  // H on 'B', the code after 'A'
    EXPECT_EQ(lines(), std::vector<std::string>({"6542Abc"})) << "inserted, not overwritten";
    chart({ENTER});  // the mode used last: upper-case hex
    EXPECT_EQ(lines(), std::vector<std::string>({"654241Abc"}));
    chart({0x2E63});  // c: the character itself
    EXPECT_EQ(lines(), std::vector<std::string>({"654241AAbc"}));
    chart({ESC});
    EXPECT_EQ(lines(), std::vector<std::string>({"654241AAbc"}));
    EXPECT_EQ(cursor(), std::make_pair(0u, 7));
    EXPECT_EQ(screen_row(1).substr(1, 10), "654241AAbc");
}

// In UTF-8 text the chart stands for code page 437: it opens on the code of the character under
// the cursor (é is 0x82, 130) and inserts a character from 0x80 on as its UTF-8 form; in text
// read byte by byte the byte itself goes in.
TEST_F(AsciiChart, Utf8TextGetsTheCharacterAsUtf8) {
    ASSERT_EQ(cells_utf8(), 1);
    open_view({"\xC3\xA9"});
    chart({0x2064});  // d
    EXPECT_EQ(lines(), std::vector<std::string>({"130\xC3\xA9"}));
    chart({0x2E63});  // c on the é
    EXPECT_EQ(lines(), std::vector<std::string>({"130\xC3\xA9\xC3\xA9"}));
    EXPECT_EQ(cursor(), std::make_pair(0u, 5));
    chart({0x2348});  // H on the first é
    EXPECT_EQ(lines(), std::vector<std::string>({"130\xC3\xA9"
                                                 "82"
                                                 "\xC3\xA9"}));

    cells_set_utf8(0);
    open_view({"\x82"});
    chart({0x2E63});
    cells_set_utf8(1);
    EXPECT_EQ(lines(), std::vector<std::string>({"\x82\x82"}));
}

TEST_F(AsciiChart, PastTheEndOfTheLineItOpensOnCodeZero) {
    open_view({"ab"});
    go_eol();
    chart({0x2064});
    EXPECT_EQ(lines(), std::vector<std::string>({"ab0"}));
}

}  // namespace

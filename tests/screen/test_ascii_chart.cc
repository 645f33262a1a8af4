// Alt-A in a view: the chart opens on the character under the cursor and its answer goes into
// the text at the cursor, inserted even in overwrite mode; without an answer nothing changes.
#include <gtest/gtest.h>

#include "app/dialog_commands.h"
#include "dialogs/ascii_box.h"
#include "tests/screen/view_fixture.h"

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

TEST_F(AsciiChart, PastTheEndOfTheLineItOpensOnCodeZero) {
    open_view({"ab"});
    go_eol();
    chart({0x2064});
    EXPECT_EQ(lines(), std::vector<std::string>({"ab0"}));
}

}  // namespace

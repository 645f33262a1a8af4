// The keystroke macro on a real view: recording and playing typed keys, the recording
// indicator, nesting refused, the 80-event limit, the stop key left out, keys read by a prompt
// replayed into the same prompt, and playback that draws once at its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keymap.h"
#include "tests/screen/view_fixture.h"
#include "tools/macro.h"

namespace {

constexpr uint16_t SHIFT_F7 = 0x5A00, ALT_F7 = 0x6E00, CTRL_F7 = 0x6400, ESC = 0x011B,
                   ENTER = 0x1C0D, CTRL_G = 0x2207, F9 = 0x4300, SHIFT_F9 = 0x5C00;

uint16_t ch(char c) {
    return static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c));
}

class Macro : public ViewFixture {
  public:
    // Queues the keys, then runs `turns` turns of the main loop (keys read inside a command,
    // by a prompt or a message box, take no turn of their own).
    void run(const std::vector<key_event> &events, int turns) {
        for (key_event ev : events) {
            ev.time = ++time_;
            key_queue_put(ev);
        }
        for (int i = 0; i < turns; i++) turn(key_cycle());
        settle();
    }
    char indicator() { return screen_row(video.rows - 1)[2 + STATUS_COL_RECORDING]; }
};

TEST_F(Macro, RecordsTypedKeysAndPlaysThemBackEachTime) {
    open_view({""});
    keys({SHIFT_F7});
    EXPECT_EQ(indicator(), 'R');
    type("ab");
    keys({ALT_F7});
    EXPECT_EQ(indicator(), ' ');
    EXPECT_EQ(macro().count, 2);
    run({{CTRL_F7, 0, 0, 0}}, 3);  // Ctrl-F7, then a turn for each played key
    run({{CTRL_F7, 0, 0, 0}}, 3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"ababab"}));
}

TEST_F(Macro, EndAndPlayWithoutARecordingDoNothing) {
    open_view({"x"});
    keys({ALT_F7, CTRL_F7});
    EXPECT_EQ(macro().recording, 0);
    EXPECT_EQ(macro().playing, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"x"}));
}

TEST_F(Macro, NestingIsRefusedAndTheRecordingGoesOn) {
    open_view({""});
    keys({SHIFT_F7});
    type("q");
    // The second Shift-F7 brings up the message box, whose Esc is read (and recorded) too.
    run({{SHIFT_F7, 0, 0, 0}, {ESC, 0, 0, 0}}, 1);
    EXPECT_EQ(key_queue().pending, 0);
    EXPECT_EQ(macro().recording, 1);
    EXPECT_EQ(indicator(), 'R');
    keys({ALT_F7});
    ASSERT_EQ(macro().count, 3);
    EXPECT_EQ(macro().buffer[0].key & 0xFF, 'q');
    EXPECT_EQ(macro().buffer[2].key, ESC);
}

TEST_F(Macro, TheStopKeyIsNotStored) {
    open_view({""});
    keys({SHIFT_F7});
    type("x");
    keys({ALT_F7});
    EXPECT_EQ(macro().count, 1);
    EXPECT_EQ(macro().buffer[0].key & 0xFF, 'x');
    // A new recording drops the old macro.
    keys({SHIFT_F7, ALT_F7});
    EXPECT_EQ(macro().count, 0);
}

TEST_F(Macro, EightyEventsAreKeptAndTheEightyFirstEndsTheRecording) {
    open_view({""});
    keys({SHIFT_F7});
    type(std::string(79, 'a') + "b");
    EXPECT_EQ(macro().count, 80);
    EXPECT_EQ(macro().recording, 1);
    type("c");  // the 81st: acted on, not stored, and the recording ends
    EXPECT_EQ(macro().count, 80);
    EXPECT_EQ(macro().recording, 0);
    EXPECT_EQ(indicator(), ' ');
    EXPECT_EQ(lines()[0], std::string(79, 'a') + "bc");
    keys({CTRL_F7});
    for (int i = 0; i < 80; i++) turn(key_cycle());
    settle();
    EXPECT_EQ(lines()[0], std::string(79, 'a') + "bc" + std::string(79, 'a') + "b");
    EXPECT_EQ(macro().playing, 0);
}

TEST_F(Macro, KeysReadByAPromptAreReplayedIntoThePrompt) {
    open_view(numbered(10));
    keys({SHIFT_F7});
    run({{CTRL_G, CTRL_SHIFT, 0, 0}, {ch('6'), 0, 0, 0}, {ENTER, 0, 0, 0}}, 1);
    keys({ALT_F7});
    EXPECT_EQ(cursor().first, 5u);
    EXPECT_EQ(macro().count, 3);
    *cursor_mark() = {0, 0};
    run({{CTRL_F7, 0, 0, 0}}, 2);  // Ctrl-F7, then Ctrl-G whose prompt reads 6 and Enter
    EXPECT_EQ(cursor().first, 5u);
    EXPECT_EQ(macro().playing, 0);
}

TEST_F(Macro, PlaybackDrawsTheViewOnceWhenItEnds) {
    view *v = open_view({""});
    keys({SHIFT_F7});
    type("xxxxx");
    keys({ALT_F7});
    run({{CTRL_F7, 0, 0, 0}}, 1);
    // Five played keys: the text changes, the window is not drawn between them.
    for (int i = 0; i < 5; i++) turn(key_cycle());
    EXPECT_EQ(lines()[0], "xxxxxxxxxx");
    EXPECT_EQ(win_row(v, v->first_row).substr(0, 11), "xxxxx      ");
    settle();
    EXPECT_EQ(win_row(v, v->first_row).substr(0, 11), "xxxxxxxxxx ");
}

// The keys that end and play a macro are the ones the key map binds: a rebound Alt-F7 is an
// ordinary recorded key, and the new play key, pressed while recording, plays but is not stored.
TEST_F(Macro, EndAndPlayKeysFollowTheKeyMap) {
    open_view({""});
    ASSERT_EQ(keymap_apply("F9 = macro-stop\nAlt-F7 = none\nShift-F9 = macro-play\n", "keys"), 0);
    keys({SHIFT_F7});
    type("ab");
    run({{SHIFT_F9, 0, 0, 0}}, 3);  // plays the "ab" recorded so far
    keys({ALT_F7});
    EXPECT_EQ(indicator(), 'R');
    type("c");
    keys({F9});
    EXPECT_EQ(indicator(), ' ');
    EXPECT_EQ(macro().count, 4);  // a, b, Alt-F7, c
    run({{SHIFT_F9, 0, 0, 0}}, 5);
    EXPECT_EQ(lines(), (std::vector<std::string>{"ababcabc"}));
}

}  // namespace

// Keys that arrive faster than the screen is drawn: a burst of typeahead, bracketed pastes into
// the text and into a prompt, and a macro that opens and closes a prompt. Each must leave the
// same text and screen as the same keys taken one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/key_decoder.h"
#include "search/search.h"
#include "tests/screen/harness.h"
#include "text/sheet.h"

namespace {

constexpr uint16_t ALT = 0x0208, KEY_ALT_X = 0x2D00, KEY_N = 0x316E;

// Every line of the current sheet, read while the editor waits for a key.
std::vector<std::string> sheet_lines() {
    std::vector<std::string> out;
    const sheet *s = cur_sheet();
    for (uint32_t n = 0; n < s->line_count; n++) {
        const line_rec *r = line_text(s, n);
        out.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
    }
    return out;
}

std::vector<std::string> screen_rows(const editor_run &ed) {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; r++) rows.push_back(ed.row(r));
    return rows;
}

// Terminal bytes through the key decoder, as the keyboard thread would take them in one read,
// scripted with the time stamps the decoder gave: pasted keys share the time of the key before.
void send_bytes(editor_run &ed, const std::string &bytes) {
    key_decoder kd;
    kd_init(&kd, KD_ESC_DELAY_DEFAULT);
    uint32_t t = 1000;
    for (char b : bytes) kd_feed(&kd, static_cast<uint8_t>(b), t);
    kd_tick(&kd, t + 1000);
    kbd_key_info info;
    uint32_t prev = 0;
    while (kd_next(&kd, &info)) {
        uint16_t word = static_cast<uint16_t>(info.scan << 8 | info.chr);
        if (info.time == prev)
            ed.key_same_time(word, info.shift);
        else
            ed.key(word, info.shift);
        prev = info.time;
    }
}

void paste(editor_run &ed, const std::string &text) {
    send_bytes(ed, "\x1b[200~" + text + "\x1b[201~");
}

int quit_discarding(editor_run &ed) {
    ed.key(KEY_ALT_X, ALT);
    ed.wait_idle();
    ed.key(KEY_N);
    return ed.finish();
}

// Splits "ab<Enter>" into "a", "b", "<Enter>".
std::vector<std::string> key_names_of(const std::string &keys) {
    std::vector<std::string> out;
    for (size_t i = 0; i < keys.size(); i++) {
        size_t end = keys[i] == '<' ? keys.find('>', i) : i;
        out.push_back(keys.substr(i, end - i + 1));
        i = end;
    }
    return out;
}

// What the user types in the first test: text, Enter with auto-indent, cursor keys, paging,
// Backspace and a delete command, on a file long enough to scroll.
const char *const BURST =
    "    indented<Enter>next<Down><Down><End>!<PgDn><PgDn>tail<Up><Home>"
    "<BS><C-y><C-End>end<Enter>x<PgUp>top";

TEST(Typeahead, ABurstGivesTheSameScreenAndTextAsOneKeyAtATime) {
    std::vector<std::string> screens[2], texts[2];
    for (int burst = 0; burst < 2; burst++) {
        editor_run ed;
        ed.start({});
        ed.wait_idle();
        for (int i = 0; i < 60; i++)
            ed.keys("line " + std::to_string(i) + (i < 59 ? "<Enter>" : ""));
        ed.keys("<C-Home>");
        ed.wait_idle();
        if (burst) {
            ed.keys(BURST);  // all queued at once: the editor takes them before drawing
        } else {
            for (const std::string &k : key_names_of(BURST)) {
                ed.keys(k);
                ed.wait_idle();
            }
        }
        ed.wait_idle();
        screens[burst] = screen_rows(ed);
        texts[burst] = sheet_lines();
        EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(screens[0], screens[1]);
    // Every key did its part: the typed words stand in the text.
    std::string all;
    for (const std::string &line : texts[1]) all += line + "\n";
    for (const char *word : {"next", "!", "tail", "end", "top"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
}

// A thousand lines with spaces and tabs for indentation, tabs inside, CR LF line ends.
std::string thousand_lines(std::vector<std::string> *want) {
    std::string bytes;
    for (int i = 0; i < 1000; i++) {
        std::string line;
        switch (i % 4) {
            case 0:
                line = "int\tx" + std::to_string(i) + ";";
                break;
            case 1:
                line = "    if (a) {";
                break;
            case 2:
                line = "\t\tb = " + std::to_string(i) + ";\t// tab";
                break;
            case 3:
                line = "        }";
                break;
        }
        want->push_back(line);
        bytes += line + "\r\n";
    }
    want->push_back("");
    return bytes;
}

TEST(Paste, AThousandLinesComeInAsTheyWere) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    std::vector<std::string> want;
    paste(ed, thousand_lines(&want));
    ed.wait_idle();
    EXPECT_EQ(sheet_lines(), want);
    // The view shows the end of the paste: the last pasted lines above the cursor's empty line.
    EXPECT_TRUE(ed.shows("b = 998;"));
    EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
}

// More keys than the key queue holds at once (its slots and the runs behind them): the keyboard
// thread waits for room, and nothing is lost or reordered.
TEST(Paste, APasteLargerThanTheKeyQueueComesInWhole) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    std::vector<std::string> want;
    std::string bytes;
    for (int i = 0; i < 2000; i++) {
        std::string line =
            "line " + std::to_string(i) + std::string(44, static_cast<char>('a' + i % 26));
        want.push_back(line);
        bytes += line + "\r";
    }
    want.push_back("");
    paste(ed, bytes);
    ed.wait_idle();
    EXPECT_EQ(sheet_lines(), want);
    EXPECT_TRUE(ed.shows("line 1999" + std::string(44, 'x')));
    EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
}

// A key pressed between two pastes acts between them: it is no part of either text.
TEST(Paste, AKeyPressedBetweenTwoPastesActsBetweenThem) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    // All queued at once: paste, Home as an xterm sends it, paste.
    send_bytes(ed, "\x1b[200~abc\ndef\x1b[201~\x1b[H\x1b[200~X\n\x1b[201~");
    ed.wait_idle();
    EXPECT_EQ(sheet_lines(), (std::vector<std::string>{"abc", "X", "def"}));
    EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
}

TEST(Paste, NoIndentIsAddedAndTabsStayTabs) {
    struct paste_case {
        const char *what;
        std::string bytes;
        std::vector<std::string> want;
    } cases[] = {
        {"a Python snippet keeps 0/4/8/4",
         "def f():\n    if x:\n        y()\n    return 1",
         {"def f():", "    if x:", "        y()", "    return 1"}},
        {"a tab at column 3", "int\tx;", {"int\tx;"}},
        {"CR, LF and CR LF each end one line", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
    };
    for (const paste_case &c : cases) {
        SCOPED_TRACE(c.what);
        editor_run ed;
        ed.start({});
        ed.wait_idle();
        paste(ed, c.bytes);
        ed.wait_idle();
        EXPECT_EQ(sheet_lines(), c.want);
        EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
    }
}

TEST(Paste, IntoAnIndentedLineInsertsAtTheCursorAndKeepsTheRest) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.type("    ab");
    ed.keys("<Left>");
    paste(ed, "1\n  2\n3");
    ed.type("z");  // typed after the paste: goes in where the paste ended
    ed.wait_idle();
    EXPECT_EQ(sheet_lines(), (std::vector<std::string>{"    a1", "  2", "3zb"}));
    EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
}

TEST(Paste, IntoAPromptFillsTheFieldOnlyUpToItsLimit) {
    editor_run ed;
    ed.start({});
    ed.wait_idle();
    ed.keys("<C-f>");
    std::string digits;
    for (int i = 0; i < 20; i++) digits += "0123456789";
    // A second line must not end the prompt nor reach the text.
    paste(ed, digits + "\nsecond line");
    ed.wait_idle();
    // The prompt is still open, its field full: the typed Enter ends it.
    EXPECT_TRUE(ed.shows("Find:"));
    ed.keys("<Enter>");
    ed.wait_idle();
    EXPECT_EQ(std::string(search().find_text), digits.substr(0, 80));
    EXPECT_EQ(sheet_lines(), std::vector<std::string>{""});
    EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
}

TEST(MacroPlayback, PlayingKeysThatOpenAndCloseAPromptEndsWithTheScreenOfTypingThem) {
    const char *keys = "ab<C-f>xy<Esc>cd<Enter>e";
    std::vector<std::string> typed, played;
    {
        editor_run ed;
        ed.start({});
        ed.wait_idle();
        ed.keys(keys);
        ed.keys(keys);
        ed.wait_idle();
        typed = screen_rows(ed);
        EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
    }
    {
        editor_run ed;
        ed.start({});
        ed.wait_idle();
        ed.keys("<S-F7>");
        ed.keys(keys);
        ed.keys("<A-F7>");
        ed.wait_idle();
        ed.keys("<C-F7>");  // plays them once more
        ed.wait_idle();
        played = screen_rows(ed);
        EXPECT_EQ(quit_discarding(ed), APP_EXIT_OK);
    }
    EXPECT_EQ(played, typed);
    EXPECT_NE(played[2].find("e"), std::string::npos);
}

}  // namespace

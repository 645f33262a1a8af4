// Pick lists, the menu bar, the ASCII chart and the About box on the memory console with
// scripted keys: movement, hot keys and the kept selection, the sweep steps under the bar and
// every way Esc closes it, the chart's grid and answer modes, Alt-A in an input field, and lists
// on a screen too small for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/key_queue.h"
#include "dialogs/ascii_box.h"
#include "dialogs/pick_list.h"
#include "platform/console.h"
#include "dialogs/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr uint16_t ESC = 0x011B, ENTER = 0x1C0D, KP_ENTER = 0xE00D, HOME = 0x4700, UP = 0x4800,
                   PGUP = 0x4900, LEFT = 0x4B00, RIGHT = 0x4D00, END = 0x4F00, DOWN = 0x5000,
                   PGDN = 0x5100, ALT_A = 0x1E00;

uint16_t ch(char c) {
    return static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c));
}

// The composed screen each time a key was read, in order. get_key offers each key to the hook
// twice (once as it takes the event, once more itself): one shot per key.
std::vector<std::vector<con_cell>> shots;
int hook_calls = 0;

uint16_t shot_hook(uint16_t key) {
    if (hook_calls++ % 2 == 0) shots.emplace_back(video.lvb, video.lvb + video.rows * video.cols);
    return key;
}

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override { open(25, 80); }
    void TearDown() override { close(); }
    void open(int rows, int cols) {
        ASSERT_EQ(con_open_memory(rows, cols), 1);
        screen_init();
        key_queue_reset();
        prompt_reset();
        menu_reset();
        ascii_reset();
        shots.clear();
        hook_calls = 0;
        key_queue().key_hook = shot_hook;
    }
    void close() {
        key_queue().key_hook = nullptr;
        screen_done();
        con_close();
    }
    static void keys(const std::vector<uint16_t> &list) {
        static uint32_t t = 1;
        for (uint16_t k : list) key_queue_put(key_event{k, 0, t++, 1});
    }
    // Row r of the screen as key n was read: text from column c, n characters.
    static std::string text(size_t shot, int r, int c, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += static_cast<char>(shots.at(shot)[r * video.cols + c + i] & 0xFF);
        return s;
    }
    static uint8_t attr(size_t shot, int r, int c) {
        return static_cast<uint8_t>(shots.at(shot)[r * video.cols + c] >> 8);
    }
};

char stream[] = "Stream", lines_item[] = "Lines", columns[] = "Columns";
char *const MODE_ITEMS[] = {stream, lines_item, columns};

struct pick_case {
    const char *what;
    uint16_t flags;
    int16_t cascade;
    int16_t start;
    std::vector<uint16_t> keys;
    int result;
    int16_t selection;
    int16_t step;
};

TEST_F(Dialogs, PickListKeys) {
    const uint16_t col = 1 | pick_hotkeys, row = 1 | pick_hotkeys | pick_one_row;
    const pick_case cases[] = {
        {"Down then Enter", col, 0, 0, {DOWN, ENTER}, 1, 1, 0},
        {"Up wraps from the first to the last", col, 0, 0, {UP, KP_ENTER}, 2, 2, 0},
        {"Down wraps from the last to the first", col, 0, 2, {DOWN, ENTER}, 0, 0, 0},
        {"Left outside the bar moves up", col, 0, 2, {LEFT, ENTER}, 1, 1, 0},
        {"Right outside the bar moves down", col, 0, 0, {RIGHT, ENTER}, 1, 1, 0},
        {"PgDn to the last, PgUp to the first", col, 0, 1, {PGDN, PGUP, ENTER}, 0, 0, 0},
        {"End then Home", col, 0, 1, {END, HOME, DOWN, ENTER}, 1, 1, 0},
        {"a hot key chooses at once, the highlight stays", col, 0, 1, {ch('c')}, 2, 1, 0},
        {"hot keys ignore case", col, 0, 0, {ch('L')}, 1, 0, 0},
        {"no hot keys without the flag", 1, 0, 0, {ch('c'), ENTER}, 0, 0, 0},
        {"a key matching no item is ignored", col, 0, 0, {ch('z'), ENTER}, 0, 0, 0},
        {"Esc answers -1 and keeps the highlight", col, 0, 1, {DOWN, ESC}, -1, 2, 0},
        {"under the bar Right asks for the next pull-down", col, 1, 0, {DOWN, RIGHT}, -1, 1, -3},
        {"under the bar Left asks for the previous one", col, 1, 0, {LEFT}, -1, 0, -2},
        {"under the bar Up and Down still move", col, 1, 0, {DOWN, DOWN, UP, ENTER}, 1, 1, 0},
        {"one row: Right wraps to the first", row, 0, 2, {RIGHT, ENTER}, 0, 0, 0},
        {"one row: Up is Left", row, 0, 0, {UP, ENTER}, 2, 2, 0},
        {"one row: PgUp and PgDn keep the highlight", row, 0, 1, {PGUP, PGDN, ENTER}, 1, 1, 0},
        {"one row under the bar: Left moves", row, 1, 1, {LEFT, ENTER}, 0, 0, 0},
    };
    for (const pick_case &c : cases) {
        SCOPED_TRACE(c.what);
        menus() = {c.cascade, 0};
        int16_t sel = c.start;
        keys(c.keys);
        EXPECT_EQ(pick_list(MODE_ITEMS, 3, &sel, c.flags, 7), c.result);
        EXPECT_EQ(sel, c.selection);
        EXPECT_EQ(menus().step, c.step);
        EXPECT_EQ(key_queue().pending, 0) << "every key was read";
    }
    menus() = {1, 0};
    int16_t sel = 0;
    keys({ESC});
    pick_list(MODE_ITEMS, 3, &sel, 1, 7);
    EXPECT_EQ(menus().cascade, 0) << "Esc in any list ends the cascade";
}

// Every item of a list with hot keys has a letter that chooses it, shown in yellow: its first
// one, or for an item whose first letter an earlier item took, the first free letter of its
// label (before the value slot).
TEST_F(Dialogs, EveryItemHasAHighlightedHotLetter) {
    char t[8][24] = {"Load ",  "Open",       "Save", "Save As", "Printer file", "Printer Setup Str",
                     "Sorted", "Sort    xxx"};
    char *items[8];
    for (int i = 0; i < 8; i++) items[i] = t[i];
    struct hot_case {
        char key;
        int item;
        int letter_at;  // column of its hot letter in the item's text
    } cases[] = {
        {'l', 0, 0}, {'o', 1, 0}, {'s', 2, 0}, {'a', 3, 5}, {'p', 4, 0}, {'r', 5, 1}, {'t', 6, 3},
    };
    for (const hot_case &c : cases) {
        SCOPED_TRACE(c.key);
        shots.clear();
        hook_calls = 0;
        int16_t sel = 1;
        keys({ch(c.key), ESC});  // the Esc ends the list should the letter choose nothing
        EXPECT_EQ(pick_list(items, 8, &sel, 8 | pick_hotkeys, 18), c.item);
        while (key_queue().pending) get_key();
        EXPECT_EQ(sel, 1) << "a hot key leaves the highlight";
        // Position 8: the items from row 3, column 3. Yellow on the item's black; the
        // highlighted item's bar is all one colour.
        int row = 3 + c.item;
        uint8_t want = c.item == 1 ? 0x3F : 0x0E;
        EXPECT_EQ(attr(0, row, 3 + c.letter_at), want);
        int plain = c.letter_at == 0 ? 1 : 0;
        EXPECT_EQ(attr(0, row, 3 + plain), c.item == 1 ? 0x3F : 0x0F) << "only the letter";
    }
    // The last item's letters are all taken; its value slot lends none.
    int16_t sel = 0;
    keys({ch('x'), ESC});
    EXPECT_EQ(pick_list(items, 8, &sel, 8 | pick_hotkeys, 18), -1);
    // Without hot keys no letter stands out.
    shots.clear();
    hook_calls = 0;
    keys({ESC});
    pick_list(items, 8, &sel, 8, 18);
    EXPECT_EQ(attr(0, 6, 3 + 5), 0x0F);
}

TEST_F(Dialogs, PickListDrawsInTheMenuColours) {
    int16_t sel = 1;
    keys({ESC});
    pick_list(MODE_ITEMS, 3, &sel, 1 | pick_one_row, 7);
    // Position 1 is column 1, row 0: a frame, then the items side by side, 7 columns each.
    EXPECT_EQ(shots[0][0 * 80 + 1] & 0xFF, 0xDA);
    EXPECT_EQ(text(0, 1, 2, 21), "Stream Lines  Columns");
    EXPECT_EQ(attr(0, 0, 1), 0x1F);                                    // frame: role E
    EXPECT_EQ(attr(0, 1, 2), 0x0F);                                    // items: role A
    for (int c = 9; c < 16; c++) EXPECT_EQ(attr(0, 1, c), 0x3F) << c;  // highlight: role B
    EXPECT_EQ(attr(0, 1, 16), 0x0F);
    EXPECT_EQ(shots[0][1 * 80 + 23] & 0xFF, 0xB3) << "right frame after 3 x 7 columns";

    shots.clear();
    hook_calls = 0;
    keys({DOWN, ESC});
    pick_list(MODE_ITEMS, 3, &sel, 8, 7);  // position 8: column 2, row 2; one column
    EXPECT_EQ(text(0, 3, 3, 6), "Stream");
    EXPECT_EQ(text(0, 5, 3, 7), "Columns");
    EXPECT_EQ(attr(0, 4, 3), 0x3F);
    EXPECT_EQ(attr(1, 4, 3), 0x0F);
    EXPECT_EQ(attr(1, 5, 3), 0x3F);
    // The window is gone afterwards.
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) ASSERT_EQ(video.lvb[r * 80 + c], video.blank_cell);
}

TEST_F(Dialogs, ATooSmallScreenMovesAndScrollsTheList) {
    close();
    open(6, 20);
    char t[8][12] = {"Load ",      "Open",      "Save",  "Save As",
                     "New window", "Duplicate", "Close", "Quit"};
    char *items[8];
    for (int i = 0; i < 8; i++) items[i] = t[i];
    int16_t sel = 0;
    keys({UP, ch('z'), DOWN, ENTER});
    EXPECT_EQ(pick_list(items, 8, &sel, 8 | pick_hotkeys, 10), 0);
    // Moved up to row 0 and showing four items; Up wraps to the last, which scrolls into view.
    EXPECT_EQ(text(0, 1, 3, 5), "Load ");
    EXPECT_EQ(text(0, 4, 3, 7), "Save As");
    EXPECT_EQ(text(1, 4, 3, 4), "Quit");
    EXPECT_EQ(attr(1, 4, 3), 0x3F);
    EXPECT_EQ(text(1, 1, 3, 10), "New window");
    EXPECT_EQ(text(2, 4, 3, 4), "Quit") << "a key that chooses nothing changes nothing";
    EXPECT_EQ(text(3, 1, 3, 5), "Load ") << "Down wrapped back to the top";
    EXPECT_EQ(attr(3, 1, 3), 0x3F);

    // A one-row list wider than the screen scrolls sideways.
    shots.clear();
    hook_calls = 0;
    sel = 0;
    keys({END, ENTER});
    EXPECT_EQ(pick_list(items, 8, &sel, 1 | pick_one_row, 10), 7);
    EXPECT_EQ(text(0, 1, 2, 5), "Load ");
    EXPECT_EQ(text(1, 1, 2, 4), "Quit");
    EXPECT_EQ(attr(1, 1, 2), 0x3F);
}

// A bar whose pull-downs are lists the test scripts: each run records its bar index, opens a
// two-item list and, when the test asks, a nested list from its first item.
std::vector<int> opened;
int pulldown_answer = MENU_SHOW_AGAIN;
char one[] = "One", two[] = "Two";
char *const SUB_ITEMS[] = {one, two};

int test_pulldown(int i) {
    opened.push_back(i);
    int16_t sel = 0;
    int chosen = pick_list(SUB_ITEMS, 2, &sel, 8 | pick_hotkeys, 6);
    if (chosen == 0) {
        // An action with a list of its own, as Colors under Options.
        int16_t inner = 0;
        if (pick_list(SUB_ITEMS, 2, &inner, 1, 6) < 0) return MENU_SHOW_AGAIN;
    }
    return chosen < 0 ? MENU_SHOW_AGAIN : pulldown_answer;
}

char bar_a[] = "Alpha", bar_b[] = "Beta", bar_c[] = "Gamma";
char *const BAR_ITEMS3[] = {bar_a, bar_b, bar_c};

struct bar_case {
    const char *what;
    int answer;
    std::vector<uint16_t> keys;
    std::vector<int> opened;
    int result;
    int16_t selection;
};

TEST_F(Dialogs, MenuBarSweepsAndClosesOnEsc) {
    const bar_case cases[] = {
        {"Esc on the bar", MENU_CLOSE, {ESC}, {}, 0, 0},
        {"a hot key only moves the highlight", MENU_CLOSE, {ch('g'), ESC}, {}, 0, 2},
        {"Left wraps on the bar", MENU_CLOSE, {LEFT, ESC}, {}, 0, 2},
        {"an action closes the menu", MENU_CLOSE, {ENTER, ch('t')}, {0}, 0, 0},
        {"Esc in a pull-down closes everything", MENU_CLOSE, {ENTER, ESC}, {0}, 0, 0},
        {"Right, Right sweeps along the bar",
         MENU_CLOSE,
         {ENTER, RIGHT, RIGHT, ESC},
         {0, 1, 2},
         0,
         2},
        {"Left from the first wraps to the last", MENU_CLOSE, {ENTER, LEFT, ESC}, {0, 2}, 0, 2},
        {"show again reopens the same pull-down",
         MENU_SHOW_AGAIN,
         {ENTER, ch('t'), ESC},
         {0, 0},
         0,
         0},
        {"Esc in a nested list closes the bar too",
         MENU_SHOW_AGAIN,
         {ENTER, ch('o'), ESC},
         {0},
         0,
         0},
        {"quit", MENU_QUIT, {ch('b'), ENTER, ch('t')}, {1}, -1, 1},
    };
    for (const bar_case &c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        pulldown_answer = c.answer;
        int16_t sel = 0;
        keys(c.keys);
        EXPECT_EQ(menu_bar(BAR_ITEMS3, 3, &sel, 1 | pick_hotkeys, 8, test_pulldown), c.result);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(sel, c.selection);
        EXPECT_EQ(menus().cascade, 0);
        EXPECT_EQ(key_queue().pending, 0);
    }
}

TEST_F(Dialogs, MenuBarLayout) {
    int16_t sel = 1;
    keys({ESC});
    menu_bar(BAR_ITEMS3, 3, &sel, 1 | pick_hotkeys, 8, test_pulldown);
    // Three rows at column 1, items from window column 2, the highlight from column 1.
    EXPECT_EQ(text(0, 1, 3, 21), "Alpha   Beta    Gamma");
    EXPECT_EQ(shots[0][1 * 80 + 1 + 3 * 8 + 2] & 0xFF, 0xB3) << "3 x 8 + 3 columns";
    for (int c = 10; c < 18; c++) EXPECT_EQ(attr(0, 1, c), 0x3F) << c;
    EXPECT_EQ(attr(0, 1, 9), 0x0F);
    EXPECT_EQ(attr(0, 1, 18), 0x0F);
}

struct chart_case {
    const char *what;
    uint8_t code;
    std::vector<uint16_t> keys;
    int mode;
    const char *answer;
};

TEST_F(Dialogs, AsciiBoxAnswers) {
    const chart_case cases[] = {
        {"code 0 answers 0 in decimal", 0, {ch('D')}, 1, "0"},
        {"code 200 in decimal", 200, {ch('d')}, 1, "200"},
        {"upper-case hex", 65, {ch('H')}, 2, "41"},
        {"lower-case hex", 250, {ch('h')}, 3, "fa"},
        {"the character", 65, {ch('c')}, 4, "A"},
        {"Left from column 0 reaches column 31", 16, {LEFT, ch('D')}, 1, "159"},
        {"Right from column 31 reaches column 0", 159, {RIGHT, ch('D')}, 1, "16"},
        {"Up from row 0 reaches row 7", 1, {UP, ch('D')}, 1, "113"},
        {"Down from row 7 reaches row 0", 255, {DOWN, ch('D')}, 1, "143"},
        {"PgDn and End: the last cell", 0, {PGDN, END, ch('D')}, 1, "255"},
        {"PgUp and Home: the first cell", 255, {PGUP, HOME, ch('D')}, 1, "0"},
        {"Esc answers nothing", 65, {ESC}, -1, ""},
        {"any other key answers nothing", 65, {ch('x')}, -1, ""},
        {"an Alt key answers nothing", 65, {0x2000}, -1, ""},
    };
    for (const chart_case &c : cases) {
        SCOPED_TRACE(c.what);
        ascii_reset();
        keys(c.keys);
        char answer[8] = "junk";
        EXPECT_EQ(ascii_box(c.code, answer), c.mode);
        EXPECT_STREQ(answer, c.answer);
    }
}

TEST_F(Dialogs, AsciiBoxStartCellsAndCaptions) {
    keys({ESC});
    char answer[8];
    ascii_box(0, answer);
    // The box at column 10, row 8; the cell of code 0 shows 0xFF and starts highlighted.
    EXPECT_EQ(shots[0][9 * 80 + 11] & 0xFF, 0xFF);
    EXPECT_EQ(attr(0, 9, 11), 0x1F);
    EXPECT_EQ(attr(0, 9, 12), 0x70);
    EXPECT_EQ(text(0, 8, 22, 11), " ASCII Box ");
    EXPECT_EQ(text(0, 17, 12, 3), "Chr");
    EXPECT_EQ(text(0, 17, 24, 6), "00   0");
    EXPECT_EQ(text(0, 9, 27, 1), "\x80") << "column 16 of row 0 holds code 128";

    shots.clear();
    hook_calls = 0;
    keys({ESC});
    ascii_box(200, answer);
    EXPECT_EQ(attr(0, 8 + 1 + 4, 10 + 1 + 24), 0x1F) << "code 200: grid row 4, column 24";
    EXPECT_EQ(text(0, 17, 24, 6), "C8 200");

    shots.clear();
    hook_calls = 0;
    keys({ESC});
    ascii_box(65, answer);
    EXPECT_EQ(text(0, 17, 24, 6), "41  65");
}

TEST_F(Dialogs, AsciiBoxRemembersTheAnswerMode) {
    char answer[8];
    keys({ENTER});
    EXPECT_EQ(ascii_box(66, answer), 4) << "the first Enter answers the character";
    EXPECT_STREQ(answer, "B");
    keys({ch('h')});
    ascii_box(66, answer);
    keys({ESC});
    EXPECT_EQ(ascii_box(66, answer), -1);
    keys({ch('q')});
    EXPECT_EQ(ascii_box(66, answer), -1);
    shots.clear();
    hook_calls = 0;
    keys({ENTER});
    EXPECT_EQ(ascii_box(66, answer), 3) << "Esc and other keys keep the mode";
    EXPECT_STREQ(answer, "42");
    EXPECT_EQ(text(0, 17, 12, 3), "hex");
}

TEST_F(Dialogs, AltAInAnInputField) {
    const struct {
        int flags;
        const char *start;
        std::vector<uint16_t> keys;
        const char *text;
    } cases[] = {
        {0, "A", {HOME, ALT_A, ch('D'), ENTER}, "65"},
        {edit_insert, "A", {HOME, ALT_A, ch('D'), ENTER}, "65A"},
        // Past the end: code 0, Left to 143, Å, which goes into UTF-8 text as UTF-8.
        {0, "ab", {ALT_A, LEFT, ch('c'), ENTER}, "ab\xC3\x85"},
        {0, "ab", {ALT_A, ESC, ENTER}, "ab"},
    };
    for (const auto &c : cases) {
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.start);
        keys(c.keys);
        prompt("Load:", text, 10, c.flags, 0);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(Dialogs, AboutBoxSaysWhatTovIs) {
    keys({ch('x')});
    about_box();
    // 21 x 61 at row (25 - 20) / 2, column (80 - 60) / 2, blank on attribute 70, double frame.
    EXPECT_EQ(shots[0][2 * 80 + 10], 0x70C9);
    EXPECT_EQ(shots[0][22 * 80 + 70], 0x70BC);
    // The name and the version each centred on a row of its own, with room to the frame.
    std::string title = text(0, 3, 11, 59), version = text(0, 5, 11, 59);
    const std::string v = std::string("Version ") + tov_version() + " for Linux terminals";
    const std::pair<std::string, std::string> rows[] = {{title, "The Pivor Editor (Tov)"},
                                                        {version, v}};
    for (const auto &[row, want] : rows) {
        size_t at = row.find(want);
        ASSERT_NE(at, std::string::npos) << row;
        size_t right = row.size() - at - want.size();
        EXPECT_LE(at > right ? at - right : right - at, 2u) << "centred: [" << row << "]";
        EXPECT_GE(std::min(at, right), 1u) << "clear of the frame: [" << row << "]";
    }
    EXPECT_NE(text(0, 10, 11, 59).find("text editor"), std::string::npos);
    EXPECT_EQ(text(0, 21, 28, 25), "press any key to continue");
    EXPECT_EQ(key_queue().pending, 0);
    for (int i = 0; i < 25 * 80; i++) ASSERT_EQ(video.lvb[i], video.blank_cell) << "closed";
}

}  // namespace

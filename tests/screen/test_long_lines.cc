// Typing and pasting into a line that fills its record: the line goes on in a new piece, every
// key is kept, nothing is refused and no bell rings, and undo gives the line back whole.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "edit/edit_ops.h"
#include "edit/undo_commands.h"
#include "platform/console.h"
#include "tests/screen/harness.h"
#include "tests/screen/scratch_dir.h"
#include "tests/screen/view_fixture.h"
#include "text/undo.h"

namespace {

class LongLineTyping : public ViewFixture {
  protected:
    // The sheet's text as it is saved: pieces joined, lines ended with LF.
    static std::string whole() {
        std::string t;
        sheet *s = cur_sheet();
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(s, i);
            t.append(reinterpret_cast<const char *>(line_chars(r)), r->length);
            if (!line_continues(r)) t += '\n';
        }
        return t;
    }
};

TEST_F(LongLineTyping, KeysIntoAFullLineAreKept) {
    struct full_case {
        const char *what;
        int col;
        bool overwrite;
    };
    const full_case cases[] = {
        {"insert at the end", 8184, false},
        {"insert inside", 10, false},
        {"insert in the second half", 6000, false},
        {"overwrite past the end", 8184, true},
    };
    for (const full_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string full(8184, 'a');
        for (size_t i = 0; i < full.size(); i += 7) full[i] = static_cast<char>('b' + i % 20);
        view *v = open_view({full, "next"});
        if (c.overwrite) v->flags &= ~VIEW_INSERT;
        *cursor_mark() = {0, static_cast<int16_t>(c.col)};
        long beeps = con_mem_beeps();
        // The main loop makes each key a step; here the two keys are one.
        undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
        type("xy");
        undo_step_end();
        std::string want = full;
        want.insert(c.col, "xy");
        EXPECT_EQ(whole(), want + "\nnext\n");
        EXPECT_EQ(con_mem_beeps(), beeps);
        EXPECT_EQ(screen_row(24).find("Line would grow past"), std::string::npos);
        for (const std::string &piece : lines()) EXPECT_LE(piece.size(), 8184u);
        undo();
        EXPECT_EQ(whole(), full + "\nnext\n");
    }
}

// A paste of one long run into the middle of a full line: every character in its place, over as
// many pieces as it needs, and still one line.
TEST_F(LongLineTyping, APasteIntoAFullLineStaysOneLine) {
    std::string full(8184, 'a'), run(20000, 'z');
    for (size_t i = 0; i < run.size(); i += 11) run[i] = static_cast<char>('0' + i % 10);
    open_view({full, "next"});
    *cursor_mark() = {0, 4000};
    undo_step_begin(cur_view()->sheet_h, cur_view()->cursor, UNDO_JOIN_NONE);
    ASSERT_EQ(paste_text(run.data(), static_cast<int>(run.size())), 1);
    undo_step_end();
    std::string want = full;
    want.insert(4000, run);
    EXPECT_EQ(whole(), want + "\nnext\n");
    undo();
    EXPECT_EQ(whole(), full + "\nnext\n");
}

// Backspace at the start of a piece and Del at the end of one act on the neighbouring character
// of the same line, whole (a UTF-8 character at the seam included), and the pieces close up
// when they fit one record again.
TEST_F(LongLineTyping, BackspaceAndDelAtASeamTakeTheNeighbouringCharacter) {
    constexpr uint16_t BS = 0x0E08, DEL = 0x5300;
    const std::string E = "\xC3\xA9", EMOJI = "\xF0\x9F\x98\x80";
    auto text = [](size_t n) {
        std::string t;
        for (size_t i = 0; i < n; i++) t += static_cast<char>('a' + i % 26);
        return t;
    };
    struct seam_case {
        const char *what;
        std::string line;
        uint16_t key;
        size_t gone_at, gone_len;  // the bytes the key takes
    };
    const seam_case cases[] = {
        {"Backspace", text(20000), BS, 8183, 1},
        {"Del", text(20000), DEL, 8184, 1},
        {"Backspace after é at the seam", text(8182) + E + text(9000), BS, 8182, 2},
        {"Del on an emoji after the seam", text(8184) + EMOJI + text(9000), DEL, 8184, 4},
        {"Del on an emoji moved past the seam", text(8182) + EMOJI + text(9000), DEL, 8182, 4},
        {"Backspace before an emoji moved past the seam", text(8182) + EMOJI + text(9000), BS, 8181,
         1},
    };
    for (const seam_case &c : cases) {
        SCOPED_TRACE(c.what);
        open_view({""});
        ASSERT_EQ(paste_text(c.line.data(), static_cast<int>(c.line.size())), 1);
        int first = static_cast<int>(lines()[0].size());
        ASSERT_LT(first, 8185);
        if (c.key == BS)
            *cursor_mark() = {1, 0};
        else
            *cursor_mark() = {0, static_cast<int16_t>(first)};
        keys({c.key});
        std::string want = c.line;
        want.erase(c.gone_at, c.gone_len);
        EXPECT_EQ(whole(), want + "\n");
        auto [row, col] = cursor();
        size_t at = col + (row > 0 ? lines()[0].size() : 0);
        EXPECT_EQ(at, c.key == BS ? c.gone_at : static_cast<size_t>(first));
    }
    // Two half-full pieces (a key typed into a full line) close up into one record again.
    std::string full = text(8184);
    open_view({full});
    *cursor_mark() = {0, 6000};
    type("x");
    ASSERT_EQ(lines().size(), 2u);
    *cursor_mark() = {1, 0};
    keys({BS});
    // The head was cut at 4,092: Backspace takes its last character and the two join.
    std::string want = full;
    want.insert(6000, "x");
    want.erase(4091, 1);
    EXPECT_EQ(whole(), want + "\n");
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(cursor(), (std::pair<uint32_t, int>{0, 4091}));
}

class LongLineFile : public scratch_dir_test {
  protected:
    LongLineFile() : scratch_dir_test("tov_longline_") {}
};

// Opening a file with a long line says so on the message row and waits for nothing: the first
// key typed already goes into the text, and the line is saved whole with it.
TEST_F(LongLineFile, TheLoadNoteDoesNotStopTheUser) {
    constexpr uint16_t KEY_ALT_S = 0x1F00, KEY_ALT_X = 0x2D00, ALT = 0x0208;
    std::string line(9000, 'a');
    put("min.js", line + "\n");
    editor_run ed;
    ed.start({path("min.js")});
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Lines over 8184 characters show as several rows and save as one line"));
    ed.type("Z");
    ed.wait_idle();
    EXPECT_TRUE(ed.shows("Zaaaa"));
    EXPECT_FALSE(ed.shows("Lines over 8184"));
    ed.key(KEY_ALT_S, ALT);
    ed.key(KEY_ALT_X, ALT);
    EXPECT_EQ(ed.finish(), APP_EXIT_OK);
    EXPECT_TRUE(get("min.js") == "Z" + line + "\n");
}

}  // namespace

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

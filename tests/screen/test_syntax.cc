// Syntax colouring as the user sees it: the cells of a view showing files of each language with
// the definitions the build ships, the state cache against a fresh colouring after random edits,
// bad definition files, and the colouring switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/reset.h"
#include "base/msg.h"
#include "edit/syntax_sheet.h"
#include "tests/screen/view_fixture.h"

namespace {

// One letter per class, as the cases below write a row's expected colours.
int class_of_letter(char c) {
    switch (c) {
        case 'c':
            return SYN_COMMENT;
        case 'k':
            return SYN_KEYWORD;
        case 't':
            return SYN_TYPE;
        case 's':
            return SYN_STRING;
        case 'n':
            return SYN_NUMBER;
        case 'p':
            return SYN_PREPROC;
        case 'x':
            return SYN_SPECIAL;
        default:
            return SYN_PLAIN;
    }
}

struct colour_case {
    const char *what;
    const char *file;
    std::vector<std::string> lines;
    std::vector<std::string> want;  // per row: one class letter per column ('.' plain)
};

class SyntaxScreen : public ViewFixture {
  protected:
    // A view on `lines` named `name` in the first colour set, where no syntax colour falls back
    // to the text colour.
    static view *open_coloured(const std::vector<std::string> &lines, const char *name) {
        view *v = open_view(lines, name);
        std::memcpy(v->colours, colour_table[SLOT_VIEW1], COLOUR_ROLES);
        view_recolour(v);
        return v;
    }
    // The letters a row of the view shows, read back from its cells' attributes.
    static std::string shown(view *v, int row, size_t n) {
        uint8_t text = v->colours[VIEW_COL_TEXT];
        std::string got;
        for (size_t c = 0; c < n; c++) {
            uint8_t a = win_attr_at(v->win, v->first_row + row, static_cast<int>(c) + 1);
            char letter = a == text ? '.' : '?';
            for (const char *l = "cktsnpx"; *l && letter == '?'; l++)
                if (a == ((text & 0xF0) | settings.syntax_colours[class_of_letter(*l)]))
                    letter = *l;
            got += letter;
        }
        return got;
    }
};

TEST_F(SyntaxScreen, EachCellShowsTheColourOfWhatItIs) {
    const colour_case cases[] = {
        {"keyword, type, number", "a.c", {"return 42; int x;"}, {"kkkkkk.nn..ttt...."}},
        {"escaped quote and comment opener in a string",
         "a.c",
         {"s = \"a\\\"/*\";", "x = 1;"},
         {"....sssssss.", "....n."}},
        {"block comment over lines", "a.c", {"a /* b", "c", "d */ e"}, {"..cccc", "c", "cccc.."}},
        {"line comment and preprocessor line carried on",
         "a.c",
         {"x; // if", "#define A \\", "  1", "int"},
         {"...ccccc", "ppppppppppp", "ppp", "ttt"}},
        {"C++ raw string", "a.cc", {"R\"(a\"b)\" if"}, {"ssssssss.kk"}},
        {"Python triple-quoted string",
         "a.py",
         {"x = \"\"\"a", "if \"b", "\"\"\" if"},
         {"....ssss", "sssss", "sss.kk"}},
        {"Python by its first line",
         "script",
         {"#!/usr/bin/env python3", "def f(): pass"},
         {"cccccccccccccccccccccc", "kkk......kkkk"}},
        {"shell here-document",
         "a.sh",
         {"cat <<EOF", "if $x", "EOF", "if"},
         {"....sssss", "sssss", "sss", "kk"}},
        {"shell here-document with tabs and quotes",
         "a.sh",
         {"cat <<-'END'", "\tif", "\tEND", "fi"},
         {"....ssssssss", "sss", "ssss", "kk"}},
        {"Markdown fence",
         "a.md",
         {"# T", "```", "# not", "```", "`x`"},
         {"kkk", "sss", "sssss", "sss", "sss"}},
        {"Rust raw string", "a.rs", {"r#\"a\"b\"# fn"}, {"ssssssss.kk"}},
        {"SQL in any case", "a.sql", {"SELECT x -- y"}, {"kkkkkk...cccc"}},
        {"Makefile by name", "Makefile", {"all: x # y"}, {"ttt....ccc"}},
        {"diff", "a.diff", {"@@ -1 +1 @@", "-a", "+b", " c"}, {"kkkkkkkkkkk", "cc", "ss", ".."}},
        {"JSON string and word", "a.json", {"{\"a\": true, 1}"}, {".sss..kkkk..n."}},
        {"no definition: plain", "a.zz", {"int x; /*"}, {"........."}},
    };
    for (const colour_case &c : cases) {
        SCOPED_TRACE(c.what);
        view *v = open_coloured(c.lines, c.file);
        settle();
        for (size_t r = 0; r < c.want.size(); r++)
            EXPECT_EQ(shown(v, static_cast<int>(r), c.want[r].size()), c.want[r]) << "row " << r;
        view_close();
    }
}

TEST_F(SyntaxScreen, BlockAndOffSwitchOverrideSyntaxColours) {
    view *v = open_coloured({"int x;", "int y;"}, "a.c");
    settle();
    ASSERT_EQ(shown(v, 0, 3), "ttt");
    // A Lines block over the first line: the block colour wins there, the second keeps syntax.
    v->m1 = static_cast<int16_t>(mark_new(view_sheet(v)));
    v->m2 = static_cast<int16_t>(mark_new(view_sheet(v)));
    *mark_at(view_sheet(v), v->m1) = {0, 0};
    *mark_at(view_sheet(v), v->m2) = {1, 0};
    v->mode = BLOCK_LINES;
    v->block_state = block_active;
    view_show_block(v, 1, 0, 0);
    EXPECT_EQ(win_attr_at(v->win, v->first_row, 1), v->colours[VIEW_COL_BLOCK]);
    EXPECT_EQ(shown(v, 1, 3), "ttt");
    // The block hidden again: syntax colours come back.
    v->block_state = block_inactive;
    view_hide_block(v);
    EXPECT_EQ(shown(v, 0, 3), "ttt");
    settings.syntax_off = 1;
    view_dirty_all(v, 0);
    settle();
    EXPECT_EQ(shown(v, 0, 6), "......");
    EXPECT_FALSE(view_sheet(v)->changed);
}

// Random edits of C text with block comments; after each, the states the cache gives for some
// lines equal those of a colouring from the top.
TEST_F(SyntaxScreen, StateCacheMatchesAFreshColouringAfterRandomEdits) {
    std::mt19937 rng(28);
    const char *pieces[] = {"/*", "*/", "x", "\"", "//", "int", " ", "\\"};
    std::vector<std::string> lines;
    for (int i = 0; i < 400; i++)
        lines.push_back(i % 37 == 0 ? "/* a" : i % 41 == 0 ? "b */" : "x");
    view *v = open_view(lines, "r.c");
    sheet *s = view_sheet(v);
    sheet_syntax *ss = syntax_of(v->sheet_h);
    ASSERT_NE(ss, nullptr);
    int m = mark_new(s);
    for (int step = 0; step < 600; step++) {
        uint32_t n = rng() % s->line_count;
        switch (rng() % 4) {
            case 0:
            case 1: {
                const char *p = pieces[rng() % 8];
                *mark_at(s, m) = {n, static_cast<int16_t>(rng() % 4)};
                chars_insert(m, p, static_cast<int>(strlen(p)));
                break;
            }
            case 2:
                line_insert_empty(n);
                break;
            default:
                if (s->line_count > 2) lines_delete(n, 1 + rng() % 3 % (s->line_count - n));
                break;
        }
        uint32_t probe = rng() % (s->line_count + 1);
        // The fresh colouring works out every class, as drawing does; the cache only states.
        syn_state fresh = 0;
        std::vector<uint8_t> cls;
        for (uint32_t l = 0; l < probe; l++) {
            const line_rec *r = line_text(s, l);
            cls.resize(static_cast<size_t>(r->length) + 1);
            fresh = syntax_line(*ss->def, fresh, line_chars(r), r->length, 0, cls.data());
        }
        ASSERT_EQ(syntax_state_at(*ss, s, probe), fresh) << "step " << step << " line " << probe;
    }
    mark_free(m);
}

// Typing inside a line that changes no state keeps the states below it: nothing below is
// worked out again.
TEST_F(SyntaxScreen, TypingInsideALineKeepsTheStatesBelow) {
    std::vector<std::string> lines(3000, "int x; // c");
    view *v = open_view(lines, "k.c");
    sheet *s = view_sheet(v);
    sheet_syntax *ss = syntax_of(v->sheet_h);
    syntax_state_at(*ss, s, 2999);
    uint32_t valid = ss->valid;
    int m = mark_new(s);
    *mark_at(s, m) = {5, 0};
    chars_insert(m, "y", 1);
    // Read again down to the first kept state below the line, which is found unchanged.
    syntax_state_at(*ss, s, SYNTAX_STEP + 1);
    EXPECT_EQ(ss->valid, valid);
    // An opened comment does reach down: the end of the sheet is inside it.
    *mark_at(s, m) = {5, 0};
    chars_insert(m, "/*", 2);
    EXPECT_NE(syntax_state_at(*ss, s, 2999), 0u);
    mark_free(m);
}

// The state at the start of line n, worked out from the top without the cache.
syn_state fresh_state(const sheet_syntax &ss, const sheet *s, uint32_t n) {
    syn_state st = 0;
    std::vector<uint8_t> cls;
    for (uint32_t l = 0; l < n; l++) {
        const line_rec *r = line_text(s, l);
        cls.resize(static_cast<size_t>(r->length) + 1);
        st = syntax_line(*ss.def, st, line_chars(r), r->length, 0, cls.data());
    }
    return st;
}

int always_stop() {
    return 1;
}
int never_stop() {
    return 0;
}
// Stops from its second look on: one batch of lines gets worked out.
int stop_calls;
int stop_after_one() {
    return stop_calls++ > 0;
}

// Pauses between keys work the states out ahead, stop at once for a waiting key, and take up
// the work again after an edit near the top, so that the end is known before a jump there.
TEST_F(SyntaxScreen, PausesWorkTheStatesOutAheadAndStopForAKey) {
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; i++)
        lines.push_back(i % 700 == 3 ? "x = 1; /* opened" : i % 700 == 500 ? "closed */ y" : "x;");
    lines.back() = "int end;";
    view *v = open_view(lines, "idle.c");
    sheet *s = view_sheet(v);
    sheet_syntax *ss = syntax_of(v->sheet_h);
    ASSERT_NE(ss, nullptr);
    const uint32_t last = s->line_count - 1;

    // A key already waiting: nothing is worked out.
    EXPECT_EQ(syntax_idle({v->sheet_h}, always_stop), 1);
    EXPECT_EQ(ss->valid, 1u);
    // A key that comes after the first batch ends the slice there.
    stop_calls = 0;
    EXPECT_EQ(syntax_idle({v->sheet_h}, stop_after_one), 1);
    EXPECT_GT(ss->valid, 1u);
    EXPECT_LE(ss->valid, 1 + SYNTAX_IDLE_BATCH / SYNTAX_STEP);

    // With no key, slice after slice until it says it is done; then the end needs nothing new.
    auto until_done = [&] {
        int slices = 0;
        while (syntax_idle({v->sheet_h}, never_stop) == 0) ASSERT_LT(++slices, 100000);
    };
    until_done();
    uint32_t valid = ss->valid;
    EXPECT_GE((valid - 1) * SYNTAX_STEP, last / SYNTAX_STEP * SYNTAX_STEP);
    EXPECT_EQ(syntax_state_at(*ss, s, last), fresh_state(*ss, s, last));
    EXPECT_EQ(ss->valid, valid);
    EXPECT_EQ(syntax_idle({v->sheet_h}, never_stop), -1);

    // A comment opened at the top: the pauses work every state out again, now inside it.
    int m = mark_new(s);
    *mark_at(s, m) = {0, 0};
    chars_insert(m, "/*", 2);
    mark_free(m);
    EXPECT_EQ(syntax_idle({v->sheet_h}, always_stop), 1);
    until_done();
    EXPECT_NE(fresh_state(*ss, s, last), 0u);
    valid = ss->valid;
    EXPECT_EQ(syntax_state_at(*ss, s, last), fresh_state(*ss, s, last));
    EXPECT_EQ(ss->valid, valid);
}

// The pauses of the running editor: the current view's sheet is worked out before the others,
// and a sheet whose last view closed (and that is gone with it) is left alone.
TEST_F(SyntaxScreen, PausesWorkTheCurrentSheetFirstAndOnlyShownOnes) {
    std::vector<std::string> lines(60000, "int x; // c");
    view *a = open_view(lines, "a.c");
    view_draw_rows(a, 0, a->rows);
    view *b = open_view(lines, "b.c");
    view_draw_rows(b, 0, b->rows);
    sheet_syntax *sa = syntax_of(a->sheet_h), *sb = syntax_of(b->sheet_h);
    ASSERT_TRUE(sa && sb);
    ASSERT_EQ(cur_view(), b);
    const uint32_t last = view_sheet(b)->line_count - 1;
    tov_pause_work();
    EXPECT_GT(sb->valid, 1u);
    EXPECT_TRUE(sa->valid == 1 || (sb->valid - 1) * SYNTAX_STEP >= last / SYNTAX_STEP * SYNTAX_STEP)
        << "a.c was worked on before the current b.c was done";
    // Every shown sheet gets done, the one in the view behind as well.
    auto until_done = [] {
        int slices = 0;
        while (tov_pause_work() == 0) ASSERT_LT(++slices, 100000);
    };
    until_done();
    EXPECT_GE((sa->valid - 1) * SYNTAX_STEP, last / SYNTAX_STEP * SYNTAX_STEP);
    EXPECT_GE((sb->valid - 1) * SYNTAX_STEP, last / SYNTAX_STEP * SYNTAX_STEP);
    // b.c gone with its view, then a comment opened at the top of a.c: the pauses work a.c out
    // again, down to its end inside the comment.
    view_close();
    ASSERT_EQ(cur_view(), a);
    sheet *s = view_sheet(a);
    int m = mark_new(s);
    *mark_at(s, m) = {0, 0};
    chars_insert(m, "/*", 2);
    mark_free(m);
    until_done();
    sa = syntax_of(a->sheet_h);
    ASSERT_NE(sa, nullptr);
    uint32_t valid = sa->valid;
    EXPECT_GE((valid - 1) * SYNTAX_STEP, last / SYNTAX_STEP * SYNTAX_STEP);
    EXPECT_EQ(syntax_state_at(*sa, s, last), fresh_state(*sa, s, last));
    EXPECT_NE(fresh_state(*sa, s, last), 0u);
    EXPECT_EQ(sa->valid, valid);
}

// The messages the boxes were asked to show.
std::vector<std::string> boxes_shown;
int record_box(int group, int code, int, const char *text) {
    boxes_shown.push_back(std::to_string(group) + "," + std::to_string(code) + " " +
                          (text ? text : ""));
    return MSG_SPACE_CONTINUE;
}

TEST_F(SyntaxScreen, BadDefinitionFilesAreNamedWithTheirLineAndLeftOut) {
    namespace fs = std::filesystem;
    const std::string dir =
        (fs::temp_directory_path() / ("tov_syntax_bad_" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto write = [&](const char *name, const char *text) {
        std::ofstream(dir + "/" + name) << text;
    };
    write("a.syn", "name A\nextensions aa\nspan colour \" \"\n");
    write("b.syn", "name B\nextensions bb\n\nregion string /*\n");
    write("c.syn", "name C\nextensions cc\nmatch type (unclosed\n");
    write("d.syn", "name D\nextensions dd\nkeywords go\n");
    syntax().dirs_override = dir;
    syntax_load_defs();
    std::vector<std::string> errs;
    for (std::string e = syntax_take_error(); !e.empty(); e = syntax_take_error())
        errs.push_back(e);
    ASSERT_EQ(errs.size(), 3u);
    EXPECT_NE(errs[0].find("a.syn, line 3: unknown colour name \"colour\""), std::string::npos);
    EXPECT_NE(errs[1].find("b.syn, line 4: region: unterminated rule"), std::string::npos);
    EXPECT_NE(errs[2].find("c.syn, line 3: bad pattern"), std::string::npos);
    EXPECT_EQ(syntax_find("x.aa", ""), nullptr);
    EXPECT_NE(syntax_find("x.dd", ""), nullptr);
    // The editor goes on: each message is shown once, after the drawing, and a file of the
    // good definition is coloured.
    syntax().loaded = false;
    boxes_shown.clear();
    msg_box_fns fns{record_box, nullptr, nullptr};
    msg_set_boxes(&fns);
    view *v = open_view({"go"}, "x.dd");
    settle();
    settle();
    ASSERT_EQ(boxes_shown.size(), 3u);
    EXPECT_NE(boxes_shown[1].find("41,100 " + dir + "/b.syn, line 4"), std::string::npos);
    EXPECT_EQ(shown(v, 0, 2), "kk");
    syntax().dirs_override.clear();
    fs::remove_all(dir);
}

}  // namespace

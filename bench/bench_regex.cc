// Speed of regular-expression search on a 250,000-line, 20 MB sheet: a pattern that matches
// nothing (TOV[0-9]{6}X) beside the literal search of a text of the same length, the last line's
// marker found from the top, replace-all of an indented word on every line (^\s+\w+), and a
// screen redrawn with and without the matches of the current search painted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench/bench_sheet.h"
#include "edit/view.h"
#include "edit/view_display.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "search/search.h"
#include "search/search_engine.h"
#include "text/cells.h"
#include "text/sheet.h"
#include "text/undo.h"

namespace {

constexpr uint32_t LINES = 250000;
constexpr const char *LAST_MARK = "TOVBENCH-LAST-LINE-MARK";

const char *const words[] = {"the",    "of",     "and",   "to",      "in",     "is",   "that",
                             "for",    "editor", "line",  "text",    "search", "TOV",  "screen",
                             "window", "sheet",  "12345", "between", "X1",     "regex"};

// About 80 bytes a line, `indent` leading blanks on each; the last line holds the marker.
std::vector<std::string> make_text(int indent) {
    std::mt19937 rng(11);
    std::vector<std::string> t;
    t.reserve(LINES);
    const int n = sizeof words / sizeof words[0];
    for (uint32_t i = 0; i < LINES; i++) {
        std::string line(indent ? 1 + rng() % indent : 0, ' ');
        int target = 70 + static_cast<int>(rng() % 20);
        while (static_cast<int>(line.size()) < target) {
            if (!line.empty() && line.back() != ' ') line += ' ';
            line += words[rng() % n];
        }
        t.push_back(line);
    }
    t.back() = std::string(LAST_MARK) + " 250000";
    return t;
}

const std::vector<std::string> &plain() {
    static const std::vector<std::string> t = make_text(0);
    return t;
}

// An absent pattern over the whole sheet: arg 0 the literal search, 1 the regular expression.
void BM_AbsentPattern(benchmark::State &state) {
    const bool regex = state.range(0) != 0;
    cells_set_utf8(1);
    const auto &t = plain();
    load_sheet(t);
    int cursor = mark_new(cur_sheet()), found = mark_new(cur_sheet());
    const char *pattern = regex ? "TOV[0-9]{6}X" : "TOV123456X";
    for (auto _ : state) {
        *mark_at(cursor) = {0, 0};
        uint32_t n =
            search_run(pattern, nullptr, cursor, found, {}, {}, 1, regex ? SEARCH_REGEX : 0);
        if (n != 0) state.SkipWithError("the absent pattern was found");
    }
    state.SetBytesProcessed(static_cast<int64_t>(text_bytes(t)) * state.iterations());
}
BENCHMARK(BM_AbsentPattern)->ArgName("regex")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From the top to the marker on the last line, as the side-by-side harness searches.
void BM_FindLastLine(benchmark::State &state) {
    const bool regex = state.range(0) != 0;
    cells_set_utf8(1);
    load_sheet(plain());
    int cursor = mark_new(cur_sheet()), found = mark_new(cur_sheet());
    for (auto _ : state) {
        *mark_at(cursor) = {0, 0};
        search_run(LAST_MARK, nullptr, cursor, found, {}, {}, 1, regex ? SEARCH_REGEX : 0);
        if (mark_at(cursor)->row != LINES - 1) state.SkipWithError("the marker was not found");
    }
}
BENCHMARK(BM_FindLastLine)->ArgName("regex")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every line's indented first word replaced, without questions, as one undo step.
void BM_ReplaceAllIndentedWord(benchmark::State &state) {
    cells_set_utf8(1);
    static const std::vector<std::string> t = make_text(8);
    for (auto _ : state) {
        state.PauseTiming();
        load_sheet(t);
        int cursor = mark_new(cur_sheet()), found = mark_new(cur_sheet());
        state.ResumeTiming();
        undo_step_begin(cur_sheet_handle(), cursor, UNDO_JOIN_NONE);
        search_run("^\\s+\\w+", "X", cursor, found, {}, {}, 1, SEARCH_REGEX);
        undo_step_end();
        if (search_engine().replaced != LINES - 1) state.SkipWithError("lines were missed");
    }
    state.counters["lines"] = LINES;
}
BENCHMARK(BM_ReplaceAllIndentedWord)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int ROWS = 50, COLS = 120;

constexpr uint32_t PAGES = 200;

// A screen of text redrawn in full and sent to the (memory) terminal. "shown": 0 no search
// shown, 1 the matches of a regular expression that hits a few times on each row, 2 of a literal
// text. "paged": 0 scrolled by one line each time, so every row changes but the lines were on
// the screen before; 1 a page on each time through 200 pages, so every line is new to it.
void BM_RedrawWithMatches(benchmark::State &state) {
    cells_set_utf8(1);
    views_reset();
    search_reset();
    undo_reset();
    sheet_reset();
    heap_reset();
    settings_reset();
    con_reset();
    con_open_memory(ROWS, COLS);
    screen_init();
    sheet_new_current();
    const auto &t = plain();
    const bool paged = state.range(1) != 0;
    const uint32_t lines = paged ? ROWS * (PAGES + 1) : ROWS + 1;
    for (uint32_t i = 0; i < lines; i++) {
        if (i > 0) line_insert_empty(i);
        line_set_text(i, t[i].data(), static_cast<int>(t[i].size()));
    }
    view_open(0);
    view *v = cur_view();
    if (state.range(0) == 1) search_marks_show("th\\w", SEARCH_REGEX);
    if (state.range(0) == 2) search_marks_show("the", 0);
    for (auto _ : state) {
        if (paged)
            v->top = (v->top + v->rows) % (PAGES * v->rows);
        else
            v->top = v->top ? 0 : 1;
        view_draw_rows(v, 0, v->rows);
        con_flush();
    }
    search_marks_off();
}
BENCHMARK(BM_RedrawWithMatches)
    ->ArgNames({"shown", "paged"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// Replace-all as the Search menu's Replace runs it, and its undo: the run of the Replace command
// on a view of the memory console, inside a command step of the undo history as the main loop
// opens one, then Undo of that step. Five matches a line, 10,000 to 250,000 matches.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/reset.h"
#include "base/settings.h"
#include "edit/undo_commands.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "search/search.h"
#include "text/sheet.h"
#include "text/undo.h"

namespace {

constexpr int MATCHES_PER_LINE = 5;
const std::string LINE = "the cat and the cat saw a cat, a cat and one more cat";

// Every subsystem afresh and a view on a sheet of `lines` copies of LINE.
void fresh_editor(uint32_t lines) {
    tov_reset_all();
    if (!con_is_open()) {
        con_open_memory(25, 80);
        screen_init();
    }
    sheet_new_current();
    sheet *s = cur_sheet();
    const int n = static_cast<int>(LINE.size());
    bulk_begin(s->pool);
    for (uint32_t i = 0; i < lines; i++) {
        mem_handle h;
        auto *rec = static_cast<line_rec *>(bulk_alloc(n + 9, &h));
        rec->length = static_cast<int16_t>(n);
        rec->capacity = static_cast<uint16_t>(n + 5);
        std::memcpy(line_chars(rec), LINE.data(), n);
        line_put(s, i, h);
    }
    s->line_count = lines;
    bulk_end();
    view_open(0);
    search_state &ss = search();
    std::strcpy(ss.find_text, "cat");
    std::strcpy(ss.replace_text, "horse");
    ss.last_kind = SEARCH_LAST_REPLACE;
    settings.search_options = SEARCH_WHOLE_WORDS;  // no questions: replace all
    settings.search_direction = 1;
}

// The Replace command's run (Next repeats it from the cursor) as one step of the history.
void replace_all() {
    view *v = cur_view();
    undo_step_begin(v->sheet_h, v->cursor, UNDO_JOIN_NONE);
    search_next();
    undo_step_end();
}

void BM_ReplaceAllDialog(benchmark::State &state) {
    const uint32_t matches = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fresh_editor(matches / MATCHES_PER_LINE);
        state.ResumeTiming();
        replace_all();
        if (search_engine().replaced != matches) state.SkipWithError("wrong replacement count");
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_ReplaceAllDialog)
    ->ArgName("matches")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(250000)
    ->Unit(benchmark::kMillisecond);

void BM_ReplaceAllUndo(benchmark::State &state) {
    const uint32_t matches = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fresh_editor(matches / MATCHES_PER_LINE);
        replace_all();
        state.ResumeTiming();
        if (!undo()) state.SkipWithError("the replacement could not be undone");
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_ReplaceAllUndo)
    ->ArgName("matches")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(250000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Syntax colouring's cost on a view of the memory console, with colouring on and off: the first
// screen and the screen at the end of the 20 MB C file of the peer benchmark (built from this
// machine's headers when it is not there), a typed key redrawn in a 1,000-line C file, and "/*"
// typed at the top of the 20 MB file then the end shown. The memory of the state cache is given
// against the file's size.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/settings.h"
#include "block/block.h"
#include "edit/syntax_sheet.h"
#include "edit/view.h"
#include "edit/view_display.h"
#include "edit/view_internal.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "text/file_io.h"
#include "text/sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t CODE_SIZE = 20u << 20;

// The peer benchmark's code file, or one like it: headers of /usr/include back to back.
const std::string &code_file() {
    static const std::string path = [] {
        std::string shared =
            (fs::temp_directory_path() / "tov-bench" / "files" / "code.c").string();
        if (fs::exists(shared) && fs::file_size(shared) >= CODE_SIZE / 2) return shared;
        std::string own = (fs::temp_directory_path() / "tov_bench_syntax.c").string();
        if (fs::exists(own) && fs::file_size(own) >= CODE_SIZE) return own;
        std::ofstream out(own, std::ios::binary);
        uintmax_t written = 0;
        std::error_code ec;
        while (written < CODE_SIZE)
            for (auto it = fs::recursive_directory_iterator("/usr/include", ec);
                 it != fs::recursive_directory_iterator() && written < CODE_SIZE;
                 it.increment(ec)) {
                if (it->path().extension() != ".h" || !it->is_regular_file(ec)) continue;
                std::ifstream in(it->path(), std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), {});
                out << text;
                written += text.size();
            }
        return own;
    }();
    return path;
}

// A view of the memory console on the file, loaded whole (the first `lines` only when given).
view *open_file(const std::string &path, uint32_t lines = 0) {
    views_reset();
    block_reset();
    sheet_reset();
    heap_reset();
    if (!con_is_open()) {
        con_open_memory(25, 80);
        screen_init();
    }
    scrap_push();
    mem_handle sh = sheet_new_current();
    sheet_clear(sh);
    sheet *s = cur_sheet();
    sheet_load(s, path.c_str(), 1);
    if (lines && s->line_count > lines) lines_delete(lines, s->line_count - lines);
    std::snprintf(s->name, sizeof s->name, "%s", "bench.c");
    s->changed = 0;
    view_open(0);
    return cur_view();
}

void set_colouring(benchmark::State &state) {
    settings.syntax_off = state.range(0) ? 0 : 1;
    state.SetLabel(state.range(0) ? "colour on" : "colour off");
}

// The first screen of the big file: nothing of the file above it is read.
void BM_FirstScreen(benchmark::State &state) {
    view *v = open_file(code_file());
    set_colouring(state);
    for (auto _ : state) {
        syntax_forget(v->sheet_h);
        v->top = 0;
        view_draw_rows(v, 0, v->rows);
    }
}
BENCHMARK(BM_FirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Going to the end: the last screen drawn on a sheet whose states are not known yet.
void BM_ToEnd(benchmark::State &state) {
    view *v = open_file(code_file());
    set_colouring(state);
    sheet *s = view_sheet(v);
    for (auto _ : state) {
        syntax_forget(v->sheet_h);
        v->top = s->line_count - static_cast<uint32_t>(v->rows);
        view_draw_rows(v, 0, v->rows);
    }
    if (sheet_syntax *ss = syntax_of(v->sheet_h)) {
        double bytes = static_cast<double>(fs::file_size(code_file()));
        state.counters["cache_pct_of_file"] = 100.0 * ss->cp.capacity() * sizeof(syn_state) / bytes;
    }
}
BENCHMARK(BM_ToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A typed key's echo in a 1,000-line C file: the character inserted and its row drawn.
void BM_TypedKey(benchmark::State &state) {
    view *v = open_file(code_file(), 1000);
    set_colouring(state);
    sheet *s = view_sheet(v);
    v->top = 480;
    view_draw_rows(v, 0, v->rows);
    int m = mark_new(s);
    int typed = 0;
    for (auto _ : state) {
        *mark_at(s, m) = {490, 0};
        typed += char_insert(m, 'x');
        view_draw_dirty(v);
        *mark_at(s, m) = {490, 0};
        char_delete(m);
        view_draw_dirty(v);
    }
    if (typed != static_cast<int>(state.iterations())) state.SkipWithError("a key was refused");
    mark_free(m);
}
BENCHMARK(BM_TypedKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int no_key() {
    return 0;
}

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The pauses after the first screen, slice after slice until every state is known, with the
// longest slice in processor time (its wall time on a loaded machine adds the time the thread
// waited for a processor): a typed key waits at most about that long.
void BM_PausesAfterLoad(benchmark::State &state) {
    view *v = open_file(code_file());
    settings.syntax_off = 0;
    double slices = 0, longest_us = 0;
    for (auto _ : state) {
        state.PauseTiming();
        syntax_forget(v->sheet_h);
        v->top = 0;
        view_draw_rows(v, 0, v->rows);
        state.ResumeTiming();
        for (long again = 0; again == 0; slices++) {
            double t0 = thread_cpu_us();
            again = syntax_idle({v->sheet_h}, no_key);
            longest_us = std::max(longest_us, thread_cpu_us() - t0);
        }
    }
    state.counters["slices"] = benchmark::Counter(slices, benchmark::Counter::kAvgIterations);
    state.counters["longest_slice_cpu_us"] = longest_us;
}
BENCHMARK(BM_PausesAfterLoad)->Unit(benchmark::kMillisecond);

// Going to the end a moment after the first screen: the pauses have worked the states out.
void BM_ToEndAfterPauses(benchmark::State &state) {
    view *v = open_file(code_file());
    set_colouring(state);
    sheet *s = view_sheet(v);
    for (auto _ : state) {
        state.PauseTiming();
        syntax_forget(v->sheet_h);
        v->top = 0;
        view_draw_rows(v, 0, v->rows);
        while (syntax_idle({v->sheet_h}, no_key) == 0) {
        }
        state.ResumeTiming();
        v->top = s->line_count - static_cast<uint32_t>(v->rows);
        view_draw_rows(v, 0, v->rows);
    }
}
BENCHMARK(BM_ToEndAfterPauses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// "/*" typed at the top of the big file (its states all known), then its end shown: every
// state below is worked out again.
void BM_OpenCommentThenEnd(benchmark::State &state) {
    view *v = open_file(code_file());
    set_colouring(state);
    sheet *s = view_sheet(v);
    int m = mark_new(s);
    for (auto _ : state) {
        state.PauseTiming();
        v->top = s->line_count - static_cast<uint32_t>(v->rows);
        view_draw_rows(v, 0, v->rows);
        state.ResumeTiming();
        *mark_at(s, m) = {0, 0};
        chars_insert(m, "/*", 2);
        view_draw_rows(v, 0, v->rows);
        state.PauseTiming();
        *mark_at(s, m) = {0, 0};
        char_delete(m);
        char_delete(m);
        state.ResumeTiming();
    }
    mark_free(m);
}
BENCHMARK(BM_OpenCommentThenEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

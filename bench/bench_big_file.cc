// A file of 10,000,000 lines (about 550 MB, generated once in the temporary directory, more than
// the text memory of 512 MB tov once had): the first
// screen and the whole load with the peak memory, going to the end and to line 5,000,000 (the 25
// lines of a screen there), a line inserted and deleted and a character typed at line 5,000,000,
// a search for the last line from the top, and saving. Then a Lines block of 5,000,000 lines
// copied to the scrap and pasted back in the middle of its sheet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/fs.h"
#include "base/settings.h"
#include "block/block.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "search/search_engine.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"
#include "text/undo.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr uint32_t BIG_LINES = 10000000;
constexpr uint32_t MIDDLE = 5000000;
constexpr uint32_t SCREEN_ROWS = 25;
constexpr const char *LAST_MARK = "TOVBENCH-LAST-LINE-MARK";

// Log-like lines of 23 to 85 characters (54 on average) with their number in them; the last
// line holds the marker that the search looks for.
const std::string &big_file() {
    static const std::string name = [] {
        std::string path =
            (std::filesystem::temp_directory_path() / "tov_bench_10m_550mb.log").string();
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 500000000)
            return path;
        std::ofstream out(path, std::ios::binary);
        std::string buf;
        char line[96];
        const std::string dots(62, '.');
        for (uint32_t n = 0; n + 1 < BIG_LINES; n++) {
            int pad = static_cast<int>(n % 63);
            int len = std::snprintf(line, sizeof line, "%08u worker %u done %.*s", n, n % 7, pad,
                                    dots.c_str());
            buf.append(line, static_cast<size_t>(len)).push_back('\n');
            if (buf.size() > (1u << 20)) {
                out << buf;
                buf.clear();
            }
        }
        out << buf << LAST_MARK << " 0123456789\n";
        return path;
    }();
    return name;
}

long peak_rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == "VmHWM:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
    return 0;
}

clock_type::time_point load_started, first_screen_at;
void note_first_screen() {
    first_screen_at = clock_type::now();
}

void fresh_text() {
    views_reset();
    block_reset();
    sheet_reset();
    heap_reset();
    settings_reset();
    fs_reset();
    file_io_reset();
}

// The big file loaded once into the current sheet, for the benchmarks after the load.
sheet *loaded() {
    static sheet *s = nullptr;
    if (s && cur_sheet() == s) return s;
    fresh_text();
    mem_handle sh = sheet_new_current();
    sheet_clear(sh);
    s = cur_sheet();
    sheet_load(s, big_file().c_str(), 1);
    return s;
}

// First screen (the loader's early call once a screen of lines is in) and the whole load; the
// peak resident memory against the file's size and line count.
void BM_BigLoad(benchmark::State &state) {
    const std::string &path = big_file();
    double first_ms = 0, lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_text();
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        file_io().early_show = note_first_screen;
        file_io().early_lines = SCREEN_ROWS;
        state.ResumeTiming();
        load_started = clock_type::now();
        sheet_load(cur_sheet(), path.c_str(), 1);
        first_ms =
            std::chrono::duration<double, std::milli>(first_screen_at - load_started).count();
        lines = cur_sheet()->line_count;
    }
    if (lines != BIG_LINES + 1) {  // the final line end leaves an empty last line
        std::string why = "the file did not load whole: " + std::to_string(lines) + " lines";
        state.SkipWithError(why.c_str());
    }
    double bytes = static_cast<double>(std::filesystem::file_size(path));
    state.counters["first_screen_ms"] = first_ms;
    state.counters["peak_MiB"] = peak_rss_kib() / 1024.0;
    state.counters["budget_MiB"] = (1.2 * bytes + 16.0 * lines) / 1048576.0;
    state.counters["dir_blocks"] = sheet_dir_blocks(cur_sheet());
}
BENCHMARK(BM_BigLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50,000,000 lines of 1 to 9 characters (about 300 MB): they load whole.
void BM_Big50MShortLines(benchmark::State &state) {
    constexpr uint32_t LINES = 50000000;
    std::string path = (std::filesystem::temp_directory_path() / "tov_bench_50m.txt").string();
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        std::string buf;
        for (uint32_t n = 0; n < LINES; n++) {
            buf += std::to_string(n % 1000000000 / (1 + n % 100000));
            buf += '\n';
            if (buf.size() > (1u << 20)) {
                out << buf;
                buf.clear();
            }
        }
        out << buf;
    }
    double lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_text();
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        state.ResumeTiming();
        sheet_load(cur_sheet(), path.c_str(), 1);
        lines = cur_sheet()->line_count;
    }
    if (lines != LINES + 1) state.SkipWithError("the file did not load whole");
    state.counters["lines"] = lines;
    state.counters["file_MiB"] = std::filesystem::file_size(path) / 1048576.0;
    state.counters["peak_MiB"] = peak_rss_kib() / 1024.0;
    fresh_text();
}
BENCHMARK(BM_Big50MShortLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// The 25 line records a screen shows at line `from`.
void BM_BigScreenAt(benchmark::State &state) {
    sheet *s = loaded();
    uint32_t from = state.range(0) ? MIDDLE : s->line_count - SCREEN_ROWS;
    // A jump from the top each time, so the directory's memory of the last block is no help.
    for (auto _ : state) {
        benchmark::DoNotOptimize(line_text(s, 0u));
        for (uint32_t i = 0; i < SCREEN_ROWS; i++) benchmark::DoNotOptimize(line_text(s, from + i));
    }
}
BENCHMARK(BM_BigScreenAt)->ArgNames({"middle"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A line inserted and the same line deleted at line 5,000,000.
void BM_BigInsertDeleteMiddle(benchmark::State &state) {
    loaded();
    for (auto _ : state) {
        line_insert_empty(MIDDLE);
        lines_delete(MIDDLE, 1);
    }
    state.counters["line_count"] = cur_sheet()->line_count;
}
BENCHMARK(BM_BigInsertDeleteMiddle)->Unit(benchmark::kMicrosecond);

// A character typed and deleted at the start of line 5,000,000.
void BM_BigTypeMiddle(benchmark::State &state) {
    sheet *s = loaded();
    int m = mark_new(s);
    for (auto _ : state) {
        *mark_at(m) = {MIDDLE, 0};
        char_insert(m, 'x');
        *mark_at(m) = {MIDDLE, 0};
        char_delete(m);
    }
    mark_free(m);
}
BENCHMARK(BM_BigTypeMiddle)->Unit(benchmark::kMicrosecond);

// Searching from the top for the marker on the last line.
void BM_BigSearchLast(benchmark::State &state) {
    sheet *s = loaded();
    int cursor = mark_new(s), found = mark_new(s);
    for (auto _ : state) {
        *mark_at(cursor) = {0, 0};
        if (!search_run(LAST_MARK, nullptr, cursor, found, {}, {}, 1, 0))
            state.SkipWithError("the last line was not found");
    }
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(big_file())) *
                            state.iterations());
    mark_free(cursor);
    mark_free(found);
}
BENCHMARK(BM_BigSearchLast)->Unit(benchmark::kMillisecond);

// 5,000,000 lines deleted from the middle, and the deletion undone: the records freed and
// made again, the directory's blocks dropped and made again.
void BM_BigDeleteHalf(benchmark::State &state) {
    sheet *s = loaded();
    mem_handle sh = cur_sheet_handle();
    int cursor = mark_new(s);
    double undo_ms = 0;
    for (auto _ : state) {
        *mark_at(cursor) = {MIDDLE / 2, 0};
        undo_step_begin(sh, cursor, 0);
        lines_delete(MIDDLE / 2, MIDDLE);
        undo_step_end();
        auto t0 = clock_type::now();
        undo_undo(sh, cursor);
        undo_ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
    }
    state.counters["undo_ms"] = undo_ms;
    state.counters["line_count"] = s->line_count;
    mark_free(cursor);
}
BENCHMARK(BM_BigDeleteHalf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BigSave(benchmark::State &state) {
    sheet *s = loaded();
    std::string out = big_file() + ".out";
    for (auto _ : state)
        if (sheet_write(s, out.c_str()) != WRITE_DONE) state.SkipWithError("not written");
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(out)) *
                            state.iterations());
    std::filesystem::remove(out);
}
BENCHMARK(BM_BigSave)->Unit(benchmark::kMillisecond)->Iterations(2);

// A view on a sheet of 2 x 5,000,000 lines of 10 characters; a Lines block of the first half
// copied to the scrap, then pasted in the middle of the sheet.
void BM_BigBlockLines(benchmark::State &state) {
    constexpr uint32_t BLOCK = 5000000;
    double copy_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_text();
        if (!con_is_open()) {
            con_open_memory(25, 80);
            screen_init();
        }
        scrap_push();
        sheet_new_current();
        sheet *s = cur_sheet();
        lines_open(1, 2 * BLOCK - 1);
        bulk_begin(s->pool);
        for (uint32_t i = 0; i < 2 * BLOCK; i++) {
            mem_handle h;
            auto *rec = static_cast<line_rec *>(bulk_alloc(sizeof(line_rec) + 10, &h));
            rec->length = 10;
            rec->capacity = 10;
            std::memcpy(line_chars(rec), "0123456789", 10);
            heap_free(i == 0 ? line_get(s, 0u) : 0);
            line_put(s, i, h);
        }
        bulk_end();
        view_open(0);
        view *v = cur_view();
        v->mode = BLOCK_LINES;
        *cursor_mark() = {0, 0};
        block_mark(0);
        *cursor_mark() = {BLOCK, 0};
        block_mark(1);
        state.ResumeTiming();
        auto t0 = clock_type::now();
        block_to_scrap(0);
        copy_ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
        *cursor_mark() = {BLOCK + BLOCK / 2, 0};
        if (!block_paste(0)) state.SkipWithError("the paste was refused");
    }
    state.counters["copy_ms"] = copy_ms;
    state.counters["line_count"] = cur_sheet()->line_count;
}
BENCHMARK(BM_BigBlockLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

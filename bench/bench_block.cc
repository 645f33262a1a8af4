// Speed of the block commands on a large sheet: copy and paste of a Lines block and of a
// Columns block of 10,000 and 100,000 rows in a sheet of 250,000 lines of 80 characters, on a
// view of the memory console (the copy also hands its text to the clipboard when it is small
// enough to be sent). A Lines paste goes into the sheet its block was cut from.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "block/block.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "text/sheet.h"

namespace {

constexpr uint32_t BIG_LINES = 250000;
constexpr int LINE_WIDTH = 80;
constexpr int COL_FROM = 10, COL_TO = 30;

// A view on a sheet of BIG_LINES lines and an empty scrap.
void fresh_editor() {
    views_reset();
    block_reset();
    sheet_reset();
    heap_reset();
    if (!con_is_open()) {
        con_open_memory(25, 80);
        screen_init();
    }
    scrap_push();
    sheet_new_current();
    sheet *s = cur_sheet();
    std::string text(LINE_WIDTH, 'x');
    bulk_begin(s->pool);
    for (uint32_t i = 0; i < BIG_LINES; i++) {
        mem_handle h;
        auto *rec = static_cast<line_rec *>(bulk_alloc(LINE_WIDTH + 9, &h));
        rec->length = static_cast<int16_t>(LINE_WIDTH);
        rec->capacity = static_cast<uint16_t>(LINE_WIDTH + 5);
        std::memcpy(line_chars(rec), text.data(), LINE_WIDTH);
        if (i == 0) {
            line_put(s, 0, h);
            s->line_count = 1;
        } else {
            line_put(s, s->line_count++, h);
        }
    }
    bulk_end();
    view_open(0);
}

// The block of `rows` rows from line 1000 in `mode`.
void mark_rows(uint32_t rows, int mode) {
    view *v = cur_view();
    v->mode = mode;
    int from = mode == BLOCK_COLUMNS ? COL_FROM : 0, to = mode == BLOCK_COLUMNS ? COL_TO : 0;
    uint32_t last = mode == BLOCK_COLUMNS ? 1000 + rows - 1 : 1000 + rows;
    *cursor_mark() = {1000, static_cast<int16_t>(from)};
    block_mark(0);
    *cursor_mark() = {last, static_cast<int16_t>(to)};
    block_mark(1);
}

void BM_Copy(benchmark::State &state, int mode) {
    uint32_t rows = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fresh_editor();
        mark_rows(rows, mode);
        state.ResumeTiming();
        benchmark::DoNotOptimize(block_to_scrap(0));
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Paste(benchmark::State &state, int mode) {
    uint32_t rows = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fresh_editor();
        mark_rows(rows, mode);
        // 100,000 more lines would pass the sheet's 262,144: a Lines block is cut first, so
        // the paste brings the sheet back to 250,000 lines.
        block_to_scrap(mode == BLOCK_LINES ? 1 : 0);
        *cursor_mark() = {100000, 40};
        state.ResumeTiming();
        benchmark::DoNotOptimize(block_paste(0));
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_Copy, lines, BLOCK_LINES)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Copy, columns, BLOCK_COLUMNS)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paste, lines, BLOCK_LINES)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paste, columns, BLOCK_COLUMNS)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

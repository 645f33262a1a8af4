// Speed of the text store on large sheets: loading 250,000 lines through the sequential
// allocator, typing into the middle of such a sheet, deleting and inserting lines at its
// middle, and keeping 1,000 marks on their text. Also reports what the heap holds per
// megabyte of loaded text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "text/sheet.h"

namespace {

constexpr uint32_t BIG_LINES = 250000;
constexpr int LINE_WIDTH = 80;

void fresh_sheet() {
    heap_reset();
    sheet_reset();
    sheet_new_current();
}

// Fills the current sheet the way the file loader does: each record takes n + 9 bytes from the
// bulk allocator, capacity n + 5, text area cleared before the characters go in.
void load_lines(uint32_t count, int width) {
    mem_handle sh = cur_sheet_handle();
    sheet_clear(sh);
    sheet *s = sheet_at(sh);
    std::string text(width, 'x');
    bulk_begin(s->pool);
    for (uint32_t i = 0; i < count; i++) {
        mem_handle h;
        auto *rec = static_cast<line_rec *>(bulk_alloc(width + 9, &h));
        rec->length = static_cast<int16_t>(width);
        rec->capacity = static_cast<uint16_t>(width + 5);
        std::memset(line_chars(rec), 0, width + 5);
        std::memcpy(line_chars(rec), text.data(), width);
        line_put(s, s->line_count++, h);
    }
    bulk_end();
}

void BM_BulkLoad250k(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        fresh_sheet();
        state.ResumeTiming();
        load_lines(BIG_LINES, LINE_WIDTH);
        uint32_t loaded = cur_sheet()->line_count;
        benchmark::DoNotOptimize(loaded);
    }
    double text_mb = double(BIG_LINES) * LINE_WIDTH / (1024.0 * 1024.0);
    double heap_mb = double(heap_pages_with_memory()) * PAGE_BYTES / (1024.0 * 1024.0);
    state.counters["heap_MB_per_text_MB"] = heap_mb / text_mb;
    state.counters["lines_per_s"] =
        benchmark::Counter(double(BIG_LINES) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulkLoad250k)->Unit(benchmark::kMillisecond);

// Typing 10,000 characters at the middle of the sheet, with Enter after every 80.
void BM_Type10kAtMiddle(benchmark::State &state) {
    fresh_sheet();
    load_lines(BIG_LINES, LINE_WIDTH);
    int m = mark_new(cur_sheet());
    for (auto _ : state) {
        mark_at(m)->row = BIG_LINES / 2;
        mark_at(m)->col = 0;
        for (int i = 0; i < 10000; i++) {
            if (i % 80 == 79)
                line_split(m);
            else
                char_insert(m, 'a' + i % 26);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Type10kAtMiddle)->Unit(benchmark::kMillisecond);

// Deleting the middle line and inserting one in its place, 10,000 times.
void BM_DeleteInsertLineAtMiddle(benchmark::State &state) {
    fresh_sheet();
    load_lines(BIG_LINES, LINE_WIDTH);
    for (auto _ : state) {
        for (int i = 0; i < 10000; i++) {
            lines_delete(BIG_LINES / 2, 1);
            line_insert_empty(BIG_LINES / 2);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DeleteInsertLineAtMiddle)->Unit(benchmark::kMillisecond);

// One line inserted and deleted above 1,000 marks spread over a 1,000-line sheet: each
// operation moves every mark.
void BM_Adjust1000Marks(benchmark::State &state) {
    fresh_sheet();
    load_lines(1000, LINE_WIDTH);
    sheet *s = cur_sheet();
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; i++) {
        int m = mark_new(s);
        mark_at(m)->row = rng() % 1000;
        mark_at(m)->col = static_cast<int16_t>(rng() % LINE_WIDTH);
    }
    for (auto _ : state) {
        line_insert_empty(0);
        lines_delete(0, 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Adjust1000Marks);

}  // namespace

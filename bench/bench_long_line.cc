// A 2 MB JSON file on one line (made once in the temporary directory), beside a file of the same
// bytes cut into lines of about 80 characters: the load with its peak memory, going to the end
// of the long line, a character typed and deleted in its middle with the numbers the status line
// shows (file line and the column in the whole line), and the save. The heap memory is counted
// per byte of the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/fs.h"
#include "base/settings.h"
#include "text/cells.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace {

constexpr size_t JSON_BYTES = 2 * 1024 * 1024;

// {"items":[{"id":0,"name":"item 0","tags":["a","b"],"price":0.5},...]} up to 2 MB; `cut`
// puts a line end after each item, which gives the short-line file of the same size.
std::string make_json(bool cut) {
    std::string t = "{\"items\":[";
    for (int i = 0; t.size() < JSON_BYTES; i++) {
        if (i) t += cut ? ",\n" : ",";
        t += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) +
             "\",\"tags\":[\"a\",\"b\"],\"price\":" + std::to_string(i % 100) + ".5}";
    }
    return t + "]}\n";
}

const std::string &json_file(bool cut) {
    static std::string names[2];
    std::string &name = names[cut];
    if (name.empty()) {
        name = (std::filesystem::temp_directory_path() /
                (cut ? "tov_bench_json_lines.json" : "tov_bench_json_one_line.json"))
                   .string();
        std::ofstream(name, std::ios::binary) << make_json(cut);
    }
    return name;
}

void fresh_text() {
    sheet_reset();
    heap_reset();
    settings_reset();
    fs_reset();
    file_io_reset();
}

sheet *load(bool cut) {
    fresh_text();
    mem_handle sh = sheet_new_current();
    sheet_clear(sh);
    sheet_load(cur_sheet(), json_file(cut).c_str(), 1);
    return cur_sheet();
}

// The numbers the status strip shows for a row and byte: the file line and the screen column
// in the whole line (the pieces before measured, as the first key after a jump measures them).
int64_t strip_numbers(const sheet *s, uint32_t row, int col) {
    int64_t width = 0;
    for (uint32_t r = line_first_row(s, row); r < row; r++) {
        const line_rec *rec = line_text(s, r);
        width += cells_col(line_chars(rec), rec->length, rec->length, 8);
    }
    const line_rec *rec = line_text(s, row);
    return file_line_of_row(s, row) + width + cells_col(line_chars(rec), rec->length, col, 8);
}

void BM_JsonLoad(benchmark::State &state) {
    bool cut = state.range(0);
    const std::string &path = json_file(cut);
    for (auto _ : state) {
        state.PauseTiming();
        fresh_text();
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sheet_load(cur_sheet(), path.c_str(), 1));
    }
    double bytes = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["rows"] = cur_sheet()->line_count;
    state.counters["file_lines"] = file_line_count(cur_sheet());
    // The text's own memory: the heap pages of the sheet's pool for each byte of the file.
    state.counters["heap_per_file_byte"] = pool_page_count(cur_sheet()->pool) * 8192.0 / bytes;
}
BENCHMARK(BM_JsonLoad)->ArgNames({"cut"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// End of the file's first line: its first row found by number, then its last piece.
void BM_JsonGoLineEnd(benchmark::State &state) {
    sheet *s = load(state.range(0));
    for (auto _ : state) {
        uint32_t last = line_last_row(s, row_of_file_line(s, 0));
        benchmark::DoNotOptimize(strip_numbers(s, last, line_text(s, last)->length));
    }
}
BENCHMARK(BM_JsonGoLineEnd)->ArgNames({"cut"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A key typed and taken back in the middle of the text, with the file line the strip shows;
// `measure` also measures the pieces before (the first key after a jump).
void BM_JsonTypeMiddle(benchmark::State &state) {
    sheet *s = load(state.range(0));
    bool measure = state.range(1);
    uint32_t row = s->line_count / 2;
    auto col = static_cast<int16_t>(line_text(s, row)->length / 2);
    int m = mark_new(s);
    for (auto _ : state) {
        *mark_at(m) = {row, col};
        char_insert(m, 'x');
        benchmark::DoNotOptimize(measure ? strip_numbers(s, row, col + 1)
                                         : int64_t{file_line_of_row(s, row)});
        *mark_at(m) = {row, col};
        char_delete(m);
    }
    mark_free(m);
}
BENCHMARK(BM_JsonTypeMiddle)
    ->ArgNames({"cut", "measure"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_JsonSave(benchmark::State &state) {
    sheet *s = load(state.range(0));
    std::string out = json_file(state.range(0)) + ".out";
    for (auto _ : state) benchmark::DoNotOptimize(sheet_write(s, out.c_str()));
    std::filesystem::remove(out);
}
BENCHMARK(BM_JsonSave)->ArgNames({"cut"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Loading a 250,000-line, 20 MB file into a sheet (the cost behind the first screen of a large
// file), and writing it back. The file is made once in the temporary directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/fs.h"
#include "base/settings.h"
#include "platform/file.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace {

// Times loading a generated 250,000-line file into a fresh sheet and writing that sheet back out;
// both benchmarks share the file big_file builds once per process. Loads reset every subsystem
// untimed before each timed call, while the write benchmark loads once and rewrites the same
// sheet.
const std::string &big_file() {
    static const std::string name = [] {
        std::string path = (std::filesystem::temp_directory_path() / "tov_bench_250k.txt").string();
        std::ofstream out(path, std::ios::binary);
        std::string line;
        for (int n = 0; n < 250000; n++) {
            // Lengths run 40 to 119 bytes with the letter cycling; n = 81 gives 41 bytes of 'd'.
            line.assign(40 + n % 80, static_cast<char>('a' + n % 26));
            // Every seventh line gets a tab at byte 3, which every line has since none is shorter
            // than 40.
            if (n % 7 == 0) line[3] = '\t';
            out << line << "\r\n";
        }
        return path;
    }();
    return name;
}

void fresh_heap() {
    heap_reset();
    sheet_reset();
    settings_reset();
    fs_reset();
    file_io_reset();
}

void BM_SheetLoad(benchmark::State &state) {
    const std::string &path = big_file();
    for (auto _ : state) {
        // The resets and the new sheet are untimed, so only sheet_load is measured.
        state.PauseTiming();
        fresh_heap();
        sheet *s = sheet_at(sheet_new(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(sheet_load(s, path.c_str(), 1));
    }
    // Throughput counts the bytes on disk, carriage returns included.
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(BM_SheetLoad)->Unit(benchmark::kMillisecond);

void BM_SheetWrite(benchmark::State &state) {
    const std::string &path = big_file();
    fresh_heap();
    sheet *s = sheet_at(sheet_new(0));
    sheet_load(s, path.c_str(), 1);
    std::string out = path + ".out";
    // The sheet is never changed between writes, so each iteration writes the same text.
    for (auto _ : state) benchmark::DoNotOptimize(sheet_write(s, out.c_str()));
    std::filesystem::remove(out);
}
BENCHMARK(BM_SheetWrite)->Unit(benchmark::kMillisecond);

}  // namespace

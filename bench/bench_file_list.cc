// The file list on a directory of 20,000 entries (19,800 files of mixed names, extensions, sizes
// and dates, and 200 subdirectories): reading and filtering it, sorting by each key both ways,
// the rows' text, and the whole list on the memory console opened and scrolled page by page
// (the time of one page step is the difference of the two runs over the page count). The
// directory is made once in the temporary directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/file_names.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/settings.h"
#include "files/file_list.h"
#include "platform/console.h"
#include "screen/screen.h"

namespace {

constexpr int FILES = 19800, DIRS = 200;
constexpr uint16_t PGDN = 0x5100;

const std::string &big_dir() {
    static const std::string name = [] {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / "tov_bench_dir_20000";
        if (fs::exists(dir / "done")) return dir.string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char *ext[] = {".c", ".h", ".txt", ".o", "", ".tar.gz", ".md"};
        auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < FILES; i++) {
            // Names that share long prefixes, as generated files do.
            std::string n = "file_" + std::to_string((i * 7919) % FILES) + ext[i % 7];
            fs::path p = dir / n;
            std::ofstream(p, std::ios::binary) << std::string(static_cast<size_t>(i % 613), 'x');
            fs::last_write_time(p, now - std::chrono::minutes((i * 104729) % 500000));
        }
        for (int i = 0; i < DIRS; i++) fs::create_directories(dir / ("dir_" + std::to_string(i)));
        std::ofstream(dir / "done") << "";
        return dir.string();
    }();
    return name;
}

std::string pattern() {
    return big_dir() + "/*";
}

void BM_FileListRead(benchmark::State &state) {
    settings_reset();
    std::string p = pattern();
    file_list_model m;
    for (auto _ : state) benchmark::DoNotOptimize(fl_read(p, settings.list_attr_filter, m));
    state.counters["entries"] = static_cast<double>(m.entries.size());
}
BENCHMARK(BM_FileListRead)->Unit(benchmark::kMillisecond);

// Each key (0 name, 1 extension, 2 date, 3 size) in both directions, from the order read.
void BM_FileListSort(benchmark::State &state) {
    settings_reset();
    file_list_model read;
    fl_read(pattern(), settings.list_attr_filter, read);
    int key = static_cast<int>(state.range(0)), dir = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        file_list_model m = read;
        state.ResumeTiming();
        fl_sort(m, key, dir);
        benchmark::DoNotOptimize(m.entries.data());
    }
}
BENCHMARK(BM_FileListSort)
    ->ArgNames({"key", "dir"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, -1}})
    ->Unit(benchmark::kMillisecond);

// The text of every row (a screen shows about twenty of them).
void BM_FileListAllRows(benchmark::State &state) {
    settings_reset();
    file_list_model m;
    fl_read(pattern(), settings.list_attr_filter, m);
    for (auto _ : state)
        for (const dir_entry &e : m.entries) benchmark::DoNotOptimize(fl_row(e));
}
BENCHMARK(BM_FileListAllRows)->Unit(benchmark::kMillisecond);

// The list opened (read, sorted by name, first screen drawn), `pages` PgDn keys each moving the
// selection a page and drawing the screen again, then Esc.
void BM_FileListOpenAndScroll(benchmark::State &state) {
    settings_reset();
    if (!con_is_open()) {
        con_open_memory(25, 80);
        screen_init();
    }
    big_dir();
    int pages = static_cast<int>(state.range(0));
    char path[NAME_MAX_LEN + 1];
    for (auto _ : state) {
        state.PauseTiming();
        key_queue_reset();
        uint32_t t = 1;
        for (int i = 0; i < pages; i++) key_queue_put(key_event{PGDN, 0, t++, 1});
        key_queue_put(key_event{KEY_ESC, 0, t++, 1});
        std::snprintf(path, sizeof path, "%s", pattern().c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(file_list(nullptr, path, 4, 3, -1));
    }
}
BENCHMARK(BM_FileListOpenAndScroll)
    ->ArgName("pages")
    ->Arg(0)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

}  // namespace

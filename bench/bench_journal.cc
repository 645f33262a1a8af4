// The journal of a 20 MB file while 1,000 keys are typed into it: the bytes a journal write
// costs and the time it takes (hashing every line against the text as loaded). The counters
// print the bytes all journal writes of the 1,000 keys come to, for the worst case (a pause
// after every key, so every key is followed by a write) and for steady typing (a write every
// 1.5 s, at 8 keys a second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "text/file_io.h"
#include "text/journal_text.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace {

constexpr int KEYS = 1000;
constexpr int KEYS_PER_WRITE_STEADY = 12;

const std::string &twenty_mb_file() {
    static const std::string name = [] {
        std::string path = (std::filesystem::temp_directory_path() / "tov_bench_20m.c").string();
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= (20u << 20))
            return path;
        std::ofstream out(path, std::ios::binary);
        std::string buf;
        char line[96];
        for (int i = 0; buf.size() < (20u << 20); i++) {
            std::snprintf(line, sizeof line, "    total += item_%d * weight;  // %d\n", i, i % 97);
            buf += line;
        }
        out << buf;
        return path;
    }();
    return name;
}

sheet *loaded_sheet() {
    sheet_reset();
    heap_reset();
    file_io_reset();
    mem_handle sh = sheet_new_current();
    sheet_clear(sh);
    sheet *s = cur_sheet();
    sheet_load(s, twenty_mb_file().c_str(), 1);
    return s;
}

journal_head head_of(const sheet *s) {
    journal_head h;
    h.pid = 1;
    h.host = "host";
    h.user = "user";
    h.path = s->name;
    return h;
}

// Types KEYS characters spread over the start, the middle and the end of the file, encoding the
// journal every `keys_per_write` keys; answers the bytes of all those journals.
uint64_t type_and_journal(sheet *s, const journal_base &b, int keys_per_write) {
    uint64_t bytes = 0;
    int m = mark_new(s);
    uint32_t rows[] = {0, s->line_count / 2, s->line_count - 1};
    for (int k = 0; k < KEYS; k++) {
        mark_at(m)->row = rows[k * 3 / KEYS];
        mark_at(m)->col = 0;
        char_insert(m, 'a' + k % 26);
        if ((k + 1) % keys_per_write == 0) bytes += jtext_encode(head_of(s), s, &b).size();
    }
    return bytes;
}

void BM_JournalWriteOf20MbFile(benchmark::State &state) {
    sheet *s = loaded_sheet();
    journal_base b;
    jtext_base_take(s, &b);
    int m = mark_new(s);
    char_insert(m, 'x');
    size_t size = 0;
    for (auto _ : state) size = jtext_encode(head_of(s), s, &b).size();
    state.counters["journal_bytes"] = static_cast<double>(size);
    state.counters["text_bytes"] = static_cast<double>(jtext_size(s));
}
BENCHMARK(BM_JournalWriteOf20MbFile)->Unit(benchmark::kMillisecond);

void BM_JournalBytesFor1000KeysInto20MbFile(benchmark::State &state) {
    uint64_t worst = 0, steady = 0;
    for (auto _ : state) {
        sheet *s = loaded_sheet();
        journal_base b;
        jtext_base_take(s, &b);
        worst = type_and_journal(s, b, 1);
        s = loaded_sheet();
        jtext_base_take(s, &b);
        steady = type_and_journal(s, b, KEYS_PER_WRITE_STEADY);
    }
    state.counters["bytes_every_key_written"] = static_cast<double>(worst);
    state.counters["bytes_steady_typing"] = static_cast<double>(steady);
    std::printf(
        "journal bytes for %d keys into a 20 MB file: %.0f (a write after every key), "
        "%.0f (steady typing)\n",
        KEYS, static_cast<double>(worst), static_cast<double>(steady));
}
BENCHMARK(BM_JournalBytesFor1000KeysInto20MbFile)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

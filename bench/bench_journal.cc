// The journal of a 20 MB file while 1,000 keys are typed into it. What the editor thread pays
// for one journal (taking the changed lines, BM_JournalSnapshotOf20MbFile) is measured apart
// from what the writer thread does with it (encoding, writing, fsync and rename,
// BM_JournalWriterJobOf20MbFile). The counters print the bytes all journal writes of the 1,000
// keys come to, for the worst case (a pause after every key, so every key is followed by a
// write) and for steady typing (a write every 1.5 s, at 8 keys a second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/state_file.h"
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

// The sheet's map follows its changes, as the journal's own hook makes it do.
journal_map *followed = nullptr;
void follow(mem_handle, int kind, uint32_t n, uint32_t k) {
    if (followed) jmap_event(followed, kind, n, k);
}

struct journalled {
    sheet *s;
    journal_base base;
    journal_map map;
};

void start_following(journalled &j) {
    jtext_base_take(j.s, &j.base);
    jmap_start(&j.map, j.s->line_count);
    followed = &j.map;
    sheet_set_event_hook(follow);
}

std::string encoded(const journalled &j) {
    return jtext_encode(head_of(j.s), &j.base, jtext_snapshot(j.s, &j.map));
}

// Types KEYS characters spread over the start, the middle and the end of the file, encoding the
// journal every `keys_per_write` keys; answers the bytes of all those journals.
uint64_t type_and_journal(journalled &j, int keys_per_write) {
    uint64_t bytes = 0;
    int m = mark_new(j.s);
    uint32_t rows[] = {0, j.s->line_count / 2, j.s->line_count - 1};
    for (int k = 0; k < KEYS; k++) {
        mark_at(m)->row = rows[k * 3 / KEYS];
        mark_at(m)->col = 0;
        char_insert(m, 'a' + k % 26);
        if ((k + 1) % keys_per_write == 0) bytes += encoded(j).size();
    }
    return bytes;
}

// A 20 MB file with one character typed at its start, its middle and its end.
void type_into(journalled &j) {
    j.s = loaded_sheet();
    start_following(j);
    int m = mark_new(j.s);
    for (uint32_t row : {0u, j.s->line_count / 2, j.s->line_count - 1}) {
        mark_at(m)->row = row;
        mark_at(m)->col = 0;
        char_insert(m, 'x');
    }
    followed = nullptr;
}

void BM_JournalSnapshotOf20MbFile(benchmark::State &state) {
    journalled j{};
    type_into(j);
    size_t runs = 0;
    for (auto _ : state) runs = jtext_snapshot(j.s, &j.map).size();
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["text_bytes"] = static_cast<double>(jtext_size(j.s));
}
BENCHMARK(BM_JournalSnapshotOf20MbFile)->Unit(benchmark::kMicrosecond);

void BM_JournalWriterJobOf20MbFile(benchmark::State &state) {
    journalled j{};
    type_into(j);
    std::vector<journal_run> runs = jtext_snapshot(j.s, &j.map);
    std::string name = (std::filesystem::temp_directory_path() / "tov_bench_journal.tovj").string();
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes = jtext_encode(head_of(j.s), &j.base, runs);
        size = bytes.size();
        if (pstate_write(name.c_str(), bytes.data(), bytes.size()) != 0)
            state.SkipWithError("journal write failed");
    }
    pstate_remove(name.c_str());
    state.counters["journal_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_JournalWriterJobOf20MbFile)->Unit(benchmark::kMillisecond);

void BM_JournalBytesFor1000KeysInto20MbFile(benchmark::State &state) {
    uint64_t worst = 0, steady = 0;
    for (auto _ : state) {
        journalled j{loaded_sheet(), {}, {}};
        start_following(j);
        worst = type_and_journal(j, 1);
        journalled again{loaded_sheet(), {}, {}};
        start_following(again);
        steady = type_and_journal(again, KEYS_PER_WRITE_STEADY);
    }
    followed = nullptr;
    state.counters["bytes_every_key_written"] = static_cast<double>(worst);
    state.counters["bytes_steady_typing"] = static_cast<double>(steady);
    std::printf(
        "journal bytes for %d keys into a 20 MB file: %.0f (a write after every key), "
        "%.0f (steady typing)\n",
        KEYS, static_cast<double>(worst), static_cast<double>(steady));
}
BENCHMARK(BM_JournalBytesFor1000KeysInto20MbFile)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

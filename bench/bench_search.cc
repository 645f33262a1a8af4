// Speed of the search engine on a 250,000-line, 20 MB sheet of English-like text: an absent
// 12-character pattern forwards and backwards, with and without case folding, beside what
// memchr and memmem manage on the same lines (and memchr on one flat buffer, the machine's
// limit); and replacing 25,000 or 250,000 occurrences of a 3-letter word by a 5-letter one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_sheet.h"
#include "search/search_engine.h"
#include "text/file_io.h"
#include "text/sheet.h"

namespace {

constexpr uint32_t LINES = 250000;
constexpr const char *ABSENT = "interstellar";  // made of common letters, never in the text

const char *const words[] = {
    "the",     "of",     "and",     "to",     "in",       "is",      "that",     "for",
    "it",      "as",     "was",     "with",   "be",       "by",      "on",       "not",
    "he",      "this",   "are",     "or",     "his",      "from",    "at",       "which",
    "but",     "have",   "an",      "had",    "they",     "you",     "were",     "their",
    "one",     "all",    "we",      "can",    "her",      "has",     "there",    "been",
    "if",      "more",   "when",    "will",   "would",    "who",     "so",       "no",
    "editor",  "line",   "text",    "search", "screen",   "window",  "stellar",  "inter",
    "letters", "reader", "string",  "sheet",  "interest", "steller", "internal", "Cattle",
    "scatter", "Intern", "Stellar", "system", "between",  "nearest", "literal",
};

// The lines of the sheet: words until about 80 characters; `every`-th line gets " cat" added.
std::vector<std::string> make_text(uint32_t every) {
    std::mt19937 rng(7);
    std::vector<std::string> t;
    t.reserve(LINES);
    const int nwords = sizeof words / sizeof words[0];
    for (uint32_t i = 0; i < LINES; i++) {
        std::string line;
        int target = 60 + static_cast<int>(rng() % 38);
        while (static_cast<int>(line.size()) < target) {
            if (!line.empty()) line += ' ';
            line += words[rng() % nwords];
        }
        if (every && i % every == 0) line += " cat";
        t.push_back(line);
    }
    return t;
}

const std::vector<std::string> &plain_text() {
    static const std::vector<std::string> t = make_text(0);
    return t;
}

void BM_Search(benchmark::State &state) {
    const int dir = static_cast<int>(state.range(0));
    const int options = state.range(1) ? SEARCH_IGNORE_CASE : 0;
    const auto &t = plain_text();
    load_sheet(t);
    sheet *s = cur_sheet();
    int cursor = mark_new(s), found = mark_new(s);
    for (auto _ : state) {
        if (dir > 0)
            *mark_at(cursor) = {0, 0};
        else
            *mark_at(cursor) = {LINES - 1, static_cast<int16_t>(t.back().size())};
        uint32_t n = search_run(ABSENT, nullptr, cursor, found, {}, {}, dir, options);
        if (n != 0) state.SkipWithError("the absent pattern was found");
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text_bytes(t)) * state.iterations());
}
BENCHMARK(BM_Search)
    ->ArgNames({"dir", "icase"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({-1, 0})
    ->Args({-1, 1})
    ->Unit(benchmark::kMillisecond);

// The C library on the same line records: memchr for a byte that is not there, memmem for the
// absent pattern, one call per line.
void BM_LibcPerLine(benchmark::State &state) {
    const bool use_memmem = state.range(0) != 0;
    const auto &t = plain_text();
    load_sheet(t);
    const sheet *s = cur_sheet();
    const size_t plen = std::strlen(ABSENT);
    for (auto _ : state) {
        size_t hits = 0;
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(s, i);
            const unsigned char *p = line_chars(r);
            if (use_memmem)
                hits += memmem(p, r->length, ABSENT, plen) != nullptr;
            else
                hits += std::memchr(p, '#', r->length) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text_bytes(t)) * state.iterations());
}
BENCHMARK(BM_LibcPerLine)->ArgNames({"memmem"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// memchr and memmem over the same 20 MB as one flat buffer: what the memory allows.
void BM_LibcFlat(benchmark::State &state) {
    const bool use_memmem = state.range(0) != 0;
    std::string flat;
    for (const auto &l : plain_text()) flat += l + '\n';
    for (auto _ : state) {
        const void *p = use_memmem ? memmem(flat.data(), flat.size(), ABSENT, std::strlen(ABSENT))
                                   : std::memchr(flat.data(), '#', flat.size());
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(flat.size()) * state.iterations());
}
BENCHMARK(BM_LibcFlat)->ArgNames({"memmem"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Replacing every " cat" word (on every line, or on every tenth) by "horse", without questions.
void BM_ReplaceAll(benchmark::State &state) {
    const uint32_t every = static_cast<uint32_t>(state.range(0));
    const std::vector<std::string> t = make_text(every);
    const uint32_t expected = (LINES + every - 1) / every;
    for (auto _ : state) {
        state.PauseTiming();
        load_sheet(t);
        int cursor = mark_new(cur_sheet()), found = mark_new(cur_sheet());
        state.ResumeTiming();
        search_run("cat", "horse", cursor, found, {}, {}, 1, SEARCH_WHOLE_WORDS);
        if (search_engine().replaced != expected) state.SkipWithError("wrong replacement count");
    }
    state.counters["replacements"] = expected;
}
BENCHMARK(BM_ReplaceAll)->ArgNames({"every"})->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer benchmark's C file (509,063 short lines, 20 MB), loaded by the editor's own loader,
// and its last line found from the top as the editor's Ctrl-F does it: "clock" 1 with a progress
// hook that reads the clock as the editor's does, so what the progress costs is counted; "regex"
// 1 with "Use regex" on (the same text, as a pattern).
void BM_CodeFileLastLine(benchmark::State &state) {
    // Where the peer benchmark keeps its files: $TMPDIR/tov-bench/files.
    const std::string path =
        (std::filesystem::temp_directory_path() / "tov-bench" / "files" / "code.c").string();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(
            "no tov-bench/files/code.c in the temporary folder: run the peer "
            "benchmark once");
        return;
    }
    undo_reset();
    heap_reset();
    sheet_reset();
    search_engine_reset();
    sheet *s = sheet_at(sheet_new_current());
    sheet_load(s, path.c_str(), 1);
    static std::chrono::steady_clock::time_point seen;
    search_hooks hooks;
    if (state.range(0)) hooks.progress = [](uint32_t) { seen = std::chrono::steady_clock::now(); };
    search_set_hooks(hooks);
    const int options = state.range(1) ? SEARCH_REGEX : 0;
    int cursor = mark_new(s), found = mark_new(s);
    // The file ends with a line end, after which the sheet has an empty row.
    const uint32_t last = s->line_count - 2;
    for (auto _ : state) {
        *mark_at(cursor) = {0, 0};
        if (search_run("TOVBENCH-LAST-LINE-MARK", nullptr, cursor, found, {}, {}, 1, options) !=
                1 ||
            mark_at(cursor)->row != last)
            state.SkipWithError("the last line was not found");
    }
    search_set_hooks({});
    state.counters["lines"] = s->line_count;
}
BENCHMARK(BM_CodeFileLastLine)
    ->ArgNames({"clock", "regex"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

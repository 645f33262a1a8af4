// The terminal output encoder: the first screen (every cell written) and one typed key (a
// character inserted inside a line and the status column changed), each with the bytes it
// sends as a counter. The cell type is taken from the console, so the same file measures any
// width of cell; the wide-text cases run only where cells carry code points.
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/console.h"
#include "platform/console_encode.h"

namespace {

using cell_t = std::remove_pointer_t<decltype(con_lvb())>;
constexpr int ROWS = 25, COLS = 80;

cell_t byte_cell(int attr, int ch) {
    return static_cast<cell_t>(attr << 8 | (ch & 0xFF));
}

// A code-point cell as a 32-bit cell holds it (bit 31 code point, bits 29/30 the halves).
cell_t code_cell(int attr, uint32_t cp, uint32_t part) {
    uint64_t v = 0x80000000u | part | (cp >> 8 & 0x1FFFu) << 16 | uint32_t(attr) << 8 | (cp & 0xFF);
    return static_cast<cell_t>(v);
}

// A framed editor screen: text rows of words (or of 日本 pairs when `wide`), a status row.
std::vector<cell_t> screen(int wide) {
    std::vector<cell_t> s(ROWS * COLS, byte_cell(0x17, ' '));
    const char *words = "int main(void) { return printf(\"hello, world\\n\"); } // ";
    for (int r = 1; r < ROWS - 1; ++r) {
        s[r * COLS] = s[r * COLS + COLS - 1] = byte_cell(0x1F, 0xBA);
        for (int c = 1; c < 60; ++c) {
            if (wide && c + 1 < 60 && (c % 6) < 4) {
                uint32_t cp = (c % 6) < 2 ? 0x65E5 : 0x672C;
                s[r * COLS + c] = code_cell(0x17, cp, 0x20000000u);
                s[r * COLS + c + 1] = code_cell(0x17, cp, 0x40000000u);
                ++c;
                continue;
            }
            s[r * COLS + c] = byte_cell(0x17, words[(r + c) % 56]);
        }
    }
    for (int c = 0; c < COLS; ++c) s[(ROWS - 1) * COLS + c] = byte_cell(0x70, "R12  C34 "[c % 9]);
    return s;
}

// The screen after a key typed at column 10 of row 5: the rest of the line moves right.
std::vector<cell_t> typed(const std::vector<cell_t> &s) {
    std::vector<cell_t> t = s;
    for (int c = COLS - 2; c > 10; --c) t[5 * COLS + c] = t[5 * COLS + c - 1];
    t[5 * COLS + 10] = byte_cell(0x17, 'x');
    t[(ROWS - 1) * COLS + 7] = byte_cell(0x70, '5');
    return t;
}

// A framed screen of text rows that share nothing (lines of a program or a log), each cut at
// its own length, and the same screen after the view scrolled one column to the right: every
// row's text moves one cell left and the status line changes.
std::vector<cell_t> random_screen() {
    std::vector<cell_t> s(ROWS * COLS, byte_cell(0x17, ' '));
    uint32_t seed = 12345;
    for (int r = 1; r < ROWS - 1; ++r) {
        s[r * COLS] = s[r * COLS + COLS - 1] = byte_cell(0x1F, 0xBA);
        seed = seed * 1103515245u + 12345u;
        int len = 20 + static_cast<int>(seed >> 16) % (COLS + 20);
        for (int c = 1; c < COLS - 1 && c <= len; ++c) {
            seed = seed * 1103515245u + 12345u;
            s[r * COLS + c] = byte_cell(0x17, 33 + static_cast<int>(seed >> 16) % 94);
        }
    }
    for (int c = 0; c < COLS; ++c) s[(ROWS - 1) * COLS + c] = byte_cell(0x70, "R12  C84 "[c % 9]);
    return s;
}

std::vector<cell_t> scrolled(const std::vector<cell_t> &s) {
    std::vector<cell_t> t = s;
    for (int r = 1; r < ROWS - 1; ++r) {
        for (int c = 1; c < COLS - 2; ++c) t[r * COLS + c] = s[r * COLS + c + 1];
        t[r * COLS + COLS - 2] = byte_cell(0x17, r % 3 ? 'q' : ' ');
    }
    t[(ROWS - 1) * COLS + 7] = byte_cell(0x70, '5');
    return t;
}

void run(benchmark::State &state, const std::vector<cell_t> &front, const std::vector<cell_t> &back,
         int all) {
    size_t bytes = 0;
    for (auto _ : state) {
        con_encoder enc = con_encoder_new(1, CON_ANSI16);
        std::string out;
        if (!all) enc.row = 5, enc.col = 10, enc.attr = 0x17;
        con_encode(&enc, con_frame{front.data(), back.data(), ROWS, COLS, all, 5, 11}, &out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FirstScreen(benchmark::State &state) {
    std::vector<cell_t> s = screen(0);
    run(state, s, s, 1);
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMicrosecond);

void BM_TypedKey(benchmark::State &state) {
    std::vector<cell_t> s = screen(0);
    run(state, s, typed(s), 0);
}
BENCHMARK(BM_TypedKey)->Unit(benchmark::kMicrosecond);

void BM_ScrolledKey(benchmark::State &state) {
    std::vector<cell_t> s = random_screen();
    run(state, s, scrolled(s), 0);
}
BENCHMARK(BM_ScrolledKey)->Unit(benchmark::kMicrosecond);

void BM_FirstScreenWide(benchmark::State &state) {
    if (sizeof(cell_t) < 4) return state.SkipWithError("cells carry no code points");
    std::vector<cell_t> s = screen(1);
    run(state, s, s, 1);
}
BENCHMARK(BM_FirstScreenWide)->Unit(benchmark::kMicrosecond);

void BM_TypedKeyWide(benchmark::State &state) {
    if (sizeof(cell_t) < 4) return state.SkipWithError("cells carry no code points");
    std::vector<cell_t> s = screen(1);
    run(state, s, typed(s), 0);
}
BENCHMARK(BM_TypedKeyWide)->Unit(benchmark::kMicrosecond);

}  // namespace

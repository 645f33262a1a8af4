// Drawing a view: a whole screen of 100-column lines (a 102-column terminal, 50 rows) through
// the view display, for plain ASCII lines, for lines full of multi-byte characters, wide
// characters and tabs, also scrolled sideways, and for letters with combining accents. The mapping
// to screen cells works per drawn row, so these must stay close to each other and independent of
// the sheet's size.
#include <benchmark/benchmark.h>

#include <string>

#include "base/settings.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "text/cells.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace {

constexpr int ROWS = 52, COLS = 102;

// 100 screen columns: ASCII, é (2 bytes), 日 (3 bytes, 2 cells), € (3 bytes) and a tab.
std::string mixed_line(int n) {
    std::string s;
    int col = 0;
    const char *parts[] = {"ab", "\xC3\xA9", "\xE6\x97\xA5", "\xE2\x82\xAC", "\t"};
    int widths[] = {2, 1, 2, 1, 0};
    for (int i = n % 5; col < 96; i = (i + 1) % 5) {
        s += parts[i];
        col += widths[i] ? widths[i] : 4 - col % 4;
    }
    return s;
}

view *screen_of(const std::string &kind, int lines) {
    views_reset();
    sheet_reset();
    heap_reset();
    settings_reset();
    con_reset();
    con_open_memory(ROWS, COLS);
    screen_init();
    sheet_new_current();
    int m = mark_new(cur_sheet());
    for (int i = 0; i < lines; i++) {
        if (i > 0) line_insert_empty(static_cast<uint32_t>(i));
        std::string text =
            kind == "ascii" ? std::string(100, static_cast<char>('a' + i % 26)) : mixed_line(i);
        if (kind == "marks") {
            // 100 columns of letters, every other one with a combining accent (a cluster).
            text.clear();
            for (int k = 0; k < 50; k++)
                text += std::string(1, static_cast<char>('a' + (i + k) % 26)) + "\xCC\x81x";
        }
        if (kind == "wide300") text = text + text + text;
        *mark_at(m) = {static_cast<uint32_t>(i), 0};
        chars_insert(m, text.data(), static_cast<int>(text.size()));
    }
    view_open(0);
    view *v = cur_view();
    v->tab_size = 4;
    if (kind == "wide300") v->left = 150;
    return v;
}

void draw_screen(benchmark::State &state, const char *kind) {
    view *v = screen_of(kind, 1000);
    for (auto _ : state) {
        view_draw_rows(v, 0, v->rows);
        benchmark::DoNotOptimize(v->win->cells[COLS + 1]);
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(v->rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_DrawScreenAscii(benchmark::State &state) {
    draw_screen(state, "ascii");
}
BENCHMARK(BM_DrawScreenAscii)->Unit(benchmark::kMicrosecond);

void BM_DrawScreenMultibyteAndTabs(benchmark::State &state) {
    draw_screen(state, "mixed");
}
BENCHMARK(BM_DrawScreenMultibyteAndTabs)->Unit(benchmark::kMicrosecond);

// Lines of letters with combining accents: every other cell is a cluster looked up in the
// console's table.
void BM_DrawScreenCombiningMarks(benchmark::State &state) {
    draw_screen(state, "marks");
}
BENCHMARK(BM_DrawScreenCombiningMarks)->Unit(benchmark::kMicrosecond);

// Lines of 300 columns shown from column 150: each row walks its first half to find the left
// column.
void BM_DrawScreenScrolledMultibyte(benchmark::State &state) {
    draw_screen(state, "wide300");
}
BENCHMARK(BM_DrawScreenScrolledMultibyte)->Unit(benchmark::kMicrosecond);

}  // namespace

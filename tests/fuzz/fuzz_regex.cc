// Fuzz target for regular-expression search: the input is a flag byte, a pattern, a replacement
// and a text, split at the first two NUL bytes. Every pattern either compiles or is refused with a
// reason; the matches walked the way the engine walks them lie inside the text and move on; and
// a replace-all over the text as a sheet ends, with the match limits keeping each input short.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "search/search_engine.h"
#include "search/search_regex.h"
#include "text/cells.h"
#include "text/sheet.h"

namespace {

void walk(regex *rx, const std::string &text, const char *replacement) {
    const auto *u = reinterpret_cast<const unsigned char *>(text.data());
    const int len = static_cast<int>(text.size());
    int from = 0, not_empty = 0, steps = 0;
    std::string out;
    while (from <= len) {
        int s, e;
        if (regex_find(rx, u, len, from, not_empty, &s, &e) != REGEX_MATCH) return;
        if (s < from || s > e || e > len) std::abort();
        regex_expand(rx, u, replacement, &out);
        // Every step moves on: at most an empty and a longer match start at each position.
        if (++steps > 2 * (len + 1)) std::abort();
        not_empty = e == s;
        from = e;
    }
}

// Flag bits of the input's first byte.
constexpr int F_BACKWARDS = 1, F_UTF8 = 2, F_IGNORE_CASE = 4, F_WHOLE_WORDS = 8;

void replace_all(const std::string &pattern, const char *replacement, const std::string &text,
                 int flags) {
    heap_reset();
    sheet_reset();
    search_engine_reset();
    if (!sheet_new_current()) return;
    uint32_t row = 0;
    for (size_t at = 0; at <= text.size(); row++) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? nl : nl - at);
        if (line.size() > 200) line.resize(200);
        if (row > 0 && !line_insert_empty(row)) return;
        line_set_text(row, line.data(), static_cast<int>(line.size()));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    int cursor = mark_new(cur_sheet()), found = mark_new(cur_sheet());
    int options = SEARCH_REGEX;
    if (flags & F_IGNORE_CASE) options |= SEARCH_IGNORE_CASE;
    if (flags & F_WHOLE_WORDS) options |= SEARCH_WHOLE_WORDS;
    search_run(pattern.c_str(), replacement, cursor, found, {}, {}, flags & F_BACKWARDS ? -1 : 1,
               options);
    if (search_engine().replaced > search_engine().matches) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int flags = data[0];
    std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    size_t a = rest.find('\0');
    size_t b = a == std::string::npos ? a : rest.find('\0', a + 1);
    std::string pattern = rest.substr(0, a);
    std::string replacement = a == std::string::npos ? "" : rest.substr(a + 1, b - a - 1);
    std::string text = b == std::string::npos ? "" : rest.substr(b + 1);
    if (pattern.size() > SEARCH_TEXT_MAX) pattern.resize(SEARCH_TEXT_MAX);
    if (replacement.size() > SEARCH_TEXT_MAX) replacement.resize(SEARCH_TEXT_MAX);
    cells_set_utf8(flags & F_UTF8);
    regex_set_limits(20000, 200);
    regex_error err;
    regex *rx = regex_compile(pattern.c_str(), flags & F_IGNORE_CASE ? REGEX_IGNORE_CASE : 0, &err);
    if (!rx) {
        if (err.reason[0] == 0 || err.offset > static_cast<int>(pattern.size())) std::abort();
        return 0;
    }
    walk(rx, text, replacement.c_str());
    regex_free(rx);
    replace_all(pattern, replacement.c_str(), text, flags);
    return 0;
}

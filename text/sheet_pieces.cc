// The index of a sheet's continued rows (pieces of a long line that the next row goes on) and the
// file-line arithmetic built on it. The index is kept in step by every operation that opens,
// removes or re-flags rows, so that a line number costs a binary search, not a walk.
#include <algorithm>

#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

std::vector<uint32_t> &index_of(const sheet *s) {
    auto &all = sheets.pieces;
    if (all.size() < s->dir_id) all.resize(s->dir_id);
    return all[s->dir_id - 1];
}

}  // namespace

void pieces_opened(const sheet *s, uint32_t n, uint32_t k) {
    auto &ix = index_of(s);
    for (auto it = std::lower_bound(ix.begin(), ix.end(), n); it != ix.end(); ++it) *it += k;
}

void pieces_removed(const sheet *s, uint32_t n, uint32_t k) {
    auto &ix = index_of(s);
    auto from = std::lower_bound(ix.begin(), ix.end(), n);
    auto to = std::lower_bound(from, ix.end(), n + k);
    for (auto it = to; it != ix.end(); ++it) *it -= k;
    ix.erase(from, to);
}

void pieces_sync(const sheet *s, uint32_t n) {
    auto &ix = index_of(s);
    bool cont = n < s->line_count && line_continues(line_text(s, n));
    auto it = std::lower_bound(ix.begin(), ix.end(), n);
    bool listed = it != ix.end() && *it == n;
    if (cont && !listed)
        ix.insert(it, n);
    else if (!cont && listed)
        ix.erase(it);
}

void pieces_clear(const sheet *s) {
    index_of(s).clear();
}

uint32_t file_line_of_row(const sheet *s, uint32_t n) {
    const auto &ix = index_of(s);
    return n - static_cast<uint32_t>(std::lower_bound(ix.begin(), ix.end(), n) - ix.begin());
}

uint32_t row_of_file_line(const sheet *s, uint32_t l) {
    const auto &ix = index_of(s);
    uint32_t count = file_line_count(s);
    if (count > 0 && l >= count) l = count - 1;
    // The i-th continued row belongs to file line ix[i] - i, which never decreases with i; line
    // l starts after every continued row of an earlier line.
    size_t lo = 0, hi = ix.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (ix[mid] - mid < l)
            lo = mid + 1;
        else
            hi = mid;
    }
    return l + static_cast<uint32_t>(lo);
}

uint32_t file_line_count(const sheet *s) {
    const auto &ix = index_of(s);
    // A last row flagged as continued still ends the text: it counts as a line of its own.
    size_t cont = ix.size();
    if (cont && ix.back() + 1 >= s->line_count) cont--;
    return s->line_count - static_cast<uint32_t>(cont);
}

uint32_t line_first_row(const sheet *s, uint32_t n) {
    while (n > 0 && line_continues(line_text(s, n - 1))) n--;
    return n;
}

uint32_t line_last_row(const sheet *s, uint32_t n) {
    while (n + 1 < s->line_count && line_continues(line_text(s, n))) n++;
    return n;
}

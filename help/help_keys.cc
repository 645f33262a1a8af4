// Filling the key highlights of a help page with the keys in force, and laying their rows out
// again so the text after a key keeps its column.
#include "help/help_keys.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "help/help_file.h"

namespace {

// Moves the highlights and links of `row` that start in [from, to) by `by` columns.
void shift_row(help_page *page, int row, int from, int to, int by) {
    for (help_mark &m : page->marks)
        if (m.row == row && m.col >= from && m.col < to) m.col += by;
    for (help_link &l : page->links)
        if (l.row == row && l.col >= from && l.col < to) l.col += by;
}

// The first gap of two or more blanks at or after `from` with text after it: where the gap
// starts and where that text starts, or {-1, -1}.
std::pair<int, int> aligned_gap(const std::string &line, int from) {
    int size = static_cast<int>(line.size());
    for (int i = from; i < size; i++) {
        if (line[static_cast<size_t>(i)] != ' ') continue;
        int j = i;
        while (j < size && line[static_cast<size_t>(j)] == ' ') j++;
        if (j - i >= 2 && j < size) return {i, j};
        i = j;
    }
    return {-1, -1};
}

// Puts `text` in place of mark `index`'s cells. What follows it up to the next aligned gap moves
// with it; the gap then gives or takes blanks so the text after it keeps its column (two blanks
// at least stay), and only what does not fit moves the rest of the row.
void replace_mark(help_page *page, size_t index, const std::string &text) {
    help_mark &m = page->marks[index];
    const int row = m.row, at = m.col, len = static_cast<int>(text.size());
    std::string &line = page->lines[static_cast<size_t>(row)];
    const int end = std::min(at + m.len, static_cast<int>(line.size()));
    const int moved = len - (end - at);
    std::string out = line.substr(0, static_cast<size_t>(at)) + text;
    auto [gap, next] = aligned_gap(line, end);
    if (gap < 0) {
        out += line.substr(static_cast<size_t>(end));
        shift_row(page, row, at + 1, INT_MAX, moved);
    } else {
        int blanks = std::max(2, next - (gap + moved));
        out += line.substr(static_cast<size_t>(end), static_cast<size_t>(gap - end));
        out +=
            std::string(static_cast<size_t>(blanks), ' ') + line.substr(static_cast<size_t>(next));
        shift_row(page, row, at + 1, next, moved);
        shift_row(page, row, next, INT_MAX, gap + moved + blanks - next);
    }
    line = out;
    page->marks[index].len = len;
}

}  // namespace

void help_keys_fill(help_page *page, help_key_namer namer) {
    // Right to left: a key only moves what lies right of it, so each one still finds the columns
    // the help text gave the text after it.
    std::vector<size_t> order(page->marks.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::sort(order.begin(), order.end(), [page](size_t a, size_t b) {
        const help_mark &x = page->marks[a], &y = page->marks[b];
        return x.row != y.row ? x.row > y.row : x.col > y.col;
    });
    for (size_t i : order) {
        const help_mark m = page->marks[i];
        if (m.row < 0 || static_cast<size_t>(m.row) >= page->lines.size()) continue;
        const std::string &line = page->lines[static_cast<size_t>(m.row)];
        if (m.len < 2 || static_cast<size_t>(m.col) >= line.size() ||
            line[static_cast<size_t>(m.col)] != HELP_KEY_SIGN)
            continue;
        std::string name =
            line.substr(static_cast<size_t>(m.col) + 1, static_cast<size_t>(m.len) - 1);
        replace_mark(page, i, namer ? namer(name) : name);
    }
}

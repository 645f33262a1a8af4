// One regular-expression run over the current sheet: the walk over the rows of the range in
// either direction, the subject each row is matched in (the row, or the row and as many rows
// below as the pattern names line ends), and each replacement, which may join and split rows.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "search/search_engine.h"
#include "search/search_regex.h"
#include "text/cells.h"

namespace {

constexpr uint32_t PROGRESS_EVERY = 1024;  // rows between calls of the progress hook
constexpr int ROWS_JOINED_MAX = 8;         // most line ends one match may cross

enum : int { RX_GO_ON = 0, RX_STOP = 1 };

struct rx_run {
    regex *rx = nullptr;
    const char *replacement = nullptr;
    int cursor = 0, found = 0;
    int querying = 0, confined = 0, whole_words = 0, dry = 0, mode = 0;
    mark m1{}, m2{};
    int joined = 0;               // rows below a row that its subject takes in
    std::string subject;          // the row's text, then "\n" and each joined row
    std::vector<int> row_starts;  // where each row of the subject begins
    std::string out;              // the expanded replacement
    int64_t last_cost_row = -1;   // the last row a dry run counted
    int repl_newline = 0;         // the replacement writes a line end (\n)
    int bulk = 0;                 // new row records come from a bulk run (replace-all)
    std::string scratch;          // a row's new text while replacing all of it
};

search_engine_state &es() {
    return search_engine();
}

void progress(uint32_t row) {
    if (++es().progress_calls % PROGRESS_EVERY == 0 && es().hooks.progress)
        es().hooks.progress(row);
}

// The row's columns inside the range: 0 when the row has none.
int row_range(const rx_run &r, uint32_t row, int *left, int *right) {
    *left = 0;
    *right = -1;
    if (row >= cur_sheet()->line_count) return 0;
    if (!r.confined) return 1;
    switch (r.mode) {
        case SEARCH_LINES:
            return row >= r.m1.row && row < r.m2.row;
        case SEARCH_COLUMNS:
            if (row < r.m1.row || row > r.m2.row) return 0;
            if (es().hooks.column_bytes) {
                int from, to;
                es().hooks.column_bytes(row, &from, &to);
                *left = from;
                *right = to - 1;
            } else {
                *left = r.m1.col;
                *right = r.m2.col - 1;
            }
            return *right >= *left;
        default:
            if (row < r.m1.row || row > r.m2.row) return 0;
            if (row == r.m2.row && r.m2.col == 0) return 0;
            if (row == r.m1.row) *left = r.m1.col;
            if (row == r.m2.row) *right = r.m2.col - 1;
            return 1;
    }
}

// Whether row n is a piece that carries on the row before it (a line longer than a record).
bool carries_on(uint32_t n) {
    return n > 0 && line_continues(line_text(n - 1));
}

// A line is searched whole, its pieces joined, unless the run is confined to a block, whose
// columns and rows are those of the pieces.
bool whole_lines(const rx_run &r) {
    return !r.confined;
}

// Appends the line that starts at row n (all its pieces) to the subject; answers the row after it.
uint32_t append_line(rx_run &r, uint32_t n) {
    const uint32_t count = cur_sheet()->line_count;
    for (;;) {
        const line_rec *rec = line_text(n);
        r.row_starts.push_back(static_cast<int>(r.subject.size()));
        r.subject.append(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
        n++;
        if (!whole_lines(r) || !line_continues(rec) || n >= count) return n;
    }
}

// The row after the line that starts at row n.
uint32_t next_line(const rx_run &r, uint32_t n) {
    if (whole_lines(r))
        while (n + 1 < cur_sheet()->line_count && line_continues(line_text(n))) n++;
    return n + 1;
}

// Moves a position on a piece of a long line to the line's first row, its column counted over the
// pieces before it (a column of -1, the row's end, stays -1 with the row moved only when it is
// the first piece).
void to_line_start(const rx_run &r, uint32_t *row, int *col) {
    if (!whole_lines(r)) return;
    while (carries_on(*row)) {
        --*row;
        if (*col >= 0) *col += line_text(*row)->length;
    }
}

// The subject of a line that starts at `row`: its text and the joined lines below it that lie in
// the range. Answers the line's own length.
int make_subject(rx_run &r, uint32_t row) {
    r.subject.clear();
    r.row_starts.clear();
    uint32_t next = append_line(r, row);
    const int len = static_cast<int>(r.subject.size());
    int left, right;
    for (int k = 1; k <= r.joined; k++) {
        // A Columns block takes no line end; the others take rows while they are in range.
        if (r.confined && r.mode == SEARCH_COLUMNS) break;
        if (!row_range(r, next, &left, &right)) break;
        r.subject.push_back('\n');
        next = append_line(r, next);
    }
    return len;
}

// The sheet position of a subject offset.
mark position(const rx_run &r, uint32_t row, int at) {
    size_t k = r.row_starts.size();
    while (k > 1 && r.row_starts[k - 1] > at) k--;
    return {row + static_cast<uint32_t>(k - 1), static_cast<int16_t>(at - r.row_starts[k - 1])};
}

const unsigned char *subj(const rx_run &r) {
    return reinterpret_cast<const unsigned char *>(r.subject.data());
}
int subj_len(const rx_run &r) {
    return static_cast<int>(r.subject.size());
}

// The offset of the character after the one at `at` (a UTF-8 character whole).
int next_char(const rx_run &r, int at) {
    int n = at + 1;
    if (cells_utf8())
        while (n < subj_len(r) && (static_cast<unsigned char>(r.subject[n]) & 0xC0) == 0x80) n++;
    return n;
}

// Whether a match [s, e) of the row's subject may be taken: it starts on the row, inside its
// columns; it ends inside them when it stays on the row, in the range when it leaves it; and it
// passes the whole-word test.
bool acceptable(const rx_run &r, uint32_t row, int row_len, int left, int right, int s, int e) {
    if (s > row_len || s < left) return false;
    if (e <= row_len) {
        if (right >= 0 && e - 1 > right && e > s) return false;
    } else if (r.confined && r.mode == SEARCH_STREAM) {
        mark end = position(r, row, e);
        if (end.row == r.m2.row && end.col > r.m2.col) return false;
    }
    return !r.whole_words || search_word_edges(subj(r), subj_len(r), left, s, e);
}

// The first acceptable match at or after `from`; -1 none, -2 the run must stop (limits).
int find_in_row(rx_run &r, uint32_t row, int row_len, int left, int right, int from, int not_empty,
                int *e) {
    for (;;) {
        int s;
        int rc = regex_find(r.rx, subj(r), subj_len(r), from, not_empty, &s, e);
        if (rc == REGEX_LIMIT || rc == REGEX_FAILED) {
            es().stop_reason = SEARCH_STOP_RUNAWAY;
            es().stop_row = row;
            return -2;
        }
        if (rc != REGEX_MATCH || s > row_len) return -1;
        if (acceptable(r, row, row_len, left, right, s, *e)) return s;
        from = next_char(r, s);
        not_empty = 0;
    }
}

void set_match(rx_run &r, uint32_t row, int s, int e) {
    es().matches++;
    *mark_at(r.found) = position(r, row, e);
    *mark_at(r.cursor) = position(r, row, s);
}

// Puts `text` (line ends split it into rows) in place of the subject's [s, e) and the cursor
// after it. The rows the match covered go, and the new text is laid out so that every line end
// of the sheet stays where the text puts one: the match's last row stays (it keeps whether a
// piece of the same line follows it) holding the text after the match, the new rows before it
// each end with a line end, and the new text's last line goes in front of that row's text. A
// line longer than a record spreads over more pieces of itself, as typing would. 0 when memory
// runs out.
int replace_span(rx_run &r, uint32_t row, int s, int e, const std::string &text) {
    const mark start = position(r, row, s), end = position(r, row, e);
    const line_rec *first = line_text(start.row), *last = line_text(end.row);
    std::string whole(reinterpret_cast<const char *>(line_chars(first)), start.col);
    whole += text;
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        size_t nl = whole.find('\n', at);
        parts.push_back(whole.substr(at, nl == std::string::npos ? nl : nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    const std::string suffix(reinterpret_cast<const char *>(line_chars(last)) + end.col,
                             last->length - end.col);
    bool done = (end.row == start.row || lines_delete(start.row, end.row - start.row)) &&
                line_set_text(start.row, suffix.data(), static_cast<int>(suffix.size()));
    // Each new row goes in as typed text does, so one longer than a record goes on in pieces.
    uint32_t at = start.row;
    for (size_t i = 0; done && i + 1 < parts.size(); i++) {
        done = line_insert_empty(at);
        *mark_at(r.cursor) = {at, 0};
        const std::string &p = parts[i];
        if (done && !p.empty())
            done = chars_insert_run(r.cursor, p.data(), static_cast<int>(p.size())) ==
                   static_cast<int>(p.size());
        at = mark_at(r.cursor)->row + 1;
    }
    const std::string &lead = parts.back();
    *mark_at(r.cursor) = {at, 0};
    if (done && !lead.empty())
        done = chars_insert_run(r.cursor, lead.data(), static_cast<int>(lead.size())) ==
               static_cast<int>(lead.size());
    if (!done) {
        es().stop_reason = SEARCH_STOP_MEMORY;
        return 0;
    }
    return 1;
}

// What the query box answers for the match [s, e) (Yes without questions).
int ask(rx_run &r, int s, int e) {
    if (!r.querying || !es().hooks.query) return QUERY_YES;
    std::string matched = r.subject.substr(s, e - s);
    return es().hooks.query({r.cursor, r.found, matched.c_str(), static_cast<int>(matched.size()),
                             r.out.c_str(), r.confined});
}

enum : int { DONE_REPLACED, DONE_SKIPPED, DONE_STOP };

// The replacement of the match [s, e) on `row`, asked about when querying.
int replace_one(rx_run &r, uint32_t row, int s, int e) {
    regex_expand(r.rx, subj(r), r.replacement, &r.out);
    if (r.dry) {
        if (static_cast<int64_t>(row) != r.last_cost_row) {
            es().cost_rows++;
            es().cost_bytes += static_cast<uint64_t>(line_text(row)->length);
            r.last_cost_row = row;
        }
        return DONE_SKIPPED;
    }
    int answer = ask(r, s, e);
    if (answer == QUERY_NO) return DONE_SKIPPED;
    if (answer != QUERY_YES && answer != QUERY_ONCE && answer != QUERY_ALL) return DONE_STOP;
    if (answer == QUERY_ALL) r.querying = 0;
    if (!replace_span(r, row, s, e, r.out)) return DONE_STOP;
    if (r.querying && es().hooks.refresh) es().hooks.refresh();
    es().replaced++;
    return answer == QUERY_ONCE ? DONE_STOP : DONE_REPLACED;
}

// Replacing without questions, rows whose matches stay on them and whose replacement adds no line
// end are made whole in a copy and set at once, each in one new record laid down page by page.
bool row_at_once(const rx_run &r) {
    return r.replacement && !r.querying && !r.dry && r.joined == 0 && !r.repl_newline;
}

void end_bulk(rx_run &r) {
    if (r.bulk) bulk_end();
    r.bulk = 0;
}

enum : int { ROW_DONE, ROW_STOPPED, ROW_ONE_BY_ONE };

// The rest of a row from `from`, every match replaced in the copy (the matches are those of the
// row as it was, as a global replace takes them). ROW_ONE_BY_ONE: the row would grow too long,
// and is left to the match-by-match walk, which stops at the first replacement that does not fit.
int row_replace_all(rx_run &r, uint32_t row, int left, int right, int from, int not_empty) {
    int row_len = make_subject(r, row);
    r.scratch.clear();
    int copied = 0, count = 0, stop = 0;
    for (;;) {
        int e, s = find_in_row(r, row, row_len, left, right, from, not_empty, &e);
        if (s == -2) stop = 1;
        if (s < 0) break;
        regex_expand(r.rx, subj(r), r.replacement, &r.out);
        r.scratch.append(r.subject, copied, s - copied);
        r.scratch += r.out;
        copied = e;
        count++;
        from = e;
        not_empty = 1;
    }
    if (count == 0) return stop ? ROW_STOPPED : ROW_DONE;
    const int cursor_col = static_cast<int>(r.scratch.size());
    r.scratch.append(r.subject, copied, std::string::npos);
    if (static_cast<int>(r.scratch.size()) > LINE_MAX_CHARS) return ROW_ONE_BY_ONE;
    if (!r.bulk && !bulk_pool_open()) r.bulk = bulk_begin(cur_sheet()->pool);
    if (!line_set_text(row, r.scratch.data(), static_cast<int>(r.scratch.size()))) {
        es().stop_reason = SEARCH_STOP_MEMORY;
        return ROW_STOPPED;
    }
    es().matches += count;
    es().replaced += count;
    *mark_at(r.cursor) = {row, static_cast<int16_t>(cursor_col)};
    *mark_at(r.found) = *mark_at(r.cursor);
    return stop ? ROW_STOPPED : ROW_DONE;
}

// A plain find over the whole sheet, with a pattern of one row and no long line to join, matches
// the pattern against each row's own record: the rows where it matches nothing at all are passed
// over here, a batch of records at a time and nothing copied. Answers the first row left to look
// at (where the pattern matched something, or stopped), or the line count.
bool plain_rows(const rx_run &r) {
    const sheet *s = cur_sheet();
    return !r.confined && !r.replacement && r.joined == 0 && file_line_count(s) == s->line_count;
}

uint32_t skip_rows_without_match(rx_run &r, uint32_t row, int from, int not_empty) {
    const sheet *sh = cur_sheet();
    constexpr uint32_t BATCH = 256;
    const line_rec *recs[BATCH];
    while (row < sh->line_count) {
        const uint32_t n = line_texts(sh, row, BATCH, recs);
        for (uint32_t i = 0; i < n; i++, row++, from = not_empty = 0) {
            progress(row);
            int s, e;
            // A row where the pattern ran away is left to the walk, which reports it.
            const int rc =
                regex_find(r.rx, line_chars(recs[i]), recs[i]->length, from, not_empty, &s, &e);
            if (rc != REGEX_NO_MATCH) return row;
        }
        if (n == 0) break;
    }
    return sh->line_count;
}

void walk_forward(rx_run &r, mark at) {
    uint32_t row = at.row;
    int from = at.col < 0 ? 0 : at.col, not_empty = 0;
    const bool plain = plain_rows(r);
    while (row < cur_sheet()->line_count) {
        if (plain) {
            const uint32_t next = skip_rows_without_match(r, row, from, not_empty);
            if (next >= cur_sheet()->line_count) return;
            if (next != row) from = not_empty = 0;
            row = next;
        }
        to_line_start(r, &row, &from);
        int left, right;
        if (!row_range(r, row, &left, &right)) {
            if (r.confined && row > r.m2.row) return;
            row++;
            from = not_empty = 0;
            continue;
        }
        progress(row);
        if (from < left) from = left;
        if (row_at_once(r) && (!whole_lines(r) || !line_continues(line_text(row)))) {
            int done = row_replace_all(r, row, left, right, from, not_empty);
            if (done == ROW_STOPPED) return;
            if (done == ROW_DONE) {
                row++;
                from = not_empty = 0;
                continue;
            }
        }
        end_bulk(r);
        int row_len = make_subject(r, row);
        int e, s = find_in_row(r, row, row_len, left, right, from, not_empty, &e);
        if (s == -2) return;
        if (s < 0) {
            row = next_line(r, row);
            from = not_empty = 0;
            continue;
        }
        if (!r.replacement) {
            set_match(r, row, s, e);
            return;
        }
        if (!r.dry) set_match(r, row, s, e);
        int done = replace_one(r, row, s, e);
        if (done == DONE_STOP) return;
        if (done == DONE_SKIPPED) {
            // Past the match; an empty one is not found at the same place again.
            mark past = position(r, row, e);
            row = past.row;
            from = past.col;
            not_empty = 1;
            continue;
        }
        // On after the replacement, never inside it; after an empty match not empty there again.
        row = mark_at(r.cursor)->row;
        from = mark_at(r.cursor)->col;
        not_empty = s == e;
    }
}

// The matches a forward run would find in a row, none overlapping, that start at or before
// `max_start` and end at or before `max_end`, left to right. (Tried from every column instead,
// \d+ would find the last digit of a number before the number.)
int row_matches(rx_run &r, uint32_t row, int row_len, int left, int right, int max_start,
                int max_end, std::vector<std::pair<int, int>> *found) {
    found->clear();
    int from = left, not_empty = 0;
    while (from <= row_len && from <= max_start) {
        int e, s = find_in_row(r, row, row_len, left, right, from, not_empty, &e);
        if (s == -2) return RX_STOP;
        if (s < 0 || s > max_start) break;
        if (e <= max_end) found->push_back({s, e});
        from = e == s ? next_char(r, s) : e;
        not_empty = e > s;
    }
    return RX_GO_ON;
}

// One row backwards. A search takes the last match before the start; a replacing run takes the
// row's matches right to left, so each change leaves the ones still to come where they were.
int row_backward(rx_run &r, uint32_t row, int start, int max_end) {
    int left, right;
    if (!row_range(r, row, &left, &right)) return RX_GO_ON;
    int row_len = make_subject(r, row);
    if (start < 0 || start > row_len) start = row_len;
    std::vector<std::pair<int, int>> found;
    if (row_matches(r, row, row_len, left, right, start, max_end, &found) == RX_STOP)
        return RX_STOP;
    if (!r.replacement) {
        if (found.empty()) return RX_GO_ON;
        set_match(r, row, found.back().first, found.back().second);
        return RX_STOP;
    }
    for (size_t i = found.size(); i-- > 0;) {
        const int s = found[i].first;
        // The match again from its start in the row as it is now, for its groups.
        row_len = make_subject(r, row);
        int e;
        if (find_in_row(r, row, row_len, left, right, s, 0, &e) != s) continue;
        if (e > found[i].second) e = found[i].second;
        if (!r.dry) set_match(r, row, s, e);
        if (replace_one(r, row, s, e) == DONE_STOP) return RX_STOP;
    }
    return RX_GO_ON;
}

void walk_backward(rx_run &r, mark at) {
    uint32_t row = at.row;
    int col = at.col;
    if (row >= cur_sheet()->line_count) row = cur_sheet()->line_count - 1;
    to_line_start(r, &row, &col);
    // On the cursor's line a match must end at or before the cursor's column, as a literal one.
    int max_end = !r.confined && col >= 0 ? col + 1 : INT_MAX;
    for (uint32_t rrow = row + 1; rrow-- > 0;) {
        if (r.confined && rrow < r.m1.row) return;
        if (whole_lines(r) && carries_on(rrow)) continue;  // searched with its line's first row
        progress(rrow);
        int start = rrow == row ? col : -1;
        if (row_backward(r, rrow, start, rrow == row ? max_end : INT_MAX) == RX_STOP) return;
    }
}

}  // namespace

uint32_t search_regex_run(const char *pattern, const char *replacement, int cursor, int found,
                          mark m1, mark m2, int direction, int options, int dry) {
    search_engine_state &e = es();
    if (!pattern || !*pattern || cur_sheet()->line_count == 0) return 0;
    regex_error err;
    rx_run r;
    int flags = options & SEARCH_IGNORE_CASE ? REGEX_IGNORE_CASE : 0;
    if ((options & SEARCH_LITERAL_TEXT) && !(options & SEARCH_LITERAL_FOLD)) flags |= REGEX_BYTES;
    r.rx = regex_compile(pattern, flags, &err);
    if (!r.rx) {
        e.stop_reason = err.offset < 0 ? SEARCH_STOP_MEMORY : SEARCH_STOP_BAD_PATTERN;
        snprintf(e.regex_reason, sizeof e.regex_reason, "%s", err.reason);
        e.regex_offset = err.offset;
        return 0;
    }
    r.replacement = replacement;
    r.cursor = cursor;
    r.found = found;
    r.dry = dry;
    r.querying = !dry && (options & SEARCH_QUERY) != 0;
    r.confined = (options & SEARCH_CONFINE) != 0;
    r.whole_words = (options & SEARCH_WHOLE_WORDS) != 0;
    r.mode = options & SEARCH_MODE_MASK;
    r.m1 = m1;
    r.m2 = m2;
    int joined = regex_line_ends(r.rx);
    r.joined = joined > ROWS_JOINED_MAX ? ROWS_JOINED_MAX : joined;
    mark at = *mark_at(cursor);
    if (r.confined && !search_block_contains(at, m1, m2, r.mode)) {
        if (direction >= 0)
            at = r.mode == SEARCH_LINES ? mark{m1.row, 0} : m1;
        else if (r.mode == SEARCH_LINES)
            at = {m2.row == 0 ? 0 : m2.row - 1, -1};
        else
            at = m2;
    }
    r.repl_newline = replacement && std::strstr(replacement, "\\n") != nullptr;
    if (direction < 0)
        walk_backward(r, at);
    else
        walk_forward(r, at);
    end_bulk(r);
    regex_free(r.rx);
    return e.matches;
}

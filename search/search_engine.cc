// One search or replace run over the current sheet: the walk over the rows of the range
// (the whole sheet or a Stream, Lines or Columns block, in either direction), the search of
// one row with its repeated search after each replacement, and the replacement itself.
#include "search/search_engine.h"

#include <utf8proc.h>

#include <cstring>
#include <string>

#include "text/cells.h"

namespace {

search_engine_state es;

// Rows between calls of the progress hook, which reads the clock: often enough for a row number
// that changes a few times a second, rarely enough that the clock costs nothing beside the scan.
constexpr uint32_t PROGRESS_EVERY = 1024;
constexpr uint32_t BACKWARD_QUIET_ROWS = 100;

// What one row search answers to the walk.
enum : int { ROW_DONE = 0, ROW_STOP = 1 };
// What one replacement answers to the row search.
enum : int { REPL_REPLACED, REPL_SKIPPED, REPL_STOP };

// The state of the run in progress.
struct run_state {
    search_pattern pat;
    const char *replacement;
    int repl_len;
    int cursor, found;
    int querying;
    int confined;
    int bulk;             // the sheet's new records come from a bulk run (replace-all)
    int dry;              // only count what replacing all would change
    std::string scratch;  // a row's text while its replacements are made without questions
};

void progress(run_state &, uint32_t row) {
    if (++es.progress_calls % PROGRESS_EVERY == 0 && es.hooks.progress) es.hooks.progress(row);
}

// Replaces the match at the cursor: the matched characters go, the replacement goes in and
// the cursor moves past it. A replacement that a full record cannot hold goes on in a new piece
// of the same line, as typing does, so no line is too long for it.
int replace_now(run_state &r, int len) {
    mark *cur = mark_at(r.cursor);
    const line_rec *rec = line_text(cur->row);
    const uint32_t row = cur->row;
    const int16_t start = cur->col;
    char matched[SEARCH_TEXT_MAX];
    std::memcpy(matched, line_chars(rec) + start, len);
    for (int i = 0; i < len; i++) char_delete(r.cursor);
    if (chars_insert(r.cursor, r.replacement, r.repl_len)) return 1;
    es.stop_reason = SEARCH_STOP_MEMORY;
    // Memory ran out part way: take back what went in and put the match back, which fits in
    // the record it came from. Once the line has gone on into a new piece, what went in stays.
    if (mark_at(r.cursor)->row != row) return 0;
    int put = mark_at(r.cursor)->col - start;
    mark_at(r.cursor)->col = start;
    for (int i = 0; i < put; i++) char_delete(r.cursor);
    chars_insert(r.cursor, matched, len);
    mark_at(r.cursor)->col = start;
    return 0;
}

int replace_match(run_state &r, int len) {
    int answer = QUERY_YES;
    if (r.querying && es.hooks.query) {
        char text[SEARCH_TEXT_MAX + 1];
        const mark *cur = mark_at(r.cursor);
        std::memcpy(text, line_chars(line_text(cur->row)) + cur->col, len);
        text[len] = '\0';
        answer = es.hooks.query({r.cursor, r.found, text, len, r.replacement, r.confined});
    }
    if (answer == QUERY_NO) return REPL_SKIPPED;
    if (answer != QUERY_YES && answer != QUERY_ONCE && answer != QUERY_ALL) return REPL_STOP;
    if (answer == QUERY_ALL) r.querying = 0;
    if (!replace_now(r, len)) return REPL_STOP;
    if (r.querying && es.hooks.refresh) es.hooks.refresh();
    es.replaced++;
    return answer == QUERY_ONCE ? REPL_STOP : REPL_REPLACED;
}

// The effective right bound: -1 or a column past the end means the row's last column.
int right_bound(int right, int len) {
    return right < 0 || right > len - 1 ? len - 1 : right;
}

void set_match(run_state &r, uint32_t row, int s) {
    es.matches++;
    *mark_at(r.found) = {row, static_cast<int16_t>(s + r.pat.len)};
    *mark_at(r.cursor) = {row, static_cast<int16_t>(s)};
}

// The replacements of a whole row made without questions: they are made in a copy of the row,
// exactly as the match-by-match walk would make them, and the row takes its new text at once,
// so replacing all costs one new record per row, not one per match. The copy goes in only when
// the row stays within a line's length; else (false) the row is left to the walk, which stops
// at the first replacement that does not fit.
bool commit_row(run_state &r, uint32_t row, int count, int last) {
    if (count == 0) return true;
    if (r.dry) {
        es.cost_rows++;
        es.cost_bytes += static_cast<uint64_t>(line_text(row)->length);
        return true;
    }
    if (static_cast<int>(r.scratch.size()) > LINE_MAX_CHARS) return false;
    if (!line_set_text(row, r.scratch.data(), static_cast<int>(r.scratch.size()))) {
        es.stop_reason = SEARCH_STOP_MEMORY;
        return true;
    }
    es.matches += count;
    es.replaced += count;
    *mark_at(r.found) = {row, static_cast<int16_t>(last + r.pat.len)};
    *mark_at(r.cursor) = {row, static_cast<int16_t>(last + r.repl_len)};
    return true;
}

const unsigned char *scratch_chars(const run_state &r) {
    return reinterpret_cast<const unsigned char *>(r.scratch.data());
}

int scratch_len(const run_state &r) {
    return static_cast<int>(r.scratch.size());
}

bool row_forward_all(run_state &r, uint32_t row, int start, int left, int right) {
    const line_rec *rec = line_text(row);
    r.scratch.assign(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
    int count = 0, last = 0;
    while (left < scratch_len(r)) {
        int s = find_forward(r.pat, scratch_chars(r), scratch_len(r), left, start,
                             right_bound(right, scratch_len(r)));
        if (s < 0) break;
        r.scratch.replace(s, r.pat.len, r.replacement, r.repl_len);
        count++;
        last = s;
        start = s + r.repl_len;
    }
    return commit_row(r, row, count, last);
}

// Leaves the bulk run before the walk edits a row match by match: a record that grows twice
// frees the one it had, which must not lie on the open bulk page.
void end_bulk(run_state &r) {
    if (r.bulk) bulk_end();
    r.bulk = 0;
}

// Replacing all (from the start, or after the answer All, once the row where it was given is
// done): the rows' new records are laid down page by page. Each row is set once, so no record
// of the open bulk page is freed while it is open.
void start_bulk(run_state &r) {
    if (!r.bulk && !r.dry && !bulk_pool_open()) r.bulk = bulk_begin(cur_sheet()->pool);
}

// Searches row `row` from `start` on. A replacement that makes a full record go on into a new
// piece leaves the cursor on a later row: `row` follows it there, so the walk goes on after the
// replacement and never searches it again.
int row_forward(run_state &r, uint32_t &row, int start, int left, int right) {
    progress(r, row);
    if (r.replacement && !r.querying) {
        start_bulk(r);
        if (row_forward_all(r, row, start, left, right))
            return es.stop_reason == SEARCH_STOP_NONE ? ROW_DONE : ROW_STOP;
        end_bulk(r);
    }
    for (;;) {
        const line_rec *rec = line_text(row);
        if (left >= rec->length) return ROW_DONE;
        int s = find_forward(r.pat, line_chars(rec), rec->length, left, start,
                             right_bound(right, rec->length));
        if (s < 0) return ROW_DONE;
        set_match(r, row, s);
        if (!r.replacement) return ROW_STOP;
        int done = replace_match(r, r.pat.len);
        if (done == REPL_STOP) return ROW_STOP;
        // Search on after the replacement, never inside it, or one past a declined match.
        start = done == REPL_REPLACED ? mark_at(r.cursor)->col : s + 1;
        if (done == REPL_REPLACED && mark_at(r.cursor)->row != row) {
            row = mark_at(r.cursor)->row;
            left = 0;
        }
    }
}

bool row_backward_all(run_state &r, uint32_t row, int start, int left, int right) {
    const line_rec *rec = line_text(row);
    r.scratch.assign(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
    int count = 0, first = 0;
    for (;;) {
        int s = find_backward(r.pat, scratch_chars(r), scratch_len(r), left, start, right);
        if (s < 0) break;
        r.scratch.replace(s, r.pat.len, r.replacement, r.repl_len);
        // The cursor ends after the last replacement made, the leftmost.
        count++;
        first = s;
        right = s - 1;
        start = s - 1;
        if (start < left || right < left) break;
    }
    return commit_row(r, row, count, first);
}

int row_backward(run_state &r, uint32_t row, int start, int left, int right) {
    if (es.backward_rows < BACKWARD_QUIET_ROWS)
        es.backward_rows++;
    else
        progress(r, row);
    const line_rec *rec = line_text(row);
    if (rec->length <= left) return ROW_DONE;
    // The row only changes right of what is still to be searched, so its bound is fixed now.
    right = right_bound(right, rec->length);
    if (start < 0 || start > rec->length - 1) start = rec->length - 1;
    if (r.replacement && !r.querying) {
        start_bulk(r);
        if (row_backward_all(r, row, start, left, right))
            return es.stop_reason == SEARCH_STOP_NONE ? ROW_DONE : ROW_STOP;
        end_bulk(r);
    }
    for (;;) {
        rec = line_text(row);
        int s = find_backward(r.pat, line_chars(rec), rec->length, left, start, right);
        if (s < 0) return ROW_DONE;
        set_match(r, row, s);
        if (!r.replacement) return ROW_STOP;
        int done = replace_match(r, r.pat.len);
        if (done == REPL_STOP) return ROW_STOP;
        // A full record that went on into a new piece took the text between its cut and the
        // match with it: that text, in the new piece before the replacement, is searched first,
        // then the rest of this row.
        const mark *cur = mark_at(r.cursor);
        if (done == REPL_REPLACED && cur->row != row) {
            int in_tail = cur->col - r.repl_len;
            if (in_tail > 0 && row_backward(r, cur->row, in_tail - 1, 0, in_tail - 1) == ROW_STOP)
                return ROW_STOP;
            start = right = line_text(row)->length - 1;
            if (start < left) return ROW_DONE;
            continue;
        }
        // What lies left of the match is searched next; after a replacement a match there must
        // also end before it, or the run would find text it has just put in.
        if (done == REPL_REPLACED) right = s - 1;
        start = s - 1;
        if (start < left || right < left) return ROW_DONE;
    }
}

// A Columns block's part of a row: the first and last byte columns it covers. The hook knows
// the screen columns (tabs, wide characters); without it the marks' own columns serve.
void column_bounds(uint32_t row, mark m1, mark m2, int *left, int *right) {
    if (es.hooks.column_bytes) {
        int from, to;
        es.hooks.column_bytes(row, &from, &to);
        *left = from;
        *right = to - 1;
        return;
    }
    *left = m1.col;
    *right = m2.col - 1;
}

// Whether a position lies in the block, a Columns block's rows read through column_bounds.
int in_block(mark pos, mark m1, mark m2, int mode) {
    if (mode != SEARCH_COLUMNS) return search_block_contains(pos, m1, m2, mode);
    if (pos.row < m1.row || pos.row > m2.row) return 0;
    int left, right;
    column_bounds(pos.row, m1, m2, &left, &right);
    return pos.col >= left && pos.col <= right;
}

// A plain search of the whole sheet from `at` on: the rows' records are taken a batch at a time
// and rows too short to hold the text are passed over without a look.
void scan_forward(run_state &r, mark at) {
    const sheet *s = cur_sheet();
    constexpr uint32_t BATCH = 256;
    const line_rec *recs[BATCH];
    for (uint32_t row = at.row; row < s->line_count;) {
        const uint32_t n = line_texts(s, row, BATCH, recs);
        for (uint32_t i = 0; i < n; i++, row++) {
            progress(r, row);
            const line_rec *rec = recs[i];
            const int start = row == at.row ? at.col : 0;
            if (rec->length - start < r.pat.len) continue;
            int c = find_forward(r.pat, line_chars(rec), rec->length, 0, start, rec->length - 1);
            if (c >= 0) return set_match(r, row, c);
        }
        if (n == 0) return;
    }
}

void walk_forward(run_state &r, mark at, mark m1, mark m2, int mode) {
    if (!r.confined && !r.replacement) return scan_forward(r, at);
    // Replacements can add rows (a long line's new pieces): the bounds are read afresh.
    const uint32_t at_start = cur_sheet()->line_count;
    auto count = [] { return cur_sheet()->line_count; };
    auto m2_row = [&] { return m2.row + (count() - at_start); };
    if (!r.confined) {
        for (uint32_t row = at.row; row < count(); row++)
            if (row_forward(r, row, row == at.row ? at.col : 0, 0, -1) == ROW_STOP) return;
        return;
    }
    const bool from_cursor = in_block(at, m1, m2, mode);
    if (!from_cursor) at = mode == SEARCH_LINES ? mark{m1.row, 0} : m1;
    if (mode == SEARCH_COLUMNS) {
        for (uint32_t row = at.row; row <= m2_row() && row < count(); row++) {
            int left, right;
            column_bounds(row, m1, m2, &left, &right);
            if (right < left) continue;  // no column inside
            int start = row == at.row && from_cursor ? at.col : left;
            if (row_forward(r, row, start, left, right) == ROW_STOP) return;
        }
    } else if (mode == SEARCH_LINES) {
        for (uint32_t row = at.row; row < m2_row() && row < count(); row++)
            if (row_forward(r, row, row == at.row ? at.col : 0, 0, -1) == ROW_STOP) return;
    } else {
        // Stream: m1's row starts at m1's column, m2's row ends before m2's column.
        for (uint32_t row = at.row; row <= m2_row() && row < count(); row++) {
            int left = row == m1.row ? m1.col : 0;
            int right = row == m2_row() ? m2.col - 1 : -1;
            if (right == -1 && row == m2_row()) return;  // m2 at column 0: nothing of that row
            if (row_forward(r, row, row == at.row ? at.col : 0, left, right) == ROW_STOP) return;
        }
    }
}

void walk_backward(run_state &r, mark at, mark m1, mark m2, int mode) {
    if (!r.confined) {
        // The cursor's row only as far as the cursor: a match there must end at or before it.
        uint32_t row = at.row;
        if (at.col >= 0 && row_backward(r, row, at.col, 0, at.col) == ROW_STOP) return;
        while (row-- > 0)
            if (row_backward(r, row, -1, 0, -1) == ROW_STOP) return;
        return;
    }
    uint32_t count = cur_sheet()->line_count;
    if (!in_block(at, m1, m2, mode)) {
        // A Lines block ends with the row before m2's: start at that row's end.
        if (mode == SEARCH_LINES) {
            if (m2.row == 0) return;
            at = {m2.row - 1, -1};
        } else {
            at = m2;
        }
    }
    if (at.row >= count) at = {count - 1, -1};
    for (uint32_t row = at.row + 1; row-- > m1.row;) {
        int start = row == at.row ? at.col : -1;
        int left = 0, right = -1;
        if (mode == SEARCH_COLUMNS) {
            column_bounds(row, m1, m2, &left, &right);
            if (right < left) continue;  // no column inside
        } else if (mode == SEARCH_STREAM) {
            left = row == m1.row ? m1.col : 0;
            right = row == m2.row ? m2.col - 1 : -1;
            if (right == -1 && row == m2.row) continue;  // m2 at column 0
        }
        if (row_backward(r, row, start, left, right) == ROW_STOP) return;
    }
}

}  // namespace

search_engine_state &search_engine() {
    return es;
}

void search_engine_reset() {
    es = search_engine_state{};
}

void search_set_hooks(const search_hooks &hooks) {
    es.hooks = hooks;
}

int search_block_contains(mark pos, mark m1, mark m2, int mode) {
    switch (mode) {
        case SEARCH_STREAM:
            if (pos.row < m1.row || pos.row > m2.row) return 0;
            if (pos.row == m1.row && pos.col < m1.col) return 0;
            return pos.row != m2.row || pos.col < m2.col;
        case SEARCH_LINES:
            return pos.row >= m1.row && pos.row < m2.row;
        case SEARCH_COLUMNS:
            return pos.row >= m1.row && pos.row <= m2.row && pos.col >= m1.col && pos.col < m2.col;
        default:
            return 0;
    }
}

namespace {

// From the index of continued rows, not a walk of the sheet, which would cost as much as the
// search itself. A flag on the last row continues nothing, so it needs no piece-crossing run.
bool has_long_lines() {
    const sheet *s = cur_sheet();
    return file_line_count(s) != s->line_count;
}

// Whether a text holds characters beyond ASCII, all of them valid UTF-8 (a text with broken
// sequences is searched byte for byte).
bool beyond_ascii(const char *text) {
    bool beyond = false;
    auto *p = reinterpret_cast<const utf8proc_uint8_t *>(text);
    while (*p) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(p, -1, &cp);
        if (n <= 0) return false;
        beyond = beyond || cp >= 0x80;
        p += n;
    }
    return beyond;
}

// The text as a pattern that matches exactly it: quoted with \Q..\E, any \E in it closed and
// reopened around.

std::string quote_literal(const char *text) {
    std::string t(text, strnlen(text, SEARCH_TEXT_MAX)), q = "\\Q";
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'E') {
            q += "\\E\\\\E\\Q";
            i++;
        } else {
            q += t[i];
        }
    }
    return q + "\\E";
}

// A literal replacement as the regular-expression run reads one: its backslashes doubled.
std::string quote_replacement(const char *text) {
    std::string q;
    for (const char *p = text; *p && p - text < SEARCH_TEXT_MAX; p++) {
        if (*p == '\\') q += '\\';
        q += *p;
    }
    return q;
}

uint32_t run(const char *pattern, const char *replacement, int cursor, int found, mark m1, mark m2,
             int direction, int options, int dry) {
    es.matches = 0;
    es.replaced = 0;
    es.stop_reason = SEARCH_STOP_NONE;
    es.cost_rows = 0;
    es.cost_bytes = 0;
    if (options & SEARCH_REGEX)
        return search_regex_run(pattern, replacement, cursor, found, m1, m2, direction, options,
                                dry);
    // A sheet with a line longer than a record is searched through the line-aware run, the text
    // quoted so that it is found as it is, byte for byte: a match may then cross the pieces.
    if (!(options & SEARCH_CONFINE) && pattern && *pattern && has_long_lines()) {
        std::string quoted = quote_literal(pattern), repl;
        if (replacement) repl = quote_replacement(replacement);
        return search_regex_run(quoted.c_str(), replacement ? repl.c_str() : nullptr, cursor, found,
                                m1, m2, direction, options | SEARCH_REGEX | SEARCH_LITERAL_TEXT,
                                dry);
    }
    // Ignoring case in a text beyond ASCII needs the Unicode case pairs (é and É, ж and Ж):
    // PCRE2's caseless UTF matching folds them, so the text goes there quoted.
    if ((options & SEARCH_IGNORE_CASE) && cells_utf8() && pattern && beyond_ascii(pattern)) {
        std::string quoted = quote_literal(pattern), repl;
        if (replacement) repl = quote_replacement(replacement);
        return search_regex_run(
            quoted.c_str(), replacement ? repl.c_str() : nullptr, cursor, found, m1, m2, direction,
            options | SEARCH_REGEX | SEARCH_LITERAL_TEXT | SEARCH_LITERAL_FOLD, dry);
    }
    run_state r{};
    r.dry = dry;
    search_pattern_make(&r.pat, pattern, options);
    r.replacement = replacement;
    r.repl_len = replacement ? static_cast<int>(strnlen(replacement, SEARCH_TEXT_MAX)) : 0;
    r.cursor = cursor;
    r.found = found;
    r.querying = !dry && (options & SEARCH_QUERY) != 0;
    r.confined = (options & SEARCH_CONFINE) != 0;
    if (r.pat.len == 0 || cur_sheet()->line_count == 0) return 0;
    mark at = *mark_at(cursor);
    int mode = options & SEARCH_MODE_MASK;
    if (direction < 0)
        walk_backward(r, at, m1, m2, mode);
    else
        walk_forward(r, at, m1, m2, mode);
    end_bulk(r);
    return es.matches;
}

}  // namespace

uint32_t search_run(const char *pattern, const char *replacement, int cursor, int found, mark m1,
                    mark m2, int direction, int options) {
    return run(pattern, replacement, cursor, found, m1, m2, direction, options, 0);
}

void search_cost(const char *pattern, const char *replacement, int cursor, mark m1, mark m2,
                 int direction, int options) {
    if (!replacement) return;
    mark keep = *mark_at(cursor);
    run(pattern, replacement, cursor, cursor, m1, m2, direction, options, 1);
    *mark_at(cursor) = keep;
}

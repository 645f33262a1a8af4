// The search engine: finds a literal text in the current sheet forwards or backwards from a
// cursor mark, optionally only inside a block, and optionally replaces each match, asking
// through a callback when the run queries. It draws nothing and shows no message: whoever runs
// it reports the outcome, answers the questions and shows the progress through the hooks.
#pragma once
#include <cstdint>

#include "text/sheet.h"

// Option bits of one run. The first three are the user's search options; the caller adds the
// confine bit and the block mode in the low four bits for a run inside a block.
enum : int {
    SEARCH_IGNORE_CASE = 0x0080,
    SEARCH_WHOLE_WORDS = 0x0100,
    SEARCH_QUERY = 0x0020,
    SEARCH_REGEX = 0x0200,  // the pattern is a regular expression (search/search_regex.h)
    // Inside the engine only: a literal text searched as a quoted pattern (see search_run),
    // byte for byte, or (with SEARCH_LITERAL_FOLD as well) with Unicode case folding.
    SEARCH_LITERAL_TEXT = 0x4000,
    SEARCH_LITERAL_FOLD = 0x2000,
    SEARCH_CONFINE = 0x0010,
    SEARCH_MODE_MASK = 0x000F,  // 0 Stream, 1 Lines, 2 Columns
};
enum : int { SEARCH_STREAM = 0, SEARCH_LINES = 1, SEARCH_COLUMNS = 2 };

constexpr int SEARCH_TEXT_MAX = 80;  // longest search or replacement text

// Answers of the query callback.
enum : int { QUERY_YES = 1, QUERY_NO = 2, QUERY_ONCE = 3, QUERY_ALL = 4, QUERY_CANCEL = 5 };

// Why a replacing run stopped before its range was exhausted, when it was not the user.
enum : int {
    SEARCH_STOP_NONE = 0,
    SEARCH_STOP_LINE_LONG = 1,    // no longer set: a longer line goes on in a new piece
    SEARCH_STOP_MEMORY = 2,       // the line could not grow
    SEARCH_STOP_BAD_PATTERN = 3,  // the regular expression does not compile: see regex_reason
    SEARCH_STOP_RUNAWAY = 4,      // the regular expression hit its match limits on stop_row
};

// What the query callback is asked about: the cursor stands on the match's start and the found
// mark on its end (both marks of the current sheet).
struct search_query {
    int cursor;
    int found;
    const char *match;  // the matched text, match_len characters
    int match_len;
    const char *replacement;
    int confined;  // the run is confined to a block
};

struct search_hooks {
    int (*query)(const search_query &q) = nullptr;  // null answers Yes to everything
    void (*progress)(uint32_t row) = nullptr;       // a row being searched, every 1024th row
    void (*refresh)() = nullptr;                    // show a replacement before the next question
    // A Columns block's bytes [*from, *to) on a row, the block being laid out in screen columns;
    // null takes the block marks' own columns on every row.
    void (*column_bytes)(uint32_t row, int *from, int *to) = nullptr;
};

struct search_engine_state {
    search_hooks hooks;
    uint32_t progress_calls = 0;  // rows searched, both directions, for the progress hook
    uint32_t backward_rows = 0;   // backward rows searched since the start, up to 100
    uint32_t matches = 0;         // of the last run
    uint32_t replaced = 0;        // of the last run
    int stop_reason = SEARCH_STOP_NONE;
    uint64_t cost_rows = 0;       // of the last search_cost: rows a replace-all would change
    uint64_t cost_bytes = 0;      // and their length in all before it
    char regex_reason[120] = "";  // why the last regular expression did not compile
    int regex_offset = 0;         // and the character it points at
    uint32_t stop_row = 0;        // the row where a runaway pattern was stopped
};
search_engine_state &search_engine();
void search_engine_reset();
void search_set_hooks(const search_hooks &hooks);

// One run on the current sheet. `replacement` null makes a plain search, which stops at the
// first match with the cursor on its start and `found` on its end; a replacing run goes through
// the whole range unless the user or a refused replacement stops it, and leaves the cursor after
// the last replacement. m1 and m2 are copies of the block's ends, used with SEARCH_CONFINE.
// Direction 1 forwards, -1 backwards. Answers the number of matches; search_engine() tells the
// replacements made and why a run stopped.
uint32_t search_run(const char *pattern, const char *replacement, int cursor, int found, mark m1,
                    mark m2, int direction, int options);

// What replacing every match of the run (without questions) would change, counted and not
// made: search_engine().cost_rows and cost_bytes. The marks are left as they were.
void search_cost(const char *pattern, const char *replacement, int cursor, mark m1, mark m2,
                 int direction, int options);

// The regular-expression run behind search_run and search_cost when the options hold
// SEARCH_REGEX (search/search_regex_run.cc); `dry` only counts what replacing all would change.
uint32_t search_regex_run(const char *pattern, const char *replacement, int cursor, int found,
                          mark m1, mark m2, int direction, int options, int dry);

// The whole-word test of a match [s, e) in a row: no word letter just before s (unless s is the
// window's first column `left`) and none at e (the row's end counts as a non-word character).
int search_word_edges(const unsigned char *row, int row_len, int left, int s, int e);

// Whether a position lies in a block of the mode: Stream from m1 up to (not including) m2,
// Lines the rows from m1's up to (not including) m2's, Columns the rectangle from m1 up to
// (not including) m2's column.
int search_block_contains(mark pos, mark m1, mark m2, int mode);

// The row scan, for the engine and its tests: a prepared pattern and the first match inside a
// window of one row.
struct search_pattern {
    unsigned char text[SEARCH_TEXT_MAX + 1];  // folded to upper case when ignoring case
    int len = 0;
    int ignore_case = 0;
    int whole_words = 0;
    int probe1 = 0, probe2 = 0;  // positions of the two rarest bytes, tried first
};
void search_pattern_make(search_pattern *p, const char *text, int options);
// The first match at or after column `start` whose last character is at or before `right`,
// looking no further left than `left` (the window's first column); -1 when there is none.
int find_forward(const search_pattern &p, const unsigned char *row, int row_len, int left,
                 int start, int right);
// The first match at or before column `start`, going left down to `left`, whose last character
// is at or before `right`; -1 when there is none.
int find_backward(const search_pattern &p, const unsigned char *row, int row_len, int left,
                  int start, int right);

// The search commands on the current view: Search and Replace with their prompts, Next and
// Previous repeating the last of them, one run of the engine with the view's block and the
// user's options, and the status line messages that report it.
#include <chrono>
#include <cstdio>

#include "base/help_context.h"
#include "base/msg.h"
#include "base/settings.h"
#include "dialogs/message.h"
#include "dialogs/prompt.h"
#include "edit/status.h"
#include "edit/view.h"
#include "platform/console.h"
#include "search/search.h"
#include "search/search_regex.h"
#include "text/undo.h"

namespace {

search_state ss;

constexpr int USER_OPTIONS = SEARCH_IGNORE_CASE | SEARCH_WHOLE_WORDS | SEARCH_QUERY | SEARCH_REGEX;
constexpr int PROGRESS_MS = 100;  // the row number of a long search, at most this often

std::chrono::steady_clock::time_point last_progress;

void show_progress(uint32_t row) {
    auto now = std::chrono::steady_clock::now();
    if (now - last_progress < std::chrono::milliseconds(PROGRESS_MS)) return;
    last_progress = now;
    status_progress(row + 1);
    con_flush_lazy();
}

void show_replacement() {
    if (view *v = cur_view()) view_draw_dirty(v);
}

// A column block confines a run to what it highlights: whole characters of its screen columns.
void block_column_bytes(uint32_t row, int *from, int *to) {
    cells_span sp = view_column_span(cur_view(), row);
    *from = sp.byte_from;
    *to = sp.byte_to;
}

// Moves the cursor off the match it stands on before a repeated search. Back from column 0
// it goes to the end of the row above, or a one-character match at column 0 would be found
// again and again; inside a block it stays at column 0.
void step_off(mark *cur, int direction, int confined) {
    if (direction > 0) {
        if (cur->col < MARK_COL_MAX) cur->col = static_cast<int16_t>(cur->col + 1);
    } else if (cur->col > 0) {
        cur->col = static_cast<int16_t>(cur->col - 1);
    } else if (!confined) {
        cur->col = -1;
    }
}

// A replace-all whose old texts would not fit in the undo history is made only when the user
// says so. (With questions the user sees each change as it is made.)
bool undoable(const char *replacement, mark m1, mark m2, int direction, int options) {
    if (options & SEARCH_QUERY) return true;
    search_cost(ss.find_text, replacement, cur_view()->cursor, m1, m2, direction, options);
    const search_engine_state &e = search_engine();
    if (undo_can_keep(cur_sheet(), e.cost_rows, e.cost_bytes)) return true;
    return show_msg(MSG_CHANGE_NOT_UNDOABLE, MSG_YES | MSG_NO | MSG_ESC_CANCEL, nullptr) == MSG_YES;
}

// PCRE2's reason and the character it points at (counted from 1, as the prompt shows them).
void report_bad_pattern(const search_engine_state &e) {
    char text[SEARCH_TEXT_MAX + 160];
    std::snprintf(text, sizeof text, "%s: %s at character %d", ss.find_text, e.regex_reason,
                  e.regex_offset + 1);
    show_msg(MSG_REGEX_INVALID, MSG_SPACE_CONTINUE, text);
}

void report_runaway(const search_engine_state &e) {
    char text[64];
    std::snprintf(text, sizeof text, "Searching stopped on line %u", e.stop_row + 1);
    show_msg(MSG_REGEX_RUNAWAY, MSG_SPACE_CONTINUE, text);
}

// One run on the current view; `step` moves the cursor off the match it stands on first.
int run_search(int kind, int direction, int step) {
    view *v = cur_view();
    if (!v) return 0;
    int options = settings.search_options & USER_OPTIONS;
    mark m1{}, m2{};
    if (v->block_state == block_active) {
        options |= SEARCH_CONFINE | (v->mode & SEARCH_MODE_MASK);
        m1 = *mark_at(v->m1);
        m2 = *mark_at(v->m2);
    }
    int found = mark_new(cur_sheet());
    if (found < 0) return 0;
    mark *cur = cursor_mark();
    const int16_t old_col = cur->col;
    if (step) step_off(cur, direction, options & SEARCH_CONFINE);
    last_progress = std::chrono::steady_clock::now();
    const char *replacement = kind == SEARCH_LAST_REPLACE ? ss.replace_text : nullptr;
    if (replacement && !undoable(replacement, m1, m2, direction, options)) {
        mark_free(found);
        cursor_mark()->col = old_col;
        return 0;
    }
    uint32_t matches =
        search_run(ss.find_text, replacement, v->cursor, found, m1, m2, direction, options);
    mark_free(found);
    const search_engine_state &e = search_engine();
    if (e.stop_reason == SEARCH_STOP_BAD_PATTERN) {
        cursor_mark()->col = old_col;
        search_marks_off();
        report_bad_pattern(e);
        return 0;
    }
    if (e.stop_reason == SEARCH_STOP_RUNAWAY) report_runaway(e);
    // A shown block confines every run, which the messages say, or a search that misses text
    // outside the block would look like a search of the whole file.
    const bool confined = options & SEARCH_CONFINE;
    if (matches == 0) {
        search_marks_off();
        if (e.stop_reason == SEARCH_STOP_RUNAWAY) {
            cursor_mark()->col = old_col;
            return 0;
        }
        cursor_mark()->col = old_col;
        status_message(confined ? "--- Not found in the block ---" : "--- Not found ---");
        return 0;
    }
    search_marks_show(ss.find_text, options);
    if (e.stop_reason == SEARCH_STOP_MEMORY) show_msg0(8, 204, MSG_SPACE_CONTINUE);
    if (kind == SEARCH_LAST_REPLACE && e.replaced > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Replaced %u occurances%s", e.replaced,
                      confined ? " in the block" : "");
        status_message(text);
    } else if (kind == SEARCH_LAST_FIND && confined) {
        status_message("Found in the block");
    }
    return 1;
}

// The prompts explain whole-word matching when that option is on.
int words_on() {
    return settings.search_options & SEARCH_WHOLE_WORDS;
}

// A prompt whose Up and Down walk `history`; an accepted text becomes its newest entry. With
// Use regex on, its help is the pattern syntax (`regex_topic`) rather than the prompt's own.
int ask_with_history(const char *title, char *text, std::vector<std::string> &history, int topic,
                     int16_t regex_topic) {
    std::vector<const char *> texts;
    for (const std::string &t : history) texts.push_back(t.c_str());
    const prompt_history h{texts.data(), static_cast<int>(texts.size())};
    const help_context regex_help = {HELP_SEC_REGEX, regex_topic, HELP_CENTRED, HELP_CENTRED};
    const bool regex_on = settings.search_options & SEARCH_REGEX;
    const help_context *before = regex_on ? help_context_set(&regex_help) : nullptr;
    prompt_set_history(&h);
    int answer = prompt(title, text, SEARCH_TEXT_MAX, edit_replace_first, regex_on ? 0 : topic);
    prompt_set_history(nullptr);
    if (regex_on) help_context_set(before);
    if (!answer) return 0;
    std::erase(history, std::string(text));
    history.insert(history.begin(), text);
    if (history.size() > SEARCH_HISTORY_MAX) history.resize(SEARCH_HISTORY_MAX);
    return 1;
}

int ask_find() {
    return ask_with_history("Find:", ss.find_text, ss.find_history,
                            words_on() ? HELP_PROMPT_FIND_WORDS : HELP_PROMPT_FIND,
                            HELP_REGEX_FIND);
}

int ask_replace() {
    return ask_with_history("Replace:", ss.replace_text, ss.replace_history,
                            words_on() ? HELP_PROMPT_REPLACE_WORDS : HELP_PROMPT_REPLACE,
                            HELP_REGEX_REPLACE);
}

// While a search command runs (its messages, the file's progress) the help key explains
// searching.
struct search_help {
    static constexpr help_context ctx = {HELP_SEC_SEARCH, HELP_SEARCH_DIALOG, HELP_CENTRED,
                                         HELP_CENTRED};
    const help_context *before = help_context_set(&ctx);
    ~search_help() { help_context_set(before); }
};

int repeat(int direction) {
    if (ss.last_kind == SEARCH_LAST_NONE) {
        show_msg0(8, 202, MSG_SPACE_CONTINUE);
        return 0;
    }
    // A repeated search steps off the match under the cursor; a repeated replace starts there.
    return run_search(ss.last_kind, direction, ss.last_kind == SEARCH_LAST_FIND);
}

}  // namespace

search_state &search() {
    return ss;
}

void search_reset() {
    regex_free(ss.marks_regex);
    ss = search_state{};
    search_engine_reset();
    regex_reset();
    search_hooks h;
    h.query = query_replace;
    h.progress = show_progress;
    h.refresh = show_replacement;
    h.column_bytes = block_column_bytes;
    search_set_hooks(h);
}

int search_start() {
    search_help help;
    if (!cur_view() || !ask_find()) return 0;
    ss.last_kind = SEARCH_LAST_FIND;
    return run_search(SEARCH_LAST_FIND, settings.search_direction < 0 ? -1 : 1, 0);
}

int search_replace() {
    search_help help;
    if (!cur_view() || !ask_find() || !ask_replace()) return 0;
    ss.last_kind = SEARCH_LAST_REPLACE;
    return run_search(SEARCH_LAST_REPLACE, settings.search_direction < 0 ? -1 : 1, 0);
}

int search_next() {
    search_help help;
    return repeat(1);
}

int search_prev() {
    search_help help;
    return repeat(-1);
}

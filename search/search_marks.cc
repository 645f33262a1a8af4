// The matches of the current search shown on the screen: every match in the rows a view draws
// takes the found-text colour from the search that found one until the cursor leaves the place
// that search left it, another view becomes current, or Esc is pressed. While nothing is shown
// the view display has no painter and pays nothing.
#include "edit/cursor.h"
#include "edit/view.h"
#include "edit/view_display.h"
#include "edit/view_notify.h"
#include "search/search.h"
#include "search/search_regex.h"

namespace {

int regex_spans(regex *rx, const unsigned char *text, int len, int whole_words, int *spans,
                int max) {
    int n = 0, from = 0;
    while (n < max && from <= len) {
        int s, e;
        if (regex_find(rx, text, len, from, 0, &s, &e) != REGEX_MATCH) break;
        // An empty match has nothing to colour; a stopped pattern just shows no more.
        if (e > s && (!whole_words || search_word_edges(text, len, 0, s, e))) {
            spans[2 * n] = s;
            spans[2 * n + 1] = e;
            n++;
        }
        from = e > s ? e : s + 1;
    }
    return n;
}

int literal_spans(const search_pattern &p, const unsigned char *text, int len, int *spans,
                  int max) {
    int n = 0, from = 0;
    while (n < max && from < len) {
        int s = find_forward(p, text, len, 0, from, len - 1);
        if (s < 0) break;
        spans[2 * n] = s;
        spans[2 * n + 1] = s + p.len;
        n++;
        from = s + p.len;
    }
    return n;
}

void redraw_current() {
    if (view *v = cur_view()) view_dirty_all(v, 0);
}

}  // namespace

int search_marks_in_line(const unsigned char *text, int len, int *spans, int max) {
    search_state &s = search();
    if (!s.marks_on) return 0;
    if (s.marks_regex)
        return regex_spans(s.marks_regex, text, len, s.marks_options & SEARCH_WHOLE_WORDS, spans,
                           max);
    return literal_spans(s.marks_literal, text, len, spans, max);
}

void search_marks_off() {
    search_state &s = search();
    const int was_on = s.marks_on;
    regex_free(s.marks_regex);
    s.marks_regex = nullptr;
    s.marks_on = s.marks_fresh = 0;
    view_set_match_painter(nullptr, 0);
    if (was_on) redraw_current();
}

void search_marks_show(const char *pattern, int options) {
    search_marks_off();
    view *v = cur_view();
    if (!v || !*pattern) return;
    search_state &s = search();
    if (options & SEARCH_REGEX) {
        regex_error err;
        s.marks_regex =
            regex_compile(pattern, options & SEARCH_IGNORE_CASE ? REGEX_IGNORE_CASE : 0, &err);
        if (!s.marks_regex) return;
    } else {
        search_pattern_make(&s.marks_literal, pattern, options);
    }
    s.marks_options = options;
    s.marks_on = s.marks_fresh = 1;
    s.marks_view = cur_view_handle();
    view_set_match_painter(search_marks_in_line, v->sheet_h);
    redraw_current();
}

void search_marks_after_turn(int esc) {
    search_state &s = search();
    if (!s.marks_on) return;
    if (!cur_view()) return search_marks_off();
    const mark *c = cursor_mark();
    if (s.marks_fresh && c) {
        // The place the search left the cursor, once the view has followed it.
        s.marks_fresh = 0;
        s.marks_cursor = *c;
        return;
    }
    if (esc || !c || cur_view_handle() != s.marks_view || c->row != s.marks_cursor.row ||
        c->col != s.marks_cursor.col)
        search_marks_off();
}

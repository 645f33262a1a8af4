// The query box of a replacing run: the match brought into view and painted in the cursor
// colour, a box beside it showing the match and its replacement, and one key for the answer.
#include <algorithm>
#include <cstring>

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "edit/view.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "search/search.h"

namespace {

constexpr int BOX_ROWS = 7;
constexpr int BOX_MIN_WIDTH = 46;
constexpr int BOX_LEFT_OFFSET = 20;  // the box starts this far left of the match
constexpr char QUERY_KEYS[] = "Y-Yes  N-No  O-Once  A-Replace All  ESC-Cancel";
constexpr int QUERY_KEYS_ROW = 5;

// Where the match shows: the cursor's window row and column after the view followed it.
struct match_place {
    int row, col;  // in the view's window
    int screen_row, screen_col;
};

match_place show_match(view *v, const search_query &q) {
    match_place p{};
    mark *cur = mark_at(q.cursor);
    const mark start = *cur;
    *cur = *mark_at(q.found);
    view_follow(&p.row, &p.col);  // the end first, so that the start's column wins
    *cur = start;
    view_follow(&p.row, &p.col);
    view_draw_dirty(v);
    p.screen_row = v->win->rect.top + p.row;
    p.screen_col = v->win->rect.left + p.col;
    return p;
}

// Paints the visible part of the match in one of the view's colours.
void paint_match(view *v, const match_place &p, int len, int role) {
    int room = v->cols - (p.col - 1);
    if (room > 0) win_set_attr(v->win, p.row, p.col, v->colours[role], std::min(len, room));
}

text_window *open_box(const match_place &p, const search_query &q, int repl_len) {
    const int cols = video.cols, rows = video.rows;
    int w = std::max({q.match_len, repl_len, BOX_MIN_WIDTH});
    w = std::min(w, cols - 2);
    int top = p.screen_row + 2;
    if (top + BOX_ROWS > rows) top = p.screen_row - BOX_ROWS;
    top = std::max(top, 0);
    int left = std::clamp(p.screen_col - BOX_LEFT_OFFSET, 0, std::max(cols - w - 2, 0));
    text_window *box = win_new(screen_root, BOX_ROWS, w + 2, top, left);
    uint16_t blank = static_cast<uint16_t>(colour_attr(SLOT_DIALOG, ROLE_A) << 8 | ' ');
    win_fill(box, 0, BOX_ROWS - 1, 0, w + 1, blank);
    win_frame(box, FRAME_SINGLE, colour_attr(SLOT_DIALOG, ROLE_E));
    win_puts(box, 1, 1, "Replace ");
    win_write(box, 2, 1, q.match, std::min(q.match_len, w));
    win_set_attr(box, 2, 1, colour_attr(SLOT_DIALOG, ROLE_D), std::min(q.match_len, w));
    win_puts(box, 3, 1, "with ");
    win_write(box, 4, 1, q.replacement, std::min(repl_len, w));
    win_set_attr(box, 4, 1, colour_attr(SLOT_DIALOG, ROLE_D), std::min(repl_len, w));
    const char *keys = QUERY_KEYS;
    win_write(box, 5, 1, keys, std::min(static_cast<int>(std::strlen(keys)), w));
    win_set_attr(box, 5, 1, colour_attr(SLOT_DIALOG, ROLE_C), w);
    win_show(box);
    return box;
}

// A click on one of the key labels answers as its key: the label's first letter (E for ESC). 0
// for a click elsewhere.
uint16_t clicked_key(const text_window *box) {
    const kbd_mouse_info &m = key_mouse();
    if (m.kind != MOUSE_PRESS || m.button != MOUSE_BTN_LEFT) return 0;
    int c = m.col - box->rect.left - 1, n = static_cast<int>(std::strlen(QUERY_KEYS));
    if (m.row - box->rect.top != QUERY_KEYS_ROW || c < 0 || c >= n || c >= box->cols - 2) return 0;
    // The two blanks between labels belong to none of them.
    auto gap = [](int i) { return QUERY_KEYS[i] == ' ' && QUERY_KEYS[i + 1] == ' '; };
    if (gap(c) || (c > 0 && gap(c - 1))) return 0;
    int start = c;
    while (start >= 2 && !gap(start - 2)) --start;
    if (start == 1) start = 0;
    return QUERY_KEYS[start] == 'E' ? uint16_t{KEY_ESC} : static_cast<uint16_t>(QUERY_KEYS[start]);
}

int read_answer(const text_window *box) {
    for (;;) {
        uint16_t k = get_key();
        if (k == KBD_MOUSE) k = clicked_key(box);
        if (k == KEY_ESC) return QUERY_CANCEL;
        switch (k & 0xFF) {
            case 'Y':
            case 'y':
                return QUERY_YES;
            case 'N':
            case 'n':
                return QUERY_NO;
            case 'O':
            case 'o':
                return QUERY_ONCE;
            case 'A':
            case 'a':
                return QUERY_ALL;
            default:
                break;  // every other key is ignored
        }
    }
}

}  // namespace

int query_replace(const search_query &q) {
    view *v = cur_view();
    if (!v) return QUERY_CANCEL;
    match_place p = show_match(v, q);
    paint_match(v, p, q.match_len, q.confined ? VIEW_COL_BLOCK_CURSOR : VIEW_COL_CURSOR);
    int repl_len = static_cast<int>(strnlen(q.replacement, SEARCH_TEXT_MAX));
    text_window *box = open_box(p, q, repl_len);
    static constexpr help_context QUERY_HELP = {HELP_SEC_QUERY, HELP_TOPIC_FIRST, 10, 10};
    const help_context *before = help_context_set(&QUERY_HELP);
    int answer = read_answer(box);
    help_context_set(before);
    win_hide(box);
    win_destroy(box);
    // The match goes back to the colours the view gives it.
    view_dirty_all(v, 0);
    view_draw_dirty(v);
    return answer;
}

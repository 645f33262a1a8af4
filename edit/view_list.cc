// The view list (F10): a scrolling list of the open views in ring order from the front, each row
// its sheet's name (the end of a long one, where the file's own name is); Enter makes the
// highlighted view current and brings it to the front.
#include <algorithm>
#include <cstring>

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "edit/view.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr int LIST_ROWS_MAX = 15;
constexpr int LIST_COLS = 42;
constexpr int NAME_WIDTH = 40;
constexpr int LIST_POSITION = 6;
constexpr help_context LIST_HELP = {HELP_SEC_BLOCK, HELP_TOPIC_FIRST, 20, 5};

struct view_list {
    text_window *w;
    int count;       // open views
    int shown;       // visible rows
    int top;         // item in the first visible row
    int hl;          // highlighted item
    mem_handle pos;  // the walk's remembered view and its item number
    int pos_item;
};

// The view of item i, walking from the remembered place: prev goes down the list, next up.
mem_handle item_view(view_list &l, int i) {
    while (l.pos_item != i) {
        view *v = view_at(l.pos);
        assert_check(v != nullptr, "cur_view != 0", "view_pic", __LINE__);
        if (!v) return 0;
        l.pos = l.pos_item < i ? v->prev : v->next;
        l.pos_item += l.pos_item < i ? 1 : -1;
    }
    return l.pos;
}

// A name longer than the row shows its end behind "...": the file's name and the folders
// nearest to it tell views apart, the common start of their paths does not.
void write_item(view_list &l, int i) {
    view *v = view_at(item_view(l, i));
    const char *name = v ? sheet_at(v->sheet_h)->name : "";
    size_t n = std::strlen(name);
    if (n <= NAME_WIDTH) {
        win_clear_write(l.w, i - l.top + 1, 1, name, static_cast<int>(n));
        return;
    }
    char row[NAME_WIDTH];
    std::memcpy(row, "...", 3);
    std::memcpy(row + 3, name + n - (NAME_WIDTH - 3), NAME_WIDTH - 3);
    win_clear_write(l.w, i - l.top + 1, 1, row, NAME_WIDTH);
}

void paint_highlight(view_list &l, int role) {
    win_set_attr(l.w, l.hl - l.top + 1, 1, colour_attr(SLOT_MENU, role), NAME_WIDTH);
}

void move_up(view_list &l) {
    if (l.hl == 0) return;
    l.hl--;
    if (l.hl >= l.top) return;
    l.top--;
    win_scroll(l.w, WIN_DOWN, 1);
    write_item(l, l.top);
}

void move_down(view_list &l) {
    if (l.hl >= l.count - 1) return;
    l.hl++;
    if (l.hl < l.top + l.shown) return;
    l.top++;
    win_scroll(l.w, WIN_UP, 1);
    write_item(l, l.top + l.shown - 1);
}

// Highlights item i, showing the rows around it afresh when it lies outside the shown ones.
void move_to(view_list &l, int i) {
    i = std::clamp(i, 0, l.count - 1);
    l.hl = i;
    if (i >= l.top && i < l.top + l.shown) return;
    l.top = i < l.top ? i : i - l.shown + 1;
    for (int r = 0; r < l.shown; r++) write_item(l, l.top + r);
}

// Runs the list; the chosen view, or 0 after Esc.
mem_handle list_run(view_list &l) {
    for (;;) {
        paint_highlight(l, ROLE_B);
        uint16_t key = get_key();
        paint_highlight(l, ROLE_A);
        if (key == KEY_UP) move_up(l);
        if (key == KEY_DOWN) move_down(l);
        if (key == KEY_HOME) move_to(l, 0);
        if (key == KEY_END) move_to(l, l.count - 1);
        if (key == KEY_PGUP) move_to(l, l.hl - (l.shown - 1));
        if (key == KEY_PGDN) move_to(l, l.hl + (l.shown - 1));
        if (key == KEY_ENTER || key == KEY_PAD_ENTER) return item_view(l, l.hl);
        if (key == KEY_ESC) return 0;
    }
}

}  // namespace

int show_files() {
    views_state &vs = views();
    if (!vs.front) return 0;
    view_list l{};
    l.count = vs.open_count;
    l.shown = std::min(l.count, LIST_ROWS_MAX);
    l.pos = vs.front;
    const win_pos &at = win_pos_table[LIST_POSITION];
    l.w = win_new(screen_root, l.shown + 2, LIST_COLS, at.row, at.col);
    win_fill(l.w, 0, l.shown + 1, 0, LIST_COLS - 1,
             static_cast<uint16_t>(0x20 | colour_attr(SLOT_MENU, ROLE_A) << 8));
    win_frame(l.w, FRAME_DOUBLE, colour_attr(SLOT_MENU, ROLE_E));
    for (int i = 0; i < l.shown; i++) write_item(l, i);
    win_show(l.w);
    const help_context *old = help_context_set(&LIST_HELP);
    mem_handle chosen = list_run(l);
    win_destroy(l.w);
    help_context_set(old);
    if (chosen) {
        view_make_current(chosen);
        view_to_front();
    }
    return 0;
}

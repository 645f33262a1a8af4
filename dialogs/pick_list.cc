// Pick lists and the menu bar. Both lay their items out on a grid (one column, or one row) in a
// framed window in the Menu colours; a grid that is larger than the screen shows a window of it
// and scrolls, so the highlighted item is always on the screen.
#include "dialogs/pick_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/help_context.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "platform/keyboard.h"
#include "screen/key_cursor.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr int OPEN_LISTS_MAX = 8;

// One open list or bar: its items on a grid of rows x columns, the part of the grid shown, and
// where the text of an item and its highlight start inside a grid cell.
struct pick_grid {
    char *const *items;
    int count;
    int width;                   // columns per item
    int rows;                    // grid rows
    int columns;                 // grid columns
    int lead;                    // window column of grid column 0's text
    int hl_lead;                 // window column of grid column 0's highlight
    int extra;                   // window columns besides the items
    int position;                // win_pos_table entry
    int shown_rows, shown_cols;  // visible part of the grid
    int first_row, first_col;    // grid cell in the window's top-left item place
    int hl;                      // highlighted item
    bool hot;                    // items are chosen by their hot letters, shown highlighted
    std::vector<int> hot_at;     // per item: index of its hot letter in the text, -1 for none
    text_window *w;
};

struct pick_state {
    menu_state menu;
    pick_grid *open[OPEN_LISTS_MAX];  // the lists now open, bottom first
    int open_count;
    pick_grid *bar;  // the menu bar while it runs
};
pick_state ps;

uint16_t menu_blank() {
    return static_cast<uint16_t>(colour_attr(SLOT_MENU, ROLE_A) << 8 | ' ');
}

// The window's size and place for the present screen: the wanted position, moved up and left
// as far as needed to keep the window inside, and no more items than fit.
void grid_fit(pick_grid &g, int *height, int *wide, int *top, int *left) {
    int srows = std::max<int>(video.rows, 1), scols = std::max<int>(video.cols, 1);
    g.shown_rows = std::clamp(srows - 2, 1, g.rows);
    g.shown_cols = std::clamp((scols - g.extra) / std::max(g.width, 1), 1, g.columns);
    *height = g.shown_rows + 2;
    *wide = g.shown_cols * g.width + g.extra;
    const win_pos &at = win_pos_table[g.position & 15];
    *top = std::max(0, std::min<int>(at.row, srows - *height));
    *left = std::max(0, std::min<int>(at.col, scols - *wide));
}

int item_row(const pick_grid &g, int i) {
    return i % g.rows;
}
int item_col(const pick_grid &g, int i) {
    return i / g.rows;
}

// Scrolls the shown part so the highlight lies in it; answers whether it moved.
bool grid_follow(pick_grid &g) {
    int r = item_row(g, g.hl), c = item_col(g, g.hl);
    int fr = std::clamp(g.first_row, r - g.shown_rows + 1, r);
    int fc = std::clamp(g.first_col, c - g.shown_cols + 1, c);
    bool moved = fr != g.first_row || fc != g.first_col;
    g.first_row = fr;
    g.first_col = fc;
    return moved;
}

int upper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

bool is_alnum(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Every item gets a letter that chooses it. An item keeps its first character unless an earlier
// item starts with the same one; such an item takes the first letter of a later word that no
// other item uses ("Save As" after "Save" gets A), else the first such letter anywhere in its
// label ("Cut" after "Copy" gets U). The label ends at two blanks: what follows is a value
// slot, whose text changes.
void hot_assign(pick_grid &g) {
    g.hot_at.assign(g.count, -1);
    bool taken[256] = {};
    for (int i = 0; i < g.count; i++) {
        int c = upper(static_cast<unsigned char>(g.items[i][0]));
        if (c == 0 || c == ' ' || taken[c]) continue;
        taken[c] = true;
        g.hot_at[i] = 0;
    }
    for (int i = 0; i < g.count; i++) {
        if (g.hot_at[i] >= 0) continue;
        const char *t = g.items[i];
        // The first letter of a later word, else any letter of the label.
        for (int pass = 0; pass < 2 && g.hot_at[i] < 0; pass++) {
            for (int k = 1; t[k] && !(t[k] == ' ' && t[k + 1] == ' '); k++) {
                int c = upper(static_cast<unsigned char>(t[k]));
                if (!is_alnum(c) || taken[c] || (pass == 0 && t[k - 1] != ' ')) continue;
                taken[c] = true;
                g.hot_at[i] = k;
                break;
            }
        }
    }
}

// The hot letter stands out from its item in yellow on the item's background (white where the
// item is yellow already). The highlighted item shows none: its bar is one colour.
uint8_t hot_attr(uint8_t item_attr) {
    uint8_t fg = (item_attr & 0x0F) == 0x0E ? 0x0F : 0x0E;
    return static_cast<uint8_t>((item_attr & 0xF0) | fg);
}

// Paints item i's hot letter, when it is on the screen, in the hot form of `role`.
void hot_paint(pick_grid &g, int i, int role) {
    if (!g.hot || i >= static_cast<int>(g.hot_at.size()) || g.hot_at[i] < 0 ||
        g.hot_at[i] >= g.width)
        return;
    int r = item_row(g, i) - g.first_row, c = item_col(g, i) - g.first_col;
    if (r < 0 || r >= g.shown_rows || c < 0 || c >= g.shown_cols) return;
    win_set_attr(g.w, r + 1, g.lead + c * g.width + g.hot_at[i],
                 hot_attr(colour_attr(SLOT_MENU, role)), 1);
}

void grid_draw_items(pick_grid &g) {
    win_fill(g.w, 1, g.w->rows - 2, 1, g.w->cols - 2, menu_blank());
    for (int r = 0; r < g.shown_rows; r++) {
        for (int c = 0; c < g.shown_cols; c++) {
            int i = (g.first_col + c) * g.rows + g.first_row + r;
            if (i >= g.count) continue;
            int len = std::min<int>(static_cast<int>(std::strlen(g.items[i])), g.width);
            win_write(g.w, r + 1, g.lead + c * g.width, g.items[i], len);
            hot_paint(g, i, ROLE_A);
        }
    }
}

void grid_paint(pick_grid &g, int role) {
    int r = item_row(g, g.hl) - g.first_row, c = item_col(g, g.hl) - g.first_col;
    win_set_attr(g.w, r + 1, g.hl_lead + c * g.width, colour_attr(SLOT_MENU, role), g.width);
    // The highlight bar is one colour; the hot letter shows again when the bar moves on.
    if (role != ROLE_B) hot_paint(g, g.hl, role);
}

void grid_open(pick_grid &g) {
    int height, wide, top, left;
    grid_fit(g, &height, &wide, &top, &left);
    g.first_row = g.first_col = 0;
    grid_follow(g);
    g.w = win_new(screen_root, height, wide, top, left);
    win_fill(g.w, 0, height - 1, 0, wide - 1, menu_blank());
    win_frame(g.w, FRAME_SINGLE, colour_attr(SLOT_MENU, ROLE_E));
    grid_draw_items(g);
    win_show(g.w);
    if (ps.open_count < OPEN_LISTS_MAX) ps.open[ps.open_count++] = &g;
}

void grid_close(pick_grid &g) {
    for (int i = 0; i < ps.open_count; i++) {
        if (ps.open[i] != &g) continue;
        std::copy(ps.open + i + 1, ps.open + ps.open_count, ps.open + i);
        ps.open_count--;
        break;
    }
    win_hide(g.w);
    win_destroy(g.w);
    g.w = nullptr;
}

// Lays an open list out again for a new screen size, keeping its place in the stack.
void grid_refit(pick_grid &g) {
    int height, wide, top, left;
    grid_fit(g, &height, &wide, &top, &left);
    // Rebuild the cells at the new size: resize, move, then fill and frame afresh.
    if (height != g.w->rows)
        win_resize_by(g.w, height > g.w->rows ? 1 : 0, std::abs(height - g.w->rows), menu_blank());
    if (wide != g.w->cols)
        win_resize_by(g.w, wide > g.w->cols ? 3 : 2, std::abs(wide - g.w->cols), menu_blank());
    if (top != g.w->rect.top)
        win_move(g.w, top > g.w->rect.top ? WIN_DOWN : WIN_UP, std::abs(top - g.w->rect.top));
    if (left != g.w->rect.left)
        win_move(g.w, left > g.w->rect.left ? WIN_RIGHT : WIN_LEFT,
                 std::abs(left - g.w->rect.left));
    g.first_row = g.first_col = 0;
    grid_follow(g);
    win_fill(g.w, 0, height - 1, 0, wide - 1, menu_blank());
    win_frame(g.w, FRAME_SINGLE, colour_attr(SLOT_MENU, ROLE_E));
    grid_draw_items(g);
}

// Moves the highlight to item i, scrolling the shown part when it leaves it.
void grid_highlight(pick_grid &g, int i) {
    g.hl = i;
    if (grid_follow(g)) grid_draw_items(g);
}

// The item whose hot letter is the key's; -1 when none.
int hot_item(const pick_grid &g, uint16_t key) {
    int c = upper(key & 0xFF);
    if (c == 0) return -1;
    for (int i = 0; i < g.count; i++)
        if (g.hot_at[i] >= 0 && upper(static_cast<unsigned char>(g.items[i][g.hot_at[i]])) == c)
            return i;
    return -1;
}

pick_grid grid_make(char *const *items, int count, int16_t sel, uint16_t flags, int width,
                    bool one_row) {
    pick_grid g{};
    g.items = items;
    g.count = count;
    g.width = std::max(width, 1);
    g.columns = one_row ? count : 1;
    g.rows = (count + g.columns - 1) / g.columns;
    g.lead = g.hl_lead = 1;
    g.extra = 2;
    g.position = flags & PICK_POSITION_MASK;
    g.hl = std::clamp<int>(sel, 0, count - 1);
    g.hot = flags & pick_hotkeys;
    hot_assign(g);
    return g;
}

// One key of a list in one column: moves the highlight; 1 when the key was a movement key.
int column_move(pick_grid &g, uint16_t key) {
    bool free_sides = ps.menu.cascade == 0;
    if (key == KEY_UP || (free_sides && key == KEY_LEFT))
        grid_highlight(g, g.hl == 0 ? g.count - 1 : g.hl - 1);
    else if (key == KEY_DOWN || (free_sides && key == KEY_RIGHT))
        grid_highlight(g, g.hl == g.count - 1 ? 0 : g.hl + 1);
    else if (key == KEY_HOME || key == KEY_PGUP)
        grid_highlight(g, 0);
    else if (key == KEY_END || key == KEY_PGDN)
        grid_highlight(g, g.count - 1);
    else
        return 0;
    return 1;
}

// The same for a list in one row; PgUp and PgDn keep the highlight.
int row_move(pick_grid &g, uint16_t key) {
    if (key == KEY_LEFT || key == KEY_UP)
        grid_highlight(g, g.hl == 0 ? g.count - 1 : g.hl - 1);
    else if (key == KEY_RIGHT || key == KEY_DOWN)
        grid_highlight(g, g.hl == g.count - 1 ? 0 : g.hl + 1);
    else if (key == KEY_HOME)
        grid_highlight(g, 0);
    else if (key == KEY_END)
        grid_highlight(g, g.count - 1);
    else
        return key == KEY_PGUP || key == KEY_PGDN;
    return 1;
}

// Answers the list's result for one key, or -2 to read on.
int list_key(pick_grid &g, uint16_t key, uint16_t flags) {
    if (key == KEY_ESC) {
        ps.menu.cascade = 0;
        ps.menu.step = MENU_STEP_NONE;
        return -1;
    }
    if (key == KEY_ENTER || key == KEY_PAD_ENTER) return g.hl;
    bool one_row = flags & pick_one_row;
    // Under the bar, Left and Right of a column list step to the neighbouring pull-down.
    if (!one_row && ps.menu.cascade == 1 && (key == KEY_LEFT || key == KEY_RIGHT)) {
        ps.menu.step = key == KEY_LEFT ? MENU_STEP_LEFT : MENU_STEP_RIGHT;
        return -1;
    }
    if (one_row ? row_move(g, key) : column_move(g, key)) return -2;
    if (flags & pick_hotkeys) {
        int i = hot_item(g, key);
        if (i >= 0) return i;
    }
    return -2;
}

// ---- The mouse ----
// A click on an item chooses it (on the bar: opens it), a click outside the list closes it as
// Esc does, except that under the bar a click on another bar item opens that pull-down; the
// wheel moves the highlight three items. The frame and releases do nothing.

constexpr int WHEEL_ITEMS = 3;

bool grid_covers(const pick_grid &g, int row, int col) {
    const win_rect &r = g.w->rect;
    return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

// The item shown at screen cell (row, col), or -1.
int grid_item_at(const pick_grid &g, int row, int col) {
    if (!g.w || !grid_covers(g, row, col)) return -1;
    int wr = row - g.w->rect.top - 1, wc = col - g.w->rect.left - g.hl_lead;
    if (wr < 0 || wr >= g.shown_rows || wc < 0) return -1;
    int gc = wc / g.width;
    if (gc >= g.shown_cols) return -1;
    int i = (g.first_col + gc) * g.rows + g.first_row + wr;
    return i < g.count ? i : -1;
}

// A mouse event in a list: the list's result, or -2 to read on.
int list_mouse(pick_grid &g, uint16_t flags) {
    const kbd_mouse_info &m = key_mouse();
    if (m.kind == MOUSE_WHEEL) {
        int by = m.button == MOUSE_WHEEL_UP     ? -WHEEL_ITEMS
                 : m.button == MOUSE_WHEEL_DOWN ? WHEEL_ITEMS
                                                : 0;
        if (by) grid_highlight(g, std::clamp(g.hl + by, 0, g.count - 1));
        return -2;
    }
    if (m.kind != MOUSE_PRESS || m.button != MOUSE_BTN_LEFT) return -2;
    int i = grid_item_at(g, m.row, m.col);
    if (i >= 0) {
        grid_highlight(g, i);
        return i;
    }
    if (grid_covers(g, m.row, m.col)) return -2;
    if (ps.menu.cascade == 1 && ps.bar && ps.bar != &g) {
        int b = grid_item_at(*ps.bar, m.row, m.col);
        if (b >= 0) {
            ps.menu.step = MENU_STEP_JUMP;
            ps.menu.jump = static_cast<int16_t>(b);
            return -1;
        }
    }
    return list_key(g, KEY_ESC, flags);
}

// The bar's key for a mouse event: Enter on the clicked item (highlighted first), Esc for a
// click anywhere else, 0 for nothing.
uint16_t bar_mouse_key(pick_grid &g) {
    const kbd_mouse_info &m = key_mouse();
    if (m.kind != MOUSE_PRESS || m.button != MOUSE_BTN_LEFT) return 0;
    int i = grid_item_at(g, m.row, m.col);
    if (i >= 0) {
        grid_highlight(g, i);
        return KEY_ENTER;
    }
    return grid_covers(g, m.row, m.col) ? 0 : KEY_ESC;
}

}  // namespace

menu_state &menus() {
    return ps.menu;
}

void menu_reset() {
    ps = pick_state{};
}

int pick_list(char *const *items, int count, int16_t *selection, uint16_t flags, int width) {
    if (count <= 0) return -1;
    pick_grid g = grid_make(items, count, *selection, flags, width, flags & pick_one_row);
    help_context copy{};
    const help_context *before = nullptr;
    bool item_help = flags & pick_item_help;
    if (item_help) {
        before = help_context_set(&copy);
        if (before) copy = *before;
    }
    grid_open(g);
    int result = -2;
    while (result == -2) {
        grid_paint(g, ROLE_B);
        if (item_help) {
            copy.topic = static_cast<int16_t>((before ? before->topic : 0) + g.hl);
            help_context_set(&copy);
        }
        uint16_t key = get_typed_key();
        if (g.w) grid_paint(g, ROLE_A);
        result = key == KBD_MOUSE ? list_mouse(g, flags) : list_key(g, key, flags);
    }
    *selection = static_cast<int16_t>(g.hl);
    grid_close(g);
    if (item_help) help_context_set(before);
    return result;
}

int menu_bar(char *const *items, int count, int16_t *selection, uint16_t flags, int width,
             menu_pulldown_fn pulldown) {
    if (count <= 0) return 0;
    pick_grid g = grid_make(items, count, *selection, flags, width, true);
    g.lead = 2;
    g.extra = 3;
    grid_open(g);
    pick_grid *outer_bar = ps.bar;
    ps.bar = &g;
    int last = 0, result = 0;
    for (;;) {
        grid_paint(g, ROLE_B);
        uint16_t key;
        if (ps.menu.cascade == 1 && (ps.menu.step != MENU_STEP_NONE || last != MENU_CLOSE)) {
            // Re-open a pull-down: the neighbour the last one stepped to, or the same again.
            ps.menu.step = MENU_STEP_NONE;
            key = KEY_ENTER;
        } else {
            key = get_typed_key();
            if (key == KBD_MOUSE) key = bar_mouse_key(g);
        }
        grid_paint(g, ROLE_A);
        if (key == KEY_ESC) {
            result = 0;
            ps.menu.cascade = 0;
            break;
        }
        if (key == KEY_ENTER || key == KEY_PAD_ENTER) {
            ps.menu.cascade = 1;
            result = g.hl;
            int r = pulldown(g.hl);
            if (r != MENU_NO_RESULT) last = r;
            if (r == MENU_QUIT) {
                ps.menu.cascade = 0;
                result = -1;
            }
            if (last == MENU_CLOSE || ps.menu.cascade == 0) {
                ps.menu.cascade = 0;
                break;
            }
            if (ps.menu.step == MENU_STEP_LEFT)
                grid_highlight(g, g.hl == 0 ? count - 1 : g.hl - 1);
            else if (ps.menu.step == MENU_STEP_RIGHT)
                grid_highlight(g, g.hl == count - 1 ? 0 : g.hl + 1);
            else if (ps.menu.step == MENU_STEP_JUMP)
                grid_highlight(g, std::clamp<int>(ps.menu.jump, 0, count - 1));
            continue;
        }
        if (key == KEY_LEFT)
            grid_highlight(g, g.hl == 0 ? count - 1 : g.hl - 1);
        else if (key == KEY_RIGHT)
            grid_highlight(g, g.hl == count - 1 ? 0 : g.hl + 1);
        else if (flags & pick_hotkeys) {
            int i = hot_item(g, key);
            if (i >= 0) grid_highlight(g, i);
        }
    }
    *selection = static_cast<int16_t>(g.hl);
    ps.bar = outer_bar;
    grid_close(g);
    return result == -1 ? -1 : 0;
}

void pick_fit_screen() {
    for (int i = 0; i < ps.open_count; i++) grid_refit(*ps.open[i]);
}

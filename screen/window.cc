// The window tree: construction and release, the stacking list of each parent, coverage maps,
// and composing a window's cells into its parent's cells up to the logical video buffer.
// Every copy is clipped to both buffers, so no window position or size can write outside one.
#include "screen/window.h"

#include <algorithm>
#include <cstring>

#include "screen/screen.h"
#include "screen/window_internal.h"

window *screen_root = nullptr;

namespace {

// The window layer's process-wide state: the root window over the logical video buffer. At the
// program's end the root's list is dropped without a look at its windows: a window still linked
// then belongs to a frame that never returned, and its memory may be anything by now.
struct window_layer {
    window root;
    ~window_layer() { root.first_child = nullptr; }
};
window_layer layer;

constexpr int coord_limit = 30000;

int clamp_coord(int v) {
    return std::clamp(v, -coord_limit, coord_limit);
}

// Takes every child off w's list without painting: used when w itself goes away, so no child
// keeps a pointer to a parent that no longer exists.
void orphan_children(window *w) {
    window *c = w->first_child;
    while (c) {
        window *below = c->next;
        delete[] c->covered_map;
        c->covered_map = nullptr;
        c->flags &= ~(win_shown | win_visible);
        c->parent = nullptr;
        c->next = nullptr;
        c = below;
    }
    w->first_child = nullptr;
}

void win_release(window *w) {
    win_hide(w);
    orphan_children(w);
    delete[] w->covered_map;
    w->covered_map = nullptr;
    if (w->owns_cells) delete[] w->cells;
    w->cells = nullptr;
    w->owns_cells = 0;
}

// Removes w from its parent's list; answers 0 when it was not there.
int unlink_child(window *w) {
    window **link = &w->parent->first_child;
    while (*link && *link != w) link = &(*link)->next;
    if (!*link) return 0;
    *link = w->next;
    return 1;
}

bool map_bit(const uint16_t *row, int c) {
    return (row[c >> 4] >> (c & 15)) & 1;
}

// Copies w's cells of one row (x0..x1, parent coordinates) to the parent, skipping covered ones.
void paint_row(window *w, int y, int x0, int x1) {
    window *p = w->parent;
    const con_cell *src = w->cells + (y - w->rect.top) * w->cols + (x0 - w->rect.left);
    con_cell *dst = p->cells + (y - p->clip.top) * p->cols + (x0 - p->clip.left);
    const uint16_t *map = w->covered_map + (y - w->rect.top) * w->map_words;
    if (!(map[0] & 1)) {
        std::memcpy(dst, src, (x1 - x0 + 1) * sizeof(con_cell));
        return;
    }
    for (int x = x0; x <= x1; x++)
        if (!map_bit(map, x - w->rect.left + 1)) dst[x - x0] = src[x - x0];
}

// r (parent coordinates) clipped to the parent's clip and to its cell buffer.
win_rect clip_to_parent(const window *p, win_rect r) {
    r = rect_and(r, p->clip);
    win_rect buf = rect_shift(win_local_rect(p), p->clip.left, p->clip.top);
    return rect_and(r, buf);
}

// Passes a change of w's parent over r (parent coordinates) on towards the screen.
void propagate(window *p, win_rect r) {
    if (p->flags & win_root) {
        int sc = p->cols;
        screen_show(2 * (r.top * sc + r.left), 2 * ((r.bottom - r.top + 1) * sc - r.left));
        return;
    }
    win_paint(p, rect_shift(r, p->rect.left, p->rect.top));
}

}  // namespace

window::~window() {
    win_release(this);
}

win_rect rect_make(int left, int top, int right, int bottom) {
    return {(int16_t)clamp_coord(left), (int16_t)clamp_coord(top), (int16_t)clamp_coord(right),
            (int16_t)clamp_coord(bottom)};
}

win_rect rect_and(win_rect a, win_rect b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

win_rect rect_shift(win_rect r, int dx, int dy) {
    return rect_make(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

bool paints_through(const window *w) {
    return (w->flags & (win_shown | win_visible)) == (win_shown | win_visible);
}

win_rect win_local_rect(const window *w) {
    return rect_make(0, 0, w->cols - 1, w->rows - 1);
}

void cov_mark(window *v, win_rect a) {
    if (!v->covered_map) return;
    win_rect b = rect_and(a, v->rect);
    if (rect_empty(b)) return;
    for (int y = b.top; y <= b.bottom; y++) {
        uint16_t *row = v->covered_map + (y - v->rect.top) * v->map_words;
        row[0] |= 1;
        for (int c = b.left - v->rect.left + 1; c <= b.right - v->rect.left + 1; c++)
            row[c >> 4] |= (uint16_t)(1u << (c & 15));
    }
}

void cov_clear(window *v, win_rect a) {
    if (!v->covered_map) return;
    win_rect b = rect_and(a, v->rect);
    if (rect_empty(b)) return;
    for (int y = b.top; y <= b.bottom; y++) {
        uint16_t *row = v->covered_map + (y - v->rect.top) * v->map_words;
        for (int c = b.left - v->rect.left + 1; c <= b.right - v->rect.left + 1; c++)
            row[c >> 4] &= (uint16_t) ~(1u << (c & 15));
        // The row flag stays only while some column bit of the row is still set.
        if (row[0] == 1 && std::all_of(row + 1, row + v->map_words, [](uint16_t x) { return !x; }))
            row[0] = 0;
    }
}

void cov_rebuild(window *v, win_rect a) {
    if (!v->parent) return;
    for (window *u = v->parent->first_child; u && u != v; u = u->next) {
        win_rect b = rect_and(u->rect, a);
        if (!rect_empty(b)) cov_mark(v, b);
    }
}

void cov_mark_list(window *from, window *stop, win_rect a) {
    for (window *u = from; u && u != stop; u = u->next) cov_mark(u, a);
}

void win_blank(window *w, win_rect a, win_rect map_rect) {
    window *p = w->parent;
    if (!(w->flags & win_shown) || !p) return;
    win_rect r = clip_to_parent(p, a);
    if (rect_empty(r)) return;
    for (int y = r.top; y <= r.bottom; y++) {
        con_cell *dst = p->cells + (y - p->clip.top) * p->cols + (r.left - p->clip.left);
        bool in_map = w->covered_map && y >= map_rect.top && y <= map_rect.bottom;
        const uint16_t *map = in_map ? w->covered_map + (y - map_rect.top) * w->map_words : nullptr;
        for (int x = r.left; x <= r.right; x++) {
            bool mapped = map && x >= map_rect.left && x <= map_rect.right;
            if (!mapped || !map_bit(map, x - map_rect.left + 1)) dst[x - r.left] = p->bg_cell;
        }
    }
    propagate(p, r);
}

void win_uncover(win_rect a, window *from) {
    for (window *v = from; v; v = v->next) {
        win_rect b = rect_and(a, v->rect);
        if (rect_empty(b)) continue;
        cov_clear(v, b);
        cov_rebuild(v, b);
        win_paint(v, b);
    }
}

void win_paint(window *w, win_rect rect) {
    window *p = w->parent;
    if (!(w->flags & win_shown) || !p || !w->covered_map) return;
    win_rect r = rect_and(rect, w->rect);
    if (rect_empty(r)) return;
    r = clip_to_parent(p, r);
    if (rect_empty(r)) return;
    for (int y = r.top; y <= r.bottom; y++) paint_row(w, y, r.left, r.right);
    propagate(p, r);
}

void win_paint_local(window *w, win_rect r) {
    win_paint(w, rect_shift(r, w->rect.left, w->rect.top));
}

void win_init(text_window *w, window *parent, int rows, int cols, int top, int left) {
    if (w->cells || w->covered_map || w->first_child) win_release(w);
    rows = std::clamp(rows, 0, coord_limit);
    cols = std::clamp(cols, 0, coord_limit);
    w->rect = rect_make(left, top, left + cols - 1, top + rows - 1);
    w->rows = (int16_t)rows;
    w->cols = (int16_t)cols;
    w->clip = win_local_rect(w);
    w->flags &= win_dynamic;
    w->map_words = (int16_t)((cols + 16) / 16);
    w->margin_top = w->margin_bottom = w->margin_left = w->margin_right = 1;
    w->cells = new con_cell[(size_t)rows * cols]();
    w->owns_cells = 1;
    w->parent = parent;
    w->next = w->first_child = nullptr;
    w->bg_cell = 0x0020;
    w->fill_cell = 0;
    w->cur_attr = 0;
    w->text_rows = rows;
    w->text_cols = cols;
}

text_window *win_new(window *parent, int rows, int cols, int top, int left) {
    text_window *w = new text_window;
    w->flags = win_dynamic;
    win_init(w, parent, rows, cols, top, left);
    return w;
}

void win_destroy(window *w) {
    if (!w) return;
    if (w->flags & win_dynamic)
        delete w;
    else
        win_release(w);
}

void win_show(window *w) {
    window *p = w->parent;
    if (!p || p->first_child == w) return;
    window *stop = nullptr;
    if (w->flags & win_shown) {
        if (!unlink_child(w)) return;
        stop = w->next;
    } else {
        w->flags |= win_shown | win_visible;
        delete[] w->covered_map;
        w->covered_map = new uint16_t[(size_t)w->rows * w->map_words];
    }
    std::fill_n(w->covered_map, (size_t)w->rows * w->map_words, 0);
    win_paint(w, w->rect);
    cov_mark_list(p->first_child, stop, w->rect);
    w->next = p->first_child;
    p->first_child = w;
}

void win_hide(window *w) {
    window *p = w->parent;
    if (!(w->flags & win_shown) || !p) return;
    if (!unlink_child(w)) {
        // Its parent's list was dropped (win_root_forget): nothing of it shows, and its
        // neighbours are not to be trusted.
        delete[] w->covered_map;
        w->covered_map = nullptr;
        w->flags &= ~(win_shown | win_visible);
        w->next = nullptr;
        return;
    }
    window *below = w->next;
    win_blank(w, w->rect, w->rect);
    delete[] w->covered_map;
    w->covered_map = nullptr;
    w->flags &= ~(win_shown | win_visible);
    w->next = nullptr;
    win_uncover(w->rect, below);
}

void win_root_build(con_cell *lvb, int rows, int cols, con_cell bg_cell) {
    window *r = &layer.root;
    if (screen_root != r) {
        orphan_children(r);
        r->next = r->parent = nullptr;
    }
    r->rows = (int16_t)rows;
    r->cols = (int16_t)cols;
    r->rect = rect_make(0, 0, cols - 1, rows - 1);
    r->clip = r->rect;
    r->map_words = (int16_t)((cols + 16) / 16);
    r->flags = win_root;
    r->owns_cells = 0;
    r->cells = lvb;
    r->bg_cell = bg_cell;
    screen_root = r;
}

void win_root_forget() {
    layer.root.first_child = nullptr;
}

void win_root_release() {
    window *r = &layer.root;
    orphan_children(r);
    r->cells = nullptr;
    r->rows = r->cols = 0;
    r->rect = r->clip = rect_make(0, 0, -1, -1);
    screen_root = nullptr;
}

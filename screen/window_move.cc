// Moving, resizing and scrolling windows. A move or resize repaints only what changed: the strip
// a window leaves is blanked and uncovered below it, the strip it newly covers is marked in the
// windows below. Windows may go partly or wholly off their parent; painting clips them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen/window.h"
#include "screen/window_internal.h"

namespace {

// Moves, resizes and scrolls a window while keeping the parent's picture and the coverage maps of
// the windows around it correct. A move or resize first finds the strip that changes (strips_for,
// resize_strip). It blanks what the window leaves and has the windows below repaint it, marks what
// it newly covers in those windows, and rebuilds the window's own map from the windows above. A
// window that does not paint through only has its geometry changed. Scrolling copies cells inside
// one window through win_copy_rect, and coord_limit bounds moved edges and new sizes so rectangles
// fit int16_t.
constexpr int coord_limit = 30000;

// Strips of a move by d along one axis: the one the window leaves and the one it newly covers.
struct move_strips {
    // Parent coordinates, inside the old rectangle: blanked, then repainted from the windows
    // below.
    win_rect vacated;
    // Parent coordinates, inside the new rectangle: marked as covered in the windows below.
    win_rect covered;
};

// k + 1 is the strip's depth: the distance moved, but never more than the window, so a far move
// vacates all of o and covers all of n. Moving 10 rows at top 5 down by 3 gives k = 2, vacated
// rows 5-7 and covered rows 15-17 of the new 8-17; with d = 0, k is -1 and both strips are empty.
move_strips strips_for(win_rect o, win_rect n, int d, bool vertical, int size) {
    int k = std::min(std::abs(d), size) - 1;
    if (vertical) {
        if (d > 0)
            return {rect_make(o.left, o.top, o.right, o.top + k),
                    rect_make(n.left, n.bottom - k, n.right, n.bottom)};
        return {rect_make(o.left, o.bottom - k, o.right, o.bottom),
                rect_make(n.left, n.top, n.right, n.top + k)};
    }
    if (d > 0)
        return {rect_make(o.left, o.top, o.left + k, o.bottom),
                rect_make(n.right - k, n.top, n.right, n.bottom)};
    return {rect_make(o.right - k, o.top, o.right, o.bottom),
            rect_make(n.left, n.top, n.left + k, n.bottom)};
}

// The new map starts zeroed, so new rows and columns are uncovered, and the overlapping words of
// each old row are copied in. A column change recomputes the words per row: 20 columns need (20 +
// 16) / 16 = 2 words, bit 0 plus 20 column bits.
uint16_t *resized_map(const window *w, bool by_rows, int new_size, int *new_words) {
    int words = by_rows ? w->map_words : (new_size + 16) / 16;
    int rows = by_rows ? new_size : w->rows;
    *new_words = words;
    uint16_t *map = new uint16_t[(size_t)rows * words]();
    int copy_rows = std::min<int>(rows, w->rows);
    int copy_words = std::min<int>(words, w->map_words);
    for (int y = 0; y < copy_rows; y++)
        std::memcpy(map + y * words, w->covered_map + y * w->map_words, copy_words * 2);
    return map;
}

// The cells that still fit are copied; the rest stay 0 until show_grown fills or paints them.
con_cell *resized_cells(const window *w, bool by_rows, int new_size) {
    int rows = by_rows ? new_size : w->rows;
    int cols = by_rows ? w->cols : new_size;
    con_cell *cells = new con_cell[(size_t)rows * cols]();
    int copy_rows = std::min<int>(rows, w->rows);
    int copy_cols = std::min<int>(cols, w->cols);
    for (int y = 0; y < copy_rows; y++)
        std::memcpy(cells + y * cols, w->cells + y * w->cols, copy_cols * sizeof(con_cell));
    return cells;
}

// The part of the larger of the old and new rectangle that the smaller lacks.
win_rect resize_strip(const window *w, bool by_rows, int new_size) {
    win_rect r = w->rect;
    if (by_rows) {
        // Rows 2-11 shrunk to 7 give new_bottom 8 and the strip 9-11; grown to 12 they give
        // new_bottom 13 and the strip 12-13.
        int new_bottom = r.top + new_size - 1;
        return new_size > w->rows ? rect_make(r.left, r.bottom + 1, r.right, new_bottom)
                                  : rect_make(r.left, new_bottom + 1, r.right, r.bottom);
    }
    int new_right = r.left + new_size - 1;
    return new_size > w->cols ? rect_make(r.right + 1, r.top, new_right, r.bottom)
                              : rect_make(new_right + 1, r.top, r.right, r.bottom);
}

// The clip moves by the same delta as the far edge, so it keeps its distance from it. The old
// buffer is deleted only when the window owned it, and from here on the window owns its cells.
void set_size(window *w, bool by_rows, int new_size, con_cell *cells) {
    if (by_rows) {
        w->clip.bottom = (int16_t)(w->clip.bottom + new_size - w->rows);
        w->rows = (int16_t)new_size;
        w->rect.bottom = (int16_t)(w->rect.top + new_size - 1);
    } else {
        w->clip.right = (int16_t)(w->clip.right + new_size - w->cols);
        w->cols = (int16_t)new_size;
        w->rect.right = (int16_t)(w->rect.left + new_size - 1);
    }
    if (w->owns_cells) delete[] w->cells;
    w->cells = cells;
    w->owns_cells = 1;
}

// New cells of a grown window: filled when a fill cell is given, else shown as they are.
void show_grown(window *w, bool by_rows, int old_size, con_cell fill) {
    int top = by_rows ? old_size : 0;
    // A column growth starts at the old last column (never below 0), so that column is refilled or
    // repainted as well.
    int left = by_rows ? 0 : std::max(old_size - 1, 0);
    if (fill)
        win_fill(w, top, w->rows - 1, left, w->cols - 1, fill);
    else if (paints_through(w))
        win_paint_local(w, rect_make(left, top, w->cols - 1, w->rows - 1));
}

}  // namespace

void win_move(window *w, int dir, int n) {
    if (dir < WIN_UP || dir > WIN_RIGHT) return;
    bool vertical = dir == WIN_UP || dir == WIN_DOWN;
    win_rect o = w->rect;
    int d = (dir == WIN_UP || dir == WIN_LEFT) ? -n : n;
    // This clamp keeps the moved edges within plus or minus coord_limit: a bottom at 29990 moved
    // down 20 goes only 10.
    d = vertical ? std::clamp(d, -coord_limit - o.top, coord_limit - o.bottom)
                 : std::clamp(d, -coord_limit - o.left, coord_limit - o.right);
    win_rect nr = vertical ? rect_shift(o, 0, d) : rect_shift(o, d, 0);
    // A hidden or invisible window has nothing on the screen to repair, so only its rectangle
    // moves.
    if (!paints_through(w)) {
        w->rect = nr;
        return;
    }
    move_strips s = strips_for(o, nr, d, vertical, vertical ? w->rows : w->cols);
    // This must run before the rectangle and map change, since it skips cells covered above w by
    // reading the old map laid over o.
    win_blank(w, s.vacated, o);
    w->rect = nr;
    // The windows below repaint the vacated strip and then learn the newly covered one. w's map is
    // cleared and rebuilt for the new place before w paints all of it.
    win_uncover(s.vacated, w->next);
    cov_mark_list(w->next, nullptr, s.covered);
    std::fill_n(w->covered_map, (size_t)w->rows * w->map_words, 0);
    cov_rebuild(w, nr);
    win_paint(w, nr);
}

void win_resize(window *w, int kind, int new_size, con_cell fill) {
    // Kinds other than 1 and 2 and sizes outside 0..coord_limit are ignored.
    if ((kind != 1 && kind != 2) || new_size < 0 || new_size > coord_limit) return;
    bool by_rows = kind == 1;
    int old_size = by_rows ? w->rows : w->cols;
    if (new_size == old_size) return;
    bool growing = new_size > old_size;
    int words = w->map_words;
    uint16_t *map = w->covered_map ? resized_map(w, by_rows, new_size, &words) : nullptr;
    con_cell *cells = resized_cells(w, by_rows, new_size);
    // The strip is taken from the old rectangle, so it must be computed before set_size.
    win_rect s = resize_strip(w, by_rows, new_size);
    bool live = paints_through(w);
    // A shrinking window blanks the strip it gives up while its old map and rectangle still
    // describe it.
    if (live && !growing) win_blank(w, s, w->rect);
    set_size(w, by_rows, new_size, cells);
    // This keeps map_words in step with the columns even for a window without a map.
    if (!by_rows) w->map_words = (int16_t)((new_size + 16) / 16);
    if (map) {
        delete[] w->covered_map;
        w->covered_map = map;
        w->map_words = (int16_t)words;
    }
    if (live && growing) {
        // When the window grows, the new strip learns which of its cells the windows above cover,
        // and the windows below learn that w now covers it. When it shrinks, the windows below
        // repaint the strip.
        cov_rebuild(w, s);
        cov_mark_list(w->next, nullptr, s);
    } else if (live) {
        win_uncover(s, w->next);
    }
    if (growing) show_grown(w, by_rows, old_size, fill);
}

void win_resize_by(text_window *w, int how, int delta, con_cell fill) {
    if (how < 0 || how > 3) return;
    bool by_rows = how < 2;
    int sign = (how & 1) ? 1 : -1;
    int old_size = by_rows ? w->rows : w->cols;
    // A refused resize changes nothing, so the text area follows the actual change. With 10 rows,
    // shrinking by 3 lowers text_rows by 3, while shrinking by 12 leaves it as it was.
    win_resize(w, by_rows ? 1 : 2, old_size + sign * delta, fill);
    int changed = (by_rows ? w->rows : w->cols) - old_size;
    if (by_rows)
        w->text_rows += changed;
    else
        w->text_cols += changed;
}

// The moved block starts at the margins, and the direction offsets the source (up, left) or the
// destination (down, right) by n, clamped to the window. With 10 rows, margins of 1 and a scroll
// up by 1: source row 2, destination row 1, height 8, and rows 2-8 move to 1-7 while row 8 keeps
// its old cells.
void win_scroll(window *w, int dir, int n) {
    int src_row = w->margin_top, dst_row = w->margin_top;
    int src_col = w->margin_left, dst_col = w->margin_left;
    switch (dir) {
        case WIN_UP:
            src_row = std::min(src_row + n, (int)w->rows);
            break;
        case WIN_DOWN:
            dst_row = std::min(dst_row + n, (int)w->rows);
            break;
        case WIN_LEFT:
            src_col = std::min(src_col + n, (int)w->cols);
            break;
        case WIN_RIGHT:
            dst_col = std::min(dst_col + n, (int)w->cols);
            break;
        default:
            return;
    }
    int height = w->rows - w->margin_bottom - std::min(src_row, dst_row);
    int width = w->cols - w->margin_right - std::min(src_col, dst_col);
    win_copy_rect(w, dst_row, dst_col, height, width, w, src_row, src_col);
}

// The counts are the rectangles' extents (right - left, bottom - top) as the scroll margins
// expect: a scroll by one moves the frame's interior less the row or column it vacates.
void win_copy_rect(window *dst, int dst_row, int dst_col, int height, int width, window *src,
                   int src_row, int src_col) {
    if (dst_row < 0 || dst_col < 0 || src_row < 0 || src_col < 0) return;
    win_rect dr = dst->rect, sr = src->rect;
    // D and S are inclusive parent-coordinate rectangles, one cell larger than width and height; S
    // is clipped to both windows.
    win_rect D = rect_and(rect_make(dr.left + dst_col, dr.top + dst_row, dr.left + dst_col + width,
                                    dr.top + dst_row + height),
                          dr);
    if (rect_empty(D)) return;
    win_rect S = rect_and(rect_make(sr.left + src_col, sr.top + src_row, sr.left + src_col + width,
                                    sr.top + src_row + height),
                          dr);
    S = rect_and(S, sr);
    if (rect_empty(S)) return;
    // The counts are the extents, bounded by what each buffer holds from its offset.
    int n =
        std::min({S.bottom - S.top, D.bottom - D.top, src->rows - src_row, dst->rows - dst_row});
    int m =
        std::min({S.right - S.left, D.right - D.left, src->cols - src_col, dst->cols - dst_col});
    // Going bottom-up when moving down keeps a row from being overwritten before it is read;
    // memmove handles overlap within a row.
    for (int i = 0; i < n && m > 0; i++) {
        int y = src_row < dst_row ? n - 1 - i : i;  // bottom row first when moving down
        std::memmove(dst->cells + (dst_row + y) * dst->cols + dst_col,
                     src->cells + (src_row + y) * src->cols + src_col, m * sizeof(con_cell));
    }
    // D is already in dst's parent coordinates, as win_paint expects.
    if (paints_through(dst)) win_paint(dst, D);
}

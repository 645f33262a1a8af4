// Line drawing and frames: horizontal lines that turn the vertical lines they cross into the
// right junction (tee, cross or corner, single or double), vertical lines, closed frames and the
// open-bottom frame of view windows.
#include "screen/window.h"
#include "screen/window_internal.h"

// clang-format off
const uint8_t box_chars[9][4] = {
    // single, vertical double, horizontal double, both double
    {0xC5, 0xD7, 0xD8, 0xCE},  // cross
    {0xC2, 0xD2, 0xD1, 0xCB},  // top tee
    {0xC1, 0xD0, 0xCF, 0xCA},  // bottom tee
    {0xC3, 0xC7, 0xC6, 0xCC},  // left tee
    {0xB4, 0xB6, 0xB5, 0xB9},  // right tee
    {0xDA, 0xD6, 0xD5, 0xC9},  // top-left corner
    {0xBF, 0xB7, 0xB8, 0xBB},  // top-right corner
    {0xC0, 0xD3, 0xD4, 0xC8},  // bottom-left corner
    {0xD9, 0xBD, 0xBE, 0xBC},  // bottom-right corner
};
// clang-format on

namespace {

// Characters that a horizontal line treats as a vertical line to join: 1 single, 2 double.
// The two corners among them are kept so redrawing a frame row joins as it always has.
int vertical_kind(uint8_t c) {
    if (c == 0xB3 || c == 0xBF) return 1;
    if (c == 0xBA || c == 0xD4) return 2;
    return 0;
}

// Junction kind by position in the line (first, inner, last) and by which neighbours are
// vertical lines (above and below, above only, neither).
constexpr int junction_kinds[3][3] = {
    {BOX_LEFT_TEE, BOX_BOTTOM_LEFT, BOX_TOP_LEFT},
    {BOX_CROSS, BOX_BOTTOM_TEE, BOX_TOP_TEE},
    {BOX_RIGHT_TEE, BOX_BOTTOM_RIGHT, BOX_TOP_RIGHT},
};

// The code-page-437 byte of a cell; a code point (whose low byte is no glyph) joins nothing.
uint8_t char_at(const window *w, int row, int col) {
    con_cell c = win_cell_at(w, row, col);
    return cell_is_code(c) ? 0 : (uint8_t)c;
}

// The junction for a vertical line met at (row, col), the position being the first, an inner
// or the last cell of the horizontal line.
uint8_t junction(const window *w, int row, int col, int position, int hdouble) {
    int here = vertical_kind(char_at(w, row, col));
    int vdouble = here == 2;
    int above = row > 0 ? vertical_kind(char_at(w, row - 1, col)) : 0;
    int below = 0;
    if (above) {
        vdouble = above == 2;
        below = row + 1 < w->rows ? vertical_kind(char_at(w, row + 1, col)) : 0;
        if (below) vdouble = below == 2;
    }
    int shape = above && below ? 0 : above ? 1 : 2;
    return box_chars[junction_kinds[position][shape]][hdouble * 2 + vdouble];
}

void put_char(window *w, int row, int col, uint8_t c) {
    if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) return;
    w->cells[row * w->cols + col] = cell_of_byte(w->cur_attr, (uint8_t)c);
}

void paint_if_visible(window *w, win_rect local) {
    if ((w->flags & (win_shown | win_visible)) == (win_shown | win_visible))
        win_paint_local(w, local);
}

}  // namespace

void win_hline(window *w, int row, int col, int len, int hdouble) {
    if (row < 0 || row >= w->rows || len <= 0) return;
    hdouble = hdouble ? 1 : 0;
    for (int x = col; x < col + len; x++) {
        if (x < 0 || x >= w->cols) continue;
        uint8_t c = hdouble ? 0xCD : 0xC4;
        if (vertical_kind(char_at(w, row, x))) {
            int position = x == col ? 0 : x == col + len - 1 ? 2 : 1;
            c = junction(w, row, x, position, hdouble);
        }
        put_char(w, row, x, c);
    }
    paint_if_visible(w, rect_make(col, row, col + len - 1, row));
}

void win_vline(window *w, int col, int top, int count, int vdouble) {
    if (col < 0 || col >= w->cols || count <= 0) return;
    for (int y = top; y < top + count; y++) put_char(w, y, col, vdouble ? 0xBA : 0xB3);
    paint_if_visible(w, rect_make(col, top, col, top + count - 1));
}

void win_frame(window *w, int style, uint8_t attr) {
    style = style ? 1 : 0;
    w->cur_attr = attr;
    win_vline(w, 0, 0, w->rows, style);
    win_vline(w, w->cols - 1, 0, w->rows, style);
    win_hline(w, 0, 0, w->cols, style);
    win_hline(w, w->rows - 1, 0, w->cols, style);
    w->flags |= win_framed;
    w->cur_attr = cell_attr(w->fill_cell);
}

// The bottom row is left open between two tees; the view's status strip fills the gap.
void win_frame_open(window *w, int style, uint8_t attr) {
    style = style ? 1 : 0;
    int column = style ? 3 : 0;
    int last = w->rows - 1;
    w->cur_attr = attr;
    put_char(w, last, 0, box_chars[BOX_BOTTOM_LEFT][column]);
    put_char(w, last, 1, box_chars[BOX_RIGHT_TEE][column]);
    put_char(w, last, w->cols - 2, box_chars[BOX_LEFT_TEE][column]);
    put_char(w, last, w->cols - 1, box_chars[BOX_BOTTOM_RIGHT][column]);
    paint_if_visible(w, rect_make(0, last, w->cols - 1, last));
    win_vline(w, 0, 0, w->rows - 1, style);
    win_vline(w, w->cols - 1, 0, w->rows - 1, style);
    win_hline(w, 0, 0, w->cols, style);
    w->flags |= win_framed;
    w->cur_attr = cell_attr(w->fill_cell);
}

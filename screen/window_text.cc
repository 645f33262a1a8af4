// Drawing into a window's own cells: fills, text rows, captions, attributes and the wrapped
// message text. Each operation changes the cells first and then paints the changed rectangle,
// which reaches the screen only while the window is shown and visible.
#include <algorithm>
#include <cstring>

#include "screen/window.h"
#include "screen/window_internal.h"

namespace {

// Text operations stay inside the text area: rows below both text_rows and rows, and columns below
// win_text_width, which is one less for a framed window. win_write and win_write_cells replace
// characters but keep each cell's attribute, so attributes come from win_fill or win_set_attr.
// win_fill also records fill_cell, which win_clear_write reuses for clearing. win_puts,
// win_center, win_caption and win_wrap_text all end in win_write.
void paint_local_if_visible(window *w, int top, int bottom, int left, int right) {
    if (paints_through(w)) win_paint_local(w, rect_make(left, top, right, bottom));
}

int text_length(const char *text) {
    return text ? (int)std::strlen(text) : 0;
}

int text_rows_of(const text_window *w) {
    return std::min<int>(w->text_rows, w->rows);
}

bool is_wrap_blank(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

}  // namespace

int win_text_width(const text_window *w) {
    // With text_cols 40 on a framed window the width is 39; the result stays within 0..cols.
    int width = w->text_cols - ((w->flags & win_framed) ? 1 : 0);
    return std::clamp(width, 0, (int)w->cols);
}

void win_fill(window *w, int top, int bottom, int left, int right, con_cell cell) {
    // fill_cell and cur_attr change even when the rectangle is refused below; a rectangle reaching
    // outside the window is refused, not clipped.
    w->fill_cell = cell;
    w->cur_attr = cell_attr(cell);
    if (left > right || top > bottom || bottom >= w->rows || right >= w->cols) return;
    if (top < 0 || left < 0) return;
    for (int y = top; y <= bottom; y++)
        std::fill_n(w->cells + y * w->cols + left, right - left + 1, cell);
    paint_local_if_visible(w, top, bottom, left, right);
}

void win_write(text_window *w, int row, int col, const char *text, int len) {
    int width = win_text_width(w);
    if (col < 0 || col > w->cols) return;
    // col may equal cols, which leaves n at 0 or below; nothing is written, but the row is still
    // repainted.
    int n = std::min(len, width - col);
    if (row >= 0 && row < text_rows_of(w) && text && text[0] != 0 && n > 0) {
        con_cell *cell = w->cells + row * w->cols + col;
        for (int i = 0; i < n; i++) cell[i] = cell_of_byte(cell_attr(cell[i]), (uint8_t)text[i]);
    }
    // The repaint runs to the end of the text width, not only over the written bytes.
    paint_local_if_visible(w, row, row, col, width - 1);
}

void win_write_cells(text_window *w, int row, int col, const con_cell *cells, int n) {
    int width = win_text_width(w);
    if (col < 0 || col > w->cols) return;
    n = std::min(n, width - col);
    if (row >= 0 && row < text_rows_of(w) && n > 0) {
        con_cell *cell = w->cells + row * w->cols + col;
        for (int i = 0; i < n; i++) cell[i] = cell_with_attr(cells[i], cell_attr(cell[i]));
    }
    paint_local_if_visible(w, row, row, col, width - 1);
}

void win_puts(text_window *w, int row, int col, const char *text) {
    win_write(w, row, col, text, text_length(text));
}

void win_clear_write(text_window *w, int row, int col, const char *text, int len) {
    int width = win_text_width(w);
    // The row from col to the text width takes fill_cell before the text goes in; a negative len
    // only clears.
    if (row >= 0 && row < w->rows && col >= 0 && col < width)
        std::fill_n(w->cells + row * w->cols + col, width - col, w->fill_cell);
    win_write(w, row, col, text, std::max(len, 0));
}

void win_center(text_window *w, int row, const char *text) {
    int width = win_text_width(w);
    int len = text_length(text);
    // With width 38 and 10 bytes, col is 15.
    int col = (width - len + 2) / 2;  // truncates towards zero: a text 3 wider still starts at 0
    if (col + len > width) len = width - col;
    win_write(w, row, col, text, len);
}

void win_caption(text_window *w, int place, const char *text) {
    if (place < 0 || place > 5) return;
    // Places 0-2 use the top row and 3-5 the last text row. place % 3 picks left at column 2,
    // centred, or right with the last byte at cols - 3 (cols 40 and 5 bytes give columns 33-37).
    int row = place < 3 ? 0 : w->text_rows - 1;
    int len = text_length(text);
    switch (place % 3) {
        case 0:
            win_write(w, row, 2, text, len);
            break;
        case 1:
            win_center(w, row, text);
            break;
        default:
            win_write(w, row, w->cols - len - 2, text, len);
            break;
    }
}

void win_set_attr(text_window *w, int row, int col, uint8_t attr, int count) {
    // count is clipped first to the text width and then to the columns left after col.
    count = std::min(count, win_text_width(w));
    if (row < 0 || row >= w->rows || col < 0) return;
    count = std::min(count, w->cols - col);
    if (count <= 0) return;
    con_cell *cell = w->cells + row * w->cols + col;
    for (int i = 0; i < count; i++) cell[i] = cell_with_attr(cell[i], attr);
    paint_local_if_visible(w, row, row, col, col + count - 1);
}

con_cell win_cell_at(const window *w, int row, int col) {
    // Outside the window, or with no cells, the answer is 0.
    if (row < 0 || row >= w->rows || col < 0 || col >= w->cols || !w->cells) return 0;
    return w->cells[row * w->cols + col];
}

uint8_t win_attr_at(const window *w, int row, int col) {
    return cell_attr(win_cell_at(w, row, col));
}

// A message on one row, or split once at a blank onto a second row; always from column 2.
// col0 only narrows the width that decides the split. A first row without a blank before the
// split point is split exactly there.
void win_wrap_text(text_window *w, int row, int col0, const char *text) {
    char buf[120];
    // At most 119 bytes are used, and CR and LF become blanks so they wrap like spaces.
    int len = std::min(text_length(text), 119);
    std::memcpy(buf, text ? text : "", len);
    buf[len] = 0;
    for (int i = 0; i < len; i++)
        if (buf[i] == 13 || buf[i] == 10) buf[i] = ' ';
    int width = win_text_width(w);
    for (int i = 0; i < len; i++) {
        // The first i with col0 + i > width - col0 starts the split; width 38 and col0 2 give i =
        // 35. From there the search goes back to a blank, and the second row begins with that
        // blank and holds at most 56 bytes.
        if (col0 + i <= width - col0) continue;
        int split = i;
        while (split > 0 && !is_wrap_blank(buf[split])) split--;
        if (!is_wrap_blank(buf[split])) split = i;
        win_write(w, row, 2, buf, split);
        win_write(w, row + 1, 2, buf + split, std::min(len - split, 56));
        return;
    }
    win_write(w, row, 2, buf, len);
}

// The window layer: stacked rectangles of cells, each with its own cell buffer, composed into
// their parent's cells through a per-window coverage map and, at the top, into the logical video
// buffer. Frames with line junctions, text writing, moving, resizing and scrolling.
#pragma once
#include <cstdint>

#include "platform/cell.h"

// Inclusive rectangle: left, top, right, bottom.
struct win_rect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// Window flags.
enum : uint32_t {
    win_shown = 1,    // in the parent's stacking list
    win_framed = 2,   // a frame was drawn
    win_visible = 4,  // drawing paints through to the parent
    win_root = 8,     // screen_root
    win_dynamic = 16  // made by win_new; win_destroy releases the object as well
};

// Frame styles and junction kinds of box_chars.
enum : int { FRAME_SINGLE = 0, FRAME_DOUBLE = 1 };
enum : int {
    BOX_CROSS = 0,
    BOX_TOP_TEE,
    BOX_BOTTOM_TEE,
    BOX_LEFT_TEE,
    BOX_RIGHT_TEE,
    BOX_TOP_LEFT,
    BOX_TOP_RIGHT,
    BOX_BOTTOM_LEFT,
    BOX_BOTTOM_RIGHT
};
// Column = horizontal double * 2 + vertical double.
extern const uint8_t box_chars[9][4];

// Directions of win_move and win_scroll.
enum : int { WIN_UP = 0, WIN_DOWN = 1, WIN_LEFT = 2, WIN_RIGHT = 3 };

struct window {
    int16_t map_words = 0;            // words per covered_map row: (cols + 16) / 16
    uint16_t *covered_map = nullptr;  // bit 0 of a row: any cell covered; column c: bit c + 1
    window *next = nullptr;           // next window below in the parent's list
    window *parent = nullptr;         // null only for screen_root
    window *first_child = nullptr;    // topmost shown child
    int16_t cols = 0;
    int16_t rows = 0;
    win_rect rect = {0, 0, -1, -1};  // in the parent's cell coordinates
    con_cell fill_cell = 0;          // cell of the last fill
    uint8_t cur_attr = 0;            // attribute of frame and line characters
    con_cell *cells = nullptr;       // rows * cols, row-major
    int16_t owns_cells = 0;          // 1 when cells is released with the window
    win_rect clip = {0, 0, -1, -1};  // the area children may paint, own coordinates
    con_cell bg_cell = 0x0020;       // left where a hidden or moved child was
    uint32_t flags = 0;
    uint16_t margin_top = 1;  // rows and columns kept out of scrolling
    uint16_t margin_bottom = 1;
    uint16_t margin_left = 1;
    uint16_t margin_right = 1;

    window() = default;
    window(const window &) = delete;
    window &operator=(const window &) = delete;
    // Hides the window and releases what it owns.
    virtual ~window();
};

// Every window but screen_root: adds the text area the text operations use.
struct text_window : window {
    int32_t text_rows = 0;
    int32_t text_cols = 0;
};

// The whole screen; its cells are the logical video buffer. Null before screen_init.
extern window *screen_root;

// Builds screen_root over the logical video buffer (screen_init and screen_resize call it).
void win_root_build(con_cell *lvb, int rows, int cols, con_cell bg_cell);
// Takes every child off screen_root without painting and empties it.
void win_root_release();
// Drops screen_root's list of children without touching them: after a jump over the frames
// that held some of them (the trap path), those windows are gone and must never be read. The
// cells they drew stay on the screen; a window still alive that is hidden or destroyed later
// finds itself no longer listed and leaves its parent alone.
void win_root_forget();

// Construction and life.
void win_init(text_window *w, window *parent, int rows, int cols, int top, int left);
text_window *win_new(window *parent, int rows, int cols, int top, int left);
void win_destroy(window *w);
void win_show(window *w);
void win_hide(window *w);

// Composition.
void win_paint(window *w, win_rect r);        // r in the parent's coordinates
void win_paint_local(window *w, win_rect r);  // r in w's own coordinates

// Drawing; coordinates are the window's own, frame included.
void win_fill(window *w, int top, int bottom, int left, int right, con_cell cell);
int win_text_width(const text_window *w);
void win_write(text_window *w, int row, int col, const char *text, int len);
void win_puts(text_window *w, int row, int col, const char *text);
// Like win_write, with the characters of n cells (code points, wide characters) in place of
// bytes; each cell keeps the attribute the window has there.
void win_write_cells(text_window *w, int row, int col, const con_cell *cells, int n);
void win_clear_write(text_window *w, int row, int col, const char *text, int len);
void win_center(text_window *w, int row, const char *text);
void win_caption(text_window *w, int place, const char *text);
void win_set_attr(text_window *w, int row, int col, uint8_t attr, int count);
uint8_t win_attr_at(const window *w, int row, int col);
con_cell win_cell_at(const window *w, int row, int col);
void win_wrap_text(text_window *w, int row, int col0, const char *text);

// Lines and frames.
void win_hline(window *w, int row, int col, int len, int hdouble);
void win_vline(window *w, int col, int top, int count, int vdouble);
void win_frame(window *w, int style, uint8_t attr);
void win_frame_open(window *w, int style, uint8_t attr);

// Moving, sizing, scrolling.
void win_move(window *w, int dir, int n);
// kind 1 = rows, 2 = cols; new cells get fill when it is not 0.
void win_resize(window *w, int kind, int new_size, con_cell fill);
// how 0 shrinks rows by delta, 1 grows rows, 2 shrinks cols, 3 grows cols; keeps the text area
// in step.
void win_resize_by(text_window *w, int how, int delta, con_cell fill);
void win_scroll(window *w, int dir, int n);
void win_copy_rect(window *dst, int dst_row, int dst_col, int height, int width, window *src,
                   int src_row, int src_col);

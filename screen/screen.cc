// The screen layer: the console for the whole run (start-up snapshot, logical video buffer,
// spans made visible, swapping to the user's screen and back, resizes).
#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "screen/window.h"

video_state video;

namespace {

int screen_cells() {
    return video.rows * video.cols;
}

void read_geometry() {
    video.rows = con_rows();
    video.cols = con_cols();
    video.screen_bytes = video.rows * video.cols * (int32_t)sizeof(con_cell);
    video.lvb_length = (uint32_t)video.screen_bytes;
    video.lvb = con_lvb();
    video.screen_rect[0] = 0;
    video.screen_rect[1] = 0;
    video.screen_rect[2] = (int16_t)(video.cols - 1);
    video.screen_rect[3] = (int16_t)(video.rows - 1);
}

void clear_screen(con_cell cell) {
    if (!video.lvb) return;
    std::fill_n(video.lvb, screen_cells(), cell);
    con_show(0, screen_cells());
}

void release_snapshots() {
    delete[] video.saved_screen;
    delete[] video.editor_snapshot;
    video.saved_screen = nullptr;
    video.editor_snapshot = nullptr;
}

// The console shows the user's screen before the snapshot is written, so on a terminal the
// snapshot lands behind the user's own screen and never over it.
void swap_to_user() {
    con_show_user_screen(1);
    if (video.editor_snapshot) con_read_cells(video.editor_snapshot, video.snapshot_cells);
    if (video.saved_screen)
        con_write_cells(video.saved_screen, std::min(video.snapshot_cells, screen_cells()));
    con_hide_cursor();
    video.screen_swap_state = 0;
}

void swap_to_editor() {
    if (video.editor_snapshot)
        con_write_cells(video.editor_snapshot, std::min(video.snapshot_cells, screen_cells()));
    con_show_user_screen(0);
    con_hide_cursor();
    video.screen_swap_state = 1;
}

}  // namespace

void screen_init() {
    if (screen_root) win_root_release();
    release_snapshots();
    video = video_state{};
    read_geometry();
    video.snapshot_cells = screen_cells();
    video.saved_screen = new (std::nothrow) con_cell[video.snapshot_cells];
    if (video.saved_screen) con_read_cells(video.saved_screen, video.snapshot_cells);
    video.colour_display = (int16_t)(con_colour() ? 1 : 0);
    video.blank_cell = 0x0020;
    video.reserved = 0;
    int row = 0, col = 0;
    con_get_cursor(&row, &col);
    video.saved_cursor = (uint32_t)(row * 256 + col);
    video.screen_swap_state = 1;
    con_hide_cursor();
    clear_screen(video.blank_cell);
    win_root_build(video.lvb, video.rows, video.cols, video.blank_cell);
}

void screen_done() {
    win_root_release();
    if (video.saved_screen) {
        con_write_cells(video.saved_screen, std::min(video.snapshot_cells, screen_cells()));
        // The row above the start-up cursor; a cursor that started on row 0 stays on row 0.
        con_set_cursor(std::max(0, (int)(video.saved_cursor / 256) - 1), 0);
    } else {
        clear_screen(0x0720);
    }
    release_snapshots();
}

void screen_show(int32_t offset, int32_t length) {
    int32_t first = std::max(0, offset / 2);
    int32_t end = std::min(screen_cells(), (offset + length) / 2);
    if (end > first) con_show(first, end - first);
}

void screen_swap() {
    if (!video.editor_snapshot && video.snapshot_cells > 0)
        video.editor_snapshot = new (std::nothrow) con_cell[video.snapshot_cells];
    if (video.screen_swap_state == 1)
        swap_to_user();
    else
        swap_to_editor();
}

void screen_resize() {
    read_geometry();
    if (!screen_root) return;
    win_root_build(video.lvb, video.rows, video.cols, video.blank_cell);
    clear_screen(video.blank_cell);
    // Coverage maps describe siblings only, so they survive the new screen size unchanged.
    for (window *w = screen_root->first_child; w; w = w->next) win_paint(w, w->rect);
}

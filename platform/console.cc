// The console seam: the logical video buffer, the cells shown, and the calls of the screen
// layer, dispatched to the backend in use (terminal or memory). Spans are collected and
// written by con_flush; all state lives in `con`.
#include "platform/console.h"

#include <algorithm>

#include "platform/console_backend.h"
#include "platform/console_encode.h"
#include "platform/semaphore.h"

namespace {

constexpr uint32_t CON_LAZY_MS = 50;  // longest time shown cells wait during long work

struct con_state {
    const con_backend *backend = nullptr;  // null while closed
    con_cells cells{0, 0, {}, {}, {}, 0, -1, -1};
    int colour = 1;
    int pending = 0;             // cells were shown or written since the last flush
    uint32_t pending_since = 0;  // sys_millis() when `pending` was set
    uint32_t last_flush = 0;     // sys_millis() of the last flush
};

con_state con;

// What the terminal shows is behind from now on (unless it already was).
void con_mark_pending() {
    if (!con.pending) con.pending_since = sys_millis();
    con.pending = 1;
}

void con_size_buffers(int rows, int cols) {
    con_cells &c = con.cells;
    c.rows = rows;
    c.cols = cols;
    size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    c.lvb.assign(n, CON_BLANK);
    c.shown.assign(n, CON_BLANK);
    c.front.assign(n, CON_BLANK);
    c.front_valid = 0;
    con_mark_pending();
}

int con_cell_count() {
    return con.cells.rows * con.cells.cols;
}

}  // namespace

void con_attach(const con_backend *backend, int rows, int cols, int colour) {
    con.backend = backend;
    con.colour = colour;
    con_size_buffers(rows, cols);
    con.cells.cursor_row = con.cells.cursor_col = -1;
    con.last_flush = sys_millis();
}

con_cells &con_cells_now() {
    return con.cells;
}

void con_close() {
    const con_backend *backend = con.backend;
    if (!backend) return;
    con.backend = nullptr;
    backend->close();
}

int con_is_open() {
    return con.backend != nullptr;
}
int con_rows() {
    return con.cells.rows;
}
int con_cols() {
    return con.cells.cols;
}
int con_colour() {
    return con.colour;
}
con_cell *con_lvb() {
    return con.cells.lvb.data();
}

void con_show(int offset_cells, int count) {
    int total = con_cell_count();
    int from = std::max(offset_cells, 0);
    int to = std::min(offset_cells + std::max(count, 0), total);
    if (from >= to) return;
    std::copy(con.cells.lvb.begin() + from, con.cells.lvb.begin() + to,
              con.cells.shown.begin() + from);
    con_mark_pending();
}

void con_flush() {
    if (!con.backend || !con.pending) return;
    // A window over half of a wide character leaves the other half alone: it shows as a blank.
    con_cells &c = con.cells;
    for (int r = 0; r < c.rows; ++r)
        con_fix_wide(c.shown.data() + static_cast<size_t>(r) * static_cast<size_t>(c.cols), c.cols);
    if (!con.backend->present(con.cells)) return;
    con.pending = 0;
    con.last_flush = sys_millis();
}

void con_flush_lazy() {
    if (sys_millis() - con.last_flush >= CON_LAZY_MS) con_flush();
}

void con_flush_paced() {
    if (con.pending && sys_millis() - con.pending_since >= CON_LAZY_MS) con_flush();
}

void con_read_cells(con_cell *dst, int count) {
    int n = std::clamp(count, 0, con_cell_count());
    std::copy(con.cells.shown.begin(), con.cells.shown.begin() + n, dst);
    std::fill(dst + n, dst + std::max(count, 0), CON_BLANK);
}

void con_write_cells(const con_cell *src, int count) {
    int n = std::clamp(count, 0, con_cell_count());
    std::copy(src, src + n, con.cells.shown.begin());
    con_mark_pending();
}

void con_get_cursor(int *row, int *col) {
    // A terminal would have to be asked (and answer through the key stream); the editor only
    // needs a row to put the cursor near at the end, so the bottom row stands in.
    *row = con.cells.rows - 1;
    *col = 0;
}

void con_set_cursor(int row, int col) {
    con_cells &c = con.cells;
    if (c.cursor_row == row && c.cursor_col == col) return;
    c.cursor_row = row;
    c.cursor_col = col;
    con_mark_pending();  // the next flush moves the cursor even when no cell changed
}

void con_hide_cursor() {
    // Hidden from the start and for the whole run; nothing ever shows it before con_close.
}

void con_show_user_screen(int user) {
    if (!con.backend) return;
    con_flush();
    con.backend->show_user(user);
    if (!user) {
        con.cells.front_valid = 0;
        con_mark_pending();
        con_flush();
    }
}

void con_suspend() {
    if (!con.backend) return;
    con_flush();
    con.backend->suspend();
}

void con_resume() {
    if (!con.backend) return;
    con.backend->resume();
    con.cells.front_valid = 0;
    con_mark_pending();
    con_flush();
}

int con_take_back() {
    if (!con.backend || !con.backend->take_back) return 0;
    return con.backend->take_back();
}

int con_check_resize() {
    int rows = 0, cols = 0;
    if (!con.backend || !con.backend->poll_resize(&rows, &cols)) return 0;
    con_size_buffers(rows, cols);
    return 1;
}

void con_reset() {
    con_close();
    con = con_state{};
    cell_clusters_reset();
    con_term_reset();
    con_mem_reset();
}

void con_control(const char *data, size_t len) {
    if (con.backend) con.backend->control(data, len);
}

void con_beep() {
    if (con.backend) con.backend->beep();
}

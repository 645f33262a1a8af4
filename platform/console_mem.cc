// The memory console: the same seam with no terminal behind it. Flushes copy the shown cells
// into a visible array and count the cells they changed; resizes are requested by tests.
// All state lives in `mem`.
#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/console_backend.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

struct mem_state {
    int colour = 1;          // what the next con_open_memory reports
    long cells_written = 0;  // cells changed by flushes since the console opened
    long beeps = 0;
    int resize_pending = 0;  // con_mem_resize asked for new_rows x new_cols
    int new_rows = 0, new_cols = 0;
    std::string control;  // the last control string sent (a clipboard store)
};

mem_state mem;

int mem_present(con_cells &c) {
    long changed = 0;
    for (size_t i = 0; i < c.shown.size(); ++i) {
        if (!c.front_valid || c.front[i] != c.shown[i]) ++changed;
    }
    c.front = c.shown;
    c.front_valid = 1;
    mem.cells_written += changed;
    return 1;
}

void mem_close() {}
void mem_show_user(int) {}
void mem_suspend() {}
void mem_resume() {}

int mem_poll_resize(int *rows, int *cols) {
    if (!mem.resize_pending) return 0;
    mem.resize_pending = 0;
    *rows = mem.new_rows;
    *cols = mem.new_cols;
    return 1;
}

void mem_beep() {
    ++mem.beeps;
}

void mem_control(const char *data, size_t len) {
    mem.control.assign(data, len);
}

}  // namespace

const con_backend CON_MEMORY = {mem_present,     mem_close, mem_show_user, mem_suspend, mem_resume,
                                mem_poll_resize, mem_beep,  mem_control,   nullptr};

int con_open_memory(int rows, int cols) {
    if (rows < 1 || cols < 1) return 0;
    con_close();
    mem.cells_written = 0;
    mem.beeps = 0;
    mem.resize_pending = 0;
    con_attach(&CON_MEMORY, rows, cols, mem.colour);
    return 1;
}

const con_cell *con_mem_visible() {
    return con_cells_now().front.data();
}

int32_t con_mem_code(int row, int col) {
    const con_cells &c = con_cells_now();
    if (row < 0 || row >= c.rows || col < 0 || col >= c.cols) return -1;
    con_cell cell =
        c.front[static_cast<size_t>(row) * static_cast<size_t>(c.cols) + static_cast<size_t>(col)];
    if (cell & CELL_TAIL) return 0;
    return static_cast<int32_t>(cell_code_point(cell));
}

std::string con_mem_text(int row, int col) {
    int32_t code = con_mem_code(row, col);
    if (code <= 0) return std::string();
    const con_cells &c = con_cells_now();
    con_cell cell =
        c.front[static_cast<size_t>(row) * static_cast<size_t>(c.cols) + static_cast<size_t>(col)];
    int len = 0;
    if (cell_is_cluster(cell)) {
        const char *text = cell_cluster_text(cell_code_bits(cell), &len);
        return text ? std::string(text, static_cast<size_t>(len)) : std::string();
    }
    char buf[4];
    return std::string(buf, static_cast<size_t>(utf8_put(static_cast<uint32_t>(code), buf)));
}

const std::string &con_mem_control() {
    return mem.control;
}

long con_mem_cells_written() {
    return mem.cells_written;
}

void con_mem_resize(int rows, int cols) {
    if (rows < 1 || cols < 1) return;
    mem.resize_pending = 1;
    mem.new_rows = rows;
    mem.new_cols = cols;
    kbd_post_event(KBD_EVENT_RESIZE);
}

void con_mem_set_colour(int colour) {
    mem.colour = colour ? 1 : 0;
}

long con_mem_beeps() {
    return mem.beeps;
}

void con_mem_reset() {
    mem = mem_state{};
}

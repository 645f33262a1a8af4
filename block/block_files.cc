// The block's ways in and out of files, each through a temporary scrap pushed for the one
// command and popped before it returns, and the view of the current scrap.
#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "text/file_io.h"

void scrap_view() {
    scrap_entry *top = scrap_top();
    if (!top) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return;
    }
    sheet_set_current(top->sheet);
    // An empty scrap has no line to type in: it gets one, read as Stream text so that pasting
    // it untouched still inserts nothing.
    if (sheet_at(top->sheet)->line_count == 0 && line_insert_empty(0)) top->mode = BLOCK_STREAM;
    if (!view_open(1)) {
        view *v = cur_view();
        if (v) sheet_set_current(v->sheet_h);
    }
}

int block_read(const char *file) {
    if (!cur_view()) return 0;
    if (!scrap_push()) return 0;
    scrap_entry *top = scrap_top();
    int loaded = sheet_load(sheet_at(top->sheet), file, 0);
    if (!loaded) show_msg(2, 1, MSG_ESC_CANCEL, file);
    if (loaded && block_paste(0)) cur_sheet()->changed = 1;
    scrap_pop();
    return loaded;
}

void block_write(const char *file) {
    if (!block_is_active()) {
        scrap_write(file);
        return;
    }
    if (!scrap_push()) return;
    if (block_to_scrap(0)) scrap_write(file);
    scrap_pop();
}

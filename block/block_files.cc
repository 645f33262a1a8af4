// The block's ways in and out of files, each through a temporary scrap pushed for the one
// command and popped before it returns, and the view of the current scrap. A block written to
// a file that exists replaces it or is appended to it only when the user says which.
#include "base/fs.h"
#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "files/journal.h"
#include "platform/file.h"
#include "text/file_io.h"

namespace {

enum : int { WRITE_CANCEL = 0, WRITE_REPLACE = 1, WRITE_APPEND = 2 };

// A new file is simply written; an existing one only after the user chose to overwrite or to
// append to it (anything else, Enter included, leaves it alone).
int write_choice(const char *file) {
    if (fs_mode(file) < 0) return WRITE_REPLACE;
    int keys = MSG_YES | MSG_APPEND | MSG_NO | MSG_ESC_CANCEL;
    int answer = show_msg(MSG_FILE_EXISTS, keys, file);
    return answer == MSG_YES ? WRITE_REPLACE : answer == MSG_APPEND ? WRITE_APPEND : WRITE_CANCEL;
}

// The empty line a file's final line end leaves after loading is not a line of the file.
void drop_final_line_end(mem_handle sh) {
    sheet *s = sheet_at(sh);
    uint32_t n = s->line_count;
    if (n < 2 || line_text(s, n - 1)->length != 0) return;
    mem_handle before = cur_sheet_handle();
    sheet_set_current(sh);
    lines_delete(n - 1, 1);
    sheet_set_current(before);
}

int append_lines(sheet *to, mem_handle from_h) {
    const sheet *from = sheet_at(from_h);
    for (uint32_t i = 0; i < from->line_count; i++)
        if (!line_append_copy(to, line_get(from, i), 0, -1)) return 0;
    return 1;
}

// The text the write puts into the file, gathered in the top scrap: the old file's lines when
// appending, then the block's (or the scrap's) lines, then, for a Lines or Columns block, the
// empty line that makes the file end with a line end as every text file does.
int gather_text(int how, const char *file, mem_handle text_h, int32_t mode) {
    mem_handle out_h = scrap_top()->sheet;
    sheet *out = sheet_at(out_h);
    if (how == WRITE_APPEND) {
        // An empty file has no lines to load and nothing to keep in front of the block.
        pfile_stamp st;
        bool empty = pfile_stamp_of(file, &st) == 0 && st.size == 0;
        if (!empty && !sheet_load(out, file, 0)) {
            show_msg(2, 1, MSG_ESC_CANCEL, file);
            return 0;
        }
        drop_final_line_end(out_h);
    }
    if (!append_lines(out, text_h)) return 0;
    // An empty copy of the first line is the empty line.
    if (mode != BLOCK_STREAM && out->line_count > 0 &&
        !line_append_copy(out, line_get(out, 0), 0, 0))
        return 0;
    return 1;
}

}  // namespace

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
    // Exactly the file's lines go in, not an empty one for its final line end.
    if (loaded) drop_final_line_end(top->sheet);
    if (loaded && block_paste(0)) cur_sheet()->changed = 1;
    scrap_pop();
    return loaded;
}

void block_write(const char *file) {
    int from_block = block_is_active();
    if (!from_block && !scrap_top()) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return;
    }
    // A file opened read-only is not written over from here by another way either.
    if (journal_file_refused(file)) return;
    int how = write_choice(file);
    if (how == WRITE_CANCEL) return;
    // The block goes through a scrap of its own, so the current scrap stays as it was.
    if (from_block) {
        if (!scrap_push()) return;
        if (!block_to_scrap(0)) {
            scrap_pop();
            return;
        }
    }
    mem_handle text_h = scrap_top()->sheet;
    int32_t mode = scrap_top()->mode;
    if (scrap_push()) {
        if (gather_text(how, file, text_h, mode)) scrap_write(file);
        scrap_pop();
    }
    if (from_block) scrap_pop();
}

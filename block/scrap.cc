// The scrap stack: the scrap sheets, the bottom one pushed at start-up and living for the whole
// run, the others pushed and popped inside one command (read a file in, write a block out).
#include <cstring>

#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "text/file_io.h"

namespace {
block_state_rec bs;
}

block_state_rec &blocks() {
    return bs;
}

void block_reset() {
    bs = block_state_rec{};
}

int scrap_push() {
    mem_handle sh = sheet_new(SHEET_NEW_KEEP | SHEET_NEW_NEVER_ASK);
    if (!sh) {
        show_msg(4, 200, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    bs.scraps.push_back({sh, BLOCK_LINES});
    return 1;
}

int scrap_pop() {
    if (bs.scraps.empty()) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    mem_handle sh = bs.scraps.back().sheet;
    bs.scraps.pop_back();
    // A view of the scrap (scrap_view) goes with it; the current sheet follows the view left.
    sheet_delete(sh);
    view *v = cur_view();
    if (v) sheet_set_current(v->sheet_h);
    return 1;
}

scrap_entry *scrap_top() {
    return bs.scraps.empty() ? nullptr : &bs.scraps.back();
}

std::vector<char> scrap_text(const sheet *s, uint32_t limit, int *too_big) {
    std::vector<char> out;
    *too_big = 0;
    uint64_t total = 0;
    // A piece of a long line goes on into the next row without a line end.
    auto ends = [s](uint32_t i) { return i > 0 && !line_continues(line_text(s, i - 1)); };
    for (uint32_t i = 0; i < s->line_count; i++) total += line_text(s, i)->length + ends(i);
    if (total > limit) {
        *too_big = 1;
        return out;
    }
    out.reserve(total);
    for (uint32_t i = 0; i < s->line_count; i++) {
        if (ends(i)) out.push_back('\n');
        const line_rec *r = line_text(s, i);
        const unsigned char *t = line_chars(r);
        out.insert(out.end(), t, t + r->length);
    }
    return out;
}

int scrap_write(const char *file) {
    scrap_entry *top = scrap_top();
    if (!top) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    int r = sheet_write(sheet_at(top->sheet), file);
    if (r != WRITE_DONE && file_io().failure_shown) return 0;
    if (r == 1) show_msg(2, 200, MSG_ESC_CANCEL, file);
    if (r == 2) show_msg(2, 201, MSG_ESC_CANCEL, file);
    return r == 0;
}

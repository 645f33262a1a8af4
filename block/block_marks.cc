// The block's two marks and its mode: setting either mark at the cursor, the validity rule that
// makes a block active, the mode switch, the containment test and going to either mark. The
// highlight itself is drawn by the view display from these fields.
#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "edit/status.h"

namespace {

bool before(const mark &x, const mark &y) {
    return x.row < y.row || (x.row == y.row && x.col < y.col);
}

// m1 before m2, and in Columns mode m2 right of m1 on the screen as well (the marks' byte
// columns cannot be compared across lines that hold tabs or characters of several bytes).
bool block_valid(const view *v) {
    sheet *s = sheet_at(v->sheet_h);
    const mark a = *mark_at(s, v->m1), b = *mark_at(s, v->m2);
    if (!before(a, b)) return false;
    if (v->mode != BLOCK_COLUMNS) return true;
    cells_span sp = view_column_span(v, a.row);
    return sp.col_to > sp.col_from;
}

}  // namespace

void block_mark(int which) {
    view *v = cur_view();
    if (!v) return;
    sheet *s = sheet_at(v->sheet_h);
    if (v->block_state == block_none) {
        int a = mark_new(s);
        int b = a < 0 ? -1 : mark_new(s);
        if (b < 0) {
            if (a >= 0) mark_free(a);
            return;
        }
        v->m1 = static_cast<int16_t>(a);
        v->m2 = static_cast<int16_t>(b);
        v->block_state = block_inactive;
    }
    if (which != 0 && which != 1) {
        assert_check(0, "FALSE", "block", __LINE__);
        return;
    }
    *mark_at(s, which == 0 ? v->m1 : v->m2) = *mark_at(s, v->cursor);
    if (block_valid(v)) {
        v->block_state = block_active;
        view_show_block(v, 1, 0, 0);
    } else {
        if (v->block_state == block_active) view_hide_block(v);
        v->block_state = block_inactive;
    }
    status_block_mode(v->block_state == block_active ? v->mode : -1);
}

void block_set_mode(int mode) {
    assert_check(mode >= 0 && mode < 3, "mode >= 0 && mode < 3", "block", __LINE__);
    view *v = cur_view();
    if (!v || mode < 0 || mode > 2) return;
    v->mode = mode;
    int active = v->block_state == block_active;
    status_block_mode(active ? mode : -1);
    if (active) view_show_block(v, 1, 0, 0);
}

int block_is_active() {
    view *v = cur_view();
    return v && v->block_state == block_active;
}

int block_contains(mark pos, mark m1, mark m2, int mode) {
    switch (mode) {
        case BLOCK_STREAM:
            return !before(pos, m1) && before(pos, m2);
        case BLOCK_LINES:
            return pos.row >= m1.row && pos.row < m2.row;
        case BLOCK_COLUMNS:
            return pos.row >= m1.row && pos.row <= m2.row && pos.col >= m1.col && pos.col < m2.col;
    }
    assert_check(0, "FALSE", "block", __LINE__);
    return 0;
}

void block_goto(int which) {
    view *v = cur_view();
    if (!v || v->block_state == block_none) return;
    sheet *s = sheet_at(v->sheet_h);
    *mark_at(s, v->cursor) = *mark_at(s, which == 0 ? v->m1 : v->m2);
}

int block_start() {
    block_mark(0);
    return 1;
}
int block_end() {
    block_mark(1);
    return 1;
}
int go_block_start() {
    block_goto(0);
    return 1;
}
int go_block_end() {
    block_goto(1);
    return 1;
}

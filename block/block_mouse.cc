// The block a mouse drag or a double click marks: both marks set at once, through the same
// rule that makes a block from the keyboard's marks active, so the highlight, the status field
// and the block commands see no difference.
#include "block/block.h"
#include "edit/view.h"

void block_mark_span(const mark &first, const mark &last, int mode) {
    view *v = cur_view();
    if (!v) return;
    if (v->mode != mode) block_set_mode(mode);
    mark *cursor = mark_at(sheet_at(v->sheet_h), v->cursor);
    const mark kept = *cursor;
    // The end first when it moves back, so that the start never passes the old end and the
    // block is never shown half made.
    *cursor = last;
    block_mark(1);
    *cursor = first;
    block_mark(0);
    *cursor = last;
    block_mark(1);
    *cursor = kept;
}

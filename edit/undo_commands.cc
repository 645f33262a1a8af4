// The undo and redo commands over the history that the sheet keeps (text/undo.h). Each acts on
// the current view's sheet and puts that view's cursor where the step changed the text; the
// view follows the cursor at the next turn. When there is nothing to take back or bring back,
// the transient message says so, and says why when the bound dropped the older steps.
#include "edit/undo_commands.h"

#include "dialogs/message.h"
#include "edit/status.h"
#include "edit/view.h"
#include "text/undo.h"

namespace {

int undo_or_redo(int redoing) {
    view *v = cur_view();
    if (!v) return 0;
    int done = redoing ? undo_redo(v->sheet_h, v->cursor) : undo_undo(v->sheet_h, v->cursor);
    if (done == UNDO_NONE) status_message(redoing ? "Nothing to redo" : "Nothing to undo");
    if (done == UNDO_DROPPED) status_message("Nothing more to undo: older changes were dropped");
    if (done == UNDO_DONE) status_update();
    return done == UNDO_DONE;
}

}  // namespace

int undo() {
    return undo_or_redo(0);
}

int redo() {
    return undo_or_redo(1);
}

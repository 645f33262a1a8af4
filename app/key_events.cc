// The parts of the key reader that reach into the views and the settings: rebuilding the screen
// and the views after a resize (the cursor cell being waited on follows), and the NumLock
// setting.
#include "app/key_events.h"

#include "app/startup_settings.h"
#include "base/key_queue.h"
#include "dialogs/message.h"
#include "edit/status.h"
#include "dialogs/pick_list.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

// The current view was drawn anew for the new size: the cursor cell being waited on in it is
// painted again where its cursor now shows. Other windows keep their cells and their cell.
void cursor_cell_follow() {
    view *v = cur_view();
    key_cursor_state &kc = key_cursor();
    if (!kc.win || !v || kc.win != v->win) return;
    int row = kc.row, col = kc.col;
    view_follow(&row, &col);
    key_cursor_repaint_at(row, col);
}

}  // namespace

void key_resize() {
    int old_rows = video.rows, old_cols = video.cols;
    if (!con_check_resize()) return;
    con_take_back();
    screen_resize();
    views_fit_screen(old_rows, old_cols);
    status_fit_screen();
    pick_fit_screen();
    cursor_cell_follow();
}

int set_numlock_from_setting() {
    return set_numlock(startup_numlock_on());
}

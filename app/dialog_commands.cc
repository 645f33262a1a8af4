// Commands that open a dialog over the views: the ASCII chart inserting its answer at the
// cursor, the About box, and the user's own screen shown until a key.
#include "app/dialog_commands.h"

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "dialogs/ascii_box.h"
#include "edit/view.h"
#include "files/files.h"
#include "platform/console.h"
#include "screen/key_cursor.h"
#include "screen/screen.h"
#include "text/sheet.h"

namespace {

constexpr help_context CHART_HELP = {HELP_SEC_CHART, HELP_TOPIC_FIRST, 25, 10};

// The character under the cursor; past the end of its line there is none, and the chart opens
// on code 0.
uint8_t char_under_cursor() {
    const mark *c = cursor_mark();
    const line_rec *rec = line_text(c->row);
    if (c->col < 0 || c->col >= rec->length) return 0;
    return ascii_code_at(line_chars(rec), rec->length, c->col);
}

}  // namespace

int ascii_chart() {
    view *v = cur_view();
    if (!v) return 0;
    const help_context *before = help_context_set(&CHART_HELP);
    char answer[8];
    int length = 0;
    ascii_box(char_under_cursor(), answer, &length);
    help_context_set(before);
    if (length > 0) chars_insert(v->cursor, answer, length);
    return 0;
}

int show_version() {
    about_box();
    return 0;
}

int show_os_screen() {
    int rows = video.rows, cols = video.cols;
    screen_swap();
    while (key_is_mouse_motion(get_key())) {
    }
    screen_swap();
    con_take_back();
    // A resize while the user's screen showed left the editor's picture of the old size behind:
    // every window is composed again for the screen as it is now.
    if (rows != video.rows || cols != video.cols) screen_resize();
    return 0;
}

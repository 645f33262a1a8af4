// The one reset of every subsystem and the seams installed at start-up. The lower layers know
// only the function types; which function of which higher layer fills them is decided here.
#include "app/reset.h"

#include <algorithm>
#include <vector>

#include "app/command_prompt.h"
#include "app/key_events.h"
#include "app/key_table.h"
#include "app/keymap.h"
#include "app/menu_actions.h"
#include "app/mouse.h"
#include "app/startup.h"
#include "app/trap.h"
#include "base/file_names.h"
#include "base/fs.h"
#include "base/help_context.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "base/settings.h"
#include "block/block.h"
#include "dialogs/ascii_box.h"
#include "dialogs/message.h"
#include "dialogs/msg_box.h"
#include "dialogs/pick_list.h"
#include "dialogs/prompt.h"
#include "edit/status.h"
#include "edit/syntax_sheet.h"
#include "edit/view.h"
#include "edit/view_notify.h"
#include "files/editorconfig.h"
#include "files/files.h"
#include "files/journal.h"
#include "help/help.h"
#include "platform/file.h"
#include "tools/shell.h"
#include "platform/trap.h"
#include "search/search.h"
#include "settings/options.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"
#include "tools/macro.h"

namespace {

// A pause in the typing: the journals that are due are written.
long journal_idle() {
    return journal_tick(1);
}

constexpr msg_box_fns MSG_BOXES = {msg_box_show, msg_box_file_error, msg_box_assert};

constexpr sheet_view_ops VIEW_OPS = {
    view_line_changed,    view_line_inserted, view_lines_deleted,     view_reset,
    views_close_of_sheet, view_next_in_sheet, view_set_next_in_sheet,
};

constexpr load_display STRIP_DISPLAY = {status_update, status_progress, status_message};

// A line of the emergency save waits with the critical report for the terminal.
void keep_report_line(const char *line) {
    trap_path().kept += line;
}

}  // namespace

void tov_install_seams() {
    msg_set_boxes(&MSG_BOXES);
    sheet_set_view_ops(&VIEW_OPS);
    file_io_set_display(&STRIP_DISPLAY);
    files_set_report_keeper(keep_report_line);
    key_seams ks;
    ks.special_event = key_special_event;
    ks.macro_playing = macro_is_playing;
    ks.macro_recording = macro_is_recording;
    ks.macro_next = macro_next_key;
    ks.macro_record = macro_record_key;
    ks.idle = tov_pause_work;
    key_set_seams(ks);
    help_set_filler(command_help_page);
    help_set_key_namer(keymap_help_keys);
    macro_set_key_role(keymap_macro_key_role);
    journal_install();
}

// The colouring works only on sheets a view shows: a sheet without one may be gone, or edited
// with no one told.
long tov_pause_work() {
    long journal = journal_idle();
    // Nothing on the trap path: the text may be half changed there.
    if (trap_path().in_trap) return journal;
    static std::vector<mem_handle> shown;
    shown.clear();
    if (cur_view_exists()) shown.push_back(cur_view()->sheet_h);
    uint32_t front = view_ring_front();
    for (uint32_t h = front; h != 0;) {
        const view *v = view_at(h);
        if (v && std::find(shown.begin(), shown.end(), v->sheet_h) == shown.end())
            shown.push_back(v->sheet_h);
        h = view_ring_prev(h);
        if (h == front) break;
    }
    long states = syntax_idle(shown, key_waiting);
    return journal < 0 ? states : states < 0 ? journal : std::min(journal, states);
}

void tov_reset_all() {
    // tools, help, search, block
    shell_reset();
    macro_reset();
    help_reset();
    search_reset();
    block_reset();
    // files
    ec_reset();
    // app
    dispatch_reset();
    keymap_reset();
    menu_actions_reset();
    mouse_reset();
    options_reset();
    key_cursor_reset();
    app_reset();
    trap_path_reset();
    // files
    journal_reset();
    // edit
    views_reset();
    status_state_reset();
    // dialogs
    message_reset();
    prompt_reset();
    menu_reset();
    ascii_reset();
    // text
    file_io_reset();
    sheet_reset();
    heap_reset();
    // base
    key_queue_reset();
    settings_reset();
    fs_reset();
    names_reset();
    help_context_reset();
    // platform
    pfile_reset();
    trap_reset();
    tov_install_seams();
}

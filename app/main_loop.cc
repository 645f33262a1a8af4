// The main loop and the run around it: one turn per key (Esc to the menu bar, fresh command keys
// to the dispatcher, other characters typed), the quit check over the view ring, closing the
// current view, and the shutdown that puts NumLock back.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/key_table.h"
#include "app/keymap.h"
#include "app/menu_actions.h"
#include "app/mouse.h"
#include "app/startup.h"
#include "app/trap.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "edit/view.h"
#include "files/files.h"
#include "files/journal.h"
#include "help/help.h"
#include "platform/trap.h"
#include "search/search.h"
#include "text/undo.h"
#include "tools/macro.h"

namespace {

constexpr help_context MAIN_LOOP_HELP = {HELP_SEC_MAIN, HELP_TOPIC_FIRST, HELP_CENTRED,
                                         HELP_CENTRED};

// Most pasted keys taken as one text before the screen gets a look.
constexpr size_t PASTE_RUN_MAX = 1 << 20;

// A pasted character and every pasted key queued behind it go in as one text.
void paste_run(const key_event &first) {
    std::string text(1, static_cast<char>(first.key & 0xFF));
    key_take_pasted_text(&text, PASTE_RUN_MAX);
    paste_text(text.data(), static_cast<int>(text.size()));
}

#ifdef TOV_PLANTED_FAULTS
// Faults only the sanitizer build has, so that the soak's own test can show it reports them: a
// key pressed three times in a row, Alt-F12 aborts and Alt-F11 writes to freed memory.
void planted_faults(uint16_t key) {
    static uint16_t last;
    static int run;
    run = key == last ? run + 1 : 1;
    last = key;
    if (run < 3) return;
    if (key == KEY_ALT_F12) std::abort();
    if (key == KEY_ALT_F11) {
        char *p = new char[8];
        delete[] p;
        *static_cast<volatile char *>(p) = 1;
    }
}
#endif

// One turn for a key other than Esc: answers 1 when the loop is to end.
int main_turn(const key_event &ev) {
    uint8_t chr = ev.key & 0xFF;
#ifdef TOV_PLANTED_FAULTS
    planted_faults(ev.key);
#endif
    // Keys that are not fresh were pasted: their characters are text, never commands.
    if (ev.fresh == 0 && chr >= 1 && chr <= 254) {
        paste_run(ev);
        return 0;
    }
    if (ev.fresh == 1 && ((ev.shift & SHIFT_ANY_CTRL) || chr == 0) && ev.key != 0) {
        int answer = dispatch_key(ev);
        if (answer == DISPATCH_QUIT) return 1;
        // "Quit" in a pull-down opened by its key ends the run like the bar's "Quit".
        if (answer == DISPATCH_RAN) return menu_quit_taken() && quit_check();
    }
    // Characters 0 and 255 are never typed.
    if (chr >= 1 && chr <= 254) type_char(ev.key);
    return 0;
}

// Typed characters join the undo step of the characters typed before them. A pasted burst (keys
// not fresh, Enter included) is a step of its own, joined only by the rest of the same paste when
// it arrives in several turns: undoing a paste leaves what was typed before it. A typed Enter or
// Backspace, and any command, is a step of its own.
int turn_joinable(const key_event &ev) {
    uint8_t chr = ev.key & 0xFF;
    if (ev.key == KEY_ESC || chr == 0 || chr == 255) return UNDO_JOIN_NONE;
    if (ev.fresh != 1) return UNDO_JOIN_PASTED;
    if (ev.shift & SHIFT_ANY_CTRL) return UNDO_JOIN_NONE;
    return chr != '\r' && chr != '\b' ? UNDO_JOIN_TYPED : UNDO_JOIN_NONE;
}

// Every turn is one undo step of the sheets it changes, except that the keys a macro plays
// belong to the step of the key that started the playing: the whole playback is one step.
void turn_begin(const key_event &ev, int from_macro) {
    if (from_macro) return;
    view *v = cur_view();
    if (v)
        undo_step_begin(v->sheet_h, v->cursor, turn_joinable(ev));
    else
        undo_step_begin(0, -1, 0);
}

// After the turn: the step ends (unless a macro is still playing), and a view that has just
// become current offers to load its file again if another program changed it.
void turn_end() {
    if (macro_is_playing()) return;
    undo_step_end();
    // Typing without a pause still reaches the journal in time; what went wrong in a pause is
    // told here, where no dialog is open.
    journal_tick(0);
    journal_report_pending();
    uint32_t v = cur_view_handle();
    if (v == dispatch().seen_view) return;
    dispatch().seen_view = v;
    offer_reload();
}

struct run_args {
    int argc;
    char **argv;
};

int run_body(void *arg) {
    auto *ra = static_cast<run_args *>(arg);
    return startup_run(ra->argc, ra->argv);
}

// NumLock goes back to what it was before the run changed it; a failure is of no consequence.
void shutdown_numlock() {
    key_queue_state &q = key_queue();
    if (!q.numlock_first_pending) set_numlock(q.numlock_at_start != 0);
}

}  // namespace

int main_step(const key_event &ev, int from_macro) {
    turn_begin(ev, from_macro);
    int quit = ev.key == KEY_ESC     ? menu_run() == 1 && quit_check()
               : ev.key == KBD_MOUSE ? mouse_turn(ev)
                                     : main_turn(ev);
    turn_end();
    search_marks_after_turn(ev.key == KEY_ESC);
    return quit;
}

void main_loop() {
    help_install(keymap_help_key());
    help_context_set(&MAIN_LOOP_HELP);
    for (;;) {
        int from_macro = macro_is_playing();
        mouse_follow_setting();
        // A copy: commands read keys of their own and overwrite the current event.
        key_event ev = key_cycle();
        if (main_step(ev, from_macro)) return;
    }
}

int quit_check() {
    // The ring as it is now, front first: bringing a view forward reorders it.
    std::vector<uint32_t> ring;
    uint32_t front = view_ring_front();
    for (uint32_t v = front; v != 0;) {
        ring.push_back(v);
        v = view_ring_prev(v);
        if (v == front) break;
    }
    uint32_t was_current = current_view();
    bool moved = false;
    for (uint32_t v : ring) {
        if (!ask_save_due(v)) continue;
        // The user sees the file the question is about.
        if (v != current_view() || v != view_ring_front()) {
            view_make_current(v);
            view_to_front();
            moved = true;
        }
        views_refresh();
        if (ask_save(v)) continue;
        // Cancelled: the views go back to their order and the current view to what it was.
        if (moved) {
            for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
                view_make_current(*it);
                view_to_front();
            }
            view_make_current(was_current);
        }
        return 0;
    }
    return 1;
}

int close_current() {
    if (!cur_view_exists() || !ask_save(current_view())) return 0;
    view_close();
    if (!cur_view_exists()) {
        sheet_new_current();
        view_open(0);
    }
    return 1;
}

int app_run(int argc, char **argv) {
    if (!trap_install()) critical_report("Error initializing error handler", 3);
    run_args ra{argc, argv};
    int status = trap_guard(run_body, &ra);
    if (status == -1) status = trap_after_jump();
    shutdown_numlock();
    trap_uninstall();
    return status;
}

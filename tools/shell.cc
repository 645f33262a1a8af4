// Shift-F2, Shift-F3 and the Shell menu: handing the terminal and the keyboard to the user's
// shell and taking both back unchanged, the command's % sequences, and the questions and the log
// around a build.
#include "tools/shell.h"

#include <cstdio>
#include <cstring>

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "base/settings.h"
#include "dialogs/pick_list.h"
#include "dialogs/prompt.h"
#include "edit/view.h"
#include "files/files.h"
#include "platform/console.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "text/sheet.h"

namespace {

shell_state sh{proc_run_shell};

constexpr msg_id MSG_CANNOT_SHELL = {20, 202};  // "could not shell"
constexpr int SHELL_COMMAND_MAX = 80;
constexpr int SHELL_MENU_POSITION = 1, SHELL_MENU_WIDTH = 13, SHELL_VALUE_COLUMN = 10;

help_context shell_menu_help{HELP_SEC_SHELL, 1, 20, 10};
// The Shell menu's items; the last four carry their switch's value from column 10.
const char *const SHELL_ITEMS[6] = {"Command",       "Run!",          "Screen    xxx",
                                    "Load log  xxx", "File save xxx", "All save  xxx"};
const int16_t SHELL_ITEM_BITS[6] = {
    0, 0, SHELL_SCREEN, SHELL_LOAD_LOG, SHELL_FILE_SAVE, SHELL_ALL_SAVE};

// "All save" asks about every view from the front of the ring; "File save" about this one.
int save_questions() {
    if (settings.shell_options & SHELL_ALL_SAVE) {
        uint32_t front = view_ring_front(), v = front;
        while (v != 0) {
            if (!ask_save(v)) return 0;
            v = view_ring_prev(v);
            if (v == front) break;
        }
        return 1;
    }
    if (settings.shell_options & SHELL_FILE_SAVE) return cur_view() ? ask_save(current_view()) : 1;
    return 1;
}

}  // namespace

const char SHELL_BANNER[] = ">> type EXIT to return to Editor<<";

shell_state &shell() {
    return sh;
}

void shell_reset() {
    sh = shell_state{proc_run_shell};
}

std::string shell_quote(const char *name) {
    std::string q = "'";
    if (name[0] == '-') q += "./";
    for (const char *p = name; *p; ++p) {
        if (*p == '\'')
            q += "'\\''";
        else
            q += *p;
    }
    return q + "'";
}

std::string shell_expand(const char *command, const char *file_name) {
    std::string out;
    for (const char *p = command; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (!p[1]) break;
        ++p;
        if (*p == '%') out += '%';
        if (*p == 'n') out += shell_quote(file_name);
    }
    return out;
}

int shell_exec(const char *command, int show_screen) {
    int rows = video.rows, cols = video.cols;
    kbd_owner_take();
    if (show_screen) screen_swap();
    con_suspend();
    int err = 0;
    int ran = sh.run(command, SHELL_BANNER, &err);
    con_resume();
    // What the child left behind (a job still in the foreground, modes a program changed on
    // its way out) is put right before the keyboard thread reads again.
    con_take_back();
    kbd_owner_give();
    if (show_screen) screen_swap();
    // The terminal may have changed size while the shell had it.
    if (rows != video.rows || cols != video.cols) screen_resize();
    if (!ran && err) {
        char line[32];
        std::snprintf(line, sizeof line, "errno= %4d", err);
        show_msg(MSG_CANNOT_SHELL, MSG_SPACE_CONTINUE, line);
        return 0;
    }
    return ran;
}

int tov_shell() {
    shell_exec("", 1);
    return 0;
}

int tov_shell_run() {
    if (!save_questions()) return 0;
    sheet *s = cur_sheet();
    std::string line = shell_expand(settings.shell_command, s ? s->name : "");
    int ran = shell_exec(line.c_str(), (settings.shell_options & SHELL_SCREEN) ? 1 : 0);
    if (ran && (settings.shell_options & SHELL_LOAD_LOG)) open_file("LOG.TXT", 1);
    return 0;
}

int menu_shell() {
    char text[6][16];
    char *items[6];
    for (int i = 0; i < 6; i++) {
        std::snprintf(text[i], sizeof text[i], "%s", SHELL_ITEMS[i]);
        items[i] = text[i];
    }
    const help_context *before = help_context_set(&shell_menu_help);
    for (;;) {
        for (int i = 2; i < 6; i++)
            set_on_off(items[i], SHELL_VALUE_COLUMN, settings.shell_options & SHELL_ITEM_BITS[i]);
        int chosen =
            pick_list(items, 6, &sh.menu_sel, SHELL_MENU_POSITION | pick_hotkeys | pick_item_help,
                      SHELL_MENU_WIDTH);
        if (chosen < 0) break;
        if (chosen == 0) {
            prompt("Shell command:", settings.shell_command, SHELL_COMMAND_MAX, 0, 0);
        } else if (chosen == 1) {
            help_context_set(before);
            return tov_shell_run();
        } else {
            settings.shell_options =
                static_cast<int16_t>(settings.shell_options ^ SHELL_ITEM_BITS[chosen]);
        }
    }
    help_context_set(before);
    return 0;
}

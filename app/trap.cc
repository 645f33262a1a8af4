// The trap path on the application's side and the critical report. A trap shows the trap
// window while the frames below it are still alive, then jumps back to the entry, which gives
// the terminal back before the report is printed.
#include "app/trap.h"

#include <cstdio>

#include "app/key_events.h"
#include "app/startup.h"
#include "files/files.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/trap.h"

namespace {

trap_path_state tp;

// In tests a scripted keyboard that runs dry just ends the run: no window, no report.
int trap_is_quiet(int kind) {
    return app().test_mode && kind == TRAP_HANGUP;
}

// Rescue first: every changed sheet is on disk before anything waits for a key, so a kill that
// follows the first signal cannot cost the user their edits.
void trap_rescue() {
    if (tp.rescued) return;
    tp.rescued = 1;
    emergency_save();
}

}  // namespace

trap_path_state &trap_path() {
    return tp;
}

void trap_path_reset() {
    tp = trap_path_state{};
}

std::string critical_text(const char *text, int code) {
    std::string out = "\nA critical error occurred!\n Please report this to Pivor support\n";
    out += text;
    if (code != 0) out += "   " + std::to_string(code);
    out += "\n\n";
    return out;
}

void critical_report(const char *text, int code) {
    if (!text) return;
    std::string report = critical_text(text, code);
    if (con_is_open()) {
        tp.kept += report;
        return;
    }
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
}

void critical_defer_stderr(const std::string &line) {
    if (con_is_open()) {
        tp.kept_err += line + "\n";
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void critical_flush() {
    if (!tp.kept_err.empty()) std::fputs(tp.kept_err.c_str(), stderr);
    if (!tp.kept.empty()) std::fputs(tp.kept.c_str(), stdout);
    std::fflush(stdout);
    tp.kept.clear();
    tp.kept_err.clear();
}

void trap_run(int kind) {
    tp.in_trap = 1;
    if (!trap_is_quiet(kind)) {
        trap_rescue();
        // A terminal that is gone cannot give the key the window asks for.
        trap_window_run(kind, kind != TRAP_HANGUP);
        tp.shown = 1;
    }
    trap_jump();
    tp.in_trap = 0;
}

int trap_after_jump() {
    int kind = trap_last().kind;
    tp.in_trap = 1;
    if (trap_is_quiet(kind)) return APP_EXIT_GONE;
    trap_rescue();
    if (!tp.shown) trap_window_run(kind, kind != TRAP_HANGUP);
    tp.shown = 1;
    trap_uninstall();
    critical_report(" application trapped", 20);
    return APP_EXIT_FAILED;
}

int key_special_event(uint16_t key) {
    // On the trap path a second trap or a lost terminal ends the wait for the key.
    if (tp.in_trap) return key != KBD_EVENT_RESIZE;
    if (key == KBD_EVENT_RESIZE) {
        key_resize();
        return 0;
    }
    if (key == KBD_EVENT_GONE) trap_note(TRAP_HANGUP);
    trap_run(trap_last().kind);
    return 1;  // no entry to jump to: the reader answers an empty key
}

// The trap path on the application's side and the critical report. A trap shows the trap
// window while the frames below it are still alive, then jumps back to the entry, which gives
// the terminal back before the report is printed.
#include "app/trap.h"

#include <algorithm>
#include <cstdio>

#include "app/key_events.h"
#include "app/startup.h"
#include "files/files.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/trap.h"
#include "screen/window.h"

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
    tp.rescue_from = tp.kept.size();
    tp.rescue_count = emergency_save();
}

constexpr char RESCUE_LINE[] = "Unsaved changes written to ";

// The one line a program ended from outside leaves: the signal and the files rescued. It takes
// the place of the rescue's own lines.
void trap_signal_line(int signo) {
    std::string line = "tov: ended by ";
    line += signo ? trap_signal_name(signo) : "the loss of its terminal";
    std::string names;
    size_t at = tp.rescue_from;
    while (at < tp.kept.size()) {
        size_t end = tp.kept.find('\n', at);
        if (end == std::string::npos) end = tp.kept.size();
        std::string one = tp.kept.substr(at, end - at);
        if (one.rfind(RESCUE_LINE, 0) == 0) {
            if (!names.empty()) names += ", ";
            names += one.substr(sizeof RESCUE_LINE - 1);
        }
        at = end + 1;
    }
    tp.kept.resize(std::min(tp.rescue_from, tp.kept.size()));
    line +=
        names.empty() ? "; there were no unsaved changes" : "; unsaved changes written to " + names;
    tp.kept += line + "\n";
}

// A signal from outside that asks the program to end (TERM, HUP, QUIT and their like) is no
// crash: no window, no key to wait for.
int trap_is_end_request(int kind) {
    return kind == TRAP_KILL || kind == TRAP_HANGUP;
}

// How long the trap window waits for its key before the program ends anyway.
constexpr long TRAP_KEY_WAIT_MS = 30000;

}  // namespace

trap_path_state &trap_path() {
    return tp;
}

void trap_path_reset() {
    tp = trap_path_state{};
}

std::string critical_text(const char *text, int code) {
    std::string out =
        "\nA critical error occurred!\n Please report it with the output of: tov --version\n";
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
        // A crash shows its window while the frames below are still whole; a request to end
        // and a terminal that is gone need no window.
        if (!trap_is_end_request(kind)) {
            trap_window_run(kind, TRAP_KEY_WAIT_MS);
            tp.shown = 1;
        }
    }
    trap_jump();
    tp.in_trap = 0;
}

int trap_after_jump() {
    int kind = trap_last().kind;
    tp.in_trap = 1;
    // The windows of the frames the jump skipped went with them: the window tree must never
    // reach them again. What they drew stays on the screen.
    win_root_forget();
    if (trap_is_quiet(kind)) return APP_EXIT_GONE;
    trap_rescue();
    if (trap_is_end_request(kind)) {
        trap_uninstall();
        int signo = trap_last().signo;
        trap_signal_line(signo);
        return trap_signal_status(signo);
    }
    if (!tp.shown) trap_window_run(kind, TRAP_KEY_WAIT_MS);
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

// Start-up: the state of the application frame, the argument words of the TOV variable and the
// command line, and the start-up steps that run before the main loop.
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/key_events.h"
#include "app/key_table.h"
#include "app/startup_settings.h"
#include "app/trap.h"
#include "base/file_names.h"
#include "base/help_context.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "block/block.h"
#include "edit/view.h"
#include "files/files.h"
#include "files/journal.h"
#include "platform/process.h"
#include "settings/options.h"
#include "text/page_heap.h"

namespace {

app_state as;

void copy_path(char *dst, const char *src) {
    std::snprintf(dst, PATH_BUF, "%s", src);
}

// #n: the cursor of the current view to line n (from 1). No digits, 0, a negative number or a
// number past the end all reach the last line.
void arg_line(const char *word) {
    if (!cur_view_exists()) {
        show_msg(MSG_LINE_OPTION_NO_FILE, MSG_SPACE_CONTINUE, "");
        return;
    }
    long n = std::strtol(word + 1, nullptr, 10);
    uint32_t count = cur_line_count();
    uint32_t last = count > 0 ? count - 1 : 0;
    bool inside = n > 0 && static_cast<unsigned long>(n) <= count;
    cursor_to_line(inside ? static_cast<uint32_t>(n - 1) : last);
}

void arg_settings(const char *name, int only_first) {
    if (only_first && as.settings_loaded) return;
    if (startup_settings_load(name) == 1) {
        as.settings_loaded = 1;
        return;
    }
    // A file the user named that cannot be used is said so; the settings stay as they were.
    char why[PATH_BUF + 80];
    settings_load_failure(name, why, sizeof why);
    show_msg(11, 1, MSG_SPACE_CONTINUE, why);
}

void arg_option(const char *word) {
    const char *rest = word + 2;
    switch (word[1]) {
        case 'G':
            arg_settings(rest, 0);
            break;
        case 'g':
            arg_settings(rest, 1);
            break;
        case 'P':
            copy_path(as.help_base, rest);
            break;
        case 'e':
            startup_set_def_ext(rest);
            break;
        default:
            show_msg(MSG_BAD_OPTION, MSG_SPACE_CONTINUE, word);
            break;
    }
}

}  // namespace

app_state &app() {
    return as;
}

void app_reset() {
    as = app_state{};
}

void arg_word(const char *word, int depth) {
    switch (word[0]) {
        case '#':
            arg_line(word);
            break;
        case '&':
            arg_env_words(word + 1, depth + 1);
            break;
        case '-':
            arg_option(word);
            break;
        case '\0':
            break;
        default:
            open_file(word, 0);
            break;
    }
}

void arg_env_words(const char *name, int depth) {
    // A variable that names itself, directly or through others, would expand without end.
    if (depth > ARG_MAX_DEPTH) return;
    const char *value = proc_getenv(name);
    if (!value) return;
    std::string words(value);  // the value may change while its words run (settings, files)
    size_t pos = 0;
    while (pos < words.size()) {
        if (words[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t end = words.find(' ', pos);
        if (end == std::string::npos) end = words.size();
        arg_word(words.substr(pos, end - pos).c_str(), depth);
        pos = end;
    }
}

namespace {

void startup_work_dir() {
    char err[128];
    if (!proc_cwd(names().work_dir, PATH_BUF, err, sizeof(err)))
        critical_defer_stderr(std::string("Error getting current directory: ") + err);
}

void startup_prog_path(int argc, char **argv) {
    if (proc_self_path(as.prog_path, PATH_BUF)) return;
    copy_path(as.prog_path, argc > 0 ? argv[0] : "tov");
}

// Steps before the keyboard: directory, memory, program path, settings, help file, colours,
// NumLock and the first scrap sheet.
void startup_prepare(int argc, char **argv) {
    startup_work_dir();
    heap_init();
    startup_prog_path(argc, argv);
    settings_search();
    help_search();
    if (!startup_colour_display()) startup_use_mono_colours();
    if (!set_numlock_from_setting()) critical_report("Failed to setup Keyboard", 23);
    scrap_push();
}

void startup_words(int argc, char **argv) {
    arg_env_words("TOV", 0);
    copy_path(as.help_base, as.prog_path);
    // "--" ends the options: every later word names a file, even one that starts with - # &.
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) arg_word(argv[i], 0);
    for (++i; i < argc; ++i)
        if (argv[i][0] != '\0') open_file(argv[i], 0);
    if (startup_help_file()[0] == '\0') {
        char derived[PATH_BUF];
        help_derive(as.help_base, derived);
        std::snprintf(startup_help_file(), startup_help_file_size(), "%s", derived);
    }
    if (!cur_view_exists()) {
        sheet_new_current();
        view_open(0);
        journal_offer_unnamed();
    }
}

}  // namespace

int startup_run(int argc, char **argv) {
    startup_prepare(argc, argv);
    if (!start_keyboard()) {
        // Without a keyboard nothing can be read: end through shutdown.
        critical_report("Error creating initial threads", 5);
        return APP_EXIT_FAILED;
    }
    startup_words(argc, argv);
    startup_settings_report();
    main_loop();
    // A clean quit: every change was saved or let go, so no journal or lock is left.
    journal_quit();
    return APP_EXIT_OK;
}

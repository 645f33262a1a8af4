// Start-up: the state of the application frame, the argument words of the TOV variable and the
// command line, and the start-up steps that run before the main loop.
#include "app/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/key_events.h"
#include "app/key_table.h"
#include "app/keymap.h"
#include "app/startup_settings.h"
#include "app/trap.h"
#include "base/file_names.h"
#include "base/fs.h"
#include "base/help_context.h"
#include "base/key_queue.h"
#include "base/msg.h"
#include "block/block.h"
#include "edit/cursor.h"
#include "edit/status.h"
#include "edit/view.h"
#include "files/files.h"
#include "files/journal.h"
#include "platform/process.h"
#include "settings/options.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace {

app_state as;

void copy_path(char *dst, const char *src) {
    std::snprintf(dst, PATH_BUF, "%s", src);
}

// The cursor of the current view to `line` (from 1; 0, a negative line or one past the end:
// the last line) and, when `col` is 1 or more, to that column.
void go_position(long line, long col) {
    uint32_t count = cur_file_line_count();
    uint32_t last = count > 0 ? count - 1 : 0;
    bool inside = line > 0 && static_cast<unsigned long>(line) <= count;
    cursor_to_file_line(inside ? static_cast<uint32_t>(line - 1) : last);
    if (col > 0) {
        go_bol();
        cursor_mark()->col = static_cast<int16_t>(std::min(col - 1, 8000L));
    }
}

// #n: the cursor of the current view to line n (from 1). No digits, 0, a negative number or a
// number past the end all reach the last line.
void arg_line(const char *word) {
    if (!cur_view_exists()) {
        show_msg(MSG_LINE_OPTION_NO_FILE, MSG_SPACE_CONTINUE, "");
        return;
    }
    go_position(std::strtol(word + 1, nullptr, 10), 0);
}

// A +N[:C] that was waiting goes to the view the last word opened.
void apply_pending_position() {
    if (as.pending_line == 0 || !cur_view_exists()) return;
    go_position(as.pending_line, as.pending_col);
    as.pending_line = as.pending_col = 0;
}

// A file word. A name that is no file but reads as name:N[:C] (as compilers and grep print
// positions) opens name there.
void arg_file(const char *word) {
    char name[PATH_BUF];
    long line = 0, col = 0;
    if (fs_mode(word) < 0 && parse_name_position(word, name, sizeof name, &line, &col) &&
        fs_mode(name) >= 0) {
        as.pending_line = line;
        as.pending_col = col;
        open_file(name, 0);
    } else {
        open_file(word, 0);
    }
    apply_pending_position();
}

// Standard input as stdin_save kept it: an unlinked file, so that nothing is left behind
// however the program ends. -1 when there is none (or it was loaded already).
int stdin_fd = -1;
int stdin_implicit = 0;

// "-": standard input as a new unnamed sheet. Its text is marked changed: once the pipe is
// drained it exists nowhere else.
void arg_stdin() {
    if (stdin_fd < 0) {
        show_msg(MSG_BAD_OPTION, MSG_SPACE_CONTINUE, "-");
        return;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", stdin_fd);
    if (sheet_new_current() && view_open(0)) {
        sheet *s = cur_sheet();
        if (sheet_load(s, path, 0) && s->line_count > 0) s->changed = 1;
        status_update();
    }
    close(stdin_fd);
    stdin_fd = -1;
    apply_pending_position();
}

}  // namespace

int stdin_save(int implicit) {
    const char *dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = std::string(dir) + "/tov-stdin-XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) {
        std::fprintf(stderr, "tov: cannot keep standard input in %s: %s\n", dir,
                     std::strerror(errno));
        return 0;
    }
    char buf[65536];
    for (;;) {
        errno = 0;
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        const char *failed = n < 0 ? "read standard input" : nullptr;
        for (ssize_t done = 0; !failed && done < n;) {
            ssize_t w = write(fd, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failed = "keep standard input";
            done += w;
        }
        if (failed) {
            std::fprintf(stderr, "tov: cannot %s: %s\n", failed,
                         errno ? std::strerror(errno) : "no room");
            close(fd);
            return 0;
        }
    }
    stdin_fd = fd;
    stdin_implicit = implicit;
    return 1;
}

namespace {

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
        case 'R':
            // The files named after it open read-only; files loaded later in the editor do not.
            if (*rest != '\0') {
                show_msg(MSG_BAD_OPTION, MSG_SPACE_CONTINUE, word);
                break;
            }
            journal_open_read_only(1);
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
            if (word[1] == '\0')
                arg_stdin();
            else
                arg_option(word);
            break;
        case '+':
            if (!parse_plus_word(word, &as.pending_line, &as.pending_col)) arg_file(word);
            break;
        case '\0':
            break;
        default:
            arg_file(word);
            break;
    }
}

int parse_plus_word(const char *word, long *line, long *col) {
    if (word[0] != '+') return 0;
    if (word[1] == '\0') {
        *line = -1;
        *col = 0;
        return 1;
    }
    if (!std::isdigit(static_cast<unsigned char>(word[1]))) return 0;
    char *end;
    long n = std::strtol(word + 1, &end, 10);
    long c = 0;
    if (*end == ':' && std::isdigit(static_cast<unsigned char>(end[1])))
        c = std::strtol(end + 1, &end, 10);
    if (*end != '\0') return 0;
    *line = n > 0 ? n : 1;
    *col = c;
    return 1;
}

int parse_name_position(const char *word, char *name, int size, long *line, long *col) {
    // From the end: an optional ':' the tools add, then one or two numbers after colons.
    std::string w(word);
    if (!w.empty() && w.back() == ':') w.pop_back();
    long nums[2];
    int found = 0;
    while (found < 2) {
        size_t colon = w.rfind(':');
        if (colon == std::string::npos || colon + 1 == w.size()) break;
        const char *digits = w.c_str() + colon + 1;
        if (std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9)
            break;
        nums[found++] = std::strtol(digits, nullptr, 10);
        w.resize(colon);
    }
    if (found == 0 || w.empty() || w.size() >= static_cast<size_t>(size)) return 0;
    std::snprintf(name, static_cast<size_t>(size), "%s", w.c_str());
    *line = found == 2 ? nums[1] : nums[0];
    *col = found == 2 ? nums[0] : 0;
    if (*line < 1) *line = 1;
    return 1;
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

// The user's key map, and the status strips' hint naming the help key it leaves in force. Its
// errors wait for the keyboard to be reported.
void startup_keymap() {
    keymap_load(keymap_user_file().c_str());
    int help = command_find("help");
    std::string keys = keymap_keys_of(help);
    std::string first = keys.substr(0, keys.find(','));
    status_set_help_key(first.empty() ? "F1" : first.c_str());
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
    startup_keymap();
    help_search();
    if (!startup_colour_display()) startup_use_mono_colours();
    if (!set_numlock_from_setting()) critical_report("Failed to setup Keyboard", 23);
    scrap_push();
}

void startup_words(int argc, char **argv) {
    arg_env_words("TOV", 0);
    copy_path(as.help_base, as.prog_path);
    // A pipe on standard input is read as if "-" came first.
    if (stdin_implicit) arg_stdin();
    // "--" ends the options: every later word names a file, even one that starts with - # &.
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) arg_word(argv[i], 0);
    for (++i; i < argc; ++i)
        if (argv[i][0] != '\0') {
            open_file(argv[i], 0);
            apply_pending_position();
        }
    journal_open_read_only(0);
    // A +N with no file after it moves the current view, as #n does.
    apply_pending_position();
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
    keymap_report();
    main_loop();
    // A clean quit: every change was saved or let go, so no journal or lock is left.
    journal_quit();
    return APP_EXIT_OK;
}

// Loading: open_file for the command line and the shell log, the Load dialog with its retry and
// new-file rules, the "Load:" name dialog, and the emergency save that the trap path runs
// before the editor ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_names.h"
#include "base/fs.h"
#include "base/settings.h"
#include "dialogs/prompt.h"
#include "edit/status.h"
#include "edit/view.h"
#include "files/editorconfig.h"
#include "files/file_list.h"
#include "files/files.h"
#include "files/journal.h"
#include "platform/console.h"
#include "platform/file.h"
#include "text/file_io.h"

namespace {

// A failed load leaves the sheet with one empty line, named `name` (which may be empty).
void load_give_empty(sheet *s, const char *name) {
    sheet_clear(cur_sheet_handle());
    name_copy(s->name, name, sizeof s->name);
    mem_handle line = line_new_empty();
    if (line && line_put(s, 0, line)) s->line_count = 1;
    status_update();
}

// The first page of a long file, shown while the rest loads: the user sees the file at once.
void load_show_first_page() {
    view *v = cur_view();
    if (!v) return;
    view_dirty_all(v, 0);
    views_refresh();
    con_flush();
}

// Failures that trying again under another name cannot mend: a directory, a device or pipe, a
// file too big for memory, a link loop, a name too long. Such a file is refused outright.
int load_refused() {
    int e = fs_st.last_rc;
    return e == EISDIR || e == ENODEV || e == EFBIG || e == ELOOP || e == ENAMETOOLONG;
}

// The view of a file that is already open under any of its names: the same full name, or the
// same file on disk (a link and its target, "./a" and "a").
mem_handle view_of_file(const char *full) {
    uint32_t front = view_ring_front();
    for (uint32_t v = front; v;) {
        const char *n = sheet_at(view_at(v)->sheet_h)->name;
        if (n[0] && (std::strcmp(n, full) == 0 || fs_same_file(n, full))) return v;
        v = view_ring_prev(v);
        if (v == front) break;
    }
    return 0;
}

// Whether the loaded text had a line end: a line before the last that is no piece of a longer
// one (a final line end leaves an empty last line).
int had_line_end(const sheet *s) {
    for (uint32_t n = 0; n + 1 < s->line_count; n++)
        if (!(line_text(s, n)->capacity & LINE_CONTINUES)) return 1;
    return 0;
}

int load_attempt(sheet *s, const char *full) {
    sheet_clear(cur_sheet_handle());
    view *v = cur_view();
    if (v && sheet_at(v->sheet_h) == s) {
        file_io().early_show = load_show_first_page;
        file_io().early_lines = static_cast<uint32_t>(v->rows);
    }
    if (!sheet_load(s, full, 1)) return 0;
    status_update();
    return 1;
}

// The lock and journal questions of a file just opened. A cancelled opening leaves the sheet
// empty and unnamed.
int load_checked(sheet *s) {
    if (journal_opened()) return 1;
    load_give_empty(s, "");
    return 0;
}

}  // namespace

int load_prompt(char *typed, char *full, const char *directory, const char *extension) {
    for (;;) {
        if (typed[0]) {
            if (!prompt("Load:", typed, LOAD_TYPED_MAX, 0x41, 0)) return 0;
            if (!name_fits(typed, directory)) continue;
            name_copy(full, typed, NAME_MAX_LEN + 1);
        }
        char given[NAME_MAX_LEN + 1];
        name_copy(given, full, sizeof given);
        // A pattern is used as typed: "*" or "Make*" would match nothing with an extension added.
        full_path(full, directory, has_wildcard(full) ? "" : extension);
        if (!has_wildcard(full)) return 1;
        // A wildcard name opens the file list; a picked file is the answer, an accepted
        // pattern (F10) or leaving the list asks again.
        char picked[NAME_MAX_LEN + 1];
        name_copy(picked, full, sizeof picked);
        if (file_list(nullptr, picked, 4, 3, -1) && !has_wildcard(picked)) {
            name_copy(full, picked, NAME_MAX_LEN + 1);
            return 1;
        }
        name_copy(typed, has_wildcard(picked) ? picked : (given[0] ? given : "*.*"),
                  LOAD_TYPED_MAX + 1);
    }
}

int load_file(const char *name, const char *directory, const char *extension) {
    if (cur_view_exists() && !ask_save(current_view())) return 0;
    sheet *s = cur_sheet();
    if (!s) return 0;
    char typed[LOAD_TYPED_MAX + 1] = "";
    char full[NAME_MAX_LEN + 1] = "";
    if (name)
        name_copy(full, name, sizeof full);
    else
        name_copy(typed, "*.*", sizeof typed);
    if (!load_prompt(typed, full, directory, extension)) return 0;
    if (load_attempt(s, full)) {
        ec_apply_on_open(full, had_line_end(s));
        return load_checked(s);
    }
    if (load_refused()) {
        load_give_empty(s, "");
        return 0;
    }
    // Once more with the name as typed or given, without the default extension.
    char again[NAME_MAX_LEN + 1];
    // A file picked from the list is tried again by its own name, never by the pattern.
    const char *first = typed[0] ? typed : (name ? name : "");
    name_copy(again, has_wildcard(first) ? full : first, sizeof again);
    full_path(again, directory, "");
    if (again[0] && load_attempt(s, again)) {
        ec_apply_on_open(again, had_line_end(s));
        return load_checked(s);
    }
    if (fs_st.hard_error || load_refused()) {
        load_give_empty(s, "");
        return 0;
    }
    load_give_empty(s, again);
    ec_apply_on_open(again, 0);
    return load_checked(s);
}

int file_load() {
    return load_file(nullptr, names().work_dir, settings.def_ext);
}

int open_file(const char *name, int reload) {
    if (!name_fits(name, names().work_dir)) return 0;
    char full[NAME_MAX_LEN + 1];
    name_copy(full, name, sizeof full);
    full_path(full, names().work_dir, settings.def_ext);
    // The name the Load dialog will end with: with the default extension when such a file
    // exists, else as given. One file is one sheet, however it was named.
    if (fs_mode(full) < 0) {
        name_copy(full, name, sizeof full);
        full_path(full, names().work_dir, "");
    }
    mem_handle v = view_of_file(full);
    if (v) {
        view_make_current(v);
        view_to_front();
        if (!reload) return 1;
    } else if (!sheet_new_current() || !view_open(0)) {
        return 0;
    }
    int loaded = load_file(name, names().work_dir, settings.def_ext);
    // A refused file (a directory, a device) leaves no view named after it.
    if (!loaded && !v && (load_refused() || journal_open_cancelled())) view_close();
    return loaded;
}

// Emergency save ---------------------------------------------------------------------------------

namespace {

// Writes the sheet's text to `name` through the safe writer, which asks nothing: no question
// may be asked while the editor is ending. 1 when the whole file is on disk.
int emergency_write(const sheet *s, const char *name) {
    int stage;
    return safe_write(s, name, &stage) == 0;
}

// A rescue name for an unnamed sheet in `dir` that names no existing file.
int emergency_unnamed(const char *dir, char *out, size_t size) {
    if (!dir || !dir[0]) return 0;
    const char *sep = dir[std::strlen(dir) - 1] == '/' ? "" : "/";
    for (int n = 1; n < 1000; n++) {
        if (std::snprintf(out, size, "%s%stov-unnamed-%d.save", dir, sep, n) >= (int)size) return 0;
        if (fs_mode(out) < 0) return 1;
    }
    return 0;
}

// Rescues one sheet: a named one beside its file; an unnamed one, or a named one whose directory
// cannot take the rescue, in the current directory or, when that cannot be written, the home
// directory.
// A sheet that holds only part of its file is rescued as "<name>.partial.save", so that nobody
// takes the rescue for the whole file.
int emergency_one(const sheet *s, char *name, size_t size) {
    const char *kind = sheet_cut_from(s) ? ".partial.save" : ".save";
    if (s->name[0] && std::snprintf(name, size, "%s%s", s->name, kind) < (int)size &&
        emergency_write(s, name))
        return 1;
    if (emergency_unnamed(names().work_dir, name, size) && emergency_write(s, name)) return 1;
    return emergency_unnamed(std::getenv("HOME"), name, size) && emergency_write(s, name);
}

void (*report_keeper)(const char *line) = nullptr;  // installed at start-up

// Names the file written on standard output; while the terminal is still the editor's, the
// line waits with the critical report until the terminal has been given back.
void emergency_report(const char *name, int partial) {
    std::string line = std::string("Unsaved changes written to ") + name +
                       (partial ? " (only part of the file: it was too big for memory)\n" : "\n");
    if (con_is_open()) {
        if (report_keeper) report_keeper(line.c_str());
        return;
    }
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

void files_set_report_keeper(void (*keep)(const char *line)) {
    report_keeper = keep;
}

int emergency_save() {
    int written = 0;
    uint32_t front = view_ring_front();
    for (uint32_t v = front; v;) {
        sheet *s = sheet_at(view_at(v)->sheet_h);
        char name[NAME_MAX_LEN + 32];
        if (s->changed && !(s->flags & SHEET_NEVER_ASK) && emergency_one(s, name, sizeof name)) {
            s->changed = 0;  // a second view of the sheet finds it written
            emergency_report(name, sheet_cut_from(s) != nullptr);
            written++;
        }
        v = view_ring_prev(v);
        if (v == front) break;
    }
    return written;
}

// Loading: open_file for the command line and the shell log, the Load dialog with its retry and
// new-file rules, the "Load:" name dialog, and the emergency save that the trap path runs
// before the editor ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_names.h"
#include "base/fs.h"
#include "base/settings.h"
#include "dialogs/prompt.h"
#include "edit/status.h"
#include "edit/view.h"
#include "files/files.h"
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

}  // namespace

int load_prompt(char *typed, char *full, const char *directory, const char *extension) {
    for (;;) {
        if (typed[0]) {
            if (!prompt("Load:", typed, LOAD_TYPED_MAX, 0x41, 0)) return 0;
            name_copy(full, typed, NAME_MAX_LEN + 1);
        }
        char given[NAME_MAX_LEN + 1];
        name_copy(given, full, sizeof given);
        full_path(full, directory, extension);
        if (!has_wildcard(full)) return 1;
        // Without a file list to pick from, a wildcard name is asked for again.
        name_copy(typed, given[0] ? given : "*.*", LOAD_TYPED_MAX + 1);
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
    if (load_attempt(s, full)) return 1;
    // Once more with the name as typed or given, without the default extension.
    char again[NAME_MAX_LEN + 1];
    name_copy(again, typed[0] ? typed : (name ? name : ""), sizeof again);
    full_path(again, directory, "");
    if (again[0] && load_attempt(s, again)) return 1;
    if (fs_st.hard_error) {
        load_give_empty(s, "");
        return 0;
    }
    load_give_empty(s, again);
    return 1;
}

int file_load() {
    return load_file(nullptr, names().work_dir, settings.def_ext);
}

int open_file(const char *name, int reload) {
    char full[NAME_MAX_LEN + 1];
    name_copy(full, name, sizeof full);
    full_path(full, names().work_dir, settings.def_ext);
    mem_handle v = view_find(full);
    if (v) {
        view_make_current(v);
        view_to_front();
        if (!reload) return 1;
    } else if (!sheet_new_current() || !view_open(0)) {
        return 0;
    }
    return load_file(name, names().work_dir, settings.def_ext);
}

// Emergency save ---------------------------------------------------------------------------------

namespace {

// Writes the sheet's text to `name` with the platform calls alone: no question may be asked
// while the editor is ending. 1 when the whole file is on disk.
int emergency_write(const sheet *s, const char *name) {
    std::string text;
    const char *eol = (s->flags & SHEET_CRLF) ? "\r\n" : "\n";
    for (uint32_t n = 0; n < s->line_count; n++) {
        if (n > 0) text += eol;
        const line_rec *rec = line_text(s, n);
        text.append(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
    }
    uint32_t fd;
    if (pfile_create(name, &fd) != 0) return 0;
    int32_t put = 0;
    int ok = pfile_write(fd, text.data(), static_cast<int32_t>(text.size()), &put) == 0;
    ok = pfile_close(fd) == 0 && ok;
    if (!ok) pfile_delete(name);
    return ok;
}

void (*report_keeper)(const char *line) = nullptr;  // installed at start-up

// Names the file written on standard output; while the terminal is still the editor's, the
// line waits with the critical report until the terminal has been given back.
void emergency_report(const char *name) {
    std::string line = std::string("Unsaved changes written to ") + name + "\n";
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
        char name[NAME_MAX_LEN + 8];
        if (s->changed && s->name[0] &&
            std::snprintf(name, sizeof name, "%s.save", s->name) < (int)sizeof name &&
            emergency_write(s, name)) {
            s->changed = 0;  // a second view of the sheet finds it written
            emergency_report(name);
            written++;
        }
        v = view_ring_prev(v);
        if (v == front) break;
    }
    return written;
}

// Saving: save_to with its two failure messages, sheet_save with Safe Save and backups, Save As
// and its name dialog, Save All and the "Save file?" question. Every write goes through the one
// safe writer (text/file_save.cc), so the user's file is never left damaged.
#include "files/files.h"

#include <cstdio>
#include <cstring>

#include "base/file_names.h"
#include "base/fs.h"
#include "base/msg.h"
#include "base/settings.h"
#include "dialogs/message.h"
#include "dialogs/prompt.h"
#include "edit/status.h"
#include "edit/view.h"
#include "files/editorconfig.h"
#include "files/journal.h"
#include "text/file_io.h"
#include "text/file_stamp.h"

namespace {

// The backup copy of the text just saved; (2, 204) when it cannot be made.
void save_backup_copy(const char *saved) {
    char backup[NAME_MAX_LEN + 1];
    map_wildcard(backup, saved, settings.backup_spec);
    if (!file_copy_guarded(saved, backup)) show_msg(MSG_BACKUP_FAILED, MSG_SPACE_CONTINUE, backup);
}

// Without Safe Save: the file, then with Backup files a second write to the backup name.
int save_unsafe(const char *name) {
    sheet *s = cur_sheet();
    int saved = save_to(name);
    if (!saved && show_msg(MSG_BACKUP_FAILED, MSG_SPACE_CONTINUE | MSG_ESC_CANCEL, name) !=
                      MSG_SPACE_CONTINUE)
        return 0;
    if (!(settings.file_flags & FILE_BACKUP)) return 1;
    char backup[NAME_MAX_LEN + 1];
    map_wildcard(backup, name, settings.backup_spec);
    int ok = save_to(backup);
    // A backup written after a failed save must not make the text look saved.
    if (!saved) s->changed = 1;
    return ok;
}

// The "Save:" name rules for a sheet that has a name. A plain name is taken exactly as typed
// (made absolute, nothing added), so the file written is the one the user sees named. A
// wildcard pattern ("*.BAK") takes the old name's parts; one starting with a dot applies to the
// directory and the old file name, anything else to the old full name.
void save_name_apply(char *answer, const char *old, const char *directory) {
    if (std::strcmp(answer, old) == 0) return;
    if (!has_wildcard(answer)) {
        full_path(answer, directory, "");
        return;
    }
    char base[NAME_MAX_LEN + 1];
    if (answer[0] == '.') {
        name_copy(base, directory, NAME_MAX_LEN + 1);
        size_t n = std::strlen(base);
        std::strncat(base, name_part(old), NAME_MAX_LEN - n);
    } else {
        name_copy(base, old, NAME_MAX_LEN + 1);
    }
    char out[NAME_MAX_LEN + 1];
    map_wildcard(out, base, answer);
    name_copy(answer, out, NAME_MAX_LEN + 1);
}

}  // namespace

int save_to(const char *name) {
    int r = sheet_write(cur_sheet(), name);
    // The writer's own box already named the file and the reason: one box per failure.
    if (r != WRITE_DONE && file_io().failure_shown) return 0;
    if (r == WRITE_NOT_CREATED) show_msg(MSG_CANNOT_OPEN_OUTPUT, MSG_ESC_CANCEL, name);
    if (r == WRITE_FAILED) show_msg(MSG_WRITE_ERROR, MSG_ESC_CANCEL, name);
    return r == WRITE_DONE;
}

int disk_overwrite_ok(const char *name) {
    sheet *s = cur_sheet();
    if (!s || !stamp_changed(s, name)) return 1;
    return show_msg(MSG_CHANGED_ON_DISK, MSG_ESC_CANCEL | MSG_YES | MSG_NO, name) == MSG_YES;
}

int partial_save_refused(const char *name) {
    const sheet *s = cur_sheet();
    if (!s || !sheet_write_refused(s, name)) return 0;
    show_msg(MSG_PARTIAL_NOT_SAVED, MSG_ESC_CANCEL, name);
    return 1;
}

int sheet_save(const char *name) {
    // Refused before any question or backup: the part of a file never goes over the whole.
    if (partial_save_refused(name)) return 0;
    // A file another tov has open, opened read-only here, is never written from here.
    if (journal_save_refused(cur_sheet(), name)) return 0;
    // What another program wrote since the load is only overwritten when the user says so.
    if (!disk_overwrite_ok(name)) return 0;
    ec_before_save();
    // Every write goes through the safe writer, so the Safe Save setting only decides how the
    // backup copy is made.
    int saved = (settings.file_flags & FILE_SAFE_SAVE) ? save_to(name) : save_unsafe(name);
    if (saved && (settings.file_flags & FILE_SAFE_SAVE) && (settings.file_flags & FILE_BACKUP))
        save_backup_copy(name);
    if (saved && sheet_cut_from(cur_sheet())) status_message(PARTIAL_SAVED_NOTE);
    return saved;
}

int file_save() {
    sheet *s = cur_sheet();
    if (!s) return 0;
    if (!s->name[0]) return save_as(names().work_dir, "");
    char name[NAME_MAX_LEN + 1];
    name_copy(name, s->name, NAME_MAX_LEN + 1);
    return sheet_save(name);
}

int save_prompt(char *name, const char *directory, const char *extension) {
    char old[NAME_MAX_LEN + 1];
    name_copy(old, name, NAME_MAX_LEN + 1);
    if (!prompt("Save:", name, LOAD_TYPED_MAX, 0x41, 2)) return 0;
    if (!name_fits(name, directory)) return 0;
    if (!old[0])
        full_path(name, directory, extension);
    else
        save_name_apply(name, old, directory);
    return 1;
}

int save_as(const char *directory, const char *extension) {
    sheet *s = cur_sheet();
    if (!s) return 0;
    char name[NAME_MAX_LEN + 1];
    name_copy(name, s->name, NAME_MAX_LEN + 1);
    if (!save_prompt(name, directory, extension)) return 0;
    // Another existing file under the new name is only replaced when the user says so.
    if (!fs_same_file(name, s->name) && fs_mode(name) >= 0 &&
        show_msg(3, 101, MSG_ESC_CANCEL | MSG_YES | MSG_NO, name) != MSG_YES)
        return 0;
    name_copy(s->name, name, NAME_MAX_LEN + 1);
    status_update();
    return sheet_save(name);
}

int file_save_as() {
    return save_as(names().work_dir, settings.def_ext);
}

// Writes one changed sheet of Save All under its own name, without Safe Save or backups.
static void save_all_one(mem_handle sh) {
    sheet *s = sheet_at(sh);
    if (!s->changed) return;
    if (!s->name[0]) {
        show_msg(MSG_NO_FILE_NAME, MSG_ESC_CANCEL, "");
        return;
    }
    mem_handle before = cur_sheet_handle();
    sheet_set_current(sh);
    int ok = !partial_save_refused(s->name) && !journal_save_refused(s, s->name) &&
             disk_overwrite_ok(s->name);
    sheet_set_current(before);
    if (!ok) return;
    int r = sheet_write(s, nullptr);
    if (r != WRITE_DONE && file_io().failure_shown) return;
    if (r == WRITE_NOT_CREATED) show_msg(MSG_CANNOT_OPEN_OUTPUT, MSG_ESC_CANCEL, s->name);
    if (r == WRITE_FAILED) show_msg(MSG_WRITE_ERROR, MSG_ESC_CANCEL, s->name);
}

int file_save_all() {
    uint32_t front = view_ring_front();
    uint32_t v = front;
    while (v) {
        save_all_one(view_at(v)->sheet_h);
        v = view_ring_prev(v);
        if (v == front) break;
    }
    status_update();
    return 1;
}

int ask_save_due(uint32_t v) {
    view *vp = view_at(v);
    if (!vp) return 0;
    sheet *s = sheet_at(vp->sheet_h);
    return !(s->flags & SHEET_NEVER_ASK) && s->changed;
}

int ask_save(uint32_t v) {
    if (!ask_save_due(v)) return 1;
    view *vp = view_at(v);
    sheet *s = sheet_at(vp->sheet_h);
    int answer = show_msg(MSG_UNSAVED_CHANGES, MSG_ESC_CANCEL | MSG_YES | MSG_NO, s->name);
    if (answer == MSG_NO) return 1;
    if (answer != MSG_YES) return 0;
    // The question may be about a view that is not current (quitting asks for every view):
    // the save acts on that view's sheet.
    mem_handle before = cur_sheet_handle();
    sheet_set_current(vp->sheet_h);
    int saved = save_as(names().work_dir, "");
    sheet_set_current(before);
    return saved;
}

int offer_reload() {
    view *v = cur_view();
    if (!v) return 0;
    sheet *s = sheet_at(v->sheet_h);
    if (s->changed || !s->name[0] || !stamp_offer_reload(s)) return 0;
    if (show_msg(MSG_RELOAD_CHANGED, MSG_YES | MSG_NO, s->name) != MSG_YES) {
        stamp_decline(s);
        return 0;
    }
    char name[NAME_MAX_LEN + 1];
    name_copy(name, s->name, sizeof name);
    return load_file(name, names().work_dir, "");
}

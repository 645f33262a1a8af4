// The journal of unsaved work: which sheets have changes not yet journalled, when their journal
// falls due, taking what it needs and handing it to the writer thread (files/journal_writer.cc),
// removing it on save, close and quit, and the lock file of each open file. The questions asked
// when a file is opened are in files/journal_ask.cc.
#include "files/journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "base/fs.h"
#include "base/msg.h"
#include "base/settings.h"
#include "dialogs/message.h"
#include "edit/view.h"
#include "files/journal_internal.h"
#include "platform/file.h"
#include "platform/state_file.h"
#include "text/journal_text.h"

journal_state jst;

namespace {

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string journal_path_key(const std::string &path) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

namespace {

jsheet &track(const sheet *s) {
    return jst.sheets[s];
}

// A sheet of the view ring that may be journalled: a file's or an unnamed one, never a scrap
// sheet nor a part of a file too big for memory.
int journalled(const sheet *s) {
    return !(s->flags & (SHEET_NEVER_ASK | SHEET_PARTIAL));
}

void on_change(mem_handle sh, int kind, uint32_t n, uint32_t k) {
    if (!sh) return;
    jsheet &j = track(sheet_at(sh));
    if (j.base.ok) jmap_event(&j.map, kind, n, k);
    int64_t t = now_ms();
    if (!j.dirty) j.dirty_since = t;
    j.dirty = 1;
    j.last_change = t;
}

// The file's state now, for the question "changed on disk since".
void take_identity(jsheet &j, const char *path) {
    pfile_stamp st;
    if (pfile_stamp_of(path, &st) == 0) {
        j.file_size = st.size;
        j.file_mtime_ns = st.mtime_ns;
    } else {
        j.file_size = -1;
        j.file_mtime_ns = 0;
    }
}

// A saved text is a base only when loading the file again gives the same lines: no line was
// cut into pieces and no tabs are expanded or compressed on the way.
int save_gives_base(const sheet *s) {
    if (settings.file_flags & (FILE_EXPAND_TABS | FILE_COMPRESS_TABS)) return 0;
    for (uint32_t n = 0; n < s->line_count; n++)
        if (line_continues(line_text(s, n))) return 0;
    return 1;
}

void take_base(jsheet &j, const sheet *s) {
    j.base = journal_base{};
    j.map = journal_map{};
    if (jtext_size(s) >= JOURNAL_WHOLE_BELOW) {
        jtext_base_take(s, &j.base);
        jmap_start(&j.map, s->line_count);
    }
}

void on_file(const sheet *s, int kind) {
    if (kind == SHEET_FILE_GONE) {
        auto it = jst.sheets.find(s);
        if (it == jst.sheets.end()) return;
        journal_drop_file(it->second);  // closed or emptied: its changes were let go
        journal_unlock(it->second);
        jst.sheets.erase(it);
        return;
    }
    jsheet &j = track(s);
    journal_drop_file(j);  // the text is the file's now
    j.dirty = 0;
    j.began = 0;
    take_identity(j, s->name);
    if (kind == SHEET_FILE_LOADED || save_gives_base(s))
        take_base(j, s);
    else
        j.base = journal_base{}, j.map = journal_map{};
    // Saved under a new name (Save As): the lock follows the name, and the sheet is no longer
    // another tov's file.
    if (kind == SHEET_FILE_SAVED && j.read_only && j.read_only_path != s->name) j.read_only = 0;
    if (kind == SHEET_FILE_SAVED && !j.read_only && j.lock_path != s->name && journal_on()) {
        journal_unlock(j);
        journal_lock_take(j, s->name);
    }
}

// The journal file of a sheet: named after its file (or a serial when unnamed) and this process.
const std::string &journal_name_of(const sheet *s, jsheet &j) {
    if (j.name.empty()) {
        if (s->name[0])
            j.name = journal_dir() + "/" + journal_path_key(s->name) + "-" +
                     std::to_string(pstate_pid()) + JOURNAL_SUFFIX;
        else
            j.name = journal_dir() + "/unnamed-" + std::to_string(pstate_pid()) + "-" +
                     std::to_string(++jst.unnamed_serial) + JOURNAL_SUFFIX;
    }
    return j.name;
}

// Takes what the sheet's journal needs now and hands it to the writer thread: the changed
// lines' text and the numbers of the others, never a pass over the whole text. 1 handed over.
int write_one(const sheet *s, jsheet &j) {
    if (!journal_dir_ready()) return 0;
    if (!j.began) j.began = static_cast<int64_t>(std::time(nullptr));
    journal_job job;
    job.name = journal_name_of(s, j);
    journal_head &h = job.head;
    h.pid = pstate_pid();
    h.host = jst.host;
    h.user = jst.user;
    h.began = j.began;
    h.written = static_cast<int64_t>(std::time(nullptr));
    h.path = s->name;
    h.file_size = s->name[0] ? j.file_size : -1;
    h.file_mtime_ns = j.file_mtime_ns;
    h.sheet_flags = s->flags & JOURNAL_FLAG_BITS;
    // A map that lost count of the lines is not trusted: the text goes whole, with no base.
    int mapped = j.base.ok && j.map.lines == s->line_count;
    if (mapped) job.base = j.base;
    job.runs = jtext_snapshot(s, mapped ? &j.map : nullptr);
    journal_writer_submit(std::move(job));
    j.dirty = 0;
    return 1;
}

// What the writer thread finished: the counters, and a failed write is tried again later and
// reported once.
void take_results() {
    int64_t t = now_ms();
    for (journal_done &d : journal_writer_results()) {
        if (!d.err) {
            jst.stats.bytes_written += d.bytes;
            jst.stats.writes++;
            continue;
        }
        journal_report(MSG_JOURNAL_WRITE, d.name + ": " + pfile_strerror(d.err));
        for (auto &[s, j] : jst.sheets)
            if (j.name == d.name) j.dirty = 1, j.failed_at = t;
    }
}

// Calls f for each sheet of the view ring once.
template <typename F>
void each_sheet(F f) {
    uint32_t front = view_ring_front();
    const sheet *seen_last = nullptr;
    for (uint32_t v = front; v;) {
        sheet *s = sheet_at(view_at(v)->sheet_h);
        if (s != seen_last) f(s);
        seen_last = s;
        v = view_ring_prev(v);
        if (v == front) break;
    }
}

}  // namespace

void journal_reset() {
    journal_writer_stop();
    jst = journal_state{};
}

void journal_install() {
    sheet_set_event_hook(on_change);
    sheet_set_file_hook(on_file);
}

void journal_arm() {
    jst.armed = 1;
    jst.host = pstate_host();
    jst.user = pstate_user();
}

std::string journal_dir() {
    const char *home_env = std::getenv("HOME");
    std::string home = home_env && home_env[0] == '/' ? home_env : "/tmp";
    // The setting as typed: absolute, "~/..." or else under the home folder, never under
    // whatever the current folder happens to be.
    const char *set = settings.journal_dir;
    if (set[0] == '/') return set;
    if (set[0] == '~' && (set[1] == '/' || !set[1])) return home + (set + 1);
    if (set[0]) return home + "/" + set;
    const char *xdg = std::getenv("XDG_STATE_HOME");
    // Only an absolute folder counts, as the base directory rules say of these variables.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tov";
    return home + "/.local/state/tov";
}

int journal_on() {
    return jst.armed && !settings.journal_off;
}

int journal_dir_ready() {
    std::string dir = journal_dir();
    if (dir == jst.dir_checked) return jst.dir_ok;
    jst.dir_checked = dir;
    int e = pstate_dir_ready(dir.c_str());
    jst.dir_ok = e == 0;
    if (e) journal_report(MSG_JOURNAL_DIR, dir + ": " + journal_refusal(e));
    return jst.dir_ok;
}

void journal_drop_file(jsheet &j) {
    if (j.name.empty()) return;
    // A write of it still in flight would bring it back after the removal.
    journal_writer_cancel(j.name);
    pstate_remove(j.name.c_str());
    j.name.clear();
}

long journal_tick(int idle) {
    if (!journal_on()) return -1;
    take_results();
    int64_t t = now_ms();
    long next = -1;
    each_sheet([&](const sheet *s) {
        if (!journalled(s)) return;
        jsheet &j = track(s);
        if (!s->changed) {
            // Back to the file's text (undone to it, or a change that did nothing).
            if (!j.name.empty()) journal_drop_file(j), j.began = 0;
            j.dirty = 0;
            return;
        }
        // A change no notice told of (the first since load) still gets its journal.
        if (!j.dirty && j.name.empty()) {
            j.dirty = 1;
            j.dirty_since = j.last_change = t;
        }
        if (!j.dirty || j.failed_at + 10000 > t) return;
        long wait = static_cast<long>(
            std::min(j.dirty_since + JOURNAL_LATEST_MS, j.last_change + JOURNAL_PAUSE_MS) - t);
        if (!idle) wait = static_cast<long>(j.dirty_since + JOURNAL_LATEST_MS - t);
        if (wait <= 0) {
            if (!write_one(s, j)) j.failed_at = t;
            return;
        }
        if (next < 0 || wait < next) next = wait;
    });
    return next;
}

int journal_write_now(const sheet *s) {
    if (!journal_on()) return 0;
    jsheet &j = track(s);
    if (!write_one(s, j)) return 0;
    journal_writer_wait();
    take_results();
    return !j.dirty;
}

void journal_flush_all() {
    if (!journal_on()) return;
    each_sheet([&](const sheet *s) {
        if (!journalled(s) || !s->changed) return;
        jsheet &j = track(s);
        if (j.dirty || j.name.empty()) write_one(s, j);
    });
    journal_writer_wait();
    take_results();
}

std::string journal_refusal(int e) {
    if (e == ELOOP) return "a symbolic link";
    if (e == EPERM) return "another user's";
    if (e == EINVAL) return "not a plain file";
    return pfile_strerror(e);
}

void journal_report(msg_id id, const std::string &text) {
    std::string key = std::to_string(id.code) + text;
    if (jst.reported.count(key)) return;
    jst.reported.insert(key);
    jst.pending.push_back({id, text});
}

void journal_report_pending() {
    while (!jst.pending.empty()) {
        auto [id, text] = jst.pending.front();
        jst.pending.erase(jst.pending.begin());
        show_msg(id, MSG_SPACE_CONTINUE, text.c_str());
    }
}

int journal_save_refused(const sheet *s, const char *name) {
    auto it = jst.sheets.find(s);
    if (it == jst.sheets.end() || !it->second.read_only) return 0;
    const std::string &shared = it->second.read_only_path;
    if (shared != name && !fs_same_file(shared.c_str(), name)) return 0;
    msg_id why =
        it->second.read_only == JOURNAL_RO_ASKED ? MSG_OPENED_READ_ONLY : MSG_JOURNAL_READ_ONLY;
    show_msg(why, MSG_ESC_CANCEL, shared.c_str());
    return 1;
}

int journal_file_refused(const char *name) {
    for (const auto &[s, j] : jst.sheets)
        if (j.read_only != JOURNAL_RO_NONE && journal_save_refused(s, name)) return 1;
    return 0;
}

void journal_open_read_only(int on) {
    jst.open_read_only = on;
}

void journal_quit() {
    for (auto &[s, j] : jst.sheets) {
        journal_drop_file(j);
        journal_unlock(j);
    }
    jst.sheets.clear();
    journal_writer_stop();
}

const journal_stats &journal_counts() {
    return jst.stats;
}

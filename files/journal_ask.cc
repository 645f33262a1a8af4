// What the journal asks when a file is opened: the lock of a file another tov has open, and the
// offer to recover a journal that a tov which no longer runs left behind (also the unnamed
// sheet's at start-up). Damaged and foreign journal files are reported by name and left alone.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/colours.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/msg.h"
#include "dialogs/pick_list.h"
#include "files/journal_internal.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/state_file.h"
#include "screen/window.h"
#include "text/undo.h"

namespace {

constexpr int ASK_COLS = 72;
constexpr int ASK_TOP = 2;
constexpr int ASK_LIST_POSITION = 3;  // win_pos_table entry: below the box
constexpr int ASK_COLOUR = 2;         // the message boxes' colour slot

// The question's lines in a framed box, then a list of answers chosen by their first letter or
// with Enter (the first is the default). The chosen index, or -1 after Esc.
int ask(const std::vector<std::string> &lines, std::vector<std::string> answers) {
    static constexpr help_context ASK_HELP = {HELP_SEC_JOURNAL, HELP_TOPIC_FIRST, HELP_CENTRED,
                                              HELP_CENTRED};
    const help_context *before = help_context_set(&ASK_HELP);
    int cols = std::min(ASK_COLS, con_cols());
    int rows = static_cast<int>(lines.size()) + 2;
    uint8_t attr = colour_table[ASK_COLOUR][0];
    text_window w;
    win_init(&w, screen_root, rows, cols, ASK_TOP, (con_cols() - cols) / 2);
    win_fill(&w, 0, rows - 1, 0, cols - 1, static_cast<uint16_t>(0x20 | attr << 8));
    win_frame(&w, FRAME_DOUBLE, attr);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &l = lines[i];
        // A long file name keeps its end in view.
        size_t room = static_cast<size_t>(cols - 2);
        win_puts(&w, static_cast<int>(i) + 1, 1,
                 (l.size() > room ? "..." + l.substr(l.size() - room + 3) : l).c_str());
    }
    win_show(&w);
    size_t width = 0;
    for (auto &a : answers) width = std::max(width, a.size());
    std::vector<char *> items;
    for (auto &a : answers) {
        a.resize(width, ' ');
        items.push_back(a.data());
    }
    int16_t sel = 0;
    int chosen = pick_list(items.data(), static_cast<int>(items.size()), &sel,
                           ASK_LIST_POSITION | pick_hotkeys, static_cast<int>(width) + 2);
    win_destroy(&w);
    help_context_set(before);
    return chosen;
}

std::string when(int64_t t) {
    char buf[64];
    time_t tt = static_cast<time_t>(t);
    struct tm tmv;
    if (!localtime_r(&tt, &tmv) || !std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tmv))
        return "an earlier run";
    return buf;
}

// Who holds a lock file.
struct holder {
    int pid = 0;
    std::string host, user, path;
};

constexpr const char *LOCK_SIGNATURE = "tov-lock 1";

int read_lock(const std::string &name, holder *h) {
    std::string bytes;
    if (pstate_read(name.c_str(), &bytes, 8192) != 0) return 0;
    std::vector<std::string> f;
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        size_t nl = bytes.find('\n', at);
        if (nl == std::string::npos) return 0;
        f.push_back(bytes.substr(at, nl - at));
        at = nl + 1;
    }
    if (f[0] != LOCK_SIGNATURE) return 0;
    h->pid = std::atoi(f[1].c_str());
    h->host = f[2];
    h->user = f[3];
    h->path = bytes.substr(at);
    return h->pid > 0;
}

std::string lock_name(const std::string &path) {
    return journal_dir() + "/" + journal_path_key(path) + LOCK_SUFFIX;
}

// A process that still runs: on this host one whose pid answers; on another host we cannot
// tell, so it counts as running.
int holder_live(const holder &h) {
    if (h.host != jst.host) return 1;
    return h.pid != pstate_pid() && pstate_alive(h.pid);
}

// A journal file found for a file: its name, what it says, and whether it may be offered.
struct found {
    std::string name;
    journal_head head;
    std::vector<journal_run> runs;
};

// The journals in the folder whose names start with `prefix`, left by tovs that no longer run;
// damaged or foreign ones are reported. Newest first.
std::vector<found> left_journals(const std::string &prefix, const std::string &path,
                                 const std::string &mine) {
    std::vector<found> out;
    std::vector<std::string> names;
    std::string dir = journal_dir();
    if (pstate_list(dir.c_str(), &names) != 0) return out;
    std::string suffix = JOURNAL_SUFFIX;
    for (const std::string &n : names) {
        if (n.compare(0, prefix.size(), prefix) != 0 || n.size() < suffix.size() ||
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        found f;
        f.name = dir + "/" + n;
        if (f.name == mine) continue;
        std::string bytes;
        if (int e = pstate_read(f.name.c_str(), &bytes, JOURNAL_READ_MAX)) {
            journal_report(MSG_JOURNAL_DAMAGED, f.name + ": " + journal_refusal(e));
            continue;
        }
        if (!jtext_decode(bytes, &f.head, &f.runs)) {
            journal_report(MSG_JOURNAL_DAMAGED, f.name);
            continue;
        }
        if (f.head.path != path) continue;  // another file whose name hashes the same
        holder h{f.head.pid, f.head.host, f.head.user, f.head.path};
        if (holder_live(h)) continue;  // the journal of a tov that still runs
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(),
              [](const found &a, const found &b) { return a.head.written > b.head.written; });
    return out;
}

// The recovered text replaces the sheet's; its journal is ours from now on: written at once
// under our name before the old file goes, so that no moment holds neither.
int take_over(sheet *s, jsheet &j, const found &f) {
    if (!jtext_rebuild(f.head, f.runs)) {
        journal_report(MSG_JOURNAL_MISMATCH, f.name);
        return 0;
    }
    undo_forget(s);
    s->changed = 1;
    // The lines the journal took from the file are still the file's: later journals go on
    // referring to them rather than carrying the whole text.
    if (j.base.ok && jtext_needs_base(f.runs) && j.base.whole == f.head.base_hash)
        jmap_from_runs(&j.map, f.runs);
    j.began = f.head.began;
    j.dirty = 1;
    // Should ours not be written, the old journal stays: the next start offers it again.
    if (journal_write_now(s)) pstate_remove(f.name.c_str());
    return 1;
}

int changed_since(const found &f, const char *path) {
    pfile_stamp st;
    int exists = pfile_stamp_of(path, &st) == 0;
    if (f.head.file_size < 0) return exists;
    return !exists || st.size != f.head.file_size || st.mtime_ns != f.head.file_mtime_ns;
}

// Rows of the difference list at most: a journal that rewrote a whole large file is shown
// by its start.
constexpr size_t DIFF_ROWS_MAX = 5000;

// One row of the difference: a sign, the line's number and its text, made printable and cut to
// the list's width without splitting a UTF-8 character.
std::string diff_row(char sign, uint32_t n, const char *text, size_t len, size_t width) {
    std::string row = std::string(1, sign) + std::to_string(n + 1) + ": ";
    for (size_t i = 0; i < len && row.size() < width; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        row.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
    }
    if (row.size() >= width) {
        row.resize(width);
        while (!row.empty() && (static_cast<unsigned char>(row.back()) & 0xC0) == 0x80)
            row.pop_back();
        if (!row.empty() && static_cast<unsigned char>(row.back()) >= 0xC0) row.pop_back();
    }
    return row;
}

std::string sheet_line(const sheet *s, uint32_t n) {
    const line_rec *r = line_text(s, n);
    return std::string(reinterpret_cast<const char *>(line_chars(r)),
                       static_cast<size_t>(r->length));
}

// What the journal changes in the file as the sheet holds it: "-" rows of the file's lines the
// journal drops, "+" rows of the lines it carries. A journal over the file as it was loaded
// says line by line which lines it kept; a journal of the whole text is compared by its common
// start and end.
std::vector<std::string> difference_of(const sheet *s, const found &f, size_t width) {
    std::vector<std::string> rows;
    auto add = [&](char sign, uint32_t n, const std::string &t) {
        if (rows.size() < DIFF_ROWS_MAX)
            rows.push_back(diff_row(sign, n, t.data(), t.size(), width));
    };
    if (jtext_needs_base(f.runs)) {
        journal_base b;
        jtext_base_take(s, &b);
        if (b.count != f.head.base_count || b.whole != f.head.base_hash) {
            rows.push_back("The file has changed on disk: the journal no longer fits it.");
            return rows;
        }
        uint32_t next = 0, row = 0;
        for (const journal_run &r : f.runs) {
            if (r.from == JRUN_TEXT) {
                size_t at = 0;
                for (uint16_t len : r.lens) {
                    add('+', row++, r.text.substr(at, len & 0x7FFF));
                    at += len & 0x7FFF;
                }
                continue;
            }
            for (; next < r.from; next++) add('-', next, sheet_line(s, next));
            // Lines of the file taken again from further up are new here.
            for (uint32_t n = r.from; n < r.from + r.count; n++, row++)
                if (n < next) add('+', row, sheet_line(s, n));
            next = std::max(next, r.from + r.count);
        }
        for (; next < s->line_count; next++) add('-', next, sheet_line(s, next));
    } else {
        std::vector<std::string> mine;
        for (const journal_run &r : f.runs) {
            size_t at = 0;
            for (uint16_t len : r.lens) {
                mine.push_back(r.text.substr(at, len & 0x7FFF));
                at += len & 0x7FFF;
            }
        }
        uint32_t disk = s->line_count, have = static_cast<uint32_t>(mine.size()), head = 0,
                 tail = 0;
        while (head < disk && head < have && sheet_line(s, head) == mine[head]) head++;
        while (tail < disk - head && tail < have - head &&
               sheet_line(s, disk - 1 - tail) == mine[have - 1 - tail])
            tail++;
        for (uint32_t n = head; n < disk - tail; n++) add('-', n, sheet_line(s, n));
        for (uint32_t n = head; n < have - tail; n++) add('+', n, mine[n]);
    }
    if (rows.empty()) rows.push_back("The journal holds the file's text as it is.");
    return rows;
}

// Shows the difference in a list until Enter or Esc.
void show_difference(const sheet *s, const found &f) {
    int width = std::max(20, std::min(ASK_COLS, con_cols() - 4));
    std::vector<std::string> rows = difference_of(s, f, static_cast<size_t>(width));
    rows.insert(rows.begin(), "Lines of the file (-) and of the journal (+):");
    std::vector<char *> items;
    for (auto &r : rows) {
        r.resize(static_cast<size_t>(width), ' ');
        items.push_back(r.data());
    }
    int16_t sel = 0;
    pick_list(items.data(), static_cast<int>(items.size()), &sel, ASK_LIST_POSITION, width);
}

void offer_file_journal(sheet *s, jsheet &j) {
    std::vector<found> left = left_journals(journal_path_key(s->name) + "-", s->name, j.name);
    journal_report_pending();
    if (left.empty()) return;
    const found &f = left.front();
    std::vector<std::string> lines = {
        "A journal holds unsaved changes of this file from " + when(f.head.written) + ":",
        std::string(s->name),
        "The tov that wrote it (pid " + std::to_string(f.head.pid) + ") ended without saving.",
    };
    if (changed_since(f, s->name)) lines.push_back("The file has changed on disk since.");
    enum { RECOVER, AS_ON_DISK, DIFFERENCE, DELETE };
    int chosen = DIFFERENCE;
    while (chosen == DIFFERENCE) {
        chosen = ask(lines, {"Recover", "Open as on disk (keep the journal)", "Show the difference",
                             "Delete the journal"});
        if (chosen == DIFFERENCE) show_difference(s, f);
    }
    if (chosen == RECOVER) take_over(s, j, f);
    if (chosen == DELETE) pstate_remove(f.name.c_str());
}

}  // namespace

int journal_lock_take(jsheet &j, const char *path) {
    std::string body = std::string(LOCK_SIGNATURE) + "\n" + std::to_string(pstate_pid()) + "\n" +
                       jst.host + "\n" + jst.user + "\n" + path;
    std::string name = lock_name(path);
    // Made only where none is, so that two tovs opening the file at one moment cannot both
    // take it; a lock its holder left behind is removed and made afresh.
    for (int tries = 0; tries < 2; tries++) {
        int e = pstate_create(name.c_str(), body.data(), body.size());
        if (e == 0) {
            j.lock_path = path;
            j.lock_file = name;
            return 1;
        }
        if (e != EEXIST) return 1;  // no lock can be written: the file opens unmarked
        holder h;
        if (read_lock(name, &h) && h.path == path && holder_live(h)) return 0;
        pstate_remove(name.c_str());
    }
    return 1;
}

void journal_unlock(jsheet &j) {
    if (j.lock_path.empty()) return;
    const std::string &name = j.lock_file;
    holder h;
    // Only our own lock goes: another tov may have taken it over meanwhile.
    if (read_lock(name, &h) && h.pid == pstate_pid() && h.host == jst.host)
        pstate_remove(name.c_str());
    j.lock_path.clear();
    j.lock_file.clear();
}

int journal_opened() {
    jst.cancelled = 0;
    sheet *s = cur_sheet();
    if (!s || !s->name[0]) return 1;
    // Asked for read-only: the file is never written from here, so it takes no lock and asks
    // nothing about another tov's lock. Loading it again (the reload after another program
    // changed it) keeps it read-only.
    bool asked =
        jst.open_read_only || (jst.sheets.count(s) && jst.sheets[s].read_only == JOURNAL_RO_ASKED &&
                               jst.sheets[s].read_only_path == s->name);
    if (asked) {
        jsheet &j = jst.sheets[s];
        journal_unlock(j);
        j.read_only = JOURNAL_RO_ASKED;
        j.read_only_path = s->name;
    }
    if (!journal_on()) return 1;
    if (!journal_dir_ready()) {
        journal_report_pending();
        return 1;
    }
    jsheet &j = jst.sheets[s];
    if (asked) {
        offer_file_journal(s, j);
        return 1;
    }
    j.read_only = JOURNAL_RO_NONE;
    holder h;
    int other = read_lock(lock_name(s->name), &h) && h.path == s->name && holder_live(h);
    if (!other && j.lock_path != s->name) {
        // No lock, or one its process left behind: ours now, unless another tov took it
        // between the look and the taking.
        journal_unlock(j);
        other = !journal_lock_take(j, s->name) && read_lock(lock_name(s->name), &h);
    }
    if (other) {
        // The file this sheet held before is not open here any more.
        journal_unlock(j);
        std::vector<std::string> lines = {
            std::string(s->name) + " is open in another tov (pid " + std::to_string(h.pid) +
                (h.host != jst.host ? " on " + h.host : "") + ")",
        };
        int chosen = ask(lines, {"Read-only", "Open anyway", "Cancel"});
        if (chosen != 0 && chosen != 1) {
            jst.cancelled = 1;
            return 0;
        }
        j.read_only = chosen == 0 ? JOURNAL_RO_SHARED : JOURNAL_RO_NONE;
        j.read_only_path = s->name;
    }
    offer_file_journal(s, j);
    return 1;
}

int journal_open_cancelled() {
    return jst.cancelled;
}

int journal_offer_unnamed() {
    sheet *s = cur_sheet();
    if (!s || s->name[0] || !journal_on()) return 0;
    int ready = journal_dir_ready();
    std::vector<found> left;
    if (ready) left = left_journals("unnamed-", "", "");
    journal_report_pending();
    if (left.empty()) return 0;
    const found &f = left.front();
    int chosen = ask({"Recover unsaved text from " + when(f.head.written) + "?"},
                     {"Recover", "Not now", "Delete the journal"});
    if (chosen == 2) pstate_remove(f.name.c_str());
    return chosen == 0 && take_over(s, jst.sheets[s], f);
}

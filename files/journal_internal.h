// What the journal's own files share: the state of every tracked sheet, the folder check, the
// lock files and the questions asked when a file is opened.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/msg.h"
#include "files/journal.h"
#include "text/journal_text.h"

constexpr const char *JOURNAL_SUFFIX = ".tovj";
constexpr const char *LOCK_SUFFIX = ".lock";

// Why a sheet is read-only.
enum : int {
    JOURNAL_RO_NONE = 0,
    JOURNAL_RO_SHARED = 1,  // another tov has the file and the user chose "Read-only"
    JOURNAL_RO_ASKED = 2,   // the user asked for it on the command line (tov -R)
};

// One sheet's journal.
struct jsheet {
    journal_base base;       // its text as loaded or saved, when large enough to refer to
    int64_t file_size = -1;  // its file then
    int64_t file_mtime_ns = 0;
    std::string name;                          // the journal file written for it, "" while none is
    int64_t began = 0;                         // when its first unsaved change was journalled
    int dirty = 0;                             // changed since the journal was last written
    int64_t dirty_since = 0, last_change = 0;  // steady milliseconds
    int64_t failed_at = -100000;               // the last write failed then: wait before again
    std::string lock_path;                     // the file whose lock this sheet holds, "" none
    std::string lock_file;  // that lock's own name (the folder may change meanwhile)
    int read_only = 0;      // a JOURNAL_RO_* other than none: saving over read_only_path is refused
    std::string read_only_path;
};

struct journal_state {
    int armed = 0;  // the program runs for real (tests arm it with a folder of their own)
    std::string host, user;
    std::unordered_map<const sheet *, jsheet> sheets;
    std::string dir_checked;  // the folder last checked, and whether it could be used
    int dir_ok = 0;
    int unnamed_serial = 0;
    int cancelled = 0;               // the last journal_opened was cancelled by the user
    int open_read_only = 0;          // files opened now are opened read-only (tov -R)
    std::set<std::string> reported;  // problems shown once each
    std::vector<std::pair<msg_id, std::string>> pending;
    journal_stats stats;
};
extern journal_state jst;

// The journal's folder exists as a private folder of ours; a problem is reported once.
int journal_dir_ready();
void journal_drop_file(jsheet &j);
// Writes the sheet's journal now: 1 when it is on disk.
int journal_write_now(const sheet *s);
// The lock file of `path`: taken for the sheet (j.lock_path), and let go.
void journal_lock_take(jsheet &j, const char *path);
void journal_unlock(jsheet &j);
// Queues a problem for journal_report_pending (each text once a run).
void journal_report(msg_id id, const std::string &text);
// Words for why a state file or folder was refused.
std::string journal_refusal(int err);
// 64-bit hash of a path as 16 hex digits: names the journals and the lock of one file.
std::string journal_path_key(const std::string &path);

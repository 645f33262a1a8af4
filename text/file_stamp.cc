// The disk stamps of the sheets' files, kept beside the sheets by the sheet's address (sheet
// records never move), with the name they were taken for.
#include "text/file_stamp.h"

#include <string>
#include <unordered_map>

#include "platform/file.h"

namespace {

struct sheet_stamp {
    std::string name;
    pfile_stamp at{};        // the file as loaded or saved
    pfile_stamp declined{};  // a changed state the user chose not to load
    int has_declined = 0;
};

struct stamp_state {
    std::unordered_map<const sheet *, sheet_stamp> by_sheet;
};
stamp_state ss;

bool same(const pfile_stamp &a, const pfile_stamp &b) {
    return a.mtime_ns == b.mtime_ns && a.size == b.size && a.dev == b.dev && a.ino == b.ino;
}

// The changed state of the sheet's file now, or null when it has not changed.
const sheet_stamp *changed_now(const sheet *s, const char *name, pfile_stamp *now) {
    auto it = ss.by_sheet.find(s);
    if (it == ss.by_sheet.end() || it->second.name != name) return nullptr;
    if (pfile_stamp_of(name, now) != 0) return nullptr;
    return same(*now, it->second.at) ? nullptr : &it->second;
}

}  // namespace

void stamp_reset() {
    ss = stamp_state{};
}

void stamp_forget(const sheet *s) {
    ss.by_sheet.erase(s);
}

void stamp_take(const sheet *s, const char *name) {
    sheet_stamp st;
    st.name = name;
    if (pfile_stamp_of(name, &st.at) != 0) {
        ss.by_sheet.erase(s);
        return;
    }
    ss.by_sheet[s] = st;
}

int stamp_changed(const sheet *s, const char *name) {
    pfile_stamp now;
    return changed_now(s, name, &now) != nullptr;
}

int stamp_offer_reload(const sheet *s) {
    pfile_stamp now;
    const sheet_stamp *st = changed_now(s, s->name, &now);
    return st && !(st->has_declined && same(st->declined, now));
}

void stamp_decline(const sheet *s) {
    auto it = ss.by_sheet.find(s);
    if (it == ss.by_sheet.end()) return;
    if (pfile_stamp_of(s->name, &it->second.declined) == 0) it->second.has_declined = 1;
}

// The undo history: steps of notes taken before each change of a sheet's lines (a line's old
// text, lines inserted, lines deleted with their texts), played backwards by the sheet's own
// operations. Playing a step back notes its inverse, which becomes the redo step, so both
// directions use the same few records and the same code.
#include "text/undo.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/sheet_internal.h"

namespace {

enum : uint8_t { REC_TEXT = 0, REC_INSERTED = 1, REC_DELETED = 2 };

// One note. TEXT: line n held the text at text_at (continues flag in `cont`). INSERTED: k lines
// were opened at n. DELETED: lines from n were deleted; their texts follow each other from
// text_at, their lengths (with LINE_CONTINUES for a continued line) from lens_at. The texts and
// lengths live in the group's own two arrays, so a note costs a few words beside its text and a
// step of 200,000 changed lines holds little more than their text.
struct undo_rec {
    uint8_t kind;
    uint8_t cont;
    uint32_t n, k;
    uint32_t text_at, text_len;
    uint32_t lens_at;
};

struct cursor_pos {
    uint32_t row;
    int16_t col;
};

struct undo_group {
    uint64_t id;        // names the text state after this step
    cursor_pos before;  // where the command's cursor stood before the step
    cursor_pos after;
    uint64_t step;  // the step that may still add notes to it, 0 when closed
    int joinable;   // UNDO_JOIN_*: what may still join it
    int overflow;   // grew past the bound: its notes are gone
    size_t bytes;  // what the group holds: its arrays' capacity and its own record
    std::vector<undo_rec> recs;
    std::string text;
    std::vector<uint16_t> lens;
};

struct history {
    std::deque<undo_group> undo, redo;
    uint64_t base_id = 0;   // state below the oldest kept step
    uint64_t saved_id = 0;  // state last loaded or saved
    size_t bytes = 0;
    int dropped = 0;  // older steps were dropped for the bound
};

constexpr uint64_t UNREACHABLE = ~0ull;  // a saved state no step leads back to
constexpr size_t REC_OVERHEAD = sizeof(undo_rec);
constexpr size_t GROUP_OVERHEAD = sizeof(undo_group) + 16;

enum : int { APPLY_NONE = 0, APPLY_UNDO, APPLY_REDO };

struct undo_state {
    std::unordered_map<const sheet *, history> sheets_h;
    uint64_t next_id = 1;
    uint64_t step = 0;  // the open step, 0 when none
    uint64_t steps_begun = 0;
    const sheet *step_sheet = nullptr;
    int step_mark = -1;
    cursor_pos step_pos{0, 0};
    int step_joinable = 0;
    std::vector<const sheet *> touched;  // sheets the open step changed
    int applying = APPLY_NONE;
    undo_group *target = nullptr;  // where notes go while a step is played
    size_t max_bytes = UNDO_BYTES_MAX;
    uint32_t max_steps = UNDO_STEPS_MAX;
};
undo_state us;

bool recorded(const sheet *s) {
    return !(s->flags & SHEET_NEVER_ASK);
}

uint64_t state_id(const history &h) {
    return h.undo.empty() ? h.base_id : h.undo.back().id;
}

// The bytes a group holds: its notes, their texts and lengths, and its own record. (A closed
// group gives back the spare room its arrays grew with, so this is what it keeps.)
size_t group_bytes(const undo_group &g) {
    return GROUP_OVERHEAD + g.recs.size() * sizeof(undo_rec) + g.text.size() +
           g.lens.size() * sizeof(uint16_t);
}

void drop_redo(history &h) {
    for (const undo_group &g : h.redo) {
        h.bytes -= g.bytes;
        if (g.id == h.saved_id) h.saved_id = UNREACHABLE;
    }
    h.redo.clear();
}

// Keeps the bound by dropping the oldest closed steps; the open top step stays.
void trim(history &h) {
    while (h.undo.size() > 1 && (h.bytes > us.max_bytes || h.undo.size() > us.max_steps)) {
        undo_group &old = h.undo.front();
        h.base_id = old.id;
        h.bytes -= old.bytes;
        h.undo.pop_front();
        h.dropped = 1;
    }
}

cursor_pos mark_pos(sheet *s, int m) {
    if (m < 0) return {0, 0};
    const mark *mk = mark_at(s, m);
    return {mk->row, mk->col};
}

// The group a note of this sheet goes into: the step's open group, or a new one.
undo_group *open_group(sheet *s, uint32_t n) {
    if (us.applying != APPLY_NONE) return us.target;
    history &h = us.sheets_h[s];
    if (us.step && !h.undo.empty() && h.undo.back().step == us.step) return &h.undo.back();
    drop_redo(h);
    undo_group g{};
    g.id = us.next_id++;
    g.before = s == us.step_sheet ? us.step_pos : cursor_pos{n, 0};
    g.after = g.before;
    g.step = us.step;
    g.joinable = us.step_joinable;
    g.bytes = GROUP_OVERHEAD;
    h.bytes += g.bytes;
    h.undo.push_back(std::move(g));
    if (us.step)
        us.touched.push_back(s);
    else
        trim(h);  // a change outside any step is a step of its own
    return &h.undo.back();
}

// What a step too big for the bound leaves: the history starts after it, as nothing before it
// can be reached again.
void restart_after(history &h) {
    h.base_id = h.undo.back().id;
    for (const undo_group &o : h.undo) h.bytes -= o.bytes;
    h.undo.clear();
    h.dropped = 1;
}

// A group that passes the bound on its own loses its notes: it cannot be undone.
void overflow(sheet *s, undo_group *g) {
    history &h = us.sheets_h[s];
    g->recs = {};
    g->text = {};
    g->lens = {};
    h.bytes -= g->bytes - group_bytes(*g);
    g->bytes = group_bytes(*g);
    g->overflow = 1;
    if (!g->step) restart_after(h);
}

// Files note r, whose text and lengths are already in the group's arrays, and keeps the bound.
void add_rec(sheet *s, undo_group *g, const undo_rec &r) {
    g->recs.push_back(r);
    size_t b = group_bytes(*g) - g->bytes;
    g->bytes += b;
    if (us.applying != APPLY_NONE) return;  // accounted when the played step is filed
    history &h = us.sheets_h[s];
    h.bytes += b;
    if (g->bytes > us.max_bytes)
        overflow(s, g);
    else if (h.bytes > us.max_bytes)
        trim(h);
}

void copy_line(const sheet *s, uint32_t n, undo_group *g, undo_rec &r) {
    const line_rec *rec = line_text(s, n);
    r.text_at = static_cast<uint32_t>(g->text.size());
    r.text_len = static_cast<uint32_t>(rec->length);
    g->text.append(reinterpret_cast<const char *>(line_chars(rec)), r.text_len);
    r.cont = static_cast<uint8_t>(line_continues(rec));
}

// Closes a step's group: the cursor after it, and what an overflow leaves.
void close_group(const sheet *s) {
    auto it = us.sheets_h.find(s);
    if (it == us.sheets_h.end() || it->second.undo.empty()) return;
    history &h = it->second;
    undo_group &g = h.undo.back();
    if (g.step != us.step) return;
    g.step = 0;
    g.recs.shrink_to_fit();
    g.text.shrink_to_fit();
    g.lens.shrink_to_fit();
    if (s == us.step_sheet && us.step_mark >= 0)
        g.after = mark_pos(const_cast<sheet *>(s), us.step_mark);
    if (g.overflow)
        restart_after(h);
    else
        trim(h);
}

void apply_rec(sheet *s, const undo_group &g, const undo_rec &r) {
    switch (r.kind) {
        case REC_TEXT:
            line_restore(s, r.n, g.text.data() + r.text_at, static_cast<int>(r.text_len), r.cont);
            break;
        case REC_INSERTED: {
            // Only the inserted lines go: a piece of a long line before them still continues
            // into what followed them, as it did before they came.
            int cont = r.n > 0 && line_continues(line_text(s, r.n - 1));
            lines_delete(r.n, r.k);
            if (r.n > 0) line_set_continues(s, r.n - 1, cont);
            break;
        }
        case REC_DELETED:
            lines_insert_texts(s, r.n, g.text.data() + r.text_at, g.lens.data() + r.lens_at, r.k);
            break;
    }
}

// Whether the group only changes texts of lines, each line once: its new records can then be
// laid down page by page, as none of them is replaced again while they are.
bool texts_of_distinct_lines(const undo_group &g) {
    std::vector<uint32_t> rows;
    rows.reserve(g.recs.size());
    for (const undo_rec &r : g.recs) {
        if (r.kind != REC_TEXT) return false;
        rows.push_back(r.n);
    }
    std::sort(rows.begin(), rows.end());
    return std::adjacent_find(rows.begin(), rows.end()) == rows.end();
}

// Plays group g backwards on the sheet; the notes taken meanwhile form the inverse group.
undo_group play(mem_handle sh, undo_group &g, int mode) {
    sheet *s = sheet_at(sh);
    mem_handle before = cur_sheet_handle();
    sheet_set_current(sh);
    undo_group inverse{};
    inverse.id = g.id;
    inverse.before = g.before;
    inverse.after = g.after;
    us.applying = mode;
    us.target = &inverse;
    // A step over many lines (a replace-all) gets its records from a bulk run rather than a
    // search of the pool's pages for each.
    bool bulk = g.recs.size() >= LINES_BULK_FROM && !bulk_pool_open() &&
                texts_of_distinct_lines(g) && bulk_begin(s->pool);
    for (auto r = g.recs.rbegin(); r != g.recs.rend(); ++r) apply_rec(s, g, *r);
    if (bulk) bulk_end();
    us.applying = APPLY_NONE;
    us.target = nullptr;
    sheet_set_current(before);
    inverse.bytes = group_bytes(inverse);
    return inverse;
}

void place_cursor(sheet *s, int m, cursor_pos p) {
    if (m < 0) return;
    mark *mk = mark_at(s, m);
    mk->row = p.row < s->line_count ? p.row : s->line_count - 1;
    mk->col = p.col;
}

}  // namespace

// Notes taken by the sheet's operations -----------------------------------------------------

void undo_note_text(sheet *s, uint32_t n) {
    if (!recorded(s)) return;
    undo_group *g = open_group(s, n);
    if (g->overflow) return;
    // Only the first text of a line in a run of changes to it is needed.
    if (!g->recs.empty() && g->recs.back().kind == REC_TEXT && g->recs.back().n == n) return;
    undo_rec r{};
    r.kind = REC_TEXT;
    r.n = n;
    copy_line(s, n, g, r);
    add_rec(s, g, r);
}

void undo_note_inserted(sheet *s, uint32_t n, uint32_t k) {
    if (!recorded(s) || k == 0) return;
    undo_group *g = open_group(s, n);
    if (g->overflow) return;
    // Lines opened one after another at the end of the last opening extend it.
    if (!g->recs.empty() && g->recs.back().kind == REC_INSERTED &&
        g->recs.back().n + g->recs.back().k == n) {
        g->recs.back().k += k;
        return;
    }
    undo_rec r{};
    r.kind = REC_INSERTED;
    r.n = n;
    r.k = k;
    add_rec(s, g, r);
}

void undo_note_deleted(sheet *s, uint32_t n, uint32_t k) {
    if (!recorded(s) || k == 0) return;
    undo_group *g = open_group(s, n);
    if (g->overflow) return;
    undo_rec r{};
    r.kind = REC_DELETED;
    r.n = n;
    r.k = k;
    size_t total = 0;
    for (uint32_t i = 0; i < k; i++) total += line_text(s, n + i)->length;
    // A step that cannot be kept is not copied at all.
    if (total + REC_OVERHEAD + 2 * k > us.max_bytes && us.applying == APPLY_NONE) {
        overflow(s, g);
        return;
    }
    r.text_at = static_cast<uint32_t>(g->text.size());
    r.text_len = static_cast<uint32_t>(total);
    r.lens_at = static_cast<uint32_t>(g->lens.size());
    for (uint32_t i = 0; i < r.k; i++) {
        const line_rec *rec = line_text(s, n + i);
        g->text.append(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
        g->lens.push_back(static_cast<uint16_t>(rec->length | (rec->capacity & LINE_CONTINUES)));
    }
    add_rec(s, g, r);
}

// The interface -------------------------------------------------------------------------------

void undo_reset() {
    us = undo_state{};
}

void undo_set_limits(size_t bytes, uint32_t steps) {
    us.max_bytes = bytes;
    us.max_steps = steps;
}

void undo_step_begin(mem_handle sh, int cursor, int joinable) {
    if (us.step) undo_step_end();
    us.step = ++us.steps_begun;
    us.step_sheet = sh ? sheet_at(sh) : nullptr;
    us.step_mark = sh ? cursor : -1;
    us.step_pos = sh ? mark_pos(sheet_at(sh), cursor) : cursor_pos{0, 0};
    us.step_joinable = joinable;
    us.touched.clear();
    if (!joinable || !us.step_sheet) return;
    auto it = us.sheets_h.find(us.step_sheet);
    if (it == us.sheets_h.end() || it->second.undo.empty()) return;
    history &h = it->second;
    undo_group &top = h.undo.back();
    // A typed character joins the typing before it, and a paste's next part the part before,
    // when nothing happened in between.
    if (top.joinable == joinable && h.redo.empty() && top.id != h.saved_id && !top.overflow &&
        top.after.row == us.step_pos.row && top.after.col == us.step_pos.col) {
        top.step = us.step;
        us.touched.push_back(us.step_sheet);
    }
}

void undo_step_end() {
    if (!us.step) return;
    for (const sheet *s : us.touched) close_group(s);
    us.touched.clear();
    us.step = 0;
    us.step_sheet = nullptr;
    us.step_mark = -1;
}

int undo_undo(mem_handle sh, int cursor) {
    sheet *s = sheet_at(sh);
    auto it = us.sheets_h.find(s);
    if (it == us.sheets_h.end() || it->second.undo.empty())
        return it != us.sheets_h.end() && it->second.dropped ? UNDO_DROPPED : UNDO_NONE;
    history &h = it->second;
    undo_group g = std::move(h.undo.back());
    h.undo.pop_back();
    h.bytes -= g.bytes;
    undo_group inverse = play(sh, g, APPLY_UNDO);
    h.bytes += inverse.bytes;
    h.redo.push_back(std::move(inverse));
    place_cursor(s, cursor, g.before);
    s->changed = state_id(h) != h.saved_id;
    return UNDO_DONE;
}

int undo_redo(mem_handle sh, int cursor) {
    sheet *s = sheet_at(sh);
    auto it = us.sheets_h.find(s);
    if (it == us.sheets_h.end() || it->second.redo.empty()) return UNDO_NONE;
    history &h = it->second;
    undo_group g = std::move(h.redo.back());
    h.redo.pop_back();
    h.bytes -= g.bytes;
    undo_group inverse = play(sh, g, APPLY_REDO);
    h.bytes += inverse.bytes;
    h.undo.push_back(std::move(inverse));
    place_cursor(s, cursor, g.after);
    s->changed = state_id(h) != h.saved_id;
    return UNDO_DONE;
}

void undo_note_saved(const sheet *s) {
    if (!recorded(s)) return;
    history &h = us.sheets_h[s];
    h.saved_id = state_id(h);
    if (!h.undo.empty()) h.undo.back().joinable = 0;
}

void undo_forget(const sheet *s) {
    us.sheets_h.erase(s);
}

int undo_can_keep(const sheet *s, uint64_t lines, uint64_t bytes) {
    if (!recorded(s)) return 1;
    return GROUP_OVERHEAD + lines * sizeof(undo_rec) + bytes <= us.max_bytes;
}

size_t undo_bytes(const sheet *s) {
    auto it = us.sheets_h.find(s);
    return it == us.sheets_h.end() ? 0 : it->second.bytes;
}

uint32_t undo_steps(const sheet *s) {
    auto it = us.sheets_h.find(s);
    return it == us.sheets_h.end() ? 0 : static_cast<uint32_t>(it->second.undo.size());
}

uint32_t redo_steps(const sheet *s) {
    auto it = us.sheets_h.find(s);
    return it == us.sheets_h.end() ? 0 : static_cast<uint32_t>(it->second.redo.size());
}

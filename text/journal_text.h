// The bytes of a journal of unsaved work: what rebuilds a sheet's text exactly after the editor
// was killed. A journal names the file the sheet was loaded from (path, size, time, and a hash of
// the text as loaded, the "base") and then lists the sheet's lines in order, each run either
// "lines i..i+k of the base" or the lines' own text; so a few edits in a large file cost a few
// lines, while a sheet without a base (unnamed, small, or saved in a way a new load would not
// give back) is kept as text whole. Encoding, checking and rebuilding; no file access here.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/sheet.h"

// Sheets whose text is smaller than this are journalled as text whole: small to write, and
// recoverable even when their file has changed since.
constexpr uint64_t JOURNAL_WHOLE_BELOW = 1u << 20;
// Largest journal file read back (a whole text of a large unnamed sheet fits).
constexpr uint64_t JOURNAL_READ_MAX = 1ull << 32;

// Bits of sheet::flags a journal gives back: how the file ends its lines and whether it held
// tabs (text/file_io.h).
constexpr uint16_t JOURNAL_FLAG_BITS = 0xC000;

// Who wrote a journal, and of what.
struct journal_head {
    int pid = 0;
    std::string host, user;
    int64_t began = 0;    // when the first unsaved change was journalled (seconds since 1970)
    int64_t written = 0;  // when this version was written
    std::string path;     // the sheet's file, empty for an unnamed sheet
    int64_t file_size = -1, file_mtime_ns = 0;  // the file as it was loaded or saved, -1: none
    uint32_t base_count = 0;                    // lines of the base
    uint64_t base_hash = 0;                     // hash of all of them, 0 without a base
    uint16_t sheet_flags = 0;                   // line-end and tab bits to give back to the sheet
};

// The text as loaded or saved: its line count and one hash of all its lines, taken once (when
// the file is loaded or saved), so a journal can name it and a recovery can check it is the same.
// `ok` 0: no base (the journal holds text only).
struct journal_base {
    int ok = 0;
    uint32_t count = 0;
    uint64_t whole = 0;
};

// One run of lines: `from` < JRUN_TEXT names `count` lines of the base; JRUN_TEXT carries its
// lines' text one after another with their lengths (LINE_CONTINUES for a continued piece).
constexpr uint32_t JRUN_TEXT = 0xFFFFFFFF;
struct journal_run {
    uint32_t from = JRUN_TEXT;
    uint32_t count = 0;
    std::string text;
    std::vector<uint16_t> lens;
};

// Which lines of a sheet are still lines of its base, kept up to date from the sheet's change
// notices (text/sheet.h) instead of by comparing texts, so that taking a journal costs the
// changed lines only. A run of `count` lines either names lines `from`.. of the base or, with
// `from` JRUN_TEXT, lines that were changed or inserted since. A line once changed stays text
// even when it is typed back as it was.
struct journal_seg {
    uint32_t from;
    uint32_t count;
};
struct journal_map {
    std::vector<journal_seg> segs;
    uint32_t lines = 0;  // sum of the counts: the sheet's line count when every notice came
    // The segment the last notice touched and its first line: notices come near each other, so
    // looking from there keeps a long series of edits from walking the list each time.
    size_t hint = 0;
    uint32_t hint_row = 0;
};

// Hash of one line record (its text and its continues bit).
uint64_t jtext_line_hash(const line_rec *r);
// Takes the sheet's present text as its base (one pass over its lines).
void jtext_base_take(const sheet *s, journal_base *b);
// Bytes of text the sheet holds (line ends not counted).
uint64_t jtext_size(const sheet *s);

// The map of a sheet whose text is all its base's `lines` lines.
void jmap_start(journal_map *m, uint32_t lines);
// The map of a sheet rebuilt from a journal's runs over the same base.
void jmap_from_runs(journal_map *m, const std::vector<journal_run> &runs);
// Applies one change notice (SHEET_EV_CHANGED / INSERTED / DELETED, line, count).
void jmap_event(journal_map *m, int kind, uint32_t n, uint32_t k);

// What a journal of the sheet needs, taken now: runs of base lines by number and copies of the
// other lines' text. `m` null, or a map that lost count of the sheet's lines: the text whole.
// The runs own their bytes, so they may be encoded and written while the sheet changes on.
std::vector<journal_run> jtext_snapshot(const sheet *s, const journal_map *m);
// The journal bytes of those runs; `b` null or not ok: runs must all be text.
std::string jtext_encode(const journal_head &h, const journal_base *b,
                         const std::vector<journal_run> &runs);
// Reads a journal: 1 when it is whole and well formed, 0 when it is not ours, cut short or
// damaged (nothing in *h / *runs may then be used).
int jtext_decode(const std::string &bytes, journal_head *h, std::vector<journal_run> *runs);
// 1 when a run refers to the base (the file must then be loaded as it was).
int jtext_needs_base(const std::vector<journal_run> &runs);
// Replaces the text of the current sheet by the journal's. When the runs refer to the base, the
// sheet must hold it (loaded from the file): its lines are checked against the head's hash.
// 1 done (the sheet changed), 0 refused (the base does not match or memory ran out; the sheet
// as it was).
int jtext_rebuild(const journal_head &h, const std::vector<journal_run> &runs);

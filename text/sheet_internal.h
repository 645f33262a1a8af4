// What the sheet's own files share and no one else uses: the subsystem's state, writable line
// access, record allocation, directory moves and the notifications sent to views.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/line_dir.h"
#include "text/sheet.h"

struct sheet_state {
    uint32_t common_pool = 0;             // pool of sheet and view records, 0 until first needed
    mem_handle cur_handle = 0;            // the current sheet, or 0
    sheet *cur = nullptr;                 // its address
    sheet_event_hook hook = nullptr;      // observer of the notifications, for tests
    sheet_file_hook file_hook = nullptr;  // told of loads, saves, emptying and deletion
    // The sheets' line directories, named by sheet::dir_id - 1; a deleted sheet's slot is empty
    // until a new sheet takes it.
    std::vector<std::unique_ptr<line_dir>> dirs;
    uint32_t dir_block_slots = DIR_BLOCK_SLOTS;     // for directories made from now on
    std::map<const sheet *, std::string> cut_from;  // partial sheets and their files
    // Per directory (same index as dirs), the rows whose record carries LINE_CONTINUES, in
    // order: file line numbers are counted from it without walking the rows.
    std::vector<std::vector<uint32_t>> pieces;
};
extern sheet_state sheets;

// Writable record of line n, which must be below the line count.
inline line_rec *line_rec_at(const sheet *s, uint32_t n) {
    return static_cast<line_rec *>(handle_ptr(line_get(s, n)));
}
// A record with room for `capacity` characters in the sheet's pool, length 0.
mem_handle line_alloc(const sheet *s, int capacity, line_rec **out);
// A record holding columns [first, end) of src, capacity equal to the length.
mem_handle line_copy_cols(const sheet *s, const line_rec *src, int first, int end);
// Replaces line n's record by a copy with the new capacity; null when memory has run out.
line_rec *line_regrow(sheet *s, uint32_t n, int capacity);
// Spare room for a record that must hold `needed` characters.
inline int line_grown_capacity(int needed) {
    return needed + LINE_GROWTH < LINE_MAX_CHARS ? needed + LINE_GROWTH : LINE_MAX_CHARS;
}

// The sheet's line directory.
inline line_dir &sheet_dir(const sheet *s) {
    return *sheets.dirs[s->dir_id - 1];
}

mark *mark_table(const sheet *s);

// Keeping the continued-rows index in step: k rows were opened at n; rows [n, n+k) were removed;
// row n's continues bit may have changed (read from its record); the sheet was emptied.
void pieces_opened(const sheet *s, uint32_t n, uint32_t k);
void pieces_removed(const sheet *s, uint32_t n, uint32_t k);
void pieces_sync(const sheet *s, uint32_t n);
void pieces_clear(const sheet *s);

void notify_changed(sheet *s, uint32_t n);
void notify_inserted(sheet *s, uint32_t n);
void notify_deleted(sheet *s, uint32_t n, uint32_t k);

// Notes for the undo history (text/undo.cc), each taken just before the change it describes
// and only once the change is certain: line n's text or continues bit is about to change; k
// lines were opened at n; lines n..n+k-1 are about to be deleted.
void undo_note_text(sheet *s, uint32_t n);
void undo_note_inserted(sheet *s, uint32_t n, uint32_t k);
void undo_note_deleted(sheet *s, uint32_t n, uint32_t k);

// What playing a step back uses, on the current sheet s: line n gets `len` characters and the
// continues bit `cont`; k lines are put back at n, their texts one after another in `text`,
// their lengths in `lens` (with LINE_CONTINUES for a continued line). 1, or 0 (unchanged).
int line_restore(sheet *s, uint32_t n, const char *text, int len, int cont);
int lines_insert_texts(sheet *s, uint32_t n, const char *text, const uint16_t *lens, uint32_t k);
// Sets or clears line n's continues bit, noting the change for undo.
void line_set_continues(sheet *s, uint32_t n, int cont);
// Splits line n at column col, inside the line, as Enter does (the head ends with a real line
// end, the tail keeps the continues bit); marks at or past col go with the tail. 1, or 0.
int line_split_at(sheet *s, uint32_t n, int col);

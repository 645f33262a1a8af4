// Sheets: the text of one file or scrap level as counted 8-bit lines behind a line directory
// of blocks (text/line_dir.h), with a table of marks that the sheet keeps on their text through
// every insertion, deletion, split and join. Sheet records live in the common pool; a sheet's lines
// and mark table live in its own pool. Most operations act on the current sheet.
#pragma once
#include <cstdint>

#include "text/page_heap.h"

// A sheet holds as many lines as memory holds; this bound only keeps line numbers, counts and
// sums of them inside 32 bits (memory ends long before it).
constexpr uint32_t LINES_MAX = 0x40000000;
constexpr int LINE_MAX_CHARS = 8184;  // a record of 4 + 8184 bytes fills a chunk
constexpr int MARK_COL_MAX = 15999;
constexpr int LINE_GROWTH = 4;  // spare characters given to a record that grows
constexpr int MARK_TABLE_START = 10;
constexpr int MARKS_MAX = 1364;  // 6-byte marks in the largest chunk
constexpr uint32_t MARK_FREE_ROW = 0xFFFFFFFF;
constexpr uint32_t LINES_BULK_FROM = 1024;  // copies of this many lines come from a bulk run

// Flags given to sheet_new.
constexpr int SHEET_NEW_NEVER_ASK = 2;
constexpr int SHEET_NEW_KEEP = 4;
// Bits of sheet::flags.
constexpr uint16_t SHEET_KEEP_WITHOUT_VIEWS = 1;
constexpr uint16_t SHEET_NEVER_ASK = 2;
// The sheet holds only the first part of the file it was loaded from (memory ran out): it must
// never be written over that file.
constexpr uint16_t SHEET_PARTIAL = 4;

// Directions of mark_move and mark_step.
enum : int { MARK_UP = 0, MARK_DOWN = 1, MARK_LEFT = 2, MARK_RIGHT = 3 };

// The sheet record, laid out field by field as it sits in its chunk. Chunks are only 2-byte
// aligned, hence the packing: read and write the fields, never take the address of a wide one.
struct __attribute__((packed)) sheet {
    uint16_t marks_used;     // mark slots handed out so far, free ones included
    uint16_t mark_capacity;  // slots the mark table can hold
    mem_handle mark_table;   // chunk of mark_capacity marks in the sheet's pool
    uint32_t pool;           // the sheet's own pool
    uint32_t line_count;
    uint32_t dir_id;   // the sheet's line directory: 1 + its index in the sheet state
    mem_handle views;  // first view on this sheet, chained newest first
    char name[255];    // full path, NUL-terminated; empty without a file
    uint16_t changed;  // 1 when the text differs from the file
    uint16_t flags;    // SHEET_KEEP_WITHOUT_VIEWS, SHEET_NEVER_ASK, SHEET_PARTIAL, ...
};

// A line record: counted characters, no terminator; text follows the header.
struct line_rec {
    int16_t length;
    uint16_t capacity;  // room in the low 15 bits; LINE_CONTINUES in the top one
};
// A file's line longer than a record can hold is kept as several records: every piece but the
// last carries this bit, which says that no line end follows it in the file, so the pieces are
// written back as the one line they came from.
constexpr uint16_t LINE_CONTINUES = 0x8000;
inline int line_room(const line_rec *r) {
    return r->capacity & 0x7FFF;
}
inline int line_continues(const line_rec *r) {
    return (r->capacity & LINE_CONTINUES) != 0;
}
inline unsigned char *line_chars(line_rec *r) {
    return reinterpret_cast<unsigned char *>(r + 1);
}
inline const unsigned char *line_chars(const line_rec *r) {
    return reinterpret_cast<const unsigned char *>(r + 1);
}

// A position in a sheet. row MARK_FREE_ROW marks a free slot; col may lie past the line's end.
struct __attribute__((packed)) mark {
    uint32_t row;
    int16_t col;
};

// Sheets ------------------------------------------------------------------------------------

// Puts the sheet subsystem back to its start: no current sheet, no common pool, no event hook,
// no undo history.
// Call after heap_reset; the sheets themselves lived in the heap.
void sheet_reset();
// The pool of sheet and view records, made on first use. 0 when memory has run out.
uint32_t common_pool();
// Address of a sheet record.
inline sheet *sheet_at(mem_handle h) {
    return static_cast<sheet *>(handle_ptr(h));
}

// A new sheet with no lines and a 10-slot mark table; 0 when memory has run out.
mem_handle sheet_new(int flags);
// A new sheet with one empty line that becomes the current sheet; 0 when memory has run out.
mem_handle sheet_new_current();
// Empties the sheet (lines, name, marks, changed flag) and resets its views.
void sheet_clear(mem_handle sh);
// Frees the sheet's memory and closes its views.
void sheet_delete(mem_handle sh);
// Unlinks a view; deletes the sheet when it was the last and the sheet is not kept.
void sheet_detach_view(mem_handle sh, mem_handle view);

// Marks the sheet as holding only the first part of the file `path` (a load stopped when
// memory ran out). sheet_clear and sheet_delete forget it.
void sheet_mark_partial(sheet *s, const char *path);
// The file a partial sheet was cut from, or null when the sheet holds all it was loaded from.
const char *sheet_cut_from(const sheet *s);
// 1 when writing the sheet to `name` would put a partial text over the file it was cut from.
int sheet_write_refused(const sheet *s, const char *name);

// Blocks of the sheet's line directory, for tests and benchmarks.
uint32_t sheet_dir_blocks(const sheet *s);
// Handles per directory block for sheets made from now on (at most DIR_BLOCK_SLOTS, the default,
// restored by sheet_reset): tests make it small so that every edit crosses blocks.
void sheet_set_dir_block_slots(uint32_t slots);

void sheet_set_current(mem_handle sh);
mem_handle cur_sheet_handle();
sheet *cur_sheet();

// Lines --------------------------------------------------------------------------------------

// The handle stored for line n (no check against the line count; 0 when never stored).
mem_handle line_get(const sheet *s, uint32_t n);
mem_handle line_get(uint32_t n);
// Stores a line handle; n equal to the directory's size appends it (the loader's way). Answers 0
// when n lies further on or the directory cannot grow.
int line_put(sheet *s, uint32_t n, mem_handle h);
int line_put(uint32_t n, mem_handle h);
// Line n's record, or a constant empty record when n is not below the line count.
const line_rec *line_text(const sheet *s, uint32_t n);
const line_rec *line_text(uint32_t n);
// The records of up to `count` rows from `first` on into out[], read block by block from the
// directory (a scan's way: no look-up per row). Answers how many, fewer at the sheet's end.
uint32_t line_texts(const sheet *s, uint32_t first, uint32_t count, const line_rec **out);
// A new empty record in the current sheet's pool; 0 when memory has run out.
mem_handle line_new_empty();

// Appends a copy of columns [first, end) of a line (end -1: to the line's end, keeping the mark
// of a piece that the line goes on from) to the target sheet. Answers 1, or 0 (nothing changed) at
// the line limit or when memory has run out.
int line_append_copy(sheet *target, mem_handle src, int first, int end);
// Makes room for k lines at n in the current sheet; marks at or after n move down by k. The
// caller fills the new slots. 0 (nothing changed) past the line limit or without memory.
int lines_open(uint32_t n, uint32_t k);
// Inserts a record at n, sets the changed flag and tells the views. On refusal the record
// still belongs to the caller.
int line_insert(uint32_t n, mem_handle h);
int line_insert_empty(uint32_t n);
// Inserts copies of k lines of src from first onwards at n of the current sheet; copies of a
// long line's pieces stay pieces of one line.
int lines_insert_copy(const sheet *src, uint32_t first, uint32_t n, uint32_t k);
// Replaces line n's text of the current sheet with `len` characters (at most LINE_MAX_CHARS)
// in a record of just that size; marks stay where they are. 1, or 0 (unchanged).
int line_set_text(uint32_t n, const char *text, int len);
// Deletes lines n..n+k-1; deleting every line leaves one empty line. 0 when the range is not
// inside the sheet.
int lines_delete(uint32_t n, uint32_t k);
// Enter at a mark; Backspace at column 0 of a mark. 1 done, 0 refused or nothing to do.
int line_split(int m);
int line_join(int m);
// Pads the mark's line with spaces up to the mark's column (which must be at or past the
// line's length) and answers the address of that column's character, which now counts in the
// length. Null (nothing changed) when the line would pass LINE_MAX_CHARS or memory runs out.
unsigned char *line_extend(mem_handle line, line_rec *rec, int m);

// Where a long line's text is best cut into pieces at or just before `want` (0 < want < len):
// never inside a UTF-8 character, so each piece shows whole characters and deleting one of them
// leaves valid UTF-8. Text that is not UTF-8 there is cut at `want`.
int piece_cut(const char *text, int len, int want);

// Lines of the file -------------------------------------------------------------------------

// A line longer than a record is several rows of the sheet; what the user counts and types are
// the file's lines. Each answer comes from an index of the continued rows, never from a walk of
// the sheet: the file line (from 0) that row n belongs to; the first row of file line l (the
// last line's first row when l lies past the end); the number of file lines.
uint32_t file_line_of_row(const sheet *s, uint32_t n);
uint32_t row_of_file_line(const sheet *s, uint32_t l);
uint32_t file_line_count(const sheet *s);
// The first and the last row of the file line that row n belongs to (n itself for a short line).
uint32_t line_first_row(const sheet *s, uint32_t n);
uint32_t line_last_row(const sheet *s, uint32_t n);

// Characters at a mark of the current sheet --------------------------------------------------

// Each answers 1, or 0 when refused (the sheet unchanged).
int char_insert(int m, int c);
int char_overwrite(int m, int c);
int char_delete(int m);
// The single-character operation for each character in turn; stops at the first refusal.
int chars_insert(int m, const char *chars, int count);
int chars_overwrite(int m, const char *chars, int count);
// The same text as chars_insert, moved into place at once: a run that does not fit the record
// is laid out over new pieces of the same line. Answers how many characters went in: count, or
// 0 when none could (memory ran out, or the mark stands past where a record reaches).
int chars_insert_run(int m, const char *chars, int count);
// The character under the mark, or 10 at or past the end of its line.
int char_at(const sheet *s, int m);

// Marks ------------------------------------------------------------------------------------

// A free slot (or a new one) at row 0, column 0; -1 when the table cannot grow.
int mark_new(sheet *s);
void mark_free(int m);
mark *mark_at(int m);
mark *mark_at(sheet *s, int m);
void mark_copy(int dst, int src);
// 1 when mark x lies after mark y.
int mark_after(int x, int y);
// Moves n places without wrapping; 0 (unchanged) when the move is refused.
int mark_move(int m, int dir, uint32_t n);
// Moves one position, wrapping over line ends; 0 (unchanged) when it cannot move.
int mark_step(sheet *s, int m, int dir);

// Observing changes --------------------------------------------------------------------------

// Every notification the sheet sends its views is also passed to this hook when one is set:
// kind, line, count (count 1 for changed and inserted).
enum : int { SHEET_EV_CHANGED = 0, SHEET_EV_INSERTED = 1, SHEET_EV_DELETED = 2 };
using sheet_event_hook = void (*)(mem_handle sh, int kind, uint32_t n, uint32_t k);
void sheet_set_event_hook(sheet_event_hook hook);
// What happened to a sheet as a whole, for the journal of unsaved work: its file was loaded into
// it or it was saved under its own name, or it was emptied or deleted.
enum : int { SHEET_FILE_LOADED = 0, SHEET_FILE_SAVED = 1, SHEET_FILE_GONE = 2 };
using sheet_file_hook = void (*)(const sheet *s, int kind);
void sheet_set_file_hook(sheet_file_hook hook);
// Tells the file hook (the loader, the writer and the sheet's own emptying call it).
void sheet_file_event(const sheet *s, int kind);

// The sheet's observers: what the views showing a sheet do when it changes, installed at
// start-up by the layer that owns the views. Each is called with the first view of the sheet's
// list and walks it through the views' next-in-sheet links. Without them a sheet has no views
// to tell (the text store's own tests).
struct sheet_view_ops {
    void (*line_changed)(mem_handle first_view, uint32_t n);
    void (*line_inserted)(mem_handle first_view, uint32_t n);
    void (*lines_deleted)(mem_handle first_view, uint32_t n, uint32_t k);
    void (*reset)(mem_handle first_view);          // the sheet was emptied
    void (*close_all)(mem_handle first_view);      // the sheet is being deleted
    mem_handle (*next_in_sheet)(mem_handle view);  // the list's links, read and written
    void (*set_next_in_sheet)(mem_handle view, mem_handle next);
};
void sheet_set_view_ops(const sheet_view_ops *ops);

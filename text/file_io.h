// Moving text between files and sheets: the buffered line reader (LF, CR LF and CR CR LF end a
// line), tab expansion and compression, sheet_load with bulk allocation and progress, and
// sheet_write with its 16384-byte output buffer. The user-level load and save dialogs live in
// files/files.h; this file never asks the user anything but the line-limit and long-line notes.
#pragma once
#include <cstdint>
#include <string>

#include "text/sheet.h"

constexpr int READER_BUF = 16384;   // bytes of file data the reader holds at most
constexpr int READER_STEP = 4096;   // refills are whole multiples of this
constexpr int WRITE_BUF = 16384;    // bytes gathered before each write
constexpr int PROGRESS_EVERY = 10;  // lines between looks at the progress clock
constexpr int PROGRESS_MS = 50;     // least time between two progress figures
constexpr int PROGRESS_FROM = 100;  // no progress for the first lines of a load
// Lines loaded get 5 characters of spare room, so that the first keys typed in them move nothing;
// lines past this many get none, so that tens of millions of short lines fit in the page heap.
constexpr uint32_t LOAD_SPARE_LINES = 1000000;
constexpr unsigned char CTRL_Z = 26;

// Bit of sheet::flags kept by loading and read by writing: the file ended its lines with CR LF,
// so the sheet is written back that way. New sheets and LF files are written with LF alone.
constexpr uint16_t SHEET_CRLF = 0x8000;
// Bit of sheet::flags: the file held tab characters when it was loaded (and they were kept), so
// the Tab key types a tab character in it.
constexpr uint16_t SHEET_HELD_TABS = 0x4000;

// How the first line end of a file looked.
enum : int { LINE_END_NONE = 0, LINE_END_LF = 1, LINE_END_CRLF = 2 };

// A file being read line by line. buf holds `end` bytes of file data from its start; `pos` is
// where the next line begins. Zero bytes in the data are ordinary characters.
struct line_reader {
    uint32_t handle;
    char *buf;      // READER_BUF bytes from the general heap
    int pos;        // start of the next line
    int end;        // bytes of data in buf
    int at_end;     // the last line has been handed out; the next call answers none
    int first_end;  // LINE_END_* of the first line end met
    int continues;  // 1 when the line just returned is a piece of a longer one
};

// Opens a file and reads its first block; null when the name is empty, the open fails or the
// file is empty.
line_reader *reader_open(const char *name);
// The next line (without its line end) in *text / *len, pointing into the reader's buffer and
// valid until the next call: 1, or 0 at the end.
int reader_next(line_reader *r, const char **text, int *len);
void reader_close(line_reader *r);

// Tab expansion for loading: each tab becomes spaces up to the next multiple of `tab` (columns
// from 0). A tab size below 1 leaves tabs as they are. The result replaces `out`.
void tab_expand(const char *src, int len, int tab, std::string &out);
// Tab compression for saving: a run of two or more spaces that ends on a tab stop (positions
// from 1 that are multiples of `tab`) becomes one tab. A tab size below 2 changes nothing.
void tab_compress(const unsigned char *src, int len, int tab, std::string &out);

// What the last sheet_load met, for the caller's messages and for tests.
struct file_io_state {
    std::string expand;    // the expand buffer: grows to the longest expanded line
    std::string compress;  // the compression buffer of sheet_write
    uint32_t lines_split;  // lines longer than a line record, stored as several pieces
    int line_limit_hit;    // the file did not fit: the sheet holds only its first lines
    // Called once during the next load, as soon as the sheet holds `early_lines` lines, so the
    // caller can show the first page of a long file while the rest is still being read. Each
    // load clears it; null when nobody asked.
    void (*early_show)();
    uint32_t early_lines;
    char rescue_left[4096];  // a rescue copy a failed save could not put back ("" if none)
    // The last sheet_write that failed has already shown the user the file's name and the
    // reason, so its caller adds no second box for the same failure.
    int failure_shown;
};
file_io_state &file_io();
void file_io_reset();

// What a load shows while it runs, installed at start-up by the layer that draws the status
// strip: begin once the file is open (the strip with the sheet's name), progress with the line
// count now and then, notice with a note that needs no answer (shown until the next key, which
// still acts). Without it a load shows nothing.
struct load_display {
    void (*begin)();
    void (*progress)(uint32_t lines);
    void (*notice)(const char *text);
};
void file_io_set_display(const load_display *d);

// Loads a file into the sheet after its last line: 1 when the file was read (also when cut at
// the line limit), 0 when it could not be opened. With keep_name the path becomes the sheet's
// name first. Lines longer than a line record are stored as several records marked
// LINE_CONTINUES (written back as one line), and the user is told by a note that does not stop
// the editing.
int sheet_load(sheet *s, const char *path, int keep_name);
// What sheet_write answers.
enum : int {
    WRITE_DONE = 0,         // written, changed flag cleared
    WRITE_NOT_CREATED = 1,  // the file could not be created
    WRITE_FAILED = 2,       // a write failed; the partial file is deleted
    WRITE_REFUSED = 3,      // a partial sheet over the file it was cut from: nothing written
};
// Writes the sheet to `name` (null: its own name); a WRITE_* answer.
// Writes the sheet to `name` (null: its own name) through safe_write; a failure shows the
// system's reason with the choice to try again. 0 done (changed flag cleared), 1 the file could
// not be opened or created, 2 a write failed; either way the old file is as it was. 3: the sheet
// holds only part of the file `name` names; the user is told and nothing is written.
int sheet_write(sheet *s, const char *name);

// Where a failed safe_write stopped: before anything was written, or while writing.
enum : int { SAVE_AT_OPEN = 1, SAVE_AT_WRITE = 2 };
// The safe writer under every save (no question asked): follows links (a dangling one to the
// file it names), refuses directories (EISDIR) and other non-regular files (ENODEV), and either
// completes the file with the sheet's text or leaves the old file byte for byte as it was. 0 or
// the errno; *stage tells where it stopped.
int safe_write(const sheet *s, const char *name, int *stage);
// The sheet's text as it goes into a file, written to an open descriptor: 0 or the errno.
int sheet_put_text(const sheet *s, uint32_t fd);

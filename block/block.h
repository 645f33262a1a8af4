// Blocks and the scrap stack: the current view's block marks in the three modes, the stack of
// scrap sheets whose top is the current scrap, and every block operation (copy, cut, delete,
// paste, quote, adjust, go to a mark, view the scrap, read a file in and write a block out).
// Everything acts on the current view and its sheet.
#pragma once
#include <cstdint>
#include <vector>

#include "text/page_heap.h"
#include "text/sheet.h"

constexpr int BLOCK_ADJUST_MAX = 256;         // columns one adjust may shift, either way
constexpr uint32_t CLIPBOARD_MAX = 1u << 20;  // bytes of block text handed to the terminal

// One level of the scrap stack.
struct scrap_entry {
    mem_handle sheet;  // the scrap sheet: kept without views, never asked to save
    int32_t mode;      // block mode the scrap was last filled in; BLOCK_LINES when pushed
};

// Process-wide state of the blocks and the Block menu's remembered answers.
struct block_state_rec {
    std::vector<scrap_entry> scraps;  // back() is the current scrap
    int16_t menu_selection = 0;       // item highlighted when the Block menu opens
    int16_t mode_selection = 0;       // item highlighted in the Mode list; -1 after Esc
    int16_t adjust_amount = 0;        // last amount given to "Adjust:"
    char file_mask[256] = "*.TXT";    // offered by the "Load:" prompt of Read
    char file_name[256] = "";         // last file read or written through a block
};
block_state_rec &blocks();
// Back to the start values (the scrap sheets lived in the heap and go with it).
void block_reset();

// Scrap stack -----------------------------------------------------------------------------------

// Pushes an empty scrap in Lines mode: 1, or 0 after message (4, 200).
int scrap_push();
// Pops the top scrap and deletes its sheet: 1, or 0 after message (4, 201) when empty.
int scrap_pop();
// The top scrap, or null when the stack is empty.
scrap_entry *scrap_top();

// Marks and modes -------------------------------------------------------------------------------

// Puts m1 (which 0) or m2 (which 1) at the cursor and makes the block active when the marks are
// in order (and, for Columns, m2 is right of m1).
void block_mark(int which);
// Mode 0..2 of the current view's block; validity is not tested again.
void block_set_mode(int mode);
int block_is_active();
// Whether position (row, col) lies in the block from m1 to m2 read in `mode`.
int block_contains(mark pos, mark m1, mark m2, int mode);
// The cursor to m1 (which 0) or m2 (which 1); nothing without block marks.
void block_goto(int which);

// Operations ------------------------------------------------------------------------------------

// Copy (cut 0) or cut (cut 1) the active block into the current scrap: 1 done, 0 refused.
int block_to_scrap(int cut);
// Deletes the active block's text; nothing without an active block.
void block_delete();
// The current scrap at the cursor in the way its mode says; quote 1 puts the quote prefix
// before the pasted rows. 1 done, 0 refused (nothing changed).
int block_paste(int quote);
// Shifts every block row right (n > 0, blanks) or left (n < 0, characters dropped) by |n|.
void block_adjust(int n);
// A view on the current scrap sheet.
void scrap_view();
// Inserts a file's lines before the cursor's line: 1 when the file was read.
int block_read(const char *file);
// Writes the active block (else the current scrap) to a file.
void block_write(const char *file);
// Writes the current scrap to a file: 1 written, 0 when there is no scrap or the write failed
// (both reported).
int scrap_write(const char *file);

// The block's text as the terminal clipboard gets it: rows joined with LF. Empty when the
// text would pass `limit` bytes (and *too_big set).
std::vector<char> scrap_text(const sheet *s, uint32_t limit, int *too_big);

// Commands of the key table -------------------------------------------------------------------

int block_start();
int block_end();
int go_block_start();
int go_block_end();
int block_copy();
int block_cut();
// Alt-P: block_paste(0).
int block_paste();

// Items of the Block menu ---------------------------------------------------------------------

// The Mode list's answer: 0..2 sets the mode and is remembered; anything else (Esc) is
// remembered as -1 and changes nothing.
void block_menu_mode(int choice);
// "Adjust": with an active block asks "Adjust:" (-256..256, asked again until in range) and
// adjusts; 0 when nothing was asked or the prompt was cancelled.
int block_menu_adjust();
// "Read": the "Load:" prompt over the block file mask, then block_read. 1 when read.
int block_menu_read();
// "Write": the "Save:" prompt over the last block file, then block_write. 0 when cancelled.
int block_menu_write();

// The mouse's block: marks [first, last) of the current view in `mode` as the block, the cursor
// left where it was (block/block_mouse.cc).
void block_mark_span(const mark &first, const mark &last, int mode);

// A sheet's line directory: the handles of its lines in order, held in blocks of at most
// DIR_BLOCK_SLOTS handles that need not be full, with the first line number of every block.
// Finding line n is a check of the block found last (scrolling and loading go line by line)
// or a binary search over the blocks; opening or removing lines moves handles inside one block
// and shifts the blocks' first numbers, so an edit in the middle of ten million lines touches a
// few thousand numbers, never millions of handles.
#pragma once
#include <cstdint>
#include <vector>

#include "text/page_heap.h"

constexpr uint32_t DIR_BLOCK_SLOTS = 2048;  // handles a block holds at most

struct line_dir {
    struct block {
        uint32_t used;  // handles held, 1 to the directory's block size
        mem_handle h[DIR_BLOCK_SLOTS];
    };
    std::vector<block *> blocks;
    std::vector<uint32_t> starts;      // line number of each block's first handle
    uint32_t total = 0;                // handles held: the sheet's line count
    uint32_t slots = DIR_BLOCK_SLOTS;  // block size in use: smaller in tests, to cross blocks often
    uint32_t hint = 0;                 // block of the last look-up

    line_dir() = default;
    line_dir(const line_dir &) = delete;
    line_dir &operator=(const line_dir &) = delete;
    ~line_dir();
};

// Handle of line n found by a search of the blocks; 0 when n is not below the total.
mem_handle dir_get_far(line_dir &d, uint32_t n);
// Handle of line n; 0 when n is not below the total. Inline, for the block found last serves
// most look-ups (drawing, searching and saving go line by line) with three reads.
inline mem_handle dir_get(line_dir &d, uint32_t n) {
    if (d.hint < d.blocks.size()) {
        const line_dir::block *b = d.blocks[d.hint];
        uint32_t o = n - d.starts[d.hint];  // wraps to a huge value when n lies before the block
        if (o < b->used) return b->h[o];
    }
    return dir_get_far(d, n);
}
// Stores the handle of line n, or appends it when n is the total. 0 when n lies further on or
// memory for a new block cannot be had.
int dir_set(line_dir &d, uint32_t n, mem_handle h);
// Opens k slots (holding 0) at n, n at most the total. 0, with nothing changed, when memory
// cannot be had or the total would pass what a line number holds.
int dir_open(line_dir &d, uint32_t n, uint32_t k);
// Removes the k handles from n on (the range must lie inside); blocks that empty are freed.
void dir_remove(line_dir &d, uint32_t n, uint32_t k);
// Removes every handle and frees every block.
void dir_clear(line_dir &d);

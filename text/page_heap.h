// The page heap: all text memory, handed out from fixed 8192-byte pages and named by 32-bit
// handles instead of pointers. Chunks start on 2-byte words, so a handle keeps the word offset
// (12 bits name every word of a page) in its high bits and the page index in its low 20 bits:
// 1,048,575 pages, 8 GB of text.
// Pages are grouped into pools so that one owner's memory goes back in one step, and a
// sequential allocator serves the file loader. Pages never move and are never given back to
// the system while the program runs.
#pragma once
#include <cstdint>

using mem_handle = uint32_t;

constexpr uint32_t PAGE_BYTES = 8192;
constexpr uint32_t PAGE_WORDS = PAGE_BYTES / 2;
constexpr uint32_t HANDLE_PAGE_BITS = 20;
constexpr uint32_t HANDLE_PAGE_MASK = (1u << HANDLE_PAGE_BITS) - 1;
// Every index a handle can name has a slot; index 0 is reserved and means none.
constexpr uint32_t PAGE_SLOTS = 1u << HANDLE_PAGE_BITS;
// The largest chunk a page can hold: 4095 words, one of them the size word.
constexpr uint32_t CHUNK_MAX_BYTES = 8188;

inline uint32_t handle_page(mem_handle h) {
    return h & HANDLE_PAGE_MASK;
}
// The byte offset inside the page (always even).
inline uint32_t handle_offset(mem_handle h) {
    return (h >> HANDLE_PAGE_BITS) << 1;
}
// `offset` is a byte offset and must be even.
inline mem_handle handle_make(uint32_t page, uint32_t offset) {
    return page | (offset >> 1) << HANDLE_PAGE_BITS;
}

// Gives memory to page slots 0 to 5 and makes page 1 the first fresh page.
void heap_init();
// Frees every page's memory and starts again as heap_init does. Every handle and address
// obtained before is void afterwards.
void heap_reset();
// Caps the number of page slots that may receive memory (at most PAGE_SLOTS). A smaller cap
// lets tests reach the end of memory cheaply; heap_reset restores the default, heap_memory_cap.
void heap_set_page_limit(uint32_t slots);
// The default cap: every slot a handle can name, but no more pages than three quarters of the
// machine's physical memory hold. The system would kill an editor that went past its memory,
// and every unsaved file with it; at the cap a load stops with a message and the text already
// in memory stays editable.
uint32_t heap_memory_cap();

// The memory of each page slot, null where none was given; written only by the heap.
extern unsigned char *heap_page_table[PAGE_SLOTS];
// Address of the memory a handle names: one table lookup and one addition, no checks.
inline void *handle_ptr(mem_handle h) {
    return heap_page_table[handle_page(h)] + handle_offset(h);
}
// Address of a whole page by index (for whole-page users such as line directories).
void *page_ptr(uint32_t page);

// Takes a page off the free list, or the next fresh page. Answers 0 when memory has run out;
// nothing is changed then. The page's content is whatever it last held.
uint32_t page_take();
// Puts one whole page at the front of the free-page list.
void page_release(uint32_t page);

// A new pool: one page formatted as an empty pool page. 0 when memory has run out.
uint32_t pool_new();
// Returns the pool's head and every page chained after it to the free list in one step.
void pool_release(uint32_t pool);

// A chunk with room for `bytes` (at most CHUNK_MAX_BYTES) in the pool; its handle goes to
// *out. Answers the chunk's address, or null with *out = 0 when the request is too large or no
// page can be had. The content is not cleared.
void *heap_alloc(uint32_t pool, uint32_t bytes, mem_handle *out);
// Frees a chunk; 0 is ignored. A non-head pool page that becomes empty goes to the free list.
void heap_free(mem_handle h);

// Sequential allocation for loading. bulk_begin takes the first bulk page; pool -1 makes that
// page the head of a new pool. Answers the pool that the load's pages join, or 0 when no page
// could be had.
int bulk_begin(int pool);
// A chunk of at least `bytes` (at most CHUNK_MAX_BYTES) from the bulk page, moving on to a new
// page when it is full. Null with *out = 0 when no page can be had or the request is too large.
void *bulk_alloc(uint32_t bytes, mem_handle *out);
// Closes the bulk page: its remainder becomes its free run and it joins its pool.
void bulk_end();
// The pool a bulk run is open for, 0 when none. A chunk of the open bulk page must not be
// freed before bulk_end.
uint32_t bulk_pool_open();

// Read-only views of the heap's bookkeeping, for tests and benchmarks.
uint32_t page_link(uint32_t page);  // page_chain entry; entry 0 is the free-list head
uint32_t heap_pages_with_memory();  // the memory count
uint32_t heap_fresh_index();        // next page never handed out
uint32_t pool_page_count(uint32_t pool);

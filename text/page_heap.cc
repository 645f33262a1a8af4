// The page heap: page slots and their memory, the page chain (free list and pools), first-fit
// chunks inside pool pages, and the sequential allocator of the file loader. A pool page is
// 4096 little-endian words: word 0 starts the list of free runs, each run holding its length
// and the index of the next run; a chunk holds its length in its first word.
#include "text/page_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

// Memory of each slot, or null from mem_count on. Outside the tables below so that handle_ptr,
// the hottest call of the editor, is inline.
unsigned char *heap_page_table[PAGE_SLOTS];

namespace {

constexpr uint32_t START_PAGES = 6;
constexpr uint16_t EMPTY_RUN_START = 1;
constexpr uint16_t EMPTY_RUN_WORDS = PAGE_WORDS - 1;
constexpr uint32_t NO_BACK = UINT32_MAX;

// The tables by slot. All zero at start, so the system gives them memory only as slots are used
// (a small file touches a few kilobytes of them); a reset clears only the entries that can have
// been written.
struct heap_tables {
    uint32_t page_chain[PAGE_SLOTS];  // entry 0: free-list head; else next page in list;
                                      // 0 from fresh on
    // Words of the longest free run of each pool page, kept by every carve and free: finding a
    // page with room reads this table, not the pages, so a pool of tens of thousands of pages
    // (a file of millions of lines) is searched in well under a millisecond.
    uint16_t longest_run[PAGE_SLOTS];
    // The entry that links to each listed page (0 for the first free page), NO_BACK for a page
    // nothing links to (a pool's head, the open bulk page): an emptied page leaves its pool
    // without a search of the whole chain, which in a heap of a million pages would make
    // deleting a large block quadratic.
    uint32_t page_back[PAGE_SLOTS];
};

heap_tables ht;

struct heap_state {
    uint32_t mem_count;   // slots from 0 on that have memory
    uint32_t fresh;       // next page never handed out
    uint32_t page_limit;  // slots that may ever receive memory
    uint32_t bulk_page;   // page being filled by bulk_alloc, or 0
    uint32_t bulk_pool;   // pool the bulk pages join, 0 outside a load
    uint32_t bulk_pos;    // byte offset of the next chunk's size word
    uint32_t bulk_free;   // bytes still free in the bulk page
};

heap_state heap = {0, 0, PAGE_SLOTS, 0, 0, 0, 0};

uint16_t *page_words(uint32_t page) {
    return reinterpret_cast<uint16_t *>(heap_page_table[page]);
}

// Gives memory to the next slot; 0 when the cap is reached or the system refuses.
int slot_give_memory() {
    if (heap.mem_count >= heap.page_limit) return 0;
    void *mem = std::malloc(PAGE_BYTES);
    if (!mem) return 0;
    heap_page_table[heap.mem_count++] = static_cast<unsigned char *>(mem);
    return 1;
}

void page_format_pool(uint32_t page) {
    uint16_t *w = page_words(page);
    w[0] = EMPTY_RUN_START;
    w[EMPTY_RUN_START] = EMPTY_RUN_WORDS;
    w[EMPTY_RUN_START + 1] = 0;
    ht.longest_run[page] = EMPTY_RUN_WORDS;
}

// Measures the page's longest free run again after its runs changed.
void page_note_runs(uint32_t page) {
    const uint16_t *w = page_words(page);
    uint16_t longest = 0;
    for (uint16_t k = w[0]; k; k = w[k + 1]) longest = std::max(longest, w[k]);
    ht.longest_run[page] = longest;
}

// Makes `page` the entry after `at` (0: the free-list head) in at's list.
void link_after(uint32_t at, uint32_t page) {
    uint32_t next = ht.page_chain[at];
    ht.page_chain[page] = next;
    if (next) ht.page_back[next] = page;
    ht.page_chain[at] = page;
    ht.page_back[page] = at;
}

// Takes the page after `at` out of at's list; it is linked from nowhere afterwards.
void unlink_after(uint32_t at) {
    uint32_t page = ht.page_chain[at];
    uint32_t next = ht.page_chain[page];
    ht.page_chain[at] = next;
    if (next) ht.page_back[next] = at;
    ht.page_chain[page] = 0;
    ht.page_back[page] = NO_BACK;
}

// Links a page into a pool directly after its head.
void pool_link(uint32_t pool, uint32_t page) {
    link_after(pool, page);
}

// Whether some free run of the page holds n words.
bool page_fits(uint32_t page, uint32_t n) {
    return ht.longest_run[page] >= n;
}

// First fit: takes n words from the top of the first run long enough, or the whole run when
// less than a run's two words would remain. Answers the chunk's data word index, or 0.
uint32_t page_carve(uint32_t page, uint32_t n) {
    uint16_t *w = page_words(page);
    uint32_t link_at = 0;  // the word that links to run k
    for (uint16_t k = w[0]; k; link_at = k + 1u, k = w[k + 1]) {
        uint32_t len = w[k];
        if (len < n) continue;
        if (len - n >= 2) {
            uint32_t chunk = k + len - n;
            w[chunk] = static_cast<uint16_t>(n);
            w[k] = static_cast<uint16_t>(len - n);
            page_note_runs(page);
            return chunk + 1;
        }
        w[link_at] = w[k + 1];  // the run keeps its length as the chunk's size
        page_note_runs(page);
        return k + 1u;
    }
    return 0;
}

// A non-head pool page that has become empty leaves its pool for the free list. The head is
// the one page that no chain entry links to, and it stays until its pool is released.
void page_emptied(uint32_t page) {
    if (ht.page_back[page] == NO_BACK) return;
    unlink_after(ht.page_back[page]);
    page_release(page);
}

int bulk_open_page() {
    uint32_t page = page_take();
    heap.bulk_page = page;
    heap.bulk_pos = 2;
    heap.bulk_free = PAGE_BYTES - 2;
    return page != 0;
}

// Turns what is left of the bulk page into its free run and links the page into its pool.
void bulk_close_page() {
    if (!heap.bulk_page) return;
    uint16_t *w = page_words(heap.bulk_page);
    if (heap.bulk_free > 0) {
        uint32_t k = heap.bulk_pos / 2;
        w[k] = static_cast<uint16_t>(heap.bulk_free / 2);
        w[k + 1] = 0;
        w[0] = static_cast<uint16_t>(k);
    } else {
        w[0] = 0;
    }
    page_note_runs(heap.bulk_page);
    if (heap.bulk_page != heap.bulk_pool) pool_link(heap.bulk_pool, heap.bulk_page);
    heap.bulk_page = 0;
}

}  // namespace

void heap_init() {
    if (heap.mem_count) return;
    heap.page_limit = std::min(heap.page_limit, heap_memory_cap());
    while (heap.mem_count < START_PAGES && slot_give_memory()) {
    }
    heap.fresh = 1;
}

void heap_reset() {
    for (uint32_t i = 0; i < heap.mem_count; i++) std::free(heap_page_table[i]);
    // Slots past these were never given memory or linked: they are still zero.
    uint32_t used = std::min(std::max(std::max(heap.mem_count, heap.fresh), 1u), PAGE_SLOTS);
    std::memset(heap_page_table, 0, used * sizeof heap_page_table[0]);
    std::memset(ht.page_chain, 0, used * sizeof ht.page_chain[0]);
    std::memset(ht.longest_run, 0, used * sizeof ht.longest_run[0]);
    std::memset(ht.page_back, 0, used * sizeof ht.page_back[0]);
    heap.mem_count = 0;
    heap.fresh = 1;
    heap.page_limit = PAGE_SLOTS;
    heap.bulk_page = heap.bulk_pool = 0;
    heap.bulk_pos = heap.bulk_free = 0;
    heap_init();
}

void heap_set_page_limit(uint32_t slots) {
    heap.page_limit = slots < PAGE_SLOTS ? slots : PAGE_SLOTS;
}

uint32_t heap_memory_cap() {
    uint64_t pages = proc_physical_memory() / 4 * 3 / PAGE_BYTES;
    return pages && pages < PAGE_SLOTS ? static_cast<uint32_t>(pages) : PAGE_SLOTS;
}

void *page_ptr(uint32_t page) {
    return heap_page_table[page];
}

uint32_t page_take() {
    if (heap.fresh == 0) heap.fresh = 1;  // a heap used before heap_init
    uint32_t page = ht.page_chain[0];
    if (page) {
        unlink_after(0);
    } else {
        if (heap.fresh >= PAGE_SLOTS) return 0;
        if (heap.fresh >= heap.mem_count && !slot_give_memory()) return 0;
        page = heap.fresh++;
        ht.page_back[page] = NO_BACK;
    }
    // Stay one page ahead; a refusal here is met again by the next take.
    if (heap.fresh == heap.mem_count) slot_give_memory();
    return page;
}

void page_release(uint32_t page) {
    link_after(0, page);
}

uint32_t pool_new() {
    uint32_t page = page_take();
    if (page) page_format_pool(page);
    return page;
}

void pool_release(uint32_t pool) {
    if (!pool) return;
    uint32_t last = pool;
    while (ht.page_chain[last]) last = ht.page_chain[last];
    uint32_t next = ht.page_chain[0];
    ht.page_chain[last] = next;
    if (next) ht.page_back[next] = last;
    ht.page_chain[0] = pool;
    ht.page_back[pool] = 0;
}

void *heap_alloc(uint32_t pool, uint32_t bytes, mem_handle *out) {
    *out = 0;
    if (!pool || bytes > CHUNK_MAX_BYTES) return nullptr;
    // One size word, and never less than the two words a freed run needs.
    uint32_t n = (bytes + 1) / 2 + 1;
    if (n < 2) n = 2;
    // The lowest-numbered page of the pool that fits wins, whatever the chain order.
    uint32_t best = 0;
    for (uint32_t p = pool; p; p = ht.page_chain[p])
        if ((!best || p < best) && page_fits(p, n)) best = p;
    if (!best) {
        best = page_take();
        if (!best) return nullptr;
        pool_link(pool, best);
        page_format_pool(best);
    }
    uint32_t data = page_carve(best, n);
    *out = handle_make(best, 2 * data);
    return heap_page_table[best] + 2 * data;
}

void heap_free(mem_handle h) {
    if (!h) return;
    uint32_t page = handle_page(h);
    uint16_t *w = page_words(page);
    uint16_t c = static_cast<uint16_t>(handle_offset(h) / 2 - 1);
    // Find the run after which the chunk belongs: runs stay in increasing order.
    uint16_t prev = 0, link_at = 0, k = w[0];
    while (k && k < c) {
        prev = k;
        link_at = static_cast<uint16_t>(k + 1);
        k = w[k + 1];
    }
    w[c + 1] = k;
    w[link_at] = c;
    if (k && c + w[c] == k) {  // forward merge
        w[c] = static_cast<uint16_t>(w[c] + w[k]);
        w[c + 1] = w[k + 1];
    }
    if (prev && prev + w[prev] == c) {  // backward merge
        w[prev] = static_cast<uint16_t>(w[prev] + w[c]);
        w[prev + 1] = w[c + 1];
    }
    page_note_runs(page);
    if (w[0] == EMPTY_RUN_START && w[EMPTY_RUN_START] == EMPTY_RUN_WORDS) page_emptied(page);
}

int bulk_begin(int pool) {
    heap.bulk_pool = pool == -1 ? 0 : static_cast<uint32_t>(pool);
    if (!bulk_open_page()) return 0;
    if (pool == -1) heap.bulk_pool = heap.bulk_page;
    return static_cast<int>(heap.bulk_pool);
}

void *bulk_alloc(uint32_t bytes, mem_handle *out) {
    *out = 0;
    if (bytes > CHUNK_MAX_BYTES || !heap.bulk_pool) return nullptr;
    // Chunks are whole words and at least two, so that a freed chunk can be a run.
    uint32_t b = bytes + 2;
    if (b < 4)
        b = 4;
    else if (b & 1)
        b++;
    if (!heap.bulk_page || heap.bulk_free < b) {
        bulk_close_page();
        if (!bulk_open_page()) return nullptr;
    }
    // No remainder smaller than a run may be left behind.
    if (heap.bulk_free < b + 4) b = heap.bulk_free;
    unsigned char *base = heap_page_table[heap.bulk_page];
    page_words(heap.bulk_page)[heap.bulk_pos / 2] = static_cast<uint16_t>(b / 2);
    *out = handle_make(heap.bulk_page, heap.bulk_pos + 2);
    void *addr = base + heap.bulk_pos + 2;
    heap.bulk_pos += b;
    heap.bulk_free -= b;
    return addr;
}

void bulk_end() {
    bulk_close_page();
    heap.bulk_pool = 0;
}

uint32_t bulk_pool_open() {
    return heap.bulk_pool;
}

uint32_t page_link(uint32_t page) {
    return ht.page_chain[page];
}

uint32_t heap_pages_with_memory() {
    return heap.mem_count;
}

uint32_t heap_fresh_index() {
    return heap.fresh;
}

uint32_t pool_page_count(uint32_t pool) {
    uint32_t count = 0;
    for (uint32_t p = pool; p; p = ht.page_chain[p]) count++;
    return count;
}

// The page heap: page taking and the free list, first-fit carving and freeing with merges,
// pools, the sequential allocator, and running out of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "text/page_heap.h"

namespace {

using run_list = std::vector<std::pair<int, int>>;  // (start word, length)

uint16_t *words(uint32_t page) {
    return static_cast<uint16_t *>(page_ptr(page));
}

run_list runs(uint32_t page) {
    run_list out;
    const uint16_t *w = words(page);
    for (uint16_t k = w[0]; k; k = w[k + 1]) out.emplace_back(k, w[k]);
    return out;
}

uint16_t size_word(mem_handle h) {
    return words(handle_page(h))[handle_offset(h) / 2 - 1];
}

class PageHeap : public ::testing::Test {
  protected:
    void SetUp() override { heap_reset(); }
    void TearDown() override { heap_reset(); }
};

TEST_F(PageHeap, TakesFreshPagesStayingOnePageAhead) {
    EXPECT_EQ(heap_pages_with_memory(), 6u);
    for (uint32_t want = 1; want <= 5; want++) EXPECT_EQ(page_take(), want);
    // Taking page 5 made the fresh index 6, equal to the memory count: slot 6 got memory.
    EXPECT_EQ(heap_pages_with_memory(), 7u);
    EXPECT_EQ(heap_fresh_index(), 6u);
    page_release(3);
    page_release(2);
    EXPECT_EQ(page_link(0), 2);
    EXPECT_EQ(page_take(), 2);
    EXPECT_EQ(page_take(), 3);
    EXPECT_EQ(page_take(), 6);
}

TEST_F(PageHeap, HandsOutPageIndexesBeyondTheOldLimit) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 4200; i++) {
        uint32_t p = page_take();
        ASSERT_NE(p, 0);
        ASSERT_TRUE(seen.insert(p).second);
    }
    EXPECT_EQ(*seen.rbegin(), 4200);
    static_cast<unsigned char *>(page_ptr(4200))[PAGE_BYTES - 1] = 1;  // the page is real memory
}

TEST_F(PageHeap, RefusesWhenMemoryRunsOutWithoutHarm) {
    heap_set_page_limit(8);  // slots 0..7: pages 1..7 can be handed out
    uint32_t pool = pool_new();
    mem_handle kept;
    auto *data = static_cast<unsigned char *>(heap_alloc(pool, 100, &kept));
    std::fill(data, data + 100, 0xAB);
    mem_handle h = 1;
    int pages = 1;
    while (heap_alloc(pool, CHUNK_MAX_BYTES, &h)) pages++;
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(pages, 7);
    EXPECT_EQ(page_take(), 0);
    EXPECT_EQ(pool_new(), 0);
    EXPECT_EQ(bulk_begin(-1), 0);
    EXPECT_EQ(bulk_alloc(10, &h), nullptr);
    EXPECT_EQ(pool_page_count(pool), 7);
    auto *back = static_cast<unsigned char *>(handle_ptr(kept));
    EXPECT_TRUE(std::all_of(back, back + 100, [](unsigned char c) { return c == 0xAB; }));
    // Memory freed is memory usable again.
    pool_release(pool);
    EXPECT_NE(pool_new(), 0);
}

TEST_F(PageHeap, RefusesRequestsLargerThanAPage) {
    uint32_t pool = pool_new();
    mem_handle h = 1;
    EXPECT_EQ(heap_alloc(pool, CHUNK_MAX_BYTES + 1, &h), nullptr);
    EXPECT_EQ(h, 0u);
    ASSERT_NE(bulk_begin(pool), 0);
    EXPECT_EQ(bulk_alloc(CHUNK_MAX_BYTES + 1, &h), nullptr);
    bulk_end();
}

TEST_F(PageHeap, NewPoolPageIsOneFreeRun) {
    uint32_t pool = pool_new();
    EXPECT_EQ(words(pool)[0], 1);
    EXPECT_EQ(words(pool)[1], 4095);
    EXPECT_EQ(words(pool)[2], 0);
}

// Carving takes the top of the first run that fits, or the whole run when fewer than two words
// would be left over.
TEST_F(PageHeap, CarvesFromTheTopOfTheRun) {
    struct carve_case {
        uint32_t bytes;
        uint16_t size;    // size word of the chunk
        uint16_t offset;  // byte offset in its handle
        run_list left;
    };
    const carve_case cases[] = {
        {10, 6, 2 * 4091, {{1, 4089}}},  // 5 data words + size word, from the top
        {0, 2, 2 * 4095, {{1, 4093}}},   // never less than a run's two words
        {1, 2, 2 * 4095, {{1, 4093}}},   //
        {8184, 4093, 2 * 4, {{1, 2}}},   // leaves a two-word run
        {8186, 4095, 2 * 2, {}},         // a one-word remainder goes with the chunk
        {8188, 4095, 2 * 2, {}},         // the largest chunk fills the page
    };
    for (const carve_case &c : cases) {
        heap_reset();
        uint32_t pool = pool_new();
        mem_handle h;
        void *addr = heap_alloc(pool, c.bytes, &h);
        SCOPED_TRACE(c.bytes);
        ASSERT_NE(addr, nullptr);
        EXPECT_EQ(h, handle_make(pool, c.offset));
        EXPECT_EQ(addr, handle_ptr(h));
        EXPECT_EQ(size_word(h), c.size);
        EXPECT_EQ(runs(pool), c.left);
        heap_free(h);  // back to one run, including the extra word
        EXPECT_EQ(runs(pool), (run_list{{1, 4095}}));
    }
}

TEST_F(PageHeap, LargestChunkInAPartlyUsedPoolTakesANewPage) {
    uint32_t pool = pool_new();
    mem_handle small, big;
    heap_alloc(pool, 100, &small);
    ASSERT_NE(heap_alloc(pool, CHUNK_MAX_BYTES, &big), nullptr);
    EXPECT_NE(handle_page(big), pool);
    EXPECT_EQ(size_word(big), 4095);
    EXPECT_TRUE(runs(handle_page(big)).empty());
    EXPECT_EQ(pool_page_count(pool), 2);
    EXPECT_EQ(page_link(pool), handle_page(big));  // joined directly after the head
}

TEST_F(PageHeap, TriesPagesInIncreasingIndexOrder) {
    uint32_t pool = pool_new();
    mem_handle a[3], b[3];
    for (int i = 0; i < 3; i++) {
        heap_alloc(pool, 4000, &a[i]);
        heap_alloc(pool, 4186, &b[i]);  // takes the rest of the page: 2001 + 2094 words
    }
    ASSERT_EQ(pool_page_count(pool), 3);
    uint32_t low = handle_page(a[1]), high = handle_page(a[2]);
    ASSERT_LT(low, high);
    ASSERT_EQ(page_link(pool), high);  // the chain visits the newer, higher page first
    heap_free(a[2]);
    heap_free(a[1]);
    mem_handle h;
    heap_alloc(pool, 100, &h);
    EXPECT_EQ(handle_page(h), low);
}

// Three neighbouring chunks above the page's remaining run, freed in every order: after each
// free the runs are sorted, fully merged, and account for every free word.
TEST_F(PageHeap, FreeingMergesInEitherOrder) {
    int order[3] = {0, 1, 2};
    do {
        heap_reset();
        uint32_t pool = pool_new();
        mem_handle h[3];
        int live = 0;
        for (int i = 0; i < 3; i++) {
            heap_alloc(pool, 20 + 10 * i, &h[i]);
            live += size_word(h[i]);
        }
        for (int i : order) {
            live -= size_word(h[i]);
            heap_free(h[i]);
            run_list r = runs(pool);
            int free_words = 0;
            for (size_t j = 0; j < r.size(); j++) {
                free_words += r[j].second;
                if (j) {
                    EXPECT_LT(r[j - 1].first + r[j - 1].second, r[j].first);
                }
            }
            EXPECT_EQ(free_words, 4095 - live);
        }
        EXPECT_EQ(runs(pool), (run_list{{1, 4095}}));
    } while (std::next_permutation(order, order + 3));
}

TEST_F(PageHeap, EmptiedPageLeavesItsPoolButTheHeadStays) {
    uint32_t pool = pool_new();
    mem_handle fill, other;
    heap_alloc(pool, CHUNK_MAX_BYTES, &fill);
    heap_alloc(pool, 100, &other);
    uint32_t second = handle_page(other);
    page_release(page_take());  // some other page on the free list first
    heap_free(other);
    EXPECT_EQ(pool_page_count(pool), 1);
    EXPECT_EQ(page_link(0), second);
    EXPECT_EQ(runs(second), (run_list{{1, 4095}}));
    EXPECT_EQ(page_take(), second);

    heap_free(fill);
    EXPECT_EQ(runs(pool), (run_list{{1, 4095}}));
    EXPECT_NE(page_link(0), pool);
    heap_free(0);  // nothing happens
    EXPECT_EQ(runs(pool), (run_list{{1, 4095}}));
}

// A page emptied in the middle or at the end of its pool's chain leaves it with the chain
// intact on both sides, however many times pages come and go.
TEST_F(PageHeap, EmptiedPagesLeaveAnywhereInTheChain) {
    uint32_t pool = pool_new();
    mem_handle fill, h[4];
    heap_alloc(pool, CHUNK_MAX_BYTES, &fill);
    for (mem_handle &x : h) heap_alloc(pool, CHUNK_MAX_BYTES, &x);
    ASSERT_EQ(pool_page_count(pool), 5u);
    // The chain runs head, h[3], h[2], h[1], h[0]: free a middle page, the tail, then the rest.
    for (int i : {2, 0, 3, 1}) {
        uint32_t page = handle_page(h[i]);
        heap_free(h[i]);
        EXPECT_EQ(page_link(0), page) << i;
        std::set<uint32_t> left;
        for (uint32_t p = pool; p; p = page_link(p)) left.insert(p);
        EXPECT_FALSE(left.count(page)) << i;
    }
    EXPECT_EQ(pool_page_count(pool), 1u);
    // The emptied pages are on the free list, each once, and come back into use.
    std::set<uint32_t> again;
    for (int i = 0; i < 4; i++) again.insert(page_take());
    EXPECT_EQ(again.size(), 4u);
    EXPECT_EQ(again.count(handle_page(h[0])) + again.count(handle_page(h[3])), 2u);
}

// Handles name pages far past 16 bits: the page index and the byte offset come back whole.
TEST_F(PageHeap, HandlesCarryTwentyBitPageIndexes) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {1, 2}, {65535, 4}, {65536, 2}, {65537, 8190}, {300000, 1000}, {PAGE_SLOTS - 1, 8190}};
    for (auto [page, offset] : cases) {
        mem_handle h = handle_make(page, offset);
        EXPECT_EQ(handle_page(h), page) << page;
        EXPECT_EQ(handle_offset(h), offset) << page;
    }
    EXPECT_EQ(PAGE_SLOTS, 1u << 20);
}

TEST_F(PageHeap, ResetAfterHeavyUseStartsAsNew) {
    // Pages well past the first ones, chained into pools and onto the free list, then a reset:
    // none of those links may survive into the next run's pages.
    uint32_t pool = pool_new();
    mem_handle h;
    for (int i = 0; i < 40; i++) heap_alloc(pool, CHUNK_MAX_BYTES, &h);
    std::vector<uint32_t> loose;
    for (int i = 0; i < 30; i++) loose.push_back(page_take());
    for (uint32_t p : loose) page_release(p);
    ASSERT_GT(heap_fresh_index(), 70u);
    heap_reset();
    EXPECT_EQ(heap_pages_with_memory(), 6u);
    EXPECT_EQ(heap_fresh_index(), 1u);
    EXPECT_EQ(page_link(0), 0);
    for (uint32_t p = 1; p < 80; p++) EXPECT_EQ(page_link(p), 0) << "page " << p;
    uint32_t again = pool_new();
    EXPECT_EQ(again, 1);
    for (int i = 0; i < 3; i++) heap_alloc(again, CHUNK_MAX_BYTES, &h);
    EXPECT_EQ(pool_page_count(again), 3);
    EXPECT_EQ(page_take(), 4);
}

TEST_F(PageHeap, PoolReleaseChainsEveryPageOntoTheFreeList) {
    uint32_t old_free = page_take();
    page_release(old_free);
    uint32_t pool = pool_new();  // takes old_free back
    mem_handle h;
    for (int i = 0; i < 3; i++) heap_alloc(pool, CHUNK_MAX_BYTES, &h);
    ASSERT_EQ(pool_page_count(pool), 3);
    uint32_t spare = page_take();
    page_release(spare);
    pool_release(pool);
    EXPECT_EQ(page_link(0), pool);
    EXPECT_EQ(pool_page_count(pool), 4);  // the pool's three pages, then the old free list
    std::set<uint32_t> taken;
    for (int i = 0; i < 4; i++) taken.insert(page_take());
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_TRUE(taken.count(spare));
}

TEST_F(PageHeap, BulkChunksAreWholeWordsOfAtLeastFourBytes) {
    const std::pair<uint32_t, uint16_t> cases[] = {{0, 2}, {1, 2}, {2, 2},
                                                   {3, 3}, {4, 3}, {89, 46}};
    ASSERT_NE(bulk_begin(-1), 0);
    mem_handle prev = 0;
    uint16_t prev_size = 1;  // the write position starts at byte 2
    for (auto [bytes, size] : cases) {
        mem_handle h;
        ASSERT_NE(bulk_alloc(bytes, &h), nullptr);
        EXPECT_EQ(size_word(h), size) << bytes;
        uint16_t expect_offset = prev ? handle_offset(prev) + 2 * prev_size : 4;
        EXPECT_EQ(handle_offset(h), expect_offset) << bytes;
        prev = h;
        prev_size = size;
    }
    bulk_end();
}

TEST_F(PageHeap, BulkChunkTakesATwoByteRemainder) {
    int pool = bulk_begin(-1);
    mem_handle a, b;
    bulk_alloc(8180, &a);  // 8182 bytes, 8 left
    bulk_alloc(4, &b);     // wants 6, would leave 2: takes all 8
    EXPECT_EQ(size_word(b), 4);
    EXPECT_EQ(handle_page(b), pool);
    bulk_end();
    EXPECT_TRUE(runs(pool).empty());
    heap_free(a);
    heap_free(b);
    EXPECT_EQ(runs(pool), (run_list{{1, 4095}}));
}

TEST_F(PageHeap, BulkPagesFormAPoolBehindTheFirst) {
    int pool = bulk_begin(-1);
    mem_handle h[3];
    for (mem_handle &x : h) bulk_alloc(8000, &x);
    bulk_end();
    ASSERT_EQ(handle_page(h[0]), pool);
    EXPECT_EQ(pool_page_count(pool), 3);
    EXPECT_EQ(page_link(pool), handle_page(h[2]));  // newest first after the head
    EXPECT_EQ(page_link(handle_page(h[2])), handle_page(h[1]));
    // Each closed page keeps its remainder as one run, usable by heap_alloc.
    EXPECT_EQ(runs(handle_page(h[1])), (run_list{{4002, 94}}));
    mem_handle small;
    heap_alloc(pool, 100, &small);
    EXPECT_EQ(handle_page(small), pool);
    // A bulk chunk frees like any other: the page empties and leaves the pool.
    heap_free(h[1]);
    EXPECT_EQ(pool_page_count(pool), 2);
    EXPECT_EQ(page_link(0), handle_page(h[1]));
}

TEST_F(PageHeap, BulkLoadIntoAnExistingPool) {
    uint32_t pool = pool_new();
    EXPECT_EQ(bulk_begin(pool), pool);
    mem_handle h;
    bulk_alloc(10, &h);
    bulk_end();
    EXPECT_NE(handle_page(h), pool);
    EXPECT_EQ(page_link(pool), handle_page(h));
    EXPECT_EQ(pool_page_count(pool), 2);
}

}  // namespace

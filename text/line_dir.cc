// The line directory's blocks: look-up by line number, storing, opening and removing ranges.
// Every operation that needs memory takes all of it before it changes anything, so a refusal
// leaves the directory as it was.
#include "text/line_dir.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using block = line_dir::block;
constexpr uint32_t HANDLE_BYTES = sizeof(mem_handle);

// The block holding line n (n below the total): the block found last or the one after it when
// the look-ups walk the lines in order, else a binary search of the first numbers.
uint32_t find_block(line_dir &d, uint32_t n) {
    uint32_t b = d.hint;
    if (b < d.blocks.size() && n >= d.starts[b]) {
        if (n - d.starts[b] < d.blocks[b]->used) return b;
        // n lies past block b, so at or past the next block's first line.
        if (b + 1 < d.blocks.size() && n - d.starts[b + 1] < d.blocks[b + 1]->used)
            return d.hint = b + 1;
    }
    auto it = std::upper_bound(d.starts.begin(), d.starts.end(), n);
    d.hint = static_cast<uint32_t>(it - d.starts.begin()) - 1;
    return d.hint;
}

// First numbers of the blocks from b on, counted again from the blocks before them.
void restart_from(line_dir &d, size_t b) {
    for (size_t i = b; i < d.blocks.size(); i++)
        d.starts[i] = i ? d.starts[i - 1] + d.blocks[i - 1]->used : 0;
}

// Room in both vectors for `more` blocks (growing by half at least, so that appending a block at
// a time stays linear) and `more` new blocks in `made`. False, nothing kept, without memory.
bool take_blocks(line_dir &d, size_t more, std::vector<block *> &made) {
    size_t need = d.blocks.size() + more;
    try {
        if (need > d.blocks.capacity()) {
            size_t grown = std::max(need, d.blocks.capacity() + d.blocks.capacity() / 2);
            d.blocks.reserve(grown);
            d.starts.reserve(grown);
        }
        if (need > d.starts.capacity()) d.starts.reserve(d.blocks.capacity());
        made.reserve(more);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (size_t i = 0; i < more; i++) {
        auto *b = new (std::nothrow) block;
        if (!b) {
            for (block *t : made) delete t;
            made.clear();
            return false;
        }
        b->used = 0;
        made.push_back(b);
    }
    return true;
}

// Appends k slots holding 0 after the last line.
int append_slots(line_dir &d, uint32_t k) {
    uint32_t room = d.blocks.empty() ? 0 : d.slots - d.blocks.back()->used;
    uint32_t rest = k > room ? k - room : 0;
    std::vector<block *> made;
    if (!take_blocks(d, (rest + d.slots - 1) / d.slots, made)) return 0;
    if (room) {
        block *last = d.blocks.back();
        uint32_t t = std::min(room, k);
        std::memset(last->h + last->used, 0, t * HANDLE_BYTES);
        last->used += t;
    }
    for (block *b : made) {
        b->used = std::min(rest, d.slots);
        std::memset(b->h, 0, b->used * HANDLE_BYTES);
        rest -= b->used;
        d.starts.push_back(d.total + k - rest - b->used);
        d.blocks.push_back(b);
    }
    d.total += k;
    return 1;
}

// The handles of one full block with k slots opened at o, read as one sequence: handles
// [0, o) of the block, k zeros, then the block's handles from o on.
struct opened_seq {
    const mem_handle *old;
    uint32_t o, k;

    // Copies items [from, from + count) of the sequence to dst.
    void copy(mem_handle *dst, uint32_t from, uint32_t count) const {
        uint32_t end = from + count, i = from;
        if (i < o) {
            uint32_t t = std::min(end, o) - i;
            std::memcpy(dst, old + i, t * HANDLE_BYTES);
            dst += t;
            i += t;
        }
        if (i < end && i < o + k) {
            uint32_t t = std::min(end, o + k) - i;
            std::memset(dst, 0, t * HANDLE_BYTES);
            dst += t;
            i += t;
        }
        if (i < end) std::memcpy(dst, old + (i - k), (end - i) * HANDLE_BYTES);
    }
};

// Opens k slots at offset o of block b, which has no room for them: the block's handles and
// the new slots are shared out evenly over as few blocks as hold them, so that a block split by
// one insertion leaves two half-full blocks rather than a full one and a nearly empty one.
int spread_open(line_dir &d, uint32_t b, uint32_t o, uint32_t k) {
    block *first = d.blocks[b];
    uint64_t all = static_cast<uint64_t>(first->used) + k;
    size_t m = static_cast<size_t>((all + d.slots - 1) / d.slots);
    std::vector<block *> made;
    if (!take_blocks(d, m - 1, made)) return 0;
    mem_handle old[DIR_BLOCK_SLOTS];
    std::memcpy(old, first->h, first->used * HANDLE_BYTES);
    opened_seq seq{old, o, k};
    uint32_t base = static_cast<uint32_t>(all / m), extra = static_cast<uint32_t>(all % m);
    uint32_t from = 0;
    for (size_t j = 0; j < m; j++) {
        block *dst = j == 0 ? first : made[j - 1];
        dst->used = base + (j < extra ? 1 : 0);
        seq.copy(dst->h, from, dst->used);
        from += dst->used;
    }
    // Capacity was reserved: these inserts do not allocate.
    d.blocks.insert(d.blocks.begin() + b + 1, made.begin(), made.end());
    d.starts.insert(d.starts.begin() + b + 1, made.size(), 0);
    restart_from(d, b + 1);
    d.total += k;
    return 1;
}

// Joins block b + 1 into block b when both fit in one, so that deletions leave no trail of
// nearly empty blocks.
void merge_pair(line_dir &d, size_t b) {
    if (b + 1 >= d.blocks.size()) return;
    block *a = d.blocks[b], *c = d.blocks[b + 1];
    if (a->used + c->used > d.slots) return;
    std::memcpy(a->h + a->used, c->h, c->used * HANDLE_BYTES);
    a->used += c->used;
    delete c;
    d.blocks.erase(d.blocks.begin() + b + 1);
    d.starts.erase(d.starts.begin() + b + 1);
}

}  // namespace

line_dir::~line_dir() {
    dir_clear(*this);
}

mem_handle dir_get_far(line_dir &d, uint32_t n) {
    if (n >= d.total) return 0;
    uint32_t b = find_block(d, n);
    return d.blocks[b]->h[n - d.starts[b]];
}

int dir_set(line_dir &d, uint32_t n, mem_handle h) {
    if (n < d.total) {
        uint32_t b = find_block(d, n);
        d.blocks[b]->h[n - d.starts[b]] = h;
        return 1;
    }
    if (n != d.total) return 0;
    // Appending, as a load does for every line: straight into the last block while it has room.
    block *last = d.blocks.empty() ? nullptr : d.blocks.back();
    if (last && last->used < d.slots) {
        last->h[last->used++] = h;
        d.total++;
        return 1;
    }
    if (!dir_open(d, n, 1)) return 0;
    last = d.blocks.back();
    last->h[last->used - 1] = h;
    return 1;
}

int dir_open(line_dir &d, uint32_t n, uint32_t k) {
    if (k == 0) return 1;
    if (n > d.total || k >= UINT32_MAX - d.total) return 0;
    if (n == d.total) return append_slots(d, k);
    uint32_t b = find_block(d, n);
    block *blk = d.blocks[b];
    uint32_t o = n - d.starts[b];
    if (k > d.slots - blk->used) return spread_open(d, b, o, k);
    std::memmove(blk->h + o + k, blk->h + o, (blk->used - o) * HANDLE_BYTES);
    std::memset(blk->h + o, 0, k * HANDLE_BYTES);
    blk->used += k;
    for (size_t i = b + 1; i < d.blocks.size(); i++) d.starts[i] += k;
    d.total += k;
    return 1;
}

void dir_remove(line_dir &d, uint32_t n, uint32_t k) {
    if (k == 0 || n >= d.total) return;
    uint32_t b = find_block(d, n);
    uint32_t o = n - d.starts[b], left = k;
    // The first block loses handles from o on; blocks wholly inside the range go; the last
    // block the range reaches loses its first handles.
    block *first = d.blocks[b];
    uint32_t t = std::min(left, first->used - o);
    size_t gone_from = b + 1, i = b + 1;
    if (t == first->used) {
        delete first;
        gone_from = b;
    } else {
        std::memmove(first->h + o, first->h + o + t, (first->used - o - t) * HANDLE_BYTES);
        first->used -= t;
    }
    left -= t;
    while (left && d.blocks[i]->used <= left) {
        left -= d.blocks[i]->used;
        delete d.blocks[i++];
    }
    if (left) {
        block *last = d.blocks[i];
        std::memmove(last->h, last->h + left, (last->used - left) * HANDLE_BYTES);
        last->used -= left;
    }
    d.blocks.erase(d.blocks.begin() + gone_from, d.blocks.begin() + i);
    d.starts.erase(d.starts.begin() + gone_from, d.starts.begin() + i);
    d.total -= k;
    // A shrunk block may now fit together with a neighbour: the block after the cut with its
    // next, the blocks on either side of the cut, the block before the cut with its previous.
    // From the highest pair down, so that a join does not move the lower pairs.
    size_t f = gone_from;
    merge_pair(d, f);
    if (f > 0) merge_pair(d, f - 1);
    if (f > 1) merge_pair(d, f - 2);
    restart_from(d, f > 1 ? f - 2 : 0);
    d.hint = 0;
}

void dir_clear(line_dir &d) {
    for (block *b : d.blocks) delete b;
    d.blocks.clear();
    d.starts.clear();
    d.total = 0;
    d.hint = 0;
}

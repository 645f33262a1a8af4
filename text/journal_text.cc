// Journal bytes: a signature, the head, the runs of lines, and a hash of everything before it, so
// that a journal cut short or changed by anyone is known as such and never half applied.
#include "text/journal_text.h"

#include <algorithm>
#include <cstring>

#include "text/sheet_internal.h"

namespace {

constexpr char MAGIC[8] = {'T', 'O', 'V', 'J', 'R', 'N', '1', '\n'};
constexpr uint8_t TAG_BASE = 'B', TAG_TEXT = 'T', TAG_END = 'E';
constexpr uint64_t FNV_BASIS = 1469598103934665603ull, FNV_PRIME = 1099511628211ull;

// FNV-1a over 8-byte words then the tail: quick enough to hash a 20 MB text at every write.
uint64_t hash_bytes(uint64_t h, const unsigned char *p, size_t n) {
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * FNV_PRIME;
    }
    for (; n > 0; ++p, --n) h = (h ^ *p) * FNV_PRIME;
    return h;
}

void put_u16(std::string &o, uint16_t v) {
    o.push_back(static_cast<char>(v & 0xFF));
    o.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string &o, uint32_t v) {
    for (int i = 0; i < 4; i++) o.push_back(static_cast<char>(v >> (8 * i)));
}
void put_u64(std::string &o, uint64_t v) {
    for (int i = 0; i < 8; i++) o.push_back(static_cast<char>(v >> (8 * i)));
}
void put_str(std::string &o, const std::string &s) {
    put_u32(o, static_cast<uint32_t>(s.size()));
    o += s;
}

// A reader that answers 0 for everything once it has run past the end.
struct cursor {
    const std::string &b;
    size_t at;
    size_t end;
    int bad = 0;
    const unsigned char *take(size_t n) {
        if (bad || end - at < n) {
            bad = 1;
            return nullptr;
        }
        const unsigned char *p = reinterpret_cast<const unsigned char *>(b.data()) + at;
        at += n;
        return p;
    }
    uint64_t num(int bytes) {
        const unsigned char *p = take(static_cast<size_t>(bytes));
        uint64_t v = 0;
        for (int i = bytes - 1; p && i >= 0; i--) v = v << 8 | p[i];
        return v;
    }
    std::string str(size_t max) {
        uint64_t n = num(4);
        if (n > max) bad = 1;
        const unsigned char *p = take(bad ? 0 : n);
        return p ? std::string(reinterpret_cast<const char *>(p), n) : std::string();
    }
};

void put_head(std::string &o, const journal_head &h) {
    o.append(MAGIC, sizeof MAGIC);
    put_u32(o, static_cast<uint32_t>(h.pid));
    put_str(o, h.host);
    put_str(o, h.user);
    put_u64(o, static_cast<uint64_t>(h.began));
    put_u64(o, static_cast<uint64_t>(h.written));
    put_str(o, h.path);
    put_u64(o, static_cast<uint64_t>(h.file_size));
    put_u64(o, static_cast<uint64_t>(h.file_mtime_ns));
    put_u32(o, h.base_count);
    put_u64(o, h.base_hash);
    put_u16(o, h.sheet_flags);
}

int get_head(cursor &c, journal_head *h) {
    const unsigned char *m = c.take(sizeof MAGIC);
    if (!m || std::memcmp(m, MAGIC, sizeof MAGIC) != 0) return 0;
    h->pid = static_cast<int>(c.num(4));
    h->host = c.str(256);
    h->user = c.str(256);
    h->began = static_cast<int64_t>(c.num(8));
    h->written = static_cast<int64_t>(c.num(8));
    h->path = c.str(4096);
    h->file_size = static_cast<int64_t>(c.num(8));
    h->file_mtime_ns = static_cast<int64_t>(c.num(8));
    h->base_count = static_cast<uint32_t>(c.num(4));
    h->base_hash = c.num(8);
    h->sheet_flags = static_cast<uint16_t>(c.num(2));
    return !c.bad;
}

// Appends lines [first, end) of the sheet as one text run.
void put_text_run(std::string &o, const sheet *s, uint32_t first, uint32_t end) {
    o.push_back(static_cast<char>(TAG_TEXT));
    put_u32(o, end - first);
    for (uint32_t n = first; n < end; n++) {
        const line_rec *r = line_text(s, n);
        put_u16(o, static_cast<uint16_t>(r->length | (line_continues(r) ? LINE_CONTINUES : 0)));
    }
    for (uint32_t n = first; n < end; n++) {
        const line_rec *r = line_text(s, n);
        o.append(reinterpret_cast<const char *>(line_chars(r)), static_cast<size_t>(r->length));
    }
}

void put_base_run(std::string &o, uint32_t from, uint32_t count) {
    o.push_back(static_cast<char>(TAG_BASE));
    put_u32(o, from);
    put_u32(o, count);
}

// Where in the base a line with hash `h` stands, or JRUN_TEXT. The line the last match leads to
// is preferred, so unchanged stretches stay one run.
uint32_t base_find(const journal_base &b, uint64_t h, uint32_t next) {
    if (next < b.hashes.size() && b.hashes[next] == h) return next;
    auto it = std::lower_bound(b.sorted.begin(), b.sorted.end(), std::make_pair(h, 0u));
    return it != b.sorted.end() && it->first == h ? it->second : JRUN_TEXT;
}

// The runs of the sheet against its base: each line found in the base is referred to, the
// others carried as text.
void put_runs(std::string &o, const sheet *s, const journal_base &b) {
    uint32_t run_from = JRUN_TEXT, run_count = 0, text_first = 0, next = 0;
    for (uint32_t n = 0; n < s->line_count; n++) {
        uint32_t at = base_find(b, jtext_line_hash(line_text(s, n)), next);
        if (at == JRUN_TEXT) {
            if (run_count) put_base_run(o, run_from, run_count), run_count = 0;
            continue;
        }
        if (text_first < n) put_text_run(o, s, text_first, n);
        if (run_count && at == run_from + run_count) {
            run_count++;
        } else {
            if (run_count) put_base_run(o, run_from, run_count);
            run_from = at, run_count = 1;
        }
        next = at + 1;
        text_first = n + 1;
    }
    if (run_count) put_base_run(o, run_from, run_count);
    if (text_first < s->line_count) put_text_run(o, s, text_first, s->line_count);
}

}  // namespace

uint64_t jtext_line_hash(const line_rec *r) {
    uint64_t h = hash_bytes(FNV_BASIS, line_chars(r), static_cast<size_t>(r->length));
    return (h ^ static_cast<uint64_t>(r->length) << 1 ^ (line_continues(r) ? 1 : 0)) * FNV_PRIME;
}

void jtext_base_take(const sheet *s, journal_base *b) {
    b->hashes.resize(s->line_count);
    b->sorted.resize(s->line_count);
    uint64_t whole = FNV_BASIS;
    for (uint32_t n = 0; n < s->line_count; n++) {
        uint64_t h = jtext_line_hash(line_text(s, n));
        b->hashes[n] = h;
        b->sorted[n] = {h, n};
        whole = (whole ^ h) * FNV_PRIME;
    }
    // Equal lines keep their order, so a look-up finds the first of them.
    std::sort(b->sorted.begin(), b->sorted.end());
    b->whole = whole | 1;  // never 0, which says "no base"
    b->ok = 1;
}

uint64_t jtext_size(const sheet *s) {
    uint64_t size = 0;
    for (uint32_t n = 0; n < s->line_count; n++)
        size += static_cast<uint64_t>(line_text(s, n)->length);
    return size;
}

std::string jtext_encode(const journal_head &h0, const sheet *s, const journal_base *b) {
    journal_head h = h0;
    int refer = b && b->ok;
    h.base_count = refer ? static_cast<uint32_t>(b->hashes.size()) : 0;
    h.base_hash = refer ? b->whole : 0;
    std::string o;
    put_head(o, h);
    if (refer)
        put_runs(o, s, *b);
    else
        put_text_run(o, s, 0, s->line_count);
    o.push_back(static_cast<char>(TAG_END));
    put_u64(o, hash_bytes(FNV_BASIS, reinterpret_cast<const unsigned char *>(o.data()), o.size()));
    return o;
}

int jtext_decode(const std::string &bytes, journal_head *h, std::vector<journal_run> *runs) {
    runs->clear();
    if (bytes.size() < sizeof MAGIC + 9) return 0;
    size_t body = bytes.size() - 8;
    cursor tail{bytes, body, bytes.size()};
    uint64_t sum = tail.num(8);
    if (sum != hash_bytes(FNV_BASIS, reinterpret_cast<const unsigned char *>(bytes.data()), body))
        return 0;
    cursor c{bytes, 0, body};
    if (!get_head(c, h)) return 0;
    uint64_t lines = 0;
    for (;;) {
        const unsigned char *tag = c.take(1);
        if (!tag) return 0;
        if (*tag == TAG_END) break;
        journal_run r;
        if (*tag == TAG_BASE) {
            r.from = static_cast<uint32_t>(c.num(4));
            r.count = static_cast<uint32_t>(c.num(4));
            if (c.bad || r.count == 0 || r.from >= h->base_count ||
                r.count > h->base_count - r.from)
                return 0;
        } else if (*tag == TAG_TEXT) {
            r.count = static_cast<uint32_t>(c.num(4));
            if (c.bad || r.count == 0 || r.count > (body - c.at) / 2) return 0;
            r.lens.resize(r.count);
            uint64_t chars = 0;
            for (auto &len : r.lens) {
                len = static_cast<uint16_t>(c.num(2));
                if ((len & 0x7FFF) > LINE_MAX_CHARS) return 0;
                chars += len & 0x7FFF;
            }
            const unsigned char *p = c.take(chars);
            if (!p) return 0;
            r.text.assign(reinterpret_cast<const char *>(p), chars);
        } else {
            return 0;
        }
        lines += r.count;
        if (lines > LINES_MAX) return 0;
        runs->push_back(std::move(r));
    }
    return c.at == body && lines > 0;
}

int jtext_needs_base(const std::vector<journal_run> &runs) {
    for (const auto &r : runs)
        if (r.from != JRUN_TEXT) return 1;
    return 0;
}

int jtext_rebuild(const journal_head &h, const std::vector<journal_run> &runs) {
    sheet *s = cur_sheet();
    if (!s) return 0;
    if (jtext_needs_base(runs)) {
        journal_base b;
        jtext_base_take(s, &b);
        if (h.base_count != s->line_count || h.base_hash != b.whole) return 0;
    }
    std::string text;
    std::vector<uint16_t> lens;
    for (const auto &r : runs) {
        if (r.from == JRUN_TEXT) {
            text += r.text;
            lens.insert(lens.end(), r.lens.begin(), r.lens.end());
            continue;
        }
        for (uint32_t n = r.from; n < r.from + r.count; n++) {
            const line_rec *rec = line_text(s, n);
            text.append(reinterpret_cast<const char *>(line_chars(rec)),
                        static_cast<size_t>(rec->length));
            lens.push_back(
                static_cast<uint16_t>(rec->length | (line_continues(rec) ? LINE_CONTINUES : 0)));
        }
    }
    uint32_t old = s->line_count;
    uint32_t k = static_cast<uint32_t>(lens.size());
    if (!lines_insert_texts(s, 0, text.data(), lens.data(), k)) return 0;
    if (old) lines_delete(k, old);
    // The marks went down with the lines they stood on: the recovered text is shown from its
    // start, as a file just loaded is.
    for (int m = 0; m < s->marks_used; m++) {
        mark *mk = mark_at(s, m);
        if (mk->row != MARK_FREE_ROW) mk->row = 0, mk->col = 0;
    }
    s->flags = static_cast<uint16_t>((s->flags & ~JOURNAL_FLAG_BITS) |
                                     (h.sheet_flags & JOURNAL_FLAG_BITS));
    s->changed = 1;
    return 1;
}

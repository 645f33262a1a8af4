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
    // Each whole 8-byte word is loaded with memcpy, so the pointer need not be aligned; the last 0
    // to 7 bytes are then folded in one at a time.
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * FNV_PRIME;
    }
    for (; n > 0; ++p, --n) h = (h ^ *p) * FNV_PRIME;
    return h;
}

// All numbers go out low byte first, the order cursor::num reads them back in.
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
// A string is its 4-byte length followed by its bytes, with no terminator.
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
        // Written as end - at < n rather than at + n > end, so a huge n cannot wrap around. Once
        // bad, every later take fails, which lets a caller run many reads and check once at the
        // end.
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
        // Rebuilds the little-endian value from its highest byte down; when take failed, p is null
        // and the loop leaves v at 0.
        for (int i = bytes - 1; p && i >= 0; i--) v = v << 8 | p[i];
        return v;
    }
    std::string str(size_t max) {
        uint64_t n = num(4);
        // A length over max makes the cursor bad and takes nothing, so no string longer than max
        // is ever built.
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

// Fields are read in exactly the order put_head writes them, so a field added to one must be added
// at the same place in the other. The caps on the strings (256, 256, 4096 bytes) stop a damaged
// length from asking for a huge string; a failed read anywhere sets the cursor bad, and only the
// final check reports it.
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

// Copies lines [first, end) of the sheet into one text run.
journal_run text_run(const sheet *s, uint32_t first, uint32_t end) {
    journal_run r;
    r.count = end - first;
    r.lens.reserve(r.count);
    for (uint32_t n = first; n < end; n++) {
        const line_rec *rec = line_text(s, n);
        // The 16-bit length also carries the LINE_CONTINUES flag, the same packing jtext_decode
        // unpacks with the low 15 bits.
        r.lens.push_back(
            static_cast<uint16_t>(rec->length | (line_continues(rec) ? LINE_CONTINUES : 0)));
        r.text.append(reinterpret_cast<const char *>(line_chars(rec)),
                      static_cast<size_t>(rec->length));
    }
    return r;
}

void put_run(std::string &o, const journal_run &r) {
    // A base run is a tag and two numbers; a text run is a tag, the count, one 16-bit length per
    // line, then all the lines' bytes back to back.
    if (r.from != JRUN_TEXT) {
        o.push_back(static_cast<char>(TAG_BASE));
        put_u32(o, r.from);
        put_u32(o, r.count);
        return;
    }
    o.push_back(static_cast<char>(TAG_TEXT));
    put_u32(o, r.count);
    for (uint16_t len : r.lens) put_u16(o, len);
    o += r.text;
}

// Two neighbours that read as one run: both text, or base lines that follow on.
bool joinable(const journal_seg &a, const journal_seg &b) {
    if (a.from == JRUN_TEXT || b.from == JRUN_TEXT) return a.from == b.from;
    return a.from + a.count == b.from;
}

// Moves the hint to the segment holding line n (n == lines: one past the last segment).
void seek(journal_map *m, uint32_t n) {
    // A hint left past the end by an earlier erase starts the walk again from the first segment.
    if (m->hint > m->segs.size()) m->hint = 0, m->hint_row = 0;
    while (m->hint > 0 && m->hint_row > n) {
        m->hint--;
        m->hint_row -= m->segs[m->hint].count;
    }
    // Example: counts 5 and 3 with the hint at 0 and n 6: 0 + 5 <= 6 moves to segment 1 at row 5,
    // and 5 + 3 > 6 stops there.
    while (m->hint < m->segs.size() && m->hint_row + m->segs[m->hint].count <= n) {
        m->hint_row += m->segs[m->hint].count;
        m->hint++;
    }
}

// Makes line n the first of a segment and answers that segment's index (segs.size() at the end).
size_t cut_at(journal_map *m, uint32_t n) {
    seek(m, n);
    // Nothing to split at the end of the list or when n already starts a segment.
    if (m->hint == m->segs.size() || m->hint_row == n) return m->hint;
    journal_seg &g = m->segs[m->hint];
    uint32_t head = n - m->hint_row;
    // Example: {from 10, count 5} starting at row 0, cut at 2, becomes {10, 2} and {12, 3}; a text
    // segment keeps JRUN_TEXT in both halves.
    journal_seg tail{g.from == JRUN_TEXT ? JRUN_TEXT : g.from + head, g.count - head};
    g.count = head;
    m->segs.insert(m->segs.begin() + static_cast<std::ptrdiff_t>(m->hint) + 1, tail);
    m->hint_row = n;
    return ++m->hint;
}

// Joins segment i, whose first line is `start`, with its neighbours where they read as one,
// and leaves the hint on what segment i became.
void join_around(journal_map *m, size_t i, uint32_t start) {
    auto &v = m->segs;
    // The join with the next segment comes first because it leaves i in place; joining with the
    // previous one then moves i and start back by that segment's count.
    if (i + 1 < v.size() && joinable(v[i], v[i + 1])) {
        v[i].count += v[i + 1].count;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    if (i > 0 && i < v.size() && joinable(v[i - 1], v[i])) {
        start -= v[i - 1].count;
        v[i - 1].count += v[i].count;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        i--;
    }
    m->hint = i;
    m->hint_row = start;
}

}  // namespace

uint64_t jtext_line_hash(const line_rec *r) {
    uint64_t h = hash_bytes(FNV_BASIS, line_chars(r), static_cast<size_t>(r->length));
    // The length and the continues bit are mixed in after the bytes, so lines with equal bytes but
    // different flags hash apart.
    return (h ^ static_cast<uint64_t>(r->length) << 1 ^ (line_continues(r) ? 1 : 0)) * FNV_PRIME;
}

void jtext_base_take(const sheet *s, journal_base *b) {
    uint64_t whole = FNV_BASIS;
    for (uint32_t n = 0; n < s->line_count; n++)
        whole = (whole ^ jtext_line_hash(line_text(s, n))) * FNV_PRIME;
    b->count = s->line_count;
    // Forcing the low bit keeps a real base hash from ever equalling 0, which the head uses for no
    // base.
    b->whole = whole | 1;  // never 0, which says "no base"
    b->ok = 1;
}

uint64_t jtext_size(const sheet *s) {
    uint64_t size = 0;
    for (uint32_t n = 0; n < s->line_count; n++)
        size += static_cast<uint64_t>(line_text(s, n)->length);
    return size;
}

void jmap_start(journal_map *m, uint32_t lines) {
    *m = journal_map{};
    if (lines) m->segs.push_back({0, lines});
    m->lines = lines;
}

void jmap_from_runs(journal_map *m, const std::vector<journal_run> &runs) {
    *m = journal_map{};
    for (const journal_run &r : runs) {
        journal_seg g{r.from, r.count};
        if (!m->segs.empty() && joinable(m->segs.back(), g))
            m->segs.back().count += g.count;
        else
            m->segs.push_back(g);
        m->lines += r.count;
    }
}

void jmap_event(journal_map *m, int kind, uint32_t n, uint32_t k) {
    if (kind == SHEET_EV_INSERTED) {
        // An insertion may come at lines itself, the end of the sheet; any later number is
        // ignored.
        if (n > m->lines) return;
        size_t i = cut_at(m, n);
        m->segs.insert(m->segs.begin() + static_cast<std::ptrdiff_t>(i), journal_seg{JRUN_TEXT, k});
        m->lines += k;
        join_around(m, i, n);
        return;
    }
    // Change and deletion notices whose range goes past the counted lines are ignored instead of
    // applied.
    if (n >= m->lines || k > m->lines - n) return;
    if (kind == SHEET_EV_DELETED) {
        size_t first = cut_at(m, n);
        // The second cut comes after the first, so any segment it inserts lands after index first,
        // which stays valid; the erase then drops exactly the segments of lines n..n+k-1.
        size_t end = cut_at(m, n + k);
        m->segs.erase(m->segs.begin() + static_cast<std::ptrdiff_t>(first),
                      m->segs.begin() + static_cast<std::ptrdiff_t>(end));
        m->lines -= k;
        join_around(m, first, n);
        return;
    }
    seek(m, n);
    // When the segment holding line n is already text, the notice changes nothing in the map.
    if (m->segs[m->hint].from == JRUN_TEXT) return;  // already carried as text
    size_t first = cut_at(m, n);
    size_t end = cut_at(m, n + k);
    // The first segment of the cut range is kept and overwritten with the text run, and the others
    // of the range are erased.
    m->segs.erase(m->segs.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  m->segs.begin() + static_cast<std::ptrdiff_t>(end));
    m->segs[first] = {JRUN_TEXT, k};
    join_around(m, first, n);
}

std::vector<journal_run> jtext_snapshot(const sheet *s, const journal_map *m) {
    std::vector<journal_run> runs;
    // A map whose count disagrees with the sheet can no longer say which lines are base lines, so
    // every line is copied as text; an empty sheet gives no runs at all.
    if (!m || m->lines != s->line_count) {
        if (s->line_count) runs.push_back(text_run(s, 0, s->line_count));
        return runs;
    }
    uint32_t row = 0;
    for (const journal_seg &g : m->segs) {
        if (g.from == JRUN_TEXT) {
            runs.push_back(text_run(s, row, row + g.count));
        } else {
            journal_run r;
            r.from = g.from;
            r.count = g.count;
            runs.push_back(std::move(r));
        }
        row += g.count;
    }
    return runs;
}

std::string jtext_encode(const journal_head &h0, const journal_base *b,
                         const std::vector<journal_run> &runs) {
    journal_head h = h0;
    // Without a usable base the head says so with 0 for both count and hash, whatever h0 held.
    int refer = b && b->ok;
    h.base_count = refer ? b->count : 0;
    h.base_hash = refer ? b->whole : 0;
    std::string o;
    put_head(o, h);
    for (const journal_run &r : runs) put_run(o, r);
    o.push_back(static_cast<char>(TAG_END));
    // The hash covers the head, every run and the end tag; jtext_decode recomputes it over all
    // bytes but the last 8.
    put_u64(o, hash_bytes(FNV_BASIS, reinterpret_cast<const unsigned char *>(o.data()), o.size()));
    return o;
}

int jtext_decode(const std::string &bytes, journal_head *h, std::vector<journal_run> *runs) {
    runs->clear();
    // The shortest journal is the signature, the end tag and the 8-byte hash; anything shorter
    // cannot be whole.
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
            // Each line needs 2 bytes for its length, so a count larger than half the bytes left
            // is refused before the vector is sized by it.
            if (c.bad || r.count == 0 || r.count > (body - c.at) / 2) return 0;
            r.lens.resize(r.count);
            uint64_t chars = 0;
            for (auto &len : r.lens) {
                len = static_cast<uint16_t>(c.num(2));
                // The low 15 bits are the length and the top bit the continues flag.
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
    // The end tag must sit right before the hash, and a journal with no lines is refused.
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
        // Base runs take lines by number from the sheet as loaded, so the sheet must have the same
        // line count and the same whole hash as when the journal was written.
        if (h.base_count != s->line_count || h.base_hash != b.whole) return 0;
    }
    std::string text;
    std::vector<uint16_t> lens;
    // The new text is gathered completely before the sheet is touched, because base runs read
    // lines the replacement will delete.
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
    // The recovered lines go in front of the old ones first; if that fails the sheet is left as it
    // was, and only after it succeeds are the old lines, now at k onward, removed.
    if (!lines_insert_texts(s, 0, text.data(), lens.data(), k)) return 0;
    if (old) lines_delete(k, old);
    // The marks went down with the lines they stood on: the recovered text is shown from its
    // start, as a file just loaded is.
    for (int m = 0; m < s->marks_used; m++) {
        mark *mk = mark_at(s, m);
        if (mk->row != MARK_FREE_ROW) mk->row = 0, mk->col = 0;
    }
    // Only the line-end and tab bits come from the head; the sheet's other flags stay.
    s->flags = static_cast<uint16_t>((s->flags & ~JOURNAL_FLAG_BITS) |
                                     (h.sheet_flags & JOURNAL_FLAG_BITS));
    s->changed = 1;
    return 1;
}

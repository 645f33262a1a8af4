// The row scan of the search engine: preparing a pattern and finding its first match inside a
// window of one row, forwards or backwards. Two of the pattern's rarest bytes are compared
// sixteen candidate positions at a time; only positions where both agree are compared whole,
// so the common case touches each byte of the row about twice and calls nothing.
#include <cstring>

#include "search/search_engine.h"
#include "text/cells.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline int is_lower(unsigned c) {
    return c - 'a' < 26u;
}
inline unsigned fold(unsigned c) {
    return is_lower(c) ? c - 32 : c;
}
// Letters and the underscore: the word test of whole-word searches. Digits are not letters
// here, unlike the word motions of the editing commands. A byte above 127 is part of a
// character, which the display mapping reads whole (é and 日 are letters, « and € are not).
inline int word_letter(unsigned c) {
    return (c | 0x20) - 'a' < 26u || c == '_';
}
inline int word_before(const unsigned char *row, int row_len, int pos) {
    unsigned c = row[pos - 1];
    return c < 0x80 ? word_letter(c) : cells_word_before(row, row_len, pos);
}
inline int word_at(const unsigned char *row, int row_len, int pos) {
    unsigned c = row[pos];
    return c < 0x80 ? word_letter(c) : cells_word_at(row, row_len, pos);
}

// A guess at how common a byte is in text, to choose the bytes worth scanning for: blanks and
// frequent lower-case letters high, capitals, digits and punctuation lower, control and high
// bytes lowest.
int byte_rank(unsigned c) {
    static const char frequent[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ') return 255;
    if (is_lower(c))
        return 230 - static_cast<int>(std::strchr(frequent, static_cast<int>(c)) - frequent) * 4;
    if (c - 'A' < 26u) return 100;
    if (c - '0' < 10u) return 90;
    if (c >= 0x21 && c < 0x7F) return 80;
    return 20;
}

inline int probe_equal(const search_pattern &p, int i, unsigned c) {
    return (p.ignore_case ? fold(c) : c) == p.text[i];
}

int match_at(const search_pattern &p, const unsigned char *row, int row_len, int left, int pos) {
    if (p.ignore_case) {
        for (int i = 0; i < p.len; i++)
            if (fold(row[pos + i]) != p.text[i]) return 0;
    } else if (std::memcmp(row + pos, p.text, p.len) != 0) {
        return 0;
    }
    if (!p.whole_words) return 1;
    if (pos > left && word_before(row, row_len, pos)) return 0;
    int after = pos + p.len;
    return after >= row_len || !word_at(row, row_len, after);
}

#if defined(__SSE2__)
// The byte a probe vector is compared with, and how: a letter under ignore case compares with
// bit 5 set on both sides (a superset: '@' meets '`' too, which the whole comparison sorts out).
struct probe_vec {
    __m128i want;
    __m128i force;
};
probe_vec probe_make(const search_pattern &p, int i) {
    unsigned c = p.text[i];
    int letter = p.ignore_case && (c | 0x20) - 'a' < 26u;
    return {_mm_set1_epi8(static_cast<char>(letter ? c | 0x20 : c)),
            _mm_set1_epi8(static_cast<char>(letter ? 0x20 : 0))};
}
// Bit k: candidate position at + k agrees with the pattern at both probes.
inline unsigned probe_mask(const probe_vec &a, const probe_vec &b, const unsigned char *at, int i1,
                           int i2) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + i1));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + i2));
    __m128i ex = _mm_cmpeq_epi8(_mm_or_si128(x, a.force), a.want);
    __m128i ey = _mm_cmpeq_epi8(_mm_or_si128(y, b.force), b.want);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ex, ey)));
}
// The rightmost match among the candidates base .. base + 15 that `keep` lets through.
int last_match(const search_pattern &p, const probe_vec &a, const probe_vec &b,
               const unsigned char *row, int row_len, int left, int base, unsigned keep) {
    unsigned mask = probe_mask(a, b, row + base, p.probe1, p.probe2) & keep;
    while (mask) {
        int bit = 31 - __builtin_clz(mask);
        if (match_at(p, row, row_len, left, base + bit)) return base + bit;
        mask &= ~(1u << bit);
    }
    return -1;
}
#endif

}  // namespace

void search_pattern_make(search_pattern *p, const char *text, int options) {
    *p = search_pattern{};
    p->ignore_case = (options & SEARCH_IGNORE_CASE) != 0;
    p->whole_words = (options & SEARCH_WHOLE_WORDS) != 0;
    int n = 0;
    for (; text && text[n] && n < SEARCH_TEXT_MAX; n++) {
        unsigned c = static_cast<unsigned char>(text[n]);
        p->text[n] = static_cast<unsigned char>(p->ignore_case ? fold(c) : c);
    }
    p->len = n;
    // The rarest byte first, the next rarest at another position second.
    int best = 256, second = 256;
    for (int i = 0; i < n; i++) {
        unsigned c = p->text[i];
        // Under ignore case a letter stands for both its forms: rank it as the common one.
        int r = byte_rank(p->ignore_case && is_lower(c | 0x20) ? (c | 0x20) : c);
        if (r < best) {
            second = best;
            p->probe2 = p->probe1;
            best = r;
            p->probe1 = i;
        } else if (r < second) {
            second = r;
            p->probe2 = i;
        }
    }
    if (n == 1) p->probe2 = 0;
}

int find_forward(const search_pattern &p, const unsigned char *row, int row_len, int left,
                 int start, int right) {
    if (p.len == 0 || left < 0) return -1;
    if (right > row_len - 1) right = row_len - 1;
    if (start < left) start = left;
    const int last = right - p.len + 1;  // the last candidate whose match ends inside
    int pos = start;
#if defined(__SSE2__)
    const probe_vec a = probe_make(p, p.probe1), b = probe_make(p, p.probe2);
    for (; pos + 15 <= last; pos += 16) {
        unsigned mask = probe_mask(a, b, row + pos, p.probe1, p.probe2);
        for (; mask; mask &= mask - 1) {
            int at = pos + __builtin_ctz(mask);
            if (match_at(p, row, row_len, left, at)) return at;
        }
    }
    // The rest in one block that overlaps the last one, its repeated positions masked off.
    if (pos <= last && last - 15 >= start) {
        const int base = last - 15;
        unsigned mask = probe_mask(a, b, row + base, p.probe1, p.probe2) & (~0u << (pos - base));
        for (; mask; mask &= mask - 1) {
            int at = base + __builtin_ctz(mask);
            if (match_at(p, row, row_len, left, at)) return at;
        }
        return -1;
    }
#endif
    for (; pos <= last; pos++)
        if (probe_equal(p, p.probe1, row[pos + p.probe1]) && match_at(p, row, row_len, left, pos))
            return pos;
    return -1;
}

int find_backward(const search_pattern &p, const unsigned char *row, int row_len, int left,
                  int start, int right) {
    if (p.len == 0 || left < 0) return -1;
    if (right > row_len - 1) right = row_len - 1;
    int pos = start < right - p.len + 1 ? start : right - p.len + 1;
#if defined(__SSE2__)
    const probe_vec a = probe_make(p, p.probe1), b = probe_make(p, p.probe2);
    const int first = pos;
    for (; pos - 15 >= left; pos -= 16) {
        if (int at = last_match(p, a, b, row, row_len, left, pos - 15, ~0u); at >= 0) return at;
    }
    // The rest in one block that overlaps the last one, its repeated positions masked off.
    if (pos >= left && left + 15 <= first)
        return last_match(p, a, b, row, row_len, left, left, (1u << (pos - left + 1)) - 1);
#endif
    for (; pos >= left; pos--)
        if (probe_equal(p, p.probe1, row[pos + p.probe1]) && match_at(p, row, row_len, left, pos))
            return pos;
    return -1;
}

int search_word_edges(const unsigned char *row, int row_len, int left, int s, int e) {
    if (s > left && s > 0 && s <= row_len && word_before(row, row_len, s)) return 0;
    return e >= row_len || !word_at(row, row_len, e);
}

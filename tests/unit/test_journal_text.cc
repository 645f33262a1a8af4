// Journal bytes: a sheet edited in the ways typing, undo and block commands edit it comes back
// line for line (continued pieces included) from its journal over the text it was loaded with,
// the changed lines found from the sheet's own change notices; a few edits to a large text cost
// a few lines; a journal over another text, cut short or changed in any byte is refused and
// leaves the sheet as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "text/journal_text.h"
#include "text/sheet.h"
#include "text/sheet_internal.h"

namespace {

// The map the sheet's notices go to while a test runs.
journal_map *followed = nullptr;
void follow(mem_handle, int kind, uint32_t n, uint32_t k) {
    if (followed) jmap_event(followed, kind, n, k);
}

struct line_copy {
    std::string text;
    int cont;
    bool operator==(const line_copy &o) const { return text == o.text && cont == o.cont; }
};
using lines = std::vector<line_copy>;

// Lines of a program-like text: numbered ones with a blank line every tenth, so equal lines
// stand in many places.
std::vector<std::string> base_text(int n) {
    std::vector<std::string> t;
    for (int i = 0; i < n; i++) t.push_back(i % 10 == 9 ? "" : "line " + std::to_string(i));
    return t;
}

class JournalText : public ::testing::Test {
  protected:
    void SetUp() override {
        heap_reset();
        sheet_reset();
    }
    void TearDown() override {
        followed = nullptr;
        sheet_reset();
        heap_reset();
    }
    // A new current sheet holding `t`.
    sheet *sheet_of(const std::vector<std::string> &t) {
        EXPECT_NE(0u, sheet_new_current());
        sheet *s = cur_sheet();
        std::string all;
        std::vector<uint16_t> lens;
        for (const auto &l : t) all += l, lens.push_back(static_cast<uint16_t>(l.size()));
        EXPECT_EQ(
            1, lines_insert_texts(s, 0, all.data(), lens.data(), static_cast<uint32_t>(t.size())));
        lines_delete(static_cast<uint32_t>(t.size()), 1);  // the empty line a new sheet starts with
        s->changed = 0;
        return s;
    }
    static lines copy_of(const sheet *s) {
        lines out;
        for (uint32_t n = 0; n < s->line_count; n++) {
            const line_rec *r = line_text(s, n);
            out.push_back({std::string(reinterpret_cast<const char *>(line_chars(r)),
                                       static_cast<size_t>(r->length)),
                           line_continues(r)});
        }
        return out;
    }
    journal_head head() {
        journal_head h;
        h.pid = 42;
        h.host = "host";
        h.user = "user";
        h.path = "/tmp/file.txt";
        return h;
    }
    // Takes the sheet's text as the base and follows its changes from now on.
    void take_base(const sheet *s, journal_base *b, journal_map *m) {
        jtext_base_take(s, b);
        jmap_start(m, s->line_count);
        followed = m;
        sheet_set_event_hook(follow);
    }
    std::string encode(const sheet *s, const journal_base &b, const journal_map &m) {
        return jtext_encode(head(), &b, jtext_snapshot(s, &m));
    }
};

struct edit_case {
    const char *name;
    std::function<void(sheet *)> edit;
    size_t at_most;  // bytes the journal of a 3,000-line text may take
};

TEST_F(JournalText, EditedSheetComesBackFromItsJournalOverTheBase) {
    const std::vector<std::string> base = base_text(3000);
    const edit_case cases[] = {
        {"typed at the start", [](sheet *) { line_set_text(0, "Xline 0", 7); }, 200},
        {"typed at the end", [](sheet *s) { line_set_text(s->line_count - 1, "end!", 4); }, 200},
        {"line split in the middle",
         [](sheet *) {
             int m = mark_new(cur_sheet());
             mark_at(m)->row = 1500, mark_at(m)->col = 3;
             line_split(m);
         },
         200},
        {"a blank line among blanks filled", [](sheet *) { line_set_text(1509, "now text", 8); },
         200},
        {"lines deleted and inserted", [](sheet *) { lines_delete(100, 50), line_insert_empty(7); },
         200},
        {"the last line moved to the front",
         [](sheet *s) {
             uint32_t last = s->line_count - 1;
             std::string t(reinterpret_cast<const char *>(line_chars(line_text(s, last))),
                           static_cast<size_t>(line_text(s, last)->length));
             lines_delete(last, 1);
             uint16_t len = static_cast<uint16_t>(t.size());
             lines_insert_texts(s, 0, t.data(), &len, 1);
         },
         200},
        {"a line made a continued piece", [](sheet *s) { line_restore(s, 10, "piece", 5, 1); },
         200},
        {"a piece's bit cleared by deleting what followed it",
         [](sheet *s) {
             line_restore(s, 20, "piece", 5, 1);
             lines_delete(21, 2);
         },
         200},
        {"edits scattered, then a block copied over them",
         [](sheet *s) {
             for (uint32_t r = 2900; r > 100; r -= 97) line_set_text(r, "x", 1);
             lines_insert_copy(s, 0, 1000, 300);
             lines_delete(0, 3);
         },
         12000},
        {"every line gone but one", [](sheet *s) { lines_delete(0, s->line_count); }, 200},
    };
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.name);
        sheet *s = sheet_of(base);
        journal_base b;
        journal_map m;
        take_base(s, &b, &m);
        c.edit(s);
        followed = nullptr;
        lines want = copy_of(s);
        std::string bytes = encode(s, b, m);
        EXPECT_LE(bytes.size(), c.at_most);

        journal_head h;
        std::vector<journal_run> runs;
        ASSERT_EQ(1, jtext_decode(bytes, &h, &runs));
        EXPECT_EQ("/tmp/file.txt", h.path);
        EXPECT_EQ(42, h.pid);
        sheet *again = sheet_of(base);
        ASSERT_EQ(1, jtext_rebuild(h, runs));
        EXPECT_TRUE(copy_of(again) == want);
        EXPECT_EQ(1, again->changed);
    }
}

// Checks that the journal of `s` over `base` rebuilds exactly what `s` holds now.
#define EXPECT_ROUND_TRIP(s, b, m, base)                 \
    do {                                                 \
        lines want_ = copy_of(s);                        \
        EXPECT_EQ((m).lines, (s)->line_count);           \
        journal_map *was_ = followed;                    \
        followed = nullptr;                              \
        std::string bytes_ = encode(s, b, m);            \
        journal_head h_;                                 \
        std::vector<journal_run> runs_;                  \
        ASSERT_EQ(1, jtext_decode(bytes_, &h_, &runs_)); \
        mem_handle keep_ = cur_sheet_handle();           \
        sheet *again_ = sheet_of(base);                  \
        ASSERT_EQ(1, jtext_rebuild(h_, runs_));          \
        EXPECT_TRUE(copy_of(again_) == want_);           \
        sheet_set_current(keep_);                        \
        followed = was_;                                 \
    } while (0)

TEST_F(JournalText, PieceBitClearedOnABaseLineComesBack) {
    // Line 5 of the base is a piece that continues into line 6; deleting line 6 ends the long
    // line at line 5 without a new text for it.
    std::vector<std::string> base = base_text(12);
    sheet *s = sheet_of(base);
    line_restore(s, 5, base[5].data(), static_cast<int>(base[5].size()), 1);
    s->changed = 0;
    journal_base b;
    journal_map m;
    take_base(s, &b, &m);
    ASSERT_EQ(1, lines_delete(6, 1));
    ASSERT_EQ(0, line_continues(line_text(s, 5)));
    lines want = copy_of(s);
    followed = nullptr;
    std::string bytes = encode(s, b, m);
    journal_head h;
    std::vector<journal_run> runs;
    ASSERT_EQ(1, jtext_decode(bytes, &h, &runs));
    sheet *again = sheet_of(base);
    line_restore(again, 5, base[5].data(), static_cast<int>(base[5].size()), 1);
    ASSERT_EQ(1, jtext_rebuild(h, runs));
    EXPECT_TRUE(copy_of(again) == want);
}

TEST_F(JournalText, LongSeriesOfEditsAnywhereStaysExact) {
    // Edits in a random order, near each other and far apart, checked every few steps: the
    // map must follow every insertion, deletion, split and join wherever it falls.
    const std::vector<std::string> base = base_text(400);
    sheet *s = sheet_of(base);
    journal_base b;
    journal_map m;
    take_base(s, &b, &m);
    uint32_t seed = 12345;
    auto next = [&](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    int mk = mark_new(s);
    for (int step = 1; step <= 600; step++) {
        uint32_t row = next(s->line_count);
        if (next(4) == 0) row = std::min(s->line_count - 1, m.hint_row + next(3));
        switch (next(6)) {
            case 0:
                line_set_text(row, "changed", 7);
                break;
            case 1:
                line_insert_empty(row);
                break;
            case 2:
                lines_delete(row, std::min(s->line_count - row, 1 + next(5)));
                break;
            case 3:
                mark_at(mk)->row = row, mark_at(mk)->col = 2;
                line_split(mk);
                break;
            case 4:
                mark_at(mk)->row = row, mark_at(mk)->col = 0;
                line_join(mk);
                break;
            default:
                lines_insert_copy(s, next(s->line_count), row, 1 + next(3));
                break;
        }
        if (step % 50 == 0) {
            SCOPED_TRACE(step);
            EXPECT_ROUND_TRIP(s, b, m, base);
        }
    }
}

TEST_F(JournalText, WholeTextNeedsNoBaseAndReplacesWhateverTheSheetHolds) {
    sheet *s = sheet_of({"unsaved", "", "words\tand tabs"});
    line_restore(s, 0, "unsaved", 7, 1);
    lines want = copy_of(s);
    std::string bytes = jtext_encode(head(), nullptr, jtext_snapshot(s, nullptr));
    journal_head h;
    std::vector<journal_run> runs;
    ASSERT_EQ(1, jtext_decode(bytes, &h, &runs));
    EXPECT_EQ(0, jtext_needs_base(runs));
    sheet *other = sheet_of(base_text(50));
    ASSERT_EQ(1, jtext_rebuild(h, runs));
    EXPECT_TRUE(copy_of(other) == want);
}

TEST_F(JournalText, BaseThatChangedIsRefusedAndTheSheetKept) {
    std::vector<std::string> base = base_text(100);
    sheet *s = sheet_of(base);
    journal_base b;
    journal_map m;
    take_base(s, &b, &m);
    line_set_text(0, "edited", 6);
    std::string bytes = encode(s, b, m);
    journal_head h;
    std::vector<journal_run> runs;
    ASSERT_EQ(1, jtext_decode(bytes, &h, &runs));
    base[50] = "changed on disk";
    sheet *disk = sheet_of(base);
    lines before = copy_of(disk);
    EXPECT_EQ(0, jtext_rebuild(h, runs));
    EXPECT_TRUE(copy_of(disk) == before);
}

TEST_F(JournalText, CutShortOrChangedInAnyByteIsRefused) {
    std::vector<std::string> base = base_text(40);
    sheet *s = sheet_of(base);
    journal_base b;
    journal_map m;
    take_base(s, &b, &m);
    line_set_text(3, "typed", 5);
    std::string bytes = encode(s, b, m);
    journal_head h;
    std::vector<journal_run> runs;
    ASSERT_EQ(1, jtext_decode(bytes, &h, &runs));
    for (size_t n = 0; n < bytes.size(); n++) {
        EXPECT_EQ(0, jtext_decode(bytes.substr(0, n), &h, &runs)) << "cut at " << n;
        std::string flipped = bytes;
        flipped[n] ^= 0x10;
        EXPECT_EQ(0, jtext_decode(flipped, &h, &runs)) << "byte " << n;
    }
    EXPECT_EQ(0, jtext_decode(std::string(bytes.size(), 'x'), &h, &runs));
}

}  // namespace

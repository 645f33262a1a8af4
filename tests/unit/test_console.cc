// The console: the memory backend (spans, whole-screen writes, resizes), the terminal output
// encoder (what one changed cell costs, glyphs, colours, monochrome) and the terminal backend
// in a pseudo-terminal (set-up, resize, keys, and giving the terminal back).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console_encode.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/semaphore.h"

namespace {

class MemoryConsole : public ::testing::Test {
  protected:
    void SetUp() override {
        con_reset();
        kbd_reset();
        ASSERT_EQ(con_open_memory(4, 10), 1);
        con_show(0, 40);
        con_flush();
    }
    void TearDown() override {
        con_reset();
        kbd_reset();
    }
    static int differing(const std::vector<con_cell> &before) {
        int n = 0;
        for (int i = 0; i < 40; ++i) n += con_mem_visible()[i] != before[i];
        return n;
    }
    static std::vector<con_cell> visible() {
        return std::vector<con_cell>(con_mem_visible(),
                                     con_mem_visible() + con_rows() * con_cols());
    }
};

TEST_F(MemoryConsole, OneChangedCellChangesOneVisibleCell) {
    std::vector<con_cell> before = visible();
    long written = con_mem_cells_written();
    con_lvb()[13] = 0x1E41;
    con_show(10, 10);  // a whole row, of which one cell changed
    EXPECT_EQ(differing(before), 0) << "nothing is shown before the flush";
    con_flush();
    EXPECT_EQ(differing(before), 1);
    EXPECT_EQ(con_mem_visible()[13], 0x1E41);
    EXPECT_EQ(con_mem_cells_written() - written, 1);
}

TEST_F(MemoryConsole, OnlyShownSpansReachTheScreen) {
    con_lvb()[0] = 0x0741;
    con_lvb()[39] = 0x0742;
    con_show(39, 5);  // clipped to the buffer's end
    con_flush();
    EXPECT_EQ(con_mem_visible()[0], 0x0020);
    EXPECT_EQ(con_mem_visible()[39], 0x0742);
}

TEST_F(MemoryConsole, WholeScreenWritesBypassTheBuffer) {
    std::vector<con_cell> snap(40, 0x4F58);
    con_write_cells(snap.data(), 40);
    std::vector<con_cell> back(40);
    con_read_cells(back.data(), 40);
    EXPECT_EQ(back, snap);
    EXPECT_EQ(con_lvb()[5], 0x0020);
    con_flush();
    EXPECT_EQ(visible(), snap);
}

TEST_F(MemoryConsole, ResizeIsAnsweredOnceWithFreshBuffers) {
    kbd_use_script();
    con_mem_resize(6, 12);
    kbd_key_info k{};
    ASSERT_EQ(kbd_char_in(&k, 1), KBD_RC_KEY);
    EXPECT_EQ(k.scan << 8 | k.chr, KBD_EVENT_RESIZE);
    EXPECT_EQ(con_check_resize(), 1);
    EXPECT_EQ(con_check_resize(), 0);
    EXPECT_EQ(con_rows(), 6);
    EXPECT_EQ(con_cols(), 12);
    EXPECT_EQ(con_lvb()[71], 0x0020);
    long written = con_mem_cells_written();
    con_flush();
    EXPECT_EQ(con_mem_cells_written() - written, 72) << "the whole screen is repainted";
}

TEST_F(MemoryConsole, ColourFlagAndBell) {
    EXPECT_EQ(con_colour(), 1);
    con_mem_set_colour(0);
    ASSERT_EQ(con_open_memory(25, 80), 1);
    EXPECT_EQ(con_colour(), 0);
    con_beep();
    EXPECT_EQ(con_mem_beeps(), 1);
    EXPECT_EQ(con_open_memory(0, 80), 0);
}

TEST_F(MemoryConsole, CellsShowTheirCodePointsAndAWideCharacterIsNeverHalfShown) {
    con_cell *lvb = con_lvb();
    lvb[10] = cell_of_code(0x07, 0x65E5, CELL_WIDE);  // 日 in row 1, columns 0 and 1
    lvb[11] = cell_of_code(0x07, 0x65E5, CELL_TAIL);
    lvb[12] = cell_of_code(0x07, 0x20AC);             // €
    lvb[13] = cell_of_byte(0x07, 0x82);               // é of code page 437
    lvb[19] = cell_of_code(0x07, 0x672C, CELL_WIDE);  // 本 with no room for its second half
    con_show(10, 10);
    con_flush();
    EXPECT_EQ(con_mem_code(1, 0), 0x65E5);
    EXPECT_EQ(con_mem_code(1, 1), 0) << "the second column of 日";
    EXPECT_EQ(con_mem_code(1, 2), 0x20AC);
    EXPECT_EQ(con_mem_code(1, 3), 0xE9);
    EXPECT_EQ(con_mem_code(1, 9), 0x20) << "half of 本 shows as a blank";
    EXPECT_EQ(con_mem_code(4, 0), -1);
    lvb[11] = cell_of_byte(0x07, 'x');  // its second half overwritten
    con_show(11, 1);
    con_flush();
    EXPECT_EQ(con_mem_code(1, 0), 0x20);
    EXPECT_EQ(con_mem_code(1, 1), 'x');
}

// ---- Encoder ----

// A terminal of cells that follows exactly the sequences the encoder may write, with autowrap
// off. Blanks left by ICH and DCH and rows brought in by IL, DL, SU and SD are of unknown colour,
// and so is the column after a write to the last column or after IL and DL (terminals disagree
// on it): a glyph written or a relative move made from such a state is recorded as an error, and
// so is a scroll region left set. CJK ideographs (U+4E00-U+9FFF) take two columns, as in
// xterm: a write over either half of one blanks the other half, and a wide character that
// does not fit, or a shift that splits one, is an error. A combining mark (U+0300-U+036F) joins
// the glyph written just before it and takes no column; one that has no such glyph is an error.
struct term_model {
    static constexpr uint32_t TAIL = 0xFFFFFFFF;  // the second column of a wide character
    struct look {
        int fg = 39, bg = 49, bold = 0, underline = 0, reverse = 0;
        bool operator==(const look &o) const {
            return fg == o.fg && bg == o.bg && bold == o.bold && underline == o.underline &&
                   reverse == o.reverse;
        }
    };
    struct cell {
        uint32_t glyph = 0;  // 0: unknown
        look lk;
        uint32_t mark = 0;  // a combining mark joined to the glyph
    };
    int rows, cols, row = 0, col = 0, col_known = 1;
    int last_put = -1;    // column of the glyph just written, while nothing else came since
    int top = 0, bottom;  // the scroll region
    look pen;
    std::vector<cell> cells;
    std::vector<std::string> errors;

    term_model(int r, int c) : rows(r), cols(c), bottom(r - 1), cells(static_cast<size_t>(r * c)) {}

    const cell &at(int r, int c) const { return cells[static_cast<size_t>(r * cols + c)]; }
    cell &at(int r, int c) { return cells[static_cast<size_t>(r * cols + c)]; }

    static void sgr(look *lk, const std::vector<int> &p) {
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i];
            if (v == 0)
                *lk = look{};
            else if (v == 1)
                lk->bold = 1;
            else if (v == 4)
                lk->underline = 1;
            else if (v == 7)
                lk->reverse = 1;
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
                lk->fg = v;
            else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107))
                lk->bg = v;
            else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                (v == 38 ? lk->fg : lk->bg) = 1000 + (p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
                i += 4;
            }
        }
    }
    // The look the encoder's SGR for `attr` gives, from a reset.
    static look look_of(const con_encoder &enc, uint8_t attr) {
        term_model m(1, 1);
        m.feed(con_sgr(enc, attr));
        return m.pen;
    }

    void relative(const char *what) {
        if (!col_known) errors.push_back(std::string(what) + " from an unknown column");
    }
    int tail_at(int c) const { return c > 0 && c < cols && at(row, c).glyph == TAIL; }
    void shift(int n, bool insert) {
        relative(insert ? "ICH" : "DCH");
        if (tail_at(col) || tail_at(insert ? cols - n : col + n))
            errors.push_back("a shift splits a wide character");
        std::vector<cell> line(cells.begin() + row * cols, cells.begin() + (row + 1) * cols);
        for (int x = col; x < cols; ++x) {
            int src = insert ? x - n : x + n;
            bool kept = insert ? src >= col : src < cols;
            at(row, x) = kept ? line[static_cast<size_t>(src)] : cell{};
        }
    }
    // Rows from..bottom move down by n (negative: up by -n) inside the scroll region.
    void scroll(int from, int n) {
        std::vector<cell> was = cells;
        for (int r = from; r <= bottom; ++r) {
            int src = r - n;
            for (int c = 0; c < cols; ++c)
                at(r, c) = src >= from && src <= bottom ? was[static_cast<size_t>(src * cols + c)]
                                                        : cell{};
        }
    }
    void set_region(const std::vector<int> &p) {
        int t = p.empty() || p[0] == 0 ? 1 : p[0];
        int b = p.size() < 2 || p[1] == 0 ? rows : p[1];
        if ((t >= b || b > rows) && !p.empty()) {
            errors.push_back("invalid scroll region");
            return;
        }
        top = t - 1, bottom = b - 1;
        row = col = 0, col_known = 1;
    }
    void lines(int n) {
        if (row < top || row > bottom) {
            errors.push_back("IL or DL outside the scroll region");
            return;
        }
        scroll(row, n);
        col_known = 0;
    }
    // Writing over one half of a wide character blanks the other.
    void break_wide(int c) {
        if (c >= cols) return;
        if (at(row, c).glyph == TAIL && c > 0) at(row, c - 1) = cell{' ', {}};
        if (c + 1 < cols && at(row, c + 1).glyph == TAIL) at(row, c + 1) = cell{' ', {}};
    }
    void put(uint32_t glyph) {
        if (glyph >= 0x300 && glyph <= 0x36F) {
            if (last_put < 0)
                errors.push_back("a mark with no glyph to join");
            else
                at(row, last_put).mark = glyph;
            return;
        }
        if (!col_known) errors.push_back("glyph written at an unknown column");
        last_put = col;
        int width = glyph >= 0x4E00 && glyph <= 0x9FFF ? 2 : 1;
        if (col + width > cols) {
            errors.push_back("a wide character at the last column");
            width = 1;
        }
        for (int k = 0; k < width; ++k) break_wide(col + k);
        at(row, col) = cell{glyph, pen};
        if (width == 2) at(row, col + 1) = cell{TAIL, pen};
        if (col + width < cols)
            col += width;
        else
            col_known = 0;
    }
    void csi(char final, const std::vector<int> &p, bool priv) {
        if (priv) return;  // modes: not cells
        int n = p.empty() || p[0] == 0 ? 1 : p[0];
        auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
        switch (final) {
            case 'H':
                row = clamp(n - 1, rows - 1);
                col = clamp((p.size() > 1 && p[1] ? p[1] : 1) - 1, cols - 1);
                col_known = 1;
                break;
            case 'G':
                col = clamp(n - 1, cols - 1), col_known = 1;
                break;
            case 'C':
                relative("CUF"), col = clamp(col + n, cols - 1);
                break;
            case 'D':
                relative("CUB"), col = clamp(col - n, cols - 1);
                break;
            case 'A':
                row = row >= top ? std::max(row - n, top) : clamp(row - n, rows - 1);
                break;
            case 'B':
                row = row <= bottom ? std::min(row + n, bottom) : clamp(row + n, rows - 1);
                break;
            case 'r':
                set_region(p);
                break;
            case 'L':
                lines(n);
                break;
            case 'M':
                lines(-n);
                break;
            case 'S':
                scroll(top, -n);
                break;
            case 'T':
                scroll(top, n);
                break;
            case '@':
                shift(n, true);
                break;
            case 'P':
                shift(n, false);
                break;
            case 'm':
                sgr(&pen, p.empty() ? std::vector<int>{0} : p);
                break;
            default:
                errors.push_back(std::string("unexpected CSI ") + final);
        }
    }
    void feed(const std::string &s) {
        for (size_t i = 0; i < s.size();) {
            unsigned char ch = static_cast<unsigned char>(s[i]);
            if (ch < 0x20) last_put = -1;
            if (ch == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
                size_t j = i + 2;
                bool priv = j < s.size() && (s[j] == '?' || s[j] == '>' || s[j] == '<');
                if (priv) ++j;
                std::vector<int> p;
                int v = 0, any = 0;
                for (; j < s.size() &&
                       (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';');
                     ++j) {
                    if (s[j] == ';')
                        p.push_back(v), v = 0, any = 0;
                    else
                        v = v * 10 + (s[j] - '0'), any = 1;
                }
                if (any || !p.empty()) p.push_back(v);
                if (j < s.size()) csi(s[j], p, priv);
                i = j + 1;
            } else if (ch == '\r') {
                col = 0, col_known = 1, ++i;
            } else if (ch == '\n') {
                if (row == bottom)
                    scroll(top, -1);
                else if (row + 1 < rows)
                    ++row;
                ++i;
            } else if (ch < 0x20) {
                ++i;  // the bell
            } else {
                int len = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
                uint32_t cp = len == 1 ? ch : ch & (0x3F >> (len - 1));
                for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k)
                    cp = cp << 6 |
                         (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
                put(cp);
                i += static_cast<size_t>(len);
            }
        }
    }
    // The mark a cluster cell shows joined to its character (its second code point).
    static uint32_t mark_of(const con_encoder &enc, con_cell w) {
        int len = 0;
        const char *t = enc.utf8 && !(w & CELL_TAIL) && cell_is_cluster(w)
                            ? cell_cluster_text(cell_code_bits(w), &len)
                            : nullptr;
        if (!t) return 0;
        int base = static_cast<unsigned char>(t[0]) < 0x80 ? 1 : 2;  // the tests' bases
        if (len < base + 2) return 0;
        return (static_cast<uint32_t>(t[base]) & 0x1F) << 6 |
               (static_cast<uint32_t>(t[base + 1]) & 0x3F);
    }
    // Where the model differs from the cells `want` (empty: none).
    std::string differs(const con_encoder &enc, const std::vector<con_cell> &want) {
        auto glyph = [&](con_cell w) {
            if (enc.utf8 && (w & CELL_TAIL)) return TAIL;
            if (enc.utf8 && cell_is_code(w)) return cell_code_point(w);
            return enc.utf8 ? cp437_to_unicode(static_cast<uint8_t>(w))
                            : static_cast<uint32_t>(cp437_ascii(static_cast<uint8_t>(w)));
        };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                con_cell w = want[static_cast<size_t>(r * cols + c)];
                const cell &got = at(r, c);
                if (got.glyph != glyph(w) || got.mark != mark_of(enc, w) ||
                    !(got.lk == look_of(enc, static_cast<uint8_t>(w >> 8))))
                    return "cell " + std::to_string(r) + "," + std::to_string(c);
            }
        }
        if (top != 0 || bottom != rows - 1) return "scroll region left set";
        return errors.empty() ? "" : errors.front();
    }
};

std::string encode(con_encoder *enc, const std::vector<con_cell> &front,
                   const std::vector<con_cell> &back, int rows, int cols, int all,
                   int cursor_row = -1, int cursor_col = -1) {
    std::string out;
    con_encode(enc, con_frame{front.data(), back.data(), rows, cols, all, cursor_row, cursor_col},
               &out);
    return out;
}

// A screen of `rows` x `cols` blanks in attribute 07, painted with the encoder's cursor left
// at (row, col); everything encoded goes through a terminal model as well.
struct painted {
    int rows, cols;
    con_encoder enc = con_encoder_new(1, CON_ANSI16);
    std::vector<con_cell> front;
    term_model model;
    painted(int r, int c, int row, int col)
        : rows(r), cols(c), front(static_cast<size_t>(r * c), 0x0720), model(r, c) {
        model.feed(encode(&enc, front, front, rows, cols, 1, row, col));
    }
    // Encodes `back` over what is shown and takes it as shown.
    std::string show(const std::vector<con_cell> &back, int row = -1, int col = -1) {
        std::string out = encode(&enc, front, back, rows, cols, 0, row, col);
        model.feed(out);
        front = back;
        return out;
    }
};

TEST(ConsoleEncoder, OneChangedCellCostsTheCheapestMoveAnSgrAndItsGlyph) {
    struct {
        int from_row, from_col, row, col;
        uint16_t cell;
        const char *out;
    } cases[] = {
        {0, 5, 0, 5, 0x0741, "A"},              // already there
        {0, 5, 0, 6, 0x0741, " A"},             // the blank between is rewritten
        {0, 5, 0, 6, 0x1F41, " \x1b[97;44mA"},  // still, as the gap has the pen's colour
        {0, 5, 0, 15, 0x0741, "\x1b[16GA"},     // CHA (CUF is no shorter)
        {0, 5, 0, 0, 0x0741, "\rA"},            // CR
        {0, 5, 0, 2, 0x0741, "\r  A"},          // CR and two blanks beat CHA
        {0, 15, 0, 12, 0x0741, "\x1b[3DA"},     // CUB
        {0, 5, 1, 5, 0x0741, "\nA"},            // LF keeps the column
        {0, 5, 2, 0, 0x0741, "\r\n\nA"},        // to a row start below
        {2, 5, 0, 5, 0x0741, "\x1b[2AA"},       // CUU
        {0, 2, 2, 17, 0x0741, "\x1b[3;18HA"},   // CUP
        {3, 2, 0, 0, 0x0741, "\x1b[HA"},        // home
        {0, 3, 9, 0, 0x0741, "\x1b[10HA"},      // CUP without the column
    };
    for (const auto &k : cases) {
        painted p(10, 20, k.from_row, k.from_col);
        std::vector<con_cell> back = p.front;
        back[static_cast<size_t>(k.row * 20 + k.col)] = k.cell;
        EXPECT_EQ(p.show(back), k.out)
            << k.from_row << "," << k.from_col << " to " << k.row << "," << k.col;
        EXPECT_EQ(p.model.differs(p.enc, back), "");
    }
    painted last(10, 20, 0, 19);
    std::vector<con_cell> back = last.front;
    back[19] = back[39] = 0x0741;
    EXPECT_EQ(last.show(back), "A\n\x1b[20GA") << "after the last column, only absolute columns";
    painted p(10, 20, 4, 4);
    EXPECT_EQ(p.show(p.front), "") << "nothing changed";
    EXPECT_EQ(p.show(p.front, 4, 5), " ") << "the cursor alone moves";
}

TEST(ConsoleEncoder, FullPaintResetsTheScrollRegionAndGoesRowToRowByCrLf) {
    con_encoder enc = con_encoder_new(1, CON_ANSI16);
    std::vector<con_cell> cells = {0x0761, 0x0762, 0x0763, 0x0764, 0x0765, 0x0766};
    EXPECT_EQ(encode(&enc, cells, cells, 2, 3, 1), "\x1b[r\x1b[H\x1b[0;37;40mabc\r\ndef");
}

// A framed line "|text   |" with the frame in its own colour and the cursor cell painted.
std::vector<con_cell> framed_row(const std::string &text, int cols, int cursor) {
    std::vector<con_cell> row(static_cast<size_t>(cols), 0x1E20);
    row.front() = row.back() = 0x1FBA;
    for (size_t i = 0; i < text.size(); ++i)
        row[i + 1] = static_cast<con_cell>(0x1E00 | static_cast<uint8_t>(text[i]));
    row[static_cast<size_t>(cursor)] =
        static_cast<con_cell>(0x7000 | (row[static_cast<size_t>(cursor)] & 0xFF));
    return row;
}

TEST(ConsoleEncoder, ShiftedRowsUseInsertAndDeleteCharacters) {
    const std::string text = "TOVBENCH-FIRST-LINE-MARK0123456789012345678901234567890";
    struct {
        int at, inserted, deleted, cursor_before, cursor_after;
        const char *uses;
    } cases[] = {
        {10, 1, 0, 11, 12, "\x1b[@"},   // a letter typed at the cursor
        {10, 2, 0, 11, 13, "\x1b[2@"},  // two, before the screen was shown again
        {9, 0, 1, 11, 10, "\x1b[P"},    // the letter before the cursor deleted
        {10, 0, 1, 11, 11, "\x1b[P"},   // the letter under the cursor deleted
    };
    for (const auto &k : cases) {
        const int cols = 70;
        std::string after = text.substr(0, static_cast<size_t>(k.at)) +
                            std::string(static_cast<size_t>(k.inserted), 'x') +
                            text.substr(static_cast<size_t>(k.at + k.deleted));
        painted p(1, cols, 0, 0);
        p.show(framed_row(text, cols, k.cursor_before), 0, k.cursor_before);
        std::vector<con_cell> back = framed_row(after, cols, k.cursor_after);
        int changed = 0;
        for (int c = 0; c < cols; ++c)
            changed += p.front[static_cast<size_t>(c)] != back[static_cast<size_t>(c)];
        std::string out = p.show(back, 0, k.cursor_after);
        EXPECT_NE(out.find(k.uses), std::string::npos) << after << ": " << out;
        EXPECT_LT(static_cast<int>(out.size()), changed) << "cheaper than rewriting: " << out;
        EXPECT_EQ(p.model.differs(p.enc, back), "") << after << ": " << out;
        EXPECT_EQ(p.model.col, k.cursor_after);
    }
}

// A framed view of `lines` from line `first` on, 24 x 80: a title row, 20 text rows between
// frame sides, the bottom frame and a status line naming the cursor's line.
std::vector<con_cell> view_screen(const std::vector<std::string> &lines, int first, int line) {
    const int cols = 80;
    auto put = [](std::vector<con_cell> *cells, size_t at, const std::string &text, int attr) {
        for (size_t i = 0; i < text.size(); ++i)
            (*cells)[at + i] = static_cast<con_cell>(attr << 8 | static_cast<uint8_t>(text[i]));
    };
    std::vector<con_cell> cells(24 * cols, 0x1E20);
    std::fill_n(cells.begin(), cols, 0x1FCD);
    std::fill_n(cells.begin() + 21 * cols, cols, 0x1FCD);
    std::fill_n(cells.begin() + 22 * cols, 2 * cols, 0x7020);
    put(&cells, 2, " NOTES.TXT ", 0x1F);
    for (int r = 1; r <= 20; ++r) {
        cells[static_cast<size_t>(r * cols)] = cells[static_cast<size_t>(r * cols + cols - 1)] =
            0x1FBA;
        size_t i = static_cast<size_t>(first + r - 1);
        if (i < lines.size()) put(&cells, static_cast<size_t>(r * cols + 1), lines[i], 0x1E);
    }
    put(&cells, 22 * cols + 1, "Line " + std::to_string(line + 1), 0x70);
    return cells;
}

// Lines inserted, deleted and scrolled move the rows below or the whole view on the terminal
// itself, and only the rows that came in are written.
TEST(ConsoleEncoder, MovedRowsUseAScrollRegion) {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back("line " + std::to_string(i) +
                        std::string(static_cast<size_t>(i % 37), '.') + " of the text, " +
                        std::to_string(i * 7919 % 1000));
    std::vector<std::string> entered = lines, deleted = lines;
    entered.insert(entered.begin() + 14, "");
    deleted.erase(deleted.begin() + 14);
    struct {
        const char *what;
        const std::vector<std::string> *after;
        int first, line, rows_in;
        const char *uses;  // nullptr: whatever is shorter
    } cases[] = {
        {"Enter", &entered, 5, 14, 1, "\x1b[11;21r\x1b[11H\x1b[L\x1b[1;24r"},
        {"Ctrl-Y", &deleted, 5, 14, 1, "\x1b[11;21r\x1b[11H\x1b[M\x1b[1;24r"},
        {"Down at the bottom row", &lines, 6, 25, 1, "\x1b[2;21r\n\x1b[M\x1b[1;24r"},
        {"Up at the top row", &lines, 4, 4, 1, "\x1b[2;21r\n\x1b[L\x1b[1;24r"},
        {"three lines down", &lines, 8, 27, 3, "\x1b[2;21r\n\x1b[3M\x1b[1;24r"},
        {"a page down", &lines, 24, 24, 20, nullptr},
    };
    for (const auto &k : cases) {
        painted p(24, 80, 0, 0);
        p.show(view_screen(lines, 5, 14), 14 - 5 + 1, 1);
        std::vector<con_cell> back = view_screen(*k.after, k.first, k.line);
        std::string out = p.show(back, k.line - k.first + 1, 1);
        if (k.uses) {
            EXPECT_NE(out.find(k.uses), std::string::npos) << k.what << ": " << out;
        }
        EXPECT_LT(out.size(), (k.rows_in + 1) * 100u) << k.what << ": only the rows that came in";
        EXPECT_EQ(p.model.differs(p.enc, back), "") << k.what << ": " << out;
        EXPECT_EQ(p.model.row, k.line - k.first + 1) << k.what;
        EXPECT_EQ(p.model.col, 1) << k.what;
    }
}

// A view scrolled one or two columns to the right: the text of every row moves left between
// the frame's sides, which stay. Each row goes out as one delete (and an insert to keep the
// right side) with only the cells that came in written, not as a rewrite of the row.
TEST(ConsoleEncoder, AViewScrolledSidewaysShiftsEveryRow) {
    std::vector<std::string> lines;
    uint32_t seed = 99;
    for (int i = 0; i < 20; ++i) {
        std::string line;
        for (int k = 0; k < (i % 4 ? 80 : 40 + i); ++k) {  // most to the edge and beyond
            seed = seed * 1103515245u + 12345u;
            line += static_cast<char>(33 + (seed >> 16) % 94);
        }
        lines.push_back(line);
    }
    auto columns = [&](size_t from) {
        std::vector<std::string> shown;
        for (const auto &line : lines) shown.push_back(line.substr(from, 78));
        return shown;
    };
    for (int n : {1, 2}) {
        std::vector<std::string> scrolled = columns(static_cast<size_t>(n));
        painted p(24, 80, 0, 0);
        p.show(view_screen(columns(0), 0, 0), 1, 78);
        std::vector<con_cell> back = view_screen(scrolled, 0, 0);
        std::string out = p.show(back, 1, 78);
        std::string dch = n == 1 ? "\x1b[P" : "\x1b[2P";
        size_t shifts = 0;
        for (size_t at = out.find(dch); at != std::string::npos; at = out.find(dch, at + 1))
            ++shifts;
        EXPECT_EQ(shifts, 20u) << n << ": " << out;
        EXPECT_LT(out.size(), 20u * 24u) << n << ": a rewrite takes 78 bytes a row: " << out;
        EXPECT_EQ(p.model.differs(p.enc, back), "") << n << ": " << out;
    }
}

// Random screens and changes to them, many of them shifted runs of cells or blocks of rows
// moved up or down, through the model: whatever the encoder writes must leave the terminal
// showing exactly the cells asked for, with its cursor on the cell asked for.
TEST(ConsoleEncoder, RandomChangesReachTheTerminalExactly) {
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const uint16_t attrs[] = {0x07, 0x1E, 0x00, 0x70, 0x4E, 0x87};  // 0x0020: what a shift leaves
    const uint8_t glyphs[] = {' ', 'a', 'b', 'Z', '0', 0xBA, 0xCD, 0xB3};
    // Some trials draw from two glyphs only, so that rows repeat (like an editor's blank rows)
    // and a changed row often equals another row of the screen: a move may then pay or not.
    bool sparse = false;
    auto random_cell = [&] {
        return static_cast<con_cell>(attrs[pick(3) == 0 ? pick(6) : 1] << 8 |
                                     glyphs[sparse ? pick(4) / 3 : pick(8)]);
    };
    // Rows top..bottom moved by n (either way), the rows coming in new or repeated.
    auto move_rows = [&](std::vector<con_cell> *cells, int rows, int cols) {
        int top = pick(rows), bottom = top + pick(rows - top), n = 1 + pick(bottom - top + 1);
        int down = pick(2);
        std::vector<con_cell> was = *cells;
        for (int r = top; r <= bottom; ++r) {
            int src = down ? r - n : r + n;
            for (int c = 0; c < cols; ++c) {
                size_t at = static_cast<size_t>(r * cols + c);
                (*cells)[at] = src >= top && src <= bottom
                                   ? was[static_cast<size_t>(src * cols + c)]
                               : pick(2) ? was[at]
                                         : random_cell();
            }
        }
    };
    for (int trial = 0; trial < 400; ++trial) {
        sparse = trial % 4 == 3;
        int rows = 1 + pick(9), cols = 1 + pick(30);
        con_encoder enc = con_encoder_new(pick(2), pick(3));
        std::vector<con_cell> front(static_cast<size_t>(rows * cols));
        for (auto &c : front) c = random_cell();
        term_model m(rows, cols);
        m.feed(encode(&enc, front, front, rows, cols, 1, pick(rows), pick(cols)));
        ASSERT_EQ(m.differs(enc, front), "") << "trial " << trial << " full paint";
        for (int step = 0; step < 6; ++step) {
            std::vector<con_cell> back = front;
            if (pick(2)) move_rows(&back, rows, cols);
            for (int k = pick(4); k > 0; --k) {
                int r = pick(rows), at = pick(cols), n = 1 + pick(3);
                con_cell *row = back.data() + r * cols;
                std::vector<con_cell> line(row, row + cols);
                for (int c = at; c < cols; ++c) {
                    int src = pick(2) ? c - n : c + n;  // runs shifted either way
                    if (step % 2) src = c - n;
                    row[c] =
                        src >= at && src < cols ? line[static_cast<size_t>(src)] : random_cell();
                }
            }
            for (int k = pick(4); k > 0; --k)
                back[static_cast<size_t>(pick(rows * cols))] = random_cell();
            if (sparse && pick(2)) {  // a row comes to show what another row shows now
                int to = pick(rows), from = pick(rows);
                std::copy_n(front.begin() + from * cols, cols, back.begin() + to * cols);
            }
            int crow = pick(rows + 1) - 1, ccol = pick(cols);
            std::string out = encode(&enc, front, back, rows, cols, 0, crow, ccol);
            m.feed(out);
            ASSERT_EQ(m.differs(enc, back), "") << "trial " << trial << " step " << step;
            if (crow >= 0) {
                ASSERT_EQ(m.row, crow) << "trial " << trial << " step " << step;
                ASSERT_EQ(m.col, ccol) << "trial " << trial << " step " << step;
            }
            front = back;
        }
    }
}

// One row of cells from a picture: J and H are 日 and 本 (two cells each), j a first half and t
// a second half on their own, E is €, C and G are e with a combining acute and a combining
// grave accent (clusters), anything else a byte of code page 437; all in attribute 07.
std::vector<con_cell> wide_row(const std::string &layout) {
    std::vector<con_cell> row;
    for (char ch : layout) {
        if (ch == 'C' || ch == 'G') {
            const char *text = ch == 'C' ? "e\xCC\x81" : "e\xCC\x80";
            row.push_back(
                cell_of_code(0x07, cell_cluster(reinterpret_cast<const unsigned char *>(text), 3)));
        } else if (ch == 'J' || ch == 'H') {
            uint32_t cp = ch == 'J' ? 0x65E5 : 0x672C;
            row.push_back(cell_of_code(0x07, cp, CELL_WIDE));
            row.push_back(cell_of_code(0x07, cp, CELL_TAIL));
        } else if (ch == 'j' || ch == 't') {
            row.push_back(cell_of_code(0x07, 0x65E5, ch == 'j' ? CELL_WIDE : CELL_TAIL));
        } else {
            row.push_back(ch == 'E' ? cell_of_code(0x07, 0x20AC) : cell_of_byte(0x07, ch));
        }
    }
    return row;
}

TEST(ConsoleEncoder, WideCharactersAreWrittenWholeAndNeverHalf) {
    struct {
        const char *what, *front, *back, *shows;  // one row of 8 columns
        int from_col;                             // where the cursor stands before
        const char *out;
    } cases[] = {
        {"a wide character", "        ", "  J     ", "  J     ", 2, "\xE6\x97\xA5"},
        {"the cursor stands two columns on", "        ", "  Jx    ", "  Jx    ", 2,
         "\xE6\x97\xA5x"},
        {"a narrow code point", "        ", "E       ", "E       ", 0, "\xE2\x82\xAC"},
        {"its second half overwritten: the first half is a blank", "  J     ", "  jx    ",
         "   x    ", 2, " x"},
        {"its first half overwritten: the second half is a blank", "  J     ", "  xt    ",
         "  x     ", 2, "x "},
        {"one wide character for another", "  J     ", "  H     ", "  H     ", 2, "\xE6\x9C\xAC"},
        {"a wide character over two narrow ones", "  ab    ", "  J     ", "  J     ", 2,
         "\xE6\x97\xA5"},
        {"two narrow ones over a wide one", "  J     ", "  ab    ", "  ab    ", 2, "ab"},
        {"moved right by one column", " J      ", "  J     ", "  J     ", 1, " \xE6\x97\xA5"},
        {"the last two columns", "        ", "      J", "      J", 6, "\xE6\x97\xA5"},
        {"a first half alone in the last column is a blank", "        ", "       j", "        ", 0,
         ""},
        {"a character with its mark goes out whole", "        ", "  Cx    ", "  Cx    ", 2,
         "e\xCC\x81x"},
        {"another mark on the same letter is a change", "  C     ", "  G     ", "  G     ", 2,
         "e\xCC\x80"},
        {"the same cluster again is no change", "  C     ", "  Cx    ", "  Cx    ", 3, "x"},
        {"a cluster in the last column", "        ", "       C", "       C", 7, "e\xCC\x81"},
    };
    for (const auto &k : cases) {
        painted p(1, 8, 0, 0);
        p.show(wide_row(k.front), 0, k.from_col);
        EXPECT_EQ(p.show(wide_row(k.back)), k.out) << k.what;
        EXPECT_EQ(p.model.differs(p.enc, wide_row(k.shows)), "") << k.what;
    }
    // After the last column the cursor's place is unknown: the next write moves absolutely.
    painted p(2, 8, 0, 0);
    std::vector<con_cell> back = wide_row("      J      x ");
    EXPECT_EQ(p.show(back), "\x1b[7G\xE6\x97\xA5\n\x1b[7Gx");
    EXPECT_EQ(p.model.differs(p.enc, back), "");
}

TEST(ConsoleEncoder, RandomWideTextReachesTheTerminalExactly) {
    std::mt19937 rng(437);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char pieces[] = "ab JHECG";
    auto random_rows = [&](int rows, int cols) {
        std::string layout;
        for (int r = 0; r < rows; ++r) {
            int c = 0;
            while (c < cols) {
                char ch = pieces[pick(8)];
                if ((ch == 'J' || ch == 'H') && c + 2 > cols) ch = ' ';
                layout += ch;
                c += (ch == 'J' || ch == 'H') ? 2 : 1;
            }
        }
        return wide_row(layout);
    };
    for (int round = 0; round < 300; ++round) {
        int rows = 1 + pick(3), cols = 6 + pick(8);
        painted p(rows, cols, pick(rows), pick(cols));
        for (int step = 0; step < 4; ++step) {
            std::vector<con_cell> back = random_rows(rows, cols);
            // Often only part of a row changes, so that moves and shifts run over wide text.
            if (step > 0 && pick(2)) {
                back = p.front;
                std::vector<con_cell> fresh = random_rows(1, cols);
                int r = pick(rows), from = pick(cols);
                for (int c = from; c < cols; ++c)
                    back[static_cast<size_t>(r * cols + c)] = fresh[static_cast<size_t>(c)];
                con_fix_wide(back.data() + r * cols, cols);
            }
            p.show(back, pick(rows), pick(cols));
            ASSERT_EQ(p.model.differs(p.enc, back), "") << "round " << round << " step " << step;
        }
    }
}

TEST(ConsoleEncoder, WithoutUtf8CodePointsGoOutAsStandIns) {
    con_encoder enc = con_encoder_new(0, CON_MONO);
    std::vector<con_cell> back = wide_row("JEaC");
    back.push_back(cell_of_code(0x07, 0xE9));  // é, which code page 437 has
    // A cluster shows its letter without the mark.
    EXPECT_EQ(encode(&enc, back, back, 1, 6, 1), "\x1b[r\x1b[H\x1b[0m? ?ae?");
}

TEST(CellClusters, OneNumberPerTextBoundedAndForgottenOnReset) {
    con_reset();
    auto text = [](const std::string &s) {
        return reinterpret_cast<const unsigned char *>(s.data());
    };
    const std::string acute = "e\xCC\x81", grave = "e\xCC\x80";
    uint32_t a = cell_cluster(text(acute), 3), g = cell_cluster(text(grave), 3);
    EXPECT_GT(a, 0x10FFFFu);
    EXPECT_NE(a, g);
    EXPECT_EQ(cell_cluster(text(acute), 3), a) << "the same text, the same number";
    int len = 0;
    const char *t = cell_cluster_text(g, &len);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t, static_cast<size_t>(len)), grave);
    EXPECT_EQ(cell_code_point(cell_of_code(0x07, a)), 0x65u) << "a cluster shows its letter";
    EXPECT_EQ(cell_cluster_text(0x65, &len), nullptr);
    EXPECT_EQ(cell_cluster(text(std::string(33, 'e')), 33), 0u) << "longer than a cluster";
    // Full: a new text gets no number, the old ones keep theirs.
    for (int i = cell_clusters_count(); i < 16384; i++) {
        std::string t = "x" + std::to_string(i);
        ASSERT_NE(cell_cluster(text(t), static_cast<int>(t.size())), 0u) << i;
    }
    EXPECT_EQ(cell_cluster(text("y\xCC\x81"), 3), 0u);
    EXPECT_EQ(cell_cluster(text(acute), 3), a);
    con_reset();
    EXPECT_EQ(cell_clusters_count(), 0);
    EXPECT_EQ(cell_cluster_text(a, &len), nullptr);
}

TEST(ConsoleEncoder, Cp437Glyphs) {
    struct {
        uint8_t byte;
        const char *utf8;
        char ascii;
    } rows[] = {
        {0x00, " ", ' '},      {0x01, "\u263A", '?'}, {0x09, "\u25CB", '?'}, {'A', "A", 'A'},
        {0x7F, "\u2302", '?'}, {0x82, "\u00E9", '?'}, {0xB0, "\u2591", '?'}, {0xB3, "\u2502", '|'},
        {0xBA, "\u2551", '|'}, {0xC4, "\u2500", '-'}, {0xCD, "\u2550", '-'}, {0xC9, "\u2554", '+'},
        {0xDA, "\u250C", '+'}, {0xDB, "\u2588", '?'}, {0xE1, "\u00DF", '?'}, {0xFF, "\u00A0", '?'}};
    for (const auto &r : rows) {
        char buf[4];
        EXPECT_EQ(std::string(buf, cp437_utf8(r.byte, buf)), r.utf8) << int(r.byte);
        EXPECT_EQ(cp437_ascii(r.byte), r.ascii) << int(r.byte);
    }
}

TEST(ConsoleEncoder, EveryGlyphLeadsBackToItsByte) {
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<uint8_t>(b))), b);
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);  // the euro sign is not in the code page
}

TEST(ConsoleEncoder, AttributesAsSgr) {
    struct {
        int mode;
        uint8_t attr;
        const char *sgr;
    } rows[] = {
        {CON_ANSI16, 0x07, "\x1b[0;37;40m"},
        {CON_ANSI16, 0x1E, "\x1b[0;93;44m"},
        {CON_ANSI16, 0x4F, "\x1b[0;97;41m"},
        {CON_ANSI16, 0x36, "\x1b[0;33;46m"},
        {CON_ANSI16, 0x87, "\x1b[0;37;100m"},
        {CON_MONO, 0x07, "\x1b[0m"},
        {CON_MONO, 0x70, "\x1b[0;7m"},
        {CON_MONO, 0x0F, "\x1b[0;1m"},
        {CON_MONO, 0x01, "\x1b[0;4m"},
        {CON_MONO, 0x7F, "\x1b[0;1;7m"},
        {CON_MONO, 0x11, "\x1b[0m"},
        {CON_TRUECOLOR, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {CON_TRUECOLOR, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(con_sgr(con_encoder_new(1, r.mode), r.attr), r.sgr)
            << r.mode << " " << int(r.attr);
}

TEST(ConsoleEncoder, MonochromeSkipsSgrBetweenLookalikeAttributes) {
    con_encoder enc = con_encoder_new(0, CON_MONO);
    std::vector<con_cell> front(2, 0), back = {0x0741, 0x0342};
    EXPECT_EQ(encode(&enc, front, back, 1, 2, 1), "\x1b[r\x1b[H\x1b[0mAB");
}

TEST(ConsoleEncoder, ColourModeAndLocaleFromTheEnvironment) {
    struct {
        const char *term, *no_color, *colorterm;
        int mode;
    } modes[] = {
        {"xterm-256color", nullptr, nullptr, CON_ANSI16},
        {"xterm-256color", "1", nullptr, CON_MONO},
        {"xterm-256color", "", nullptr, CON_ANSI16},
        {nullptr, nullptr, nullptr, CON_MONO},
        {"dumb", nullptr, nullptr, CON_MONO},
        {"vt100", nullptr, nullptr, CON_MONO},
        {"vte-256color", nullptr, nullptr, CON_ANSI16},
        {"linux-m", nullptr, nullptr, CON_MONO},
        {"xterm", nullptr, "truecolor", CON_TRUECOLOR},
        {"xterm", nullptr, "24bit", CON_TRUECOLOR},
    };
    for (const auto &m : modes)
        EXPECT_EQ(con_colour_mode_from(m.term, m.no_color, m.colorterm), m.mode)
            << (m.term ? m.term : "null") << " " << (m.no_color ? m.no_color : "null");
    EXPECT_EQ(con_locale_utf8(nullptr, nullptr, "C.UTF-8"), 1);
    EXPECT_EQ(con_locale_utf8(nullptr, nullptr, "en_US.utf8"), 1);
    EXPECT_EQ(con_locale_utf8("C", nullptr, "en_US.UTF-8"), 0);
    EXPECT_EQ(con_locale_utf8("", "de_DE.UTF-8", "C"), 1);
    EXPECT_EQ(con_locale_utf8(nullptr, nullptr, nullptr), 0);
}

// ---- Terminal backend in a pseudo-terminal ----

const char ENTER_SEQ[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[>1u\x1b[>4;2m";
const char LEAVE_SEQ[] = "\x1b[<u\x1b[>4;0m\x1b[?2004l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";

// Runs `body` in a child whose controlling terminal is a new pseudo-terminal of 5 x 10; the
// parent reads everything the child writes, and after the enter sequence types `keys`.
// Answers the child's exit status and its output.
int run_in_pty(int (*body)(), const std::string &keys, std::string *output) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    winsize ws{5, 10, 0, 0};
    ioctl(master, TIOCSWINSZ, &ws);
    std::string slave_name = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        con_reset();  // whatever earlier tests of this process left open
        kbd_reset();
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
        close(master);
        _exit(slave < 0 ? 100 : body());
    }
    bool typed = keys.empty();
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the child closed its side
        output->append(buf, static_cast<size_t>(n));
        if (!typed && output->find(ENTER_SEQ) != std::string::npos) {
            typed = true;
            if (write(master, keys.data(), keys.size()) < 0) break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int same_modes(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

int session_body() {
    termios before{}, after{};
    int tty = open("/dev/tty", O_RDWR);
    tcgetattr(tty, &before);
    if (!con_open_terminal()) return 1;
    if (con_rows() != 5 || con_cols() != 10) return 2;
    con_lvb()[0] = 0x1E41;
    con_show(0, 1);
    con_flush();
    kbd_key_info k{};
    if (kbd_char_in(&k, 0) != KBD_RC_KEY || (k.scan << 8 | k.chr) != 0x4800) return 3;
    if (kbd_char_in(&k, 0) != KBD_RC_KEY || (k.scan << 8 | k.chr) != 0x011B) return 4;
    con_close();
    con_close();
    tcgetattr(tty, &after);
    return same_modes(before, after) ? 0 : 5;
}

TEST(TerminalConsole, SessionSetsUpShowsReadsKeysAndGivesTheTerminalBack) {
    std::string out;
    ASSERT_EQ(run_in_pty(session_body, "\x1b[A\x1b", &out), 0);
    size_t enter = out.find(ENTER_SEQ), leave = out.find(LEAVE_SEQ);
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, out.find("\x1b[H\x1b[0;93;44mA"));
    EXPECT_EQ(out.find(LEAVE_SEQ, leave + 1), std::string::npos) << "closed twice";
}

// The bounded read: nothing typed gives "none" once the time is up; a whole sequence is one key;
// a lone Esc comes at the end of its pause, not at the end of a longer wait of the caller.
int within_body() {
    if (!con_open_terminal()) return 1;
    kbd_key_info k{};
    int rc = kbd_char_in_within(&k, 5000);
    if (rc != KBD_RC_KEY || (k.scan << 8 | k.chr) != 0x4800) return 2;
    uint32_t start = sys_millis();
    rc = kbd_char_in_within(&k, 5000);
    if (rc != KBD_RC_KEY || (k.scan << 8 | k.chr) != 0x011B) return 3;
    if (sys_millis() - start >= 2500) return 4;
    if (kbd_char_in_within(&k, 20) != KBD_RC_NONE) return 5;
    con_close();
    return 0;
}

TEST(TerminalConsole, BoundedReadsDecodeSequencesAndEndTheEscPauseOnTime) {
    std::string out;
    EXPECT_EQ(run_in_pty(within_body, "\x1b[A\x1b", &out), 0)
        << "2: Up not decoded, 3: Esc not decoded, 4: Esc waited for the caller's limit, 5: a "
           "key out of nothing";
}

int suspend_body() {
    int tty = open("/dev/tty", O_RDWR);
    termios user{}, now{};
    tcgetattr(tty, &user);
    if (!con_open_terminal()) return 1;
    con_suspend();  // a child program gets the user's modes
    tcgetattr(tty, &now);
    if (!same_modes(user, now)) return 2;
    con_resume();
    tcgetattr(tty, &now);
    if (now.c_lflag & (ICANON | ECHO | ISIG)) return 3;
    con_show_user_screen(1);
    con_lvb()[0] = 0x0758;
    con_show(0, 1);
    con_flush();  // not drawn over the user's screen
    con_show_user_screen(0);
    con_close();
    return 0;
}

TEST(TerminalConsole, SuspendGivesTheUserModesAndResumeRepaints) {
    std::string out;
    ASSERT_EQ(run_in_pty(suspend_body, "", &out), 0);
    std::string to_user = "\x1b[?1049l", to_editor = "\x1b[?1049h\x1b[?25l";
    size_t first_leave = out.find(LEAVE_SEQ);
    size_t second_enter = out.find(ENTER_SEQ, first_leave);
    ASSERT_NE(second_enter, std::string::npos) << "resume enters our modes again";
    // After the resume the whole screen (5 x 10) is painted again.
    EXPECT_NE(out.find("\r\n          ", second_enter), std::string::npos);
    size_t user = out.find(to_user, second_enter + 1);
    ASSERT_NE(user, std::string::npos);
    size_t back = out.find(to_editor, user);
    ASSERT_NE(back, std::string::npos);
    EXPECT_EQ(out.find('X', user), out.find("X", back)) << "X appears only after coming back";
    EXPECT_NE(out.find('X', back), std::string::npos);
}

int resize_body() {
    int fd = open("/dev/tty", O_RDWR);
    if (!con_open_terminal()) return 1;
    winsize ws{7, 12, 0, 0};
    ioctl(fd, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground group
    kbd_key_info k{};
    if (kbd_char_in(&k, 0) != KBD_RC_KEY || (k.scan << 8 | k.chr) != KBD_EVENT_RESIZE) return 2;
    if (con_check_resize() != 1 || con_check_resize() != 0) return 3;
    if (con_rows() != 7 || con_cols() != 12) return 4;
    con_close();
    return 0;
}

TEST(TerminalConsole, ResizeSignalWakesTheKeyboardAndResizesOnce) {
    std::string out;
    EXPECT_EQ(run_in_pty(resize_body, "", &out), 0);
}

int hangup_body() {
    if (!con_open_terminal()) return 1;
    kbd_key_info k{};
    // A hang-up also sends SIGCONT, which posts a resize event; no key comes, then the end.
    int rc;
    while ((rc = kbd_char_in(&k, 0)) == KBD_RC_KEY && k.chr == 0 && k.scan == 0xFF) {
    }
    return rc == KBD_RC_GONE ? 0 : 2;
}

TEST(TerminalConsole, ReadsEndWithGoneWhenTheTerminalCloses) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master) | unlockpt(master), 0);
    std::string slave_name = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGHUP, SIG_IGN);  // the hang-up is seen by reading, not by the signal
        con_reset();
        kbd_reset();
        setsid();
        close(master);
        if (open(slave_name.c_str(), O_RDWR) < 0) _exit(100);
        _exit(hangup_body());
    }
    char buf[256];
    std::string out;
    while (out.find(ENTER_SEQ) == std::string::npos) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

int cursor_body() {
    if (!con_open_terminal()) return 1;
    con_lvb()[12] = 0x1E41;
    con_show(0, 50);
    con_set_cursor(3, 4);
    con_flush();
    con_beep();            // marks where the first flush ends
    con_set_cursor(1, 3);  // no cell changed: the cursor alone moves
    con_flush();
    con_close();
    return 0;
}

TEST(TerminalConsole, FlushLeavesTheCursorWhereAsked) {
    std::string out;
    ASSERT_EQ(run_in_pty(cursor_body, "", &out), 0);
    size_t enter = out.find(ENTER_SEQ), bell = out.find('\a'), leave = out.find(LEAVE_SEQ);
    ASSERT_LT(enter, bell);
    ASSERT_LT(bell, leave);
    term_model m(5, 10);
    m.feed(out.substr(enter, bell - enter));
    EXPECT_EQ(m.at(1, 2).glyph, uint32_t{'A'});
    EXPECT_EQ(m.row * 10 + m.col, 3 * 10 + 4);
    m.feed(out.substr(bell, leave - bell));
    EXPECT_EQ(m.row * 10 + m.col, 1 * 10 + 3);
    EXPECT_TRUE(m.errors.empty());
}

TEST(TerminalConsole, NoTerminalNoConsole) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        _exit(con_open_terminal() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

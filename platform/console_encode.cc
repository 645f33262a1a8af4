// Terminal output encoding: CUP, CHA, CUF, CUB, CUU, CUD, CR and LF (output post-processing is
// off), ICH and DCH for cells shifted along a row, DECSTBM with IL and DL for rows moved up or
// down, and SGR (0, 1, 4, 7, 30-37/90-97, 40-47/100-107, 38;2 and 48;2 24-bit colours); glyphs
// are code page 437 or code points in UTF-8 (a wide character takes two columns), or ASCII.
// Autowrap is off.
#include "platform/console_encode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cp437.h"

namespace {

// PC colour number (bits: 1 blue, 2 green, 4 red) to ANSI colour number (1 red, 2 green, 4 blue).
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette, PC colour order.
constexpr uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr con_cell CON_BLANK_CELL = 0x0020;  // stands for a cell of unknown contents

enum : int { MONO_BOLD = 1, MONO_UNDERLINE = 2, MONO_REVERSE = 4 };

// What the monochrome adapter made of an attribute.
int con_mono_flags(uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    int flags = 0;
    if (bg == 7) flags |= MONO_REVERSE;
    if (fg & 0x08) flags |= MONO_BOLD;
    if ((fg & 0x07) == 1 && bg == 0) flags |= MONO_UNDERLINE;
    return flags;
}

// Two attributes the terminal cannot tell apart need no SGR between them.
int con_look(const con_encoder &enc, uint8_t attr) {
    return enc.colour_mode == CON_MONO ? con_mono_flags(attr) : attr;
}

void con_append_int(std::string *out, int value) {
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) out->push_back(buf[--n]);
}

void con_append_rgb(std::string *out, const char *lead, uint32_t rgb) {
    out->append(lead);
    for (int shift = 16; shift >= 0; shift -= 8) {
        out->push_back(';');
        con_append_int(out, static_cast<int>((rgb >> shift) & 0xFF));
    }
}

// Foreground and background parameters, each with its leading ';'.
void con_colour_params(const con_encoder &enc, uint8_t attr, int fg_part, int bg_part,
                       std::string *out) {
    int fg = attr & 0x0F;
    // The blink bit is shown as a bright background, as a windowed PC console does.
    int bg = ((attr >> 4) & 0x07) | ((attr & 0x80) ? 0x08 : 0);
    if (enc.colour_mode == CON_TRUECOLOR) {
        if (fg_part) con_append_rgb(out, ";38;2", VGA_RGB[fg]);
        if (bg_part) con_append_rgb(out, ";48;2", VGA_RGB[bg]);
        return;
    }
    if (fg_part) {
        out->push_back(';');
        con_append_int(out, ((fg & 8) ? 90 : 30) + PC_TO_ANSI[fg & 7]);
    }
    if (bg_part) {
        out->push_back(';');
        con_append_int(out, ((bg & 8) ? 100 : 40) + PC_TO_ANSI[bg & 7]);
    }
}

// The SGR from the terminal's current attribute to `attr`.
void con_append_sgr(const con_encoder &enc, uint8_t attr, std::string *out) {
    std::string params;
    if (enc.colour_mode == CON_MONO) {
        int flags = con_mono_flags(attr);
        params = "0";
        if (flags & MONO_BOLD) params += ";1";
        if (flags & MONO_UNDERLINE) params += ";4";
        if (flags & MONO_REVERSE) params += ";7";
    } else if (enc.attr < 0) {
        params = "0";
        con_colour_params(enc, attr, 1, 1, &params);
    } else {
        int fg_changed = (enc.attr ^ attr) & 0x0F, bg_changed = (enc.attr ^ attr) & 0xF0;
        con_colour_params(enc, attr, fg_changed, bg_changed, &params);
        params.erase(0, 1);
    }
    out->append("\x1b[");
    out->append(params);
    out->push_back('m');
}

// A cell's character. Without UTF-8 a code point goes out as the stand-in of its
// code-page-437 glyph (con_fold_codes has already turned it into a byte cell).
void con_append_glyph(const con_encoder &enc, con_cell cell, std::string *out) {
    char buf[4];
    if (cell_is_code(cell) && enc.utf8) {
        uint32_t code = cell_code_bits(cell);
        int len = 0;
        const char *text = code >= CELL_CLUSTER_FIRST ? cell_cluster_text(code, &len) : nullptr;
        // A cluster goes out whole, its marks after its character: the terminal joins them. A
        // number the table no longer knows (it cannot happen while cells come from it) shows
        // the replacement character.
        if (text)
            out->append(text, static_cast<size_t>(len));
        else
            out->append(
                buf, static_cast<size_t>(utf8_put(code < CELL_CLUSTER_FIRST ? code : 0xFFFD, buf)));
    } else if (enc.utf8) {
        out->append(buf, static_cast<size_t>(cp437_utf8(static_cast<uint8_t>(cell), buf)));
    } else {
        out->push_back(cp437_ascii(static_cast<uint8_t>(cell)));
    }
}

// Code cells as a terminal without UTF-8 shows them: the code-page-437 glyph of the code
// point, or '?'; the second half of a wide character a blank. Answers 1 when it changed one.
int con_fold_codes(con_cell *cells, size_t n) {
    int changed = 0;
    for (size_t i = 0; i < n; ++i) {
        con_cell c = cells[i];
        if (!(c & (CELL_CODE | CELL_WIDE | CELL_TAIL))) continue;
        int byte = (c & CELL_TAIL)   ? ' '
                   : cell_is_code(c) ? cp437_from_unicode(cell_code_point(c))
                                     : static_cast<int>(c & 0xFF);
        cells[i] = cell_of_byte(cell_attr(c), static_cast<uint8_t>(byte < 0 ? '?' : byte));
        changed = 1;
    }
    return changed;
}

int con_name_has(const char *value, const char *part) {
    return value && std::strstr(value, part) != nullptr;
}

int con_ends_with(const char *value, const char *tail) {
    size_t n = std::strlen(value), m = std::strlen(tail);
    return n >= m && std::strcmp(value + n - m, tail) == 0;
}

// ---- Cursor moves ----

// CSI n <final>, with n left out when it is the sequence's default of 1.
std::string con_csi(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) con_append_int(&s, n);
    s.push_back(final);
    return s;
}

std::string con_cup(int row, int col) {
    std::string s = "\x1b[";
    if (row > 0 || col > 0) con_append_int(&s, row + 1);
    if (col > 0) {
        s.push_back(';');
        con_append_int(&s, col + 1);
    }
    s.push_back('H');
    return s;
}

// Down k rows, keeping the column: LFs while they are no longer than CUD.
std::string con_down(int k) {
    std::string cud = con_csi(k, 'B');
    return static_cast<size_t>(k) <= cud.size() ? std::string(static_cast<size_t>(k), '\n') : cud;
}

void con_keep_shorter(std::string *best, std::string candidate) {
    if (candidate.size() < best->size()) *best = std::move(candidate);
}

// One row while it is written: what the terminal shows in it and what it is to show.
struct con_row {
    int r = 0;
    const con_cell *back = nullptr;  // the cells to show
    std::vector<con_cell> shows;     // what the terminal shows now
    std::vector<uint8_t> known;      // 0: a blank of unknown colour left by a shift, or unknown
};

int con_cell_needs(const con_row &rw, int c) {
    return !rw.known[static_cast<size_t>(c)] || rw.shows[static_cast<size_t>(c)] != rw.back[c];
}

// A wide character is written whole: its first cell needs writing when either half does. Its
// second cell never needs writing by itself (con_fix_wide leaves no second half alone).
int con_needs(const con_row &rw, int c) {
    if (rw.back[c] & CELL_TAIL) return 0;
    return con_cell_needs(rw, c) || ((rw.back[c] & CELL_WIDE) && con_cell_needs(rw, c + 1));
}

// Rewriting cells from .. to-1 as a way to move right: only cells the terminal already shows
// as they are to be, and in the attribute it has set. Answers the bytes, or "" with `ok` 0.
std::string con_fill(const con_encoder &enc, const con_row &rw, int from, int to, size_t limit,
                     int *ok) {
    std::string s;
    *ok = 0;
    if (enc.attr < 0 || to - from >= static_cast<int>(limit)) return s;
    int look = con_look(enc, static_cast<uint8_t>(enc.attr));
    for (int c = from; c < to; ++c) {
        con_cell cell = rw.back[c];
        if (con_cell_needs(rw, c) || con_look(enc, cell_attr(cell)) != look) return s;
        // Half of a wide character cannot be written again; the whole of one must end by `to`.
        if ((cell & CELL_TAIL) ||
            ((cell & CELL_WIDE) && (c + 1 >= to || con_cell_needs(rw, c + 1))))
            return s;
        con_append_glyph(enc, cell, &s);
        if (cell & CELL_WIDE) ++c;
        if (s.size() >= limit) return s;
    }
    *ok = 1;
    return s;
}

// The cheapest way along row `rw` from column `from` (-1: unknown) to column `to`.
std::string con_horizontal(const con_encoder &enc, const con_row &rw, int from, int to) {
    if (from == to) return {};
    std::string best = con_csi(to + 1, 'G');
    if (to == 0) con_keep_shorter(&best, "\r");
    int ok = 0;
    if (from >= 0 && from < to) {
        con_keep_shorter(&best, con_csi(to - from, 'C'));
        std::string fill = con_fill(enc, rw, from, to, best.size(), &ok);
        if (ok) con_keep_shorter(&best, fill);
    }
    if (from > to) con_keep_shorter(&best, con_csi(from - to, 'D'));
    if (to > 0) {
        std::string fill = con_fill(enc, rw, 0, to, best.size() - 1, &ok);
        if (ok) con_keep_shorter(&best, fill.insert(0, 1, '\r'));
    }
    return best;
}

// Appends the cheapest move to cell (rw.r, col) and takes the cursor there.
void con_move(con_encoder *enc, const con_row &rw, int col, std::string *out) {
    int r = rw.r;
    if (enc->row == r && enc->col == col) return;
    std::string best = con_cup(r, col);
    if (enc->row == r) {
        con_keep_shorter(&best, con_horizontal(*enc, rw, enc->col, col));
    } else if (enc->row >= 0 && r > enc->row) {
        int k = r - enc->row;
        std::string crlf = "\r";
        crlf.append(static_cast<size_t>(k), '\n');
        crlf += con_horizontal(*enc, rw, 0, col);
        con_keep_shorter(&best, std::move(crlf));
        std::string down = con_down(k);
        down += con_horizontal(*enc, rw, enc->col, col);
        con_keep_shorter(&best, std::move(down));
    } else if (enc->row >= 0) {
        std::string up = con_csi(enc->row - r, 'A');
        up += con_horizontal(*enc, rw, enc->col, col);
        con_keep_shorter(&best, std::move(up));
    }
    out->append(best);
    enc->row = r;
    enc->col = col;
}

// ---- Rows ----

// A write over column c destroys the wide character the terminal shows there: terminals blank
// its other half. The blank's colour is the terminal's choice, so it counts as unknown.
void con_break_wide(con_row &rw, int c) {
    int cols = static_cast<int>(rw.shows.size());
    con_cell was = rw.shows[static_cast<size_t>(c)];
    int other = (was & CELL_TAIL) ? c - 1 : (was & CELL_WIDE) ? c + 1 : -1;
    if (other < 0 || other >= cols) return;
    rw.shows[static_cast<size_t>(other)] = CON_BLANK_CELL;
    rw.known[static_cast<size_t>(other)] = 0;
}

// Writes cell c of the row where the cursor stands (with a wide character, c and c + 1).
void con_put_cell(con_encoder *enc, con_row &rw, int c, std::string *out) {
    con_cell cell = rw.back[c];
    int width = (cell & CELL_WIDE) ? 2 : 1;
    uint8_t attr = cell_attr(cell);
    if (enc->attr < 0 || con_look(*enc, attr) != con_look(*enc, static_cast<uint8_t>(enc->attr)))
        con_append_sgr(*enc, attr, out);
    con_append_glyph(*enc, cell, out);
    enc->attr = attr;
    // Autowrap is off, so a write to the last column leaves the cursor there; terminals differ
    // in where they then say it is, so only absolute moves follow.
    int cols = static_cast<int>(rw.shows.size());
    enc->col = c + width < cols ? c + width : -1;
    for (int k = 0; k < width; ++k) {
        con_break_wide(rw, c + k);
        rw.shows[static_cast<size_t>(c + k)] = rw.back[c + k];
        rw.known[static_cast<size_t>(c + k)] = 1;
    }
}

// Writes every cell of the row that needs it. With a `limit`, gives up as soon as the output has
// grown past it (answering 0): another way to write the row is known to be shorter.
int con_write_row(con_encoder *enc, con_row &rw, std::string *out,
                  size_t limit = std::string::npos) {
    int cols = static_cast<int>(rw.shows.size());
    for (int c = 0; c < cols; ++c) {
        if (!con_needs(rw, c)) continue;
        con_move(enc, rw, c, out);
        con_put_cell(enc, rw, c, out);
        if (out->size() > limit) return 0;
    }
    return 1;
}

// A shift of the row from column `at` on: `n` cells inserted (ICH) or deleted (DCH).
struct con_shift {
    int insert = 0;  // 1: ICH, 0: DCH
    int n = 0, at = 0;
};

// One or two shifts. Two make a shift that ends before the row does, at `end`: for cells moved
// right, DCH at end-n and then ICH at `at`; for cells moved left, DCH at `at` and then ICH at
// end-n. What lies from `end` on (a frame, a window beside) stays where it is.
struct con_plan {
    con_shift op[2];
    int count = 0;
};

constexpr int CON_MAX_SHIFT = 4;     // cells a row is shifted by at most
constexpr int CON_SHIFT_STARTS = 4;  // columns tried for the shift, from the first changed one

// What the terminal shows in the row after `sh`, exactly as it does it: ICH leaves blanks of
// unknown colour at at..at+n-1 and drops cells off the right end; DCH pulls the rest left and
// leaves unknown blanks at the right end.
void con_apply_shift(con_row *rw, const con_shift &sh) {
    int cols = static_cast<int>(rw->shows.size());
    int n = std::min(sh.n, cols - sh.at);  // cells that leave (or come in), at most the rest
    if (n <= 0) return;
    auto at = static_cast<std::ptrdiff_t>(sh.at), end = static_cast<std::ptrdiff_t>(cols),
         k = static_cast<std::ptrdiff_t>(n);
    auto shows = rw->shows.begin();
    auto known = rw->known.begin();
    if (sh.insert) {
        std::copy_backward(shows + at, shows + end - k, shows + end);
        std::copy_backward(known + at, known + end - k, known + end);
        std::fill(shows + at, shows + at + k, CON_BLANK_CELL);
        std::fill(known + at, known + at + k, uint8_t{0});
    } else {
        std::copy(shows + at + k, shows + end, shows + at);
        std::copy(known + at + k, known + end, known + at);
        std::fill(shows + end - k, shows + end, CON_BLANK_CELL);
        std::fill(known + end - k, known + end, uint8_t{0});
    }
}

int con_count_needs(const con_row &rw) {
    int n = 0;
    for (int c = 0; c < static_cast<int>(rw.shows.size()); ++c) n += con_needs(rw, c);
    return n;
}

// Whether the boundary before column `col` falls inside a wide character the terminal shows.
int con_cuts_wide(const con_row &rw, int col) {
    return col > 0 && col < static_cast<int>(rw.shows.size()) &&
           (rw.shows[static_cast<size_t>(col)] & CELL_TAIL);
}

// Whether `sh` would split a wide character: where it opens or closes the row, or where cells
// fall off its end. Terminals differ in what they make of the halves, so such shifts are not
// used.
int con_shift_splits(const con_row &rw, const con_shift &sh) {
    int cols = static_cast<int>(rw.shows.size());
    return con_cuts_wide(rw, sh.at) || con_cuts_wide(rw, sh.insert ? cols - sh.n : sh.at + sh.n);
}

// Cells still to write after `plan`; more than the row has when the plan splits a wide
// character.
int con_plan_needs(const con_row &rw, const con_plan &plan, con_row *scratch) {
    con_row &trial = *scratch;  // its buffers are reused from one trial to the next
    trial.r = rw.r;
    trial.back = rw.back;
    trial.shows.assign(rw.shows.begin(), rw.shows.end());
    trial.known.assign(rw.known.begin(), rw.known.end());
    for (int i = 0; i < plan.count; ++i) {
        if (con_shift_splits(trial, plan.op[i])) return static_cast<int>(rw.shows.size()) + 1;
        con_apply_shift(&trial, plan.op[i]);
    }
    return con_count_needs(trial);
}

constexpr int CON_SHIFT_MIN_GAIN = 3;  // an ICH or DCH costs at least this much to send

// What each shift tried on the row gains: gains[insert][n - 1][k] for `n` cells inserted (ICH)
// or deleted (DCH) at column first + k is how many more cells of at..end-1 it would put right
// than are right now, counting the cells that take the shifted cell of a source inside
// at..cols-1. One count over the row per kind of shift; the later starts drop cells from its
// front.
using con_shift_gains = int[2][CON_MAX_SHIFT][CON_SHIFT_STARTS];

void con_gains_of(const con_row &rw, int first, int end, con_shift_gains gains) {
    int cols = static_cast<int>(rw.shows.size());
    const con_cell *shows = rw.shows.data(), *back = rw.back;
    const uint8_t *known = rw.known.data();
    auto right = [=](int src, int x) { return known[src] & (shows[src] == back[x]); };
    int minus[CON_SHIFT_STARTS];
    int before = 0;
    for (int x = first; x < end; ++x) before += right(x, x);
    for (int k = 0; k < CON_SHIFT_STARTS; ++k) {
        minus[k] = before;
        if (first + k < end) before -= right(first + k, first + k);
    }
    for (int insert = 0; insert <= 1; ++insert) {
        for (int n = 1; n <= CON_MAX_SHIFT; ++n) {
            int d = insert ? -n : n;
            int lo = insert ? first + n : first, hi = insert ? end : std::min(end, cols - n);
            int after = 0;
            for (int x = lo; x < hi; ++x) after += right(x + d, x);
            for (int k = 0; k < CON_SHIFT_STARTS; ++k, ++lo) {
                gains[insert][n - 1][k] = after - minus[k];
                if (lo < hi) after -= right(lo + d, lo);
            }
        }
    }
}

// The plan after which fewest cells still need writing; count 0 when none leaves fewer than
// `limit`. `end` is where the unchanged rest of the row begins.
con_plan con_best_plan(const con_row &rw, int first, int end, int limit) {
    int cols = static_cast<int>(rw.shows.size());
    con_plan best{};
    // A shift gains at most the cells of first..end-1 that are wrong now; with fewer than it
    // takes to pay for one (a status field, a cell or two), no shift is worth a trial.
    // In a row without wide characters each wrong cell is one to write, and a plan leaves at
    // least the cells wrong now less its gain: a start that cannot beat the best plan found so
    // far needs no trial. (The cells before `first` and from `end` on are right or untouched.)
    int narrow = 1, wrong_now = 0, wrong_here = 0;
    for (int x = 0; x < cols; ++x) {
        if (rw.back[x] & (CELL_WIDE | CELL_TAIL)) narrow = 0;
        int wrong = con_cell_needs(rw, x);
        wrong_now += wrong;
        if (x >= first && x < end) wrong_here += wrong;
    }
    if (wrong_here < CON_SHIFT_MIN_GAIN) return best;
    con_shift_gains gains;
    con_gains_of(rw, first, end, gains);
    con_row scratch;
    for (int insert = 1; insert >= 0; --insert) {
        for (int n = 1; n <= CON_MAX_SHIFT; ++n) {
            for (int at = first; at < first + CON_SHIFT_STARTS && at + n < cols; ++at) {
                int gain = gains[insert][n - 1][at - first];
                if (gain < CON_SHIFT_MIN_GAIN) continue;
                if (narrow && wrong_now - gain >= limit) continue;
                con_plan plans[2];
                plans[0].op[0] = con_shift{insert, n, at};
                plans[0].count = 1;
                int bounded = end < cols && end - n > at;
                if (bounded) {
                    con_shift ich{1, n, insert ? at : end - n}, dch{0, n, insert ? end - n : at};
                    plans[1].op[0] = dch;
                    plans[1].op[1] = ich;
                    plans[1].count = 2;
                }
                for (int k = 0; k <= bounded; ++k) {
                    int needs = con_plan_needs(rw, plans[k], &scratch);
                    if (needs < limit) {
                        limit = needs;
                        best = plans[k];
                    }
                }
            }
        }
    }
    return best;
}

// What the terminal shows, cell by cell, before the rows are written.
struct con_screen {
    std::vector<con_cell> shows;
    std::vector<uint8_t> known;  // 0: contents unknown (never written, or cleared by a shift)
};

con_screen con_screen_before(const con_frame &f) {
    size_t n = static_cast<size_t>(f.rows) * static_cast<size_t>(f.cols);
    con_screen s;
    if (f.all) {
        s.shows.assign(n, CON_BLANK_CELL);
        s.known.assign(n, 0);
    } else {
        s.shows.assign(f.front, f.front + n);
        s.known.assign(n, 1);
    }
    return s;
}

// Row r as the terminal shows it before it is written.
con_row con_row_before(const con_frame &f, const con_screen &s, int r) {
    size_t cols = static_cast<size_t>(f.cols), base = static_cast<size_t>(r) * cols;
    con_row rw;
    rw.r = r;
    rw.back = f.back + base;
    rw.shows.assign(s.shows.begin() + static_cast<std::ptrdiff_t>(base),
                    s.shows.begin() + static_cast<std::ptrdiff_t>(base + cols));
    rw.known.assign(s.known.begin() + static_cast<std::ptrdiff_t>(base),
                    s.known.begin() + static_cast<std::ptrdiff_t>(base + cols));
    return rw;
}

int con_row_changed(const con_frame &f, const con_screen &s, int r) {
    size_t cols = static_cast<size_t>(f.cols), base = static_cast<size_t>(r) * cols;
    return std::memchr(s.known.data() + base, 0, cols) != nullptr ||
           std::memcmp(s.shows.data() + base, f.back + base, cols * sizeof(con_cell)) != 0;
}

// The shift plan of each row over one screen-before: it does not depend on where the cursor
// stands, so the orders con_encode_rows tries share it.
struct con_plans {
    std::vector<con_plan> plan;
    std::vector<uint8_t> made;
};

// Writes row r by the shorter of rewriting its changed cells and shifting it first.
void con_encode_row(con_encoder *enc, const con_frame &f, const con_screen &s, int r,
                    con_plans *plans, std::string *out) {
    // Most rows of a screen after a key are as the terminal shows them: nothing to build.
    if (!con_row_changed(f, s, r)) return;
    con_row rw = con_row_before(f, s, r);
    int first = 0, end = f.cols;
    while (first < f.cols && !con_needs(rw, first)) ++first;
    if (first == f.cols) return;
    while (end > first && !con_needs(rw, end - 1)) --end;
    if (end < f.cols && (rw.back[end] & CELL_TAIL))
        ++end;  // the rest begins after a whole character
    size_t ri = static_cast<size_t>(r);
    if (!plans->made[ri]) {
        int any_known = std::find(rw.known.begin(), rw.known.end(), 1) != rw.known.end();
        plans->plan[ri] =
            any_known ? con_best_plan(rw, first, end, con_count_needs(rw)) : con_plan{};
        plans->made[ri] = 1;
    }
    const con_plan &plan = plans->plan[ri];
    // The row goes out shifted when that is shorter than rewriting its changed cells; the plain
    // rewrite is given up as soon as it is longer than the shifted one.
    con_row plain = rw;
    con_encoder plain_enc = *enc;
    std::string plain_out;
    if (plan.count > 0) {
        con_encoder shift_enc = *enc;
        std::string shift_out;
        for (int i = 0; i < plan.count; ++i) {
            con_move(&shift_enc, rw, plan.op[i].at, &shift_out);
            shift_out += con_csi(plan.op[i].n, plan.op[i].insert ? '@' : 'P');
            con_apply_shift(&rw, plan.op[i]);
        }
        con_write_row(&shift_enc, rw, &shift_out);
        if (!con_write_row(&plain_enc, plain, &plain_out, shift_out.size())) {
            out->append(shift_out);
            *enc = shift_enc;
            return;
        }
    } else {
        con_write_row(&plain_enc, plain, &plain_out);
    }
    out->append(plain_out);
    *enc = plain_enc;
}

// The rows from `start` on, round to the row before it, and then the cursor.
void con_encode_from(con_encoder *enc, const con_frame &f, const con_screen &s, int start,
                     con_plans *plans, std::string *out) {
    for (int k = 0; k < f.rows; ++k) con_encode_row(enc, f, s, (start + k) % f.rows, plans, out);
    if (f.cursor_row < 0 || f.cursor_row >= f.rows || f.cursor_col < 0 || f.cursor_col >= f.cols)
        return;
    // Everything is written: the terminal shows the back buffer.
    con_row rw = con_row_before(f, s, f.cursor_row);
    rw.shows.assign(rw.back, rw.back + f.cols);
    rw.known.assign(rw.shows.size(), 1);
    con_move(enc, rw, f.cursor_col, out);
}

constexpr int CON_ORDERS_TRIED = 4;  // changed rows up to which every starting row is tried

// Row by row from the top; but when only a few rows changed (a typed key: its line and the
// status line), starting at another of them may save the attribute changes in between.
void con_encode_rows(con_encoder *enc, const con_frame &f, const con_screen &s, std::string *out) {
    std::string best;
    con_encoder best_enc = *enc;
    size_t rows = static_cast<size_t>(f.rows);
    con_plans plans{std::vector<con_plan>(rows), std::vector<uint8_t>(rows, 0)};
    con_encode_from(&best_enc, f, s, 0, &plans, &best);
    int changed = 0;
    for (int r = 0; r < f.rows && changed <= CON_ORDERS_TRIED; ++r)
        changed += con_row_changed(f, s, r);
    // Starting at the first changed row writes the rows in the same order as starting at the
    // top, so that order is not tried again.
    int first_changed = 0;
    while (first_changed < f.rows && !con_row_changed(f, s, first_changed)) ++first_changed;
    for (int r = first_changed + 1; r < f.rows && changed <= CON_ORDERS_TRIED; ++r) {
        if (!con_row_changed(f, s, r)) continue;
        con_encoder trial_enc = *enc;
        std::string trial;
        con_encode_from(&trial_enc, f, s, r, &plans, &trial);
        if (trial.size() < best.size()) {
            best.swap(trial);
            best_enc = trial_enc;
        }
    }
    out->append(best);
    *enc = best_enc;
}

// ---- Whole rows moved up or down ----

// Rows top..bottom (the scroll region) moved down by n (IL n at `top`: n unknown blank rows
// come in at the top, the bottom n fall out) or up by n (DL n at `top`: they come in at the
// bottom).
struct con_vshift {
    int top = 0, bottom = 0, n = 0, down = 0;
};

constexpr int CON_VSHIFT_GAP = 2;         // unmatched rows a moved block may have inside it
constexpr int CON_VSHIFT_CANDIDATES = 2;  // moves encoded in full to see which is shortest

// The frame's rows with a hash of each, so that most unequal rows are told apart at once.
struct con_rows {
    const con_frame &f;
    std::vector<uint32_t> front, back;
};

uint32_t con_row_hash(const con_cell *cells, int cols) {
    uint32_t h = 2166136261u;
    for (int c = 0; c < cols; ++c) h = (h ^ cells[c]) * 16777619u;
    return h;
}

con_rows con_rows_of(const con_frame &f) {
    con_rows h{f, {}, {}};
    size_t cols = static_cast<size_t>(f.cols);
    for (int r = 0; r < f.rows; ++r) {
        h.front.push_back(con_row_hash(f.front + static_cast<size_t>(r) * cols, f.cols));
        h.back.push_back(con_row_hash(f.back + static_cast<size_t>(r) * cols, f.cols));
    }
    return h;
}

int con_rows_equal(const con_rows &h, int back_r, int front_r) {
    if (h.back[static_cast<size_t>(back_r)] != h.front[static_cast<size_t>(front_r)]) return 0;
    size_t cols = static_cast<size_t>(h.f.cols);
    return std::memcmp(h.f.back + static_cast<size_t>(back_r) * cols,
                       h.f.front + static_cast<size_t>(front_r) * cols,
                       cols * sizeof(con_cell)) == 0;
}

// The row of the front that row r shows after `v`; -1: an unknown blank row.
int con_vshift_source(const con_vshift &v, int r) {
    if (r < v.top || r > v.bottom) return r;
    int src = v.down ? r - v.n : r + v.n;
    return src >= v.top && src <= v.bottom ? src : -1;
}

// Rows `v` puts right less the rows it spoils.
int con_vshift_gain(const con_rows &h, const con_vshift &v) {
    int gain = 0;
    for (int r = v.top; r <= v.bottom; ++r) {
        int src = con_vshift_source(v, r);
        gain += (src >= 0 && con_rows_equal(h, r, src)) - con_rows_equal(h, r, r);
    }
    return gain;
}

// Keeps `v` among the `best` moves by gain, best first.
void con_vshift_rank(std::vector<std::pair<int, con_vshift>> *best, const con_vshift &v, int gain) {
    if (gain <= 0) return;
    best->emplace_back(gain, v);
    std::stable_sort(best->begin(), best->end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    if (best->size() > CON_VSHIFT_CANDIDATES) best->pop_back();
}

// The moves of `n` rows one way: each block of back rows that equal the front rows n away
// (joined across short gaps) gives the region that carries them there.
void con_vshift_scan(const con_rows &h, int n, int down,
                     std::vector<std::pair<int, con_vshift>> *best) {
    const int rows = h.f.rows;
    for (int r = 0; r < rows;) {
        int src = down ? r - n : r + n;
        if (src < 0 || src >= rows || !con_rows_equal(h, r, src)) {
            ++r;
            continue;
        }
        int first = r, last = r;
        for (int gap = 0; ++r < rows && gap <= CON_VSHIFT_GAP;) {
            int s = down ? r - n : r + n;
            if (s >= rows) break;
            gap = con_rows_equal(h, r, s) ? 0 : gap + 1;
            if (gap == 0) last = r;
        }
        r = last + 1;
        con_vshift v{down ? first - n : first, down ? last : last + n, n, down};
        con_vshift_rank(best, v, con_vshift_gain(h, v));
    }
}

// Whether some changed row of the back equals another row of the front: the only rows a move
// can put right. A move's gain counts such rows less the unchanged rows it spoils, so without one
// no move gains.
int con_vshift_could_gain(const con_frame &f) {
    size_t cols = static_cast<size_t>(f.cols), bytes = cols * sizeof(con_cell);
    for (int r = 0; r < f.rows; ++r) {
        const con_cell *back = f.back + static_cast<size_t>(r) * cols;
        if (std::memcmp(back, f.front + static_cast<size_t>(r) * cols, bytes) == 0) continue;
        for (int src = 0; src < f.rows; ++src)
            if (src != r &&
                std::memcmp(back, f.front + static_cast<size_t>(src) * cols, bytes) == 0)
                return 1;
    }
    return 0;
}

// The CSI sequences that carry out `v`: DECSTBM, a move to the region's top row, IL or DL, and
// DECSTBM again for the whole screen. DECSTBM takes the cursor home.
void con_vshift_emit(con_encoder *enc, const con_frame &f, const con_vshift &v, std::string *out) {
    out->append("\x1b[");
    con_append_int(out, v.top + 1);
    if (v.bottom + 1 < f.rows) {
        out->push_back(';');
        con_append_int(out, v.bottom + 1);
    }
    out->push_back('r');
    enc->row = enc->col = 0;
    con_row rw;
    rw.r = v.top;
    con_move(enc, rw, 0, out);
    out->append(con_csi(v.n, v.down ? 'L' : 'M'));
    // The whole screen named, not left to the defaults: some emulators take a missing bottom
    // as the old one.
    out->append("\x1b[1;");
    con_append_int(out, f.rows);
    out->push_back('r');
    enc->row = enc->col = 0;
}

// What the terminal shows after `v`.
void con_vshift_apply(const con_frame &f, const con_vshift &v, con_screen *s) {
    con_screen before = *s;
    size_t cols = static_cast<size_t>(f.cols);
    for (int r = v.top; r <= v.bottom; ++r) {
        int src = con_vshift_source(v, r);
        auto to = static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * cols);
        if (src < 0) {
            std::fill_n(s->shows.begin() + to, cols, CON_BLANK_CELL);
            std::fill_n(s->known.begin() + to, cols, uint8_t{0});
            continue;
        }
        auto from = static_cast<std::ptrdiff_t>(static_cast<size_t>(src) * cols);
        std::copy_n(before.shows.begin() + from, cols, s->shows.begin() + to);
        std::copy_n(before.known.begin() + from, cols, s->known.begin() + to);
    }
}

// `cells` as the terminal can show them: whole wide characters and, without UTF-8, no code
// points. Only a screen holding code points is copied (into `copy`).
const con_cell *con_fit(const con_encoder &enc, const con_cell *cells, int rows, int cols,
                        std::vector<con_cell> *copy) {
    size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    size_t i = 0;
    while (i < n && !(cells[i] & (CELL_CODE | CELL_WIDE | CELL_TAIL))) ++i;
    if (i == n) return cells;
    copy->assign(cells, cells + n);
    if (!enc.utf8) {
        con_fold_codes(copy->data(), n);
    } else {
        // The rows above the first wide or code cell have nothing to fix.
        for (int r = static_cast<int>(i / static_cast<size_t>(cols)); r < rows; ++r)
            con_fix_wide(copy->data() + static_cast<size_t>(r) * static_cast<size_t>(cols), cols);
    }
    return copy->data();
}

}  // namespace

int con_fix_wide(con_cell *row, int cols) {
    int fixed = 0;
    for (int c = 0; c < cols; ++c) {
        con_cell x = row[c];
        if (!(x & (CELL_WIDE | CELL_TAIL))) continue;
        // The halves may differ in attribute (the cursor painted on the first): the terminal
        // shows the character in the first one's.
        if ((x & CELL_WIDE) && !(x & CELL_TAIL) && c + 1 < cols &&
            cell_char_bits(row[c + 1]) == (cell_char_bits(x) ^ CELL_WIDE ^ CELL_TAIL)) {
            ++c;  // a whole wide character
            continue;
        }
        row[c] = cell_of_byte(cell_attr(x), ' ');
        fixed = 1;
    }
    return fixed;
}

con_encoder con_encoder_new(int utf8, int colour_mode) {
    return con_encoder{utf8, colour_mode, -1, -1, -1};
}

void con_encoder_forget(con_encoder *enc) {
    enc->row = enc->col = enc->attr = -1;
}

void con_encode(con_encoder *enc, const con_frame &frame, std::string *out) {
    con_frame f = frame;
    std::vector<con_cell> back, front;
    f.back = con_fit(*enc, frame.back, f.rows, f.cols, &back);
    if (!f.all) f.front = con_fit(*enc, frame.front, f.rows, f.cols, &front);
    // A repaint also undoes a scroll region left by anything else (a child program, or a flush
    // for the old size cut short by a resize).
    if (f.all) out->append("\x1b[r");
    con_screen s = con_screen_before(f);
    std::string best;
    con_encoder best_enc = *enc;
    con_encode_rows(&best_enc, f, s, &best);
    if (f.all || f.rows < 2) {
        out->append(best);
        *enc = best_enc;
        return;
    }
    // A move puts a row right only where a changed row is to show what another row shows now;
    // without one, every move spoils at least as many rows as it mends and none is tried.
    if (!con_vshift_could_gain(f)) {
        out->append(best);
        *enc = best_enc;
        return;
    }
    std::vector<std::pair<int, con_vshift>> moves;
    con_rows h = con_rows_of(f);
    for (int n = 1; n < f.rows; ++n)
        for (int down = 0; down <= 1; ++down) con_vshift_scan(h, n, down, &moves);
    for (const auto &m : moves) {
        con_encoder trial_enc = *enc;
        std::string trial;
        con_vshift_emit(&trial_enc, f, m.second, &trial);
        con_screen moved = s;
        con_vshift_apply(f, m.second, &moved);
        con_encode_rows(&trial_enc, f, moved, &trial);
        if (trial.size() < best.size()) {
            best.swap(trial);
            best_enc = trial_enc;
        }
    }
    out->append(best);
    *enc = best_enc;
}

std::string con_sgr(const con_encoder &enc, uint8_t attr) {
    con_encoder fresh = enc;
    fresh.attr = -1;
    std::string out;
    con_append_sgr(fresh, attr, &out);
    return out;
}

int con_colour_mode_from(const char *term, const char *no_color, const char *colorterm) {
    if (no_color && *no_color) return CON_MONO;
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return CON_MONO;
    // Terminal types known to have no colours.
    bool dec_vt = std::strncmp(term, "vt", 2) == 0 && term[2] >= '0' && term[2] <= '9';
    if (dec_vt || con_ends_with(term, "-m") || con_ends_with(term, "-mono")) return CON_MONO;
    if (con_name_has(colorterm, "truecolor") || con_name_has(colorterm, "24bit"))
        return CON_TRUECOLOR;
    return CON_ANSI16;
}

int con_locale_utf8(const char *lc_all, const char *lc_ctype, const char *lang) {
    const char *value = (lc_all && *lc_all) ? lc_all : (lc_ctype && *lc_ctype) ? lc_ctype : lang;
    if (!value) return 0;
    std::string v(value);
    for (char &ch : v) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return v.find("UTF-8") != std::string::npos || v.find("UTF8") != std::string::npos;
}

int con_mono_look(uint8_t attr) {
    return con_mono_flags(attr);
}

// Screen cells as every layer holds them. The low 16 bits are the PC's cell: the glyph byte of
// code page 437 and the attribute above it, so `attr << 8 | byte` is still a cell and
// `cell >> 8 & 0xFF` still its attribute. A character code page 437 has no glyph for carries
// its code point instead: the low byte in bits 0-7, the rest in bits 16-28, flagged by
// CELL_CODE. A wide character takes two cells side by side, CELL_WIDE then CELL_TAIL, both
// with its code point and attribute. A character with combining marks joined to it is a
// cluster: its UTF-8 text is kept in the cluster table below and its cell carries the
// cluster's number, a code above U+10FFFF, in place of a code point.
#pragma once
#include <cstdint>

using con_cell = uint32_t;

constexpr con_cell CELL_CODE = 0x80000000u;  // bits 0-7 and 16-28 are a code point
constexpr con_cell CELL_TAIL = 0x40000000u;  // second column of a wide character
constexpr con_cell CELL_WIDE = 0x20000000u;  // first column of a wide character
constexpr con_cell CELL_ATTR_MASK = 0x0000FF00u;

// The cell of code-page-437 byte `byte` in attribute `attr`.
constexpr con_cell cell_of_byte(uint8_t attr, uint8_t byte) {
    return static_cast<con_cell>(attr) << 8 | byte;
}
// The cell of code point `cp` (at most U+10FFFF, or a cluster's number): `part` is 0 for a narrow
// character, CELL_WIDE or CELL_TAIL for a half of a wide one.
constexpr con_cell cell_of_code(uint8_t attr, uint32_t cp, con_cell part = 0) {
    return CELL_CODE | part | (cp >> 8 & 0x1FFFu) << 16 | static_cast<con_cell>(attr) << 8 |
           (cp & 0xFFu);
}
constexpr uint8_t cell_attr(con_cell c) {
    return static_cast<uint8_t>(c >> 8);
}
// `c` in attribute `attr`, its character untouched.
constexpr con_cell cell_with_attr(con_cell c, uint8_t attr) {
    return (c & ~CELL_ATTR_MASK) | static_cast<con_cell>(attr) << 8;
}
constexpr int cell_is_code(con_cell c) {
    return (c & CELL_CODE) != 0;
}
// The code point of a CELL_CODE cell.
constexpr uint32_t cell_code_bits(con_cell c) {
    return (c >> 16 & 0x1FFFu) << 8 | (c & 0xFFu);
}
// The character of `c` without its attribute: two cells show the same thing when these agree.
constexpr con_cell cell_char_bits(con_cell c) {
    return c & ~CELL_ATTR_MASK;
}
// The code point a cell shows: its own, its cluster's first (the base character), or the glyph
// of its code-page-437 byte (cp437.cc).
uint32_t cell_code_point(con_cell c);

// Clusters: a character and the combining marks that join it (e and U+0301) show in one cell,
// so the terminal receives them together. Their UTF-8 texts are interned: the same text always
// has the same number and a number never stands for another text until cell_clusters_reset,
// so two cells show the same thing exactly when their bits agree and the console's diff stays
// sound. The table is bounded: once CELL_CLUSTER_MAX texts are in it, a new one gets no number
// and its character shows without its marks.
constexpr uint32_t CELL_CLUSTER_FIRST = 0x110000;  // the first number, just past Unicode
constexpr int CELL_CLUSTER_MAX = 16384;            // texts the table holds at most
constexpr int CELL_CLUSTER_BYTES = 32;             // longest text kept

// The number of the cluster with UTF-8 text `text` (len bytes: a character and its marks, at
// most CELL_CLUSTER_BYTES), entered on first use; 0 when the table is full or len is out of
// range.
uint32_t cell_cluster(const unsigned char *text, int len);
// The UTF-8 text of cluster number `code` and its length; null for any other code.
const char *cell_cluster_text(uint32_t code, int *len);
constexpr int cell_is_cluster(con_cell c) {
    return cell_is_code(c) && cell_code_bits(c) >= CELL_CLUSTER_FIRST;
}
// How many clusters the table holds.
int cell_clusters_count();
// Empties the table (con_reset: no cell on any screen may still carry a number).
void cell_clusters_reset();

// Reading the help file: every read is checked against the end of the bytes, and each failure is
// answered with the message the viewer shows for it.
#include "help/help_file.h"

#include <cstring>

// The end of the bytes is a valid position, so a seek to exactly the end succeeds and the next
// read there fails as a short read.
int help_seek(help_source &src, size_t off) {
    if (off > src.bytes.size()) return 0;
    src.pos = off;
    return 1;
}

int help_read(help_source &src, void *out, size_t n) {
    size_t left = src.bytes.size() - src.pos;
    // A short read moves the position to the end, so every later read also fails until a seek.
    if (n > left) {
        src.pos = src.bytes.size();
        return 0;
    }
    if (n) std::memcpy(out, src.bytes.data() + src.pos, n);
    src.pos += n;
    return 1;
}

namespace {

int read_u8(help_source &src, uint8_t *v) {
    return help_read(src, v, 1);
}

int read_u16(help_source &src, uint16_t *v) {
    uint8_t b[2];
    if (!help_read(src, b, 2)) return 0;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return 1;
}

// One length byte and then that many bytes, so a string holds at most 255 characters; a length of
// 0 gives an empty string.
int read_counted(help_source &src, std::string *out) {
    uint8_t len;
    if (!read_u8(src, &len)) return 0;
    out->assign(len, ' ');
    return help_read(src, out->data(), len);
}

// Seeks forward over a counted string.
int skip_counted(help_source &src) {
    uint8_t len;
    if (!read_u8(src, &len)) return 0;
    return help_seek(src, src.pos + len);
}

}  // namespace

help_mark help_mark_decode(uint16_t w, int prev_row) {
    // The row is relative to the previous record and the length is stored minus one. For example,
    // 0x1045 gives row prev_row + 1, column 1, kind 0 and length 6.
    return {prev_row + (w >> 12), (w >> 6) & 0x3F, (w >> 5) & 1, (w & 0x1F) + 1};
}

help_link help_link_decode(uint16_t target, uint16_t pos) {
    // Unlike a highlight, the row is absolute (bits 11-15), the column is in bits 5-10 and the
    // length in bits 0-4 is stored as is.
    return {target, pos >> 11, (pos >> 5) & 0x3F, pos & 0x1F};
}

// The index is 4-byte entries (section, topic, number low, number high) in rising section order,
// ended by section 0. A larger section ends the search early, and running past the end answers a
// read error.
int help_lookup(help_source &src, int section, int topic, uint16_t *number) {
    if (!help_seek(src, 0)) return HELP_READ_ERROR;
    for (;;) {
        uint8_t e[4];
        if (!help_read(src, e, 4)) return HELP_READ_ERROR;
        if (e[0] == 0 || e[0] > section) return HELP_NOT_FOUND;
        if (e[0] == section && e[1] == topic) {
            *number = static_cast<uint16_t>(e[2] | e[3] << 8);
            return HELP_OK;
        }
    }
}

int help_topic_open(help_source &src, uint16_t number, help_topic *out) {
    uint16_t self;
    // size_t keeps number x 4 from overflowing; the record must begin with its own number, then
    // width, height and page count, and page 0 follows directly.
    if (!help_seek(src, size_t{number} * 4) || !read_u16(src, &self)) return HELP_READ_ERROR;
    if (self != number) return HELP_CORRUPT;
    uint8_t head[3];
    if (!help_read(src, head, 3)) return HELP_READ_ERROR;
    *out = {number, head[0], head[1], head[2], src.pos};
    return HELP_OK;
}

int help_page_read(help_source &src, size_t offset, int height, help_page *out) {
    out->marks.clear();
    out->links.clear();
    out->lines.clear();
    uint8_t n;
    // The page layout is a highlight count with 2-byte records, a link count with 4-byte records,
    // the title, then exactly `height` counted lines.
    if (!help_seek(src, offset) || !read_u8(src, &n)) return HELP_READ_ERROR;
    int row = 0;
    for (int i = 0; i < n; i++) {
        uint16_t w;
        if (!read_u16(src, &w)) return HELP_CORRUPT;
        out->marks.push_back(help_mark_decode(w, row));
        // Each highlight's row is decoded against the previous one's absolute row, starting from
        // 0.
        row = out->marks.back().row;
    }
    if (!read_u8(src, &n)) return HELP_READ_ERROR;
    for (int i = 0; i < n; i++) {
        uint16_t target, pos;
        if (!read_u16(src, &target) || !read_u16(src, &pos)) return HELP_READ_ERROR;
        out->links.push_back(help_link_decode(target, pos));
    }
    if (!read_counted(src, &out->title)) return HELP_READ_ERROR;
    out->lines.resize(static_cast<size_t>(height));
    for (std::string &line : out->lines)
        if (!read_counted(src, &line)) return HELP_READ_ERROR;
    return HELP_OK;
}

// This walks the same layout as help_page_read but seeks over the records instead of decoding
// them; the viewer uses *next to learn the offset of a later page.
int help_page_skip(help_source &src, size_t offset, int height, size_t *next) {
    uint8_t n;
    if (!help_seek(src, offset)) return HELP_CORRUPT;
    if (!read_u8(src, &n) || !help_seek(src, src.pos + 2u * n)) return HELP_READ_ERROR;
    if (!read_u8(src, &n) || !help_seek(src, src.pos + 4u * n)) return HELP_READ_ERROR;
    if (!skip_counted(src)) return HELP_READ_ERROR;
    for (int i = 0; i < height; i++)
        if (!skip_counted(src)) return HELP_READ_ERROR;
    *next = src.pos;
    return HELP_OK;
}

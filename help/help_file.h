// The help file format and its reader: the index of (section, topic) entries, topic records at
// topic number x 4, and pages with highlight and link records. The reader works on the file's
// bytes held in memory and checks every read against their end, so a truncated or corrupted file
// answers a read error or "corrupted", never a read outside the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int HELP_MAX_PAGES = 16;
// The whole file is read at once; a well-formed file is far smaller (the last topic starts below
// 256 KB and its 16 pages hold at most 255 lines of 255 characters each).
constexpr size_t HELP_FILE_MAX_BYTES = 2u << 20;

// Results of the reader: the message codes of group 13 the viewer shows for them.
enum : int {
    HELP_OK = 0,
    HELP_NOT_FOUND = 200,
    HELP_READ_ERROR = 201,
    HELP_CORRUPT = 202,
};

// The file's bytes and a read position, the way the viewer walks a file.
struct help_source {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

// 1 when `off` lies within the file (the end included), 0 otherwise.
int help_seek(help_source &src, size_t off);
// Reads exactly n bytes: 1, or 0 on a short read (the position is left at the end).
int help_read(help_source &src, void *out, size_t n);

// A highlight record: bits 12-15 row below the previous record's, 6-11 column, 5 kind (1: role
// B, 0: role F), 0-4 length - 1.
struct help_mark {
    int row;  // absolute row in the page's text, from 0
    int col;
    int kind;
    int len;
};
// A link record: the target topic number and the place of its text.
struct help_link {
    uint16_t target;
    int row;
    int col;
    int len;
};
struct help_page {
    std::vector<help_mark> marks;
    std::vector<help_link> links;
    std::string title;
    std::vector<std::string> lines;
};
// A topic record's head.
struct help_topic {
    uint16_t number = 0;
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t pages = 0;
    size_t page0 = 0;  // file offset of page 0
};

// Index lookup: HELP_OK with *number set, HELP_NOT_FOUND or HELP_READ_ERROR.
int help_lookup(help_source &src, int section, int topic, uint16_t *number);
// Reads the head of topic `number`: HELP_OK, HELP_READ_ERROR or HELP_CORRUPT (wrong self
// number).
int help_topic_open(help_source &src, uint16_t number, help_topic *out);
// Reads the page at `offset` with `height` lines; the position is left just after it.
int help_page_read(help_source &src, size_t offset, int height, help_page *out);
// Skips the page at `offset`; *next is the offset of the page after it.
int help_page_skip(help_source &src, size_t offset, int height, size_t *next);

// Decoding of the packed records.
help_mark help_mark_decode(uint16_t word, int prev_row);
help_link help_link_decode(uint16_t target, uint16_t pos);

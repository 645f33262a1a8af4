// Reading a directory: every entry's name with what the file list shows of it (the attribute
// bits of the original system mapped from Linux, size, modification time in local time).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum : uint8_t {
    DIR_READ_ONLY = 0x01,
    DIR_HIDDEN = 0x02,
    DIR_SYSTEM = 0x04,
    DIR_DIRECTORY = 0x10,
    DIR_ARCHIVE = 0x20,
};

struct dir_entry {
    std::string name;
    uint8_t attributes = 0;
    uint64_t size = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;  // local time of the last write
    int64_t mtime = 0;                                       // seconds, for sorting
    int link_loop = 0;  // a symbolic link that leads back to itself: it leads to no file at all
};

// Appends the entries of `dir` ("." and ".." included) to out: 0, or the errno.
int dir_read(const char *dir, std::vector<dir_entry> &out);

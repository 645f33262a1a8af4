// Fuzz target for the file list's directory entries: names as the file system may hand them
// out (control characters, invalid UTF-8, very long names, odd dates and sizes). Each row must
// be exactly the row width; sorting must keep ".." first and the directories before the files.
// One name per input is also made on disk and read back through the list's own directory
// reader, with every attribute let through.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_list.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

struct reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint32_t word() {
        return byte() | byte() << 8 | byte() << 16 | static_cast<uint32_t>(byte()) << 24;
    }
};

const std::string &scratch_dir() {
    static std::string dir = [] {
        char t[] = "/tmp/tov-fuzz-dir-XXXXXX";
        return std::string(mkdtemp(t)) + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reader in{data, size};
    file_list_model m;
    dir_entry up;
    up.name = "..";
    up.attributes = DIR_DIRECTORY;
    m.entries.push_back(up);
    int count = in.byte() % 16;
    std::vector<dir_entry> files;
    for (int i = 0; i < count && in.n; i++) {
        dir_entry e;
        size_t len = in.byte();
        if (len == 255) len = 255 + in.byte() * 4;  // names far past the row's width
        for (size_t k = 0; k < len && in.n; k++) e.name += static_cast<char>(in.byte());
        e.attributes = in.byte();
        e.size = static_cast<uint64_t>(in.word()) << (in.byte() % 40);
        e.year = static_cast<int>(in.word());
        e.month = static_cast<int8_t>(in.byte());
        e.day = static_cast<int8_t>(in.byte());
        e.hour = static_cast<int8_t>(in.byte());
        e.minute = static_cast<int8_t>(in.byte());
        e.mtime = static_cast<int32_t>(in.word());
        if (e.name.empty() || e.name == "..") continue;
        std::string row = fl_row(e);
        check(row.size() == 65);
        (e.attributes & DIR_DIRECTORY ? m.entries : files).push_back(e);
    }
    m.first_file = static_cast<int>(m.entries.size());
    m.entries.insert(m.entries.end(), files.begin(), files.end());
    int key = in.byte() % 4, dir = in.byte() & 1 ? 1 : -1;
    size_t dirs = static_cast<size_t>(m.first_file);
    fl_sort(m, key, dir);
    check(m.entries[0].name == "..");
    for (size_t i = 0; i < m.entries.size(); i++)
        check(((m.entries[i].attributes & DIR_DIRECTORY) != 0) == (i < dirs));

    // A name the file system takes (no '/', no NUL, at most 255 bytes) is listed as it is.
    std::string name;
    for (size_t i = 0; i < in.n && name.size() < 255; i++)
        if (in.p[i] != '/' && in.p[i] != 0) name += static_cast<char>(in.p[i]);
    if (name.empty() || name == "." || name == "..") return 0;
    std::string path = scratch_dir() + name;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return 0;
    close(fd);
    file_list_model listed;
    int e = fl_read(scratch_dir() + "*", 0x27, listed);
    unlink(path.c_str());
    check(e == 0);
    bool found = false;
    for (const dir_entry &d : listed.entries) found = found || d.name == name;
    check(found);
    return 0;
}

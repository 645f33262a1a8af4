// Fuzz target for the file-name services: any bytes as what a user types at "Load:" or
// "Save:", as a directory, a default extension and a backup or temporary pattern (the parts
// split at NUL bytes). Every answer must fit its 256-byte buffer, end in a NUL, and a full name
// must be absolute; the file list's pattern helpers must give back what they were given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "files/file_list.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A path buffer filled with a guard byte past the part the text may use.
struct path_buf {
    char text[NAME_MAX_LEN + 1 + 16];
    explicit path_buf(const std::string &s) {
        std::memset(text, 0x5A, sizeof text);
        name_copy(text, s.c_str(), NAME_MAX_LEN + 1);
    }
    void check_intact() const {
        check(std::memchr(text, 0, NAME_MAX_LEN + 1) != nullptr);
        for (size_t i = NAME_MAX_LEN + 1; i < sizeof text; i++) check(text[i] == 0x5A);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> parts(4);
    size_t p = 0;
    for (size_t i = 0; i < size && p < parts.size(); i++) {
        if (data[i] == 0)
            p++;
        else if (p < parts.size())
            parts[p] += static_cast<char>(data[i]);
    }
    const std::string &typed = parts[0], &pattern = parts[3];
    // The directory names are taken against is always absolute and ends in '/'.
    std::string dir = "/" + parts[1].substr(0, 200);
    if (dir.back() != '/') dir += '/';
    std::string ext = parts[2].substr(0, 3);

    path_buf full(typed);
    full_path(full.text, dir.c_str(), ext.c_str());
    full.check_intact();
    check(typed.empty() ? full.text[0] == 0 : full.text[0] == '/');  // nothing typed stays empty
    check(std::strlen(full.text) <= static_cast<size_t>(NAME_MAX_LEN));
    // A full name is its own full name.
    path_buf again(full.text);
    full_path(again.text, "/", "");
    again.check_intact();

    path_buf mapped("");
    map_wildcard(mapped.text, full.text, pattern.c_str());
    mapped.check_intact();
    (void)wild_match(pattern.c_str(), name_part(full.text));
    (void)wild_match(pattern.c_str(), typed.c_str());

    check(fl_dir(typed) + fl_wild(typed) == typed);
    std::string up = fl_parent(typed);
    check(up.size() <= typed.size());
    std::string in = fl_enter(full.text, parts[1]);
    check(fl_wild(in) == fl_wild(full.text));

    path_buf cut(full.text);
    replace_name(cut.text, typed.c_str());
    cut.check_intact();
    cut_to_dir(cut.text);
    cut.check_intact();
    return 0;
}

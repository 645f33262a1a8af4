// Fuzz target for the help file reader: any bytes as a help file. The viewer's walk (index
// lookup, topic head, every page skipped and read, link targets followed, key highlights filled)
// must end in a result code, never in a read outside the bytes.
#include <cstdint>
#include <cstdlib>

#include "help/help_file.h"
#include "help/help_keys.h"

namespace {

// Keys longer than any name, so every fill moves the rest of its row.
std::string doubled(const std::string &name) {
    return name + ", " + name;
}

void walk_topic(help_source &src, uint16_t number, int depth) {
    help_topic t;
    if (help_topic_open(src, number, &t) != HELP_OK) return;
    size_t at = t.page0;
    int pages = t.pages < HELP_MAX_PAGES ? t.pages : HELP_MAX_PAGES;
    for (int p = 0; p < pages; p++) {
        help_page page;
        if (help_page_read(src, at, t.height, &page) != HELP_OK) return;
        if (page.lines.size() != static_cast<size_t>(t.height)) std::abort();
        help_page filled = page;
        help_keys_fill(&filled, doubled);
        if (filled.lines.size() != page.lines.size() || filled.marks.size() != page.marks.size())
            std::abort();
        if (depth < 2)
            for (const help_link &l : page.links) walk_topic(src, l.target, depth + 1);
        size_t next;
        if (help_page_skip(src, at, t.height, &next) != HELP_OK || next != src.pos) return;
        at = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    help_source src;
    src.bytes.assign(data, data + size);
    const int contexts[][2] = {{1, 1}, {255, 0}, {12, 3}};
    for (const auto &c : contexts) {
        uint16_t number;
        if (help_lookup(src, c[0], c[1], &number) == HELP_OK) walk_topic(src, number, 0);
    }
    return 0;
}

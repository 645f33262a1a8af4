// Fuzz target for the help compiler: any bytes as a help source. It must answer either errors
// and no file, or a file and no errors; a file it writes must read back through the viewer's
// reader (every topic of the index opened and each of its pages read) without a corrupt answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "help/help_compile.h"
#include "help/help_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    std::string source(reinterpret_cast<const char *>(data), size);
    help_compile_result r = help_compile(source, "fuzz.txt");
    check(r.bytes.empty() != r.errors.empty());
    for (const std::string &e : r.errors) check(e.rfind("fuzz.txt:", 0) == 0);
    if (r.bytes.empty()) return 0;
    help_source src;
    src.bytes = r.bytes;
    // Every context the compiler could have written an entry for: what it finds must open.
    for (int section = 0; section < 256; section += 17) {
        for (int topic = 0; topic < 4; topic++) {
            uint16_t number;
            if (help_lookup(src, section, topic, &number) != HELP_OK) continue;
            help_topic t;
            check(help_topic_open(src, number, &t) == HELP_OK);
            size_t at = t.page0;
            int pages = t.pages < HELP_MAX_PAGES ? t.pages : HELP_MAX_PAGES;
            for (int p = 0; p < pages; p++) {
                help_page page;
                check(help_page_read(src, at, t.height, &page) == HELP_OK);
                size_t next;
                check(help_page_skip(src, at, t.height, &next) == HELP_OK);
                at = next;
            }
        }
    }
    return 0;
}

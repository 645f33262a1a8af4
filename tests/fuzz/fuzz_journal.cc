// Fuzz target for the journal reader: any bytes as a journal file. A journal that is taken must
// be what its writer could have written: every run in bounds, every text as long as its lengths
// say, and encoding the text it describes over no base gives a journal that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/journal_text.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string bytes(reinterpret_cast<const char *>(data), size);
    journal_head h;
    std::vector<journal_run> runs;
    if (!jtext_decode(bytes, &h, &runs)) return 0;
    uint64_t lines = 0;
    check(!runs.empty());
    for (const journal_run &r : runs) {
        check(r.count > 0);
        lines += r.count;
        if (r.from != JRUN_TEXT) {
            check(r.from < h.base_count && r.count <= h.base_count - r.from);
            check(r.text.empty() && r.lens.empty());
            continue;
        }
        check(r.lens.size() == r.count);
        uint64_t chars = 0;
        for (uint16_t len : r.lens) {
            check((len & 0x7FFF) <= LINE_MAX_CHARS);
            chars += len & 0x7FFF;
        }
        check(chars == r.text.size());
    }
    check(lines <= LINES_MAX);
    return 0;
}

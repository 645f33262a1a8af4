// Fuzz target for syntax definitions: the first part of the input is read as a definition file,
// the rest as lines of text coloured with it when it was taken. A refused definition names a
// line of the input; a taken one colours every line to a class per byte and carries a state
// from line to line that the same text always gives again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/syntax.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 14) return 0;
    std::string in(reinterpret_cast<const char *>(data), size);
    size_t cut = in.find('\f');
    std::string def_text = in.substr(0, cut);
    std::string text = cut == std::string::npos ? in : in.substr(cut + 1);
    syntax_def d;
    int line = 0;
    std::string why;
    if (!syntax_parse(d, def_text, &line, &why)) {
        check(!why.empty() && line >= 0);
        return 0;
    }
    std::vector<uint8_t> cls(text.size() + 1);
    syn_state st = 0, again = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const auto *t = reinterpret_cast<const unsigned char *>(text.data() + at);
        int len = static_cast<int>(end - at);
        syn_state next = syntax_line(d, st, t, len, 0, cls.data());
        for (int i = 0; i < len; i++) check(cls[static_cast<size_t>(i)] < SYN_CLASSES);
        // The state alone, without classes, is the same.
        again = syntax_line(d, st, t, len, 0, nullptr);
        check(again == next);
        st = next;
        at = end + 1;
    }
    syntax_matches(d, "x.c", text);
    return 0;
}

// Tab expansion on load and tab compression on save. Both work into a growing buffer of the
// general heap, so no line is ever cut to fit a fixed expand buffer.
#include "text/file_io.h"

#include <cstring>

void tab_expand(const char *src, int len, int tab, std::string &out) {
    out.clear();
    const char *end = src + len;
    while (src < end) {
        // Copy up to the next tab in one piece; most lines hold few tabs or none.
        const char *t = tab < 1 ? nullptr
                                : static_cast<const char *>(std::memchr(src, '\t', end - src));
        if (!t) {
            out.append(src, end);
            return;
        }
        out.append(src, t);
        // Columns count from 0 in the expanded text: pad to the next multiple of tab.
        size_t spaces = tab - out.size() % tab;
        out.append(spaces, ' ');
        src = t + 1;
    }
}

void tab_compress(const unsigned char *src, int len, int tab, std::string &out) {
    out.clear();
    int run = 0;  // spaces of the current run, all of them still in out
    for (int p = 1; p <= len; p++) {
        unsigned char c = src[p - 1];
        out.push_back(static_cast<char>(c));
        run = c == ' ' ? run + 1 : 0;
        if (tab < 2 || p % tab != 0) continue;
        // At a tab stop a run of two or more spaces folds into one tab; any run starts afresh.
        if (run >= 2) {
            out.erase(out.end() - run, out.end());
            out.push_back('\t');
        }
        run = 0;
    }
}

// Shared by the search benchmarks: a text's size and a fresh current sheet filled with it the way
// the loader fills one (one record per line from the bulk pages, with the loader's spare room).
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "search/search_engine.h"
#include "text/page_heap.h"
#include "text/sheet.h"
#include "text/undo.h"

inline size_t text_bytes(const std::vector<std::string> &t) {
    size_t n = 0;
    for (const auto &l : t) n += l.size();
    return n;
}

inline void load_sheet(const std::vector<std::string> &t) {
    undo_reset();
    heap_reset();
    sheet_reset();
    search_engine_reset();
    mem_handle sh = sheet_new_current();
    sheet_clear(sh);
    sheet *s = sheet_at(sh);
    bulk_begin(s->pool);
    for (const std::string &l : t) {
        mem_handle h;
        int n = static_cast<int>(l.size());
        auto *rec = static_cast<line_rec *>(bulk_alloc(n + 9, &h));
        rec->length = static_cast<int16_t>(n);
        rec->capacity = static_cast<uint16_t>(n + 5);
        std::memcpy(line_chars(rec), l.data(), n);
        line_put(s, s->line_count++, h);
    }
    bulk_end();
}

// Fuzz target for the line reader: any bytes as a text file. Every line handed out must be the
// next slice of the file, followed by one of the line ends the reader knows (LF, CR LF, CR CR
// LF) or by nothing at the end of the file or of a piece of a longer line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/file_io.h"

namespace {

// Length of the line end at data[p] ... (0 when there is none).
size_t line_end_at(const uint8_t *data, size_t size, size_t p) {
    if (p < size && data[p] == '\n') return 1;
    if (p + 1 < size && data[p] == '\r' && data[p + 1] == '\n') return 2;
    if (p + 2 < size && data[p] == '\r' && data[p + 1] == '\r' && data[p + 2] == '\n') return 3;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    char path[] = "/tmp/tov-fuzz-reader-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fd);
    line_reader *r = reader_open(path);
    size_t p = 0;
    const char *text;
    int len;
    while (r && reader_next(r, &text, &len)) {
        if (len < 0 || p + static_cast<size_t>(len) > size) std::abort();
        if (len > 0 && std::memcmp(text, data + p, static_cast<size_t>(len)) != 0) std::abort();
        p += static_cast<size_t>(len);
        if (!r->continues) p += line_end_at(data, size, p);
    }
    reader_close(r);
    unlink(path);
    // Every byte was handed out or was a line end; an empty file gives no reader at all.
    if (size > 0 && p != size) std::abort();
    return 0;
}

// The line reader: one 16384-byte buffer refilled in whole multiples of 4096 bytes, split into
// lines at LF with an optional CR (or CR CR) before it dropped. Lengths are counted, never
// found by a terminating zero, so a zero byte in a file is just another character.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/fs.h"
#include "base/msg.h"
#include "platform/file.h"
#include "text/file_io.h"

namespace {

// Notes the kind of the first line end of the file.
void note_line_end(line_reader *r, int kind) {
    if (r->first_end == LINE_END_NONE) r->first_end = kind;
}

// The line [pos, lf) ends at an LF: drops a CR before it, and for CR CR LF ends the line at the
// first CR and lets the next line start at the second, which with the LF gives an empty line.
// Once the first line has ended in LF alone the file is written back that way, so a CR before a
// later LF is text (a binary file, a mixed file) and stays, or saving would lose it.
void line_at_lf(line_reader *r, int lf, const char **text, int *len) {
    int start = r->pos;
    int stop = lf;
    int next = lf + 1;
    if (r->first_end != LINE_END_LF && stop > start && r->buf[stop - 1] == '\r') {
        note_line_end(r, LINE_END_CRLF);
        stop--;
        if (stop > start && r->buf[stop - 1] == '\r') {
            stop--;
            next = stop + 1;
        }
    } else {
        note_line_end(r, LINE_END_LF);
    }
    *text = r->buf + start;
    *len = stop - start;
    r->pos = next;
    r->continues = 0;
}

// Position of the first LF at or after `from` in the data, or -1.
int find_lf(const line_reader *r, int from) {
    const void *p = std::memchr(r->buf + from, '\n', r->end - from);
    return p ? static_cast<int>(static_cast<const char *>(p) - r->buf) : -1;
}

// Hands out everything from pos to the end of the data as one line. A piece keeps back up to
// two CRs at its end, so that a CR LF split between two pieces still ends the line.
void line_rest(line_reader *r, const char **text, int *len, int continues) {
    int stop = r->end;
    for (int k = 0; continues && k < 2 && stop - r->pos > 2 && r->buf[stop - 1] == '\r'; k++)
        stop--;
    *text = r->buf + r->pos;
    *len = stop - r->pos;
    r->pos = stop;
    r->continues = continues;
}

// Moves the unfinished line to the buffer's start.
void keep_unfinished(line_reader *r) {
    int n = r->end - r->pos;
    if (r->pos > 0 && n > 0) std::memmove(r->buf, r->buf + r->pos, n);
    r->pos = 0;
    r->end = n;
}

// Only a regular file that fits in the heap is read: a pipe or device could feed the editor
// without end (or never), and a file bigger than memory would fail only when memory is gone.
// Answers 0, or the errno that says why the file is refused (shown to the user here).
int reader_refuses(uint32_t h, const char *name) {
    int64_t size;
    int kind = pfile_kind(h, &size);
    int too_big = size > static_cast<int64_t>(heap_memory_cap()) * PAGE_BYTES;
    if (!kind && !too_big) return 0;
    if (kind == EISDIR)
        show_file_error(ERRLOCUS_DISK, fs_err_class(EISDIR), EISDIR, MSG_ESC_ABORT, name);
    else
        show_msg(2, kind ? 103 : 104, MSG_ESC_ABORT, name);
    return kind ? kind : EFBIG;
}

}  // namespace

line_reader *reader_open(const char *name) {
    if (!name || !*name) return nullptr;
    uint32_t h = 0;
    if (!fs_open(name, &h, 1)) return nullptr;
    if (int refused = reader_refuses(h, name)) {
        fs_close(h);
        fs_st.last_rc = refused;
        return nullptr;
    }
    auto *r = static_cast<line_reader *>(std::calloc(1, sizeof(line_reader)));
    char *buf = static_cast<char *>(std::malloc(READER_BUF + 1));
    if (!r || !buf) {
        std::free(r);
        std::free(buf);
        fs_close(h);
        return nullptr;
    }
    r->handle = h;
    r->buf = buf;
    r->end = fs_read(h, buf, READER_BUF);
    if (r->end <= 0) {
        reader_close(r);
        return nullptr;
    }
    return r;
}

int reader_next(line_reader *r, const char **text, int *len) {
    if (r->at_end) {
        r->at_end = 0;
        r->pos = r->end = 0;
        return 0;
    }
    int lf = find_lf(r, r->pos);
    if (lf >= 0) {
        line_at_lf(r, lf, text, len);
        return 1;
    }
    if (r->end == 0) return 0;
    keep_unfinished(r);
    int room = READER_BUF - r->end;
    // An unfinished line of more than 12288 bytes goes out as a piece of its own.
    if (room < READER_STEP) {
        line_rest(r, text, len, 1);
        return 1;
    }
    int scanned = r->end;
    int got = fs_read(r->handle, r->buf + r->end, room / READER_STEP * READER_STEP);
    if (got <= 0) {
        line_rest(r, text, len, 0);
        r->at_end = 1;
        return 1;
    }
    r->end += got;
    lf = find_lf(r, scanned);
    if (lf >= 0)
        line_at_lf(r, lf, text, len);
    else
        line_rest(r, text, len, 1);
    return 1;
}

void reader_close(line_reader *r) {
    if (!r) return;
    fs_close(r->handle);
    std::free(r->buf);
    std::free(r);
}

// sheet_write: a sheet's lines joined by the line end its file had, gathered into a 16384-byte
// buffer and written in whole buffers, optionally with tabs compressed and a closing Ctrl-Z.
// Every save goes through the safe writer (file_save.cc), which never leaves a file half written.
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_names.h"
#include "base/fs.h"
#include "base/msg.h"
#include "base/settings.h"
#include "platform/file.h"
#include "text/file_io.h"
#include "text/file_stamp.h"
#include "text/undo.h"

namespace {

// The output side of one sheet_write.
struct writer {
    uint32_t handle;
    std::vector<char> buf;
    size_t used;
    int failed;  // the errno of the write that failed, or 0
};

void flush_out(writer &w) {
    if (w.failed || w.used == 0) return;
    int32_t put;
    w.failed = pfile_write(w.handle, w.buf.data(), static_cast<int32_t>(w.used), &put);
    w.used = 0;
}

// Copies bytes into the buffer, writing it whenever it fills (a line may span two writes).
void put_bytes(writer &w, const char *p, size_t n) {
    while (n > 0 && !w.failed) {
        size_t room = w.buf.size() - w.used;
        size_t part = n < room ? n : room;
        std::memcpy(w.buf.data() + w.used, p, part);
        w.used += part;
        p += part;
        n -= part;
        if (w.used == w.buf.size()) flush_out(w);
    }
}

void write_line(writer &w, const line_rec *rec, int tab) {
    const auto *chars = line_chars(rec);
    if (tab >= 2 && std::memchr(chars, ' ', rec->length)) {
        std::string &out = file_io().compress;
        tab_compress(chars, rec->length, tab, out);
        put_bytes(w, out.data(), out.size());
        return;
    }
    put_bytes(w, reinterpret_cast<const char *>(chars), rec->length);
}

void put_lines(writer &w, const sheet *s) {
    int tab = (settings.file_flags & FILE_COMPRESS_TABS) ? settings.tab_size : 0;
    const char *eol = (s->flags & SHEET_CRLF) ? "\r\n" : "\n";
    size_t eol_len = std::strlen(eol);
    for (uint32_t n = 0; n < s->line_count && !w.failed; n++) {
        // The pieces of a long line go out as the one line they are.
        if (n > 0 && !line_continues(line_text(s, n - 1))) put_bytes(w, eol, eol_len);
        write_line(w, line_text(s, n), tab);
    }
    if (settings.write_eof) {
        const char eof = static_cast<char>(CTRL_Z);
        put_bytes(w, &eof, 1);
    }
    flush_out(w);
}

}  // namespace

int sheet_put_text(const sheet *s, uint32_t fd) {
    writer w{fd, std::vector<char>(WRITE_BUF), 0, 0};
    put_lines(w, s);
    return w.failed;
}

int sheet_write(sheet *s, const char *name) {
    if (!name) name = s->name;
    file_io().failure_shown = 0;
    // The last guard of every save: the part of a file never replaces the whole of it.
    if (sheet_write_refused(s, name)) {
        show_msg(MSG_PARTIAL_NOT_SAVED, MSG_ESC_CANCEL, name);
        file_io().failure_shown = 1;
        return WRITE_REFUSED;
    }
    // A name with a wildcard is a pattern the user meant to pick from, never a file to create.
    if (has_wildcard(name_part(name))) {
        show_msg(MSG_WILDCARD_NAME, MSG_ESC_CANCEL, name);
        file_io().failure_shown = 1;
        return WRITE_NOT_CREATED;
    }
    for (;;) {
        int stage;
        int err = safe_write(s, name, &stage);
        fs_st.last_rc = err;
        if (!err) break;
        if (err == ENODEV) {
            show_msg(2, 103, MSG_ESC_CANCEL, name);
            file_io().failure_shown = 1;
            return WRITE_NOT_CREATED;
        }
        // Only when even putting the old text back failed: say where its copy is.
        if (file_io().rescue_left[0]) show_msg(2, 105, MSG_ESC_CANCEL, file_io().rescue_left);
        // The reason in the system's words, and the choice to try again (room may be made).
        int keys = MSG_ESC_ABORT | MSG_RETURN_RETRY;
        if (show_file_error(ERRLOCUS_DISK, fs_err_class(err), err, keys, name) !=
            MSG_RETURN_RETRY) {
            file_io().failure_shown = 1;
            return stage == SAVE_AT_OPEN ? WRITE_NOT_CREATED : WRITE_FAILED;
        }
    }
    s->changed = 0;
    // Undo knows this text as the file's only when the file is the sheet's own.
    if (name == s->name || std::strcmp(name, s->name) == 0) {
        undo_note_saved(s);
        stamp_take(s, s->name);
        sheet_file_event(s, SHEET_FILE_SAVED);
    }
    return WRITE_DONE;
}

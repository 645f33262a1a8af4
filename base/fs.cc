// The file-system wrappers: each makes its call through the platform file layer, stores the
// error number in last_rc, and on failure asks fs_error whether to make the call again. Also the
// copy, move and delete operations built on them and put_line.
#include "base/fs.h"

#include <cerrno>
#include <cstring>

#include "base/msg.h"
#include "platform/file.h"

fs_state fs_st;

void fs_reset() {
    fs_st.last_rc = 0;
    fs_st.hard_error = 0;
    pfile_reset();
}

namespace {

// Error number to class; anything not listed is an application error.
constexpr struct {
    int err, cls;
} err_classes[] = {
    {ENOENT, ERRCLASS_NOTFND}, {ENOTDIR, ERRCLASS_NOTFND}, {EACCES, ERRCLASS_AUTH},
    {EPERM, ERRCLASS_AUTH},    {EROFS, ERRCLASS_AUTH},     {EIO, ERRCLASS_HRDFAIL},
    {ENOSPC, ERRCLASS_OUTRES}, {EDQUOT, ERRCLASS_OUTRES},  {EMFILE, ERRCLASS_OUTRES},
    {ENFILE, ERRCLASS_OUTRES}, {ENOMEM, ERRCLASS_OUTRES},  {EEXIST, ERRCLASS_ALREADY},
    {EBUSY, ERRCLASS_LOCKED},  {ETXTBSY, ERRCLASS_LOCKED}, {EAGAIN, ERRCLASS_TEMPSIT},
    {EINTR, ERRCLASS_TEMPSIT},
};

}  // namespace

int fs_err_class(int32_t code) {
    for (const auto &e : err_classes)
        if (e.err == code) return e.cls;
    return ERRCLASS_APPERR;
}

namespace {

// One question of the error path: 1 for Enter (retry), 0 for Esc.
int ask_retry(int32_t code, int err_class, const char *name) {
    int keys = MSG_ESC_ABORT | MSG_RETURN_RETRY;
    int answer = show_file_error(ERRLOCUS_DISK, err_class, code, keys, name ? name : "");
    return answer == MSG_RETURN_RETRY;
}

// Stores the outcome of one system call; answers 1 when it failed.
int failed(int err) {
    fs_st.last_rc = err;
    return err != 0;
}

}  // namespace

int fs_error(int32_t code, const char *name) {
    int cls = fs_err_class(code);
    int answer = 0;
    if (cls == ERRCLASS_BADFMT) {
        fs_st.hard_error = 1;
        return 0;
    }
    if (cls != ERRCLASS_NOTFND) {
        if (cls == ERRCLASS_HRDFAIL || cls == ERRCLASS_APPERR) fs_st.hard_error = 1;
        answer = ask_retry(code, cls, name);
        if (!answer) fs_st.hard_error = 0;
    }
    // A serious failure still pending is asked about once more, even for "not found".
    if (fs_st.hard_error && !ask_retry(code, cls, name)) answer = 0;
    return answer;
}

int fs_create(const char *name, uint32_t *handle) {
    while (failed(pfile_create(name, handle)))
        if (!fs_error(fs_st.last_rc, name)) return 0;
    return 1;
}

int fs_open(const char *name, uint32_t *handle, int mode) {
    while (failed(pfile_open(name, mode, handle)))
        if (!fs_error(fs_st.last_rc, name)) return 0;
    return 1;
}

int fs_close(uint32_t handle) {
    // The data must be on disk before the close can report success; a sync failure the user
    // gives up on closes the file and answers 0.
    while (failed(pfile_sync(handle))) {
        if (!fs_error(fs_st.last_rc, "")) {
            int err = fs_st.last_rc;
            pfile_close(handle);
            fs_st.last_rc = err;
            return 0;
        }
    }
    // The descriptor is gone after close whatever it answers, so a failure is reported once
    // and cannot be retried.
    if (failed(pfile_close(handle))) {
        fs_error(fs_st.last_rc, "");
        return 0;
    }
    return 1;
}

int fs_seek(uint32_t handle, int64_t offset, int origin) {
    int64_t pos;
    while (failed(pfile_seek(handle, offset, origin, &pos)))
        if (!fs_error(fs_st.last_rc, "")) return 0;
    return 1;
}

int fs_read_at(uint32_t handle, int64_t offset, void *buffer, int32_t length) {
    int64_t pos;
    int32_t got;
    while (failed(pfile_seek(handle, offset, FS_FROM_START, &pos)) ||
           failed(pfile_read(handle, buffer, length, &got)))
        if (!fs_error(fs_st.last_rc, "")) return 0;
    return 1;
}

int32_t fs_read(uint32_t handle, void *buffer, int32_t length) {
    int32_t got;
    while (failed(pfile_read(handle, buffer, length, &got)))
        if (!fs_error(fs_st.last_rc, "")) return 0;
    return got;
}

int fs_write(uint32_t handle, const void *buffer, int32_t length) {
    int32_t put;
    for (;;) {
        int err = pfile_write(handle, buffer, length, &put);
        fs_st.last_rc = err;
        // Part of the data went out: a retry would write it twice, so fail without a question.
        if (put > 0 || !err) return put == length;
        if (!fs_error(err, "")) return 0;
    }
}

int64_t fs_tell(uint32_t handle) {
    int64_t pos;
    while (failed(pfile_seek(handle, 0, FS_FROM_CURRENT, &pos)))
        if (!fs_error(fs_st.last_rc, "")) return 0;
    return pos;
}

int fs_delete(const char *name) {
    while (failed(pfile_delete(name)))
        if (!fs_error(fs_st.last_rc, "")) return 0;
    return 1;
}

int fs_move(const char *from, const char *to) {
    return !failed(pfile_move(from, to));
}

int fs_copy(const char *from, const char *to) {
    while (failed(pfile_copy(from, to)))
        if (!fs_error(fs_st.last_rc, to)) return 0;
    return 1;
}

int file_copy(const char *from, const char *to) {
    return fs_copy(from, to);
}

int file_copy_guarded(const char *from, const char *to) {
    // The same file under another name (a link, "./a" for "a") is caught too: copying it onto
    // itself would empty it.
    if (std::strcmp(from, to) == 0 || pfile_same(from, to)) {
        show_msg(MSG_COPY_TO_ITSELF, MSG_ESC_ABORT, from);
        return 0;
    }
    return file_copy(from, to);
}

int file_delete(const char *name) {
    return fs_delete(name);
}

int file_move(const char *from, const char *to) {
    if (fs_move(from, to)) return 1;
    if (!file_copy(from, to)) return 0;
    return file_delete(from);
}

int fs_same_file(const char *a, const char *b) {
    return pfile_same(a, b);
}

void fs_real_name(const char *name, char *out, int size) {
    if (pfile_real(name, out, size) == 0) return;
    std::strncpy(out, name, static_cast<size_t>(size) - 1);
    out[size - 1] = 0;
}

int fs_mode(const char *name) {
    return pfile_mode(name);
}

int fs_set_mode(const char *name, int mode) {
    return !failed(pfile_chmod(name, mode));
}

void put_line(const char *text) {
    // Used after the screen has been given back: no box can ask about a failure here.
    int32_t put;
    fs_st.last_rc = pfile_write(FS_STDOUT, text, static_cast<int32_t>(std::strlen(text)), &put);
    if (fs_st.last_rc == 0) fs_st.last_rc = pfile_write(FS_STDOUT, "\n", 1, &put);
}

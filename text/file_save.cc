// The one safe writer under every save: a sheet reaches its file completely or not at all. An
// existing file is replaced by a finished, durable copy with its owner, group and permission bits;
// where a rename would break hard links or lose the owner, the file is written in place with a
// rescue copy of the old text put back on failure. Nothing here asks the user anything.
#include <cerrno>
#include <cstring>

#include "platform/file.h"
#include "text/file_io.h"

namespace {

constexpr int USE_IN_PLACE = -1;  // replacing by rename would lose something: write in place
constexpr int PATH_BUF = 4096;

int put_all(const sheet *s, uint32_t fd, int *stage) {
    *stage = SAVE_AT_WRITE;
    int e = sheet_put_text(s, fd);
    if (!e) e = pfile_sync(fd);
    int c = pfile_close(fd);
    return e ? e : c;
}

// A file that does not exist yet is created exclusively and removed again if it cannot be
// finished.
int write_new(const sheet *s, const char *real, int *stage) {
    uint32_t fd;
    if (int e = pfile_create_new(real, &fd)) return e;
    int e = put_all(s, fd, stage);
    if (e) pfile_delete(real);
    return e;
}

// The text goes to a temporary beside the file, which takes the file's owner and bits, is made
// durable, and only then is renamed over the file.
int write_replace(const sheet *s, const char *real, const pfile_info &info, int *stage) {
    if (info.links > 1) return USE_IN_PLACE;
    char temp[PATH_BUF];
    uint32_t fd;
    int e = pfile_create_temp(real, temp, sizeof temp, &fd);
    // A directory we may not write in can still hold a file we may write.
    if (e == EACCES || e == EPERM) return USE_IN_PLACE;
    if (e) return e;
    *stage = SAVE_AT_WRITE;
    int in_place = 0;
    e = sheet_put_text(s, fd);
    // The owner and group go first: giving a file away clears its set-id bits.
    if (!e) {
        e = pfile_fchown(fd, info.uid, info.gid);
        if (e == EPERM) in_place = 1;
    }
    if (!e) e = pfile_fchmod(fd, info.mode);
    if (!e) e = pfile_sync(fd);
    int c = pfile_close(fd);
    if (!e) e = c;
    if (!e) e = pfile_move(temp, real);
    if (e) pfile_delete(temp);
    return in_place ? USE_IN_PLACE : e;
}

// A rescue copy of the old file, beside it or else in the temporary directory.
int make_rescue(const char *real, char *rescue) {
    uint32_t fd;
    int e = pfile_create_temp(real, rescue, PATH_BUF, &fd);
    if (e) e = pfile_create_temp("/tmp/x", rescue, PATH_BUF, &fd);
    if (e) return e;
    pfile_close(fd);
    e = pfile_copy(real, rescue);
    if (e) pfile_delete(rescue);
    return e;
}

// Writes over the file itself, so every link to it and its owner stay; the rescue copy is put
// back when the write fails.
int write_in_place(const sheet *s, const char *real, int *stage) {
    // A file we may not write is refused before anything is copied or cut.
    uint32_t fd;
    if (int e = pfile_open(real, 2, &fd)) return e;
    pfile_close(fd);
    char rescue[PATH_BUF];
    if (int e = make_rescue(real, rescue)) return e;
    int e = pfile_truncate_open(real, &fd);
    // Not opened means not cut: the file is as it was and there is nothing to put back.
    if (e) return pfile_delete(rescue), e;
    e = put_all(s, fd, stage);
    if (!e || pfile_copy(rescue, real) == 0) {
        pfile_delete(rescue);
    } else {
        // The old text could not be put back: its copy stays where the user is told to look.
        std::memcpy(file_io().rescue_left, rescue, sizeof file_io().rescue_left);
    }
    return e;
}

}  // namespace

int safe_write(const sheet *s, const char *name, int *stage) {
    *stage = SAVE_AT_OPEN;
    file_io().rescue_left[0] = 0;
    char real[PATH_BUF];
    pfile_info info;
    if (int e = pfile_target(name, real, sizeof real, &info)) return e;
    if (!info.exists) return write_new(s, real, stage);
    if (info.dir) return EISDIR;
    if (!info.regular) return ENODEV;
    int e = write_replace(s, real, info, stage);
    if (e == USE_IN_PLACE) {
        *stage = SAVE_AT_OPEN;
        e = write_in_place(s, real, stage);
    }
    return e;
}

// File-system services: every file the editor opens, reads, writes, positions and closes goes
// through these wrappers, which classify a failing call, ask the user to retry or give up (the
// file error box), and remember serious failures in hard_error. Also the copy, move and delete
// operations used for backups and safe saves, and the one-line writer to standard output.
#pragma once
#include <atomic>
#include <cstdint>

// Error classes of a failing call.
enum : int {
    ERRCLASS_OUTRES = 1,    // out of resource (space, handles, memory)
    ERRCLASS_TEMPSIT = 2,   // temporary situation
    ERRCLASS_AUTH = 3,      // not allowed
    ERRCLASS_HRDFAIL = 5,   // hardware failure
    ERRCLASS_APPERR = 7,    // application error (bad argument, a directory, name too long ...)
    ERRCLASS_NOTFND = 8,    // not found
    ERRCLASS_BADFMT = 9,    // bad format
    ERRCLASS_LOCKED = 10,   // in use
    ERRCLASS_ALREADY = 12,  // already exists
};
// Where the failure happened.
enum : int { ERRLOCUS_UNKNOWN = 1, ERRLOCUS_DISK = 2 };

// Open modes of fs_open.
enum : int { FS_READ = 1, FS_WRITE = 2, FS_READ_WRITE = 3 };
// Origins of fs_seek.
enum : int { FS_FROM_START = 0, FS_FROM_CURRENT = 1, FS_FROM_END = 2 };

// The standard output handle, for put_line.
constexpr uint32_t FS_STDOUT = 1;

struct fs_state {
    // Error number of the most recent failing system call (0 after a success). The keyboard
    // thread stores here too, hence atomic; read it only right after the call that set it.
    std::atomic<int32_t> last_rc;
    // Set by a serious failure (class 5, 7 or 9); cleared when the user answers Esc to the first
    // question of the error path. While set, a missing file is reported instead of passed over.
    int16_t hard_error;
};
extern fs_state fs_st;
// last_rc and hard_error back to 0; also clears any failure injected into the file layer.
void fs_reset();

// The class of error number `code` and where it happened (ERRLOCUS_DISK for files).
int fs_err_class(int32_t code);
// Asks about a failing call: 1 when the user wants it made again, 0 to give up. Silent for
// "not found" (unless hard_error is pending) and for a bad format; asks twice while
// hard_error is set.
int fs_error(int32_t code, const char *name);

// Creates `name` (replacing an existing file in place, so its permission bits and any link to
// it stay) for reading and writing: 1 and the handle, or 0 and handle 0.
int fs_create(const char *name, uint32_t *handle);
// Opens an existing file with FS_READ, FS_WRITE or FS_READ_WRITE (other values read).
int fs_open(const char *name, uint32_t *handle, int mode);
// Makes written data durable, then closes: 1, or 0 when the data may not be on disk.
int fs_close(uint32_t handle);
int fs_seek(uint32_t handle, int64_t offset, int origin);
// Positions at `offset` from the start and reads `length` bytes: 1, or 0 on giving up.
int fs_read_at(uint32_t handle, int64_t offset, void *buffer, int32_t length);
// The number of bytes read (0 at the end of the file or on giving up).
int32_t fs_read(uint32_t handle, void *buffer, int32_t length);
// 1 when all `length` bytes were written; 0 when fewer were (no question) or on giving up.
int fs_write(uint32_t handle, const void *buffer, int32_t length);
// The current position, or 0 on giving up.
int64_t fs_tell(uint32_t handle);
int fs_delete(const char *name);
// Renames `from` to `to` (replacing `to`): 1, or 0 without a question (across file systems, for
// instance).
int fs_move(const char *from, const char *to);
// Copies contents and permission bits onto `to` (replaced in place; through a link, the file it
// points to). Copying a file onto itself, however named, is refused. The error box shows `to`.
int fs_copy(const char *from, const char *to);

int file_copy(const char *from, const char *to);
// file_copy, refusing with "Cannot copy file to itself!" when both names are the same file.
int file_copy_guarded(const char *from, const char *to);
int file_delete(const char *name);
// fs_move, or when that fails a copy and a delete of the source.
int file_move(const char *from, const char *to);

// 1 when both names exist and are the same file (same device and inode).
int fs_same_file(const char *a, const char *b);
// The name with symbolic links of an existing file resolved (the name itself when it does not
// exist or cannot be resolved), at most `size` - 1 characters.
void fs_real_name(const char *name, char *out, int size);
// The file's permission bits, or -1 when it does not exist.
int fs_mode(const char *name);
// Sets the permission bits: 1, or 0 (no question).
int fs_set_mode(const char *name, int mode);

// Writes one line to standard output, ended by a line feed; failures are only kept in last_rc.
void put_line(const char *text);

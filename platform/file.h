// Files on Linux: open, create, read, write, seek, sync-and-close, delete, rename and copy of
// plain files by descriptor, each answering 0 or the errno of the failure. Tests can make the
// next calls of one kind fail with a chosen errno (pfile_inject) without any real fault.
#pragma once
#include <cstdint>

// Kinds of call, for failure injection.
enum pfile_op : int {
    PFILE_ANY = 0,
    PFILE_OPEN,
    PFILE_CREATE,
    PFILE_READ,
    PFILE_WRITE,
    PFILE_SYNC,
    PFILE_CLOSE,
    PFILE_SEEK,
    PFILE_DELETE,
    PFILE_MOVE,
    PFILE_COPY,
    PFILE_CHMOD,
    PFILE_CHOWN,
};

struct pfile_state {
    int inject_op;         // which kind of call fails next (meaningful while inject_count > 0)
    int inject_errno;      // the errno it fails with
    int inject_count;      // how many more calls of that kind fail
    int inject_skip;       // calls of that kind that still succeed before the failures start
    unsigned temp_serial;  // numbers the temporary names handed out
    int short_write;       // > 0: the next write stops after this many bytes without an error
};
extern pfile_state pfile_st;
void pfile_reset();
// The next `count` calls of kind `op` fail with `err` before touching the file system.
void pfile_inject(int op, int err, int count);

// mode 1 read-only, 2 write-only, 3 read-write (others read-only). Descriptors are never 0-2.
int pfile_open(const char *name, int mode, uint32_t *fd);
// Creates or truncates in place (permission bits, owner and links of an existing file stay).
int pfile_create(const char *name, uint32_t *fd);
// Makes the data of a descriptor open for writing durable; a no-op for read-only descriptors
// and for files that cannot be synced (pipes, terminals).
int pfile_sync(uint32_t fd);
// Closes; the descriptor is gone afterwards whatever the answer.
int pfile_close(uint32_t fd);
int pfile_read(uint32_t fd, void *buf, int32_t len, int32_t *got);
// Writes all of buf unless an error stops it; *put says how much went out.
int pfile_write(uint32_t fd, const void *buf, int32_t len, int32_t *put);
// A write to a non-blocking pipe or device that is full waits for room in short steps; after
// each step `stalled` (when set) is told how long the write has made no progress, and a non-zero
// answer gives it up with ECANCELED. Null: wait without limit.
void pfile_set_stall_check(int (*stalled)(long waited_ms));
// The descriptor's writes no longer block (a slow printer device or spooler pipe): 0, or errno.
int pfile_set_nonblocking(uint32_t fd);
int pfile_seek(uint32_t fd, int64_t offset, int origin, int64_t *pos);
int pfile_delete(const char *name);
int pfile_move(const char *from, const char *to);
// Makes the directory `path` and any missing parents, each new one readable by its owner only;
// 0 when it exists afterwards, else the error number.
int pfile_make_dirs(const char *path);
// Copies contents and permission bits, durable on return; EINVAL when both name the same file.
int pfile_copy(const char *from, const char *to);
// 1 when both exist and are the same file.
int pfile_same(const char *a, const char *b);
// Permission bits (mode & 07777), or -1.
int pfile_mode(const char *name);
int pfile_chmod(const char *name, int mode);
// What tells one state of a file from another: modification time, size, device and inode.
struct pfile_stamp {
    int64_t mtime_ns;
    int64_t size;
    uint64_t dev, ino;
};
// The stamp of the file a name leads to (links followed): 0, or the errno.
int pfile_stamp_of(const char *name, pfile_stamp *out);
// realpath of an existing name into out; 0, or the errno.
int pfile_real(const char *name, char *out, int size);
// What a save needs to know about its target. pfile_target follows symbolic links, also to a
// target that does not exist yet (a dangling link is saved through), into `real`; a loop or an
// over-long name answers the system's errno.
struct pfile_info {
    int exists;   // the target exists
    int regular;  // it is a regular file
    int dir;      // it is a directory
    int mode;     // permission bits
    uint32_t uid, gid;
    uint32_t links;  // hard links to it
    int64_t size;
};
int pfile_target(const char *name, char *real, int size, pfile_info *info);
// Creates a new, empty file with a unique name in the directory of `beside` (mode 0600, never
// replacing anything) and answers its name in `temp`.
int pfile_create_temp(const char *beside, char *temp, int size, uint32_t *fd);
// Creates `name` only when it does not exist yet (mode 0666 less the umask).
int pfile_create_new(const char *name, uint32_t *fd);
// Opens an existing file for writing and cuts it to nothing (links, owner and bits stay).
int pfile_truncate_open(const char *name, uint32_t *fd);
int pfile_fchmod(uint32_t fd, int mode);
int pfile_fchown(uint32_t fd, uint32_t uid, uint32_t gid);
// The owner and group a file created now gets.
void pfile_ids(uint32_t *uid, uint32_t *gid);
// What an open descriptor is: 0 for a regular file, EISDIR for a directory, and ENODEV for
// anything else (pipes, devices, sockets); its size into *size.
int pfile_kind(uint32_t fd, int64_t *size);
// Injection counting: the call of kind `op` fails (1) or really runs (0).
int pfile_injected(int op);
// The system's explanation of an error number.
const char *pfile_strerror(int err);

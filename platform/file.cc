// Files on Linux by descriptor: the POSIX calls under the file-system services, each answering 0
// or an errno, with test hooks that make chosen calls fail. Descriptors are kept above 2 so a
// handle of 0 can mean "none" and 1 stays standard output.
#include "platform/file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/semaphore.h"

pfile_state pfile_st;

void pfile_reset() {
    pfile_st = pfile_state{};
}

void pfile_inject(int op, int err, int count) {
    pfile_st.inject_op = op;
    pfile_st.inject_errno = err;
    pfile_st.inject_count = count;
    pfile_st.inject_skip = 0;
}

namespace {

// The injected errno for a call of kind `op`, or 0 when it should really run.
int injected(int op) {
    if (pfile_st.inject_count <= 0) return 0;
    if (pfile_st.inject_op != PFILE_ANY && pfile_st.inject_op != op) return 0;
    if (pfile_st.inject_skip > 0) {
        pfile_st.inject_skip--;
        return 0;
    }
    pfile_st.inject_count--;
    return pfile_st.inject_errno;
}

// Moves a descriptor that landed on 0, 1 or 2 (a closed standard stream) out of their way.
int lift_fd(int fd) {
    if (fd > 2) return fd;
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int err = errno;
    close(fd);
    errno = err;
    return high;
}

int open_fd(const char *name, int flags, int perms, uint32_t *fd) {
    *fd = 0;
    int h;
    // Never block in the open itself: a FIFO without a writer would hang the editor there.
    do h = open(name, flags | O_CLOEXEC | O_NONBLOCK, perms);
    while (h < 0 && errno == EINTR);
    if (h >= 0) fcntl(h, F_SETFL, fcntl(h, F_GETFL) & ~O_NONBLOCK);
    if (h >= 0) h = lift_fd(h);
    if (h < 0) return errno;
    *fd = static_cast<uint32_t>(h);
    return 0;
}

int is_writable(int fd) {
    int fl = fcntl(fd, F_GETFL);
    return fl >= 0 && (fl & O_ACCMODE) != O_RDONLY;
}

}  // namespace

int pfile_open(const char *name, int mode, uint32_t *fd) {
    if (int e = injected(PFILE_OPEN)) return *fd = 0, e;
    int flags = mode == 2 ? O_WRONLY : mode == 3 ? O_RDWR : O_RDONLY;
    if (int e = open_fd(name, flags, 0, fd)) return e;
    // Linux lets a directory be opened for reading; as a file it is an error at the open.
    struct stat st;
    if (fstat(static_cast<int>(*fd), &st) == 0 && S_ISDIR(st.st_mode)) {
        close(static_cast<int>(*fd));
        *fd = 0;
        return EISDIR;
    }
    return 0;
}

int pfile_create(const char *name, uint32_t *fd) {
    if (int e = injected(PFILE_CREATE)) return *fd = 0, e;
    return open_fd(name, O_RDWR | O_CREAT | O_TRUNC, 0666, fd);
}

int pfile_sync(uint32_t fd) {
    if (int e = injected(PFILE_SYNC)) return e;
    if (!is_writable(static_cast<int>(fd))) return 0;
    if (fsync(static_cast<int>(fd)) == 0) return 0;
    // Pipes, terminals and some special files cannot be synced; there is nothing to make durable.
    if (errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
    return errno;
}

int pfile_close(uint32_t fd) {
    if (int e = injected(PFILE_CLOSE)) {
        close(static_cast<int>(fd));
        return e;
    }
    // On Linux the descriptor is released even when close reports EINTR; never retry it.
    if (close(static_cast<int>(fd)) == 0 || errno == EINTR) return 0;
    return errno;
}

int pfile_read(uint32_t fd, void *buf, int32_t len, int32_t *got) {
    *got = 0;
    if (int e = injected(PFILE_READ)) return e;
    ssize_t n;
    do n = read(static_cast<int>(fd), buf, static_cast<size_t>(len));
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    *got = static_cast<int32_t>(n);
    return 0;
}

namespace {

int (*write_stalled)(long waited_ms) = nullptr;
constexpr int STALL_STEP_MS = 50;

// One step of waiting for room in a full pipe or device; ECANCELED once the stall check says so.
int wait_for_room(int fd, long *waited) {
    pollfd pf{fd, POLLOUT, 0};
    uint32_t start = sys_millis();
    int r = poll(&pf, 1, write_stalled ? STALL_STEP_MS : -1);
    if (r < 0 && errno != EINTR) return errno;
    *waited += static_cast<long>(sys_millis() - start);
    if (r == 0 && write_stalled && write_stalled(*waited)) return ECANCELED;
    return 0;
}

}  // namespace

void pfile_set_stall_check(int (*stalled)(long waited_ms)) {
    write_stalled = stalled;
}

int pfile_set_nonblocking(uint32_t fd) {
    int flags = fcntl(static_cast<int>(fd), F_GETFL);
    if (flags < 0 || fcntl(static_cast<int>(fd), F_SETFL, flags | O_NONBLOCK) < 0) return errno;
    return 0;
}

int pfile_write(uint32_t fd, const void *buf, int32_t len, int32_t *put) {
    *put = 0;
    if (int e = injected(PFILE_WRITE)) return e;
    if (pfile_st.short_write > 0 && pfile_st.short_write < len) {
        len = pfile_st.short_write;
        pfile_st.short_write = 0;
    }
    const char *p = static_cast<const char *>(buf);
    long waited = 0;
    while (*put < len) {
        ssize_t n = write(static_cast<int>(fd), p + *put, static_cast<size_t>(len - *put));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (int e = wait_for_room(static_cast<int>(fd), &waited)) return e;
            continue;
        }
        waited = 0;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        *put += static_cast<int32_t>(n);
    }
    return 0;
}

int pfile_seek(uint32_t fd, int64_t offset, int origin, int64_t *pos) {
    *pos = 0;
    if (int e = injected(PFILE_SEEK)) return e;
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = lseek(static_cast<int>(fd), static_cast<off_t>(offset), whence);
    if (r < 0) return errno;
    *pos = static_cast<int64_t>(r);
    return 0;
}

int pfile_delete(const char *name) {
    if (int e = injected(PFILE_DELETE)) return e;
    return unlink(name) == 0 ? 0 : errno;
}

int pfile_make_dirs(const char *path) {
    std::string p(path);
    for (size_t i = 1; i <= p.size(); i++) {
        if (i < p.size() && p[i] != '/') continue;
        std::string part = p.substr(0, i);
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            continue;
        }
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

int pfile_move(const char *from, const char *to) {
    if (int e = injected(PFILE_MOVE)) return e;
    return rename(from, to) == 0 ? 0 : errno;
}

int pfile_same(const char *a, const char *b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int pfile_mode(const char *name) {
    struct stat st;
    if (stat(name, &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

int pfile_stamp_of(const char *name, pfile_stamp *out) {
    *out = pfile_stamp{};
    struct stat st;
    if (stat(name, &st) != 0) return errno;
    out->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out->size = static_cast<int64_t>(st.st_size);
    out->dev = static_cast<uint64_t>(st.st_dev);
    out->ino = static_cast<uint64_t>(st.st_ino);
    return 0;
}

int pfile_chmod(const char *name, int mode) {
    return chmod(name, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int pfile_real(const char *name, char *out, int size) {
    char buf[PATH_MAX];
    if (!realpath(name, buf)) return errno;
    if (static_cast<int>(std::strlen(buf)) >= size) return ENAMETOOLONG;
    std::strcpy(out, buf);
    return 0;
}

int pfile_injected(int op) {
    return injected(op);
}

const char *pfile_strerror(int err) {
    return std::strerror(err);
}

namespace {

// Copies every byte from one descriptor to the other.
int copy_bytes(int in, int out) {
    char buf[65536];
    for (;;) {
        int32_t got, put;
        if (int e = pfile_read(static_cast<uint32_t>(in), buf, sizeof buf, &got)) return e;
        if (got == 0) return 0;
        if (int e = pfile_write(static_cast<uint32_t>(out), buf, got, &put)) return e;
    }
}

// Opens the target like pfile_create but with the source's permission bits, then sets them
// (an existing target keeps its own bits on open, and umask trims those of a new one).
int copy_into(int in, mode_t mode, const char *to) {
    uint32_t out;
    if (int e = open_fd(to, O_WRONLY | O_CREAT | O_TRUNC, mode & 0777, &out)) return e;
    int e = fchmod(static_cast<int>(out), mode & 07777) == 0 ? 0 : errno;
    if (!e) e = copy_bytes(in, static_cast<int>(out));
    if (!e) e = pfile_sync(out);
    int c = pfile_close(out);
    return e ? e : c;
}

}  // namespace

int pfile_copy(const char *from, const char *to) {
    if (int e = injected(PFILE_COPY)) return e;
    // Truncating the target first would destroy the source when both are one file.
    if (pfile_same(from, to)) return EINVAL;
    uint32_t in;
    if (int e = open_fd(from, O_RDONLY, 0, &in)) return e;
    struct stat st;
    int e = fstat(static_cast<int>(in), &st) == 0 ? 0 : errno;
    if (!e && S_ISDIR(st.st_mode)) e = EISDIR;
    if (!e) e = copy_into(static_cast<int>(in), st.st_mode, to);
    close(static_cast<int>(in));
    return e;
}

// Save targets ----------------------------------------------------------------------------------

namespace {

// The directory part of a path (with its trailing '/'), "" when it has none.
std::string dir_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int pfile_target(const char *name, char *real, int size, pfile_info *info) {
    *info = pfile_info{};
    std::string path = name;
    struct stat st;
    // Follows the chain of links by hand, so a link to a file that does not exist yet still
    // names the file to create; the system's own limit on links followed makes a loop ELOOP.
    for (int hops = 0;; hops++) {
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            info->exists = 1;
            break;
        }
        if (hops >= 40) return ELOOP;
        char link[PATH_MAX];
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return errno;
        link[n] = 0;
        path = link[0] == '/' ? std::string(link) : dir_of(path) + link;
    }
    if (static_cast<int>(path.size()) >= size) return ENAMETOOLONG;
    std::strcpy(real, path.c_str());
    if (info->exists) {
        info->regular = S_ISREG(st.st_mode);
        info->dir = S_ISDIR(st.st_mode);
        info->mode = static_cast<int>(st.st_mode & 07777);
        info->uid = st.st_uid;
        info->gid = st.st_gid;
        info->links = static_cast<uint32_t>(st.st_nlink);
        info->size = static_cast<int64_t>(st.st_size);
        return 0;
    }
    // A name the system cannot hold is refused here, before anything is written.
    long max = pathconf(dir_of(path).empty() ? "." : dir_of(path).c_str(), _PC_NAME_MAX);
    const char *base = std::strrchr(path.c_str(), '/');
    base = base ? base + 1 : path.c_str();
    if (max > 0 && static_cast<long>(std::strlen(base)) > max) return ENAMETOOLONG;
    return 0;
}

int pfile_create_temp(const char *beside, char *temp, int size, uint32_t *fd) {
    if (int e = injected(PFILE_CREATE)) return *fd = 0, e;
    std::string dir = dir_of(beside);
    // A short name of our own, so it fits wherever the target's name fits.
    for (int tries = 0; tries < 100; tries++) {
        char base[40];
        std::snprintf(base, sizeof base, ".tov-%d-%u.tmp", static_cast<int>(getpid()),
                      ++pfile_st.temp_serial);
        std::string path = dir + base;
        if (static_cast<int>(path.size()) >= size) return ENAMETOOLONG;
        int e = open_fd(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600, fd);
        if (e == EEXIST) continue;
        if (e) return e;
        std::strcpy(temp, path.c_str());
        return 0;
    }
    return EEXIST;
}

int pfile_create_new(const char *name, uint32_t *fd) {
    if (int e = injected(PFILE_CREATE)) return *fd = 0, e;
    return open_fd(name, O_RDWR | O_CREAT | O_EXCL, 0666, fd);
}

int pfile_truncate_open(const char *name, uint32_t *fd) {
    if (int e = injected(PFILE_OPEN)) return *fd = 0, e;
    return open_fd(name, O_WRONLY | O_TRUNC, 0, fd);
}

int pfile_fchmod(uint32_t fd, int mode) {
    if (int e = injected(PFILE_CHMOD)) return e;
    return fchmod(static_cast<int>(fd), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int pfile_fchown(uint32_t fd, uint32_t uid, uint32_t gid) {
    if (int e = injected(PFILE_CHOWN)) return e;
    return fchown(static_cast<int>(fd), uid, gid) == 0 ? 0 : errno;
}

void pfile_ids(uint32_t *uid, uint32_t *gid) {
    *uid = geteuid();
    *gid = getegid();
}

int pfile_kind(uint32_t fd, int64_t *size) {
    struct stat st;
    *size = 0;
    if (fstat(static_cast<int>(fd), &st) != 0) return errno;
    *size = static_cast<int64_t>(st.st_size);
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
}

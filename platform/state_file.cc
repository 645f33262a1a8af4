// The user's private state files on Linux: the 0700 folder, whole-file writes through a temporary
// name with fsync, reads that never follow a link nor accept another user's file, and the
// process facts a lock records.
#include "platform/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace {

// Closes a descriptor on every way out of a function.
struct fd_guard {
    int fd;
    ~fd_guard() {
        if (fd >= 0) close(fd);
    }
};

int write_all(int fd, const char *p, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, p, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

// Syncs the folder that holds `name`, so that a rename in it survives a power cut.
void sync_folder_of(const char *name) {
    std::string dir(name);
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

int pstate_dir_ready(const char *dir) {
    if (!dir || !dir[0]) return ENOENT;
    if (int e = pfile_make_dirs(dir)) return e;
    struct stat st;
    if (lstat(dir, &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != geteuid()) return EPERM;
    if ((st.st_mode & 077) && chmod(dir, 0700) != 0) return errno;
    return 0;
}

int pstate_read(const char *name, std::string *out, size_t max) {
    out->clear();
    fd_guard g{open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (g.fd < 0) return errno;
    struct stat st;
    if (fstat(g.fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (st.st_uid != geteuid()) return EPERM;
    if (static_cast<uint64_t>(st.st_size) > max) return EFBIG;
    out->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
        ssize_t n = read(g.fd, &(*out)[got], out->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;  // shorter than fstat said: it shrank meanwhile
        got += static_cast<size_t>(n);
    }
    out->resize(got);
    return 0;
}

namespace {

// Writes `temp` afresh with the data and flushes it to the disk; the caller puts it in place.
// A temporary file left by a process that died while writing is ours to replace.
int write_temp(const std::string &temp, const void *data, size_t len) {
    struct stat st;
    if (lstat(temp.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return EEXIST;
        unlink(temp.c_str());
    }
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int e = write_all(fd, static_cast<const char *>(data), len);
    if (!e && fsync(fd) != 0) e = errno;
    if (close(fd) != 0 && !e) e = errno;
    return e;
}

}  // namespace

int pstate_write(const char *name, const void *data, size_t len) {
    std::string temp = std::string(name) + ".new";
    struct stat st;
    if (lstat(name, &st) == 0 && !S_ISREG(st.st_mode)) return S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
    int e = write_temp(temp, data, len);
    if (e == EEXIST) return e;  // someone else's temporary name: left alone
    if (!e && rename(temp.c_str(), name) != 0) e = errno;
    if (e) {
        unlink(temp.c_str());
        return e;
    }
    sync_folder_of(name);
    return 0;
}

int pstate_create(const char *name, const void *data, size_t len) {
    // The temporary name is this process's own, so two processes creating the same name at
    // once never write into one temporary file; the link then lets only one of them in.
    std::string temp = std::string(name) + "." + std::to_string(getpid()) + ".new";
    int e = write_temp(temp, data, len);
    if (e == EEXIST) return e;
    if (!e && link(temp.c_str(), name) != 0) e = errno;
    unlink(temp.c_str());
    if (!e) sync_folder_of(name);
    return e;
}

int pstate_remove(const char *name) {
    if (unlink(name) == 0 || errno == ENOENT) return 0;
    return errno;
}

int pstate_list(const char *dir, std::vector<std::string> *names) {
    names->clear();
    DIR *d = opendir(dir);
    if (!d) return errno;
    while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names->push_back(e->d_name);
    }
    closedir(d);
    return 0;
}

int64_t pstate_mtime(const char *name) {
    struct stat st;
    if (lstat(name, &st) != 0) return -1;
    return st.st_mtime;
}

int pstate_pid() {
    return static_cast<int>(getpid());
}

std::string pstate_host() {
    char host[HOST_NAME_MAX + 1] = "";
    if (gethostname(host, sizeof host) != 0 || !host[0]) return "localhost";
    host[HOST_NAME_MAX] = '\0';
    return host;
}

std::string pstate_user() {
    if (passwd *pw = getpwuid(geteuid())) {
        if (pw->pw_name && pw->pw_name[0]) return pw->pw_name;
    }
    return "uid" + std::to_string(geteuid());
}

int pstate_alive(int pid) {
    if (pid <= 0) return 0;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return 0;
    // A process killed but not yet reaped by its parent (a zombie) still answers kill: it has
    // ended all the same, and its lock must not hold the file.
    std::string stat_name = "/proc/" + std::to_string(pid) + "/stat";
    fd_guard g{open(stat_name.c_str(), O_RDONLY | O_CLOEXEC)};
    if (g.fd < 0) return 1;
    char buf[512];
    ssize_t n = read(g.fd, buf, sizeof buf - 1);
    if (n <= 0) return 1;
    buf[n] = 0;
    // The state follows the command name, which is in parentheses and may hold any character.
    const char *paren = std::strrchr(buf, ')');
    return !(paren && paren[1] == ' ' && paren[2] == 'Z');
}

// Directory reading on Linux: readdir and lstat/stat per entry. Hidden means a name beginning
// with a dot (never "." or ".."), system anything that is neither a regular file nor a
// directory, archive a regular file, read-only a file the user may not write.
#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

uint8_t attributes_of(const char *name, const struct stat &st, int dfd) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode))
        a |= DIR_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        a |= DIR_ARCHIVE;
    else
        a |= DIR_SYSTEM;
    bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    if (name[0] == '.' && !dots) a |= DIR_HIDDEN;
    if (!S_ISDIR(st.st_mode) && faccessat(dfd, name, W_OK, AT_EACCESS) != 0) a |= DIR_READ_ONLY;
    return a;
}

}  // namespace

int dir_read(const char *dir, std::vector<dir_entry> &out) {
    DIR *d = opendir(dir);
    if (!d) return errno;
    int dfd = dirfd(d);
    while (dirent *e = readdir(d)) {
        struct stat st {};
        // A link shows what it points to; a dangling one, or one in a loop, shows as itself
        // (never followed further than the system's own limit).
        int loop = 0;
        if (fstatat(dfd, e->d_name, &st, 0) != 0) {
            loop = errno == ELOOP;
            if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        }
        dir_entry de;
        de.link_loop = loop;
        de.name = e->d_name;
        de.attributes = attributes_of(e->d_name, st, dfd);
        de.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        de.mtime = st.st_mtime;
        struct tm tm {};
        time_t t = st.st_mtime;
        localtime_r(&t, &tm);
        de.year = tm.tm_year + 1900;
        de.month = tm.tm_mon + 1;
        de.day = tm.tm_mday;
        de.hour = tm.tm_hour;
        de.minute = tm.tm_min;
        out.push_back(std::move(de));
    }
    closedir(d);
    return 0;
}

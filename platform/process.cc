// The process around the editor on Linux: environment, current directory, /proc/self/exe, file
// searches along directory lists, and the abnormal end.
#include "platform/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char *proc_getenv(const char *name) {
    return std::getenv(name);
}

int proc_cwd(char *out, int size, char *err, int errsize) {
    out[0] = '\0';
    if (!getcwd(out, size - 1)) {
        std::snprintf(err, errsize, "%s", std::strerror(errno));
        out[0] = '\0';
        return 0;
    }
    size_t n = std::strlen(out);
    if (n == 0 || out[n - 1] != '/') {
        out[n] = '/';
        out[n + 1] = '\0';
    }
    return 1;
}

int proc_self_path(char *out, int size) {
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) {
        out[0] = '\0';
        return 0;
    }
    out[n] = '\0';
    return 1;
}

int proc_readable(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return access(path, R_OK) == 0;
}

namespace {

int proc_try_dir(const std::string &dir, const char *name, char *out, int size) {
    std::string candidate = dir.empty() ? std::string(name) : dir;
    if (!dir.empty()) {
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
    }
    if (candidate.size() >= static_cast<size_t>(size) || !proc_readable(candidate.c_str()))
        return 0;
    std::memcpy(out, candidate.c_str(), candidate.size() + 1);
    return 1;
}

}  // namespace

int proc_search_dirs(const char *dirs, const char *name, int cwd_first, char *out, int size) {
    if (cwd_first && proc_try_dir(std::string(), name, out, size)) return 1;
    if (!dirs) return 0;
    std::string list(dirs);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (proc_try_dir(list.substr(start, end - start), name, out, size)) return 1;
        start = end + 1;
    }
    return 0;
}

void proc_abort(int status) {
    _exit(status);
}

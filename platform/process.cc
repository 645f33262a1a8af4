// The process around the editor on Linux: environment, current directory, /proc/self/exe, file
// searches along directory lists, and the abnormal end.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/semaphore.h"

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

namespace {

struct break_hold {
    int held = 0;
    struct sigaction old_int {
    }, old_quit{};
};
break_hold hold;  // the editor thread's

}  // namespace

void proc_hold_break_signals() {
    if (hold.held++) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &hold.old_int);
    sigaction(SIGQUIT, &ignore, &hold.old_quit);
}

void proc_release_break_signals() {
    if (hold.held == 0 || --hold.held) return;
    sigaction(SIGINT, &hold.old_int, nullptr);
    sigaction(SIGQUIT, &hold.old_quit, nullptr);
}

void proc_ignore_terminal_signals() {
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) signal(sig, SIG_IGN);
}

namespace {

// The child gets the signals' default actions and an empty mask whatever the editor set.
void spawn_attr_defaults(posix_spawnattr_t *attr) {
    posix_spawnattr_init(attr);
    sigset_t all, none;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(attr, &all);
    posix_spawnattr_setsigmask(attr, &none);
    posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

int wait_child(pid_t pid, int *status) {
    for (;;) {
        if (waitpid(pid, status, 0) == pid) return 1;
        if (errno != EINTR) return 0;
    }
}

struct spooler_child {
    int fd = -1;
    pid_t pid = -1;
    int said = -1;  // an anonymous file holding what the spooler wrote
};
spooler_child spooler;

}  // namespace

extern char **environ;

int proc_run_shell(const char *command, const char *banner, int *err) {
    const char *shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    // After the command the shell replaces itself with an interactive one of its own kind
    // ("$0" is the shell's path, passed as an argument and never part of the command text).
    std::string script = std::string(command ? command : "") + "\nexec \"$0\"";
    const char *interactive[] = {shell, nullptr};
    const char *with_command[] = {shell, "-c", script.c_str(), shell, nullptr};
    const char *const *argv = command && *command ? with_command : interactive;
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    std::string line = std::string(banner) + "\n";
    ssize_t wrote = write(tty >= 0 ? tty : 1, line.data(), line.size());
    (void)wrote;  // a banner that cannot be shown does not stop the shell
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (tty >= 0)
        for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&fa, tty, fd);
    posix_spawnattr_t attr;
    spawn_attr_defaults(&attr);
    pid_t pid;
    int e = posix_spawn(&pid, shell, &fa, &attr, const_cast<char *const *>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    if (tty >= 0) close(tty);
    int status = 0;
    if (e == 0) wait_child(pid, &status);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (err) *err = e;
    return e == 0 ? 1 : 0;
}

int proc_spooler_open(uint32_t *fd) {
    const char *path = std::getenv("PATH");
    char found[4096];
    if (!path || !(proc_search_dirs(path, "lp", 0, found, sizeof found) ||
                   proc_search_dirs(path, "lpr", 0, found, sizeof found)))
        return ENOENT;
    // A spooler that ends early must give a write error, not end the editor.
    signal(SIGPIPE, SIG_IGN);
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return errno;
    // What the spooler says (its job number, its complaint) must not land on the editor's
    // screen: it goes to a file of its own, read when the spooler has ended. A file rather than
    // a pipe, so a talkative spooler cannot block while the editor still writes to it.
    int said = memfd_create("tov-spooler", MFD_CLOEXEC);
    if (said < 0) said = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[0], 0);
    if (said >= 0) {
        posix_spawn_file_actions_adddup2(&fa, said, 1);
        posix_spawn_file_actions_adddup2(&fa, said, 2);
    }
    posix_spawnattr_t attr;
    spawn_attr_defaults(&attr);
    const char *argv[] = {found, nullptr};
    pid_t pid;
    int e = posix_spawn(&pid, found, &fa, &attr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(p[0]);
    if (e) {
        close(p[1]);
        if (said >= 0) close(said);
        return e;
    }
    spooler.fd = p[1];
    spooler.pid = pid;
    spooler.said = said;
    *fd = static_cast<uint32_t>(p[1]);
    return 0;
}

namespace {

constexpr long SPOOLER_STEP_MS = 50, SPOOLER_TERM_GRACE_MS = 500;

// The C library's header for these calls lacks C++ linkage here: the system calls themselves.
void signal_handle(int handle, int sig) {
    syscall(SYS_pidfd_send_signal, handle, sig, nullptr, 0);
}

// The processes the spooler started and theirs in turn, as handles that cannot come to mean
// another process once one has ended (at most a few dozen: a spooler starts a filter or two).
void spooler_offspring(pid_t pid, std::vector<int> *handles) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", pid, pid);
    FILE *f = std::fopen(path, "r");
    if (!f) return;
    std::vector<pid_t> children;
    long child;
    while (children.size() < 64 && std::fscanf(f, "%ld", &child) == 1)
        children.push_back(static_cast<pid_t>(child));
    std::fclose(f);
    for (pid_t c : children) {
        int h = static_cast<int>(syscall(SYS_pidfd_open, c, 0));
        if (h < 0) continue;
        handles->push_back(h);
        if (handles->size() < 64) spooler_offspring(c, handles);
    }
}

// Ends the spooler and what it started (a polite request, then a kill after a grace period)
// and reaps the spooler. Its offspring stay in the editor's process group and are found
// through /proc: a group of their own would stop a spooler that touches the terminal.
void spooler_end() {
    pid_t pid = spooler.pid;
    std::vector<int> offspring;
    spooler_offspring(pid, &offspring);
    kill(pid, SIGTERM);
    for (int h : offspring) signal_handle(h, SIGTERM);
    int status = 0;
    long waited = 0;
    pid_t r = 0;
    while ((r = waitpid(pid, &status, WNOHANG)) == 0 && waited < SPOOLER_TERM_GRACE_MS) {
        sys_sleep(SPOOLER_STEP_MS);
        waited += SPOOLER_STEP_MS;
    }
    if (r == 0) {
        kill(pid, SIGKILL);
        wait_child(pid, &status);
    }
    for (int h : offspring) {
        signal_handle(h, SIGKILL);
        close(h);
    }
    if (spooler.said >= 0) close(spooler.said);
    spooler = spooler_child{};
}

}  // namespace

void proc_spooler_stop(uint32_t fd) {
    close(static_cast<int>(fd));
    if (spooler.fd == static_cast<int>(fd)) spooler_end();
}

int proc_spooler_close(uint32_t fd, char *said, int size, int (*stalled)(long waited_ms)) {
    if (said && size > 0) said[0] = '\0';
    close(static_cast<int>(fd));
    if (spooler.fd != static_cast<int>(fd)) return 0;
    int status = 0;
    int ok = 0;
    if (stalled) {
        uint32_t start = sys_millis();
        for (;;) {
            pid_t r = waitpid(spooler.pid, &status, WNOHANG);
            if (r == spooler.pid) {
                ok = 1;
                break;
            }
            if (r < 0 && errno != EINTR) break;
            if (r == 0 && stalled(static_cast<long>(sys_millis() - start))) {
                spooler_end();
                return ECANCELED;
            }
            if (r == 0) sys_sleep(SPOOLER_STEP_MS);
        }
    } else {
        ok = wait_child(spooler.pid, &status);
    }
    if (spooler.said >= 0 && said && size > 1) {
        // The first line with something on it, control characters made blanks.
        char buf[512];
        ssize_t n = pread(spooler.said, buf, sizeof buf - 1, 0);
        buf[n > 0 ? n : 0] = '\0';
        const char *line = buf;
        while (*line == '\n' || *line == '\r' || *line == ' ') ++line;
        int i = 0;
        for (; line[i] && line[i] != '\n' && i < size - 1; ++i)
            said[i] = static_cast<unsigned char>(line[i]) < 0x20 ? ' ' : line[i];
        said[i] = '\0';
    }
    if (spooler.said >= 0) close(spooler.said);
    spooler = spooler_child{};
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EIO;
}

uint64_t proc_physical_memory() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

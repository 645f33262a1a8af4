// What the end-to-end cases of the program's ways out share: sanitizer reports sent to files in
// the test's folder (so a report is found, not lost on the terminal), the terminal's modes read
// from the harness's side, and a typist that sends keys without pause from a thread of its own.
#pragma once
#include <dirent.h>
#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

// The environment for a run whose sanitizer reports (if the build has sanitizers) go to files
// named san-report.* in `dir`, kept with the settings the suite runs under.
inline std::map<std::string, std::string> sanitizer_env(const std::string &dir) {
    std::map<std::string, std::string> env;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char *was = std::getenv(name);
        std::string value = was ? std::string(was) + ":" : std::string();
        env[name] = value + "log_path=" + dir + "/san-report";
    }
    return env;
}

// Every sanitizer report written in `dir`, one after another; empty when there is none.
inline std::string sanitizer_reports(const std::string &dir) {
    std::string all;
    DIR *d = opendir(dir.c_str());
    if (!d) return all;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.rfind("san-report", 0) != 0) continue;
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        all += "== " + name + "\n" + ss.str();
    }
    closedir(d);
    return all;
}

// The terminal's modes as the editor needs them while it runs: no echo, no line editing, no
// signals from keys, Enter as typed.
inline bool modes_raw(int master_fd, std::string *why) {
    termios t{};
    if (tcgetattr(master_fd, &t) != 0) {
        *why = "tcgetattr failed";
        return false;
    }
    *why = "";
    if (t.c_lflag & ECHO) *why += " ECHO";
    if (t.c_lflag & ICANON) *why += " ICANON";
    if (t.c_lflag & ISIG) *why += " ISIG";
    if (t.c_iflag & ICRNL) *why += " ICRNL";
    if (t.c_iflag & IXON) *why += " IXON";
    return why->empty();
}

// Writes `bytes` to the terminal again and again, without pause, until stopped: a user who
// keeps typing while the editor ends. A full terminal buffer is waited out a millisecond at a
// time; a terminal that has gone stops it.
class typist {
  public:
    typist(int master_fd, std::string bytes) : fd_(master_fd), bytes_(std::move(bytes)) {
        thread_ = std::thread([this] { run(); });
    }
    ~typist() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long sent() const { return sent_; }

  private:
    void run() {
        while (!done_) {
            ssize_t n = write(fd_, bytes_.data(), bytes_.size());
            if (n > 0) {
                sent_ += n;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            } else {
                usleep(1000);
            }
        }
    }
    int fd_;
    std::string bytes_;
    std::atomic<bool> done_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

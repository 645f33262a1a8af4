// Drives the real tov binary in a pseudo-terminal and follows its screen with libvterm, the way
// a user's terminal would. Keys are given by name ("<F7>", "<C-Left>", "Hello<Enter>") and turned
// into the bytes an xterm sends, from our own table, so a decoder fault cannot cancel itself out.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct cell_info {
    std::string text;  // the cell's character as UTF-8, " " for an empty cell, "" for the
                       // second column of a wide character
    int width = 1;     // columns the character takes: 2 for a wide one, 0 for its second column
    int fg = -1;       // palette index, -1 for the default colour
    int bg = -1;
    bool bold = false, reverse = false;
};

class pty_session {
  public:
    pty_session(int rows = 25, int cols = 80);
    ~pty_session();

    // Starts tov with these arguments in directory `dir` (empty: the current one). `env` entries
    // are added to a small clean environment (TERM=xterm-256color, a temporary HOME, LANG UTF-8).
    // Standard output of the child goes to a pipe that stdout_text() reads, not to the terminal.
    bool start(const std::vector<std::string> &args, const std::string &dir = "",
               const std::map<std::string, std::string> &env = {});

    // Sends keys by name; see key_bytes.
    void send(const std::string &keys);
    void send_raw(const std::string &bytes);
    // Reads the terminal for up to `ms` milliseconds (returns early when the child exits).
    void pump(int ms);
    // Waits until `text` shows anywhere on the screen.
    bool wait_for(const std::string &text, int timeout_ms = 5000);
    // Waits until the screen has not changed for `quiet_ms`.
    void settle(int quiet_ms = 100, int timeout_ms = 3000);
    // Waits for the child to end; answers its exit status, or -1 on time-out (the child is
    // killed), or 128+signal when a signal ended it.
    int wait_exit(int timeout_ms = 5000);
    // Whether the child has ended (its status is then kept for wait_exit); never waits.
    bool exited() { return reap(WNOHANG); }
    void resize(int rows, int cols);

    std::string row(int r) const;     // the row's text, trailing blanks removed
    std::string screen_text() const;  // every row, one per line
    cell_info cell(int r, int c) const;
    int find_row(const std::string &text) const;  // first row holding text, -1 if none
    bool alt_screen() const { return alt_screen_; }
    bool cursor_visible() const { return cursor_visible_; }
    const std::string &raw_output() const { return raw_; }  // every byte the child wrote
    std::string stdout_text();                              // what the child wrote to stdout
    pid_t pid() const { return pid_; }
    // The terminal's modes now equal those before the child started (call after it ended).
    bool modes_restored() const;
    int master_fd() const { return master_; }
    // What went wrong, for test failure messages: the screen and the last keys sent.
    std::string describe() const;

    static std::string key_bytes(const std::string &keys);

    bool alt_screen_ = false;
    bool cursor_visible_ = true;

    // The program start() runs; empty: the tov of this build.
    std::string binary;
    // When set, the child's standard input is a pipe that carries this text and then ends.
    bool stdin_piped = false;
    std::string stdin_text;

  private:
    int rows_, cols_;
    int master_ = -1;
    int out_pipe_ = -1;
    pid_t pid_ = -1;
    int exit_status_ = -2;
    VTerm *vt_ = nullptr;
    VTermScreen *screen_ = nullptr;
    std::string raw_;
    std::string stdout_;
    std::string last_keys_;
    std::string state_dir_;  // XDG_STATE_HOME of the runs of this session when none was given
    struct termios before_ = {};
    bool reap(int flags);
};

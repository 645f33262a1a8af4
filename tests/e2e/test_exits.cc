// The program's ways out while the user keeps typing: the quit, a request to end from outside
// (TERM, HUP, QUIT: rescue, one line, 128 + the signal, no key waited for), Control-Break's trap
// window, and a request to end while a dialog is open. Each ends in time, with the terminal as it
// was, the changes rescued, and no sanitizer report when the build has sanitizers.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/exit_checks.h"
#include "tests/e2e/pty_session.h"

namespace {

class ExitE2E : public e2e_dir_test {
  protected:
    void start(pty_session &s) {
        write("a.txt", "old\n");
        auto env = sanitizer_env(dir);
        env["SHELL"] = "/bin/sh";
        ASSERT_TRUE(s.start({"a.txt"}, dir, env));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
        s.send("x");
        ASSERT_TRUE(s.wait_for("xold")) << s.describe();
    }
};

// Typed and taken back at once, so the text stays short, and no box of the way out takes these
// keys for its answer.
const char TYPED_WITHOUT_PAUSE[] = "12\x7f\x7f";

struct way_out {
    const char *name;
    const char *before;  // keys sent first (a dialog opened), may be empty
    int signo;           // sent to the editor; 0: the quit by keys
    int status;          // the exit status
    const char *line;    // the one line on standard output (signals), with DIR for the folder
};

TEST_F(ExitE2E, EveryWayOutEndsCleanWhileKeysKeepArriving) {
    const way_out ways[] = {
        {"Alt-X, No", "", 0, 0, ""},
        {"TERM", "", SIGTERM, 143,
         "tov: ended by SIGTERM; unsaved changes written to DIR/a.txt.save\n"},
        {"HUP", "", SIGHUP, 129,
         "tov: ended by SIGHUP; unsaved changes written to DIR/a.txt.save\n"},
        {"QUIT", "", SIGQUIT, 131,
         "tov: ended by SIGQUIT; unsaved changes written to DIR/a.txt.save\n"},
        {"TERM inside the ASCII chart", "<A-a>", SIGTERM, 143,
         "tov: ended by SIGTERM; unsaved changes written to DIR/a.txt.save\n"},
        {"HUP inside the File menu", "<F3>", SIGHUP, 129,
         "tov: ended by SIGHUP; unsaved changes written to DIR/a.txt.save\n"},
        {"INT: the trap window, ended by a typed key", "", SIGINT, 1, nullptr},
    };
    for (const way_out &w : ways) {
        SCOPED_TRACE(w.name);
        unlink((dir + "/a.txt.save").c_str());
        pty_session s;
        start(s);
        if (*w.before) {
            s.send(w.before);
            s.settle();
        }
        typist keys(s.master_fd(), TYPED_WITHOUT_PAUSE);
        s.pump(200);
        if (w.signo) {
            kill(s.pid(), w.signo);
        } else {
            s.send("<A-x>");
            ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
            s.send("n");
        }
        int status = s.wait_exit(10000);
        keys.stop();
        EXPECT_EQ(w.status, status) << s.describe();
        EXPECT_EQ("", sanitizer_reports(dir));
        EXPECT_FALSE(s.alt_screen());
        EXPECT_TRUE(s.modes_restored());
        EXPECT_EQ("old\n", read("a.txt")) << "the file itself is never written on the way out";
        // The rescue holds the text as it was when the signal came, keys typed until then
        // included.
        if (w.signo) {
            std::string saved = read("a.txt.save");
            EXPECT_TRUE(saved.size() >= 4 && saved.substr(saved.size() - 4) == "old\n") << saved;
        }
        std::string out = s.stdout_text();
        if (w.line) {
            std::string want = w.line;
            if (size_t at = want.find("DIR"); at != std::string::npos) want.replace(at, 3, dir);
            EXPECT_EQ(want, out) << "one line, and no crash report";
        } else if (w.signo) {
            EXPECT_NE(std::string::npos, out.find(" application trapped   20")) << out;
        }
        EXPECT_EQ(std::string::npos, s.raw_output().find("Dos")) << "no other system's words";
    }
}

// A request to end never waits for a key: without one the program is gone in time, and no
// trap window ever showed.
TEST_F(ExitE2E, TermEndsAtOnceWithoutAKey) {
    pty_session s;
    start(s);
    s.settle();
    kill(s.pid(), SIGTERM);
    EXPECT_EQ(143, s.wait_exit(3000)) << s.describe();
    EXPECT_EQ(std::string::npos, s.raw_output().find("Press Any Key")) << s.describe();
    EXPECT_EQ("xold\n", read("a.txt.save"));
}

}  // namespace

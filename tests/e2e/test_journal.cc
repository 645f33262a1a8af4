// The journal of unsaved work through the real binary: typed text reaches the journal within two
// seconds, survives kill -9 and comes back with R (a named file, an unnamed sheet, a 20 MB file
// edited at both ends byte for byte); the question says when the file changed on disk since; a
// second tov on the same file is warned and read-only refuses saving; a stale lock is taken
// over; damaged, foreign and linked journals are reported by name and left alone; save, close
// and quit leave nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace fs = std::filesystem;

namespace {

// Fixture that points the editor's state folder into the test directory, so each test's journals
// and locks sit apart from the user's and from other tests. Its helpers read that folder, wait on
// it and end a running editor the hard way.
class JournalE2E : public e2e_dir_test {
  protected:
    // state() is dir + "/state" and folder() is state() + "/tov"; files() looks for journals
    // (.tovj) and locks (.lock) in the second.
    std::string state() { return dir + "/state"; }
    std::string folder() { return state() + "/tov"; }
    // Passed to every start, so the editor's journal folder becomes folder(); nothing else in the
    // environment is changed here.
    std::map<std::string, std::string> env() { return {{"XDG_STATE_HOME", state()}}; }

    // Reads the whole file as raw bytes; a path that cannot be opened yields an empty string.
    static std::string read_file(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The folder's files ending in `suffix`, full names.
    std::vector<std::string> files(const std::string &suffix) {
        std::vector<std::string> out;
        std::error_code ec;
        // The error_code overload gives no entries instead of throwing while the folder does not
        // exist yet, so files() returns an empty list before the editor has created it.
        for (const auto &e : fs::directory_iterator(folder(), ec)) {
            std::string n = e.path().string();
            // Matches by comparing the name's tail: with suffix ".tovj", a name ending "x.tovj"
            // has its last 5 characters compared.
            if (n.size() >= suffix.size() &&
                n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(n);
        }
        return out;
    }
    // Waits up to `ms` for a journal to appear: its name, or "".
    std::string journal_within(pty_session &s, int ms) {
        // Polls the folder until a steady-clock deadline, pumping the session for 20 ms between
        // looks so the editor's output keeps being read. If several journals exist, the first in
        // directory order is returned.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            auto j = files(".tovj");
            if (!j.empty()) return j[0];
            s.pump(20);
        }
        return "";
    }
    // Waits up to 20 s for the status line, so keys sent afterwards reach an editor that is ready
    // for them.
    void start(pty_session &s, const std::vector<std::string> &args) {
        ASSERT_TRUE(s.start(args, dir, env()));
        ASSERT_TRUE(s.wait_for("ESC=menus F1=Help", 20000)) << s.describe();
    }
    // SIGKILL gives the editor no chance to tidy up, so its journal and lock stay behind as after
    // a crash; wait_exit then collects the process.
    void kill_hard(pty_session &s) {
        kill(s.pid(), SIGKILL);
        s.wait_exit(5000);
    }
    // Types `keys` into a new tov on `args`, waits until the journal holds them, kills the tov.
    std::string typed_then_killed(const std::vector<std::string> &args, const std::string &keys,
                                  const std::string &shown) {
        // The keys must show on screen before the journal is awaited, so a journal found within 5
        // s can hold them. An empty result means none appeared, which callers assert against.
        pty_session s;
        start(s, args);
        s.send(keys);
        EXPECT_TRUE(s.wait_for(shown)) << s.describe();
        std::string j = journal_within(s, 5000);
        kill_hard(s);
        return j;
    }
    // Same reading as read_file, as a member.
    std::string file_bytes(const std::string &name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(JournalE2E, TypedTextSurvivesKillNineAndIsRecoveredWithR) {
    write("a.txt", "hello\nworld\n");
    {
        pty_session s;
        start(s, {"a.txt"});
        s.send("XYZ");
        ASSERT_TRUE(s.wait_for("XYZhello")) << s.describe();
        // Timing starts once the text is on screen, so the 2000 ms bound measures only the
        // journal's lag. The 4000 ms wait lets a late journal fail that bound instead of the
        // presence check.
        auto shown = std::chrono::steady_clock::now();
        std::string j = journal_within(s, 4000);
        auto took = std::chrono::steady_clock::now() - shown;
        ASSERT_NE("", j) << "no journal was written";
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
        struct stat st;
        ASSERT_EQ(0, stat(folder().c_str(), &st));
        // Masking with 0777 drops the file-type bits: the folder must be 0700 and the journal
        // 0600.
        EXPECT_EQ(0700u, st.st_mode & 0777);
        ASSERT_EQ(0, stat(j.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        // One open file, one lock.
        EXPECT_EQ(1u, files(".lock").size());
        kill_hard(s);
    }
    pty_session s;
    start(s, {"a.txt"});
    ASSERT_TRUE(s.wait_for("A journal holds unsaved changes")) << s.describe();
    EXPECT_LT(s.find_row("changed on disk"), 0) << s.describe();
    s.send("R");
    ASSERT_TRUE(s.wait_for("XYZhello")) << s.describe();
    // R puts the text into the buffer only; the file on disk is unchanged until a save.
    EXPECT_EQ("hello\nworld\n", read("a.txt")) << "recovered text is an unsaved change";
    s.send("<A-s>");
    EXPECT_EQ("XYZhello\nworld\n", read_when(s, "a.txt", "XYZhello\nworld\n"));
    // Polls up to 50 × 20 ms = 1 s for the journal to disappear after the save.
    for (int i = 0; i < 50 && !files(".tovj").empty(); i++) s.pump(20);
    EXPECT_TRUE(files(".tovj").empty()) << "saving removes the journal";
    s.send("<A-x>");
    EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
    EXPECT_TRUE(files(".tovj").empty());
    EXPECT_TRUE(files(".lock").empty()) << "a clean quit removes the lock";
}

TEST_F(JournalE2E, DifferenceIsShownBeforeChoosing) {
    // A small file's journal holds its text whole; a large one's names the file's lines it kept.
    std::string big;
    // Builds at least 3 << 19 = 1,572,864 bytes of text, for the large case.
    for (int i = 0; big.size() < (3u << 19); i++) big += "line " + std::to_string(i) + "\n";
    const struct {
        const char *name;
        std::string text;
        const char *before, *after;
    } cases[] = {
        {"small", "hello\nworld\nend\n", "-1: hello", "+1: XYZhello"},
        {"large", big, "-1: line 0", "+1: XYZline 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write("a.txt", c.text);
        // c.after + 4 skips the "+1: " prefix, leaving the line as the editor shows it, e.g.
        // "XYZhello".
        ASSERT_NE("", typed_then_killed({"a.txt"}, "XYZ", c.after + 4));
        pty_session s;
        start(s, {"a.txt"});
        ASSERT_TRUE(s.wait_for("A journal holds unsaved changes")) << s.describe();
        s.send("S");
        ASSERT_TRUE(s.wait_for(c.after)) << s.describe();
        EXPECT_GE(s.find_row(c.before), 0) << s.describe();
        EXPECT_LT(s.find_row("+2:"), 0) << "only the changed line is shown\n" << s.describe();
        s.send("<Esc>");
        // Esc from the difference returns to the same question, which still offers R.
        ASSERT_TRUE(s.wait_for("Show the difference")) << s.describe();
        s.send("R");
        ASSERT_TRUE(s.wait_for(c.after + 4)) << s.describe();
        EXPECT_EQ(c.text, read("a.txt")) << "showing changes nothing";
        s.send("<A-x>");
        ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
        s.send("n");
        s.wait_exit(5000);
        // Any journal left from this pass is removed, so the next case's question comes from its
        // own run only.
        for (const std::string &f : files(".tovj")) fs::remove(f);
    }
}

TEST_F(JournalE2E, UnnamedTextIsOfferedAtStartUpWithoutFiles) {
    ASSERT_NE("", typed_then_killed({}, "unsaved words", "unsaved words"));
    pty_session s;
    start(s, {});
    ASSERT_TRUE(s.wait_for("Recover unsaved text from ")) << s.describe();
    s.send("R");
    ASSERT_TRUE(s.wait_for("unsaved words")) << s.describe();
    // The recovered text has a journal of this run's; the old one is gone.
    s.pump(100);
    auto left = files(".tovj");
    ASSERT_EQ(1u, left.size());
    // The remaining journal's name holds "-<pid>-" of the running editor, showing it belongs to
    // this run and not to the killed one.
    EXPECT_NE(std::string::npos, left[0].find("-" + std::to_string(s.pid()) + "-"));
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
    EXPECT_TRUE(files(".tovj").empty()) << "quitting without saving lets the journal go";
}

// C-like lines of about 38 bytes: 20 MB of them.
std::string twenty_megabytes() {
    std::string out;
    char line[96];
    // Stops at the first line that takes the text past 20u << 20 = 20,971,520 bytes, about half a
    // million lines.
    for (int i = 0; out.size() < (20u << 20); i++) {
        std::snprintf(line, sizeof line, "    total += item_%d * weight;  // %d\n", i, i % 97);
        out += line;
    }
    return out;
}

TEST_F(JournalE2E, TwentyMegabyteFileEditedAtBothEndsComesBackByteForByte) {
    const std::string text = twenty_megabytes();
    write("big.c", text);
    std::string j;
    {
        pty_session s;
        start(s, {"big.c"});
        // FIRST goes at the start of the first line; Ctrl-PgDn and End reach the end of the text,
        // where LAST is typed.
        s.send("FIRST<C-PgDn><End>LAST");
        ASSERT_TRUE(s.wait_for("LAST", 10000)) << s.describe();
        j = journal_within(s, 5000);
        ASSERT_NE("", j);
        // On a slow machine a journal may have been written while the keys were still coming:
        // the kill waits for the one that holds both edits (changed lines are kept as text).
        auto holds_both = [&] {
            std::string bytes = file_bytes(j);
            return bytes.find("FIRST") != std::string::npos &&
                   bytes.find("LAST") != std::string::npos;
        };
        // Waits up to 500 × 20 ms = 10 s, re-reading the journal each time.
        for (int i = 0; i < 500 && !holds_both(); i++) s.pump(20);
        ASSERT_TRUE(holds_both()) << "the journal never held the last edit";
        // A few lines and the identity of the file, not a copy of 20 MB.
        EXPECT_LT(fs::file_size(j), 4096u);
        kill_hard(s);
    }
    pty_session s;
    start(s, {"big.c"});
    ASSERT_TRUE(s.wait_for("A journal holds unsaved changes", 20000)) << s.describe();
    s.send("R");
    ASSERT_TRUE(s.wait_for("FIRST", 10000)) << s.describe();
    s.send("<A-s>");
    std::string want = "FIRST" + text;
    // Inserting at want.size() appends. The text ends in '\n', so LAST lands on the empty last
    // line after the final line end.
    want.insert(want.size(), "LAST");  // the last line is the empty one after the last line end
    std::string got = read_when(s, "big.c", want);
    // Sizes are compared first for a readable failure; the contents are checked with == so 20 MB
    // is never printed.
    EXPECT_EQ(want.size(), got.size());
    EXPECT_TRUE(got == want) << "recovered text byte for byte";
    s.send("<A-x>");
    s.wait_exit(5000);
}

TEST_F(JournalE2E, ChangedOnDiskIsSaidAndOpenAsOnDiskKeepsTheJournalUntilDeleted) {
    write("a.txt", "one\n");
    std::string j = typed_then_killed({"a.txt"}, "new ", "new one");
    ASSERT_NE("", j);
    // Rewritten after the kill, so the file no longer matches what the journal recorded.
    write("a.txt", "one, edited elsewhere\n");
    {
        pty_session s;
        start(s, {"a.txt"});
        ASSERT_TRUE(s.wait_for("The file has changed on disk since.")) << s.describe();
        // O opens the file as it is now on disk; the journal must survive that.
        s.send("O");
        ASSERT_TRUE(s.wait_for("one, edited elsewhere")) << s.describe();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
        EXPECT_TRUE(fs::exists(j)) << "the journal is kept for later";
    }
    {
        // A small file's journal holds its whole text: it still recovers over the new file.
        pty_session s;
        start(s, {"a.txt"});
        ASSERT_TRUE(s.wait_for("The file has changed on disk since.")) << s.describe();
        s.send("<Esc>");  // neither: as on disk, the journal kept
        s.settle();
        s.send("<A-x>");
        s.wait_exit(5000);
        EXPECT_TRUE(fs::exists(j));
    }
    pty_session s;
    start(s, {"a.txt"});
    ASSERT_TRUE(s.wait_for("A journal holds unsaved changes")) << s.describe();
    // D deletes the journal; the file on disk keeps the text written elsewhere.
    s.send("D");
    s.settle();
    EXPECT_FALSE(fs::exists(j)) << "deleted on request";
    EXPECT_EQ("one, edited elsewhere\n", read("a.txt"));
    s.send("<A-x>");
    s.wait_exit(5000);
}

TEST_F(JournalE2E, SecondTovIsWarnedAndReadOnlyRefusesSaving) {
    write("a.txt", "shared\n");
    pty_session first;
    start(first, {"a.txt"});
    pty_session second;
    // Started directly, waiting for the warning naming the first editor's pid, not for the status
    // line.
    ASSERT_TRUE(second.start({"a.txt"}, dir, env()));
    ASSERT_TRUE(
        second.wait_for("a.txt is open in another tov (pid " + std::to_string(first.pid()) + ")"))
        << second.describe();
    EXPECT_GE(second.find_row("Read-only"), 0);
    EXPECT_GE(second.find_row("Open anyway"), 0);
    EXPECT_GE(second.find_row("Cancel"), 0);
    second.send("R");
    ASSERT_TRUE(second.wait_for("shared")) << second.describe();
    // Types a change, then tries to save it.
    second.send("x<A-s>");
    ASSERT_TRUE(second.wait_for("File is open read-only")) << second.describe();
    second.send("<Esc>");
    second.settle();
    EXPECT_EQ("shared\n", read("a.txt"));
    second.send("<A-x>");
    ASSERT_TRUE(second.wait_for("Save file?")) << second.describe();
    second.send("n");
    EXPECT_EQ(0, second.wait_exit(5000));
    // The first tov's lock is still there: the second never held it.
    auto locks = files(".lock");
    ASSERT_EQ(1u, locks.size());
    // The lock body holds the first editor's pid on a line of its own.
    EXPECT_NE(std::string::npos,
              file_bytes(locks[0]).find("\n" + std::to_string(first.pid()) + "\n"));
    first.send("<A-x>");
    EXPECT_EQ(0, first.wait_exit(5000));
    EXPECT_TRUE(files(".lock").empty());
}

TEST_F(JournalE2E, StaleLockOfAProcessGoneIsTakenOverSilently) {
    write("a.txt", "text\n");
    {
        // The lock's name comes from a real run; its pid is then made one that does not run.
        pty_session s;
        start(s, {"a.txt"});
        s.send("<A-x>");
        s.wait_exit(5000);
    }
    pty_session probe;
    start(probe, {"a.txt"});
    auto locks = files(".lock");
    ASSERT_EQ(1u, locks.size());
    std::string lock = file_bytes(locks[0]);
    kill_hard(probe);
    // Walks down from 4,000,000 in steps of 7919 (4000000, 3992081, ...) until kill(pid, 0) fails
    // with ESRCH, meaning no such process exists, stopping above 300.
    int dead = 0;
    for (int pid = 4000000; pid > 300 && !dead; pid -= 7919)
        if (kill(pid, 0) != 0 && errno == ESRCH) dead = pid;
    ASSERT_NE(0, dead);
    std::string fake = lock;
    // a..b spans the lock's second line, the pid, which is replaced by the dead pid.
    size_t a = fake.find('\n') + 1, b = fake.find('\n', a);
    fake.replace(a, b - a, std::to_string(dead));
    // The temporary stream writes the forged lock and closes at the end of this statement, before
    // the next editor starts.
    std::ofstream(locks[0], std::ios::binary | std::ios::trunc) << fake;
    pty_session s;
    start(s, {"a.txt"});
    s.settle();
    EXPECT_LT(s.find_row("open in another tov"), 0) << s.describe();
    // The new editor took the lock over and wrote its own pid into the same file.
    EXPECT_NE(std::string::npos, file_bytes(locks[0]).find("\n" + std::to_string(s.pid()) + "\n"));
    s.send("<A-x>");
    s.wait_exit(5000);
}

TEST_F(JournalE2E, DamagedForeignAndLinkedJournalsAreReportedAndLeftAlone) {
    write("a.txt", "kept\n");
    std::string j = typed_then_killed({"a.txt"}, "typed ", "typed kept");
    ASSERT_NE("", j);
    // good is the untouched journal: the source of each damaged copy and, copied to elsewhere, the
    // symlink's target.
    const std::string good = file_bytes(j);
    const std::string elsewhere = dir + "/good-journal";
    std::ofstream(elsewhere, std::ios::binary) << good;
    struct damage {
        const char *name;
        std::function<void()> make;
        const char *said;
    };
    std::vector<damage> cases = {
        {"cut short",
         [&] { std::ofstream(j, std::ios::binary) << good.substr(0, good.size() / 2); },
         "damaged or not ours"},
        {"random bytes",
         [&] {
             std::string junk(good.size(), '\0');
             // A fixed byte pattern (i * 131 + 7, cut to char), so every run damages the journal
             // the same way.
             for (size_t i = 0; i < junk.size(); i++) junk[i] = static_cast<char>(i * 131 + 7);
             std::ofstream(j, std::ios::binary) << junk;
         },
         "damaged or not ours"},
        {"a symbolic link", [&] { ASSERT_EQ(0, symlink(elsewhere.c_str(), j.c_str())); },
         "a symbolic link"},
    };
    // Giving a file to uid and gid 65534 needs root, so this case is added only when running as
    // root.
    if (geteuid() == 0)
        cases.push_back({"another user's",
                         [&] {
                             std::ofstream(j, std::ios::binary) << good;
                             ASSERT_EQ(0, chown(j.c_str(), 65534, 65534));
                         },
                         "another user's"});
    for (const damage &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's damage; a symlink cannot be created over an existing file.
        fs::remove(j);
        c.make();
        std::string before = fs::is_symlink(j) ? "link" : file_bytes(j);
        pty_session s;
        ASSERT_TRUE(s.start({"a.txt"}, dir, env()));
        ASSERT_TRUE(s.wait_for("A journal is damaged or not ours")) << s.describe();
        EXPECT_GE(s.find_row(c.said), 0) << s.describe();
        EXPECT_GE(s.find_row(".tovj"), 0) << "named" << s.describe();
        // Space dismisses the report and the file opens as on disk.
        s.send(" ");
        ASSERT_TRUE(s.wait_for("kept")) << s.describe();
        s.send("<A-x>");
        EXPECT_EQ(0, s.wait_exit(5000)) << s.describe();
        EXPECT_EQ("kept\n", read("a.txt"));
        EXPECT_EQ(before, fs::is_symlink(j) ? "link" : file_bytes(j)) << "left as it was";
        // The link's target is unchanged, so nothing was written through the link.
        EXPECT_EQ(good, file_bytes(elsewhere));
    }
}

TEST_F(JournalE2E, FolderThatIsALinkIsRefusedAndNothingWrittenThrough) {
    write("a.txt", "text\n");
    fs::create_directories(state());
    fs::create_directories(dir + "/target");
    // The journal folder itself is made a symlink into target.
    fs::create_directory_symlink(dir + "/target", folder());
    pty_session s;
    start(s, {"a.txt"});
    ASSERT_TRUE(s.wait_for("The journal folder cannot be used")) << s.describe();
    s.send(" ");
    s.send("x");
    // Pumps 2.5 s, longer than the two seconds allowed for a journal, so one would exist by now
    // had the editor used the linked folder.
    s.pump(2500);
    EXPECT_TRUE(fs::is_empty(dir + "/target"));
    s.send("<A-x>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    s.wait_exit(5000);
}

TEST_F(JournalE2E, ClosingAChangedViewWithoutSavingRemovesItsJournal) {
    write("a.txt", "text\n");
    write("b.txt", "other\n");
    pty_session s;
    start(s, {"b.txt", "a.txt"});
    s.send("abc");
    ASSERT_NE("", journal_within(s, 4000));
    s.send("<A-q>");
    ASSERT_TRUE(s.wait_for("Save file?")) << s.describe();
    s.send("n");
    // The journal and a.txt's lock both go with the view; b.txt keeps its lock. A loaded
    // machine may take a moment.
    auto locks_of = [&](const std::string &name) {
        int n = 0;
        for (const std::string &f : files(".lock")) {
            std::string body = read_file(f);
            n += body.size() >= name.size() &&
                 body.compare(body.size() - name.size(), name.size(), name) == 0;
        }
        return n;
    };
    // Waits up to 250 × 20 ms = 5 s for the journal and a.txt's lock to go.
    for (int i = 0; i < 250 && (!files(".tovj").empty() || locks_of("/a.txt") != 0); i++)
        s.pump(20);
    EXPECT_TRUE(files(".tovj").empty()) << s.describe();
    EXPECT_EQ(0, locks_of("/a.txt")) << s.describe();
    EXPECT_EQ(1, locks_of("/b.txt")) << "b.txt is still open\n" << s.describe();
    s.send("<A-x>");
    s.wait_exit(5000);
}

}  // namespace

// Nothing overwritten without a word and nothing run for a stranger, through the real binary with
// the bytes on disk checked after each step: Block Write and Options Save over existing files,
// printing that adds to its file, names that are patterns, a save the system refuses, and a
// tov.ini found in the current folder that may not choose a command or where things are written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/settings.h"
#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/pty_session.h"

namespace {

namespace fs = std::filesystem;

class TrustE2E : public e2e_dir_test {
  protected:
    pty_session s;
    // Starts tov in the scratch folder and waits until `ready` shows.
    void start(const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env = {},
               const std::string &ready = "ESC=menus F1=Help") {
        std::map<std::string, std::string> all{{"SHELL", "/bin/sh"}, {"PS1", "$ "}};
        all.insert(env.begin(), env.end());
        ASSERT_TRUE(s.start(args, dir, all));
        ASSERT_TRUE(s.wait_for(ready)) << s.describe();
        s.settle();
    }
    void quit_discarding() {
        s.send("<A-x>");
        s.settle();
        if (s.find_row("Save file?") >= 0) s.send("n");
        EXPECT_EQ(0, s.wait_exit()) << s.describe();
    }
    // The file's size once it is `want` (or time runs out); -1 while it does not exist.
    long size_when(pty_session &ps, const std::string &name, long want) {
        auto size = [&] {
            std::error_code ec;
            auto n = fs::file_size(dir + "/" + name, ec);
            return ec ? -1L : static_cast<long>(n);
        };
        for (int i = 0; i < 100 && size() != want; i++) ps.pump(30);
        return size();
    }
    bool exists(const std::string &name) const { return fs::exists(dir + "/" + name); }
    // A settings file that differs from the built-in values as `change` says.
    template <class F>
    void write_settings(const std::string &name, F change) {
        settings_reset();
        change(settings);
        uint8_t image[SETTINGS_IMAGE_SIZE];
        settings_encode(image);
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write("Tov_OS2_VERSION_2.15\n", 22);
        out.write(reinterpret_cast<const char *>(image), sizeof image);
        settings_reset();
    }
    // Block > Write of the active block to `name`, up to the question or the write.
    void block_write_to(const std::string &name) {
        s.send("<F7>w");
        ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
        s.send("<F2>" + name + "<Enter>");
    }
};

// Refusing in any way keeps the file byte for byte; A appends the block's lines, Y replaces the
// file; a Lines block ends with a line end like any text file.
TEST_F(TrustE2E, BlockWriteOverAnExistingFileAsksFirst) {
    write("a.txt", "one\ntwo\nthree\n");
    write("out.txt", "keep\n");
    start({"a.txt"});
    s.send("<F7>m");
    ASSERT_TRUE(s.wait_for("Columns")) << s.describe();
    s.send("l<Esc><F5><Down><Down><F6>");  // a Lines block of "one" and "two"
    s.settle();
    // Esc and N answer no; Enter and other keys are no answer, the question stays until Esc.
    const struct {
        const char *key;
        bool answers;
    } refusals[] = {{"<Esc>", true}, {"n", true}, {"<Enter>", false}, {"x", false}};
    for (const auto &r : refusals) {
        block_write_to("out.txt");
        ASSERT_TRUE(s.wait_for("File already exists.")) << s.describe();
        s.settle();
        s.send(r.key);
        s.settle();
        if (!r.answers) {
            EXPECT_GE(s.find_row("File already exists."), 0) << r.key << s.describe();
            s.send("<Esc>");
            s.settle();
        }
        EXPECT_LT(s.find_row("File already exists."), 0) << r.key << "\n" << s.describe();
        EXPECT_EQ(read("out.txt"), "keep\n") << r.key;
    }
    block_write_to("out.txt");
    ASSERT_TRUE(s.wait_for("File already exists.")) << s.describe();
    s.settle();
    s.send("a");
    EXPECT_EQ(read_when(s, "out.txt", "keep\none\ntwo\n"), "keep\none\ntwo\n");
    s.send("<Up><Up><F5><Down><Down><F6>");
    s.settle();
    block_write_to("out.txt");
    ASSERT_TRUE(s.wait_for("File already exists.")) << s.describe();
    s.settle();
    s.send("y");
    EXPECT_EQ(read_when(s, "out.txt", "one\ntwo\n"), "one\ntwo\n");
    // Appending to an empty file gives the block alone.
    write("empty.txt", "");
    s.send("<Up><Up><F5><Down><Down><F6>");
    s.settle();
    block_write_to("empty.txt");
    ASSERT_TRUE(s.wait_for("File already exists.")) << s.describe();
    s.settle();
    s.send("a");
    EXPECT_EQ(read_when(s, "empty.txt", "one\ntwo\n"), "one\ntwo\n");
    s.settle();
    // A new file is written without a question.
    s.send("<Up><Up><F5><Down><Down><F6>");
    s.settle();
    block_write_to("new.txt");
    EXPECT_EQ(read_when(s, "new.txt", "one\ntwo\n"), "one\ntwo\n");
    EXPECT_LT(s.find_row("File already exists."), 0) << s.describe();
    quit_discarding();
    EXPECT_EQ(read("a.txt"), "one\ntwo\nthree\n");
}

// Block Read puts in exactly the file's lines: no empty line for the file's final line end.
TEST_F(TrustE2E, BlockReadInsertsExactlyTheFilesLines) {
    write("in.txt", "R1\nR2\n");
    write("a.txt", "top\nbottom\n");
    start({"a.txt"});
    s.send("<Down><F7>r");
    ASSERT_TRUE(s.wait_for("*.TXT")) << s.describe();
    s.send("in.txt<Enter>");
    ASSERT_TRUE(s.wait_for("R2")) << s.describe();
    s.send("<A-s>");
    EXPECT_EQ(read_when(s, "a.txt", "top\nR1\nR2\nbottom\n"), "top\nR1\nR2\nbottom\n");
    quit_discarding();
}

// Options > Save over a file that is not a settings file asks, and only Y replaces it; over a
// settings file it writes at once.
TEST_F(TrustE2E, OptionsSaveOverAFileOfAnotherKindAsksFirst) {
    write("notes.txt", "my notes\n");
    start({});
    for (const char *refuse : {"<Esc>", "n"}) {
        s.send("<F4>s");
        ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
        s.send("<F2>notes.txt<Enter>");
        ASSERT_TRUE(s.wait_for("Destination file already exists;")) << s.describe();
        s.settle();
        s.send(refuse);
        s.settle();
        EXPECT_EQ(read("notes.txt"), "my notes\n") << refuse;
    }
    s.send("<F4>s");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("<F2>mine.ini<Enter>");
    ASSERT_EQ(size_when(s, "mine.ini", SETTINGS_FILE_SIZE), SETTINGS_FILE_SIZE) << s.describe();
    // Over its own kind: no question.
    fs::last_write_time(dir + "/mine.ini",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto before = fs::last_write_time(dir + "/mine.ini");
    s.send("<F4>s");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("<F2>mine.ini<Enter>");
    for (int i = 0; i < 100 && fs::last_write_time(dir + "/mine.ini") == before; i++) s.pump(30);
    EXPECT_NE(fs::last_write_time(dir + "/mine.ini"), before);
    EXPECT_LT(s.find_row("already exists"), 0) << s.describe();
    s.send("<F4>s");
    ASSERT_TRUE(s.wait_for("Save:")) << s.describe();
    s.send("<F2>notes.txt<Enter>");
    ASSERT_TRUE(s.wait_for("Destination file already exists;")) << s.describe();
    s.settle();
    s.send("y");
    EXPECT_EQ(size_when(s, "notes.txt", SETTINGS_FILE_SIZE), SETTINGS_FILE_SIZE);
    quit_discarding();
}

// Every print command adds to the printer file; Print file no longer cuts what was there.
TEST_F(TrustE2E, PrintFileAddsToThePrinterFile) {
    write("f.txt", "text\n");
    write("out.prn", "earlier job\n");
    write_settings("mine.ini", [&](settings_block &b) {
        std::snprintf(b.printer_file, sizeof b.printer_file, "%s/out.prn", dir.c_str());
    });
    start({"-Gmine.ini", "f.txt"});
    s.send("<F2>p");
    EXPECT_EQ(read_when(s, "out.prn", "earlier job\ntext\n"), "earlier job\ntext\n");
    s.settle();
    s.send("<F2>p");
    EXPECT_EQ(read_when(s, "out.prn", "earlier job\ntext\ntext\n"), "earlier job\ntext\ntext\n");
    quit_discarding();
}

// A slow spooler: the status line says what the editor waits for, then what the spooler said.
TEST_F(TrustE2E, ASlowPrintShowsThatItRunsThenItsResult) {
    write("f.txt", "text\n");
    fs::create_directories(dir + "/bin");
    write("bin/lp", "#!/bin/sh\ncat > /dev/null\nsleep 2\necho request id is slow-1\n");
    fs::permissions(dir + "/bin/lp", fs::perms::owner_all);
    start({"f.txt"}, {{"PATH", dir + "/bin:/usr/bin:/bin"}});
    s.send("<F2>p");
    ASSERT_TRUE(s.wait_for("Printing to PRN (lp or lpr) ...")) << s.describe();
    ASSERT_TRUE(s.wait_for("request id is slow-1")) << s.describe();
    quit_discarding();
}

// A spooler that never reads: the print waits, says how to stop, and Esc or Ctrl-C stops it.
// The spooler and what it started are gone, the editor takes keys again and quits.
TEST_F(TrustE2E, APrintThatHangsIsStoppedByEscOrCtrlC) {
    std::string line(63, 'p');
    std::string text;
    while (text.size() < 200 * 1024) text += line + "\n";  // well over a pipe's buffer
    write("f.txt", text);
    fs::create_directories(dir + "/bin");
    // The shell waits for a child of its own: ending the spooler alone would leave that one.
    write("bin/lp", "#!/bin/sh\necho $$ > " + dir + "/lp.pid\nsleep 617\n");
    fs::permissions(dir + "/bin/lp", fs::perms::owner_all);
    start({"f.txt"}, {{"PATH", dir + "/bin:/usr/bin:/bin"}});
    auto sleeper_alive = [] {
        for (const auto &e : fs::directory_iterator("/proc")) {
            std::ifstream in(e.path() / "cmdline");
            std::string cmd((std::istreambuf_iterator<char>(in)), {});
            if (cmd.find("sleep") != std::string::npos && cmd.find("617") != std::string::npos)
                return true;
        }
        return false;
    };
    for (const char *stop : {"<Esc>", "\x03"}) {
        fs::remove(dir + "/lp.pid");
        s.send("<F2>p");
        ASSERT_TRUE(s.wait_for("Printing to PRN (lp or lpr) ... Esc stops")) << s.describe();
        std::string pid;
        for (int i = 0; i < 200 && pid.empty(); i++) {
            s.pump(20);
            pid = read("lp.pid");
        }
        ASSERT_FALSE(pid.empty());
        ASSERT_TRUE(sleeper_alive()) << stop;
        s.pump(500);  // the editor is stuck on the full pipe by now
        if (std::string(stop) == "<Esc>")
            s.send(stop);
        else
            s.send_raw(stop);
        ASSERT_TRUE(s.wait_for("Printing stopped", 3000)) << stop << s.describe();
        EXPECT_NE(0, kill(std::stoi(pid), 0)) << "the spooler is still there";
        for (int i = 0; i < 100 && sleeper_alive(); i++) s.pump(20);
        EXPECT_FALSE(sleeper_alive()) << "what the spooler started is still there";
        EXPECT_LT(s.find_row("Error"), 0) << s.describe();
    }
    s.send("Q");
    ASSERT_TRUE(s.wait_for("Qppp")) << s.describe();
    quit_discarding();
}

// A 0-byte file picked from the list names the view; a save writes that file and no file named
// by the pattern is ever made.
TEST_F(TrustE2E, AnEmptyFilePickedFromTheListIsTheFileSaved) {
    write("empty.txt", "");
    start({});
    s.send("<F3>l");
    ASSERT_TRUE(s.wait_for("Load:")) << s.describe();
    s.send("<Enter>");
    ASSERT_TRUE(s.wait_for("empty.txt")) << s.describe();
    s.send("<Enter>");
    ASSERT_TRUE(s.wait_for("/empty.txt")) << s.describe();
    s.send("x<A-s>");
    EXPECT_EQ(read_when(s, "empty.txt", "x"), "x");
    EXPECT_FALSE(exists("*.*"));
    // A block written to a pattern: refused with a message, nothing made.
    block_write_to("b*.txt");
    ASSERT_TRUE(s.wait_for("A file name cannot hold * or ?")) << s.describe();
    s.settle();
    s.send("<Esc>");
    s.settle();
    EXPECT_FALSE(exists("b*.txt"));
    EXPECT_EQ(read("empty.txt"), "x");
    quit_discarding();
}

// A file the user may not write: one box naming it and the reason, the file as it was, and no
// temporary or rescue file left anywhere. Runs tov as the unprivileged user "nobody".
TEST_F(TrustE2E, ASaveTheSystemRefusesSaysSoOnceAndLeavesNothing) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run tov as another user";
    chmod(dir.c_str(), 0755);  // nobody may read the folder, not write it
    write("a.txt", "old\n");
    s.binary = "/usr/bin/setpriv";
    start({"--reuid=65534", "--regid=65534", "--clear-groups", TOV_BINARY, "a.txt"});
    std::string pid = std::to_string(s.pid());
    s.send("X");
    ASSERT_TRUE(s.wait_for("Xold")) << s.describe();
    for (int attempt = 0; attempt < 2; attempt++) {
        s.send("<A-s>");
        ASSERT_TRUE(s.wait_for("Permission denied")) << s.describe();
        EXPECT_GE(s.find_row(dir + "/a.txt"), 0) << s.describe();
        EXPECT_LT(s.find_row("could not be put back"), 0) << s.describe();
        s.send("<Esc>");
        s.settle();
        EXPECT_LT(s.find_row("Permission denied"), 0) << s.describe();
        EXPECT_LT(s.find_row("Could not open output file"), 0) << "one box\n" << s.describe();
        EXPECT_LT(s.find_row("could not be put back"), 0) << s.describe();
    }
    EXPECT_EQ(read("a.txt"), "old\n");
    for (const std::string &where : {dir, std::string("/tmp")})
        for (const auto &e : fs::directory_iterator(where))
            EXPECT_NE(e.path().filename().string().rfind(".tov-" + pid + "-", 0), 0u) << e.path();
    quit_discarding();
}

// A settings folder the user may not read (a ~/.config made by root, say) is named once the
// editor is up, and the editor goes on; it used to end at once, before any box could be
// answered. Runs tov as the unprivileged user "nobody".
TEST_F(TrustE2E, AnUnreadableSettingsFolderIsReportedAndPassedOver) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run tov as another user";
    chmod(dir.c_str(), 0755);
    write("a.txt", "old\n");
    fs::create_directories(dir + "/home/.config/tov");
    chmod((dir + "/home").c_str(), 0755);
    chmod((dir + "/home/.config").c_str(), 0700);
    s.binary = "/usr/bin/setpriv";
    start({"--reuid=65534", "--regid=65534", "--clear-groups", TOV_BINARY, "a.txt"},
          {{"HOME", dir + "/home"}}, "Unable to load settings");
    EXPECT_GE(s.find_row(dir + "/home/.config/tov/tov.ini"), 0) << s.describe();
    s.send(" ");
    ASSERT_TRUE(s.wait_for("old")) << s.describe();
    quit_discarding();
}

// A tov.ini in the current folder (a cloned project) may not choose the command Shift-F3 runs,
// the printer file or the backup names: the user is told, Shift-F3 shows what it runs, and the
// planted command never runs. The same file named with -G is the user's choice and is taken.
TEST_F(TrustE2E, ASettingsFileFoundInTheFolderCannotRunACommand) {
    write("f.txt", "text\n");
    write_settings("tov.ini", [](settings_block &b) {
        std::snprintf(b.shell_command, sizeof b.shell_command, "touch PLANTED");
        std::snprintf(b.printer_file, sizeof b.printer_file, "planted.prn");
        std::snprintf(b.backup_spec, sizeof b.backup_spec, "/tmp/*.planted");
    });
    start({"f.txt"}, {}, "Not taken from tov.ini: shell command, printer file, backup file spec");
    s.send("<S-F3>");
    ASSERT_TRUE(s.wait_for(">> tov runs: make 2>&1 | tee LOG.TXT")) << s.describe();
    s.settle();
    s.send("exit\r");
    ASSERT_TRUE(s.wait_for("ESC=menus F1=Help")) << s.describe();
    s.settle();
    EXPECT_FALSE(exists("PLANTED")) << "the planted command ran";
    quit_discarding();

    pty_session chosen;
    ASSERT_TRUE(chosen.start({"-Gtov.ini", "f.txt"}, dir, {{"SHELL", "/bin/sh"}, {"PS1", "$ "}}));
    ASSERT_TRUE(chosen.wait_for("ESC=menus F1=Help")) << chosen.describe();
    chosen.settle();
    EXPECT_LT(chosen.find_row("not taken"), 0) << chosen.describe();
    chosen.send("<S-F3>");
    ASSERT_TRUE(chosen.wait_for(">> tov runs: touch PLANTED")) << chosen.describe();
    chosen.settle();
    chosen.send("exit\r");
    ASSERT_TRUE(chosen.wait_for("ESC=menus F1=Help")) << chosen.describe();
    EXPECT_TRUE(exists("PLANTED")) << "a settings file the user named is taken whole";
    chosen.send("<A-x>");
    chosen.settle();
    if (chosen.find_row("Save file?") >= 0) chosen.send("n");
    EXPECT_EQ(0, chosen.wait_exit()) << chosen.describe();
}

// A settings file named on the command line that cannot be read is named with the reason, and
// the editor goes on with its built-in values.
TEST_F(TrustE2E, AMissingSettingsFileIsNamedWithTheReason) {
    start({"-Gnope.ini"}, {}, "Unable to load settings");
    EXPECT_GE(s.find_row("nope.ini: No such file or directory"), 0) << s.describe();
    s.send("<Esc>");  // a notice that only goes on takes Esc too
    s.settle();
    EXPECT_LT(s.find_row("Unable to load settings"), 0) << s.describe();
    EXPECT_GE(s.find_row("ESC=menus F1=Help"), 0) << s.describe();
    quit_discarding();
}

}  // namespace

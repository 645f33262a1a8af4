// The journal's writer thread: a newer journal of a file replaces one not yet written, every
// job handed over reaches the disk before the thread ends, and a journal removed while its
// write is in flight stays removed. Also the exclusive creation that file locks are taken with.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "files/journal_internal.h"
#include "platform/state_file.h"

namespace {

class JournalWriter : public file_test {
  protected:
    void TearDown() override {
        journal_writer_stop();
        file_test::TearDown();
    }
    // A job whose journal holds `text` as one line repeated `lines` times.
    journal_job job_of(const char *name, const std::string &text, uint32_t lines = 1) {
        journal_job j;
        j.name = path(name);
        j.head.pid = 7;
        j.head.host = "host";
        j.head.user = "user";
        journal_run r;
        r.count = lines;
        for (uint32_t n = 0; n < lines; n++) {
            r.text += text;
            r.lens.push_back(static_cast<uint16_t>(text.size()));
        }
        j.runs.push_back(std::move(r));
        return j;
    }
    // The text of the first line of the journal `name`, "" when it is missing or unreadable.
    std::string first_line(const char *name) {
        std::string bytes;
        if (pstate_read(path(name).c_str(), &bytes, JOURNAL_READ_MAX)) return "";
        journal_head h;
        std::vector<journal_run> runs;
        if (!jtext_decode(bytes, &h, &runs)) return "";
        return runs[0].text.substr(0, runs[0].lens[0]);
    }
};

TEST_F(JournalWriter, NewestJobOfAFileWinsAndEveryFileIsWritten) {
    for (int i = 0; i < 50; i++) {
        journal_writer_submit(job_of("a.tovj", "a version " + std::to_string(i)));
        journal_writer_submit(job_of("b.tovj", "b version " + std::to_string(i)));
    }
    journal_writer_wait();
    EXPECT_EQ("a version 49", first_line("a.tovj"));
    EXPECT_EQ("b version 49", first_line("b.tovj"));
    std::vector<journal_done> done = journal_writer_results();
    EXPECT_GE(done.size(), 2u);
    EXPECT_LE(done.size(), 100u);
    for (const journal_done &d : done) EXPECT_EQ(0, d.err) << d.name;
}

TEST_F(JournalWriter, StopWritesWhatIsWaitingFirst) {
    journal_writer_submit(job_of("big.tovj", std::string(4000, 'x'), 2000));
    journal_writer_submit(job_of("last.tovj", "kept"));
    journal_writer_stop();
    EXPECT_EQ("kept", first_line("last.tovj"));
    EXPECT_EQ(std::string(4000, 'x'), first_line("big.tovj"));
}

TEST_F(JournalWriter, RemovedJournalNeverComesBack) {
    // Jobs large enough that the removal often falls in the middle of their write.
    for (int round = 0; round < 20; round++) {
        journal_writer_submit(job_of("gone.tovj", std::string(4000, 'a' + round % 26), 1000));
        if (round % 2) journal_writer_submit(job_of("other.tovj", "other"));
        journal_writer_cancel(path("gone.tovj"));
        ASSERT_EQ(0, pstate_remove(path("gone.tovj").c_str()));
        journal_writer_wait();
        EXPECT_FALSE(std::filesystem::exists(path("gone.tovj"))) << "round " << round;
    }
    EXPECT_EQ("other", first_line("other.tovj"));
}

TEST_F(JournalWriter, FailedWriteIsHandedBack) {
    journal_writer_submit(job_of("no such folder/x.tovj", "lost?"));
    journal_writer_wait();
    std::vector<journal_done> done = journal_writer_results();
    ASSERT_EQ(1u, done.size());
    EXPECT_NE(0, done[0].err);
    EXPECT_EQ(0u, done[0].bytes);
}

TEST_F(JournalWriter, LockIsCreatedOnlyWhereNoneIs) {
    const std::string lock = path("f.lock");
    ASSERT_EQ(0, pstate_create(lock.c_str(), "first", 5));
    EXPECT_EQ(EEXIST, pstate_create(lock.c_str(), "second", 6));
    std::string body;
    ASSERT_EQ(0, pstate_read(lock.c_str(), &body, 100));
    EXPECT_EQ("first", body);
    using std::filesystem::perms;
    EXPECT_EQ(perms::owner_read | perms::owner_write, std::filesystem::status(lock).permissions());
    // Nothing but the lock is left in the folder: the temporary file went either way.
    int entries = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir)) entries += e.exists();
    EXPECT_EQ(1, entries);
}

// A lock's holder counts as running only while it runs: a tov killed with -9 whose parent has
// not reaped it yet (a zombie) has ended, and its lock is taken over.
TEST(LockHolder, AKilledProcessNotYetReapedHasEnded) {
    EXPECT_EQ(1, pstate_alive(getpid()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    siginfo_t info{};
    ASSERT_EQ(0, waitid(P_PID, child, &info, WEXITED | WNOWAIT));  // ended, not reaped
    EXPECT_EQ(0, pstate_alive(child));
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    EXPECT_EQ(0, pstate_alive(child));
}

}  // namespace

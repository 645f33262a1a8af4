// The safe writer under every save: a failure at any step (open, write, sync, close, rename,
// chmod, chown, the rescue copy) leaves the old file byte for byte as it was and no stray file
// behind; owner, bits and hard links survive a save; links are saved through; directories,
// pipes, link loops and over-long names are refused with the system's reason.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "platform/file.h"
#include "tests/unit/file_fixture.h"
#include "text/file_io.h"
#include "text/sheet.h"

namespace fs = std::filesystem;

namespace {

// Both bigger than one write buffer, so a failure can come between two writes.
std::string lines_of(char c, int count) {
    std::string text;
    for (int n = 0; n < count; n++) text += std::string(20, c) + "\n";
    return text;
}
const std::string OLD_TEXT = lines_of('o', 1000) + "old end\n";
const std::string NEW_TEXT = lines_of('n', 2000) + "new end";

// How the target looks before the save.
enum target_kind { KIND_SINGLE, KIND_HARD_LINKED, KIND_NEW };

struct step_case {
    int op;
    int err;
};
const step_case STEPS[] = {
    {PFILE_CREATE, ENOSPC}, {PFILE_OPEN, EACCES}, {PFILE_WRITE, ENOSPC}, {PFILE_SYNC, EIO},
    {PFILE_CLOSE, EIO},     {PFILE_MOVE, EPERM},  {PFILE_CHMOD, EPERM},  {PFILE_CHOWN, EINVAL},
    {PFILE_COPY, ENOSPC},   {PFILE_READ, EIO},
};

class SafeWrite : public file_test {
  protected:
    // A current sheet holding `text` as one line per '\n'-separated part.
    sheet *sheet_of(const std::string &text) {
        put("src.tmp", text);
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        EXPECT_EQ(sheet_load(cur_sheet(), path("src.tmp").c_str(), 0), 1);
        fs::remove(path("src.tmp"));
        return cur_sheet();
    }
    size_t files_in_dir() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
    int write(sheet *s, const char *name) {
        int stage;
        return safe_write(s, path(name).c_str(), &stage);
    }
    // Sets up the target, runs one save with the failure armed, and checks the promise: the old
    // file unchanged (or, for a new file, none) and nothing else in the directory, or the new text
    // complete.
    void save_under_failure(sheet *s, target_kind kind, int op, int err, int skip,
                            const std::string &where) {
        fs::remove(path("f.txt"));
        fs::remove(path("other.txt"));
        if (kind != KIND_NEW) put("f.txt", OLD_TEXT);
        if (kind == KIND_HARD_LINKED) fs::create_hard_link(path("f.txt"), path("other.txt"));
        size_t before = files_in_dir();
        pfile_inject(op, err, 1);
        pfile_st.inject_skip = skip;
        int stage;
        int e = safe_write(s, path("f.txt").c_str(), &stage);
        pfile_inject(PFILE_ANY, 0, 0);
        if (e == 0) {
            EXPECT_EQ(get("f.txt"), NEW_TEXT) << where;
        } else if (kind == KIND_NEW) {
            EXPECT_FALSE(fs::exists(path("f.txt"))) << where;
        } else {
            EXPECT_EQ(get("f.txt"), OLD_TEXT) << where << " errno " << e;
        }
        if (kind == KIND_HARD_LINKED) {
            EXPECT_EQ(get("other.txt"), get("f.txt")) << where;
        }
        EXPECT_EQ(files_in_dir(), before + (e == 0 && kind == KIND_NEW)) << where;
    }
};

TEST_F(SafeWrite, AFailureAtAnyStepLeavesTheOldFileOrTheNewTextComplete) {
    sheet *s = sheet_of(NEW_TEXT);
    for (target_kind kind : {KIND_SINGLE, KIND_HARD_LINKED, KIND_NEW})
        for (const step_case &c : STEPS)
            save_under_failure(s, kind, c.op, c.err, 0,
                               "kind " + std::to_string(kind) + " op " + std::to_string(c.op));
}

TEST_F(SafeWrite, RandomFailuresNeverDamageTheFile) {
    sheet *s = sheet_of(NEW_TEXT);
    std::mt19937 rng(20261212);
    int failed = 0;
    for (int i = 0; i < 400; i++) {
        auto kind = static_cast<target_kind>(rng() % 3);
        const step_case &c = STEPS[rng() % (sizeof STEPS / sizeof STEPS[0])];
        int skip = static_cast<int>(rng() % 4);
        std::string where = "run " + std::to_string(i) + " kind " + std::to_string(kind) + " op " +
                            std::to_string(c.op) + " skip " + std::to_string(skip);
        save_under_failure(s, kind, c.op, c.err, skip, where);
        failed += pfile_st.inject_count == 0;
    }
    EXPECT_GT(failed, 100) << "the failures must really happen";
}

// A file written in place (here: hard-linked) is cut short before its new text goes in, so
// without a whole rescue copy of the old text there is nothing to put back: the save is refused
// before the file is touched.
TEST_F(SafeWrite, ASaveInPlaceWithoutItsRescueCopyLeavesTheFileAlone) {
    sheet *s = sheet_of(NEW_TEXT);
    struct {
        int op, err, count;
        const char *what;
    } cases[] = {
        {PFILE_COPY, EIO, 1, "the rescue copy fails, the write would succeed"},
        {PFILE_WRITE, ENOSPC, 100, "the disk is full: the copy, the write and the put-back fail"},
    };
    for (const auto &c : cases) {
        put("f.txt", OLD_TEXT);
        fs::remove(path("twin.txt"));
        fs::create_hard_link(path("f.txt"), path("twin.txt"));
        pfile_inject(c.op, c.err, c.count);
        EXPECT_EQ(write(s, "f.txt"), c.err) << c.what;
        pfile_inject(PFILE_ANY, 0, 0);
        EXPECT_EQ(get("f.txt"), OLD_TEXT) << c.what;
        EXPECT_EQ(get("twin.txt"), OLD_TEXT) << c.what;
        EXPECT_EQ(file_io().rescue_left[0], 0) << c.what;
        EXPECT_EQ(files_in_dir(), 2u) << c.what << ": no rescue copy left behind";
    }
}

TEST_F(SafeWrite, BitsOwnerAndHardLinksAreKept) {
    sheet *s = sheet_of("new");
    put("f.txt", "old");
    fs::permissions(path("f.txt"), fs::perms(0640));
    fs::create_hard_link(path("f.txt"), path("twin.txt"));
    struct stat before;
    ASSERT_EQ(stat(path("f.txt").c_str(), &before), 0);
    ASSERT_EQ(write(s, "f.txt"), 0);
    struct stat after;
    ASSERT_EQ(stat(path("f.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(get("twin.txt"), "new");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(files_in_dir(), 2u);
}

TEST_F(SafeWrite, AnotherUsersFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    sheet *s = sheet_of("new");
    put("f.txt", "old");
    ASSERT_EQ(chown(path("f.txt").c_str(), 65534, 65534), 0);
    fs::permissions(path("f.txt"), fs::perms(0604));
    ASSERT_EQ(write(s, "f.txt"), 0);
    struct stat st;
    ASSERT_EQ(stat(path("f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(get("f.txt"), "new");
}

TEST_F(SafeWrite, ADanglingLinkIsSavedThroughToItsTarget) {
    sheet *s = sheet_of("new");
    fs::create_symlink("sub/target.txt", path("link.txt"));
    fs::create_directory(path("sub"));
    ASSERT_EQ(write(s, "link.txt"), 0);
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(get("sub/target.txt"), "new");
}

TEST_F(SafeWrite, WhatCannotBeAFileIsRefusedWithTheSystemsReason) {
    sheet *s = sheet_of("new");
    fs::create_symlink("b", path("a"));
    fs::create_symlink("a", path("b"));
    fs::create_directory(path("d"));
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string long_name(300, 'x');
    struct {
        std::string name;
        int err;
    } cases[] = {{"a", ELOOP}, {"d", EISDIR}, {"fifo", ENODEV}, {long_name, ENAMETOOLONG}};
    for (const auto &c : cases) EXPECT_EQ(write(s, c.name.c_str()), c.err) << c.name;
    EXPECT_TRUE(fs::is_symlink(path("a")));
    EXPECT_TRUE(fs::is_symlink(path("b")));
    EXPECT_EQ(files_in_dir(), 4u) << "nothing written, no temporary left";
}

// Loading: only regular files that fit in memory; a line of any length is split as it comes.
class Loader : public file_test {};

TEST_F(Loader, NonRegularAndOverLargeFilesAreRefused) {
    fs::create_directory(path("d"));
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    { std::ofstream(path("huge")); }
    // Sparse, one byte larger than the text memory may grow on this machine.
    fs::resize_file(path("huge"), static_cast<uintmax_t>(heap_memory_cap()) * PAGE_BYTES + 1);
    struct {
        const char *name;
        int err;
    } cases[] = {{"fifo", ENODEV}, {"huge", EFBIG}, {"d", EISDIR}};
    for (const auto &c : cases) {
        answer(0x011B);  // the message
        answer(0x011B);  // in case the error path asks twice
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        EXPECT_EQ(sheet_load(cur_sheet(), path(c.name).c_str(), 1), 0) << c.name;
        EXPECT_EQ(fs_st.last_rc, c.err) << c.name;
        EXPECT_EQ(cur_sheet()->line_count, 0u) << c.name;
        key_queue_reset();
    }
}

TEST_F(Loader, AVeryLongLineIsStoredInRecordsAsItArrives) {
    std::string line;
    for (int n = 0; line.size() < 100000; n++) line += static_cast<char>('a' + n % 26);
    put("long.txt", line + "\nshort");
    answer(0x3920);  // "were split into several lines"
    mem_handle sh = sheet_new_current();
    sheet_clear(sh);
    ASSERT_EQ(sheet_load(cur_sheet(), path("long.txt").c_str(), 1), 1);
    const sheet *s = cur_sheet();
    std::string joined;
    uint32_t n = 0;
    for (; n + 1 < s->line_count; n++) {
        const line_rec *r = line_text(s, n);
        EXPECT_LE(r->length, 8184);
        joined.append(reinterpret_cast<const char *>(line_chars(r)), r->length);
    }
    EXPECT_EQ(joined, line);
    EXPECT_EQ(s->line_count, 14u);  // 13 records of the long line, then "short"
    EXPECT_EQ(file_io().lines_split, 1u);
}

}  // namespace

namespace {

// A file written in place that cannot be opened for writing was never cut: nothing is put back,
// no copy of it is left behind, and nothing claims the old text was lost.
TEST_F(SafeWrite, AnInPlaceFileThatCannotBeOpenedIsLeftAloneAndNoCopyStays) {
    sheet *s = sheet_of(NEW_TEXT);
    put("f.txt", OLD_TEXT);
    fs::create_hard_link(path("f.txt"), path("twin.txt"));  // written in place
    size_t before = files_in_dir();
    // The first open (may it be written?) succeeds; the one that would cut it fails.
    pfile_inject(PFILE_OPEN, EACCES, 1);
    pfile_st.inject_skip = 1;
    EXPECT_EQ(write(s, "f.txt"), EACCES);
    pfile_inject(PFILE_ANY, 0, 0);
    EXPECT_EQ(file_io().rescue_left[0], 0);
    EXPECT_EQ(get("f.txt"), OLD_TEXT);
    EXPECT_EQ(files_in_dir(), before);
}

TEST_F(SafeWrite, WhenTheOldTextCannotBePutBackItsCopyIsKeptAndNamed) {
    sheet *s = sheet_of(NEW_TEXT);
    put("f.txt", OLD_TEXT);
    fs::create_hard_link(path("f.txt"), path("twin.txt"));  // written in place
    // The rescue copy's one write succeeds; the text and then the copy back both fail.
    pfile_inject(PFILE_WRITE, ENOSPC, 2);
    pfile_st.inject_skip = 1;
    EXPECT_EQ(write(s, "f.txt"), ENOSPC);
    ASSERT_NE(file_io().rescue_left[0], 0);
    std::ifstream in(file_io().rescue_left, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), OLD_TEXT);
}

}  // namespace

// The changed-on-disk check: how another program may have rewritten a loaded file, and which of
// those the stamp must notice. A rewrite that keeps the size is the case a size-only check
// misses; one that keeps size and time but puts a new file in place is the case a time-only
// check misses.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/unit/file_fixture.h"
#include "text/file_stamp.h"

namespace {

class FileStamp : public file_test {
  protected:
    void SetUp() override {
        file_test::SetUp();
        put("a.txt", "hello world\n");
        name = path("a.txt");
        std::snprintf(s.name, sizeof s.name, "%s", name.c_str());
        stamp_take(&s, name.c_str());
    }
    // Sets the file's modification time, as another program writing at that moment would.
    void set_mtime(time_t sec, long nsec) const {
        struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), t, 0), 0);
    }
    struct stat now() const {
        struct stat st {};
        stat(name.c_str(), &st);
        return st;
    }
    sheet s{};
    std::string name;
};

TEST_F(FileStamp, RewritesThatCountAsChanges) {
    struct stat before = now();
    struct rewrite {
        const char *how;
        std::function<void()> run;
        int changed;
    };
    const rewrite cases[] = {
        {"left alone", [] {}, 0},
        {"same size, other text, a later time",
         [&] {
             put("a.txt", "HELLO WORLD\n");
             set_mtime(before.st_mtim.tv_sec + 5, before.st_mtim.tv_nsec);
         },
         1},
        {"same size, a time one nanosecond on",
         [&] {
             put("a.txt", "hello_world\n");
             set_mtime(before.st_mtim.tv_sec, (before.st_mtim.tv_nsec + 1) % 1000000000);
         },
         1},
        {"same size and time, a new file moved over it",
         [&] {
             put("b.txt", "HELLO WORLD\n");
             std::rename(path("b.txt").c_str(), name.c_str());
             set_mtime(before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
         },
         1},
        {"longer", [&] { put("a.txt", "hello world, again\n"); }, 1},
        {"same text written back with the same time",
         [&] {
             put("a.txt", "hello world\n");
             set_mtime(before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
         },
         0},
    };
    for (const rewrite &c : cases) {
        put("a.txt", "hello world\n");
        set_mtime(before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
        stamp_take(&s, name.c_str());
        ASSERT_EQ(stamp_changed(&s, name.c_str()), 0) << c.how;
        c.run();
        EXPECT_EQ(stamp_changed(&s, name.c_str()), c.changed) << c.how;
        EXPECT_EQ(stamp_offer_reload(&s), c.changed) << c.how;
    }
}

TEST_F(FileStamp, ADeclinedStateIsNotOfferedAgainButTheNextChangeIs) {
    struct stat before = now();
    put("a.txt", "HELLO WORLD\n");
    set_mtime(before.st_mtim.tv_sec + 1, 0);
    ASSERT_EQ(stamp_offer_reload(&s), 1);
    stamp_decline(&s);
    EXPECT_EQ(stamp_offer_reload(&s), 0);
    EXPECT_EQ(stamp_changed(&s, name.c_str()), 1);  // a save still asks before overwriting
    put("a.txt", "hello WORLD\n");                  // the same size once more
    set_mtime(before.st_mtim.tv_sec + 2, 0);
    EXPECT_EQ(stamp_offer_reload(&s), 1);
    // Saved or loaded again: the stamp is the file's new state.
    stamp_take(&s, name.c_str());
    EXPECT_EQ(stamp_offer_reload(&s), 0);
    // Another name is not the file the stamp was taken from.
    put("other.txt", "x");
    EXPECT_EQ(stamp_changed(&s, path("other.txt").c_str()), 0);
}

}  // namespace

// File-system services: error classes, the retry questions and the hard-error flag (with
// failures injected into the file layer), durable writes, copies that keep permission bits,
// refuse to copy a file onto itself and write through links, and moves that fall back to a
// copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/reset.h"
#include "base/fs.h"
#include "base/key_queue.h"
#include "platform/console.h"
#include "platform/file.h"
#include "screen/screen.h"

namespace fsys = std::filesystem;

namespace {

constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t ESC = 0x011B;
constexpr int SENTINELS = 2;  // extra Esc keys that must be left over: no unexpected question

std::string slurp(const fsys::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fsys::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

TEST(FsErrClass, ErrnoClasses) {
    struct {
        int err, cls;
    } cases[] = {
        {ENOENT, 8}, {ENOTDIR, 8}, {EACCES, 3}, {EPERM, 3},        {EROFS, 3},
        {EIO, 5},    {ENOSPC, 1},  {EDQUOT, 1}, {EMFILE, 1},       {ENFILE, 1},
        {ENOMEM, 1}, {EEXIST, 12}, {EBUSY, 10}, {ETXTBSY, 10},     {EAGAIN, 2},
        {EINTR, 2},  {EINVAL, 7},  {EISDIR, 7}, {ENAMETOOLONG, 7}, {EXDEV, 7},
    };
    for (const auto &c : cases) EXPECT_EQ(fs_err_class(c.err), c.cls) << "errno " << c.err;
}

class Fs : public ::testing::Test {
  protected:
    fsys::path dir;

    void SetUp() override {
        ASSERT_EQ(con_open_memory(25, 80), 1);
        screen_init();
        tov_reset_all();
        dir = fsys::temp_directory_path() /
              ("tov_fs_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
        fsys::remove_all(dir);
        fsys::create_directories(dir);
    }
    void TearDown() override {
        fsys::remove_all(dir);
        screen_done();
        con_close();
    }
    std::string at(const char *name) const { return (dir / name).string(); }

    // Queues the user's answers to the questions to come, then the sentinels.
    static void answers(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) put(k);
        for (int i = 0; i < SENTINELS; i++) put(ESC);
    }
    // Each answer typed after the one before: message boxes take typed keys only.
    static void put(uint16_t k) {
        static uint32_t typed_at = 0;
        key_event ev{};
        ev.key = k;
        ev.time = ++typed_at;
        key_queue_put(ev);
    }
    // How many questions were asked since answers().
    static int asked(int given) { return given + SENTINELS - key_queue().pending; }
};

TEST_F(Fs, ErrorPathQuestionsAndHardError) {
    struct {
        int err;
        int hard_before;
        std::vector<uint16_t> keys;
        int answer, questions, hard_after;
    } cases[] = {
        {ENOENT, 0, {}, 0, 0, 0},       // not found: silent
        {ENOENT, 1, {ENTER}, 0, 1, 1},  // ... unless a serious failure is pending
        {ENOENT, 1, {ESC}, 0, 1, 1},
        {EACCES, 0, {ENTER}, 1, 1, 0},  // an ordinary failure: one question
        {EACCES, 0, {ESC}, 0, 1, 0},
        {EACCES, 1, {ESC}, 0, 1, 0},        // Esc at the first question clears the flag
        {EIO, 0, {ENTER, ENTER}, 1, 2, 1},  // hardware failure: asked twice
        {EIO, 0, {ENTER, ESC}, 0, 2, 1},
        {EIO, 0, {ESC}, 0, 1, 0},
        {EINVAL, 0, {ENTER, ENTER}, 1, 2, 1},  // application error: the same
    };
    for (const auto &c : cases) {
        key_queue_reset();
        fs_st.hard_error = static_cast<int16_t>(c.hard_before);
        for (uint16_t k : c.keys) put(k);
        for (int i = 0; i < SENTINELS; i++) put(ESC);
        int given = static_cast<int>(c.keys.size());
        EXPECT_EQ(fs_error(c.err, "x"), c.answer) << "errno " << c.err << " keys " << given;
        EXPECT_EQ(asked(given), c.questions) << "errno " << c.err << " keys " << given;
        EXPECT_EQ(fs_st.hard_error, c.hard_after) << "errno " << c.err << " keys " << given;
    }
}

TEST_F(Fs, MissingFileFailsQuietly) {
    answers({});
    uint32_t h = 77;
    EXPECT_EQ(fs_open(at("none").c_str(), &h, FS_READ), 0);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(fs_st.last_rc.load(), ENOENT);
    EXPECT_EQ(asked(0), 0);
}

TEST_F(Fs, WriteReadSeekTellRoundTrip) {
    uint32_t h;
    ASSERT_EQ(fs_create(at("f").c_str(), &h), 1);
    EXPECT_GT(h, 2u);  // never a standard stream, never "none"
    EXPECT_EQ(fs_write(h, "hello world", 11), 1);
    EXPECT_EQ(fs_tell(h), 11);
    EXPECT_EQ(fs_seek(h, 6, FS_FROM_START), 1);
    char buf[16] = {};
    EXPECT_EQ(fs_read(h, buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(fs_read_at(h, 0, buf, 5), 1);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(fs_close(h), 1);
    EXPECT_EQ(slurp(at("f")), "hello world");
}

TEST_F(Fs, InjectedFailuresAreRetriedOnEnter) {
    spit(at("f"), "data");
    uint32_t h;
    ASSERT_EQ(fs_open(at("f").c_str(), &h, FS_READ_WRITE), 1);
    answers({ENTER, ENTER});  // a hardware failure asks twice
    pfile_inject(PFILE_READ, EIO, 1);
    char buf[8] = {};
    EXPECT_EQ(fs_read(h, buf, 8), 4);
    EXPECT_EQ(asked(2), 2);
    EXPECT_EQ(fs_st.hard_error, 1);

    key_queue_reset();
    fs_st.hard_error = 0;
    answers({ENTER});  // disk full: one question, then the write goes through
    pfile_inject(PFILE_WRITE, ENOSPC, 1);
    EXPECT_EQ(fs_write(h, "more", 4), 1);
    EXPECT_EQ(asked(1), 1);
    EXPECT_EQ(fs_close(h), 1);
    EXPECT_EQ(slurp(at("f")), "datamore");
}

TEST_F(Fs, GivingUpFailsTheCall) {
    uint32_t h;
    answers({ESC});
    pfile_inject(PFILE_CREATE, EACCES, 1);
    EXPECT_EQ(fs_create(at("f").c_str(), &h), 0);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(fs_st.last_rc.load(), EACCES);
    EXPECT_FALSE(fsys::exists(at("f")));
    EXPECT_EQ(asked(1), 1);
}

TEST_F(Fs, OpeningADirectoryIsAnError) {
    answers({ESC});
    uint32_t h;
    EXPECT_EQ(fs_open(dir.c_str(), &h, FS_READ), 0);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(fs_st.last_rc.load(), EISDIR);
    EXPECT_EQ(asked(1), 1);
}

TEST_F(Fs, ShortWriteFailsWithoutAQuestion) {
    uint32_t h;
    ASSERT_EQ(fs_create(at("f").c_str(), &h), 1);
    answers({});
    pfile_st.short_write = 3;
    EXPECT_EQ(fs_write(h, "abcdef", 6), 0);
    EXPECT_EQ(asked(0), 0);
    fs_close(h);
}

TEST_F(Fs, FailedSyncIsNotReportedAsSuccess) {
    uint32_t h;
    ASSERT_EQ(fs_create(at("f").c_str(), &h), 1);
    fs_write(h, "x", 1);
    answers({ESC});
    pfile_inject(PFILE_SYNC, EIO, 1);
    EXPECT_EQ(fs_close(h), 0);
    EXPECT_EQ(asked(1), 1);
}

TEST_F(Fs, CreateReplacesInPlaceKeepingModeAndLink) {
    spit(at("real"), "a much longer old content");
    fsys::permissions(at("real"),
                      fsys::perms::owner_read | fsys::perms::owner_write | fsys::perms::group_read);
    fsys::create_symlink(at("real"), at("link"));
    uint32_t h;
    ASSERT_EQ(fs_create(at("link").c_str(), &h), 1);
    fs_write(h, "new", 3);
    ASSERT_EQ(fs_close(h), 1);
    EXPECT_TRUE(fsys::is_symlink(at("link")));
    EXPECT_EQ(slurp(at("real")), "new");
    EXPECT_EQ(fsys::status(at("real")).permissions() & fsys::perms::all,
              fsys::perms::owner_read | fsys::perms::owner_write | fsys::perms::group_read);
}

TEST_F(Fs, CopyKeepsPermissionBitsAndWritesThroughALink) {
    spit(at("src"), "contents");
    fsys::permissions(at("src"), fsys::perms::owner_all | fsys::perms::group_read);
    spit(at("dst"), "old");  // an existing target takes the source's bits, too
    fsys::permissions(at("dst"), fsys::perms::owner_read | fsys::perms::owner_write);
    fsys::create_symlink(at("dst"), at("dst_link"));
    EXPECT_EQ(file_copy(at("src").c_str(), at("dst_link").c_str()), 1);
    EXPECT_TRUE(fsys::is_symlink(at("dst_link")));
    EXPECT_EQ(slurp(at("dst")), "contents");
    EXPECT_EQ(fsys::status(at("dst")).permissions() & fsys::perms::all,
              fsys::perms::owner_all | fsys::perms::group_read);
}

TEST_F(Fs, CopyOntoItselfIsRefusedHoweverNamed) {
    spit(at("f"), "precious");
    fsys::create_symlink(at("f"), at("alias"));
    std::string dotted = (dir / "." / "f").string();
    struct {
        std::string to;
    } cases[] = {{at("f")}, {dotted}, {at("alias")}};
    for (const auto &c : cases) {
        key_queue_reset();
        answers({ESC});  // "Cannot copy file to itself!"
        EXPECT_EQ(file_copy_guarded(at("f").c_str(), c.to.c_str()), 0) << c.to;
        EXPECT_EQ(asked(1), 1) << c.to;
        EXPECT_EQ(slurp(at("f")), "precious") << c.to;
    }
    // The unguarded copy refuses too, through the error box, rather than empty the file.
    key_queue_reset();
    answers({ESC});
    EXPECT_EQ(file_copy(at("f").c_str(), at("alias").c_str()), 0);
    EXPECT_EQ(slurp(at("f")), "precious");
}

TEST_F(Fs, MoveFallsBackToCopyAndDelete) {
    spit(at("a"), "one");
    EXPECT_EQ(file_move(at("a").c_str(), at("b").c_str()), 1);
    EXPECT_FALSE(fsys::exists(at("a")));
    EXPECT_EQ(slurp(at("b")), "one");

    spit(at("c"), "two");
    pfile_inject(PFILE_MOVE, EXDEV, 1);  // as across file systems
    answers({});
    EXPECT_EQ(file_move(at("c").c_str(), at("d").c_str()), 1);
    EXPECT_EQ(fs_st.last_rc.load(), 0);
    EXPECT_FALSE(fsys::exists(at("c")));
    EXPECT_EQ(slurp(at("d")), "two");
    EXPECT_EQ(asked(0), 0);
}

TEST_F(Fs, DeleteOfAMissingFileFailsQuietly) {
    answers({});
    EXPECT_EQ(file_delete(at("none").c_str()), 0);
    EXPECT_EQ(asked(0), 0);
}

}  // namespace

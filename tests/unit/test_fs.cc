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

// The calls of the failure table. Each answers what the caller got, or -1 when it also broke
// the promise that goes with a failure (a handle left set, a file made after all).
int open_missing(const fsys::path &dir, uint32_t &) {
    uint32_t none = 77;
    int r = fs_open((dir / "none").c_str(), &none, FS_READ);
    return none == 0 ? r : -1;
}
int read_all(const fsys::path &, uint32_t &h) {
    char buf[8] = {};
    int32_t got = fs_read(h, buf, 8);
    return std::string(buf, 4) == "data" ? got : -1;
}
int append_more(const fsys::path &, uint32_t &h) {
    fs_seek(h, 0, FS_FROM_END);
    return fs_write(h, "more", 4);
}
int create_g(const fsys::path &dir, uint32_t &) {
    uint32_t g = 77;
    int r = fs_create((dir / "g").c_str(), &g);
    return g == 0 && !fsys::exists(dir / "g") ? r : -1;
}
int open_dir(const fsys::path &dir, uint32_t &) {
    uint32_t d = 77;
    int r = fs_open(dir.c_str(), &d, FS_READ);
    return d == 0 ? r : -1;
}
int write_six(const fsys::path &, uint32_t &h) {
    return fs_write(h, "abcdef", 6);
}
int write_and_close(const fsys::path &, uint32_t &h) {
    fs_write(h, "x", 1);
    int r = fs_close(h);
    h = 0;
    return r;
}
int delete_missing(const fsys::path &dir, uint32_t &) {
    return file_delete((dir / "none").c_str());
}

// A call that fails: the questions it asks, what the caller gets, and what is on disk after.
// Each case works on "f" (holding "data", open for reading and writing as `h`).
TEST_F(Fs, FailingCallsAskAsTheirErrorDeservesAndReportTheOutcome) {
    constexpr int ANY = -1;  // last_rc not looked at
    struct {
        const char *what;
        int (*call)(const fsys::path &dir, uint32_t &h);
        int op, err;      // the failure injected into the file layer (PFILE_ANY: none)
        int short_write;  // > 0: the next write stops after this many bytes
        std::vector<uint16_t> keys;
        int result, questions, last_rc, hard_error;
        const char *f_after;  // null: not looked at
    } cases[] = {
        {"missing file: quiet", open_missing, PFILE_ANY, 0, 0, {}, 0, 0, ENOENT, 0, "data"},
        {"read: asked twice", read_all, PFILE_READ, EIO, 0, {ENTER, ENTER}, 4, 2, ANY, 1, "data"},
        {"disk full: once", append_more, PFILE_WRITE, ENOSPC, 0, {ENTER}, 1, 1, ANY, 0, "datamore"},
        {"create: Esc", create_g, PFILE_CREATE, EACCES, 0, {ESC}, 0, 1, EACCES, 0, "data"},
        {"a directory", open_dir, PFILE_ANY, 0, 0, {ESC}, 0, 1, EISDIR, 0, "data"},
        {"short write: quiet", write_six, PFILE_ANY, 0, 3, {}, 0, 0, ANY, 0, nullptr},
        {"sync fails", write_and_close, PFILE_SYNC, EIO, 0, {ESC}, 0, 1, ANY, 0, nullptr},
        {"delete missing: quiet", delete_missing, PFILE_ANY, 0, 0, {}, 0, 0, ANY, 0, "data"},
    };
    for (const auto &c : cases) {
        key_queue_reset();
        fs_reset();
        spit(at("f"), "data");
        uint32_t h = 0;
        ASSERT_EQ(fs_open(at("f").c_str(), &h, FS_READ_WRITE), 1) << c.what;
        if (c.op != PFILE_ANY) pfile_inject(c.op, c.err, 1);
        pfile_st.short_write = c.short_write;
        for (uint16_t k : c.keys) put(k);
        for (int i = 0; i < SENTINELS; i++) put(ESC);
        int given = static_cast<int>(c.keys.size());
        EXPECT_EQ(c.call(dir, h), c.result) << c.what;
        EXPECT_EQ(asked(given), c.questions) << c.what;
        if (c.last_rc != ANY) {
            EXPECT_EQ(fs_st.last_rc.load(), c.last_rc) << c.what;
        }
        EXPECT_EQ(fs_st.hard_error, c.hard_error) << c.what;
        pfile_st.short_write = 0;
        if (h) {
            EXPECT_EQ(fs_close(h), 1) << c.what;
        }
        if (c.f_after) {
            EXPECT_EQ(slurp(at("f")), c.f_after) << c.what;
        }
    }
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

}  // namespace

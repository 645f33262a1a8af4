// Saving on real files: Safe Save through the temporary name, backup copies, permission bits and
// symbolic links kept, and failures (no room, no access) that must leave the user's file as it
// was, with Safe Save and without.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/fs.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "files/files.h"
#include "platform/file.h"
#include "tests/unit/file_fixture.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_SPACE = 0x3920;

class Save : public file_test {
  protected:
    void SetUp() override {
        file_test::SetUp();
        settings.file_flags = FILE_SAFE_SAVE;
    }
    // Loads the file as the current sheet and types "!" at the start of its first line.
    void load_and_change(const char *name) {
        mem_handle sh = sheet_new_current();
        sheet_clear(sh);
        ASSERT_EQ(sheet_load(cur_sheet(), path(name).c_str(), 1), 1);
        int m = mark_new(cur_sheet());
        ASSERT_EQ(char_insert(m, '!'), 1);
        cur_sheet()->changed = 1;
    }
    size_t files_in_dir() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
};

TEST_F(Save, SafeSaveReplacesTheFileAndLeavesNoTemporary) {
    put("f.txt", "old\r\ntext");
    load_and_change("f.txt");
    ASSERT_EQ(sheet_save(path("f.txt").c_str()), 1);
    EXPECT_EQ(get("f.txt"), "!old\r\ntext");
    EXPECT_EQ(cur_sheet()->changed, 0);
    EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(Save, BackupReceivesTheSavedText) {
    for (int safe : {0, 1}) {
        settings.file_flags = FILE_BACKUP | (safe ? FILE_SAFE_SAVE : 0);
        put("f.c", "old");
        fs::remove(path("f.BAK"));
        load_and_change("f.c");
        ASSERT_EQ(sheet_save(path("f.c").c_str()), 1) << safe;
        EXPECT_EQ(get("f.c"), "!old") << safe;
        EXPECT_EQ(get("f.BAK"), "!old") << safe;
    }
}

TEST_F(Save, PermissionBitsAndLinksAreKept) {
    put("target.txt", "old");
    fs::permissions(path("target.txt"), fs::perms(0640));
    fs::create_symlink(path("target.txt"), path("link.txt"));
    load_and_change("link.txt");
    ASSERT_EQ(sheet_save(path("link.txt").c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(get("target.txt"), "!old");
    EXPECT_EQ(fs::status(path("target.txt")).permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(files_in_dir(), 2u) << "no temporary left behind";
}

// A save that fails, with Safe Save and without: the file stays byte for byte as it was, nothing
// is left beside it, and the text still counts as changed.
TEST_F(Save, AFailedSaveLeavesTheFileAsItWasAndTheTextChanged) {
    std::string big;
    for (int n = 0; n < 40; n++) big += std::string(1000, 'x') + "\n";
    struct {
        const char *what;
        int flags, op, err;
        int boxes;  // message boxes to answer with Esc
        std::string text;
    } cases[] = {
        // The file error box, then "Could not open output file".
        {"Safe Save, no temporary", FILE_SAFE_SAVE, PFILE_CREATE, EIO, 2, "old"},
        // The file error box, then "Error writing to file".
        {"Safe Save, disk full", FILE_SAFE_SAVE, PFILE_WRITE, ENOSPC, 2, big},
        // The rescue copy of the old file cannot be written, so the file is never opened for
        // writing; after the two boxes, "Could not move file to backup" is cancelled.
        {"without Safe Save, disk full", 0, PFILE_WRITE, ENOSPC, 3, big},
    };
    for (const auto &c : cases) {
        settings.file_flags = c.flags;
        put("f.txt", c.text);
        load_and_change("f.txt");
        pfile_inject(c.op, c.err, 1);
        for (int i = 0; i < c.boxes; i++) answer(KEY_ESC);
        EXPECT_EQ(sheet_save(path("f.txt").c_str()), 0) << c.what;
        EXPECT_EQ(get("f.txt"), c.text) << c.what;
        EXPECT_EQ(files_in_dir(), 1u) << c.what;
        EXPECT_EQ(cur_sheet()->changed, 1) << c.what;
    }
}

TEST_F(Save, AFileInADirectoryWeMayNotWriteIsWrittenInPlace) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
    put("f.txt", "old");
    load_and_change("f.txt");
    fs::permissions(dir, fs::perms(0555));
    int saved = sheet_save(path("f.txt").c_str());
    fs::permissions(dir, fs::perms(0755));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(get("f.txt"), "!old");
    EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(Save, FailedSaveWithBackupStaysUnsaved) {
    // Without Safe Save a failed save still writes the backup when the user goes on, but the
    // text must not count as saved.
    settings.file_flags = FILE_BACKUP;
    put("f.c", "old");
    load_and_change("f.c");
    pfile_inject(PFILE_WRITE, ENOSPC, 1);
    answer(KEY_ESC);    // file error box (it names the file and the reason: no second box)
    answer(KEY_SPACE);  // "Could not move file to backup": go on
    sheet_save(path("f.c").c_str());
    EXPECT_EQ(get("f.c"), "old");
    EXPECT_EQ(get("f.BAK"), "!old");
    EXPECT_EQ(cur_sheet()->changed, 1);
}

}  // namespace

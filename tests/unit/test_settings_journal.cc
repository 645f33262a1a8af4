// The journal's settings at the end of the settings record: saved and read back, and a file
// written before they existed loads with the journal on in the default folder, whatever the
// record held before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/reset.h"
#include "app/startup.h"
#include "base/file_names.h"
#include "base/settings.h"

namespace fsys = std::filesystem;

namespace {

class SettingsJournal : public ::testing::Test {
  protected:
    fsys::path dir;
    void SetUp() override {
        tov_reset_all();
        dir = fsys::temp_directory_path() / ("tov_settings_journal_" + std::to_string(getpid()));
        fsys::remove_all(dir);
        fsys::create_directories(dir);
        std::snprintf(names().work_dir, PATH_BUF, "%s/", dir.c_str());
    }
    void TearDown() override { fsys::remove_all(dir); }
    std::string at(const char *name) const { return (dir / name).string(); }
};

TEST_F(SettingsJournal, FieldsAtTheEndOfTheRecordAreReadBack) {
    settings.journal_off = 1;
    std::snprintf(settings.journal_dir, sizeof settings.journal_dir, "/var/tmp/my journals");
    settings.tab_size = 7;
    ASSERT_EQ(1, settings_save(at("journal.ini").c_str()));
    EXPECT_EQ(static_cast<uintmax_t>(SETTINGS_FILE_SIZE), fsys::file_size(at("journal.ini")));

    settings_reset();
    ASSERT_EQ(1, settings_load(at("journal.ini").c_str()));
    EXPECT_EQ(SETTINGS_TAKEN, settings_st.verdict);
    EXPECT_EQ(1, settings.journal_off);
    EXPECT_STREQ("/var/tmp/my journals", settings.journal_dir);
    EXPECT_EQ(7, settings.tab_size);

    // A file of the first size, cut from the same bytes: the journal on again, in the default
    // folder, the rest of the record as saved.
    fsys::copy_file(at("journal.ini"), at("old.ini"));
    fsys::resize_file(at("old.ini"), SETTINGS_BASE_FILE_SIZE);
    ASSERT_EQ(1, settings_load(at("old.ini").c_str()));
    EXPECT_EQ(SETTINGS_TAKEN, settings_st.verdict);
    EXPECT_EQ(0, settings.journal_off);
    EXPECT_STREQ("", settings.journal_dir);
    EXPECT_EQ(7, settings.tab_size);
}

TEST_F(SettingsJournal, OutOfRangeValuesAreCorrected) {
    uint8_t file[SETTINGS_FILE_SIZE];
    std::memcpy(file, settings_signature, SETTINGS_SIG_SIZE);
    settings_encode(file + SETTINGS_SIG_SIZE);
    // The journal's bytes are the last of the record: 0x7878 and a folder with no end.
    std::memset(file + SETTINGS_FILE_SIZE - SETTINGS_JOURNAL_SIZE, 'x', SETTINGS_JOURNAL_SIZE);
    int fixed = 0;
    ASSERT_EQ(SETTINGS_TAKEN, settings_take(file, SETTINGS_FILE_SIZE, &fixed));
    EXPECT_EQ(2, fixed);
    EXPECT_EQ(1, settings.journal_off);
    EXPECT_EQ(SETTINGS_TEXT_SIZE - 1, static_cast<int>(std::strlen(settings.journal_dir)));
    EXPECT_EQ(SETTINGS_BAD_SIZE, settings_take(file, SETTINGS_FILE_SIZE - 1, &fixed));
}

}  // namespace

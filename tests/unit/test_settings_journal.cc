// The journal's settings at the end of the settings file: a file with the built-in values keeps
// its old size, one that turns the journal off or names a folder carries them after the record
// and reads them back, and a file written before they existed loads with the journal on in the
// default folder, whatever the record held before.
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

TEST_F(SettingsJournal, FieldsAfterTheRecordOnlyWhenSetAndReadBack) {
    ASSERT_EQ(1, settings_save(at("plain.ini").c_str()));
    EXPECT_EQ(static_cast<uintmax_t>(SETTINGS_FILE_SIZE), fsys::file_size(at("plain.ini")));

    settings.journal_off = 1;
    std::snprintf(settings.journal_dir, sizeof settings.journal_dir, "/var/tmp/my journals");
    settings.tab_size = 7;
    ASSERT_EQ(1, settings_save(at("journal.ini").c_str()));
    EXPECT_EQ(static_cast<uintmax_t>(SETTINGS_FILE_SIZE_JOURNAL),
              fsys::file_size(at("journal.ini")));

    settings_reset();
    ASSERT_EQ(1, settings_load(at("journal.ini").c_str()));
    EXPECT_EQ(SETTINGS_TAKEN, settings_st.verdict);
    EXPECT_EQ(1, settings.journal_off);
    EXPECT_STREQ("/var/tmp/my journals", settings.journal_dir);
    EXPECT_EQ(7, settings.tab_size);

    // An older file: the journal on again, in the default folder.
    ASSERT_EQ(1, settings_load(at("plain.ini").c_str()));
    EXPECT_EQ(SETTINGS_TAKEN, settings_st.verdict);
    EXPECT_EQ(0, settings.journal_off);
    EXPECT_STREQ("", settings.journal_dir);
    EXPECT_EQ(4, settings.tab_size);
}

TEST_F(SettingsJournal, OutOfRangeValuesAreCorrected) {
    uint8_t file[SETTINGS_FILE_SIZE_JOURNAL];
    std::memcpy(file, settings_signature, SETTINGS_SIG_SIZE);
    settings_encode(file + SETTINGS_SIG_SIZE);
    std::memset(file + SETTINGS_FILE_SIZE, 'x', SETTINGS_JOURNAL_SIZE);  // 0x7878, no end
    int fixed = 0;
    ASSERT_EQ(SETTINGS_TAKEN, settings_take(file, SETTINGS_FILE_SIZE_JOURNAL, &fixed));
    EXPECT_EQ(2, fixed);
    EXPECT_EQ(1, settings.journal_off);
    EXPECT_EQ(SETTINGS_TEXT_SIZE - 1, static_cast<int>(std::strlen(settings.journal_dir)));
    EXPECT_EQ(SETTINGS_BAD_SIZE, settings_take(file, SETTINGS_FILE_SIZE_JOURNAL - 1, &fixed));
}

}  // namespace

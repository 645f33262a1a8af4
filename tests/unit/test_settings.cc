// The settings record and file: the built-in image byte for byte, little-endian fields,
// save and load round trips, short and foreign files, the remembered path, and saves that
// fail or go through a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/reset.h"
#include "app/startup.h"
#include "base/file_names.h"
#include "base/fs.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "platform/console.h"
#include "platform/file.h"
#include "screen/screen.h"

namespace fsys = std::filesystem;

namespace {

// Encodes the record as it is now, including settings, colour_table and win_pos_table as the
// decode test shows, into a fresh buffer. Comparing two of these compares the whole record.
std::vector<uint8_t> image_now() {
    std::vector<uint8_t> img(SETTINGS_IMAGE_SIZE);
    settings_encode(img.data());
    return img;
}

std::vector<uint8_t> file_bytes(const fsys::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates, so a shorter file replaces a longer one completely.
void write_bytes(const fsys::path &p, const std::vector<uint8_t> &bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
}

// A valid signature followed by n fill bytes. With n = SETTINGS_IMAGE_SIZE this gives a file of
// the right length.
std::vector<uint8_t> signature_then(size_t n, uint8_t fill) {
    std::vector<uint8_t> b(settings_signature, settings_signature + SETTINGS_SIG_SIZE);
    b.insert(b.end(), n, fill);
    return b;
}

class Settings : public ::testing::Test {
  protected:
    fsys::path dir;

    // tov_reset_all brings every global back to its built-in state. The directory name holds the
    // process id and test name, so runs do not share files. work_dir ends in a slash, which
    // RelativeNameIsRememberedInWorkDir relies on when it appends the name.
    void SetUp() override {
        tov_reset_all();
        dir = fsys::temp_directory_path() /
              ("tov_settings_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fsys::remove_all(dir);
        fsys::create_directories(dir);
        std::snprintf(names().work_dir, PATH_BUF, "%s/", dir.c_str());
    }
    void TearDown() override { fsys::remove_all(dir); }
    std::string at(const char *name) const { return (dir / name).string(); }
};

// Little-endian signed 16 bits. Bytes 0xFF 0xFF give 0xFFFF, which casts to -1.
int16_t i16_at(const std::vector<uint8_t> &img, int off) {
    return static_cast<int16_t>(img[off] | (img[off + 1] << 8));
}

// Each word is a 2-byte field of the built-in image at its offset, and each text is NUL-terminated
// at its offset. Colour entries take six bytes per slot from offset 64, with the role as the byte
// inside the slot.
TEST_F(Settings, BuiltInImageHasEveryFieldAtItsOffset) {
    std::vector<uint8_t> img = image_now();
    struct {
        int off, value;
    } words[] = {
        {0, 2},    {2, 0},       {4, 1},         {60, 38},   {62, 2},      {136, 1},  {138, 1},
        {140, 3},  {142, 0},     {146, 1},       {148, 0},   {150, 9},     {152, 4},  {154, 1000},
        {925, 2},  {927, 0},     {929, 0},       {931, 24},  {933, 80},    {939, 15}, {941, 60},
        {943, 10}, {945, 10},    {1131, 24},     {1133, 80}, {1139, 0xA0}, {1141, 1}, {1147, 0},
        {1149, 1}, {1151, 0x21}, {1448, 0x2020}, {1530, 5},
    };
    for (const auto &w : words) EXPECT_EQ(i16_at(img, w.off), w.value) << "offset " << w.off;
    struct {
        int off;
        const char *text;
    } texts[] = {{156, ">>"}, {160, "*.BAK"}, {415, "*.S$"}, {670, ""},
                 {1143, "C"}, {1153, ""},     {1193, "PRN"}, {1450, "make 2>&1 | tee LOG.TXT"}};
    for (const auto &t : texts)
        EXPECT_STREQ(reinterpret_cast<const char *>(&img[t.off]), t.text) << "offset " << t.off;
    EXPECT_EQ(img[64], 0x6F);               // colour slot 0, role A
    EXPECT_EQ(img[64 + 11 * 6 + 4], 0x30);  // colour slot 11, role E
    EXPECT_EQ(std::string(&img[1532], &img[1536]), std::string("   \0", 4));
    EXPECT_EQ(img[1570], 0);
}

// Bytes 0x34 then 0x12 at 1530 decode as 0x1234, low byte first. Window entries are four bytes
// with the column first, so offset 8 is entry 2's column. The final comparison shows decode then
// encode gives back every byte, the reserved one included.
TEST_F(Settings, ImageIsLittleEndianAndDecodesBack) {
    std::vector<uint8_t> img = image_now();
    img[1530] = 0x34;
    img[1531] = 0x12;
    img[1141] = 0xFF;  // -1: search backwards
    img[1142] = 0xFF;
    img[64] = 0x5A;
    img[8] = 7;       // window position 2, column
    img[1449] = 'x';  // a reserved byte
    settings_decode(img.data());
    EXPECT_EQ(settings.shell_options, 0x1234);
    EXPECT_EQ(settings.search_direction, -1);
    EXPECT_EQ(colour_table[0][0], 0x5A);
    EXPECT_EQ(win_pos_table[2].col, 7);
    EXPECT_EQ(image_now(), img);
}

// No text field has a NUL, so each is cut to its buffer size less one. The help file, for example,
// gets SETTINGS_TEXT_SIZE - 1 characters.
TEST_F(Settings, TextsFromAFileAreAlwaysTerminated) {
    std::vector<uint8_t> img(SETTINGS_IMAGE_SIZE, 'A');
    settings_decode(img.data());
    EXPECT_EQ(std::strlen(settings.help_file), static_cast<size_t>(SETTINGS_TEXT_SIZE - 1));
    EXPECT_EQ(std::strlen(settings.def_ext), 3u);
    EXPECT_EQ(std::strlen(settings.quote_prefix), 3u);
    EXPECT_EQ(std::strlen(settings.printer_setup), 39u);
    EXPECT_EQ(std::strlen(settings.shell_command), 79u);
}

// Sets fields from several parts of the record, a reserved byte included. The ASSERT_NE makes sure
// the reset really changes the image, so the load is what restores it. No temporary name +
// ".tov-new" may be left.
TEST_F(Settings, SaveThenLoadGivesTheSameRecord) {
    settings.tab_size = 8;
    std::strcpy(settings.help_file, "/usr/share/tov/tov.hlp");
    colour_table[9][2] = 0x42;
    settings.reserved1532[20] = 0x99;
    std::vector<uint8_t> saved = image_now();
    std::string name = at("my.set");
    ASSERT_EQ(settings_save(name.c_str()), 1);
    std::vector<uint8_t> bytes = file_bytes(name);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(SETTINGS_FILE_SIZE));
    EXPECT_EQ(std::memcmp(bytes.data(), settings_signature, SETTINGS_SIG_SIZE), 0);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), bytes.begin() + SETTINGS_SIG_SIZE));

    settings_reset();
    ASSERT_NE(image_now(), saved);
    EXPECT_EQ(settings_load(name.c_str()), 1);
    EXPECT_EQ(image_now(), saved);
    EXPECT_STREQ(settings_path(), name.c_str());
    EXPECT_FALSE(fsys::exists(name + ".tov-new"));
}

// A whole settings file: the signature and the image of the record as it is now, with `edit`
// applied to the image.
std::vector<uint8_t> file_with(const std::function<void(std::vector<uint8_t> &)> &edit) {
    // edit works on the image, so offsets in the edits are image offsets and not file offsets.
    std::vector<uint8_t> img = image_now();
    edit(img);
    std::vector<uint8_t> b(SETTINGS_FILE_SIZE);
    std::memcpy(b.data(), settings_signature, SETTINGS_SIG_SIZE);
    std::memcpy(b.data() + SETTINGS_SIG_SIZE, img.data(), img.size());
    return b;
}

// Stores low byte first. A negative v is stored in two's complement: -3 gives 0xFD, 0xFF.
void put16(std::vector<uint8_t> &img, int off, int v) {
    img[off] = static_cast<uint8_t>(v & 0xFF);
    img[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A file written before the syntax fields were appended is taken whole, and the syntax
// colouring of the run goes back to its built-in values.
TEST_F(Settings, AFileFromBeforeTheSyntaxFieldsLoadsWithTheirDefaults) {
    // Tab size 7 in the cut file shows the old fields are read. The syntax fields are changed
    // beforehand to show the load resets them rather than keeping what was in memory.
    std::vector<uint8_t> old = file_with([](auto &img) { put16(img, 152, 7); });
    old.resize(SETTINGS_BASE_FILE_SIZE);
    write_bytes(at("old.set"), old);
    settings.syntax_off = 1;
    settings.syntax_colours[1] = 0x0C;
    EXPECT_EQ(settings_load(at("old.set").c_str()), 1);
    EXPECT_EQ(settings_st.verdict, SETTINGS_TAKEN);
    EXPECT_EQ(settings.tab_size, 7);
    EXPECT_EQ(settings.syntax_off, 0);
    EXPECT_EQ(settings.syntax_colours[1], settings_block{}.syntax_colours[1]);
}

// answer is what settings_load returns: 0 for the empty and the signature-only file, 1 for the
// other refused files. With a check, the file is taken, and the check tests the corrected values.
TEST_F(Settings, BadFilesAreRefusedWholeOrCorrected) {
    struct {
        const char *name;
        std::vector<uint8_t> bytes;
        int answer, verdict;
        std::function<bool()> check;  // null: the record is exactly as before
    } cases[] = {
        {"text.txt", std::vector<uint8_t>(3000, 'x'), 1, SETTINGS_NOT_OURS, nullptr},
        {"oldsig.set",
         [] {  // one character off in the signature
             auto b = signature_then(SETTINGS_IMAGE_SIZE, 0x11);
             b[19] = '4';
             return b;
         }(),
         1, SETTINGS_NOT_OURS, nullptr},
        {"empty.set", {}, 0, SETTINGS_EMPTY, nullptr},
        {"sigonly.set", signature_then(0, 0), 0, SETTINGS_BAD_SIZE, nullptr},
        {"short.set", signature_then(78, 0x11), 1, SETTINGS_BAD_SIZE, nullptr},
        {"cut.set", signature_then(SETTINGS_IMAGE_SIZE - 1, 0), 1, SETTINGS_BAD_SIZE, nullptr},
        {"long.set", signature_then(SETTINGS_IMAGE_SIZE + 1, 0), 1, SETTINGS_BAD_SIZE, nullptr},
        {"syntax.set", file_with([](auto &img) {
             put16(img, 1571, 5);  // the switch
             // 0xF9 comes back as 0x09: only the low four bits survive.
             img[1574] = 0xF9;     // the comment colour: only a foreground is kept
         }),
         1, SETTINGS_TAKEN,
         [] { return settings.syntax_off == 1 && settings.syntax_colours[1] == 0x09; }},
        {"tab999.set", file_with([](auto &img) { put16(img, 152, 999); }), 1, SETTINGS_TAKEN,
         [] { return settings.tab_size == 255; }},
        {"tabneg.set", file_with([](auto &img) { put16(img, 152, -3); }), 1, SETTINGS_TAKEN,
         [] { return settings.tab_size == 0; }},
        {"offscreen.set", file_with([](auto &img) {
             put16(img, 4 * 12, 500);    // Options pull-down column
             put16(img, 4 * 3 + 2, -7);  // ASCII chart row
         }),
         1, SETTINGS_TAKEN,
         [] { return win_pos_table[12].col == 79 && win_pos_table[3].row == 0; }},
        {"noend.set", file_with([](auto &img) {
             // 670..924 is 255 bytes with no NUL, cut to 254 characters. The four bytes at 1143
             // become "eee".
             std::fill(img.begin() + 670, img.begin() + 925, 'h');    // help file name
             std::fill(img.begin() + 1143, img.begin() + 1147, 'e');  // default extension
         }),
         1, SETTINGS_TAKEN,
         [] {
             return std::strlen(settings.help_file) == 254 &&
                    std::strcmp(settings.def_ext, "eee") == 0;
         }},
        {"switches.set", file_with([](auto &img) {
             // Each value is out of range. The check expects them corrected: old page keys 1,
             // block mode 2, NumLock 1, direction 1, sort key 3 and flags 0x1F.
             put16(img, 146, 7);     // Old PageUp/Dn
             put16(img, 148, 9);     // block mode
             put16(img, 929, 2);     // NumLock
             put16(img, 1141, 0);    // search direction
             put16(img, 1147, 40);   // file list sort key
             put16(img, 925, 0x7F);  // file flags
             put16(img, 1571, 3);    // Mouse
         }),
         1, SETTINGS_TAKEN,
         [] {
             const settings_block &b = settings;
             return b.old_page_keys == 1 && b.block_mode == 2 && b.numlock_on == 1 &&
                    b.search_direction == 1 && b.list_sort_key == 3 && b.file_flags == 0x1F;
         }},
    };
    // Taken after SetUp's reset, so it is the built-in image. Each case resets before loading, so
    // one case's load cannot leak into the next.
    std::vector<uint8_t> before = image_now();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings_reset();
        write_bytes(at(c.name), c.bytes);
        EXPECT_EQ(settings_load(at(c.name).c_str()), c.answer);
        EXPECT_EQ(settings_st.verdict, c.verdict);
        if (!c.check) {
            EXPECT_EQ(image_now(), before);
            EXPECT_STREQ(settings_path(), "TOV.INI") << "Save never offers a refused file";
            continue;
        }
        EXPECT_TRUE(c.check());
        // fixed counts the corrections made. settings_clamp() answering 0 shows a second pass
        // finds nothing more to correct.
        EXPECT_GT(settings_st.fixed, 0);
        EXPECT_EQ(settings_clamp(), 0) << "nothing left out of range";
        EXPECT_STREQ(settings_path(), at(c.name).c_str());
    }
}

// A file written before fields were appended to the record loads: its fields are taken, the
// appended ones get their built-in values whatever the record held before.
TEST_F(Settings, AFileOfTheFirstSizeLoadsWithBuiltInAppendedFields) {
    // The file's record holds tab size 8 and mouse_on 0. mouse_on is 0 again just before the load,
    // yet it ends as 1. So the appended field comes from built-in values, neither from the file
    // nor from memory.
    settings.tab_size = 8;
    settings.mouse_on = 0;
    std::vector<uint8_t> bytes = file_with([](auto &) {});
    bytes.resize(SETTINGS_SIG_SIZE + SETTINGS_IMAGE_SIZE_FIRST);
    settings_reset();
    settings.mouse_on = 0;
    write_bytes(at("first.set"), bytes);
    EXPECT_EQ(settings_load(at("first.set").c_str()), 1);
    EXPECT_EQ(settings_st.verdict, SETTINGS_TAKEN);
    EXPECT_EQ(settings.tab_size, 8);
    EXPECT_EQ(settings.mouse_on, 1);
    // Saved again, it has the present size.
    ASSERT_EQ(settings_save(at("again.set").c_str()), 1);
    EXPECT_EQ(file_bytes(at("again.set")).size(), static_cast<size_t>(SETTINGS_FILE_SIZE));
}

// Column 79 is the upper bound that a correction produces, so a value at the edge must not count
// as a correction.
TEST_F(Settings, AGoodFileIsTakenWithoutCorrections) {
    settings.tab_size = 8;
    win_pos_table[12].col = 79;
    ASSERT_EQ(settings_save(at("good.set").c_str()), 1);
    std::vector<uint8_t> saved = image_now();
    settings_reset();
    EXPECT_EQ(settings_load(at("good.set").c_str()), 1);
    EXPECT_EQ(settings_st.verdict, SETTINGS_TAKEN);
    EXPECT_EQ(settings_st.fixed, 0);
    EXPECT_EQ(image_now(), saved);
}

// The working directory is changed only for the load. The error_code overload restores it without
// throwing. The path remembered is work_dir plus the name, not the current directory.
TEST_F(Settings, RelativeNameIsRememberedInWorkDir) {
    write_bytes(at("a.set"), signature_then(SETTINGS_IMAGE_SIZE, 0));
    std::error_code ec;
    fsys::path old = fsys::current_path();
    fsys::current_path(dir);
    int answer = settings_load("a.set");
    fsys::current_path(old, ec);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(std::string(settings_path()), std::string(names().work_dir) + "a.set");
}

TEST_F(Settings, SaveOverALongerFileLeavesExactlyTheImage) {
    write_bytes(at("long.set"), std::vector<uint8_t>(5000, 'z'));
    ASSERT_EQ(settings_save(at("long.set").c_str()), 1);
    EXPECT_EQ(fsys::file_size(at("long.set")), static_cast<uintmax_t>(SETTINGS_FILE_SIZE));
}

// The link must stay a link, with the target written in place and its 0600 mode kept.
TEST_F(Settings, SaveKeepsModeAndWritesThroughALink) {
    write_bytes(at("real.set"), {1, 2, 3});
    fsys::permissions(at("real.set"), fsys::perms::owner_read | fsys::perms::owner_write);
    fsys::create_symlink(at("real.set"), at("link.set"));
    ASSERT_EQ(settings_save(at("link.set").c_str()), 1);
    EXPECT_TRUE(fsys::is_symlink(at("link.set")));
    EXPECT_EQ(fsys::file_size(at("real.set")), static_cast<uintmax_t>(SETTINGS_FILE_SIZE));
    EXPECT_EQ(fsys::status(at("real.set")).permissions() & fsys::perms::all,
              fsys::perms::owner_read | fsys::perms::owner_write);
}

class SettingsOnScreen : public Settings {
  protected:
    // The memory console and screen are set up before the base fixture, and taken down after it.
    void SetUp() override {
        ASSERT_EQ(con_open_memory(25, 80), 1);
        screen_init();
        key_queue_reset();
        Settings::SetUp();
    }
    void TearDown() override {
        Settings::TearDown();
        screen_done();
        con_close();
    }
    // Typed after the answer before: message boxes take typed keys only.
    static void answer(uint16_t key) {
        // Each key gets a later time than the one before.
        static uint32_t typed_at = 0;
        key_event ev{};
        ev.key = key;
        ev.time = ++typed_at;
        key_queue_put(ev);
    }
};

// The injected ENOSPC makes the write fail, and a box asks what to do. An empty queue afterwards
// shows the box took the Esc. The old file stays as it was and no temporary is left.
TEST_F(SettingsOnScreen, FailedSaveKeepsTheOldFile) {
    std::vector<uint8_t> old = signature_then(SETTINGS_IMAGE_SIZE, 0x55);
    write_bytes(at("keep.set"), old);
    pfile_inject(PFILE_WRITE, ENOSPC, 1);
    answer(0x011B);  // Esc: give up the write
    EXPECT_EQ(settings_save(at("keep.set").c_str()), 0);
    EXPECT_EQ(key_queue().pending, 0);
    EXPECT_EQ(file_bytes(at("keep.set")), old);
    EXPECT_FALSE(fsys::exists(at("keep.set.tov-new")));
}

// A missing file opens no box, so the key stays queued, and the remembered path keeps its default.
TEST_F(SettingsOnScreen, MissingFileIsQuietAndKeepsThePath) {
    answer(0x011B);  // left in the queue unless a box asks
    EXPECT_EQ(settings_load(at("none.set").c_str()), 0);
    EXPECT_STREQ(settings_path(), "TOV.INI");
    EXPECT_EQ(key_queue().pending, 1);
}

}  // namespace

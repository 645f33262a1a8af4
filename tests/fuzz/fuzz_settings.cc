// Fuzz target for the settings file reader: any bytes as a whole settings file. A file that is
// refused must leave the record exactly as it was; one that is taken must leave every field in
// its range and every text terminated, so that a second check finds nothing to correct, and its
// image must hold the file's bytes wherever no correction was needed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/colours.h"
#include "base/settings.h"

namespace {

constexpr int text_fields[][2] = {{156, 4},  {160, 255}, {415, 255},  {670, 255}, {1585, 255},
                                  {1143, 4}, {1153, 40}, {1193, 255}, {1450, 80}};

void check(bool ok) {
    if (!ok) std::abort();
}

void check_ranges(const settings_block &b) {
    for (const win_pos &p : win_pos_table)
        check(p.col >= 0 && p.col < 80 && p.row >= 0 && p.row < 25);
    check(b.tab_size >= 0 && b.tab_size <= 255);
    check(b.block_mode >= 0 && b.block_mode <= 2);
    check(b.old_page_keys == 0 || b.old_page_keys == 1);
    check(b.write_eof == 0 || b.write_eof == 1);
    check(b.numlock_on == 0 || b.numlock_on == 1);
    check((b.file_flags & ~0x1F) == 0);
    check(b.mouse_on == 0 || b.mouse_on == 1);
    check(b.journal_off == 0 || b.journal_off == 1);
    check(b.search_direction == 1 || b.search_direction == -1);
    check(b.list_sort_key >= 0 && b.list_sort_key <= 3);
    check(b.list_sort_dir == 1 || b.list_sort_dir == -1);
    for (const view_layout &l : b.layouts)
        check(l.rows >= 1 && l.cols >= 1 && l.top >= 0 && l.left >= 0);
    const char *texts[] = {b.quote_prefix, b.backup_spec,   b.temp_spec,    b.help_file,
                           b.journal_dir,  b.def_ext,       b.printer_setup, b.printer_file,
                           b.shell_command};
    for (int i = 0; i < 9; i++)
        check(std::memchr(texts[i], 0, static_cast<size_t>(text_fields[i][1])) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    settings_reset();
    uint8_t before[SETTINGS_IMAGE_SIZE];
    settings_encode(before);
    int n = size > SETTINGS_FILE_SIZE + 1 ? SETTINGS_FILE_SIZE + 1 : static_cast<int>(size);
    int fixed = 0;
    int verdict = settings_take(data, n, &fixed);
    uint8_t image[SETTINGS_IMAGE_SIZE];
    settings_encode(image);
    if (verdict != SETTINGS_TAKEN) {
        check(std::memcmp(image, before, sizeof image) == 0);
        return 0;
    }
    // A whole file, or one written before the last fields were appended (they keep their
    // built-in values, which `before` holds).
    check(n == SETTINGS_FILE_SIZE || n == SETTINGS_BASE_FILE_SIZE);
    check_ranges(settings);
    check(settings_clamp() == 0);
    // Nothing corrected: the record is the file's image, apart from the last byte of each text
    // field, which is always a zero once read.
    if (fixed == 0) {
        uint8_t want[SETTINGS_IMAGE_SIZE];
        std::memcpy(want, before, sizeof want);
        std::memcpy(want, data + SETTINGS_SIG_SIZE, static_cast<size_t>(n - SETTINGS_SIG_SIZE));
        for (const auto &f : text_fields) want[f[0] + f[1] - 1] = 0;
        check(std::memcmp(image, want, sizeof image) == 0);
    }
    return 0;
}

// The settings record: its little-endian file image (screen tables first, then every field at
// its fixed offset) and the settings file's load and save.
#include "base/settings.h"

#include <cstdio>
#include <cstring>

#include "base/colours.h"
#include "base/file_names.h"
#include "base/fs.h"
#include "platform/file.h"

const char settings_signature[SETTINGS_SIG_SIZE] = "Tov_OS2_VERSION_2.15\n";

settings_state settings_st;
settings_block &settings = settings_st.block;

char *settings_path() {
    return settings_st.path;
}
char *settings_mask() {
    return settings_st.mask;
}

static_assert(sizeof(win_pos_table) + sizeof(colour_table) == SETTINGS_TABLES_SIZE);

void settings_reset() {
    settings_st = settings_state{};
    screen_reset_tables();
}

namespace {

constexpr int NAME_BUF = 256;

// One pass between the record and its image, in either direction, so that both directions
// share one list of offsets.
struct image_io {
    uint8_t *image;
    bool to_image;

    void i16(int off, int16_t &v) {
        if (to_image) {
            image[off] = static_cast<uint8_t>(v & 0xFF);
            image[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        } else {
            v = static_cast<int16_t>(image[off] | (image[off + 1] << 8));
        }
    }
    void raw(int off, void *p, int n) {
        if (to_image)
            std::memcpy(image + off, p, static_cast<size_t>(n));
        else
            std::memcpy(p, image + off, static_cast<size_t>(n));
    }
    // A text field; one taken from a file always ends in a zero byte, whatever the file holds.
    void text(int off, char *p, int n) {
        raw(off, p, n);
        if (!to_image) p[n - 1] = 0;
    }
};

void io_tables(image_io &io) {
    for (int i = 0; i < WIN_POSITIONS; i++) {
        io.i16(4 * i, win_pos_table[i].col);
        io.i16(4 * i + 2, win_pos_table[i].row);
    }
    io.raw(64, colour_table, sizeof colour_table);
}

void io_view_fields(image_io &io, settings_block &b) {
    io.i16(136, b.view_rows_above);
    io.i16(138, b.view_rows_below);
    io.i16(140, b.view_flags);
    io.i16(142, b.page_margin);
    io.i16(144, b.reserved144);
    io.i16(146, b.old_page_keys);
    io.i16(148, b.block_mode);
    io.i16(150, b.reserved150);
    io.i16(152, b.tab_size);
    io.i16(154, b.reserved154);
    io.text(156, b.quote_prefix, sizeof b.quote_prefix);
}

void io_file_fields(image_io &io, settings_block &b) {
    io.text(160, b.backup_spec, SETTINGS_TEXT_SIZE);
    io.text(415, b.temp_spec, SETTINGS_TEXT_SIZE);
    io.text(670, b.help_file, SETTINGS_TEXT_SIZE);
    io.i16(925, b.file_flags);
    io.i16(927, b.write_eof);
    io.i16(929, b.numlock_on);
    for (int i = 0; i < SETTINGS_LAYOUTS; i++) {
        io.i16(931 + 8 * i, b.layouts[i].rows);
        io.i16(933 + 8 * i, b.layouts[i].cols);
        io.i16(935 + 8 * i, b.layouts[i].top);
        io.i16(937 + 8 * i, b.layouts[i].left);
    }
}

void io_other_fields(image_io &io, settings_block &b) {
    io.i16(1139, b.search_options);
    io.i16(1141, b.search_direction);
    io.text(1143, b.def_ext, sizeof b.def_ext);
    io.i16(1147, b.list_sort_key);
    io.i16(1149, b.list_sort_dir);
    io.i16(1151, b.list_attr_filter);
    io.text(1153, b.printer_setup, sizeof b.printer_setup);
    io.text(1193, b.printer_file, SETTINGS_TEXT_SIZE);
    io.raw(1448, b.reserved1448, sizeof b.reserved1448);
    io.text(1450, b.shell_command, sizeof b.shell_command);
    io.i16(1530, b.shell_options);
    io.raw(1532, b.reserved1532, sizeof b.reserved1532);
}

void io_all(image_io &io) {
    settings_block &b = settings_st.block;
    io_tables(io);
    io_view_fields(io, b);
    io_file_fields(io, b);
    io_other_fields(io, b);
}

}  // namespace

void settings_encode(uint8_t image[SETTINGS_IMAGE_SIZE]) {
    image_io io{image, true};
    io_all(io);
}

void settings_decode(const uint8_t image[SETTINGS_IMAGE_SIZE]) {
    image_io io{const_cast<uint8_t *>(image), false};
    io_all(io);
}

int settings_sig_ok(const uint8_t *bytes, int got) {
    return got == SETTINGS_SIG_SIZE && std::memcmp(bytes, settings_signature, got) == 0;
}

void settings_overlay(const uint8_t *bytes, int got) {
    uint8_t image[SETTINGS_IMAGE_SIZE];
    settings_encode(image);
    if (got > SETTINGS_IMAGE_SIZE) got = SETTINGS_IMAGE_SIZE;
    if (got > 0) std::memcpy(image, bytes, static_cast<size_t>(got));
    settings_decode(image);
}

namespace {

// A name starting with '/' is remembered as it is; any other is taken to be in work_dir.
void remember_path(const char *name) {
    if (name[0] == '/')
        std::snprintf(settings_st.path, sizeof settings_st.path, "%s", name);
    else
        std::snprintf(settings_st.path, sizeof settings_st.path, "%s%s", names().work_dir, name);
}

}  // namespace

int settings_load(const char *name) {
    uint32_t h;
    if (!fs_open(name, &h, FS_READ)) return 0;
    uint8_t sig[SETTINGS_SIG_SIZE];
    int32_t last = fs_read(h, sig, SETTINGS_SIG_SIZE);
    if (last > 0 && settings_sig_ok(sig, last)) {
        uint8_t body[SETTINGS_IMAGE_SIZE];
        last = fs_read(h, body, SETTINGS_IMAGE_SIZE);
        settings_overlay(body, last);
    }
    fs_close(h);
    remember_path(name);
    return last > 0;
}

namespace {

// Writes the signature and the image to an open handle and closes it: 1 when all went out and
// is on disk.
int write_image(uint32_t h) {
    uint8_t image[SETTINGS_IMAGE_SIZE];
    settings_encode(image);
    int ok = fs_write(h, settings_signature, SETTINGS_SIG_SIZE) &&
             fs_write(h, image, SETTINGS_IMAGE_SIZE);
    return fs_close(h) && ok;
}

// The temporary file beside `target` is made quietly: where it cannot be made (a directory the
// user may not write, a name too long) the file is written in place instead.
int open_temp(const char *target, char *temp, uint32_t *h) {
    int n = std::snprintf(temp, NAME_BUF, "%s.tov-new", target);
    if (n >= NAME_BUF) return 0;
    return pfile_create(temp, h) == 0;
}

}  // namespace

int settings_save(const char *name) {
    char target[NAME_BUF], temp[NAME_BUF];
    fs_real_name(name, target, NAME_BUF);
    uint32_t h;
    if (!open_temp(target, temp, &h)) {
        if (!fs_create(target, &h)) return 0;
        return write_image(h);
    }
    int mode = fs_mode(target);
    int ok = write_image(h);
    if (ok && mode >= 0) fs_set_mode(temp, mode);
    if (ok) ok = fs_move(temp, target);
    if (!ok) pfile_delete(temp);
    return ok;
}

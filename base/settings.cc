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

// Fields appended after the first image, in the order they were added.
void io_added_fields(image_io &io, settings_block &b) {
    // Syntax colouring.
    io.i16(1571, b.syntax_off);
    io.raw(1573, b.syntax_colours, sizeof b.syntax_colours);
    // The mouse.
    io.i16(1581, b.mouse_on);
    // The journal.
    io.i16(1583, b.journal_off);
    io.text(1585, b.journal_dir, sizeof b.journal_dir);
}

void io_all(image_io &io) {
    settings_block &b = settings_st.block;
    io_tables(io);
    io_view_fields(io, b);
    io_file_fields(io, b);
    io_other_fields(io, b);
    io_added_fields(io, b);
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

namespace {

// Keeps *v within [lo, hi]; counts a correction.
void clamp16(int16_t &v, int lo, int hi, int &fixed) {
    if (v >= lo && v <= hi) return;
    v = static_cast<int16_t>(v < lo ? lo : hi);
    fixed++;
}

// Clears the bits outside `mask`; counts a correction.
void mask16(int16_t &v, int mask, int &fixed) {
    if ((v & ~mask) == 0) return;
    v = static_cast<int16_t>(v & mask);
    fixed++;
}

// A field that must be one of two values takes the first when it holds anything else.
void one_of(int16_t &v, int a, int b, int &fixed) {
    if (v == a || v == b) return;
    v = static_cast<int16_t>(a);
    fixed++;
}

// The largest window layout the views accept, in rows and columns.
constexpr int LAYOUT_MAX = 1024;

}  // namespace

void settings_screen_size(int rows, int cols) {
    settings_st.screen_rows = rows;
    settings_st.screen_cols = cols;
}

int settings_clamp() {
    int fixed = 0;
    settings_block &b = settings_st.block;
    int max_row = (settings_st.screen_rows > 25 ? settings_st.screen_rows : 25) - 1;
    int max_col = (settings_st.screen_cols > 80 ? settings_st.screen_cols : 80) - 1;
    for (win_pos &p : win_pos_table) {
        clamp16(p.col, 0, max_col, fixed);
        clamp16(p.row, 0, max_row, fixed);
    }
    clamp16(b.view_rows_above, 0, 4, fixed);
    clamp16(b.view_rows_below, 0, 4, fixed);
    mask16(b.view_flags,
           SET_VIEW_INSERT | SET_VIEW_AUTO_INDENT | SET_VIEW_USE_TABS | SET_VIEW_NO_CLIPBOARD,
           fixed);
    clamp16(b.page_margin, 0, LAYOUT_MAX, fixed);
    clamp16(b.old_page_keys, 0, 1, fixed);
    clamp16(b.block_mode, 0, 2, fixed);
    clamp16(b.tab_size, 0, 255, fixed);
    mask16(
        b.file_flags,
        FILE_BACKUP | FILE_SAFE_SAVE | FILE_EXPAND_TABS | FILE_COMPRESS_TABS | FILE_NO_EDITORCONFIG,
        fixed);
    clamp16(b.write_eof, 0, 1, fixed);
    clamp16(b.numlock_on, 0, 1, fixed);
    clamp16(b.mouse_on, 0, 1, fixed);
    clamp16(b.journal_off, 0, 1, fixed);
    for (view_layout &l : b.layouts) {
        clamp16(l.rows, 1, LAYOUT_MAX, fixed);
        clamp16(l.cols, 1, LAYOUT_MAX, fixed);
        clamp16(l.top, 0, max_row, fixed);
        clamp16(l.left, 0, max_col, fixed);
    }
    one_of(b.search_direction, 1, -1, fixed);
    clamp16(b.list_sort_key, 0, 3, fixed);
    one_of(b.list_sort_dir, 1, -1, fixed);
    mask16(b.list_attr_filter, 0xFF, fixed);
    mask16(b.shell_options, SHELL_SCREEN | SHELL_LOAD_LOG | SHELL_FILE_SAVE | SHELL_ALL_SAVE,
           fixed);
    clamp16(b.syntax_off, 0, 1, fixed);
    for (uint8_t &c : b.syntax_colours)
        if (c > 0x0F) {
            c &= 0x0F;
            fixed++;
        }
    return fixed;
}

namespace {

// Offset and size of every text field of the image.
constexpr int TEXT_FIELDS[][2] = {{156, 4},  {160, 255}, {415, 255},  {670, 255}, {1585, 255},
                                  {1143, 4}, {1153, 40}, {1193, 255}, {1450, 80}};

int unterminated_texts(const uint8_t *image) {
    int n = 0;
    for (const auto &f : TEXT_FIELDS)
        if (std::memchr(image + f[0], 0, static_cast<size_t>(f[1])) == nullptr) n++;
    return n;
}

}  // namespace

int settings_take(const uint8_t *file, int size, int *fixed) {
    *fixed = 0;
    if (size <= 0) return SETTINGS_EMPTY;
    if (size < SETTINGS_SIG_SIZE || !settings_sig_ok(file, SETTINGS_SIG_SIZE))
        return SETTINGS_NOT_OURS;
    // A settings file has one size: anything shorter was cut off, anything longer was written
    // by something else; taking part of it would leave the record half old, half new.
    int image_size = size - SETTINGS_SIG_SIZE;
    if (image_size != SETTINGS_IMAGE_SIZE && image_size != SETTINGS_IMAGE_SIZE_FIRST)
        return SETTINGS_BAD_SIZE;
    // A file of the first size: the appended fields keep their built-in values.
    uint8_t image[SETTINGS_IMAGE_SIZE];
    settings_block built_in{};
    image_io defaults{image, true};
    io_added_fields(defaults, built_in);
    std::memcpy(image, file + SETTINGS_SIG_SIZE, static_cast<size_t>(image_size));
    *fixed = unterminated_texts(image);
    settings_decode(image);
    *fixed += settings_clamp();
    return SETTINGS_TAKEN;
}

int settings_load(const char *name) {
    uint32_t h;
    settings_st.fixed = 0;
    settings_st.verdict = SETTINGS_NOT_OPENED;
    if (!fs_open(name, &h, FS_READ)) return 0;
    // One byte more than a settings file holds tells a longer file from one of the right size.
    uint8_t file[SETTINGS_FILE_SIZE + 1];
    int got = 0;
    for (;;) {
        int32_t n = fs_read(h, file + got, static_cast<int32_t>(sizeof file) - got);
        if (n <= 0) break;
        got += n;
        if (got == static_cast<int>(sizeof file)) break;
    }
    fs_close(h);
    settings_st.verdict = settings_take(file, got, &settings_st.fixed);
    if (settings_st.verdict == SETTINGS_TAKEN) {
        remember_path(name);
        settings_st.known = 1;
    }
    // As with reads of the record straight from the file: a file holding only the signature
    // gave nothing at its last read.
    return got > 0 && got != SETTINGS_SIG_SIZE;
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
        if (!write_image(h)) return 0;
        settings_st.known = 1;
        return 1;
    }
    int mode = fs_mode(target);
    int ok = write_image(h);
    if (ok && mode >= 0) fs_set_mode(temp, mode);
    if (ok) ok = fs_move(temp, target);
    if (!ok) pfile_delete(temp);
    if (ok) settings_st.known = 1;
    return ok;
}

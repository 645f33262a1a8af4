// The settings record: every option of the editor in one fixed record for the whole run, its
// built-in values, and the settings file (a signature line followed by the record's 1583-byte
// image, little-endian). The window positions and colour table that open the image live in the
// screen layer (win_pos_table, colour_table); loading and saving copy them in and out. A file
// of the first, 1571-byte image still loads: the fields appended since get built-in values.
#pragma once
#include <array>
#include <cstdint>

constexpr int SETTINGS_SIG_SIZE = 22;           // "Tov_OS2_VERSION_2.15\n\0"
constexpr int SETTINGS_BASE_IMAGE_SIZE = 1571;  // the record as files first had it
constexpr int SETTINGS_BASE_FILE_SIZE = SETTINGS_SIG_SIZE + SETTINGS_BASE_IMAGE_SIZE;  // 1593
// The image before fields were appended to it: files of that size load too.
constexpr int SETTINGS_IMAGE_SIZE_FIRST = SETTINGS_BASE_IMAGE_SIZE;
// Fields appended after the first record, each block at the end of the one before.
constexpr int SETTINGS_SYNTAX_SIZE = 10;         // syntax colouring: switch and class colours
constexpr int SETTINGS_MOUSE_SIZE = 2;           // the mouse switch
constexpr int SETTINGS_JOURNAL_SIZE = 2 + 255;  // the journal switch and folder
constexpr int SETTINGS_IMAGE_SIZE = SETTINGS_BASE_IMAGE_SIZE + SETTINGS_SYNTAX_SIZE +
                                    SETTINGS_MOUSE_SIZE + SETTINGS_JOURNAL_SIZE;  // 1840
constexpr int SETTINGS_FILE_SIZE = SETTINGS_SIG_SIZE + SETTINGS_IMAGE_SIZE;       // 1862
constexpr int SETTINGS_TABLES_SIZE = 136;  // win_pos_table (64) + colour_table (72)
constexpr int SETTINGS_TEXT_SIZE = 255;    // the path-like texts of the record
constexpr int SETTINGS_LAYOUTS = 26;       // entries of the view layout table

extern const char settings_signature[SETTINGS_SIG_SIZE];

// File flags (settings_block::file_flags).
enum : int {
    FILE_BACKUP = 1,         // keep a backup copy when saving
    FILE_SAFE_SAVE = 2,      // write a temporary file first, then move it over the file
    FILE_EXPAND_TABS = 4,    // expand tabs when loading
    FILE_COMPRESS_TABS = 8,  // compress leading blanks to tabs when saving
    // Set, .editorconfig files are not read. Clear in the built-in value and in settings files
    // written before it existed, so EditorConfig is on by default.
    FILE_NO_EDITORCONFIG = 0x10,
};

// Default view flags (settings_block::view_flags); the same bits as a view's own flags.
enum : int {
    SET_VIEW_INSERT = 1,
    SET_VIEW_AUTO_INDENT = 2,
    SET_VIEW_USE_TABS = 8,
    // Not a view flag: set, copied blocks are not handed to the terminal's clipboard. Clear in
    // the built-in value and in settings files written before it existed, so the default is on.
    SET_VIEW_NO_CLIPBOARD = 0x100,
};

// Shell options (settings_block::shell_options).
enum : int {
    SHELL_SCREEN = 1,     // "Screen": swap to the user's screen while the command runs
    SHELL_LOAD_LOG = 4,   // "Load log": load the log file afterwards
    SHELL_FILE_SAVE = 8,  // "File save": save the current file first
    SHELL_ALL_SAVE = 16,  // "All save": save every changed file first
};

// One entry of the view layout table: the size and place of a new view's window.
struct view_layout {
    int16_t rows;
    int16_t cols;
    int16_t top;
    int16_t left;
};
using view_layout_table = std::array<view_layout, SETTINGS_LAYOUTS>;
// Built-in layouts: entry 1 a 15 x 60 window at (10, 10), every other one the whole 24 x 80.
constexpr view_layout_table settings_default_layouts() {
    view_layout_table t{};
    for (auto &l : t) l = view_layout{24, 80, 0, 0};
    t[1] = view_layout{15, 60, 10, 10};
    return t;
}

// The record in memory; a value-initialised record holds the built-in values. Fields are naturally
// aligned so callers may take their address (value slots of the option lists edit them in place);
// settings_encode / settings_decode turn it into the file image and back. Image offsets are given
// after each field. Texts are zero-terminated inside their fields. Reserved fields carry whatever
// bytes were loaded and are written back.
struct settings_block {
    int16_t view_rows_above = 1;  // 136: rows a view window keeps above its text
    int16_t view_rows_below = 1;  // 138: rows a view window keeps below its text
    int16_t view_flags =
        SET_VIEW_INSERT | SET_VIEW_AUTO_INDENT;  // 140: SET_VIEW_* defaults of new views
    int16_t page_margin = 0;      // 142: default page margin of a view (new-style PgUp/PgDn)
    int16_t reserved144 = 0;      // 144: copied into each new view, not used
    int16_t old_page_keys = 1;    // 146: "Old PageUp/Dn": 1 on, 0 off
    int16_t block_mode = 0;       // 148: default block mode (0 stream, 1 lines, 2 columns)
    int16_t reserved150 = 9;      // 150
    int16_t tab_size = 4;         // 152: default tab size
    int16_t reserved154 = 1000;   // 154: copied into each new view, not used
    char quote_prefix[4] = ">>";  // 156: block quote prefix, at most 3 characters
    char backup_spec[SETTINGS_TEXT_SIZE] = "*.BAK";  // 160: backup file spec ("*.BAK")
    char temp_spec[SETTINGS_TEXT_SIZE] = "*.S$";  // 415: temporary file spec for safe save ("*.S$")
    char help_file[SETTINGS_TEXT_SIZE] = "";      // 670: the help file name
    // Tabs are kept as the file has them (Makefiles, binary files); Expand and Compress tabs are
    // there to be turned on.
    int16_t file_flags = FILE_SAFE_SAVE;                     // 925: FILE_* bits
    int16_t write_eof = 0;                                   // 927: "Write EOF": 1 on
    int16_t numlock_on = 0;                                  // 929: "Numlock ON ?": 1 on
    view_layout_table layouts = settings_default_layouts();  // 931: view layout table
    int16_t search_options = 0x00A0;                         // 1139: search option bits
    int16_t search_direction = 1;                            // 1141: 1 forwards, -1 backwards
    char def_ext[4] = "C";                                   // 1143: default file extension
    int16_t list_sort_key = 0;        // 1147: file list: 0 name, 1 extension, 2 date/time, 3 size
    int16_t list_sort_dir = 1;        // 1149: file list sort direction, 1 or -1
    int16_t list_attr_filter = 0x21;  // 1151: file list attribute filter
    char printer_setup[40] = "";      // 1153: printer setup string, at most 39 characters
    char printer_file[SETTINGS_TEXT_SIZE] = "PRN";          // 1193: printer file ("PRN")
    uint8_t reserved1448[2] = {' ', ' '};                   // 1448: two blanks
    char shell_command[80] = "make 2>&1 | tee LOG.TXT";     // 1450: shell command template
    int16_t shell_options = SHELL_SCREEN | SHELL_LOAD_LOG;  // 1530: SHELL_* bits
    uint8_t reserved1532[39] = {' ', ' ', ' '};             // 1532: three blanks, then zero bytes
    // Appended fields (older files lack them and get these values).
    // Syntax colouring.
    int16_t syntax_off = 0;  // 1571: 1 shows every file in the plain text colour
    // 1573: the foreground colour (low four bits) of each syntax class over a view's own
    // background, by class (SYN_*; byte 0, plain text, unused).
    uint8_t syntax_colours[8] = {0x00, 0x07, 0x0F, 0x0B, 0x0D, 0x0C, 0x0A, 0x03};
    int16_t mouse_on = 1;  // 1581: "Mouse": 1 mouse reports asked for, 0 the terminal's own
    // The journal of unsaved work: on, in the default folder, for older files.
    int16_t journal_off = 0;                    // 1583: 1: no journal is written
    char journal_dir[SETTINGS_TEXT_SIZE] = "";  // 1585: its folder; "": the default
};

// The settings of the run, and the names the settings file items remember.
struct settings_state {
    settings_block block;
    char path[256] = "TOV.INI";  // the settings file last loaded (when it could be opened) or saved
    char mask[80] = "tov.ini";   // text offered by the "Load" item's prompt
    char name[256] = "";         // the name being loaded or saved
    int known = 0;               // a settings file was loaded (opened) or saved during this run
    int verdict = 0;             // SETTINGS_* of the last settings_load
    int fixed = 0;               // fields the last settings_load had to correct
    int screen_rows = 25, screen_cols = 80;  // the screen that window positions must lie on
};

// What settings_load made of a file.
enum : int {
    SETTINGS_TAKEN = 0,       // the record was replaced (perhaps with corrected values)
    SETTINGS_NOT_OPENED = 1,  // the file could not be opened
    SETTINGS_EMPTY = 2,       // the file holds nothing
    SETTINGS_NOT_OURS = 3,    // another signature: nothing changed
    SETTINGS_BAD_SIZE = 4,    // our signature but shorter or longer than a settings file
};
extern settings_state settings_st;

// The one settings record of the run (settings_st.block).
extern settings_block &settings;
// The remembered settings file name and the Load prompt's text (settings_st.path and .mask).
char *settings_path();
char *settings_mask();

// Every field back to its built-in value, settings_path "TOV.INI", settings_mask "tov.ini",
// and win_pos_table / colour_table to the screen layer's defaults.
void settings_reset();

// The image of the record: win_pos_table and colour_table first, then the record.
void settings_encode(uint8_t image[SETTINGS_IMAGE_SIZE]);
// Takes an image back: the screen tables and every field of the record.
void settings_decode(const uint8_t image[SETTINGS_IMAGE_SIZE]);

// 1 when the first `got` bytes of a file are the whole signature.
int settings_sig_ok(const uint8_t *bytes, int got);
// What loading does with the bytes after the signature: the image is replaced as far as the
// `got` bytes reach (at most SETTINGS_IMAGE_SIZE), the rest keeps its values.
void settings_overlay(const uint8_t *bytes, int got);

// The screen the window positions must lie on; positions inside the standard 80 x 25 screen are
// always accepted, as lists are moved inside a smaller screen when they open.
void settings_screen_size(int rows, int cols);
// Corrects every field of the record and the screen tables that lies outside its range (tab
// size, switches, window positions, list keys...); answers how many were corrected.
int settings_clamp();
// Takes the bytes of a whole settings file (`size` of them; a size past SETTINGS_FILE_SIZE says
// the file was longer): a file with our signature and exactly the right size (or the size of a
// file written before the last fields were appended: those keep their built-in values) replaces the
// whole record, out-of-range values corrected; anything else changes nothing. Answers SETTINGS_*
// and sets *fixed to the fields that were corrected (texts without their ending zero among them).
int settings_take(const uint8_t *file, int size, int *fixed);

// Loads a settings file: 1 when it was opened and its last read gave at least one byte (a file
// with another signature or of the wrong size answers 1 too, changing nothing); 0 when it could
// not be opened or was empty. settings_st.verdict and .fixed tell the caller what happened, so
// that it can say so. Only a file that was taken becomes settings_path, so that "Save" never
// offers to overwrite a file that is not a settings file.
int settings_load(const char *name);
// Writes the signature and the record to `name` (a new file or a replaced one): 1 when the whole
// file was written, 0 otherwise; a failed save leaves any old file as it was.
int settings_save(const char *name);

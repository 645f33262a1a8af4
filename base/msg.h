// Messages to the user: the key sets a box offers, messages by name, and the calls every layer
// makes to show one (the modal box that answers with the key the user pressed, the file error
// box with the system's explanation, the assertion box). The table itself is msg_table.h.
#pragma once
#include <cstdint>

#include "base/msg_table.h"

// Key set bits: each adds one label to the box and one key that answers it with the bit itself.
enum : int {
    MSG_SPACE_CONTINUE = 0x01,  // "SPACE-continue": Space
    MSG_ESC_ABORT = 0x02,       // "ESC-abort": Esc
    MSG_RETURN_RETRY = 0x04,    // "RETURN-retry": Enter or keypad Enter
    MSG_ESC_CANCEL = 0x08,      // "ESC-cancel": Esc, when ESC-abort is not in the set
    MSG_YES = 0x10,             // "Y-yes": Y or y
    MSG_NO = 0x20,              // "N-no": N or n
    MSG_APPEND = 0x40,          // "A-append": A or a
};

// A message of the table by name: its group and code.
struct msg_id {
    int16_t group;
    int16_t code;
};
constexpr msg_id MSG_UNSAVED_CHANGES = {2, 100};       // "File has unsaved changes."
constexpr msg_id MSG_FILE_TOO_BIG = {2, 101};          // "File is too big for memory: ..."
constexpr msg_id MSG_LINES_SPLIT = {2, 102};           // "Lines longer than 8184 characters"
constexpr msg_id MSG_RELOAD_CHANGED = {2, 2};         // "File was changed by another program."
constexpr msg_id MSG_CHANGED_ON_DISK = {2, 106};       // "... since it was loaded."
constexpr msg_id MSG_PARTIAL_NOT_SAVED = {2, 107};     // "The text is incomplete: ..."
constexpr msg_id MSG_CANNOT_OPEN_OUTPUT = {2, 200};    // "Could not open output file"
constexpr msg_id MSG_WRITE_ERROR = {2, 201};           // "Error writing to file"
constexpr msg_id MSG_WILDCARD_NAME = {2, 108};       // "A file name cannot hold * or ?"
constexpr msg_id MSG_NO_FILE_NAME = {2, 203};          // "File has no name!"
constexpr msg_id MSG_BACKUP_FAILED = {2, 204};         // "Could not move file to backup"
constexpr msg_id MSG_FILE_EXISTS = {3, 103};         // "File already exists."
constexpr msg_id MSG_COPY_TO_ITSELF = {3, 201};        // "Cannot copy file to itself!"
constexpr msg_id MSG_CHANGE_NOT_UNDOABLE = {8, 100};   // "This change cannot be undone."
constexpr msg_id MSG_LINE_OPTION_NO_FILE = {20, 200};  // "#<line> option given with no file loaded"
constexpr msg_id MSG_BAD_OPTION = {20, 201};           // "bad option switch"
constexpr msg_id MSG_NUMBER_OUT_OF_RANGE = {20, 100};  // "Number out of range."
constexpr msg_id MSG_REGEX_INVALID = {40, 200};        // "Invalid regular expression"
constexpr msg_id MSG_REGEX_RUNAWAY = {40, 201};        // "The pattern backtracks too much ..."
constexpr msg_id MSG_SYNTAX_BAD_DEFINITION = {41, 100};  // "Syntax definition not used:"
// The journal of unsaved work.
constexpr msg_id MSG_JOURNAL_DIR = {43, 100};        // "The journal folder cannot be used"
constexpr msg_id MSG_JOURNAL_WRITE = {43, 101};      // "The journal could not be written"
constexpr msg_id MSG_JOURNAL_DAMAGED = {43, 102};    // "A journal is damaged or not ours: ..."
constexpr msg_id MSG_JOURNAL_MISMATCH = {43, 103};   // "The journal does not fit the file: ..."
constexpr msg_id MSG_JOURNAL_READ_ONLY = {43, 200};  // "File is open read-only: ..."
constexpr msg_id MSG_OPENED_READ_ONLY = {45, 200};   // "File was opened read-only (tov -R)"

// The modal message box: shows the message, the caller's text line (a file name, an argument;
// may be null or empty) and the key labels, waits for one of the keys and answers its bit.
// At least one key bit must be given.
int show_msg(int group, int code, int keys, const char *text);
int show_msg0(int group, int code, int keys);
int show_msg(msg_id id, int keys, const char *text);
int show_msg0(msg_id id, int keys);
// The box for a failing file-system call: locus and class numbers, the file's name and the
// system's explanation of error number `code`.
int show_file_error(int locus, int err_class, int code, int keys, const char *name);

// When `cond` is false: the red "Assert Fails!" box with source, line and condition text; Esc
// ends the program at once, any other key lets it go on.
void assert_check(int cond, const char *text, const char *source, int line);

// The boxes are drawn by the dialogs layer, which installs them at start-up. Without them (the
// text store's own tests) a message is answered by the next key alone and nothing is drawn.
struct msg_box_fns {
    int (*show)(int group, int code, int keys, const char *text);
    int (*file_error)(int locus, int err_class, int code, int keys, const char *name);
    void (*assert_box)(const char *text, const char *source, int line);
};
void msg_set_boxes(const msg_box_fns *fns);

// The table of user messages and the rules around it that need no screen: look-up by (group,
// code), the severity word, and which key answers a key set.
#include "base/msg_table.h"

#include <cstddef>

#include "base/key_words.h"
#include "base/msg.h"

// Rows are searched from the top, so they need no order (8/100 follows 8/201), and a repeated
// group and code would leave the later row unreachable. The -1 row must stay last: find_msg stops
// there and answers it for a message that is not in the table.
const msg_row msg_table[] = {
    {0, 0, "Test message", "Doesn't mean anything"},
    {2, 1, "File could not be loaded.", nullptr},
    {2, 2, "File was changed by another program.", "Load it again?"},
    {2, 100, "File has unsaved changes.", "Save file?"},
    {2, 101, "File is too big for memory: only part of it is loaded",
     "It will not be saved over the file; Save As can save the part"},
    {2, 102, "Lines over 8184 characters show as several rows", "and save as one line"},
    {2, 103, "Not a regular file", "Only regular files can be edited"},
    {2, 104, "File is too big to load", "It does not fit in memory"},
    {2, 105, "The old text could not be put back", "A copy of it is kept in this file"},
    {2, 106, "File was changed by another program since it was loaded.", "Overwrite it?"},
    {2, 107, "The text is incomplete: only part of the file was loaded",
     "It is not saved over the file; Save As can save it elsewhere"},
    {2, 108, "A file name cannot hold * or ?", "Nothing was written"},
    {2, 200, "Could not open output file", "File NOT saved"},
    {2, 201, "Error writing to file", "File NOT saved"},
    {2, 203, "File has no name!", nullptr},
    {2, 204, "Could not move file to backup", nullptr},
    {2, 205, "Cannot find the help file tov.hlp along PATH or HELP,",
     "beside tov, as the Help path setting, nor as:"},
    {3, 100, "Are you sure?", ""},
    {3, 101, "Destination file already exists;", "Overwrite it anyway?"},
    {3, 102, "Are you sure you want to modify file attributes?", ""},
    {3, 103, "File already exists.", "Overwrite it (Y) or append to it (A)?"},
    {3, 200, "Disk Error!", "Unable to complete operation"},
    {3, 201, "Cannot copy file to itself!", "Operation aborted"},
    {3, 202, "No files selected for multi-file operation", ""},
    {3, 204, "Error accessing DOS service", nullptr},
    {4, 1, "No block defined.", nullptr},
    {4, 200, "Heap full!", "Cannot allocate scrap buffer"},
    {4, 201, "No current scrap buffer", nullptr},
    {4, 202, "Bad block command:  active sheet == scrap sheet", nullptr},
    {4, 203, "Block does not fit here:", "too many lines or a line too long"},
    {5, 200, "File has no name", "Cannot save"},
    {8, 200, "Unable to compile search expression", ""},
    {8, 201, "Unable to allocate memory for", "search expression"},
    {8, 100, "This change cannot be undone.", "Go on?"},
    {8, 202, "No search/replace strings specified", ""},
    {8, 204, "Out of memory", "Replacing stopped there"},
    {9, 200, "already recording a macro.", "cannot nest recording sessions"},
    {10, 200, "Filename is too long", nullptr},
    {10, 201, "You must set a filelist first", nullptr},
    {11, 1, "Unable to load settings", nullptr},
    {11, 2, "Not a settings file", "Nothing was changed"},
    {11, 3, "Settings file is cut short or too long", "Nothing was changed"},
    {11, 4, "Settings file held values out of range", "They were corrected"},
    {11, 200, "Unable to save settings", nullptr},
    {12, 200, "DOS Critical Error", nullptr},
    {13, 200, "Subject not found in help file", nullptr},
    {13, 201, "Error reading from help file", nullptr},
    {13, 202, "Corrupted help file", nullptr},
    {13, 203, "No help on help availiable", nullptr},
    {20, 100, "Number out of range.", "Type a number in the range above."},
    {20, 200, "#<line> option given with no file loaded", nullptr},
    {20, 201, "bad option switch", nullptr},
    {20, 202, "could not shell", nullptr},
    {30, 1, "error parsing filename", nullptr},
    // Regular-expression search.
    {40, 200, "Invalid regular expression", "Nothing was searched"},
    {40, 201, "The pattern backtracks too much and was stopped", "Make it simpler or more exact"},
    // The key map and the command prompt
    {44, 1, "No command starts with that name", nullptr},
    {44, 100, "Key map: unknown key, the line is skipped", nullptr},
    {44, 101, "Key map: unknown command, the line is skipped", nullptr},
    {44, 102, "Key map: key bound twice, the first binding stays", nullptr},
    {44, 103, "Key map: not KEY = command, the line is skipped", nullptr},
    {44, 104, "Key map: unknown preset, the line is skipped", nullptr},
    {44, 105, "Key map: more errors in the file", nullptr},
    {41, 100, "Syntax definition not used:", nullptr},
    // The journal of unsaved work and the file locks.
    {43, 100, "The journal folder cannot be used", "Unsaved work is not journalled"},
    {43, 101, "The journal could not be written", nullptr},
    {43, 102, "A journal is damaged or not ours: left as it is", nullptr},
    {43, 103, "The journal does not fit the file: it changed on disk", "The journal is kept"},
    {43, 200, "File is open read-only: another tov has it open", "Nothing was written"},
    // Files opened read-only on the command line.
    {45, 200, "File was opened read-only (tov -R)", "Nothing was written; Save As saves a copy"},
    {-1, -1, nullptr, nullptr},
};

const msg_row *find_msg(int group, int code) {
    const msg_row *row = msg_table;
    // The end marker is tested before the match. For example, find_msg(2, 106) stops at "File was
    // changed by another program since it was loaded.", while find_msg(2, 999) walks to the -1
    // row.
    for (; row->group != -1; ++row) {
        if (row->group == group && row->code == code) break;
    }
    // The answer is never null. A caller tells a miss by the row's null line1, or by its group of
    // -1.
    return row;
}

// Only the code decides the severity, not the group. Code 99 gives "Notice:", 100 and 199 give
// "Warning:", and 200 gives "Error:". Negative codes, the end row's -1 among them, give "Notice:".
const char *msg_severity(int code) {
    if (code < 100) return "Notice:";
    if (code < 200) return "Warning:";
    return "Error:";
}

// The answer is the key's bit masked by the set, so a key whose label the box does not show gives
// 0, and answer_by_key goes on reading keys.
int msg_answer(int keys, uint16_t key) {
    switch (key) {
        // Space and A are settled before the continue-only rule below. That rule never needs them:
        // Space already answers continue, and A has no other meaning.
        case KEY_SPACE:
            // With keys = MSG_YES | MSG_NO, Space gives 0, and the box keeps waiting.
            return keys & MSG_SPACE_CONTINUE;
        case KEY_A:
        case KEY_SHIFT_A:
            return keys & MSG_APPEND;
        default:
            break;
    }
    // A notice that only offers to go on is got rid of with Esc or Enter too, as every other
    // box is.
    if (keys == MSG_SPACE_CONTINUE && (key == KEY_ESC || key == KEY_ENTER || key == KEY_PAD_ENTER))
        return MSG_SPACE_CONTINUE;
    // This is reached for every key but Space and A, unless a continue-only box has already taken
    // Esc or Enter.
    switch (key) {
        case KEY_ESC:
            // With both Esc labels in the set, Esc answers abort.
            if (keys & MSG_ESC_ABORT) return MSG_ESC_ABORT;
            // Here abort is not in the set. For example, keys = MSG_YES | MSG_ESC_CANCEL gives
            // 0x08, and keys = MSG_YES | MSG_NO gives 0, so Esc does nothing in a plain yes/no
            // box.
            return keys & MSG_ESC_CANCEL;
        // In a box of exactly MSG_SPACE_CONTINUE, Enter was already turned into 0x01 above. With
        // MSG_SPACE_CONTINUE | MSG_RETURN_RETRY the set is not continue-only, so Enter answers
        // 0x04 here.
        case KEY_ENTER:
        case KEY_PAD_ENTER:
            return keys & MSG_RETURN_RETRY;
        // Both letter cases answer, so Caps Lock does not matter. The same holds for N below and
        // for A above.
        case KEY_SHIFT_Y:
        case KEY_Y:
            return keys & MSG_YES;
        case KEY_SHIFT_N:
        case KEY_N:
            return keys & MSG_NO;
        default:
            // Every other key word (arrows, function keys, other letters) answers 0 whatever the
            // set holds, so only the keys listed above can close a box.
            return 0;
    }
}

// Every help context the editor sets, in one table: the dialogs, menus and prompts take their
// (section, topic) pairs from here, and a test checks that the help file answers each of them,
// so a place without help cannot slip in unnoticed.
#pragma once
#include <cstdint>

struct help_context_use {
    int16_t section;
    int16_t first_topic;
    int16_t count;  // topics first_topic ... first_topic + count - 1 (item help of a list)
    const char *where;
};

extern const help_context_use help_context_uses[];
extern const int help_context_use_count;

// Sections of the help file.
enum : int16_t {
    HELP_SEC_MAIN = 1,
    HELP_SEC_FILE = 2,
    HELP_SEC_BLOCK = 3,
    HELP_SEC_SIZE = 4,
    HELP_SEC_OPTIONS = 5,
    HELP_SEC_SEARCH = 6,
    HELP_SEC_FILE_LIST = 7,
    HELP_SEC_CHART = 8,
    HELP_SEC_PRINT = 9,
    HELP_SEC_MENU = 10,  // the menu bar and the message boxes
    HELP_SEC_QUERY = 11,
    HELP_SEC_PROMPT = 12,
    HELP_SEC_SHELL = 13,
    HELP_SEC_MOVE = 15,
    HELP_SEC_REGEX = 20,  // regular-expression search
    HELP_SEC_COMMANDS = 24,  // the command prompt, the key maps
    HELP_SEC_JOURNAL = 23,  // the journal of unsaved work: recovery and file locks
    HELP_SEC_SYNTAX = 21,   // syntax colouring
    HELP_SEC_HELP = 255,
};

// Topics of the commands section.
enum : int16_t {
    HELP_COMMANDS_ALL = 1,  // "All commands", listed with the keys in force
};

// Topics and places of the dialogs outside the prompts.
enum : int16_t {
    HELP_TOPIC_FIRST = 1,       // the one topic of a section's dialog
    HELP_BLOCK_PULLDOWN = 2,    // Block pull-down: first item's topic
    HELP_BLOCK_MODE_LIST = 12,  // the Block menu's Mode list
    HELP_SEARCH_PULLDOWN = 2,   // Search pull-down: first item's topic
    HELP_SEARCH_DIALOG = 20,    // a search or replace command while it runs
    HELP_MENU_COLUMN = 20,      // where the help window of a pull-down goes
    HELP_MENU_ROW = 10,
    HELP_CENTRED = -1,     // column or row: centre the help window
    HELP_MENU_BAR = 1,     // section HELP_SEC_MENU: the bar itself
    HELP_MESSAGE_BOX = 2,  // section HELP_SEC_MENU: a message box waiting for its answer
};

// Regular-expression search topics (section 20): the prompts' help while Use regex is on.
enum : int16_t {
    HELP_REGEX_FIND = 1,
    HELP_REGEX_REPLACE = 2,
};

// Syntax colouring topics (section 21).
enum : int16_t {
    HELP_SYNTAX_CLASSES = 1,  // the "Code syntax" list of classes, item help (7 items)
};

// Prompt topics (section 12).
enum : int16_t {
    HELP_PROMPT_GOTO_LINE = 1,
    HELP_PROMPT_SAVE = 2,
    HELP_PROMPT_FIND = 3,
    HELP_PROMPT_FIND_WORDS = 4,
    HELP_PROMPT_REPLACE = 5,
    HELP_PROMPT_REPLACE_WORDS = 6,
    HELP_PROMPT_TAB_SIZE = 8,
    HELP_PROMPT_BACKUP_SPEC = 9,
    HELP_PROMPT_TEMP_SPEC = 10,
    HELP_PROMPT_HELP_FILE = 11,
    HELP_PROMPT_DEF_EXT = 12,
    HELP_PROMPT_PRINTER = 13,
    HELP_PROMPT_ADJUST = 100,
    HELP_PROMPT_JOURNAL_DIR = 23,  // "Journal folder:"
};

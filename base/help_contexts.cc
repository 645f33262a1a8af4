// The table of every help context the editor sets; see help_contexts.h.
#include "base/help_contexts.h"

// Each entry covers count consecutive topics from first_topic, so {HELP_SEC_FILE, 2, 8} stands for
// topics 2 to 9 of the File section. Ranges within one section sit next to each other without
// overlap: the Block pull-down's topics 2 to 11 end just before HELP_BLOCK_MODE_LIST (12), and the
// colour entries run 101 to 104, 105 to 111, then 112.
const help_context_use help_context_uses[] = {
    {HELP_SEC_MAIN, 1, 1, "main loop"},
    {HELP_SEC_FILE, 2, 8, "File pull-down, item help"},
    {HELP_SEC_BLOCK, 1, 1, "view list (F10)"},
    {HELP_SEC_BLOCK, HELP_BLOCK_PULLDOWN, 10, "Block pull-down, item help"},
    {HELP_SEC_BLOCK, HELP_BLOCK_MODE_LIST, 1, "Block Mode list"},
    {HELP_SEC_SIZE, 1, 1, "window size"},
    {HELP_SEC_OPTIONS, 2, 6, "Options pull-down, item help"},
    // The settings dialogs use item help from these first topics.
    {HELP_SEC_OPTIONS, 21, 10, "Colors list"},
    {HELP_SEC_OPTIONS, 41, 17, "Editor list"},
    {HELP_SEC_OPTIONS, 61, 4, "View list"},
    {HELP_SEC_OPTIONS, 81, 3, "Path list"},
    {HELP_SEC_OPTIONS, 101, 4, "colour set list"},
    {HELP_SEC_OPTIONS, 105, 7, "colour editor's role list"},
    {HELP_SEC_OPTIONS, 112, 1, "colour picker"},
    {HELP_SEC_SEARCH, HELP_SEARCH_PULLDOWN, 8, "Search pull-down, item help"},
    {HELP_SEC_SEARCH, HELP_SEARCH_DIALOG, 1, "search dialog"},
    {HELP_SEC_FILE_LIST, 1, 1, "file list"},
    {HELP_SEC_FILE_LIST, 3, 1, "file list attribute filter"},
    {HELP_SEC_FILE_LIST, 4, 1, "file list pattern edit"},
    {HELP_SEC_CHART, 1, 1, "ASCII chart"},
    {HELP_SEC_PRINT, 10, 5, "Print pull-down, item help"},
    {HELP_SEC_MENU, HELP_MENU_BAR, 1, "menu bar"},
    {HELP_SEC_MENU, HELP_MESSAGE_BOX, 1, "message box"},
    {HELP_SEC_QUERY, 1, 1, "replace query box"},
    {HELP_SEC_PROMPT, HELP_PROMPT_GOTO_LINE, 1, "prompt Goto line:"},
    {HELP_SEC_PROMPT, HELP_PROMPT_SAVE, 1, "prompt Save:"},
    {HELP_SEC_PROMPT, HELP_PROMPT_FIND, 4, "prompts Find: and Replace:"},
    {HELP_SEC_PROMPT, HELP_PROMPT_TAB_SIZE, 6, "settings prompts"},
    {HELP_SEC_PROMPT, HELP_PROMPT_ADJUST, 1, "prompt Adjust:"},
    {HELP_SEC_SHELL, 1, 6, "Shell menu, item help"},
    {HELP_SEC_MOVE, 1, 1, "window move"},
    {HELP_SEC_HELP, 0, 1, "help on help"},
    {HELP_SEC_JOURNAL, HELP_TOPIC_FIRST, 1, "journal recovery and lock questions"},
    {HELP_SEC_PROMPT, HELP_PROMPT_JOURNAL_DIR, 1, "prompt Journal folder:"},
};
// Computed here, where the array's bound is known: the header declares the array without a size,
// so other files cannot apply sizeof to it and must loop up to this count instead. Adding or
// removing an entry updates the count automatically.
const int help_context_use_count =
    static_cast<int>(sizeof help_context_uses / sizeof help_context_uses[0]);

// Hypertext help: the current help context that every dialog names while it runs, the key hook
// that catches the help key in any key-reading loop, and the viewer that shows the topics of the
// help file with their highlights and links.
#pragma once
#include <cstdint>

#include "base/help_context.h"  // help_context, help_context_set
#include "help/help_keys.h"     // help_key_namer

struct help_page;

// Fills a page whose text is made when it is shown: a page of the help text whose first line is
// "@commands N" is handed to the filler with N, and shows what the filler puts in its lines
// (exactly `height` of them) and highlights. The list of commands with the keys in force is
// such a page: the help text cannot know the user's key map.
using help_page_filler = void (*)(int n, int width, int height, help_page *page);
void help_set_filler(help_page_filler filler);
// Names the keys in force for the key highlights of every page shown (see help_keys.h); without
// a namer they show as the help text writes them.
void help_set_key_namer(help_key_namer namer);

constexpr int HELP_HISTORY = 30;

struct help_state {
    uint16_t help_key = 0;
    uint16_t (*previous_hook)(uint16_t) = nullptr;  // the key hook before ours
    int installed = 0;
    int active = 0;  // help is showing; the help key then reaches the viewer's own loop
    help_page_filler filler = nullptr;
    help_key_namer key_namer = nullptr;
};

help_state &help_st();
// Forgets the viewer's state, the installed help key and the context the key answers.
void help_reset();

// With a key word: makes it the help key and installs the help hook (once). With 0: puts back
// the hook that was there before.
void help_install(uint16_t key);
// The hook itself: 0 when it consumed the key (help was shown or dropped).
uint16_t help_hook(uint16_t key);
// Shows help for ctx (the file is looked for, read, shown and let go).
void help_show(const help_context *ctx);
// The help file the viewer would read now: the setting, then along PATH and HELP, beside the
// program, and in the installed data directory. 1 with the name in out, or 0.
int help_file_find(char *out, int size);
// The installed help file, the last place help_file_find looks at, for the notice that no help
// file was found.
const char *help_last_place();

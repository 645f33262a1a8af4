// Keys named on help pages: a highlight whose text starts with '=' ("{=Alt-S}" in the help text)
// names a key of the built-in map or a command, and shows the keys that run that command now,
// so the pages follow the user's key map. The page is laid out again around each such key.
#pragma once
#include <string>

struct help_page;

constexpr char HELP_KEY_SIGN = '=';

// The text shown for a key highlight's name (the text after '='); nullptr: the name as written.
using help_key_namer = std::string (*)(const std::string &name);

// Replaces every key highlight of `page` by what `namer` answers for it. The highlight takes the
// new text's length; a gap of two or more blanks after it still ends in the column it ended in
// (at least two blanks stay), so the columns of a key list line up however long the keys are;
// the rest of the row, its highlights and links move with the text.
void help_keys_fill(help_page *page, help_key_namer namer);

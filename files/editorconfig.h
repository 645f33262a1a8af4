// EditorConfig: the .editorconfig files above a file, read with libeditorconfig when the file is
// opened, set its view's indentation and tab size, a new file's line ends, and what saving does
// to trailing blanks and the final line end. The Editor options turn it off.
#pragma once
#include <string>

#include "text/page_heap.h"

struct sheet;

// What the .editorconfig files say for one file; -1 (or empty) where they say nothing.
struct ec_props {
    int indent_tab = -1;   // indent_style: 1 tab, 0 space
    int indent_size = -1;  // indent_size (a number; "tab" gives tab_width)
    int tab_width = -1;    // tab_width
    int crlf = -1;         // end_of_line: 1 crlf, 0 lf ("cr" is not offered: -1)
    int final_newline = -1;
    int trim = -1;        // trim_trailing_whitespace
    std::string charset;  // charset as written, lower case
    std::string error;    // a file that could not be read: its name and line
    std::string applied;  // what was applied, for the status line
};

// The properties for the file at full path `path` (nothing when EditorConfig is off).
ec_props ec_lookup(const char *path);

// Applies what the .editorconfig files say to the current view and its sheet, which has just
// been loaded from (or named after, when new) `path`; `had_line_end` is 0 when the file had no
// line end (or did not exist), so that end_of_line may choose its line ends. Says on the status
// line what was applied, or what was wrong with a .editorconfig file.
void ec_apply_on_open(const char *path, int had_line_end);

// Before the current sheet is saved: trims trailing blanks and adds the final line end where
// its .editorconfig asked for them (part of the save's undo step). The properties are kept
// with the sheet's name: a sheet renamed since, or another sheet in a reused slot, has none.
void ec_before_save();
// Drops every sheet's properties (start-up and tests).
void ec_reset();

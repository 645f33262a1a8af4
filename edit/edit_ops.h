// Editing the current view's sheet at its cursor: typing, indenting, deleting.
#pragma once
#include <cstdint>

int type_char(uint16_t key);
// Pasted text at the cursor, as it came: every character as it is (a tab stays a tab), CR ends a
// line and nothing is indented for it; overwrite mode overwrites as typing does. The whole run
// of pasted keys goes in through this one call, so it can be undone as one step. Answers 1, or
// 0 when there is no view or no text.
int paste_text(const char *text, int n);
// Typing back to its start: no half-typed character, no refusal told yet.
void typing_reset();
void auto_indent();
void type_tab();
void backspace();
int del_char();
int del_line();
int del_eol();
int del_bol();
int del_word_right();
int del_word_left();

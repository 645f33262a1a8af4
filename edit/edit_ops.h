// Editing the current view's sheet at its cursor: typing, indenting, deleting.
#pragma once
#include <cstdint>

int type_char(uint16_t key);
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

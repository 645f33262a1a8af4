// Cursor motion and scrolling of the current view, and the commands that move between views.
#pragma once
#include <cstdint>

struct mark;
struct sheet;

// Scrolls the current view until its cursor is inside; the cursor's window row and column.
void view_follow(int *row, int *col);
void view_scroll(int dir, uint16_t n);
// The current view's cursor to `line` (from 0; past the end: the last line), column kept.
void cursor_to_line(uint32_t line);
uint32_t cur_line_count();
// The same in the file's lines, which a line longer than a record spans several rows of: the
// cursor to the first row of file line `line` (from 0; past the end: the last line), and the
// number of file lines. Every line number a user types is one of these.
void cursor_to_file_line(uint32_t line);
uint32_t cur_file_line_count();
// The cursor's file line (from 0) and its screen column counted from the start of that whole
// line (a piece's columns follow the widths of the pieces before it).
uint32_t cursor_file_line();
int64_t cursor_line_col();
// The cursor, on a line's first piece, to byte `byte` of the whole line: into a later piece when
// the byte lies past the earlier ones; past the line's end as far as a column reaches.
void cursor_to_line_byte(int64_t byte);
// The cursor mark of the current view.
mark *cursor_mark();

int go_up();
int go_down();
int go_left();
int go_right();
int go_bol();
int go_eol();
int go_bof();
int go_eof();
int go_pgup();
int go_pgdown();
int go_next_word();
int go_prev_word();
int toggle_insert();
int file_next();
int file_prev();
// 1 for the letters, the digits and the underscore.
int is_word_char(int c);
// Whether the character under mark m of sheet s belongs to a word, the rule of every word
// command: an ASCII byte by is_word_char, any other character by its Unicode category. 0 past
// the end of the line.
int word_at_mark(sheet *s, int m);

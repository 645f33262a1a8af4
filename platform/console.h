// The console seam: a logical video buffer of cells (platform/cell.h: a code-page-437 byte or a
// code point, with the PC attribute) and the few operations the screen layer needs. Two backends
// sit behind it: the real terminal and an in-memory console for tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cell.h"

// Opens the console. `con_open_terminal` takes the controlling terminal (raw mode, alternate
// screen, hidden cursor, keyboard protocols); it answers 0 when there is no terminal.
// `con_open_memory` makes a console of the given size that only lives in memory.
int con_open_terminal();
int con_open_memory(int rows, int cols);
// Gives the terminal back exactly as it was found. Safe to call twice and from the trap path.
void con_close();
int con_is_open();

int con_rows();
int con_cols();
// 1 for a colour display, 0 for monochrome (NO_COLOR, TERM=dumb, no colour capability).
int con_colour();
// How a monochrome terminal shows an attribute: bold 1, underline 2, reverse 4 (or'ed). Two
// attributes with the same answer look alike there.
int con_mono_look(uint8_t attr);

// The logical video buffer: rows x cols cells, owned by the console. Its address changes only
// in con_check_resize.
con_cell *con_lvb();
// Marks cells offset .. offset+count-1 of the logical video buffer as to be shown. Nothing is
// written until con_flush (or until 50 ms have passed since the last write during long work).
void con_show(int offset_cells, int count);
// Writes what differs between the logical video buffer and what the terminal shows, in one write.
void con_flush();
// Called during long work (progress updates): flushes only when 50 ms have passed.
void con_flush_lazy();
// Called while keys keep coming: flushes only once the oldest change not yet written has waited
// 50 ms. Counted from that change, not from the last flush, so a burst of keys after a quiet
// spell (a paste) is not shown half done at once; it is shown when done, or every 50 ms.
void con_flush_paced();

// Whole-screen reads and writes from (0, 0), bypassing the logical video buffer's pending spans
// (the snapshot and the swap of the screen layer use them).
void con_read_cells(con_cell *dst, int count);
void con_write_cells(const con_cell *src, int count);

// Cursor position as the user left it at start (row, col), and where every flush from now on
// leaves the terminal's cursor (hidden, but screen readers, multiplexers and terminal users
// follow it): the editor puts it on its own cursor cell. Out of the screen: anywhere.
void con_get_cursor(int *row, int *col);
void con_set_cursor(int row, int col);
void con_hide_cursor();

// Shows the user's own screen (the primary screen) when `user` is 1, the editor's otherwise.
// Showing the editor's screen again repaints it whole.
void con_show_user_screen(int user);
// Gives the terminal to a child program (user's modes, primary screen) and takes it back.
// Taking it back also re-reads its size: a resize while the child had the terminal was told to
// the child alone, and is posted as a resize event now.
void con_suspend();
void con_resume();
// Mouse reports on (the start value) or off; a terminal showing the editor is told at once.
void con_set_mouse(int on);
// After anything that may have changed the terminal's modes behind the editor's back (a child
// program, the user's screen, a resize, a print command): the editor's process group in the
// foreground again, raw mode without echo, and the key and paste modes the editor asked for.
// Answers 0 when all was already so, otherwise how many of those had to be put back. Every mode
// the editor sets is set here or by the open, close, suspend and resume of the console, all on
// the editor thread (a stop signal's handler gives the terminal back on that thread too).
int con_take_back();

// Resizes: answers 1 once after the terminal changed size (SIGWINCH) or came back from a stop
// (SIGCONT); the console has then reallocated its buffer to the new size, cleared it and will
// repaint everything at the next flush. The screen layer rebuilds its windows on that answer.
int con_check_resize();

// Memory backend only: what the "terminal" shows (cells after the last flush), and how many
// cells the last flushes changed. Tests read these.
const con_cell *con_mem_visible();
long con_mem_cells_written();
// Memory backend only: the code point the visible cell (row, col) shows, as a terminal would
// show it: 0 for the second column of a wide character, U+0020 for half of one whose other
// half is missing (a window covering it), -1 outside the screen.
int32_t con_mem_code(int row, int col);
// Memory backend only: the UTF-8 text the visible cell (row, col) shows, as the terminal
// backend would send it: a cluster's character with its marks, "" for the second column of a
// wide character or outside the screen.
std::string con_mem_text(int row, int col);
// Memory backend only: pretend the terminal is now this size (a SIGWINCH): the resize event
// is posted to the keyboard and con_check_resize answers 1.
void con_mem_resize(int rows, int cols);
// Memory backend only: the colour flag the next con_open_memory reports (1 until changed), and
// how many times the bell was rung.
void con_mem_set_colour(int colour);
long con_mem_beeps();

// Closes the console and puts every console state back to its start values (tests).
void con_reset();

// Bytes written to the terminal so far (terminal backend); used by benchmarks and tests of the
// output cost.
long con_bytes_written();

// Sends a control string that leaves the screen as it is (terminal backend: written at once;
// memory backend: kept for con_mem_control).
void con_control(const char *data, size_t len);
// Memory backend only: the last control string sent.
const std::string &con_mem_control();

// Rings the bell (at most once per 100 ms; silent on the memory backend).
void con_beep();

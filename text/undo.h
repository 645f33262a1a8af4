// The undo history of every sheet: each change of a sheet's lines is noted by the line and
// character operations themselves (so no command can forget one), grouped into steps by the
// layer that runs commands, and played backwards and forwards again on request. The history
// lives beside the sheet, in the general heap, bounded in bytes and steps per sheet.
#pragma once
#include <cstddef>
#include <cstdint>

#include "text/sheet.h"

constexpr size_t UNDO_BYTES_MAX = 16u << 20;  // per sheet, both directions together: the old
                                              // texts kept and a few words for each change
constexpr uint32_t UNDO_STEPS_MAX = 10000;    // per sheet

// Drops every history and puts the limits back.
void undo_reset();
// Smaller limits let tests reach the bound cheaply; undo_reset restores the defaults.
void undo_set_limits(size_t bytes, uint32_t steps);

// A step is one command. Changes made between undo_step_begin and undo_step_end form one undo
// step per sheet they touch. `cursor` is the mark of the current sheet that the command works
// at (-1 none): undo brings it back where it stood before the step, redo where it stood after.
// A `joinable` step continues the sheet's previous step when that was joinable the same way (typed
// after typed, pasted after pasted) and the cursor has not moved since, so a typed word, or a paste
// taken in several turns, is undone at once.
enum : int {
    UNDO_JOIN_NONE = 0,
    UNDO_JOIN_TYPED = 1,
    UNDO_JOIN_PASTED = 2,
};
void undo_step_begin(mem_handle sh, int cursor, int joinable);
void undo_step_end();

// What undo_undo and undo_redo answer.
enum : int {
    UNDO_DONE = 1,
    UNDO_NONE = 0,     // nothing to undo or redo
    UNDO_DROPPED = 2,  // nothing more to undo: older steps were dropped to keep the bound
};
// Takes back the last step of the sheet (or brings back the last step taken back) and puts the
// mark `cursor` (-1 none) where the change was. The sheet's changed flag is 0 exactly when its
// text is back to what was last loaded or saved.
int undo_undo(mem_handle sh, int cursor);
int undo_redo(mem_handle sh, int cursor);

// The sheet's text is what its file holds now (a save): the changed flag follows this point.
void undo_note_saved(const sheet *s);
// Forgets the sheet's history (emptied, loaded anew or deleted).
void undo_forget(const sheet *s);

// Whether one step that changes `lines` lines of `bytes` characters in all (their old texts are
// what the step keeps) fits in the sheet's bound, so that it can be undone. Commands that can
// make a change that large ask before they make it. Always 1 for a sheet without a history.
int undo_can_keep(const sheet *s, uint64_t lines, uint64_t bytes);

// Bookkeeping, for tests and benchmarks: bytes held and steps kept in each direction.
size_t undo_bytes(const sheet *s);
uint32_t undo_steps(const sheet *s);
uint32_t redo_steps(const sheet *s);

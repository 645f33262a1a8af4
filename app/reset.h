// The one reset of every subsystem, run by start-up and by every test fixture that starts an
// editor, and the seams through which the lower layers reach the higher ones.
#pragma once

// Every subsystem back to its start values, users before what they use (views before sheets,
// sheets before the heap), then the seams installed. The console and the keyboard are opened
// by the caller afterwards.
void tov_reset_all();
// Installs the seams: the dialogs' message boxes, the views as sheet observers, the status
// strip as load display, the trap path's key events and report keeper, the macro hooks.
void tov_install_seams();
// A pause in the typing (the key queue's idle seam): the journals that are due are written and
// the colouring states of the sheets the views show are worked out ahead, the current view's
// first. Answers the milliseconds until it wants to be called again, or -1.
long tov_pause_work();

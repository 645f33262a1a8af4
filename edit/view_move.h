// Moving and sizing the current view's window from the keyboard (Alt-W, Ctrl-W).
#pragma once

// Alt-W and Ctrl-W: the current view's window moved or sized with the cursor keys until Esc.
int window_move();
int window_size();

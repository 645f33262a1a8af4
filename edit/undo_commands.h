// Alt-Z and Alt-Y: the current view's sheet one step back or forward in its undo history, with
// the cursor brought to where the change was.
#pragma once

int undo();
int redo();

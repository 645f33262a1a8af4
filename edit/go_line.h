// The "Goto line:" command.
#pragma once

// Ctrl-G: asks "Goto line:" for a line of the file from 1 to the file's line count and puts the
// cursor at the start of that line. 1 when it moved, 0 on Esc.
int prompt_go_line();

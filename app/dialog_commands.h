// Commands of the key table that open a dialog over the views: the ASCII chart (Alt-A), the
// About box (Alt-V) and the user's own screen (Alt-D).
#pragma once

// Opens the chart on the character under the cursor and inserts its answer at the cursor,
// whatever the insert mode: the character, or its code as text.
int ascii_chart();
int show_version();
// The terminal's own screen, as it was before the editor started, until a key is pressed.
int show_os_screen();

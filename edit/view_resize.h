// Views after a terminal resize: each takes the new screen size or is pulled back inside it.
#pragma once
#include <cstdint>

// After the screen changed from old_rows x old_cols to its present size (screen_resize has
// run): a view whose window had the old screen's size takes the new one, any other view is cut
// to the screen and pulled back inside it; each changed view is laid out and drawn anew.
void views_fit_screen(int old_rows, int old_cols);

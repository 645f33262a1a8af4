// What each sheet's file was on disk when the sheet was last loaded from it or saved to it
// (modification time, size, device, inode), so that a save never overwrites without a question
// what another program wrote meanwhile, and a view can offer to load such a file again.
#pragma once

#include "text/sheet.h"

// Forgets every stamp (with the sheets, at a reset) or one sheet's.
void stamp_reset();
void stamp_forget(const sheet *s);
// The file `name` is what the sheet holds now (after a load or a save under that name).
void stamp_take(const sheet *s, const char *name);
// 1 when the file `name` is the one the sheet's stamp was taken from and it has changed since;
// 0 when it is unchanged, gone, or not the sheet's file. A deleted file is simply written again.
int stamp_changed(const sheet *s, const char *name);
// Whether to offer loading the sheet's file again: it changed on disk since the stamp and the
// user has not already declined that state of it. stamp_decline remembers the declined state.
int stamp_offer_reload(const sheet *s);
void stamp_decline(const sheet *s);

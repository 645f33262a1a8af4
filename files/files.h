// The user's load and save operations: opening a file in a view, the Load and Save name
// dialogs, saving with Safe Save and backup copies, Save As, Save All, the "Save file?" question
// before a changed sheet is closed, and the emergency save of the trap path.
#pragma once
#include <cstdint>

// Characters of the "Load:" and "Save:" fields: as long as the longest name a sheet holds, so a
// name is never cut on its way to the file.
constexpr int LOAD_TYPED_MAX = 254;

// 1 when `name`, made absolute against `directory`, fits the name a sheet holds; otherwise the
// system's own message for an over-long name is shown and 0 answered, so nothing is ever loaded
// from or saved to a shortened name.
int name_fits(const char *name, const char *directory);

// Writes the current sheet to `name`; the two failures are reported with the name. 1 or 0.
int save_to(const char *name);
// 1 when the current sheet may be written to `name`: the file has not been changed by another
// program since the sheet was loaded from it or saved to it, or the user said to overwrite it.
int disk_overwrite_ok(const char *name);
// When the current view's file was changed on disk and the view holds no unsaved changes:
// offers to load it again (once for each state of the file). 1 when it was loaded again.
int offer_reload();
// What a save of a partial sheet under another name says once it is written.
constexpr const char *PARTIAL_SAVED_NOTE = "Saved; the file holds only the part that was loaded";
// 1 when the current sheet holds only part of the file `name` names: the user is told that the
// text is incomplete, and nothing may be written.
int partial_save_refused(const char *name);
// Saves the current sheet as `name` with Safe Save and backup copies as set: 1 saved (or the
// user chose to go on), 0 not saved (the caller gives up what it was doing).
int sheet_save(const char *name);
// Alt-S: an unnamed sheet goes to Save As, a named one is saved under its name.
int file_save();
// The "Save:" dialog, then sheet_save under the answer; 0 on Esc.
int save_as(const char *directory, const char *extension);
// File menu "Save As": save_as in the working directory with the default extension.
int file_save_as();
// Ctrl-S: every changed named sheet written to its own name; unnamed ones are reported.
int file_save_all();
// 1 when ask_save would ask about the view (its sheet has changes and may be asked about).
int ask_save_due(uint32_t v);
// "File has unsaved changes." / "Save file?" for the view's sheet: 1 go on, 0 cancelled.
int ask_save(uint32_t view);
// Opens a file in a view of its own (an existing view of it comes to the front, and is loaded
// again with `reload`). 1 when the view holds the file or a new file of that name.
int open_file(const char *name, int reload);
// The Load dialog into the current sheet: with a name it loads that name (first with the default
// extension, then as given), without one it asks "Load:". 1 when the sheet holds a file or a new
// empty file afterwards, 0 when cancelled or stopped by a hard error.
int load_file(const char *name, const char *directory, const char *extension);
// The two name dialogs. load_prompt edits `typed` (LOAD_TYPED_MAX + 1 bytes) when it is not
// empty and completes `full` (256 bytes); save_prompt edits `name` (256 bytes) in place.
int load_prompt(char *typed, char *full, const char *directory, const char *extension);
int save_prompt(char *name, const char *directory, const char *extension);
// File menu "Load ": load_file without a name in the working directory.
int file_load();

// On a trap: every changed sheet is rescued without any question, a named one to "<name>.save"
// beside its file (never over the file itself), an unnamed one to "tov-unnamed-N.save" in the
// current directory or else the home directory; standard output names each file written.
// Answers the number of files written.
int emergency_save();
// Where emergency_save leaves its report lines while the terminal is still the editor's: the
// trap path installs its keeper at start-up, which prints them once the terminal is given back.
// Without one a line waiting for the terminal is dropped.
void files_set_report_keeper(void (*keep)(const char *line));

// The journal of unsaved work and the lock of each open file. Every changed sheet is written to
// a journal file in the user's state folder a moment after its last change (never on each key),
// so that a kill -9 or a power cut loses at most the last two seconds; the journal goes when the
// sheet is saved, closed or let go. Opening a file whose journal was left by a tov that no longer
// runs offers to recover it; a file open in another running tov is marked by a lock.
#pragma once
#include <cstdint>
#include <string>

#include "text/sheet.h"

// A change reaches the journal this long after typing pauses, and at the latest after
// JOURNAL_LATEST_MS of typing without a pause.
constexpr long JOURNAL_PAUSE_MS = 400;
constexpr long JOURNAL_LATEST_MS = 1500;

// What the journal keeps for the whole run.
struct journal_stats {
    uint64_t bytes_written = 0;  // journal bytes written so far
    uint32_t writes = 0;         // journal files written so far
};

// Back to the start: nothing tracked, the folder not yet looked at, the counters at 0. Journal
// and lock files on disk stay.
void journal_reset();
// The program runs for real: journals and locks may be written from now on (the tests of
// other things never arm it, so they leave nothing in the user's folder).
void journal_arm();
// Installs the sheet hooks that tell the journal of changes, loads, saves and closes.
void journal_install();
// The folder journals and locks go to: the setting when given, else $XDG_STATE_HOME/tov or
// ~/.local/state/tov.
std::string journal_dir();
// 1 when journals are written (the setting).
int journal_on();
// Writes the journals that are due. `idle`: no key is waiting, so a pause counts. Answers the
// milliseconds until the next one falls due, or -1 when none is waiting.
long journal_tick(int idle);
// Shows, outside any dialog, a problem met while writing in the background (once per problem).
void journal_report_pending();
// Writes every changed sheet's journal now and waits until they are on disk (tests, and before
// anything that may take long).
void journal_flush_all();
// After a file was loaded into the current sheet (or a new file named): the lock check ("open
// read-only / anyway / cancel") and the offer to recover a journal a dead tov left. 1 go on,
// 0 the user cancelled the opening.
int journal_opened();
// 1 when the last journal_opened ended in the user cancelling the opening.
int journal_open_cancelled();
// At start-up without files: offers the journal of an unnamed sheet that a dead tov left, into
// the current (empty) sheet. 1 when text was recovered.
int journal_offer_unnamed();
// 1 when the sheet was opened read-only because another tov has its file open and `name` is
// that file: the user is told and the save must not go on (Save As elsewhere may).
int journal_save_refused(const sheet *s, const char *name);
// 1 when `name` is the file of a read-only sheet: the user is told (as journal_save_refused)
// and nothing may be written over it (a block written to a file, for one).
int journal_file_refused(const char *name);
// From now on (1) or no longer (0), files opened are opened read-only, as `tov -R` asks:
// saving one over its own file is refused with its own message, and it takes no lock.
void journal_open_read_only(int on);
// A clean quit: every journal and lock of this run is removed.
void journal_quit();
const journal_stats &journal_counts();

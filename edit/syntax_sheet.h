// Syntax colouring of sheets: the language definitions found on disk, the definition each sheet
// uses, and per sheet the state at the start of every SYNTAX_STEP-th line, worked out lazily
// from the first changed line down to the line asked for. Colouring only reads the text: it
// never changes a line, the changed flag or the undo history.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "edit/syntax.h"
#include "text/page_heap.h"

struct sheet;

constexpr uint32_t SYNTAX_STEP = 32;  // lines between two kept states

// What is known of one sheet's colouring.
struct sheet_syntax {
    syntax_def *def = nullptr;  // null: the sheet is shown without colours
    std::string chosen_for;     // the sheet name the definition was chosen for
    int chosen = 0;             // a choice was made (def may still be null)
    // cp[i] is the state at the start of line i * SYNTAX_STEP; the first `valid` are right.
    std::vector<syn_state> cp{0};
    uint32_t valid = 1;
    // After an edit inside one line, the kept states [tail_from, tail_to) are right again as
    // soon as the state worked out anew at tail_from equals the kept one.
    uint32_t tail_from = 0, tail_to = 0;
};

struct syntax_state {
    bool loaded = false;  // the definition files were read
    std::vector<std::unique_ptr<syntax_def>> defs;
    std::vector<std::string> errors;  // "file, line n: reason" of bad definition files, to show
    std::unordered_map<mem_handle, sheet_syntax> sheets;
    std::vector<uint8_t> cls;   // the classes of the line being drawn
    std::string dirs_override;  // tests: read definitions from these folders only (':'-separated)
};
syntax_state &syntax();
// Forgets every sheet's states and the definitions (they are read again when next needed).
void syntax_reset();

// The folders searched, first wins for a file name: the user's ~/.config/tov/syntax (or
// $XDG_CONFIG_HOME/tov/syntax), "syntax" beside the program (a build tree), the installed data
// folder, and ../share/tov/syntax beside the program.
std::vector<std::string> syntax_dirs();
// Reads every definition file of the folders; bad ones are left out and their errors kept.
void syntax_load_defs();
// The definition for a file name and first line, or null.
syntax_def *syntax_find(const char *name, std::string_view first);
// The next error message of a bad definition file, taken off the list; empty when none.
std::string syntax_take_error();

// Whether colours are drawn at all: the setting, and a colour display.
int syntax_enabled();
// The sheet's colouring record with its definition chosen (again when the name changed); null
// when the sheet has no definition or colouring is off.
sheet_syntax *syntax_of(mem_handle sh);
// The state at the start of line n, working out and keeping the states above as needed.
syn_state syntax_state_at(sheet_syntax &ss, const sheet *s, uint32_t n);
// The classes of line n from the state at its start; answers the state at its end. The classes
// are in syntax().cls, one per byte of the line.
syn_state syntax_colour_line(sheet_syntax &ss, const sheet *s, uint32_t n, syn_state st);

// What sheets tell the colouring: line n changed in place; lines were inserted or deleted at n;
// the sheet was emptied or is gone.
void syntax_line_changed(mem_handle sh, uint32_t n);
void syntax_lines_moved(mem_handle sh, uint32_t n);
void syntax_forget(mem_handle sh);

// Work done while the editor waits for a key: the kept states of `sheets` (those with colours
// and drawn before), in that order, are worked out ahead, so that a jump far down (or to the end
// after an edit near the top) finds them known. One call works for at most SYNTAX_SLICE_US and
// stops as soon as `stop` answers nonzero (a key is waiting), so a key never waits longer than
// one slice. Answers the milliseconds until it wants to be called again: 0 while work is left,
// -1 when every kept state of every sheet is known.
constexpr long SYNTAX_SLICE_US = 1500;
// Lines worked out between two looks at the clock and at `stop`: about a tenth of a millisecond
// of plain C text.
constexpr uint32_t SYNTAX_IDLE_BATCH = 64 * SYNTAX_STEP;
long syntax_idle(const std::vector<mem_handle> &sheets, int (*stop)());

// The help-context register: which section and topic of the help file the help key shows now,
// and where the help window goes. Dialogs and views set it while they run and put back what
// they found.
#pragma once
#include <cstdint>

// The help context: a section and topic of the help file and where the help window goes.
struct help_context {
    int16_t section;
    int16_t topic;
    int16_t column;
    int16_t row;
};

// Makes ctx (which outlives its use) the current context; answers the one it replaces.
const help_context *help_context_set(const help_context *ctx);
// The context the help key answers now (null: none set).
const help_context *help_context_current();
// Forgets the current context.
void help_context_reset();

// The help-context register. Until the help viewer reads it, setting a context changes nothing
// a user can see and answers no earlier context.
#include "base/help_context.h"

// Replaced by the help viewer.
const help_context *help_context_set(const help_context *) {
    return nullptr;
}

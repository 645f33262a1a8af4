// The help-context register: the context the help key answers now. Dialogs set it while they
// run and put back what they found; the help viewer reads it.
#include "base/help_context.h"

namespace {
struct help_context_state {
    const help_context *current = nullptr;
};
help_context_state hcs;
}  // namespace

void help_context_reset() {
    hcs = help_context_state{};
}

const help_context *help_context_set(const help_context *ctx) {
    const help_context *was = hcs.current;
    hcs.current = ctx;
    return was;
}

const help_context *help_context_current() {
    return hcs.current;
}

// The "Goto line:" command (Ctrl-G): a numeric prompt for a line of the current view, offering
// the number given last time and asking again while the number is out of range.
#include "edit/go_line.h"

#include "dialogs/prompt.h"
#include "edit/view.h"
#include "base/help_contexts.h"
#include "dialogs/prompt.h"

int prompt_go_line() {
    if (!cur_view_exists()) return 0;
    uint32_t lines = cur_file_line_count();
    int32_t line = static_cast<int32_t>(views().goto_last ? views().goto_last : 1);
    if (!prompt_long("Goto line:", &line, 1, static_cast<long>(lines), HELP_PROMPT_GOTO_LINE))
        return 0;
    views().goto_last = static_cast<uint32_t>(line);
    cursor_to_file_line(static_cast<uint32_t>(line - 1));
    go_bol();
    return 1;
}

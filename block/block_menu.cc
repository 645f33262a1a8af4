// What the Block menu's items do beyond the plain operations: the Mode list's choice, the
// "Adjust:" number, and the file names of Read and Write. The pull-down itself calls these.
#include "base/file_names.h"
#include "block/block.h"
#include "dialogs/prompt.h"
#include "files/files.h"

namespace {
constexpr const char *BLOCK_FILE_EXT = "TXT";
constexpr int ADJUST_HELP_TOPIC = HELP_PROMPT_ADJUST;
}  // namespace

void block_menu_mode(int choice) {
    block_state_rec &b = blocks();
    if (choice < 0 || choice > 2) {
        b.mode_selection = -1;
        return;
    }
    b.mode_selection = static_cast<int16_t>(choice);
    block_set_mode(choice);
}

int block_menu_adjust() {
    if (!block_is_active()) return 0;
    block_state_rec &b = blocks();
    if (!prompt_int("Adjust:", &b.adjust_amount, -BLOCK_ADJUST_MAX, BLOCK_ADJUST_MAX,
                    ADJUST_HELP_TOPIC))
        return 0;
    block_adjust(b.adjust_amount);
    return 1;
}

int block_menu_read() {
    block_state_rec &b = blocks();
    if (!load_prompt(b.file_mask, b.file_name, names().work_dir, BLOCK_FILE_EXT)) return 0;
    return block_read(b.file_name);
}

int block_menu_write() {
    block_state_rec &b = blocks();
    if (!save_prompt(b.file_name, names().work_dir, BLOCK_FILE_EXT)) return 0;
    block_write(b.file_name);
    return 1;
}

// Fuzz target for the key-map file: any bytes as a whole file. Every line either binds a key or
// is reported with its line number; afterwards each row runs a command of the list or nothing,
// and the error texts name the file and a line that exists.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "app/keymap.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    keymap_reset();
    std::string text(reinterpret_cast<const char *>(data), size);
    int errors = keymap_apply(text, "keys");
    check(errors == static_cast<int>(keymap().errors.size()));
    int lines = 1;
    for (char c : text) lines += c == '\n';
    int last = 0;
    for (const keymap_error &e : keymap().errors) {
        check(e.line >= 1 && e.line <= lines && e.line >= last);
        check(e.id.group == 44 && e.id.code >= 100 && e.id.code <= 104);
        check(e.text.rfind("keys:" + std::to_string(e.line) + ": ", 0) == 0);
        last = e.line;
    }
    for (int r = 0; r < KEY_TABLE_ROWS; r++)
        check(keymap_command(r) >= -1 && keymap_command(r) < command_count());
    return 0;
}

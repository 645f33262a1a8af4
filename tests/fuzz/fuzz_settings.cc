// Fuzz target for the settings file reader: any bytes as a settings file. What loading takes
// must leave every text field terminated, and the image must come back unchanged apart from
// those terminators.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"

namespace {

// Offset and size of every text field in the image.
constexpr int text_fields[][2] = {{156, 4},  {160, 255}, {415, 255},  {670, 255},
                                  {1143, 4}, {1153, 40}, {1193, 255}, {1450, 80}};

void check_terminated(const settings_block &b) {
    const char *texts[] = {b.quote_prefix, b.backup_spec,   b.temp_spec,    b.help_file,
                           b.def_ext,      b.printer_setup, b.printer_file, b.shell_command};
    for (int i = 0; i < 8; i++)
        if (std::memchr(texts[i], 0, static_cast<size_t>(text_fields[i][1])) == nullptr)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    settings_reset();
    int sig = static_cast<int>(size < SETTINGS_SIG_SIZE ? size : SETTINGS_SIG_SIZE);
    if (!settings_sig_ok(data, sig)) return 0;
    const uint8_t *body = data + SETTINGS_SIG_SIZE;
    int got = static_cast<int>(size - SETTINGS_SIG_SIZE);
    if (got > SETTINGS_IMAGE_SIZE) got = SETTINGS_IMAGE_SIZE;
    settings_overlay(body, got);
    check_terminated(settings);

    uint8_t image[SETTINGS_IMAGE_SIZE];
    settings_encode(image);
    uint8_t want[SETTINGS_IMAGE_SIZE];
    std::memcpy(want, image, sizeof want);
    if (got > 0) std::memcpy(want, body, static_cast<size_t>(got));
    for (const auto &f : text_fields)
        if (f[0] + f[1] <= got) want[f[0] + f[1] - 1] = 0;
    if (std::memcmp(image, want, sizeof want) != 0) std::abort();
    return 0;
}

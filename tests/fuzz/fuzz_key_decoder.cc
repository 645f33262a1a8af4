// Fuzz target for the key decoder: any bytes at any pace. Keys must come out with time stamps
// that never go back, every mouse key with its report (and no report without one), and
// unfinished input must stay small.
#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    key_decoder kd;
    kd_init(&kd, KD_ESC_DELAY_DEFAULT);
    uint32_t now = 0, last = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFE && i + 1 < size) now += data[++i];  // a pause of some ms
        kd_feed(&kd, data[i], now);
        if (kd.pending.size() > 64) __builtin_trap();
        kbd_key_info k;
        while (kd_next(&kd, &k)) {
            if (k.time < last) __builtin_trap();
            last = k.time;
            kbd_mouse_info m;
            bool mouse = k.chr == 0 && (k.scan << 8) == KBD_MOUSE;
            if (mouse != (kd_next_mouse(&kd, &m) == 1)) __builtin_trap();
        }
    }
    kd_tick(&kd, now + 1000);
    if (!kd.pending.empty()) __builtin_trap();
    return 0;
}

// OSC 52: the clipboard store is the text in base64 between "ESC ] 52 ; c ;" and BEL. BEL ends
// it rather than ESC \ because more terminals (and tmux) accept it.
#include "platform/clipboard.h"

#include "platform/console.h"

namespace {
constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string osc52_encode(const char *text, size_t len) {
    std::string out = "\x1b]52;c;";
    out.reserve(out.size() + (len + 2) / 3 * 4 + 1);
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    for (; i + 2 < len; i += 3) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += BASE64[v >> 18];
        out += BASE64[(v >> 12) & 63];
        out += BASE64[(v >> 6) & 63];
        out += BASE64[v & 63];
    }
    if (i < len) {
        unsigned v = p[i] << 16;
        if (i + 1 < len) v |= p[i + 1] << 8;
        out += BASE64[v >> 18];
        out += BASE64[(v >> 12) & 63];
        out += i + 1 < len ? BASE64[(v >> 6) & 63] : '=';
        out += '=';
    }
    out += '\a';
    return out;
}

void con_clipboard_set(const char *text, size_t len) {
    if (!con_is_open()) return;
    std::string seq = osc52_encode(text, len);
    con_control(seq.data(), seq.size());
}

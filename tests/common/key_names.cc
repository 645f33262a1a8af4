// The key-name table shared by the end-to-end tests (bytes to a pseudo-terminal) and the screen
// tests (bytes through the key decoder into the scripted keyboard).
#include "tests/common/key_names.h"

namespace {

// xterm's sequences for the named keys (from xterm's control-sequence documentation).
struct named_key {
    const char *name;
    const char *bytes;
};
const named_key plain_keys[] = {
    {"Esc", "\x1b"},     {"Enter", "\r"},     {"Tab", "\t"},       {"S-Tab", "\x1b[Z"},
    {"BS", "\x7f"},      {"Space", " "},      {"Up", "\x1b[A"},    {"Down", "\x1b[B"},
    {"Right", "\x1b[C"}, {"Left", "\x1b[D"},  {"Home", "\x1b[H"},  {"End", "\x1b[F"},
    {"Ins", "\x1b[2~"},  {"Del", "\x1b[3~"},  {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"},
    {"F1", "\x1bOP"},    {"F2", "\x1bOQ"},    {"F3", "\x1bOR"},    {"F4", "\x1bOS"},
    {"F5", "\x1b[15~"},  {"F6", "\x1b[17~"},  {"F7", "\x1b[18~"},  {"F8", "\x1b[19~"},
    {"F9", "\x1b[20~"},  {"F10", "\x1b[21~"}, {"F11", "\x1b[23~"}, {"F12", "\x1b[24~"},
    {"Lt", "<"},
};

// A modified special key: CSI 1;m X for the letter-final keys, CSI n;m ~ for the tilde keys.
std::string modified(const std::string &base, int mod) {
    std::string m = std::to_string(mod);
    if (base.size() == 3 && base[1] == '[') return "\x1b[1;" + m + base.substr(2);
    if (base.size() == 3 && base[1] == 'O') return "\x1b[1;" + m + base.substr(2);
    if (base.back() == '~') return base.substr(0, base.size() - 1) + ";" + m + "~";
    return base;
}

std::string name_to_bytes(const std::string &name) {
    int mod = 1;
    std::string n = name;
    while (n.size() > 2 && n[1] == '-' && (n[0] == 'C' || n[0] == 'A' || n[0] == 'S')) {
        if (n == "S-Tab") break;
        mod += n[0] == 'S' ? 1 : n[0] == 'A' ? 2 : 4;
        n = n.substr(2);
    }
    if (n.size() == 1) {
        char c = n[0];
        if (mod == 5) return std::string(1, char(c & 0x1f));
        if (mod == 3) return std::string("\x1b") + c;
        return n;
    }
    for (const auto &k : plain_keys)
        if (n == k.name) return mod == 1 ? std::string(k.bytes) : modified(k.bytes, mod);
    return "<" + name + ">";
}

}  // namespace

std::vector<std::string> key_name_pieces(const std::string &keys) {
    std::vector<std::string> out;
    for (size_t i = 0; i < keys.size(); i++) {
        size_t end = keys[i] == '<' ? keys.find('>', i + 1) : std::string::npos;
        if (end == std::string::npos || end == i + 1) {
            out.emplace_back(1, keys[i]);
            continue;
        }
        out.push_back(name_to_bytes(keys.substr(i + 1, end - i - 1)));
        i = end;
    }
    return out;
}

std::string key_names_to_bytes(const std::string &keys) {
    std::string out;
    for (const std::string &piece : key_name_pieces(keys)) out += piece;
    return out;
}

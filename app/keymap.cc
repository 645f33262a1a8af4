// The key map in force, the presets, key names, and the user's key-map file.
#include "app/keymap.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/key_words.h"
#include "platform/file.h"
#include "settings/options.h"
#include "tools/macro.h"

namespace {

keymap_state km;

// Names for rows the key table leaves unnamed but a terminal can send: Alt with a digit or a
// punctuation key. They have no command in any preset; a key-map file may bind them.
struct extra_name {
    int row;
    const char *name;
};
const extra_name EXTRA_NAMES[] = {
    {10, "Alt-["},  {11, "Alt-]"},  {24, "Alt-'"},  {25, "Alt-`"},  {27, "Alt-\\"},
    {35, "Alt-,"},  {36, "Alt-."},  {37, "Alt-/"},  {104, "Alt-1"}, {105, "Alt-2"},
    {106, "Alt-3"}, {107, "Alt-4"}, {108, "Alt-5"}, {109, "Alt-6"}, {110, "Alt-7"},
    {111, "Alt-8"}, {112, "Alt-9"}, {113, "Alt-0"}, {114, "Alt--"}, {115, "Alt-="},
};

// The "common" preset: the keys most programs share, laid over classic. A classic command they
// displace moves to a free key (help section "Key maps" lists the moves); Ctrl-Q and Ctrl-Z were
// only second keys of Up and Down.
struct preset_binding {
    const char *key;
    const char *command;
};
const preset_binding COMMON[] = {
    {"Ctrl-S", "file-save"},
    {"Alt-L", "file-save-all"},  // Ctrl-S was save all
    {"Ctrl-Z", "undo"},
    {"Ctrl-Y", "redo"},
    {"Ctrl-K", "delete-line"},  // Ctrl-Y was delete line
    {"Ctrl-C", "block-copy"},
    {"Ctrl-X", "block-cut"},
    {"Ctrl-V", "block-paste"},
    {"Ctrl-F", "search-find"},
    {"Ctrl-G", "goto-line"},
    {"Ctrl-Q", "quit"},
    {"Ctrl-A", "block-select-all"},
};

std::string word_of(const std::string &w) {
    static const char *const WORDS[][2] = {
        {"HOME", "Home"}, {"UP", "Up"},     {"PGUP", "PgUp"}, {"LEFT", "Left"}, {"RIGHT", "Right"},
        {"END", "End"},   {"DOWN", "Down"}, {"PGDN", "PgDn"}, {"INS", "Ins"},   {"DEL", "Del"},
    };
    for (const auto &p : WORDS)
        if (w == p[0]) return p[1];
    return w;
}

// "AltQ" -> "Alt-Q", "sF2" -> "Shift-F2", "cLEFT" -> "Ctrl-Left", "PGUP" -> "PgUp".
std::string readable(const char *table_name) {
    std::string n(table_name);
    if (n.empty()) return n;
    if (n.rfind("Alt", 0) == 0) return "Alt-" + word_of(n.substr(3));
    if (n.size() > 1 && n[0] == 's') return "Shift-" + word_of(n.substr(1));
    if (n.size() > 1 && n[0] == 'c') return "Ctrl-" + word_of(n.substr(1));
    return word_of(n);
}

std::string lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

void classic() {
    for (int r = 0; r < KEY_TABLE_ROWS; r++)
        km.row_command[r] = static_cast<int16_t>(key_table_command(r));
    km.ready = 1;
}

void add_error(int line, msg_id id, const char *file, const std::string &text) {
    char where[64];
    std::snprintf(where, sizeof where, ":%d: ", line);
    km.errors.push_back({line, id, std::string(file) + where + text.substr(0, 60)});
}

// Applies one line; `bound` holds the rows this file has bound so far.
void apply_line(const std::string &raw, int line, const char *file, std::vector<char> &bound) {
    std::string s = raw;
    size_t hash = s.find('#');
    if (hash != std::string::npos) s.resize(hash);
    s = trim(s);
    if (s.empty()) return;
    std::string shown = trim(raw);
    size_t eq = s.find('=');
    if (eq == std::string::npos) {
        if (lower(s.substr(0, 7)) == "preset " || lower(s.substr(0, 7)) == "preset\t") {
            std::string name = lower(trim(s.substr(7)));
            if (!keymap_preset(name.c_str()))
                return add_error(line, MSG_KEYMAP_UNKNOWN_PRESET, file, shown);
            // A preset starts the map again: its keys may be bound anew below it.
            bound.assign(KEY_TABLE_ROWS, 0);
            return;
        }
        return add_error(line, MSG_KEYMAP_BAD_LINE, file, shown);
    }
    std::string key = trim(s.substr(0, eq)), name = lower(trim(s.substr(eq + 1)));
    if (key.empty() || name.empty()) return add_error(line, MSG_KEYMAP_BAD_LINE, file, shown);
    int row = key_row_by_name(key);
    if (row < 0) return add_error(line, MSG_KEYMAP_UNKNOWN_KEY, file, shown);
    int cmd = name == "none" ? -1 : command_find(name.c_str());
    if (cmd < 0 && name != "none") return add_error(line, MSG_KEYMAP_UNKNOWN_COMMAND, file, shown);
    // The first binding of a key stays: the later line is the one to look at.
    if (bound[static_cast<size_t>(row)])
        return add_error(line, MSG_KEYMAP_BOUND_TWICE, file, shown);
    bound[static_cast<size_t>(row)] = 1;
    km.row_command[row] = static_cast<int16_t>(cmd);
}

}  // namespace

keymap_state &keymap() {
    return km;
}

void keymap_reset() {
    km = keymap_state{};
    classic();
}

int keymap_preset(const char *name) {
    if (std::strcmp(name, "classic") == 0) {
        classic();
    } else if (std::strcmp(name, "common") == 0) {
        classic();
        for (const preset_binding &b : COMMON)
            km.row_command[key_row_by_name(b.key)] = static_cast<int16_t>(command_find(b.command));
    } else {
        return 0;
    }
    km.preset = name;
    return 1;
}

int keymap_apply(const std::string &text, const char *file) {
    if (!km.ready) classic();
    km.errors.clear();
    std::vector<char> bound(KEY_TABLE_ROWS, 0);
    size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        apply_line(text.substr(pos, end - pos), ++line, file, bound);
        pos = end + 1;
    }
    return static_cast<int>(km.errors.size());
}

int keymap_load(const char *file) {
    // A key-map file is a few hundred bytes; anything far larger is not one.
    constexpr size_t MAX_BYTES = 1 << 16;
    uint32_t fd;
    if (!file || !file[0] || pfile_open(file, 1, &fd) != 0) return 0;
    std::string text;
    char buf[4096];
    int32_t got = 0;
    while (text.size() < MAX_BYTES && pfile_read(fd, buf, sizeof buf, &got) == 0 && got > 0)
        text.append(buf, static_cast<size_t>(got));
    pfile_close(fd);
    return keymap_apply(text, file);
}

std::string keymap_user_file() {
    char user[4096];
    options_user_settings_name(user, sizeof user);
    std::string s(user);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? "" : s.substr(0, slash + 1) + "keys";
}

void keymap_report() {
    int n = static_cast<int>(km.errors.size());
    for (int i = 0; i < n && i < KEYMAP_ERRORS_SHOWN; i++)
        show_msg(km.errors[static_cast<size_t>(i)].id, MSG_SPACE_CONTINUE,
                 km.errors[static_cast<size_t>(i)].text.c_str());
    if (n > KEYMAP_ERRORS_SHOWN) {
        char more[48];
        std::snprintf(more, sizeof more, "%d more", n - KEYMAP_ERRORS_SHOWN);
        show_msg(MSG_KEYMAP_MORE_ERRORS, MSG_SPACE_CONTINUE, more);
    }
}

int keymap_command(int row) {
    if (row < 0 || row >= KEY_TABLE_ROWS) return -1;
    if (!km.ready) classic();
    return km.row_command[row];
}

std::string key_row_name(int row) {
    if (row < 0 || row >= KEY_TABLE_ROWS) return "";
    for (const extra_name &e : EXTRA_NAMES)
        if (e.row == row) return e.name;
    return readable(key_table[row].key_name);
}

int key_row_by_name(const std::string &name) {
    std::string want = lower(name);
    for (char &c : want)
        if (c == '+') c = '-';
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        std::string n = key_row_name(r);
        if (!n.empty() && lower(n) == want) return r;
    }
    return -1;
}

std::string keymap_keys_of(int command) {
    std::string keys;
    if (command < 0) return keys;
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        if (keymap_command(r) != command) continue;
        std::string n = key_row_name(r);
        if (n.empty()) continue;
        keys += keys.empty() ? n : ", " + n;
    }
    return keys;
}

std::string keymap_classic_keys_of(int command) {
    std::string keys;
    if (command < 0) return keys;
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        std::string n = key_table_command(r) == command ? key_row_name(r) : "";
        if (!n.empty()) keys += keys.empty() ? n : ", " + n;
    }
    return keys;
}

std::string keymap_help_keys(const std::string &name) {
    int command = command_find(name.c_str());
    bool by_key = command < 0;
    if (by_key) {
        int row = key_row_by_name(name);
        // A key without a classic command is shown as written: there is nothing to follow.
        command = row < 0 ? -1 : key_table_command(row);
        if (command < 0) return name;
    }
    std::string now = keymap_keys_of(command);
    if (by_key && now == keymap_classic_keys_of(command)) return name;
    return now.empty() ? "no key" : now;
}

int keymap_macro_key_role(const key_event *ev) {
    int command = keymap_command(key_row(ev->key, ev->shift));
    if (command < 0) return MACRO_KEY_OTHER;
    if (command == command_find("macro-stop")) return MACRO_KEY_STOP;
    return command == command_find("macro-play") ? MACRO_KEY_PLAY : MACRO_KEY_OTHER;
}

uint16_t keymap_help_key() {
    int help = command_find("help");
    for (int r = 0; r < KEY_TABLE_ROWS; r++) {
        if (keymap_command(r) != help) continue;
        // The key word of a row: scan code rows hold the scan code alone; a Ctrl-letter row is
        // its letter key's scan code with the control character.
        if (r < 117) return static_cast<uint16_t>((r + 16) << 8);
        if (r < 143) return static_cast<uint16_t>(key_table[r].scan << 8 | (r - 116));
        return static_cast<uint16_t>(key_table[r].scan << 8);
    }
    return KEY_F1;
}

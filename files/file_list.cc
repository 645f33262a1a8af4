// The file list: reading and sorting a directory for the "Load:" prompt, and the framed list in
// which the user walks directories, filters by attribute, edits the pattern and picks a file.
#include "files/file_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/colours.h"
#include "base/file_names.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/settings.h"
#include "dialogs/message.h"
#include "dialogs/pick_list.h"
#include "dialogs/prompt.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

// The directory browser behind the "Load:" prompt: fl_read and fl_sort build a model of ".."
// first, then the other directories, then the matching files, and fl_row turns each entry into a
// fixed 65-column row. file_list opens a header window with the pattern above a framed list.
// run_list then reads keys and the mouse until a file is picked, F10 accepts the pattern or Esc
// leaves. Every reload rereads the directory from the pattern and the saved attribute filter,
// re-sorts, resets the selection and redraws. NAME_HEAD + 1 + NAME_TAIL = 21 + 1 + 11 = 33, which
// is NAME_WIDTH, so a shortened name fills the name field exactly.
constexpr int ROW_WIDTH = 65, NAME_WIDTH = 33, NAME_HEAD = 21, NAME_TAIL = 11, LIST_WIDTH = 67,
              PATTERN_MAX = 80;
constexpr int ALL_FILE_ATTRIBUTES = 0x27;
constexpr char STATUS_KEYS[] = " F1-Help   F4-Attribute filter   TAB-Edit pathname";

help_context list_help{HELP_SEC_FILE_LIST, 1, 20, 10};
help_context filter_help{HELP_SEC_FILE_LIST, 3, 20, 10};
help_context edit_help{HELP_SEC_FILE_LIST, 4, 20, 10};
const char *const FILTER_ITEMS[4] = {"Read-only xxx", "Archive   xxx", "System    xxx",
                                     "Hidden    xxx"};

bool is_dotdot(const dir_entry &e) {
    return e.name == "..";
}

// Name key: bytes. Extension key: the part after the first dot, then the whole name.
int compare_name(const dir_entry &a, const dir_entry &b) {
    return a.name.compare(b.name) < 0 ? -1 : a.name == b.name ? 0 : 1;
}

// The part after the first dot (a leading dot does not count), viewed in place: sorting 20,000
// names compares this some 300,000 times, too often to build a key string each time.
std::string_view extension_of(const std::string &name) {
    // The search starts at index 1 so that a leading dot is not an extension: ".bashrc" gives an
    // empty view, and "a.tar.gz" gives "tar.gz".
    size_t dot = name.find('.', 1);
    return dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
}

int compare(const dir_entry &a, const dir_entry &b, int key) {
    switch (key) {
        case 1: {
            int c = extension_of(a.name).compare(extension_of(b.name));
            return c < 0 ? -1 : c > 0 ? 1 : compare_name(a, b);
        }
        case 2:
            // Key 2 puts the larger mtime first, so the newest entry leads before the direction is
            // applied; equal times fall back to name order.
            return a.mtime > b.mtime ? -1 : a.mtime == b.mtime ? compare_name(a, b) : 1;
        case 3:
            return a.size < b.size ? -1 : a.size == b.size ? compare_name(a, b) : 1;
        default:
            return compare_name(a, b);
    }
}

// Text is clipped at ROW_WIDTH, so a caller only has to keep `col` inside the row.
void put(std::string &row, int col, const std::string &text) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < ROW_WIDTH; i++)
        row[static_cast<size_t>(col) + i] = text[i];
}

// The list on screen ------------------------------------------------------------------------

struct list_view {
    file_list_model m;
    std::string pattern;
    text_window *header = nullptr, *list = nullptr;
    // rows is the number of visible list lines, top is the entry index shown on the first line,
    // and sel is the selected entry index.
    int rows = 0, top = 0, sel = 0;
};

void draw_header(list_view &v) {
    int w = win_text_width(v.header);
    std::string shown = v.pattern;
    // A pattern wider than the header keeps its last w - 1 characters behind a mark. With w = 10
    // and 15 characters, the mark is followed by the last 9.
    if (static_cast<int>(shown.size()) > w)
        shown = std::string(1, '\x11') + shown.substr(shown.size() - static_cast<size_t>(w - 1));
    shown.resize(static_cast<size_t>(w), ' ');
    win_write(v.header, 1, 1, shown.data(), w);
}

void draw_rows(list_view &v) {
    int w = LIST_WIDTH - 2;
    for (int r = 0; r < v.rows; r++) {
        int i = v.top + r;
        // Lines past the last entry are written blank, so a shorter reload leaves no old rows
        // behind.
        std::string row = i < static_cast<int>(v.m.entries.size())
                              ? fl_row(v.m.entries[static_cast<size_t>(i)])
                              : std::string(ROW_WIDTH, ' ');
        win_write(v.list, r + 1, 1, row.data(), w);
        uint8_t role = i == v.sel ? ROLE_B : ROLE_A;
        win_set_attr(v.list, r + 1, 1, colour_attr(SLOT_FILELIST, role), w);
    }
}

// Reads the pattern's directory again; a failure is said and leaves the list empty but open.
void reload(list_view &v) {
    int e = fl_read(v.pattern, settings.list_attr_filter, v.m);
    if (e) {
        // The header shows which directory; a long path here would push the reason off the line.
        char text[120];
        std::snprintf(text, sizeof text, "Cannot read the directory: %s", std::strerror(e));
        status_message(text);
    }
    fl_sort(v.m, settings.list_sort_key, settings.list_sort_dir);
    int n = static_cast<int>(v.m.entries.size());
    // The selection starts on the first file. With no files it goes to the last directory: 3
    // directories and no files give first_file 3 and sel 2. An empty list gives 0.
    v.sel = v.m.first_file < n ? v.m.first_file : std::max(0, v.m.first_file - 1);
    v.top = 0;
    // The top is moved so that the selection lies on the last visible line.
    if (v.sel >= v.rows) v.top = v.sel - v.rows + 1;
    draw_header(v);
    draw_rows(v);
}

void follow(list_view &v) {
    if (v.sel < v.top) v.top = v.sel;
    if (v.sel >= v.top + v.rows) v.top = v.sel - v.rows + 1;
}

void attribute_filter() {
    // Each bit is toggled by the menu item at the same index of FILTER_ITEMS.
    const int bits[4] = {0x01, 0x20, 0x04, 0x02};
    char text[4][16];
    char *items[4];
    for (int i = 0; i < 4; i++) {
        std::snprintf(text[i], sizeof text[i], "%s", FILTER_ITEMS[i]);
        items[i] = text[i];
    }
    int16_t sel = 0;
    const help_context *before = help_context_set(&filter_help);
    for (;;) {
        // Each pass rewrites the items' on/off text from the current filter, then reopens the pick
        // list. The loop ends only when pick_list answers below 0.
        for (int i = 0; i < 4; i++) set_on_off(items[i], 10, settings.list_attr_filter & bits[i]);
        int chosen = pick_list(items, 4, &sel, 1 | pick_hotkeys, 13);
        if (chosen < 0) break;
        settings.list_attr_filter = static_cast<int16_t>(settings.list_attr_filter ^ bits[chosen]);
    }
    help_context_set(before);
}

// Tab: the pattern edited in the header and made absolute; answers the key that ended the edit.
uint16_t edit_pattern(list_view &v) {
    // snprintf cuts a longer pattern to PATTERN_MAX characters before editing.
    char text[PATTERN_MAX + 1];
    std::snprintf(text, sizeof text, "%s", v.pattern.c_str());
    prompt_set_window(v.header);
    uint8_t slot[6];
    for (int r = 0; r < 6; r++) slot[r] = colour_attr(SLOT_FILELIST, r);
    const help_context *before = help_context_set(&edit_help);
    uint16_t key = line_edit(1, 1, win_text_width(v.header), text, PATTERN_MAX, slot, 0);
    help_context_set(before);
    char full[NAME_MAX_LEN + 1];
    name_copy(full, text, sizeof full);
    full_path(full, names().work_dir, "*");
    v.pattern = full;
    return key;
}

// Moves the selection by the key; 1 when the key was a movement key.
int move_key(list_view &v, uint16_t key) {
    int n = static_cast<int>(v.m.entries.size()), last_visible = v.top + v.rows - 1;
    switch (key) {
        case KEY_UP:
            v.sel = std::max(0, v.sel - 1);
            break;
        case KEY_DOWN:
            v.sel = std::min(n - 1, v.sel + 1);
            break;
        case KEY_HOME:
            // Home goes first to the top visible row and, pressed there again, to the first entry.
            // End, PgUp and PgDn work the same way on their own edges.
            v.sel = v.sel == v.top ? 0 : v.top;
            break;
        case KEY_END:
            v.sel = v.sel == last_visible ? n - 1 : std::min(n - 1, last_visible);
            break;
        case KEY_PGUP:
            v.sel = v.sel == v.top ? std::max(0, v.sel - v.rows) : v.top;
            break;
        case KEY_PGDN:
            v.sel = std::min(n - 1, v.sel == last_visible ? v.sel + v.rows : last_visible);
            break;
        default:
            return 0;
    }
    // An empty list makes KEY_DOWN and KEY_END give -1; this brings the selection back to 0.
    v.sel = std::max(0, v.sel);
    follow(v);
    draw_rows(v);
    return 1;
}

// Enter: into a directory (answers -1, the list goes on) or on a file (answers 1).
int enter_key(list_view &v, char *path) {
    if (v.m.entries.empty()) return -1;
    const dir_entry &e = v.m.entries[static_cast<size_t>(v.sel)];
    if (e.attributes & DIR_DIRECTORY) {
        std::string next = e.name == ".." ? fl_parent(v.pattern) : fl_enter(v.pattern, e.name);
        // A path that would be too long keeps the old pattern, but the directory is still read
        // again.
        if (next.size() <= NAME_MAX_LEN) v.pattern = next;
        reload(v);
        return -1;
    }
    std::string full = fl_dir(v.pattern) + e.name;
    // A full name longer than NAME_MAX_LEN picks nothing and the list stays open.
    if (full.size() > NAME_MAX_LEN) return -1;
    name_copy(path, full.c_str(), NAME_MAX_LEN + 1);
    return 1;
}

// The mouse in the list: the wheel moves the selection three rows; a click on a row selects it,
// and a click on the row already selected picks it as Enter does. Answers the key it stands
// for (Enter), or 0.
uint16_t list_mouse(list_view &v) {
    const kbd_mouse_info &m = key_mouse();
    int n = static_cast<int>(v.m.entries.size());
    if (n == 0) return 0;
    if (m.kind == MOUSE_WHEEL && (m.button == MOUSE_WHEEL_UP || m.button == MOUSE_WHEEL_DOWN)) {
        v.sel = std::clamp(v.sel + (m.button == MOUSE_WHEEL_UP ? -3 : 3), 0, n - 1);
        follow(v);
        draw_rows(v);
        return 0;
    }
    if (m.kind != MOUSE_PRESS || m.button != MOUSE_BTN_LEFT) return 0;
    const win_rect &r = v.list->rect;
    // Row 0 of the window is its frame, so the first entry line is one below r.top.
    int row = m.row - r.top - 1, i = v.top + row;
    if (row < 0 || row >= v.rows || m.col <= r.left || m.col >= r.right || i >= n) return 0;
    // A click on the row already selected acts as Enter.
    if (i == v.sel) return KEY_ENTER;
    v.sel = i;
    draw_rows(v);
    return 0;
}

int run_list(list_view &v, char *path) {
    for (;;) {
        // An empty list offers nothing to select, so each pass goes straight into editing the
        // pattern as if Tab were pressed.
        uint16_t key = v.m.entries.empty() ? uint16_t{KEY_TAB} : get_key();
        // list_mouse answers 0 or KEY_ENTER. A 0 matches no case below and the loop reads the next
        // key.
        if (key == KBD_MOUSE) key = list_mouse(v);
        if (move_key(v, key)) continue;
        switch (key) {
            case KEY_ENTER:
            case KEY_PAD_ENTER: {
                int r = enter_key(v, path);
                if (r >= 0) return r;
                break;
            }
            case KEY_BACKSPACE:
                v.pattern = fl_parent(v.pattern);
                reload(v);
                break;
            case KEY_TAB: {
                bool was_empty = v.m.entries.empty();
                uint16_t ended = edit_pattern(v);
                if (ended == KEY_F10) {
                    name_copy(path, v.pattern.c_str(), NAME_MAX_LEN + 1);
                    return 1;
                }
                // Esc from an edit leaves the list only when there was nothing to pick; otherwise
                // the edited pattern is read.
                if (ended == KEY_ESC && was_empty) return 0;
                reload(v);
                break;
            }
            case KEY_F4:
                attribute_filter();
                reload(v);
                break;
            case KEY_F10:
                name_copy(path, v.pattern.c_str(), NAME_MAX_LEN + 1);
                return 1;
            case KEY_ESC:
                return 0;
            default:
                break;
        }
    }
}

}  // namespace

std::string fl_dir(const std::string &pattern) {
    size_t slash = pattern.rfind('/');
    return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

std::string fl_wild(const std::string &pattern) {
    size_t slash = pattern.rfind('/');
    return slash == std::string::npos ? pattern : pattern.substr(slash + 1);
}

int fl_read(const std::string &pattern, int filter, file_list_model &m) {
    m = file_list_model{};
    std::vector<dir_entry> all;
    std::string dir = fl_dir(pattern), wild = fl_wild(pattern);
    int e = dir_read(dir.empty() ? "." : dir.c_str(), all);
    // These are the mask bits missing from the filter; a file is listed only when it has none of
    // them. A filter of 0x27 gives 0 and lets every file through.
    int hidden_ok = (filter ^ ALL_FILE_ATTRIBUTES) & ALL_FILE_ATTRIBUTES;
    // ".." leads the directories whatever order the system read them in.
    for (dir_entry &d : all)
        if (d.name == ".." && dir != "/") m.entries.push_back(d);
    for (dir_entry &d : all)
        if ((d.attributes & DIR_DIRECTORY) && d.name != "." && d.name != "..")
            m.entries.push_back(d);
    m.first_file = static_cast<int>(m.entries.size());
    // A link loop is listed whatever the filter, marked, so the user sees why it opens nothing.
    for (dir_entry &d : all)
        if (!(d.attributes & DIR_DIRECTORY) && (d.link_loop || !(d.attributes & hidden_ok)) &&
            wild_match(wild.c_str(), d.name.c_str()))
            m.entries.push_back(std::move(d));
    return e;
}

void fl_sort(file_list_model &m, int key, int direction) {
    int dir = direction < 0 ? -1 : 1;
    auto first = m.entries.begin();
    auto files = m.entries.begin() + m.first_file;
    // ".." is kept out of the sort only when it is the first entry.
    if (first != files && is_dotdot(*first)) ++first;
    // Directories have no size: by size they stay in name order.
    int dir_key = key == 3 ? 0 : key;
    std::stable_sort(first, files, [&](const dir_entry &a, const dir_entry &b) {
        return compare(a, b, dir_key) * (key == 3 ? 1 : dir) < 0;
    });
    std::stable_sort(files, m.entries.end(), [&](const dir_entry &a, const dir_entry &b) {
        return compare(a, b, key) * dir < 0;
    });
}

// Column layout: the mark at 0, the name from 1, attribute letters at 35 to 38, the size in 39 to
// 46 or "(DIR)" at 42, and the 16-character date at 49, which ends at column 64.
std::string fl_row(const dir_entry &e) {
    std::string row(ROW_WIDTH, ' ');
    bool is_dir = e.attributes & DIR_DIRECTORY;
    if (is_dir) row[0] = '\x1a';
    std::string name = e.name;
    // A long name keeps its start and its end (the extension) around a visible mark.
    if (static_cast<int>(name.size()) > NAME_WIDTH)
        name = name.substr(0, NAME_HEAD) + '>' + name.substr(name.size() - NAME_TAIL);
    put(row, 1, name);
    if (e.attributes & DIR_READ_ONLY) row[35] = 'r';
    if (e.attributes & DIR_HIDDEN) row[36] = 'h';
    if (e.attributes & DIR_SYSTEM) row[37] = 's';
    if (e.attributes & DIR_ARCHIVE) row[38] = 'a';
    char field[32];
    if (is_dir) {
        put(row, 42, "(DIR)");
    } else if (e.link_loop) {
        put(row, 41, "(LOOP)");
    } else {
        unsigned long long size = e.size;
        // Sizes over eight digits are shown in megabytes in the same width. 200,000,000 bytes
        // shift to 190 and show as "    190M".
        if (size > 99999999ULL)
            std::snprintf(field, sizeof field, "%7lluM", size >> 20);
        else
            std::snprintf(field, sizeof field, "%8llu", size);
        put(row, 39, field);
    }
    // Each modulo keeps its field to the width printed, so the row never runs past column 64.
    std::snprintf(field, sizeof field, "%04d-%02d-%02d %02d:%02d", e.year % 10000, e.month % 100,
                  e.day % 100, e.hour % 100, e.minute % 100);
    put(row, 49, field);
    return row;
}

std::string fl_parent(const std::string &pattern) {
    std::string dir = fl_dir(pattern), wild = fl_wild(pattern);
    // For "/" or a pattern with no directory, the pattern is returned unchanged.
    if (dir.size() <= 1) return pattern;
    size_t slash = dir.rfind('/', dir.size() - 2);
    return slash == std::string::npos ? pattern : dir.substr(0, slash + 1) + wild;
}

std::string fl_enter(const std::string &pattern, const std::string &name) {
    if (name == ".") return pattern;
    if (name == "..") return fl_parent(pattern);
    return fl_dir(pattern) + name + "/" + fl_wild(pattern);
}

int file_list(const char *title, char *path, int top, int left, int height) {
    // A negative height means the full screen. A list that would run off the bottom is cut to end
    // three rows short of it.
    if (height < 0) height = video.rows;
    if (top + height > video.rows) height = video.rows - top - 3;
    // The header needs the three rows above `top`, and the list must fit its 67 columns on the
    // screen.
    if (height < 3 || top < 3 || left + LIST_WIDTH > video.cols) return 0;
    list_view v;
    v.pattern = path;
    v.rows = height - 2;
    uint16_t fill = static_cast<uint16_t>(colour_attr(SLOT_FILELIST, ROLE_A) << 8 | ' ');
    v.header = win_new(screen_root, 3, LIST_WIDTH, top - 3, left);
    v.list = win_new(screen_root, height, LIST_WIDTH, top, left);
    // If either window fails, the one that was made is destroyed so that nothing stays on the
    // screen.
    if (!v.header || !v.list) {
        if (v.header) win_destroy(v.header);
        if (v.list) win_destroy(v.list);
        return 0;
    }
    for (text_window *w : {v.header, v.list})
        win_fill(w, 0, w == v.header ? 2 : height - 1, 0, LIST_WIDTH - 1, fill);
    win_frame(v.header, FRAME_SINGLE, colour_attr(SLOT_FILELIST, ROLE_E));
    win_frame(v.list, FRAME_DOUBLE, colour_attr(SLOT_FILELIST, ROLE_E));
    // A title wider than the list is left out.
    if (title && static_cast<int>(std::strlen(title)) <= LIST_WIDTH) win_caption(v.list, 1, title);
    win_show(v.header);
    win_show(v.list);
    const help_context *before = help_context_set(&list_help);
    info_line(STATUS_KEYS);
    // The first read and draw happen only once both windows are shown and the help context is set.
    // Both are restored before the windows are destroyed.
    reload(v);
    int r = run_list(v, path);
    info_line(nullptr);
    help_context_set(before);
    win_destroy(v.list);
    win_destroy(v.header);
    return r;
}

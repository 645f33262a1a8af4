// The settings dialogs of the Options menu. Every list keeps its item texts in writable storage
// and writes the current values into their slots before each showing, so what the list shows is
// always what is in force.
#include "settings/options.h"

#include <cstdio>
#include <cstring>

#include "base/colours.h"
#include "base/file_names.h"
#include "base/fs.h"
#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "base/settings.h"
#include "dialogs/pick_list.h"
#include "dialogs/prompt.h"
#include "edit/status.h"
#include "edit/syntax.h"
#include "edit/view.h"
#include "edit/view_display.h"
#include "files/files.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

options_state os;

constexpr int VALUE_AT = 15;  // where the value slots of the Editor and View items start
constexpr int16_t HELP_COLUMN = 20, HELP_ROW = 10;

// First help topics (section 5) of the lists; with item help the highlighted item adds its index.
constexpr int16_t TOPIC_COLORS = 21, TOPIC_EDITOR = 41, TOPIC_VIEW = 61, TOPIC_PATH = 81,
                  TOPIC_SETS = 101, TOPIC_ROLES = 105, TOPIC_PICKER = 112;

// Runs one list with its help context: the chosen index, or -1 after Esc.
int run_list(char *const *items, int count, int16_t *sel, int position, int width, int16_t topic,
             int16_t section = HELP_SEC_OPTIONS) {
    help_context ctx{section, topic, HELP_COLUMN, HELP_ROW};
    const help_context *before = help_context_set(&ctx);
    uint16_t flags = static_cast<uint16_t>(position | pick_hotkeys | pick_item_help);
    int chosen = pick_list(items, count, sel, flags, width);
    help_context_set(before);
    return chosen;
}

// Copies at most size - 1 characters and the ending zero.
void copy_text(char *dst, size_t size, const char *src) {
    size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// A value slot holding a number right-aligned in three characters.
void set_number(char *item, int value) {
    char num[16];
    format_number(num, value, 3, ' ');
    copy_text(item + VALUE_AT, 4, num);
}

// A value slot holding a short text, padded with blanks to three characters.
void set_text(char *item, const char *text) {
    std::snprintf(item + VALUE_AT, 4, "%-3.3s", text);
}

void flip(int16_t &flags, int bit) {
    flags = static_cast<int16_t>(flags ^ bit);
}

// Edits a text setting with a prompt on a copy: Esc leaves the setting as it was.
void edit_text(const char *title, char *field, int field_size, int maxlen, int flags, int topic) {
    char buf[SETTINGS_TEXT_SIZE + 1];
    if (maxlen > field_size - 1) maxlen = field_size - 1;
    copy_text(buf, static_cast<size_t>(maxlen) + 1, field);
    if (prompt(title, buf, maxlen, flags, topic))
        copy_text(field, static_cast<size_t>(field_size), buf);
}

// The Editor list -----------------------------------------------------------------------------

const char *const EDITOR_ITEMS[OPTIONS_EDITOR_ITEMS] = {
    "Insert mode    xxx", "Auto-indent    xxx", "Use tabs       xxx", "Tab size       xxx",
    "Expand tabs    xxx", "Compress tabs  xxx", "Write EOF      xxx", "Backup files   xxx",
    "Safe Save      xxx", "Def extension  xxx", "Printer file",       "Printer Setup Str",
    "Old PageUp/Dn  xxx", "Numlock ON ?   xxx", "Quote Prefix   xx ", "EditorConfig   xxx",
    "Mouse          xxx", "Journal        xxx", "Journal folder",
};

void editor_values(char items[OPTIONS_EDITOR_ITEMS][20]) {
    const settings_block &s = settings;
    for (int i = 0; i < OPTIONS_EDITOR_ITEMS; i++)
        std::snprintf(items[i], 20, "%s", EDITOR_ITEMS[i]);
    set_on_off(items[0], VALUE_AT, s.view_flags & SET_VIEW_INSERT);
    set_on_off(items[1], VALUE_AT, s.view_flags & SET_VIEW_AUTO_INDENT);
    set_on_off(items[2], VALUE_AT, s.view_flags & SET_VIEW_USE_TABS);
    set_number(items[3], s.tab_size);
    set_on_off(items[4], VALUE_AT, s.file_flags & FILE_EXPAND_TABS);
    set_on_off(items[5], VALUE_AT, s.file_flags & FILE_COMPRESS_TABS);
    set_on_off(items[6], VALUE_AT, s.write_eof);
    set_on_off(items[7], VALUE_AT, s.file_flags & FILE_BACKUP);
    set_on_off(items[8], VALUE_AT, s.file_flags & FILE_SAFE_SAVE);
    set_text(items[9], s.def_ext);
    set_on_off(items[12], VALUE_AT, s.old_page_keys);
    set_on_off(items[13], VALUE_AT, s.numlock_on);
    set_text(items[14], s.quote_prefix);
    set_on_off(items[15], VALUE_AT, !(s.file_flags & FILE_NO_EDITORCONFIG));
    set_on_off(items[16], VALUE_AT, s.mouse_on);
    set_on_off(items[17], VALUE_AT, !s.journal_off);
}

void editor_choose(int i) {
    settings_block &s = settings;
    switch (i) {
        case 0:
            flip(s.view_flags, SET_VIEW_INSERT);
            break;
        case 1:
            flip(s.view_flags, SET_VIEW_AUTO_INDENT);
            break;
        case 2:
            flip(s.view_flags, SET_VIEW_USE_TABS);
            break;
        case 3:
            prompt_int("Tab size:", &s.tab_size, 0, 255, HELP_PROMPT_TAB_SIZE);
            break;
        case 4:
            flip(s.file_flags, FILE_EXPAND_TABS);
            break;
        case 5:
            flip(s.file_flags, FILE_COMPRESS_TABS);
            break;
        case 6:
            s.write_eof = !s.write_eof;
            break;
        case 7:
            flip(s.file_flags, FILE_BACKUP);
            break;
        case 8:
            flip(s.file_flags, FILE_SAFE_SAVE);
            break;
        case 9:
            edit_text("Default file extension:", s.def_ext, sizeof s.def_ext, 3, 0x41,
                      HELP_PROMPT_DEF_EXT);
            break;
        case 10:
            edit_text("Printer file:", s.printer_file, sizeof s.printer_file, 79, 0x01,
                      HELP_PROMPT_PRINTER);
            break;
        case 11:
            edit_text("Printer Setup String:", s.printer_setup, sizeof s.printer_setup, 39, 0,
                      HELP_PROMPT_PRINTER);
            break;
        case 12:
            s.old_page_keys = !s.old_page_keys;
            break;
        case 13:
            s.numlock_on = !s.numlock_on;
            set_numlock(s.numlock_on);
            break;
        case 14:
            edit_text("Block Quote Prefix:", s.quote_prefix, sizeof s.quote_prefix, 3, 0x40,
                      HELP_PROMPT_PRINTER);
            break;
        case 15:
            flip(s.file_flags, FILE_NO_EDITORCONFIG);
            break;
        case 16:
            s.mouse_on = !s.mouse_on;
            con_set_mouse(s.mouse_on);
            break;
        case 17:
            s.journal_off = !s.journal_off;
            break;
        case 18:
            // Empty: $XDG_STATE_HOME/tov, else ~/.local/state/tov.
            edit_text("Journal folder:", s.journal_dir, sizeof s.journal_dir, 254, 0x01,
                      HELP_PROMPT_JOURNAL_DIR);
            break;
        default:
            break;
    }
}

// The View list ----------------------------------------------------------------------------------

void view_values(char items[5][20], const view *v) {
    for (int i = 0; i < 4; i++) std::snprintf(items[i], 20, "%s", EDITOR_ITEMS[i]);
    std::snprintf(items[4], 20, "%s", "Syntax colors  xxx");
    set_on_off(items[4], VALUE_AT, !settings.syntax_off);
    set_on_off(items[0], VALUE_AT, v->flags & VIEW_INSERT);
    set_on_off(items[1], VALUE_AT, v->flags & VIEW_AUTO_INDENT);
    set_on_off(items[2], VALUE_AT, v->flags & VIEW_USE_TABS);
    set_number(items[3], v->tab_size);
}

void view_choose(int i, view *v) {
    switch (i) {
        case 0:
            v->flags ^= VIEW_INSERT;
            status_update();
            break;
        case 1:
            v->flags ^= VIEW_AUTO_INDENT;
            status_update();
            break;
        case 2:
            v->flags ^= VIEW_USE_TABS;
            break;
        case 3:
            // Tab characters take the new width when the view is drawn at the next key.
            if (prompt_int("Tab size:", &v->tab_size, 0, 255, HELP_PROMPT_TAB_SIZE))
                view_dirty_all(v, 0);
            break;
        case 4:
            // For every view: a setting of the editor, saved with the others.
            settings.syntax_off = !settings.syntax_off;
            views_dirty_all();
            break;
        default:
            break;
    }
}

// The Colors list ------------------------------------------------------------------------------

// The colour slot behind each of the Colors items 1 to 7.
constexpr int CLASS_SLOTS[8] = {-1,        SLOT_DIALOG, SLOT_FILELIST, SLOT_HELP,
                                SLOT_MENU, SLOT_REDBOX, SLOT_STATUS,   SLOT_ASCII};

// One of the four view colour sets: its slot, or -1 after Esc.
int choose_set() {
    static char t[4][16];
    static char *items[4];
    for (int i = 0; i < 4; i++) {
        std::snprintf(t[i], sizeof t[i], "%d:Color set %d", i + 1, i + 1);
        items[i] = t[i];
    }
    int chosen = run_list(items, 4, &os.sel_sets, 1, 13, TOPIC_SETS);
    return chosen < 0 ? -1 : SLOT_VIEW1 + chosen;
}

// The syntax colours: one foreground colour per class, picked from the grid (its background
// digit is not used: each view keeps its own background). The classes are lettered as the
// colour editor's roles are ("A:comment"), since "string" and "special" share a first letter
// and the first character chooses the item.
void syntax_colours() {
    static char t[SYN_CLASSES - 1][20];
    static char *items[SYN_CLASSES - 1];
    for (int c = 1; c < SYN_CLASSES; c++) {
        std::snprintf(t[c - 1], sizeof t[c - 1], "%c:%s", 'A' + c - 1, syntax_class_names[c]);
        items[c - 1] = t[c - 1];
    }
    for (;;) {
        int chosen = run_list(items, SYN_CLASSES - 1, &os.sel_syntax, 1, 16, HELP_SYNTAX_CLASSES,
                              HELP_SEC_SYNTAX);
        if (chosen < 0) return;
        uint8_t &fg = settings.syntax_colours[chosen + 1];
        uint8_t attr = static_cast<uint8_t>((colour_attr(SLOT_VIEW1, ROLE_A) & 0xF0) | fg);
        if (colour_picker(&attr)) {
            fg = attr & 0x0F;
            views_dirty_all();
        }
    }
}

void colors_choose(int i) {
    view *v = cur_view();
    switch (i) {
        case 0:
            if (!v) break;
            colour_editor(v->colours);
            if (v->colour_set >= SLOT_VIEW1 && v->colour_set <= SLOT_VIEW4)
                std::memcpy(colour_table[v->colour_set], v->colours, COLOUR_ROLES);
            view_recolour(v);
            break;
        case 8:
            syntax_colours();
            break;
        case 9: {
            int slot = choose_set();
            if (slot >= 0) colour_editor(colour_table[slot]);
            break;
        }
        case 10: {
            int slot = choose_set();
            if (slot < 0 || !v) break;
            std::memcpy(v->colours, colour_table[slot], COLOUR_ROLES);
            view_recolour(v);
            break;
        }
        default:
            colour_editor(colour_table[CLASS_SLOTS[i]]);
            if (CLASS_SLOTS[i] == SLOT_STATUS) views_recolour_status();
            break;
    }
}

// The colour editor and picker -------------------------------------------------------------------

constexpr int EDITOR_ROWS = 9, EDITOR_COLS = 17, SAMPLE_WIDTH = 13;
constexpr int PICKER_ROWS = 18, PICKER_COLS = 51, PICKER_TOP = 4, PICKER_LEFT = 3;
constexpr uint8_t PICKER_FRAME = 0x1F;
constexpr char MARK_LEFT = 0x10, MARK_RIGHT = 0x11;
constexpr uint8_t BLINK = 0x80;

// The sample row of each role (E, the border, has none).
constexpr int ROLE_ROWS[6] = {2, 3, 4, 5, 0, 6};

void draw_sample(text_window *w, const uint8_t r[6]) {
    win_fill(w, 0, EDITOR_ROWS - 1, 0, EDITOR_COLS - 1, static_cast<uint16_t>(0x20 | r[0] << 8));
    win_frame(w, FRAME_SINGLE, r[ROLE_E]);
    const char *names[] = {"normal text", "normal cursor", "block text", "block cursor", "other"};
    const int roles[] = {ROLE_A, ROLE_B, ROLE_C, ROLE_D, ROLE_F};
    for (int i = 0; i < 5; i++) {
        win_puts(w, i + 2, 2, names[i]);
        win_set_attr(w, i + 2, 2, r[roles[i]], SAMPLE_WIDTH);
    }
    win_show(w);
}

// The grid: digits of h and l in the attribute 16h + l.
void draw_grid(text_window *w) {
    const char *hex = "0123456789ABCDEF";
    win_fill(w, 0, PICKER_ROWS - 1, 0, PICKER_COLS - 1,
             static_cast<uint16_t>(0x20 | colour_attr(SLOT_MENU, ROLE_A) << 8));
    win_frame(w, FRAME_SINGLE, PICKER_FRAME);
    for (int h = 0; h < 16; h++)
        for (int l = 0; l < 16; l++) {
            char d[3] = {hex[h], hex[l], 0};
            win_puts(w, h + 1, 3 * l + 2, d);
            win_set_attr(w, h + 1, 3 * l + 2, static_cast<uint8_t>(16 * h + l), 2);
        }
}

// The markers around cell (h, l); the one whose digit comes next blinks. The attribute under
// the markers is also written in the bottom frame as a number, so that a terminal that cannot
// show it still tells the user what is chosen.
void draw_markers(text_window *w, int h, int l, int high_next, bool on) {
    uint8_t menu = colour_attr(SLOT_MENU, ROLE_A);
    char left[2] = {on ? MARK_LEFT : ' ', 0}, right[2] = {on ? MARK_RIGHT : ' ', 0};
    win_puts(w, h + 1, 3 * l + 1, left);
    win_set_attr(w, h + 1, 3 * l + 1, static_cast<uint8_t>(menu | (high_next ? BLINK : 0)), 1);
    win_puts(w, h + 1, 3 * l + 4, right);
    win_set_attr(w, h + 1, 3 * l + 4, static_cast<uint8_t>(menu | (high_next ? 0 : BLINK)), 1);
    if (on) {
        char caption[16];
        std::snprintf(caption, sizeof caption, " %X%X ", h, l);
        win_puts(w, PICKER_ROWS - 1, PICKER_COLS - 6, caption);
        win_set_attr(w, PICKER_ROWS - 1, PICKER_COLS - 6, PICKER_FRAME, 4);
    }
}

int hex_value(uint16_t key) {
    int c = key & 0xFF;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

options_state &options() {
    return os;
}

void options_reset() {
    os = options_state{};
}

int colour_picker(uint8_t *attr) {
    help_context ctx{HELP_SEC_OPTIONS, TOPIC_PICKER, HELP_COLUMN, HELP_ROW};
    const help_context *before = help_context_set(&ctx);
    text_window w;
    win_init(&w, screen_root, PICKER_ROWS, PICKER_COLS, PICKER_TOP, PICKER_LEFT);
    draw_grid(&w);
    win_show(&w);
    int h = *attr >> 4, l = *attr & 0x0F, high_next = 1, answer = -1;
    while (answer < 0) {
        draw_markers(&w, h, l, high_next, true);
        uint16_t key = get_key();
        draw_markers(&w, h, l, high_next, false);
        int digit = hex_value(key);
        switch (key) {
            case KEY_ESC:
                answer = 0;
                break;
            case KEY_ENTER:
            case KEY_PAD_ENTER:
                *attr = static_cast<uint8_t>(16 * h + l);
                answer = 1;
                break;
            case KEY_UP:
                h = (h + 15) % 16;
                break;
            case KEY_DOWN:
                h = (h + 1) % 16;
                break;
            case KEY_PGUP:
                h = 0;
                break;
            case KEY_PGDN:
                h = 15;
                break;
            case KEY_LEFT:
                l = (l + 15) % 16;
                break;
            case KEY_RIGHT:
                l = (l + 1) % 16;
                break;
            case KEY_HOME:
                l = 0;
                break;
            case KEY_END:
                l = 15;
                break;
            default:
                // Only typed digits: Alt and function keys carry no character code.
                if (digit < 0 || (key & 0xFF) == 0) break;
                if (high_next)
                    h = digit;
                else
                    l = digit;
                high_next = !high_next;
                break;
        }
    }
    win_destroy(&w);
    help_context_set(before);
    return answer;
}

void colour_editor(uint8_t roles[6]) {
    uint8_t copy[6];
    std::memcpy(copy, roles, sizeof copy);
    const win_pos &at = win_pos_table[1];
    text_window w;
    win_init(&w, screen_root, EDITOR_ROWS, EDITOR_COLS, at.row, at.col + 18);
    static char t[7][16];
    static char *items[7];
    const char *texts[7] = {"A:normal text", "B:normal cursor", "C:block text", "D:block cursor",
                            "E:border",      "F:other",         "Restore"};
    for (int i = 0; i < 7; i++) {
        std::snprintf(t[i], sizeof t[i], "%s", texts[i]);
        items[i] = t[i];
    }
    for (;;) {
        draw_sample(&w, roles);
        int chosen = run_list(items, 7, &os.sel_roles, 1, 15, TOPIC_ROLES);
        if (chosen < 0) break;
        if (chosen == 6) {
            std::memcpy(roles, copy, sizeof copy);
            continue;
        }
        int row = ROLE_ROWS[chosen];
        if (row) win_puts(&w, row, 1, "\x10");
        colour_picker(&roles[chosen]);
        if (row) win_puts(&w, row, 1, " ");
    }
    win_destroy(&w);
}

int options_editor() {
    char *items[OPTIONS_EDITOR_ITEMS];
    for (int i = 0; i < OPTIONS_EDITOR_ITEMS; i++) items[i] = os.editor_text[i];
    for (;;) {
        editor_values(os.editor_text);
        int chosen = run_list(items, OPTIONS_EDITOR_ITEMS, &os.sel_editor, 1, 18, TOPIC_EDITOR);
        if (chosen < 0) return 0;
        editor_choose(chosen);
    }
}

int options_view() {
    char *items[5];
    for (int i = 0; i < 5; i++) items[i] = os.view_text[i];
    for (;;) {
        view *v = cur_view();
        if (!v) return 0;
        view_values(os.view_text, v);
        int chosen = run_list(items, 5, &os.sel_view, 6, 18, TOPIC_VIEW);
        if (chosen < 0) return 0;
        view_choose(chosen, v);
    }
}

int options_path() {
    static char t[3][24];
    static char *items[3];
    const char *texts[3] = {"Backup file spec", "Temporary file spec", "Help path"};
    for (int i = 0; i < 3; i++) {
        std::snprintf(t[i], sizeof t[i], "%s", texts[i]);
        items[i] = t[i];
    }
    settings_block &s = settings;
    for (;;) {
        int chosen = run_list(items, 3, &os.sel_path, 1, 19, TOPIC_PATH);
        if (chosen < 0) return 0;
        if (chosen == 0)
            edit_text("Backup file spec:", s.backup_spec, sizeof s.backup_spec, 79, 0x01,
                      HELP_PROMPT_BACKUP_SPEC);
        else if (chosen == 1)
            edit_text("Temporary file spec:", s.temp_spec, sizeof s.temp_spec, 79, 0x01,
                      HELP_PROMPT_TEMP_SPEC);
        else
            edit_text("Help file name:", s.help_file, sizeof s.help_file, 79, 0x01,
                      HELP_PROMPT_HELP_FILE);
    }
}

int options_colors() {
    static char t[11][16];
    static char *items[11];
    const char *texts[11] = {"This view",   "Dialog",        "Filelist",    "Help",
                             "Menu",        "Redbox",        "Status line", "ASCII box",
                             "Code syntax", "View defaults", "Get default"};
    for (int i = 0; i < 11; i++) {
        std::snprintf(t[i], sizeof t[i], "%s", texts[i]);
        items[i] = t[i];
    }
    for (;;) {
        int chosen = run_list(items, 11, &os.sel_colors, 1, 13, TOPIC_COLORS);
        if (chosen < 0) return 0;
        colors_choose(chosen);
    }
}

// Load and Save ----------------------------------------------------------------------------------

void options_user_settings_name(char *out, int size) {
    const char *xdg = proc_getenv("XDG_CONFIG_HOME");
    const char *home = proc_getenv("HOME");
    out[0] = 0;
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (xdg && xdg[0] == '/')
        std::snprintf(out, static_cast<size_t>(size), "%s/tov/tov.ini", xdg);
    else if (home && home[0] == '/')
        std::snprintf(out, static_cast<size_t>(size), "%s/.config/tov/tov.ini", home);
}

namespace {

// What a settings file that was opened but not taken, or taken with corrections, gives.
void report_load(const char *name) {
    switch (settings_st.verdict) {
        case SETTINGS_NOT_OURS:
            show_msg(11, 2, MSG_SPACE_CONTINUE, name);
            break;
        case SETTINGS_BAD_SIZE:
            show_msg(11, 3, MSG_SPACE_CONTINUE, name);
            break;
        case SETTINGS_TAKEN:
            if (settings_st.fixed) show_msg(11, 4, MSG_SPACE_CONTINUE, name);
            break;
        default:
            break;
    }
}

// 1 when the file begins with the settings signature: saving over it replaces one settings
// file by another and needs no question.
int is_settings_file(const char *name) {
    uint32_t fd;
    if (pfile_open(name, 1, &fd) != 0) return 0;
    uint8_t sig[SETTINGS_SIG_SIZE];
    int32_t got = 0;
    int e = pfile_read(fd, sig, SETTINGS_SIG_SIZE, &got);
    pfile_close(fd);
    return !e && got == SETTINGS_SIG_SIZE && settings_sig_ok(sig, got);
}

// 1 when the settings may be written to `name`: not a pattern, and not over a file of another
// kind unless the user says so (anything but Y keeps the file).
int save_allowed(const char *name) {
    if (has_wildcard(name_part(name))) {
        show_msg(MSG_WILDCARD_NAME, MSG_ESC_CANCEL, name);
        return 0;
    }
    if (fs_mode(name) < 0 || is_settings_file(name)) return 1;
    return show_msg(3, 101, MSG_ESC_CANCEL | MSG_YES | MSG_NO, name) == MSG_YES;
}

}  // namespace

void settings_load_failure(const char *name, char *out, int size) {
    const char *why = settings_st.verdict == SETTINGS_EMPTY ? "the file is empty"
                      : fs_st.last_rc                       ? pfile_strerror(fs_st.last_rc)
                                                            : "it cannot be read";
    std::snprintf(out, static_cast<size_t>(size), "%s: %s", name, why);
}

int options_load() {
    char typed[LOAD_TYPED_MAX + 1];
    std::snprintf(typed, sizeof typed, "%s", settings_mask());
    settings_screen_size(video.rows, video.cols);
    if (load_prompt(typed, settings_st.name, names().work_dir, "SET")) {
        copy_text(settings_mask(), sizeof settings_st.mask, typed);
        if (!settings_load(settings_st.name)) {
            char why[sizeof settings_st.name + 80];
            settings_load_failure(settings_st.name, why, sizeof why);
            show_msg(11, 1, MSG_SPACE_CONTINUE, why);
        } else
            report_load(settings_st.name);
    }
    return 0;
}

int options_save() {
    char user[sizeof settings_st.name];
    options_user_settings_name(user, sizeof user);
    // Before any settings file was loaded or saved, the name offered is one start-up reads back:
    // the user's own settings file, or without a home folder tov.ini in the current one.
    char here[sizeof settings_st.name];
    name_copy(here, "tov.ini", sizeof here);
    full_path(here, names().work_dir, "");
    const char *offer = settings_st.known ? settings_path() : user[0] ? user : here;
    std::snprintf(settings_st.name, sizeof settings_st.name, "%s", offer);
    if (!save_prompt(settings_st.name, names().work_dir, "SET")) return 0;
    if (!save_allowed(settings_st.name)) return 0;
    // The user's own settings directory is made when the offered name is kept.
    if (user[0] && std::strcmp(settings_st.name, user) == 0) {
        char dir[sizeof user];
        std::snprintf(dir, sizeof dir, "%s", user);
        if (char *slash = std::strrchr(dir, '/')) *slash = 0;
        pfile_make_dirs(dir);
    }
    if (settings_save(settings_st.name))
        std::snprintf(settings_path(), sizeof settings_st.path, "%s", settings_st.name);
    else
        show_msg(11, 200, MSG_ESC_ABORT, settings_st.name);
    return 0;
}

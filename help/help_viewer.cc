// The help hook and the viewer: F1 in any key-reading loop looks the current context up in the
// help file and shows the topic page by page, with links followed by Enter, a 30-step history
// walked back by Backspace, and help on help on F1.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "help/help.h"
#include "help/help_file.h"
#include "help/help_keys.h"
#include "platform/file.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "base/settings.h"

namespace {

help_state state;

constexpr int HELP_ON_HELP_SECTION = 255;
constexpr int MSG_GROUP_FILES = 2, MSG_NO_HELP_FILE = 205;
constexpr int MSG_GROUP_HELP = 13, MSG_NO_HELP_ON_HELP = 203;

struct history_entry {
    uint16_t topic;
    int link;
    int page;
};

struct viewer {
    help_source src;
    const help_context *ctx = nullptr;
    uint16_t number = 0;  // the current topic
    help_topic topic;
    int page = 0;
    size_t offsets[HELP_MAX_PAGES] = {};
    int known = 0;  // pages whose offset is known
    help_page shown;
    int link = 0;
    std::deque<history_entry> history;
    int error = 0;
    int done = 0;
    text_window *win = nullptr;
};

uint8_t attr(int role) {
    return colour_attr(SLOT_HELP, role);
}

void fail(viewer &v, int code) {
    show_msg0(MSG_GROUP_HELP, code, MSG_ESC_CANCEL);
    v.error = 1;
}

// Reads the whole file; what cannot be read counts as missing, so a short file reads short.
int load_file(help_source &src) {
    char name[256];
    uint32_t fd;
    if (!help_file_find(name, sizeof name) || pfile_open(name, 1, &fd) != 0) return 0;
    src.bytes.clear();
    uint8_t buf[16384];
    int32_t got = 0;
    while (src.bytes.size() < HELP_FILE_MAX_BYTES && pfile_read(fd, buf, sizeof buf, &got) == 0 &&
           got > 0)
        src.bytes.insert(src.bytes.end(), buf, buf + got);
    pfile_close(fd);
    return 1;
}

// Column or row of the window: the context's, or centred; kept inside the screen, never below 0.
int place(int wanted, int size, int screen) {
    int at = wanted == -1 ? (screen - size) / 2 : wanted;
    if (at + size > screen) at = screen - size;
    return std::max(at, 0);
}

int open_topic(viewer &v) {
    int rc = help_topic_open(v.src, v.number, &v.topic);
    if (rc != HELP_OK) {
        fail(v, rc);
        return 0;
    }
    int w = v.topic.width + 2, h = v.topic.height + 2;
    int col = place(v.ctx->column, w, video.cols), row = place(v.ctx->row, h, video.rows);
    if (v.win) win_destroy(v.win);
    v.win = win_new(screen_root, h, w, row, col);
    v.offsets[0] = v.topic.page0;
    v.known = 1;
    return 1;
}

int pages(const viewer &v) {
    return std::min<int>(v.topic.pages, HELP_MAX_PAGES);
}

void write_clipped(viewer &v, int row, int col, const std::string &text) {
    int room = v.topic.width + 1 - col;
    if (room > 0) win_write(v.win, row, col, text.data(), std::min<int>(room, text.size()));
}

// Paints cells of the text area (row and column from 0), cut at the window's text edge.
void paint(viewer &v, int row, int col, int len, uint8_t a) {
    if (row >= v.topic.height || col >= v.topic.width || len <= 0) return;
    win_set_attr(v.win, row + 1, col + 1, a, std::min(len, v.topic.width - col));
}

void draw_page_marks(viewer &v) {
    int width = v.topic.width, p = v.page;
    if (pages(v) > 1) {
        char caption[4] = {static_cast<char>('1' + p), '/', static_cast<char>('0' + v.topic.pages),
                           0};
        win_caption(v.win, 2, caption);
        int bottom = v.topic.height + 1;
        bool next = p < HELP_MAX_PAGES - 1 && p<v.topic.pages - 1, prev = p> 0;
        if (next) write_clipped(v, bottom, width - 3, "PgDn");
        if (prev) write_clipped(v, bottom, next ? width - 8 : width - 3, "PgUp");
        if (next && prev) write_clipped(v, bottom, width - 4, "/");
    }
    std::string title = v.shown.title.substr(0, static_cast<size_t>(width));
    win_caption(v.win, 1, title.c_str());
    int len = static_cast<int>(title.size());
    win_set_attr(v.win, 0, (width + 2 - len) / 2, attr(ROLE_F), len + 1);
}

// A page that is made when shown: "@commands N" on its first line.
void fill_generated(viewer &v) {
    static constexpr char MARK[] = "@commands ";
    help_page &p = v.shown;
    if (!state.filler || p.lines.empty() || p.lines[0].rfind(MARK, 0) != 0) return;
    int n = std::atoi(p.lines[0].c_str() + sizeof MARK - 1);
    p.marks.clear();
    p.links.clear();
    state.filler(n, v.topic.width, v.topic.height, &p);
    p.lines.resize(static_cast<size_t>(v.topic.height));
}

int show_page(viewer &v) {
    int rc = help_page_read(v.src, v.offsets[v.page], v.topic.height, &v.shown);
    if (rc != HELP_OK) {
        fail(v, rc);
        return 0;
    }
    if (v.page + 1 < HELP_MAX_PAGES && v.known == v.page + 1) v.offsets[v.known++] = v.src.pos;
    fill_generated(v);
    help_keys_fill(&v.shown, state.key_namer);
    int w = v.topic.width + 2, h = v.topic.height + 2;
    win_fill(v.win, 0, h - 1, 0, w - 1, static_cast<uint16_t>(attr(ROLE_A) << 8 | ' '));
    win_frame(v.win, FRAME_SINGLE, attr(ROLE_E));
    win_show(v.win);
    draw_page_marks(v);
    for (int r = 0; r < v.topic.height; r++) write_clipped(v, r + 1, 1, v.shown.lines[r]);
    for (const help_mark &m : v.shown.marks)
        paint(v, m.row, m.col, m.len, attr(m.kind ? ROLE_B : ROLE_F));
    for (const help_link &l : v.shown.links) paint(v, l.row, l.col, l.len, attr(ROLE_C));
    return 1;
}

void push_history(viewer &v) {
    if (v.history.size() == HELP_HISTORY) v.history.pop_front();
    v.history.push_back({v.number, v.link, v.page});
}

int link_count(const viewer &v) {
    return static_cast<int>(v.shown.links.size());
}

int link_down(const viewer &v) {
    const std::vector<help_link> &ls = v.shown.links;
    for (int i = v.link + 1; i < link_count(v); i++)
        if (ls[i].row != ls[v.link].row && ls[i].col == ls[v.link].col) return i;
    return std::min(v.link + 1, link_count(v) - 1);
}

int link_up(const viewer &v) {
    if (v.link == 0) return 0;
    const std::vector<help_link> &ls = v.shown.links;
    for (int i = v.link - 1; i >= 0; i--)
        if (ls[i].row != ls[v.link].row && ls[i].col == ls[v.link].col) return i;
    return v.link - 1;
}

// F1 inside the viewer: help on help, unless it is already shown or missing. 1 when the viewer
// is to open it.
int help_on_help(viewer &v) {
    size_t pos = v.src.pos;
    push_history(v);
    uint16_t number;
    int rc = help_lookup(v.src, HELP_ON_HELP_SECTION, 0, &number);
    if (rc == HELP_OK && number != v.number) {
        v.number = number;
        v.link = v.page = 0;
        return 1;
    }
    if (rc == HELP_READ_ERROR) {
        fail(v, rc);
        return 1;
    }
    if (rc == HELP_NOT_FOUND) show_msg0(MSG_GROUP_HELP, MSG_NO_HELP_ON_HELP, MSG_SPACE_CONTINUE);
    help_seek(v.src, pos);
    v.history.pop_back();
    return 0;
}

// The mouse in the viewer: the wheel turns pages, a click on a link follows it (as Enter on
// it), a click outside the window leaves as Esc does. Answers the key it stands for, or 0.
uint16_t mouse_key(viewer &v) {
    const kbd_mouse_info &m = key_mouse();
    if (m.kind == MOUSE_WHEEL) {
        if (m.button == MOUSE_WHEEL_UP) return KEY_PGUP;
        return m.button == MOUSE_WHEEL_DOWN ? KEY_PGDN : 0;
    }
    if (m.kind != MOUSE_PRESS || m.button != MOUSE_BTN_LEFT || !v.win) return 0;
    const win_rect &r = v.win->rect;
    if (m.row < r.top || m.row > r.bottom || m.col < r.left || m.col > r.right) return KEY_ESC;
    int row = m.row - r.top - 1, col = m.col - r.left - 1;
    for (int i = 0; i < link_count(v); ++i) {
        const help_link &l = v.shown.links[i];
        if (l.row == row && col >= l.col && col < l.col + l.len) {
            v.link = i;
            return KEY_ENTER;
        }
    }
    return 0;
}

uint16_t read_key(viewer &v) {
    if (v.link >= link_count(v)) v.link = 0;
    if (link_count(v) == 0) {
        uint16_t key = get_key();
        return key == KBD_MOUSE ? mouse_key(v) : key;
    }
    const help_link &l = v.shown.links[v.link];
    paint(v, l.row, l.col, l.len, attr(ROLE_D));
    uint16_t key = get_key();
    paint(v, l.row, l.col, l.len, attr(ROLE_C));
    return key == KBD_MOUSE ? mouse_key(v) : key;
}

// Turns to page p and shows it; 0 on a read error.
int turn_to(viewer &v, int p) {
    v.page = p;
    v.link = 0;
    return show_page(v);
}

// One topic's pages until the user leaves it: Esc, a link, Backspace or help on help.
void page_loop(viewer &v) {
    int want = v.page;
    while (v.known <= want) {
        size_t next;
        int rc = help_page_skip(v.src, v.offsets[v.known - 1], v.topic.height, &next);
        if (rc != HELP_OK) return fail(v, rc);
        v.offsets[v.known++] = next;
    }
    if (!show_page(v)) return;
    for (;;) {
        switch (read_key(v)) {
            case KEY_ESC:
                v.done = 1;
                return;
            case KEY_ENTER:
                if (link_count(v) == 0) break;
                push_history(v);
                v.number = v.shown.links[v.link].target;
                v.link = v.page = 0;
                return;
            case KEY_BACKSPACE:
                if (v.history.empty()) break;
                v.number = v.history.back().topic;
                v.link = v.history.back().link;
                v.page = v.history.back().page;
                v.history.pop_back();
                return;
            case KEY_F1:
                if (help_on_help(v)) return;
                break;
            case KEY_PGDN:
                if (v.page < HELP_MAX_PAGES - 1 && v.page < v.topic.pages - 1 &&
                    !turn_to(v, v.page + 1))
                    return;
                break;
            case KEY_PGUP:
                if (v.page > 0 && !turn_to(v, v.page - 1)) return;
                break;
            case KEY_HOME:
                v.link = 0;
                break;
            case KEY_END:
                v.link = std::max(link_count(v) - 1, 0);
                break;
            case KEY_RIGHT:
                if (link_count(v)) v.link = (v.link + 1) % link_count(v);
                break;
            case KEY_LEFT:
                if (link_count(v)) v.link = (v.link + link_count(v) - 1) % link_count(v);
                break;
            case KEY_DOWN:
                if (link_count(v)) v.link = link_down(v);
                break;
            case KEY_UP:
                if (link_count(v)) v.link = link_up(v);
                break;
            default:
                break;
        }
    }
}

void run_viewer(viewer &v) {
    while (!v.done && !v.error) {
        int keep_link = v.link;
        if (!open_topic(v)) break;
        v.link = keep_link;
        page_loop(v);
    }
    if (v.win) win_destroy(v.win);
    v.win = nullptr;
}

}  // namespace

help_state &help_st() {
    return state;
}

void help_reset() {
    state = help_state{};
    // The context the help key answers goes with it: an editor run that ended leaves its main
    // loop's context set, and a help key pressed later must not show that run's topic.
    help_context_reset();
}

void help_set_filler(help_page_filler filler) {
    state.filler = filler;
}

void help_set_key_namer(help_key_namer namer) {
    state.key_namer = namer;
}

void help_install(uint16_t key) {
    key_queue_state &kq = key_queue();
    if (key == 0) {
        if (state.installed) kq.key_hook = state.previous_hook;
        state.installed = 0;
        return;
    }
    state.help_key = key;
    if (state.installed) return;
    state.previous_hook = kq.key_hook;
    kq.key_hook = help_hook;
    state.installed = 1;
}

uint16_t help_hook(uint16_t key) {
    if (state.active || key != state.help_key)
        return state.previous_hook ? state.previous_hook(key) : 1;
    const help_context *ctx = help_context_current();
    if (ctx && ctx->section != 0) help_show(ctx);
    return 0;
}

void help_show(const help_context *ctx) {
    state.active = 1;
    viewer v;
    v.ctx = ctx;
    if (!load_file(v.src)) {
        show_msg(MSG_GROUP_FILES, MSG_NO_HELP_FILE, MSG_SPACE_CONTINUE, help_last_place());
        state.active = 0;
        return;
    }
    int rc = help_lookup(v.src, ctx->section, ctx->topic, &v.number);
    if (rc == HELP_OK)
        run_viewer(v);
    else
        show_msg0(MSG_GROUP_HELP, rc, MSG_ESC_CANCEL);
    state.active = 0;
}

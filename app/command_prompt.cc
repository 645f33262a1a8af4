// The command prompt (Alt-;): "Command:" asks for a command's name, Tab completes it by prefix,
// and a pick list shows the names that match with their keys and descriptions.
#include "app/command_prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/key_table.h"
#include "app/keymap.h"
#include "app/menu_actions.h"
#include "base/help_contexts.h"
#include "base/msg.h"
#include "dialogs/pick_list.h"
#include "dialogs/prompt.h"
#include "help/help_file.h"
#include "tools/macro.h"

namespace {

constexpr int COMMAND_NAME_MAX = 30;
constexpr int LIST_POSITION = 1;
constexpr int LIST_WIDTH = 72;

// Runs the chosen command. Quit asks about unsaved files the way the File menu's Quit does when
// its pull-down was opened by a key: the main loop ends the run after this turn.
int run_chosen(int c) {
    const command_def &d = commands()[c];
    // A macro that plays the prompt may not start, stop or play a macro, nor hand the terminal
    // over: those would read the macro's own keys out of order.
    if (macro_is_playing() && !(d.flags & CMD_MACRO)) return 0;
    if (d.run == tov_exit2) {
        menu_actions().quit_pending = 1;
        return 0;
    }
    return command_run(c);
}

}  // namespace

std::vector<int> command_matches(const char *prefix) {
    std::vector<int> m;
    size_t n = std::strlen(prefix);
    for (int i = 0; i < command_count(); i++)
        if (std::strncmp(commands()[i].name, prefix, n) == 0) m.push_back(i);
    return m;
}

std::string command_complete(const char *prefix) {
    std::vector<int> m = command_matches(prefix);
    if (m.empty()) return prefix;
    std::string common = commands()[m[0]].name;
    for (int i : m) {
        const char *name = commands()[i].name;
        size_t k = 0;
        while (k < common.size() && name[k] == common[k]) k++;
        common.resize(k);
    }
    return common;
}

std::string command_line(int c) {
    const command_def &d = commands()[c];
    char line[LIST_WIDTH + 1];
    std::snprintf(line, sizeof line, "%-18s %-16.16s %s", d.name, keymap_keys_of(c).c_str(),
                  d.description);
    return line;
}

int command_pick(const std::vector<int> &matches) {
    if (matches.empty()) return -1;
    std::vector<std::string> lines;
    for (int c : matches) lines.push_back(command_line(c));
    std::vector<char *> items;
    for (std::string &l : lines) items.push_back(l.data());
    int16_t sel = 0;
    int chosen =
        pick_list(items.data(), static_cast<int>(items.size()), &sel, LIST_POSITION, LIST_WIDTH);
    return chosen < 0 ? -1 : matches[static_cast<size_t>(chosen)];
}

int command_prompt() {
    char text[COMMAND_NAME_MAX + 1] = "";
    for (;;) {
        int how = prompt_completing("Command:", text, COMMAND_NAME_MAX, HELP_SEC_COMMANDS,
                                    HELP_COMMANDS_ALL);
        if (how == 0) return 0;
        std::vector<int> m = command_matches(text);
        if (how == 2) {
            std::string done = command_complete(text);
            // Tab that cannot add a character shows the names it could go on with.
            if (done.size() > std::strlen(text) || m.size() < 2) {
                std::snprintf(text, sizeof text, "%s", done.c_str());
                continue;
            }
        } else {
            int exact = command_find(text);
            if (exact >= 0) return run_chosen(exact);
            if (m.size() == 1) return run_chosen(m[0]);
            if (m.empty()) {
                show_msg(MSG_NO_SUCH_COMMAND, MSG_SPACE_CONTINUE, text);
                continue;
            }
        }
        int chosen = command_pick(m);
        if (chosen >= 0) return run_chosen(chosen);
    }
}

void command_help_page(int n, int width, int height, help_page *page) {
    page->lines.assign(static_cast<size_t>(height), "");
    char head[LIST_WIDTH + 1];
    std::snprintf(head, sizeof head, "%-18s %-16s %s", "Command", "Keys", "What it does");
    page->lines[0] = head;
    page->marks.push_back({0, 0, 0, static_cast<int>(std::strlen(head))});
    int per_page = height - 1;
    for (int r = 0; r < per_page; r++) {
        int c = n * per_page + r;
        if (c >= command_count()) break;
        std::string line = command_line(c).substr(0, static_cast<size_t>(width));
        page->lines[static_cast<size_t>(r + 1)] = line;
        int keys = static_cast<int>(keymap_keys_of(c).size());
        if (keys > 0) page->marks.push_back({r + 1, 19, 1, std::min(keys, 16)});
    }
}

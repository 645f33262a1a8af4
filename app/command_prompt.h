// The command prompt's parts that need no screen: matching and completing names, and the line
// each command shows in the pick list and the "All commands" help topic.
#pragma once
#include <string>
#include <vector>

// Indexes of the commands whose names start with `prefix`, in list order.
std::vector<int> command_matches(const char *prefix);
// The longest text every matching name starts with (the prefix itself when none matches).
std::string command_complete(const char *prefix);
// "name  keys in force  description", as the pick list and the help show a command.
std::string command_line(int command);
// The pick list over `matches`: the chosen command's index, or -1 after Esc.
int command_pick(const std::vector<int> &matches);

struct help_page;
// Page n of the "All commands" help topic: a heading, then the commands in list order with the
// keys in force, height - 1 of them a page.
void command_help_page(int n, int width, int height, help_page *page);

// The file list: the directory browser the "Load:" prompt opens for a wildcard name. The model
// (reading, filtering, sorting, the rows' text, walking the pattern up and down) is separate
// from the window loop so that it can be tested without a screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dir.h"

struct file_list_model {
    std::vector<dir_entry> entries;  // the directories first, then the files
    int first_file = 0;              // index of the first file
};

// The directory part of a pattern (with its trailing '/') and its wildcard part.
std::string fl_dir(const std::string &pattern);
std::string fl_wild(const std::string &pattern);
// Reads the pattern's directory: its subdirectories (".." unless at the root), then the files
// that match the wildcard and pass the attribute filter. 0, or the errno of the read.
int fl_read(const std::string &pattern, int filter, file_list_model &m);
// Sorts directories and files apart: key 0 name, 1 extension, 2 date (newest first), 3 size;
// direction 1 or -1 turns every comparison round. ".." stays first.
void fl_sort(file_list_model &m, int key, int direction);
// One row of the list, 65 characters: a mark for a directory, the name (a longer one keeps its
// first 21 and last 11 characters around a visible '>'), attributes, size or "(DIR)", date and time
// with a four-digit year.
std::string fl_row(const dir_entry &e);
// The pattern one directory up ("/" stays), and the pattern inside directory `name`.
std::string fl_parent(const std::string &pattern);
std::string fl_enter(const std::string &pattern, const std::string &name);

// The list on screen: 1 when a file was picked (path holds its full name) or F10 accepted the
// pattern (path holds the pattern), 0 when the user left. path holds NAME_MAX_LEN + 1 bytes.
int file_list(const char *title, char *path, int top, int left, int height);

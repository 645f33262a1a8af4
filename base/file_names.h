// File-name services: absolute names from what the user typed (against a directory, with a
// default extension), wildcard patterns applied to a name (backup and temporary names) and
// matched against names (the file list), and the small helpers on '/'-separated paths.
#pragma once
#include <cstddef>

constexpr int NAME_MAX_LEN = 255;  // longest path; every path buffer holds NAME_MAX_LEN + 1

// The directory relative names are taken against: the current directory at start-up, with a
// trailing '/'.
struct names_state {
    char work_dir[NAME_MAX_LEN + 1] = "";
};
names_state &names();
void names_reset();

// The position right after the last '/' (the whole text when there is none).
char *name_part(char *path);
const char *name_part(const char *path);
// Cuts the path right after its last '/', leaving the directory with its trailing '/'.
void cut_to_dir(char *path);
// Copies as much of `name` as `size` bytes hold, always ending the copy.
void name_copy(char *out, const char *name, size_t size);
// Replaces the part after the last '/' by `name` when the result stays within NAME_MAX_LEN.
void replace_name(char *path, const char *name);
// 1 when the text holds '?' or '*'.
int has_wildcard(const char *text);
// 1 when p begins with "." or ".." followed by '/' or the end.
int is_dot(const char *p);
int is_dotdot(const char *p);
// The current directory with a trailing '/' into out (NAME_MAX_LEN + 1 bytes) and into
// work_dir; when it cannot be read, "Error getting current directory" goes to standard error.
// Answers 1.
int drive_cwd(char *out);

// Makes `name` (NAME_MAX_LEN + 1 bytes, changed in place) absolute against `directory` (a full
// directory name ending in '/'): "." and ".." are resolved, a name ending in '/' gets "*.", and
// a last component without a dot gets "." + extension (nothing when the extension is empty).
// A result that would pass NAME_MAX_LEN is cut where the room runs out.
void full_path(char *name, const char *directory, const char *extension);
// Applies wildcard pattern `pattern` to the file `name` (a full name): the pattern's directory is
// taken relative to name's, and its "*", "?" and "." take the name's parts ("*.BAK" on
// /src/main.c gives /src/main.BAK). out holds NAME_MAX_LEN + 1 bytes.
void map_wildcard(char *out, const char *name, const char *pattern);
// 1 when the file name (no directory) matches the pattern: "*" and "?" as usual, letter case
// ignored, "*.*" matches every name, a pattern ending in "." matches only names without a dot,
// and one ending in ".*" also matches the names without that dot.
int wild_match(const char *pattern, const char *name);

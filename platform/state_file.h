// Private state files of the user (the journals of unsaved work and the file locks): a folder
// that only its owner may enter, files written whole or not at all and made durable, and read
// back only when they are plain files of ours. Also what a lock needs to name its holder: this
// process's id, host and user, and whether a process of this host still runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Makes `dir` (and missing parents) with mode 0700 and answers 0 when it is a real folder of
// ours that nobody else may enter (a wider mode is narrowed); ELOOP for a symbolic link,
// ENOTDIR for something else, EPERM for another user's folder, or the system's errno.
int pstate_dir_ready(const char *dir);
// Reads the whole of `name` into *out (at most `max` bytes, else EFBIG) when it is a plain file
// of ours: ELOOP for a symbolic link, EPERM for another user's file, EINVAL for anything that
// is not a plain file, or the system's errno. A link is never followed.
int pstate_read(const char *name, std::string *out, size_t max);
// Replaces `name` by a file of mode 0600 holding `len` bytes: written beside it under a name of
// its own, synced, moved over it and the folder synced, so that a crash leaves the old file or
// the new one. 0 or the errno; a symbolic link in the way is refused, never followed.
int pstate_write(const char *name, const void *data, size_t len);
// Creates `name` as a file of mode 0600 holding `len` bytes, synced, only when nothing of that
// name exists: EEXIST when something does (another process made it first), else 0 or the errno.
int pstate_create(const char *name, const void *data, size_t len);
// Removes `name`; a name that does not exist is no error. 0 or the errno.
int pstate_remove(const char *name);
// The names (no folder) of the entries of `dir`; 0 or the errno.
int pstate_list(const char *dir, std::vector<std::string> *names);
// What lstat says of `name`, links not followed: mtime in seconds, or -1 when it does not exist.
int64_t pstate_mtime(const char *name);

// This process's id, the host's name and the user's login name (never empty).
int pstate_pid();
std::string pstate_host();
std::string pstate_user();
// 1 when a process with that id runs on this host (also one of another user), 0 when none does.
int pstate_alive(int pid);

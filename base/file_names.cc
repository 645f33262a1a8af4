// File-name services on '/'-separated Linux paths: full_path, map_wildcard, wild_match and the
// helpers on the last component. No drives: the root is '/', and a backslash is an ordinary
// character of a name.
#include "base/file_names.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

char *name_part(char *path) {
    char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char *name_part(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void cut_to_dir(char *path) {
    *name_part(path) = 0;
}

void replace_name(char *path, const char *name) {
    char *tail = name_part(path);
    if ((tail - path) + std::strlen(name) > static_cast<size_t>(NAME_MAX_LEN)) return;
    std::memmove(tail, name, std::strlen(name) + 1);
}

int has_wildcard(const char *text) {
    return std::strpbrk(text, "?*") != nullptr;
}

int is_dot(const char *p) {
    return p[0] == '.' && (p[1] == '/' || p[1] == 0);
}

int is_dotdot(const char *p) {
    return p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == 0);
}

namespace {
names_state ns;
}  // namespace

names_state &names() {
    return ns;
}

void names_reset() {
    ns = names_state{};
}

int drive_cwd(char *out) {
    char err[128] = "";
    if (!proc_cwd(out, NAME_MAX_LEN + 1, err, sizeof err)) {
        std::fprintf(stderr, "Error getting current directory: %s\n", err);
        out[0] = 0;
    }
    std::snprintf(names().work_dir, sizeof names().work_dir, "%s", out);
    return 1;
}

namespace {

// The result of full_path while it is built; len never passes NAME_MAX_LEN.
struct path_buf {
    char text[NAME_MAX_LEN + 1];
    int len;
    int room() const { return NAME_MAX_LEN - len; }
    void put(char c) {
        if (len < NAME_MAX_LEN) text[len++] = c;
    }
};

// Removes the last component of a result ending in '/'; the root stays.
void drop_last(path_buf *r) {
    if (r->len <= 1) return;
    int i = r->len - 2;
    while (i >= 0 && r->text[i] != '/') i--;
    r->len = i + 1;
}

// The start of the result: the root for a name that begins with '/', else the directory.
const char *path_start(path_buf *r, const char *name, const char *directory) {
    r->len = 0;
    if (*name == '/') {
        r->put('/');
        return name + 1;
    }
    for (const char *d = directory; *d && r->len < NAME_MAX_LEN; d++) r->put(*d);
    if (r->len > 0 && r->text[r->len - 1] != '/') r->put('/');
    return name;
}

// Walks the components of p onto the result while room remains.
void path_walk(path_buf *r, const char *p) {
    while (*p && r->room() > 0) {
        if (*p == '/') {  // an empty component: "a//b" is "a/b"
            p++;
        } else if (is_dot(p)) {
            p += p[1] ? 2 : 1;
        } else if (is_dotdot(p)) {
            p += p[2] ? 3 : 2;
            drop_last(r);
        } else {
            while (*p && *p != '/' && r->room() > 0) r->put(*p++);
            if (*p == '/' && r->room() > 0) r->put(*p++);
        }
    }
}

// "*." after a directory, "." + extension after a last component without a dot, else nothing;
// left off when it does not fit.
void path_ending(path_buf *r, const char *extension) {
    char ending[NAME_MAX_LEN + 2] = "";
    if (r->len > 0 && r->text[r->len - 1] == '/') {
        std::strcpy(ending, "*.");
    } else {
        int i = r->len - 1;
        while (i >= 0 && r->text[i] != '/' && r->text[i] != '.') i--;
        int has_dot = i >= 0 && r->text[i] == '.';
        if (!has_dot && *extension) std::snprintf(ending, sizeof ending, ".%s", extension);
    }
    int n = static_cast<int>(std::strlen(ending));
    if (n < r->room())
        for (int i = 0; i < n; i++) r->put(ending[i]);
}

}  // namespace

void full_path(char *name, const char *directory, const char *extension) {
    if (!*name) return;
    path_buf r;
    path_walk(&r, path_start(&r, name, directory));
    path_ending(&r, extension ? extension : "");
    std::memcpy(name, r.text, static_cast<size_t>(r.len));
    name[r.len] = 0;
}

namespace {

// Applies the file-name part of a pattern to the file name s (both without directories).
void map_part(path_buf *r, const char *p, const char *s) {
    for (; *p; p++) {
        char c = *p;
        if (c == '.') {
            r->put('.');
            while (*s && *s != '.') s++;
        } else if (c == '?') {
            if (*s && *s != '.') r->put(*s);
        } else if (c == '*') {
            while (*s && *s != '.') r->put(*s++);
            while (p[1] && p[1] != '.') p++;
        } else {
            r->put(c);
        }
        // A dot of the name is passed only by a dot of the pattern.
        if (*s == '.') {
            if (c == '.') s++;
        } else if (*s) {
            s++;
        }
    }
}

}  // namespace

void map_wildcard(char *out, const char *name, const char *pattern) {
    char pat[NAME_MAX_LEN + 1];
    char dir[NAME_MAX_LEN + 1];
    std::snprintf(dir, sizeof dir, "%s", name);
    cut_to_dir(dir);
    std::snprintf(pat, sizeof pat, "%s", pattern);
    full_path(pat, dir, "$$");
    char *p = name_part(pat);
    path_buf r;
    r.len = 0;
    for (const char *d = pat; d < p; d++) r.put(*d);
    map_part(&r, p, name_part(name));
    std::memcpy(out, r.text, static_cast<size_t>(r.len));
    out[r.len] = 0;
}

namespace {

int same_letter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// Glob match of pattern[0..plen) against the whole name: '*' any run, '?' one character.
int glob(const char *p, int plen, const char *s) {
    int pi = 0, star = -1;
    const char *resume = nullptr;
    while (*s) {
        if (pi < plen && (p[pi] == '?' || (p[pi] != '*' && same_letter(p[pi], *s)))) {
            pi++;
            s++;
        } else if (pi < plen && p[pi] == '*') {
            star = pi++;
            resume = s;
        } else if (star >= 0) {
            pi = star + 1;
            s = ++resume;
        } else {
            return 0;
        }
    }
    while (pi < plen && p[pi] == '*') pi++;
    return pi == plen;
}

}  // namespace

int wild_match(const char *pattern, const char *name) {
    int plen = static_cast<int>(std::strlen(pattern));
    if (plen > 1 && pattern[plen - 1] == '.' && pattern[plen - 2] != '.')
        return !std::strchr(name, '.') && glob(pattern, plen - 1, name);
    if (glob(pattern, plen, name)) return 1;
    if (plen >= 2 && pattern[plen - 2] == '.' && pattern[plen - 1] == '*')
        return !std::strchr(name, '.') && glob(pattern, plen - 2, name);
    return 0;
}

void name_copy(char *out, const char *name, size_t size) {
    size_t n = 0;
    for (; n + 1 < size && name[n]; ++n) out[n] = name[n];
    out[n] = '\0';
}

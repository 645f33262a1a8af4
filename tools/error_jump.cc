// Alt-E and the build log: the `file:line:` and `file:line:column:` references that gcc, clang,
// make and most compilers print, `file(line)` and Python's `File "x.py", line N` are read off
// the log's lines; each Alt-E, from any view, opens the file of the log's next one there.
#include <cctype>
#include <cstring>

#include "base/file_names.h"
#include "base/fs.h"
#include "dialogs/message.h"
#include "edit/view.h"
#include "files/files.h"
#include "text/sheet.h"
#include "tools/shell.h"

namespace {

// gcc names the files that included the erroneous one with these prefixes; the name after them
// is the reference.
const char *const INCLUDE_PREFIXES[] = {"In file included from ", "                 from "};

// Digits at text[*pos..len) followed by ':': their value (0 when there are none or no colon).
long number_and_colon(const char *text, int len, int *pos) {
    long value = 0;
    int p = *pos;
    while (p < len && std::isdigit(static_cast<unsigned char>(text[p])) && value < 100000000)
        value = value * 10 + (text[p++] - '0');
    if (p == *pos || p >= len || text[p] != ':') return 0;
    *pos = p + 1;
    return value;
}

// The directory part of a full name, with its trailing '/'.
std::string directory_of(const char *name) {
    const char *slash = std::strrchr(name, '/');
    return slash ? std::string(name, static_cast<size_t>(slash - name + 1)) : std::string();
}

// The reference on line n of the sheet, with its file made absolute against `dir`: 1 when the
// line holds one that names an existing file.
int reference_on_line(const sheet *s, uint32_t n, const std::string &dir, error_ref *ref) {
    const line_rec *r = line_text(s, n);
    if (!r) return 0;
    if (!parse_error_line(reinterpret_cast<const char *>(line_chars(r)), r->length, ref)) return 0;
    char full[NAME_MAX_LEN + 1];
    name_copy(full, ref->file.c_str(), sizeof full);
    full_path(full, dir.c_str(), "");
    if (fs_mode(full) < 0) return 0;
    ref->file = full;
    return 1;
}

// Digits at text[*pos..len): their value, *pos moved past them (0 when there are none).
long number_at(const char *text, int len, int *pos) {
    long value = 0;
    int p = *pos;
    while (p < len && std::isdigit(static_cast<unsigned char>(text[p])) && value < 100000000)
        value = value * 10 + (text[p++] - '0');
    *pos = p;
    return value;
}

int starts_with(const char *text, int len, int pos, const char *word) {
    int n = static_cast<int>(std::strlen(word));
    return pos + n <= len && std::strncmp(text + pos, word, static_cast<size_t>(n)) == 0;
}

// Python's traceback line: `  File "x.py", line 12, in f`.
int python_reference(const char *text, int len, error_ref *out) {
    int p = 0;
    while (p < len && text[p] == ' ') ++p;
    if (!starts_with(text, len, p, "File \"")) return 0;
    int name = p + 6, end = name;
    while (end < len && text[end] != '"') ++end;
    if (end == name || !starts_with(text, len, end, "\", line ")) return 0;
    int pos = end + 8;
    long line = number_at(text, len, &pos);
    if (line <= 0) return 0;
    out->file.assign(text + name, static_cast<size_t>(end - name));
    out->line = line;
    out->column = 0;
    return 1;
}

// The `file(line)` and `file(line,column)` form of Microsoft's and some older tools, followed
// by a colon or the end.
int paren_reference(const char *text, int len, error_ref *out) {
    if (len == 0 || text[0] == ' ' || text[0] == '\t') return 0;
    int open = 0;
    while (open < len && text[open] != '(' && text[open] != ':') ++open;
    if (open == 0 || open >= len || text[open] != '(') return 0;
    int pos = open + 1;
    long line = number_at(text, len, &pos);
    long column = 0;
    if (pos < len && text[pos] == ',') {
        ++pos;
        column = number_at(text, len, &pos);
    }
    if (line <= 0 || pos >= len || text[pos] != ')') return 0;
    ++pos;
    if (pos < len && text[pos] != ':') return 0;
    out->file.assign(text, static_cast<size_t>(open));
    out->line = line;
    out->column = column;
    return 1;
}

shell_state::error_place &sh_err() {
    return shell().last_error;
}

// 1 when the view shows the build log, LOG.TXT.
int log_is_view(uint32_t v) {
    view *vp = view_at(v);
    return vp && std::strcmp(name_part(sheet_at(vp->sheet_h)->name), "LOG.TXT") == 0;
}

uint32_t find_log_view() {
    uint32_t front = view_ring_front();
    for (uint32_t v = front; v;) {
        if (log_is_view(v)) return v;
        v = view_ring_prev(v);
        if (v == front) break;
    }
    return 0;
}

}  // namespace

int parse_error_line(const char *text, int len, error_ref *out) {
    if (python_reference(text, len, out) || paren_reference(text, len, out)) return 1;
    int start = 0;
    for (const char *prefix : INCLUDE_PREFIXES) {
        int n = static_cast<int>(std::strlen(prefix));
        if (len > n && std::strncmp(text, prefix, static_cast<size_t>(n)) == 0) start = n;
    }
    if (start >= len || text[start] == ' ' || text[start] == '\t') return 0;
    int colon = start;
    while (colon < len && text[colon] != ':') ++colon;
    if (colon == start || colon >= len) return 0;
    int pos = colon + 1;
    long line = number_and_colon(text, len, &pos);
    if (line <= 0) return 0;
    long column = number_and_colon(text, len, &pos);
    out->file.assign(text + start, static_cast<size_t>(colon - start));
    out->line = line;
    out->column = column;
    return 1;
}

int error_jump() {
    if (!cur_view_exists()) return 0;
    // Alt-E works from any view: the log is the current view when it is one, else the log view.
    uint32_t log_view = log_is_view(current_view()) ? current_view() : find_log_view();
    if (!log_view) {
        status_message("No error line found");
        return 0;
    }
    view_make_current(log_view);
    sheet *log = cur_sheet();
    std::string dir = directory_of(log->name);
    if (dir.empty()) dir = names().work_dir;
    error_ref ref;
    // From the cursor's line of the log, but past the reference the last Alt-E went to, so that
    // each Alt-E goes on to the next one.
    uint32_t n = cursor_mark()->row;
    if (sh_err().log == log_view && sh_err().row == static_cast<int64_t>(n)) ++n;
    while (n < log->line_count && !reference_on_line(log, n, dir, &ref)) ++n;
    if (n >= log->line_count) {
        status_message("No error line found");
        return 0;
    }
    // The log keeps its place on the reference, the start of the next Alt-E.
    cursor_to_line(n);
    go_bol();
    sh_err().log = log_view;
    sh_err().row = n;
    if (!open_file(ref.file.c_str(), 0)) return 0;
    // The reference names a file line and a column of it; a long line's column may lie in a
    // later piece.
    uint32_t last = cur_file_line_count();
    cursor_to_file_line(static_cast<uint32_t>(ref.line - 1) < last
                            ? static_cast<uint32_t>(ref.line - 1)
                            : (last ? last - 1 : 0));
    go_bol();
    if (ref.column > 1) cursor_to_line_byte(ref.column - 1);
    return 1;
}

// EditorConfig through libeditorconfig: the library finds and parses the .editorconfig files
// from the file's folder up to the root (or to one marked root = true); this applies what they
// say to tov's view and sheet.
#include "files/editorconfig.h"

#include <editorconfig/editorconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/settings.h"
#include "dialogs/message.h"
#include "edit/status.h"
#include "edit/view.h"
#include "text/file_io.h"
#include "text/sheet.h"

namespace {

// What saving must do for a sheet, with the name it was looked up for.
struct save_rules {
    std::string name;
    int final_newline;
    int trim;
};
std::map<mem_handle, save_rules> &rules() {
    static std::map<mem_handle, save_rules> r;
    return r;
}

std::string lower(const char *s) {
    std::string r(s ? s : "");
    for (char &c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// A size from 1 to 255 (tov's tab sizes), else -1.
int size_value(const std::string &v) {
    char *end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return !v.empty() && *end == '\0' && n >= 1 && n <= 255 ? static_cast<int>(n) : -1;
}

int bool_value(const std::string &v) {
    return v == "true" ? 1 : v == "false" ? 0 : -1;
}

void take(ec_props &p, const std::string &name, const std::string &value) {
    if (name == "indent_style") {
        p.indent_tab = value == "tab" ? 1 : value == "space" ? 0 : -1;
    } else if (name == "indent_size") {
        p.indent_size = value == "tab" ? -2 : size_value(value);
    } else if (name == "tab_width") {
        p.tab_width = size_value(value);
    } else if (name == "end_of_line") {
        p.crlf = value == "crlf" ? 1 : value == "lf" ? 0 : -1;
    } else if (name == "insert_final_newline") {
        p.final_newline = bool_value(value);
    } else if (name == "trim_trailing_whitespace") {
        p.trim = bool_value(value);
    } else if (name == "charset") {
        p.charset = value;
    }
}

void note(std::string &applied, const std::string &what) {
    applied += applied.empty() ? what : ", " + what;
}

}  // namespace

ec_props ec_lookup(const char *path) {
    ec_props p;
    if ((settings.file_flags & FILE_NO_EDITORCONFIG) || !path || path[0] != '/') return p;
    editorconfig_handle h = editorconfig_handle_init();
    if (!h) return p;
    int err = editorconfig_parse(path, h);
    if (err > 0) {
        const char *file = editorconfig_handle_get_err_file(h);
        p.error = std::string(file ? file : ".editorconfig") + " line " + std::to_string(err);
    } else if (err < 0) {
        p.error = std::string(".editorconfig: ") + editorconfig_get_error_msg(err);
    } else {
        int n = editorconfig_handle_get_name_value_count(h);
        for (int i = 0; i < n; i++) {
            const char *name = nullptr, *value = nullptr;
            editorconfig_handle_get_name_value(h, i, &name, &value);
            take(p, lower(name), lower(value));
        }
        // indent_size = tab means the tab width; a tab width alone sets the indent size too.
        if (p.indent_size == -2) p.indent_size = p.tab_width;
        if (p.tab_width < 0 && p.indent_size > 0) p.tab_width = p.indent_size;
    }
    editorconfig_handle_destroy(h);
    return p;
}

void ec_apply_on_open(const char *path, int had_line_end) {
    mem_handle sh = cur_sheet_handle();
    rules().erase(sh);
    view *v = cur_view();
    sheet *s = cur_sheet();
    if (!v || !s) return;
    ec_props p = ec_lookup(path);
    if (!p.error.empty()) {
        status_message(("EditorConfig ignored: error in " + p.error).c_str());
        return;
    }
    std::string applied;
    // One size serves tov for the display of tabs and for the Tab key: the tab width where
    // tabs indent, the indent size where spaces do.
    int size = p.indent_tab == 0 && p.indent_size > 0 ? p.indent_size : p.tab_width;
    if (size > 0) {
        v->tab_size = static_cast<int16_t>(size);
        note(applied, "tab size " + std::to_string(size));
    }
    if (p.indent_tab >= 0) {
        // Tab goes to the tab stops; it types a tab character where tabs indent, spaces where
        // they do not.
        v->flags |= VIEW_USE_TABS;
        if (p.indent_tab)
            s->flags |= SHEET_HELD_TABS;
        else
            s->flags &= static_cast<uint16_t>(~SHEET_HELD_TABS);
        note(applied, p.indent_tab ? "indent with tabs" : "indent with spaces");
    }
    // A file's own line ends are never changed behind the user's back: only a new file, or
    // one without any line end yet, takes them from end_of_line.
    if (p.crlf >= 0 && !had_line_end) {
        if (p.crlf)
            s->flags |= SHEET_CRLF;
        else
            s->flags &= static_cast<uint16_t>(~SHEET_CRLF);
        note(applied, p.crlf ? "CR LF line ends" : "LF line ends");
    }
    if (p.final_newline == 1 || p.trim == 1) {
        rules()[sh] = save_rules{s->name, p.final_newline == 1, p.trim == 1};
        if (p.trim == 1) note(applied, "trim trailing blanks on save");
        if (p.final_newline == 1) note(applied, "final line end on save");
    }
    if (!p.charset.empty() && p.charset != "utf-8" && p.charset != "latin1")
        note(applied, "charset " + p.charset + " not supported, shown as is");
    if (!applied.empty()) status_message(("EditorConfig: " + applied).c_str());
    v->flags |= VIEW_REDRAW;
}

void ec_before_save() {
    sheet *s = cur_sheet();
    if (!s || (settings.file_flags & FILE_NO_EDITORCONFIG)) return;
    auto it = rules().find(cur_sheet_handle());
    if (it == rules().end() || it->second.name != s->name) return;
    if (it->second.trim) {
        for (uint32_t n = 0; n < s->line_count; n++) {
            const line_rec *rec = line_text(s, n);
            // A piece of a longer line ends inside the line: its blanks are not trailing.
            if (rec->capacity & LINE_CONTINUES) continue;
            int len = rec->length;
            const unsigned char *t = line_chars(rec);
            while (len > 0 && (t[len - 1] == ' ' || t[len - 1] == '\t')) len--;
            if (len == rec->length) continue;
            std::string kept(reinterpret_cast<const char *>(t), static_cast<size_t>(len));
            line_set_text(n, kept.data(), len);
        }
    }
    // The last line holds text when the file would end without a line end: an empty line after
    // it gives the file its final line end.
    if (it->second.final_newline && s->line_count > 0 &&
        line_text(s, s->line_count - 1)->length > 0)
        line_insert_empty(s->line_count);
}

void ec_reset() {
    rules().clear();
}

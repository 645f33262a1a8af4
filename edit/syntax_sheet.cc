// Syntax colouring of sheets: finding and reading the definition files, choosing one per sheet,
// and the per-sheet cache of line-start states that keeps the colour of any line right without
// a pass over the whole file for each change.
#include "edit/syntax_sheet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/settings.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "text/sheet.h"

#ifndef TOV_DATADIR
#define TOV_DATADIR "/usr/local/share/tov"
#endif

namespace {
syntax_state st_;
}

syntax_state &syntax() {
    return st_;
}

void syntax_reset() {
    std::string keep = st_.dirs_override;
    st_ = syntax_state{};
    st_.dirs_override = keep;
}

// Definition files --------------------------------------------------------------------------

std::vector<std::string> syntax_dirs() {
    std::vector<std::string> dirs;
    if (!st_.dirs_override.empty()) {
        std::stringstream in(st_.dirs_override);
        for (std::string d; std::getline(in, d, ':');)
            if (!d.empty()) dirs.push_back(d);
        return dirs;
    }
    const char *xdg = proc_getenv("XDG_CONFIG_HOME");
    const char *home = proc_getenv("HOME");
    if (xdg && xdg[0] == '/')
        dirs.push_back(std::string(xdg) + "/tov/syntax");
    else if (home && home[0] == '/')
        dirs.push_back(std::string(home) + "/.config/tov/syntax");
    char self[256];
    std::string bin;
    if (proc_self_path(self, sizeof self)) {
        bin = self;
        bin.resize(bin.rfind('/') + 1);
        dirs.push_back(bin + "syntax");
    }
    dirs.push_back(TOV_DATADIR "/syntax");
    if (!bin.empty()) dirs.push_back(bin + "../share/tov/syntax");
    return dirs;
}

namespace {

// The definition files of a folder, sorted by name so the choice between two that claim the
// same file is the same on every machine.
std::vector<std::filesystem::path> files_in(const std::string &dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto &p = it->path();
        if (p.extension() == ".syn" && it->is_regular_file(ec)) out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

constexpr std::streamsize DEF_MAX = 1 << 20;  // a definition file is small; more is no definition

void read_def(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::string text(static_cast<size_t>(DEF_MAX) + 1, '\0');
    in.read(text.data(), DEF_MAX + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    auto d = std::make_unique<syntax_def>();
    d->file = p.string();
    int line = 0;
    std::string why;
    if (text.size() > static_cast<size_t>(DEF_MAX))
        why = "the file is too long";
    else if (syntax_parse(*d, text, &line, &why))
        st_.defs.push_back(std::move(d));
    if (!why.empty())
        st_.errors.push_back(p.string() + (line ? ", line " + std::to_string(line) : "") + ": " +
                             why);
}

}  // namespace

void syntax_load_defs() {
    st_.defs.clear();
    st_.errors.clear();
    st_.loaded = true;
    std::vector<std::string> seen;  // file names already taken from an earlier folder
    for (const std::string &dir : syntax_dirs())
        for (const auto &p : files_in(dir)) {
            std::string n = p.filename().string();
            if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
            seen.push_back(n);
            read_def(p);
        }
}

syntax_def *syntax_find(const char *name, std::string_view first) {
    if (!st_.loaded) syntax_load_defs();
    for (auto &d : st_.defs)
        if (syntax_matches(*d, name, first)) return d.get();
    return nullptr;
}

std::string syntax_take_error() {
    if (st_.errors.empty()) return {};
    std::string e = st_.errors.front();
    st_.errors.erase(st_.errors.begin());
    return e;
}

// Sheets -----------------------------------------------------------------------------------------

int syntax_enabled() {
    return !settings.syntax_off && video.colour_display;
}

sheet_syntax *syntax_of(mem_handle sh) {
    if (!syntax_enabled() || !sh) return nullptr;
    const sheet *s = sheet_at(sh);
    sheet_syntax &ss = st_.sheets[sh];
    if (!ss.chosen || ss.chosen_for != s->name) {
        const line_rec *r = line_text(s, 0);
        std::string_view first(reinterpret_cast<const char *>(line_chars(r)),
                               static_cast<size_t>(r->length));
        ss = sheet_syntax{};
        ss.def = syntax_find(s->name, first);
        ss.chosen_for = s->name;
        ss.chosen = 1;
    }
    return ss.def ? &ss : nullptr;
}

namespace {

syn_state step_line(sheet_syntax &ss, const sheet *s, uint32_t n, syn_state st, uint8_t *cls) {
    const line_rec *r = line_text(s, n);
    return syntax_line(*ss.def, st, line_chars(r), r->length, line_continues(r), cls);
}

// The state at the start of line j * SYNTAX_STEP was worked out as `st`.
void keep(sheet_syntax &ss, uint32_t j, syn_state st) {
    if (j != ss.valid) return;  // already known
    if (j == ss.tail_from && j < ss.tail_to && j < ss.cp.size() && ss.cp[j] == st) {
        // The edit changed nothing that reaches below: the old states hold again.
        ss.valid = std::min<uint32_t>(ss.tail_to, static_cast<uint32_t>(ss.cp.size()));
        ss.tail_from = ss.tail_to = 0;
        return;
    }
    if (j >= ss.tail_from) ss.tail_from = ss.tail_to = 0;
    if (j < ss.cp.size())
        ss.cp[j] = st;
    else
        ss.cp.push_back(st);
    ss.valid = j + 1;
}

}  // namespace

syn_state syntax_state_at(sheet_syntax &ss, const sheet *s, uint32_t n) {
    uint32_t i = std::min(n / SYNTAX_STEP, ss.valid - 1);
    syn_state st = ss.cp[i];
    for (uint32_t line = i * SYNTAX_STEP; line < n; line++) {
        st = step_line(ss, s, line, st, nullptr);
        if ((line + 1) % SYNTAX_STEP == 0) {
            uint32_t j = (line + 1) / SYNTAX_STEP;
            keep(ss, j, st);
            // The old states held again: jump down to the last right one below n.
            if (ss.valid > j + 1 && n / SYNTAX_STEP > j) {
                uint32_t k = std::min(n / SYNTAX_STEP, ss.valid - 1);
                st = ss.cp[k];
                line = k * SYNTAX_STEP - 1;
            }
        }
    }
    return st;
}

syn_state syntax_colour_line(sheet_syntax &ss, const sheet *s, uint32_t n, syn_state st) {
    const line_rec *r = line_text(s, n);
    if (st_.cls.size() < static_cast<size_t>(r->length) + 1)
        st_.cls.resize(static_cast<size_t>(r->length) + 1);
    return syntax_line(*ss.def, st, line_chars(r), r->length, line_continues(r), st_.cls.data());
}

void syntax_line_changed(mem_handle sh, uint32_t n) {
    auto it = st_.sheets.find(sh);
    if (it == st_.sheets.end()) return;
    sheet_syntax &ss = it->second;
    uint32_t below = n / SYNTAX_STEP + 1;  // the first kept state the change may alter
    if (below < ss.valid) {
        // One open tail at a time: the states from `below` on are right if the line's end
        // state did not change.
        ss.tail_from = below;
        ss.tail_to = ss.valid;
        ss.valid = below;
    } else if (below > ss.tail_from && ss.tail_to > below) {
        // A change above tail_from is read again on the way down; one inside the tail makes
        // the kept states below it unsure.
        ss.tail_to = below;
    }
}

void syntax_lines_moved(mem_handle sh, uint32_t n) {
    auto it = st_.sheets.find(sh);
    if (it == st_.sheets.end()) return;
    sheet_syntax &ss = it->second;
    uint32_t below = n / SYNTAX_STEP + 1;
    ss.valid = std::min(ss.valid, below);
    ss.tail_to = std::min(ss.tail_to, below);
    if (ss.tail_to <= ss.tail_from) ss.tail_from = ss.tail_to = 0;
}

void syntax_forget(mem_handle sh) {
    st_.sheets.erase(sh);
}

// Idle work -------------------------------------------------------------------------------------

namespace {

// The last line whose start state is kept (a multiple of SYNTAX_STEP).
uint32_t last_kept_line(const sheet *s) {
    return s->line_count ? (s->line_count - 1) / SYNTAX_STEP * SYNTAX_STEP : 0;
}

bool all_known(const sheet_syntax &ss, const sheet *s) {
    return (ss.valid - 1) * SYNTAX_STEP >= last_kept_line(s);
}

}  // namespace

long syntax_idle(const std::vector<mem_handle> &sheets, int (*stop)()) {
    if (!syntax_enabled()) return -1;
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::microseconds(SYNTAX_SLICE_US);
    for (mem_handle sh : sheets) {
        if (!st_.sheets.count(sh)) continue;  // never drawn: nothing to be ready for
        sheet_syntax *ss = syntax_of(sh);
        if (!ss) continue;
        const sheet *s = sheet_at(sh);
        while (!all_known(*ss, s)) {
            if (stop && stop()) return 1;  // the key's turn; the rest in a later pause
            if (clock::now() >= until) return 0;
            uint32_t from = (ss->valid - 1) * SYNTAX_STEP;
            syntax_state_at(*ss, s, std::min(from + SYNTAX_IDLE_BATCH, last_kept_line(s)));
        }
    }
    return -1;
}

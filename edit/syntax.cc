// Language definitions: the reader of the definition file format, the colouring of one line
// from its start state, and the choice of a definition by file name or first line. Plain word
// lists and delimiters do almost all the work; a regular expression is run only for the few
// rules that ask for one, and never changes the state carried to the next line.
#include "edit/syntax.h"

#include <algorithm>
#include <cstring>

// Must be defined before pcre2.h is included: it selects the 8-bit build of the library, so the
// plain pcre2_* names below work on byte strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

// Indexed by class number. class_of starts its search at 1, so "plain" can never be named as the
// colour of a rule, a word list or a pattern.
const char *const syntax_class_names[SYN_CLASSES] = {
    "plain", "comment", "keyword", "type", "string", "number", "preprocessor", "special"};

// Owns a compiled pattern and its match data, and frees both when destroyed. add_pattern keeps
// each one behind a shared_ptr, so the frees happen once, when the last owner goes.
struct syn_pattern {
    pcre2_code *code = nullptr;
    pcre2_match_data *md = nullptr;
    uint8_t cls = SYN_PLAIN;
    ~syn_pattern() {
        if (md) pcre2_match_data_free(md);
        if (code) pcre2_code_free(code);
    }
};

syntax_def::syntax_def() {
    // The default word bytes are ASCII letters, digits, '_' and every byte from 0x80 up. This
    // makes each byte of a UTF-8 sequence part of a word; "word-chars" can add bytes but never
    // remove them.
    for (int c = 0; c < 256; c++)
        word[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c >= 0x80;
}

namespace {

std::vector<std::string> split(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    // Runs of spaces and tabs separate words and never produce empty ones, so a blank string gives
    // an empty vector.
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') j++;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

int class_of(const std::string &name) {
    for (int c = 1; c < SYN_CLASSES; c++)
        if (name == syntax_class_names[c]) return c;
    return -1;
}

std::string lowered(std::string_view s) {
    std::string r(s);
    // Only ASCII letters are lowered; other bytes pass through unchanged.
    for (char &c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The rule directives: how many delimiters each takes after its colour, and how many optional
// one-byte arguments (escape, continuation) may follow.
struct rule_form {
    const char *name;
    uint8_t kind;
    // 2 when the rule takes an opener and a closer (span, region), 1 when it takes an opener only.
    int delims;
};
constexpr rule_form RULE_FORMS[] = {
    {"span", RULE_SPAN, 2},     {"region", RULE_REGION, 2},   {"line", RULE_LINE, 1},
    {"prefix", RULE_PREFIX, 1}, {"heredoc", RULE_HEREDOC, 1}, {"fence", RULE_FENCE, 1},
};

// "comment //" and "block-comment /* */" are short forms of the commonest rules.
int add_rule(syntax_def &d, const std::vector<std::string> &w, std::string *why) {
    syn_rule r;
    size_t at = 1;
    const std::string &dir = w[0];
    const rule_form *form = nullptr;
    // The short forms carry no colour word, so their delimiters start at w[1]; the other forms
    // read the colour from w[1] and their delimiters from w[2]. For example, "span string \" \"
    // \\" gives open ", close " and escape \.
    if (dir == "comment") {
        r.kind = RULE_SPAN;
        r.cls = SYN_COMMENT;
    } else if (dir == "block-comment") {
        r.kind = RULE_REGION;
        r.cls = SYN_COMMENT;
    } else {
        for (const rule_form &f : RULE_FORMS)
            if (dir == f.name) form = &f;
        if (!form) {
            *why = "unknown directive \"" + dir + "\"";
            return 0;
        }
        r.kind = form->kind;
        if (w.size() < 2) {
            *why = dir + ": a colour name is missing";
            return 0;
        }
        int c = class_of(w[1]);
        if (c < 0) {
            *why = "unknown colour name \"" + w[1] + "\"";
            return 0;
        }
        r.cls = static_cast<uint8_t>(c);
        at = 2;
    }
    int delims = form ? form->delims : dir == "comment" ? 1 : 2;
    if (w.size() < at + delims) {
        *why = dir + ": unterminated rule, " +
               (delims == 2 ? "an opener and a closer" : "an opener") + " needed";
        return 0;
    }
    r.open = w[at];
    if (delims == 2) r.close = w[at + 1];
    size_t extra = at + delims;
    // At most one word may follow the delimiters. It must be one byte: for a line rule it is the
    // continuation byte, for any other rule it is the escape byte.
    if (w.size() > extra + 1) {
        *why = dir + ": too many words";
        return 0;
    }
    if (w.size() == extra + 1) {
        if (w[extra].size() != 1) {
            *why = dir + ": an escape or continuation must be one character";
            return 0;
        }
        (r.kind == RULE_LINE ? r.cont : r.esc) = static_cast<unsigned char>(w[extra][0]);
    }
    // Keeping the count at 250 or below lets rule_state store index+1 in one byte, with 0 left
    // free to mean "inside no rule".
    if (d.rules.size() >= 250) {
        *why = "too many rules";
        return 0;
    }
    uint8_t idx = static_cast<uint8_t>(d.rules.size());
    // Line and fence rules are tried only at a line's first non-blank byte, in line_rule. The
    // others are filed under the first byte of their opener, which is never empty because split
    // yields no empty words, so the scan only tries rules that can start at the current byte.
    if (r.kind == RULE_LINE || r.kind == RULE_FENCE)
        d.line_rules.push_back(idx);
    else
        d.by_first[static_cast<unsigned char>(r.open[0])].push_back(idx);
    d.rules.push_back(std::move(r));
    return 1;
}

int add_pattern(syntax_def &d, const std::vector<std::string> &w, std::string_view line,
                std::string *why) {
    if (w.size() < 3) {
        *why = "match: a colour and a pattern are needed";
        return 0;
    }
    int c = class_of(w[1]);
    if (c < 0) {
        *why = "unknown colour name \"" + w[1] + "\"";
        return 0;
    }
    // The pattern is the rest of the line after the colour, blanks included.
    size_t at = line.find(w[1]) + w[1].size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) at++;
    std::string_view pat = line.substr(at);
    auto p = std::make_shared<syn_pattern>();
    int err = 0;
    PCRE2_SIZE off = 0;
    p->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pat.data()), pat.size(),
                            d.ignore_case ? PCRE2_CASELESS : 0, &err, &off, nullptr);
    if (!p->code) {
        // pcre2_get_error_message truncates to fit the buffer, so a long message is cut short
        // rather than overflowing it.
        PCRE2_UCHAR msg[120];
        pcre2_get_error_message(err, msg, sizeof msg);
        *why = "bad pattern: " + std::string(reinterpret_cast<char *>(msg));
        return 0;
    }
    // The result of the JIT step is not checked; pcre2_match runs the pattern whether or not JIT
    // compilation succeeded.
    pcre2_jit_compile(p->code, PCRE2_JIT_COMPLETE);
    // The match data is sized from the pattern, so it has room for all of its groups' offsets.
    p->md = pcre2_match_data_create_from_pattern(p->code, nullptr);
    p->cls = static_cast<uint8_t>(c);
    d.patterns.push_back(std::move(p));
    return 1;
}

int add_words(syntax_def &d, const std::vector<std::string> &w, size_t from, int cls) {
    for (size_t i = from; i < w.size(); i++)
        d.words[d.ignore_case ? lowered(w[i]) : w[i]] = static_cast<uint8_t>(cls);
    return 1;
}

int directive(syntax_def &d, std::string_view line, std::string *why) {
    // w[0] always exists, because syntax_parse passes only lines that begin at a non-blank byte.
    std::vector<std::string> w = split(line);
    const std::string &dir = w[0];
    auto need = [&](size_t n) {
        if (w.size() >= n) return 1;
        *why = dir + ": a value is missing";
        return 0;
    };
    if (dir == "name") {
        if (!need(2)) return 0;
        d.name = w[1];
    } else if (dir == "extensions" || dir == "names") {
        if (!need(2)) return 0;
        auto &to = dir == "names" ? d.names : d.exts;
        to.insert(to.end(), w.begin() + 1, w.end());
    } else if (dir == "first-line") {
        if (!need(2)) return 0;
        // The prefix keeps the rest of the line from its first word on, blanks included;
        // syntax_matches compares it against the start of a file's first line.
        size_t at = line.find(w[1]);
        d.first_lines.emplace_back(line.substr(at));
    } else if (dir == "ignore-case") {
        d.ignore_case = true;
    } else if (dir == "numbers") {
        d.numbers = true;
    } else if (dir == "word-chars") {
        if (!need(2)) return 0;
        for (size_t i = 1; i < w.size(); i++)
            for (unsigned char c : w[i]) d.word[c] = true;
    } else if (dir == "keywords" || dir == "types") {
        return add_words(d, w, 1, dir == "keywords" ? SYN_KEYWORD : SYN_TYPE);
    } else if (dir == "words") {
        if (!need(3)) return 0;
        int c = class_of(w[1]);
        if (c < 0) {
            *why = "unknown colour name \"" + w[1] + "\"";
            return 0;
        }
        return add_words(d, w, 2, c);
    } else if (dir == "match") {
        return add_pattern(d, w, line, why);
    } else {
        return add_rule(d, w, why);
    }
    return 1;
}

}  // namespace

// Reads the definition line by line. *line counts the lines read, so on failure it names the line
// that failed; on success it goes back to 0. Blank lines and lines whose first non-blank byte is
// '#' are skipped, and a CR before the LF is dropped.
int syntax_parse(syntax_def &d, std::string_view text, int *line, std::string *why) {
    *line = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(at, end - at);
        at = end + 1;
        ++*line;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        size_t first = l.find_first_not_of(" \t");
        if (first == std::string_view::npos || l[first] == '#') continue;
        if (!directive(d, l.substr(first), why)) return 0;
    }
    if (d.name.empty()) {
        *why = "the definition has no name line";
        return 0;
    }
    // The stop bytes are where the state-only scan in syntax_line must stop. They are rule
    // openers, digits and '.'. Digits stop it so that number_end consumes a separator such as the
    // one in 1'000 instead of letting it open a quoted span.
    for (int c = 0; c < 256; c++) d.stop[c] = !d.by_first[c].empty() || (c >= '0' && c <= '9');
    d.stop[static_cast<unsigned char>('.')] = true;
    *line = 0;
    return 1;
}

// Colouring a line ------------------------------------------------------------------------------

namespace {

// cls is null when the caller wants only the state at the line's end; fill then writes nothing.
// at() checks the remaining length before comparing bytes, so a match can never read past len.
struct line_ctx {
    syntax_def &d;
    const unsigned char *t;
    int len;
    uint8_t *cls;
    void fill(int from, int to, uint8_t c) const {
        if (cls && to > from) std::memset(cls + from, c, static_cast<size_t>(to - from));
    }
    int at(int i, const std::string &s) const {
        return static_cast<size_t>(len - i) >= s.size() &&
               std::memcmp(t + i, s.data(), s.size()) == 0;
    }
};

// Where the closer of rule r is found from byte i on: the byte after it, or -1.
int find_close(const line_ctx &c, const syn_rule &r, int i) {
    if (r.close.empty()) return -1;
    unsigned char first = static_cast<unsigned char>(r.close[0]);
    for (; i < c.len; i++) {
        unsigned char b = c.t[i];
        if (static_cast<int>(b) == r.esc) {
            i++;
            continue;
        }
        if (b == first && c.at(i, r.close)) return i + static_cast<int>(r.close.size());
    }
    return -1;
}

int blanks(const line_ctx &c) {
    int i = 0;
    while (i < c.len && (c.t[i] == ' ' || c.t[i] == '\t')) i++;
    return i;
}

// The low byte holds the rule index plus 1, so 0 means "inside no rule". The bits above it hold an
// encoded here-document terminator plus 1. For example, rule 3 with encoded terminator 5 gives 4 |
// 6 << 8 = 0x604.
syn_state rule_state(uint8_t r, uint32_t term = 0) {
    return static_cast<syn_state>(r + 1) | term << 8;
}

// A here-document line: the terminator alone on it (after tabs for <<-) ends it.
syn_state heredoc_line(line_ctx &c, syn_state st, const syn_rule &r) {
    // This undoes the encoding from heredoc_word. With term 5, the word is terms[2] and bit 0 set
    // means leading blanks may come before it.
    uint32_t term = (st >> 8) - 1;
    const std::string &word = c.d.terms[term >> 1];
    int i = (term & 1) ? blanks(c) : 0;
    // Every line of the here-document is coloured, including the line holding the terminator; only
    // an exact match of that line ends the state.
    c.fill(0, c.len, r.cls);
    if (c.len - i == static_cast<int>(word.size()) &&
        std::memcmp(c.t + i, word.data(), word.size()) == 0)
        return 0;
    return st;
}

// The terminator word after "<<" (or "<<-", quoted or not), interned; -1 when there is none,
// as after a shift operator. *end receives the byte after the word and its quotes.
int heredoc_word(line_ctx &c, int i, int *end) {
    int tabs = 0;
    // Both '-' and '~' after "<<" allow the terminator to be indented.
    if (i < c.len && (c.t[i] == '-' || c.t[i] == '~')) {
        tabs = 1;
        i++;
    }
    while (i < c.len && c.t[i] == ' ') i++;
    unsigned char q = i < c.len && (c.t[i] == '\'' || c.t[i] == '"') ? c.t[i] : 0;
    if (q) i++;
    int from = i;
    while (i < c.len && (c.d.word[c.t[i]] || c.t[i] == '-' || c.t[i] == '.')) i++;
    // An empty word or one starting with a digit means this is no here-document, so "x << 2" stays
    // a shift.
    if (i == from || (c.t[from] >= '0' && c.t[from] <= '9')) return -1;
    std::string w(reinterpret_cast<const char *>(c.t + from), static_cast<size_t>(i - from));
    // A closing quote is consumed only if it matches the opening one.
    if (q && i < c.len && c.t[i] == q) i++;
    *end = i;
    auto &terms = c.d.terms;
    auto it = std::find(terms.begin(), terms.end(), w);
    size_t n = static_cast<size_t>(it - terms.begin());
    if (it == terms.end()) {
        // Words are interned per definition, so a repeated terminator shares one index. The cap
        // keeps the encoded value (index << 1 | tabs) + 1 within 24 bits.
        if (terms.size() >= 0x7FFFFF) return -1;
        terms.push_back(std::move(w));
    }
    return static_cast<int>(n << 1 | static_cast<size_t>(tabs));
}

// A line that starts inside rule r (the state's): up to where it closes, or whole. *i is set to
// where plain text goes on; a state other than 0 is returned when the line ends inside.
syn_state resume(line_ctx &c, syn_state st, int continues, int *i) {
    // A state reaches this point only when its low byte is non-zero, so ri is a valid rule index.
    uint8_t ri = static_cast<uint8_t>((st & 0xFF) - 1);
    const syn_rule &r = c.d.rules[ri];
    *i = c.len;
    switch (r.kind) {
        case RULE_HEREDOC:
            return heredoc_line(c, st, r);
        case RULE_FENCE: {
            c.fill(0, c.len, r.cls);
            int b = blanks(c);
            // A fence closes on a line whose first non-blank text repeats its opener; that closing
            // line keeps the fence colour too.
            return c.at(b, r.open) ? 0 : st;
        }
        case RULE_LINE:
            c.fill(0, c.len, r.cls);
            // A line rule carries on when the record goes on into another piece of the same line,
            // or when the line ends in the rule's continuation byte.
            if (continues || (r.cont >= 0 && c.len && c.t[c.len - 1] == r.cont)) return st;
            return 0;
        default: {
            int end = find_close(c, r, 0);
            if (end < 0) {
                c.fill(0, c.len, r.cls);
                // An unclosed region always carries on to the next line. An unclosed span carries
                // on only into a further piece of the same line; otherwise it ends with the line.
                return r.kind == RULE_REGION || continues ? st : 0;
            }
            c.fill(0, end, r.cls);
            *i = end;
            return 0;
        }
    }
}

// Numbers: a digit not inside a word, then letters, digits, points and signs after exponents.
int number_end(const line_ctx &c, int i) {
    int j = i + 1;
    while (j < c.len) {
        unsigned char b = c.t[j];
        // Word bytes, points and ' (a digit separator) all belong to the number. A sign belongs to
        // it only after e or E, and not in a hex number: "0x1e+5" ends after "0x1e", while "1e+5"
        // is one number.
        if (c.d.word[b] || b == '.' || b == '\'') {
            j++;
        } else if ((b == '+' || b == '-') && (c.t[j - 1] == 'e' || c.t[j - 1] == 'E') &&
                   !(c.t[i + 1] == 'x' || c.t[i + 1] == 'X')) {
            j++;
        } else {
            break;
        }
    }
    return j;
}

void colour_word(line_ctx &c, int i, int j) {
    int n = j - i;
    uint8_t cls = SYN_PLAIN;
    if (c.d.ignore_case) {
        char low[64];
        // Under ignore-case, a word longer than 64 bytes cannot be lowered into the buffer, so it
        // keeps the plain colour that syntax_line filled in first.
        if (n > static_cast<int>(sizeof low)) return;
        for (int k = 0; k < n; k++) {
            unsigned char b = c.t[i + k];
            low[k] = static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        }
        auto it = c.d.words.find(std::string_view(low, static_cast<size_t>(n)));
        if (it != c.d.words.end()) cls = it->second;
    } else {
        auto it = c.d.words.find(
            std::string_view(reinterpret_cast<const char *>(c.t + i), static_cast<size_t>(n)));
        if (it != c.d.words.end()) cls = it->second;
    }
    c.fill(i, j, cls);
}

// Regular-expression rules colour what the rules above left plain, on this line only.
void apply_patterns(line_ctx &c) {
    for (auto &p : c.d.patterns) {
        PCRE2_SIZE from = 0;
        // Each pattern is rerun from the end of its last match. An empty match advances one byte
        // so the loop always makes progress, and from == len is still tried so a pattern can match
        // at the end of the line.
        while (from <= static_cast<PCRE2_SIZE>(c.len)) {
            int rc =
                pcre2_match(p->code, c.t, static_cast<PCRE2_SIZE>(c.len), from, 0, p->md, nullptr);
            if (rc <= 0) break;
            PCRE2_SIZE *ov = pcre2_get_ovector_pointer(p->md);
            // With a group, the group is coloured; else the whole match.
            PCRE2_SIZE s = ov[0], e = ov[1];
            if (rc > 1 && ov[2] != PCRE2_UNSET) {
                s = ov[2];
                e = ov[3];
            }
            // Only cells still plain are taken, so a pattern never recolours a comment, string or
            // word that the rules already coloured. Later patterns see what earlier ones coloured.
            for (PCRE2_SIZE k = s; k < e; k++)
                if (c.cls[k] == SYN_PLAIN) c.cls[k] = p->cls;
            from = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
        }
    }
}

// The line rules (preprocessor lines, headings, fences) at the first non-blank byte; -1 when
// none applies, else the state at the line's end.
int line_rule(line_ctx &c, int continues, syn_state *out) {
    if (c.d.line_rules.empty()) return 0;
    int b = blanks(c);
    // The first listed line rule whose opener stands at the first non-blank byte wins, and it
    // colours the whole line.
    for (uint8_t ri : c.d.line_rules) {
        const syn_rule &r = c.d.rules[ri];
        if (!c.at(b, r.open)) continue;
        c.fill(0, c.len, r.cls);
        // A fence always opens a state at the end of its opening line. A line rule opens one only
        // when the line continues, as in resume.
        if (r.kind == RULE_FENCE)
            *out = rule_state(ri);
        else
            *out = continues || (r.cont >= 0 && c.len && c.t[c.len - 1] == r.cont) ? rule_state(ri)
                                                                                   : 0;
        return 1;
    }
    return 0;
}

}  // namespace

// Colours one line, or with a null cls only computes its end state. It first resumes any state
// carried in, or else tries the line rules. It then scans for rule openers, words and numbers, and
// finally applies the patterns. The returned state is the start state of the next line.
syn_state syntax_line(syntax_def &d, syn_state st, const unsigned char *t, int len, int continues,
                      uint8_t *cls) {
    line_ctx c{d, t, len, cls};
    c.fill(0, len, SYN_PLAIN);
    int i = 0;
    syn_state pending = 0;  // a here-document opened on this line starts on the next
    if (st) {
        st = resume(c, st, continues, &i);
        // The line ended still inside the carried rule, so nothing after it on this line needs
        // scanning.
        if (st) return st;
    } else if (line_rule(c, continues, &st)) {
        return st;
    }
    while (i < len) {
        if (!cls) {
            // Only the state is wanted: bytes that open nothing are passed over at once.
            while (i < len && !d.stop[t[i]]) i++;
            if (i == len) break;
        }
        unsigned char b = t[i];
        // Openers are tried only at non-word bytes and at the start of a word. An opener that
        // begins with a word byte is therefore never found in the middle of a word.
        bool word_start = d.word[b] && (i == 0 || !d.word[t[i - 1]]);
        if (!d.word[b] || word_start) {
            const syn_rule *hit = nullptr;
            uint8_t hit_i = 0;
            for (uint8_t ri : d.by_first[b])
                if (c.at(i, d.rules[ri].open)) {
                    hit = &d.rules[ri];
                    hit_i = ri;
                    break;
                }
            if (hit) {
                int from = i, body = i + static_cast<int>(hit->open.size());
                // A prefix rule colours its opener plus the word bytes that follow it. For
                // example, with prefix "@", all of "@name" takes the rule's colour.
                if (hit->kind == RULE_PREFIX) {
                    int j = body;
                    while (j < len && d.word[t[j]]) j++;
                    c.fill(from, j, hit->cls);
                    i = j > body ? j : body;
                    continue;
                }
                if (hit->kind == RULE_HEREDOC) {
                    int end = 0, w = heredoc_word(c, body, &end);
                    if (w < 0) {
                        i = body;
                        continue;
                    }
                    c.fill(from, end, hit->cls);
                    // The here-document starts on the next line, so the state is held in pending
                    // and the rest of this line is scanned as usual.
                    pending = rule_state(hit_i, static_cast<uint32_t>(w) + 1);
                    i = end;
                    continue;
                }
                int end = find_close(c, *hit, body);
                if (end < 0) {
                    c.fill(from, len, hit->cls);
                    // An unclosed span on a line that does not continue is coloured to the end of
                    // the line and leaves no state behind.
                    if (hit->kind == RULE_REGION || continues) return rule_state(hit_i);
                    i = len;
                    break;
                }
                c.fill(from, end, hit->cls);
                i = end;
                continue;
            }
        }
        if (word_start) {
            int j = i + 1;
            // A number is consumed whole even when the "numbers" directive is off, so digits and
            // letters after a leading digit are never looked up as a word.
            if (b >= '0' && b <= '9') {
                j = number_end(c, i);
                if (d.numbers) c.fill(i, j, SYN_NUMBER);
            } else {
                while (j < len && d.word[t[j]]) j++;
                if (cls) colour_word(c, i, j);
            }
            i = j;
            continue;
        }
        // A number that starts with a point: .5
        if (b == '.' && d.numbers && i + 1 < len && t[i + 1] >= '0' && t[i + 1] <= '9' &&
            (i == 0 || !d.word[t[i - 1]])) {
            int j = number_end(c, i);
            c.fill(i, j, SYN_NUMBER);
            i = j;
            continue;
        }
        i++;
    }
    // Patterns run last and only when colours are wanted, so they never affect the returned state.
    if (cls && !d.patterns.empty()) apply_patterns(c);
    return pending;
}

// Choosing a definition -----------------------------------------------------------------------

int syntax_matches(const syntax_def &d, const char *name, std::string_view first) {
    // Only the part after the last '/' is compared. An exact name match is tried first, then the
    // extension, then the first-line prefixes. All comparisons are case-sensitive.
    const char *base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    for (const std::string &n : d.names)
        if (n == base) return 1;
    const char *dot = std::strrchr(base, '.');
    // A leading dot is not an extension: ".profile" is matched only by name, while "a.tar.gz" has
    // the extension "gz".
    if (dot && dot != base)
        for (const std::string &e : d.exts)
            if (e == dot + 1) return 1;
    for (const std::string &f : d.first_lines)
        if (first.substr(0, f.size()) == f) return 1;
    return 0;
}

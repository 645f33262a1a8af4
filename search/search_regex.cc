// The PCRE2 wrapper of regular-expression search: compile with UTF and JIT where they apply,
// match with limits, expand replacements. One compiled pattern owns its match data, its match
// context and its JIT stack, so a search never allocates per row.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "search/search_regex.h"

#include <pcre2.h>

#include <cstdio>
#include <cstring>

#include "text/cells.h"

namespace {

// A catastrophic pattern on one row gives up after this much work: a few tenths of a second at
// worst, never a hang. Ordinary patterns stay far below either limit.
constexpr unsigned MATCH_LIMIT_DEFAULT = 2000000;
constexpr unsigned DEPTH_LIMIT_DEFAULT = 2000;
constexpr size_t JIT_STACK_START = 32 * 1024, JIT_STACK_MAX = 1024 * 1024;
constexpr int GROUPS_MAX = 10;  // \0 .. \9

struct regex_state {
    unsigned match_limit = MATCH_LIMIT_DEFAULT;
    unsigned depth_limit = DEPTH_LIMIT_DEFAULT;
};
regex_state rs;

}  // namespace

struct regex {
    pcre2_code *code = nullptr;
    pcre2_match_data *data = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *stack = nullptr;
    int jit = 0;
    int line_ends = 0;
    int matched_groups = 0;  // ovector pairs set by the last match
};

namespace {

int count_line_ends(const char *pattern) {
    int n = 0;
    for (const char *p = pattern; *p; p++) {
        if (*p != '\\' || !p[1]) continue;
        if (p[1] == 'n') n++;
        p++;  // an escaped backslash does not start another escape
    }
    return n;
}

}  // namespace

regex *regex_compile(const char *pattern, int flags, regex_error *err) {
    // Multiline: ^ and $ meet the line ends inside a subject of several rows as well as its ends.
    uint32_t options = PCRE2_MULTILINE;
    if (flags & REGEX_IGNORE_CASE) options |= PCRE2_CASELESS;
    // Text that is not valid UTF-8 is still searched: invalid bytes simply match nothing.
    if (cells_utf8() && !(flags & REGEX_BYTES))
        options |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    int code = 0;
    PCRE2_SIZE at = 0;
    pcre2_code *c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                  options, &code, &at, nullptr);
    if (!c) {
        pcre2_get_error_message(code, reinterpret_cast<PCRE2_UCHAR *>(err->reason),
                                sizeof err->reason);
        err->offset = static_cast<int>(at);
        return nullptr;
    }
    auto *rx = new regex;
    rx->code = c;
    rx->line_ends = count_line_ends(pattern);
    rx->jit = pcre2_jit_compile(c, PCRE2_JIT_COMPLETE) == 0;
    rx->data = pcre2_match_data_create(GROUPS_MAX, nullptr);
    rx->context = pcre2_match_context_create(nullptr);
    if (rx->jit) rx->stack = pcre2_jit_stack_create(JIT_STACK_START, JIT_STACK_MAX, nullptr);
    if (!rx->data || !rx->context || (rx->jit && !rx->stack)) {
        regex_free(rx);
        std::snprintf(err->reason, sizeof err->reason, "out of memory");
        err->offset = -1;
        return nullptr;
    }
    pcre2_set_match_limit(rx->context, rs.match_limit);
    pcre2_set_depth_limit(rx->context, rs.depth_limit);
    if (rx->stack) pcre2_jit_stack_assign(rx->context, nullptr, rx->stack);
    return rx;
}

void regex_free(regex *rx) {
    if (!rx) return;
    pcre2_jit_stack_free(rx->stack);
    pcre2_match_context_free(rx->context);
    pcre2_match_data_free(rx->data);
    pcre2_code_free(rx->code);
    delete rx;
}

int regex_line_ends(const regex *rx) {
    return rx->line_ends;
}

int regex_find(regex *rx, const unsigned char *subject, int len, int start, int not_empty_at_start,
               int *s, int *e) {
    rx->matched_groups = 0;
    if (start > len) return REGEX_NO_MATCH;
    uint32_t options = not_empty_at_start ? PCRE2_NOTEMPTY_ATSTART : 0;
    // An empty subject still needs a valid address.
    static const unsigned char none = 0;
    const PCRE2_SPTR at = len ? subject : &none;
    // The JIT entry skips pcre2_match's checks of its arguments, which cost more than the match
    // itself on a short row; our arguments are always in range.
    int rc = rx->jit
                 ? pcre2_jit_match(rx->code, at, static_cast<PCRE2_SIZE>(len),
                                   static_cast<PCRE2_SIZE>(start), options, rx->data, rx->context)
                 : pcre2_match(rx->code, at, static_cast<PCRE2_SIZE>(len),
                               static_cast<PCRE2_SIZE>(start), options, rx->data, rx->context);
    if (rc == PCRE2_ERROR_NOMATCH) return REGEX_NO_MATCH;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
        rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT)
        return REGEX_LIMIT;
    if (rc < 0) return REGEX_FAILED;
    PCRE2_SIZE *ov = pcre2_get_ovector_pointer(rx->data);
    // \K may leave a match whose start lies after its end; take it as empty at the end.
    *e = static_cast<int>(ov[1]);
    *s = ov[0] > ov[1] ? *e : static_cast<int>(ov[0]);
    rx->matched_groups = rc == 0 ? GROUPS_MAX : rc;
    return REGEX_MATCH;
}

int regex_group(const regex *rx, int n, int *s, int *e) {
    if (n < 0 || n >= rx->matched_groups) return 0;
    PCRE2_SIZE *ov = pcre2_get_ovector_pointer(rx->data);
    if (ov[2 * n] == PCRE2_UNSET || ov[2 * n] > ov[2 * n + 1]) return 0;
    *s = static_cast<int>(ov[2 * n]);
    *e = static_cast<int>(ov[2 * n + 1]);
    return 1;
}

void regex_expand(const regex *rx, const unsigned char *subject, const char *replacement,
                  std::string *out) {
    out->clear();
    for (const char *p = replacement; *p; p++) {
        if (*p != '\\' || !p[1]) {
            out->push_back(*p);
            continue;
        }
        char c = *++p;
        if (c >= '0' && c <= '9') {
            int s, e;
            if (regex_group(rx, c - '0', &s, &e))
                out->append(reinterpret_cast<const char *>(subject) + s, e - s);
        } else if (c == 'n') {
            out->push_back('\n');
        } else if (c == 't') {
            out->push_back('\t');
        } else if (c == '\\') {
            out->push_back('\\');
        } else {
            out->push_back('\\');
            out->push_back(c);
        }
    }
}

void regex_set_limits(unsigned match_limit, unsigned depth_limit) {
    rs.match_limit = match_limit;
    rs.depth_limit = depth_limit;
}

void regex_reset() {
    rs = regex_state{};
}

// Our wrapper around PCRE2 for regular-expression search: compiling a search pattern (UTF mode
// when the text is read as UTF-8, JIT when the machine has it), one match in a subject with the
// limits that stop a runaway pattern, and the expansion of a replacement's \0..\9, \\, \n and \t.
// It knows nothing of sheets; the engine hands it one row (or a few rows joined by line ends).
#pragma once
#include <string>

// What regex_find answers.
enum : int {
    REGEX_NO_MATCH = 0,
    REGEX_MATCH = 1,
    REGEX_LIMIT = 2,   // the match or depth limit stopped it: the pattern backtracks too much
    REGEX_FAILED = 3,  // any other matching error
};

// Why a pattern did not compile: PCRE2's reason and the character offset it points at.
struct regex_error {
    char reason[120] = "";
    int offset = 0;
};

struct regex;

// Flags of regex_compile.
enum : int {
    REGEX_IGNORE_CASE = 1,  // fold case (Unicode letters too in UTF mode, else only A-Z)
    REGEX_BYTES = 2,        // match bytes, never in UTF mode (a literal search's own rules)
};
// Compiles `pattern` for searching. Null when the pattern is invalid (`err` tells why) or memory
// ran out (err->offset -1).
regex *regex_compile(const char *pattern, int flags, regex_error *err);
void regex_free(regex *rx);

// How many line ends a match may cross: the \n escapes the pattern writes (only a pattern that
// names a line end can match one, since each row is searched without its line end otherwise).
int regex_line_ends(const regex *rx);

// The first match in subject[0, len) starting at or after `start`; `not_empty_at_start` refuses
// an empty match at `start` itself (the one just found there). On REGEX_MATCH, [*s, *e) is the
// match and regex_group tells the groups.
int regex_find(regex *rx, const unsigned char *subject, int len, int start, int not_empty_at_start,
               int *s, int *e);
// Group n (0 the whole match) of the last REGEX_MATCH: [*s, *e), or 0 when it took no part.
int regex_group(const regex *rx, int n, int *s, int *e);

// The replacement for the last match of `rx` in `subject`: \0..\9 put in the groups' text (an
// unset group is empty), \\ a backslash, \n a line end, \t a tab; any other backslash stays as it
// is.
void regex_expand(const regex *rx, const unsigned char *subject, const char *replacement,
                  std::string *out);

// Match limits, for tests that want a runaway pattern stopped quickly; regex_reset puts the
// defaults back.
void regex_set_limits(unsigned match_limit, unsigned depth_limit);
void regex_reset();

// Syntax colouring: language definitions read from small data files, and the colouring of one
// line from the state left by the line above. A line's colours depend only on the text above
// it, so the state at the start of a line (syn_state) is all that must be carried down.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Colour classes of a byte; SYN_PLAIN keeps the view's text colour.
enum : uint8_t {
    SYN_PLAIN = 0,
    SYN_COMMENT,
    SYN_KEYWORD,
    SYN_TYPE,
    SYN_STRING,
    SYN_NUMBER,
    SYN_PREPROC,
    SYN_SPECIAL,
    SYN_CLASSES
};
// The names definition files use for the classes ("comment", "keyword", ...), by class.
extern const char *const syntax_class_names[SYN_CLASSES];

// The state at a line's start: 0 outside any construct; else the low 8 bits are the open rule
// plus one and the bits above name the here-document's terminator (an index of the definition's
// interned terminators, plus one when a leading tab may precede it).
using syn_state = uint32_t;

enum : uint8_t {
    RULE_SPAN,     // open .. close on one line (strings, line comments with no close)
    RULE_REGION,   // open .. close, across lines (block comments, triple-quoted strings)
    RULE_LINE,     // a line whose first non-blank text is open, whole (preprocessor, headings)
    RULE_PREFIX,   // open and the word characters after it ($VAR, @media, <tag)
    RULE_HEREDOC,  // open WORD, then the lines up to one that is WORD
    RULE_FENCE,    // a line starting with open, up to the next such line (Markdown fences)
};

struct syn_rule {
    uint8_t kind = RULE_SPAN;
    uint8_t cls = SYN_PLAIN;
    std::string open, close;  // close empty: to the end of the line
    int esc = -1;             // the escape byte inside the rule, or -1
    int cont = -1;            // RULE_LINE: a last byte that carries the line on to the next
};

struct syn_pattern;  // a compiled regular expression and its class (syntax.cc)

struct syn_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct syntax_def {
    std::string name;  // the language's name
    std::string file;  // the definition file it came from
    std::vector<std::string> exts, names, first_lines;
    bool ignore_case = false;  // words match in any case
    bool numbers = false;      // numbers take the number colour
    bool word[256] = {};       // bytes that make up words
    std::vector<syn_rule> rules;
    std::vector<uint8_t> by_first[256];  // rules whose opener starts with the byte, in file order
    std::vector<uint8_t> line_rules;     // RULE_LINE and RULE_FENCE rules, tried at line starts
    // Bytes where working out the state alone must look: rule openers, digits and the point
    // (a number may swallow an opener's byte). Every other byte changes no state.
    bool stop[256] = {};
    std::unordered_map<std::string, uint8_t, syn_hash, std::equal_to<>> words;
    std::vector<std::shared_ptr<syn_pattern>> patterns;
    std::vector<std::string> terms;  // here-document terminators met so far
    syntax_def();
};

// Reads a definition from its text. On an error answers 0 with the 1-based line number in
// *line and the reason in *why; the definition is then not to be used.
int syntax_parse(syntax_def &d, std::string_view text, int *line, std::string *why);

// Colours one line (or one piece of a line stored in several records: `continues` says that
// no line end follows) from the state at its start and answers the state at its end. `cls`,
// when given, receives one class per byte; without it only the state is worked out.
syn_state syntax_line(syntax_def &d, syn_state st, const unsigned char *t, int len, int continues,
                      uint8_t *cls);

// Whether the definition is for a file of this name (its last part is looked at) whose first
// line is `first`.
int syntax_matches(const syntax_def &d, const char *name, std::string_view first);

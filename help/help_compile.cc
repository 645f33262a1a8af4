// The help compiler: parses the source into topics and pages, lays the topics out at 4-byte
// boundaries after the index (a topic's number is its offset / 4, so no topic may start at or
// past 256 KB), then writes the index, the topic records and the pages. A line shows as it is
// laid out in the source: text after a gap of two or more blanks keeps its source column.
#include "help/help_compile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "help/help_keys.h"

namespace {

constexpr int MAX_PAGES = 16;
constexpr size_t MAX_TOPIC_OFFSET = 65535 * 4;

struct src_link {
    std::string target;
    int row, col, len, line;
};
struct src_mark {
    int row, col, kind, len;
};
struct src_page {
    std::string title;
    std::vector<std::string> lines;
    std::vector<src_mark> marks;
    std::vector<src_link> links;
    int line = 0;  // source line of the page's start
};
struct src_topic {
    std::string name;
    int width = 0, height = 0, line = 0;
    std::vector<src_page> pages;
    size_t offset = 0;
};
struct src_context {
    int section, topic;
    size_t topic_index;
    int line;
};

struct compiler {
    std::string file;
    std::vector<std::string> errors;
    std::vector<src_topic> topics;
    std::vector<src_context> contexts;
    std::map<std::string, size_t> by_name;

    void error(int line, const std::string &msg) {
        errors.push_back(file + ":" + std::to_string(line) + ": " + msg);
    }
    void parse(const std::string &source);
    void directive(const std::string &text, int line);
    void text_line(const std::string &text, int line);
    void check();
    std::vector<uint8_t> emit();
};

void compiler::parse(const std::string &source) {
    std::istringstream in(source);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.rfind("..", 0) == 0)
            text_line(text.substr(1), line);
        else if (!text.empty() && text[0] == '.')
            directive(text, line);
        else
            text_line(text, line);
    }
}

void compiler::directive(const std::string &text, int line) {
    std::istringstream words(text);
    std::string word;
    words >> word;
    if (word == ".#") return;
    if (word == ".topic") {
        src_topic t;
        t.line = line;
        if (!(words >> t.name >> t.width) || t.width < 1 || t.width > 253) {
            error(line, "expected .topic NAME WIDTH [HEIGHT] with a width from 1 to 253");
            t.width = 253;
        }
        if (words >> t.height && (t.height < 1 || t.height > 253)) {
            error(line, "height must be from 1 to 253");
            t.height = 0;
        }
        if (by_name.count(t.name)) error(line, "topic \"" + t.name + "\" defined twice");
        by_name[t.name] = topics.size();
        t.pages.push_back({"", {}, {}, {}, line});
        topics.push_back(t);
        return;
    }
    if (topics.empty()) {
        error(line, "directive before the first .topic");
        return;
    }
    src_topic &t = topics.back();
    if (word == ".context") {
        int s = -1, n = -1;
        if (!(words >> s >> n) || s < 1 || s > 255 || n < 0 || n > 255)
            error(line, "expected .context SECTION TOPIC with section 1-255 and topic 0-255");
        else
            contexts.push_back({s, n, topics.size() - 1, line});
    } else if (word == ".title") {
        std::string rest;
        std::getline(words, rest);
        size_t start = rest.find_first_not_of(' ');
        t.pages.back().title = start == std::string::npos ? "" : rest.substr(start);
        if (t.pages.back().title.size() > 255) error(line, "title longer than 255 characters");
    } else if (word == ".page") {
        if (t.pages.size() == MAX_PAGES)
            error(line, "topic \"" + t.name + "\" has more than 16 pages");
        t.pages.push_back({t.pages.back().title, {}, {}, {}, line});
    } else {
        error(line, "unknown directive " + word);
    }
}

// The key highlights ({=KEY}) on row `row` so far, whose text `out` holds. A source line that
// ended in an error leaves its marks behind on the row the next line takes, possibly past that
// line's text: those are not this row's.
size_t key_signs(const src_page &p, int row, const std::string &out) {
    size_t n = 0;
    for (const src_mark &m : p.marks)
        if (m.row == row && static_cast<size_t>(m.col) < out.size() &&
            out[static_cast<size_t>(m.col)] == HELP_KEY_SIGN)
            n++;
    return n;
}

void compiler::text_line(const std::string &text, int line) {
    if (topics.empty()) {
        if (text.find_first_not_of(' ') != std::string::npos)
            error(line, "text before the first .topic");
        return;
    }
    src_topic &t = topics.back();
    src_page &p = t.pages.back();
    int row = static_cast<int>(p.lines.size());
    std::string out;
    size_t i = 0;
    // Plain characters up to `stop`, escapes resolved, into s; false when `stop` never comes.
    auto take = [&](char stop, std::string &s) {
        while (i < text.size() && text[i] != stop) {
            if (text[i] == '\\' && i + 1 < text.size()) i++;
            s.push_back(text[i++]);
        }
        if (i >= text.size()) return false;
        ++i;
        return true;
    };
    while (i < text.size()) {
        char c = text[i];
        int col = static_cast<int>(out.size());
        if (c == '{') {
            i++;
            int kind = 1;
            if (i < text.size() && text[i] == '!') kind = 0, i++;
            std::string s;
            if (!take('}', s)) {
                error(line, "unclosed {");
                return;
            }
            out += s;
            if (!s.empty()) p.marks.push_back({row, col, kind, static_cast<int>(s.size())});
        } else if (c == '[') {
            i++;
            size_t bar = text.find('|', i), end = text.find(']', i);
            if (bar == std::string::npos || end == std::string::npos || bar > end) {
                error(line, "expected [text|topic]");
                return;
            }
            std::string label = text.substr(i, bar - i);
            out += label;
            p.links.push_back({text.substr(bar + 1, end - bar - 1), row, col,
                               static_cast<int>(label.size()), line});
            i = end + 1;
        } else if (c == ' ' && i + 1 < text.size() && text[i + 1] == ' ' && out.size() < i) {
            // Two or more blanks line up what follows: it lands in the column it has in the
            // source, so the markup and escapes before it (which take no cells) do not pull it
            // left of the rows above and below. A key sign takes no cell either once shown, so
            // the column counts without it; the viewer keeps that column when it puts the keys
            // in.
            size_t end = text.find_first_not_of(' ', i);
            if (end == std::string::npos) end = text.size();
            size_t signs = key_signs(p, row, out), column = end - signs;
            out.append(column > out.size() ? column - out.size() : 2, ' ');
            i = end;
        } else {
            if (c == '\\' && i + 1 < text.size()) c = text[++i];
            if (static_cast<unsigned char>(c) < 0x20) {
                error(line, "control character in text");
                return;
            }
            out.push_back(c);
            i++;
        }
    }
    // A key sign is not shown: the viewer puts the keys in force in the highlight's place.
    int shown = static_cast<int>(out.size() - key_signs(p, row, out));
    if (shown > t.width)
        error(line, "line is " + std::to_string(shown) + " characters wide, topic \"" + t.name +
                        "\" is " + std::to_string(t.width));
    p.lines.push_back(out);
}

void compiler::check() {
    std::map<std::pair<int, int>, int> seen;
    for (const src_context &c : contexts) {
        auto [it, fresh] = seen.emplace(std::make_pair(c.section, c.topic), c.line);
        if (!fresh)
            error(c.line, "context " + std::to_string(c.section) + " " + std::to_string(c.topic) +
                              " already given at line " + std::to_string(it->second));
    }
    for (src_topic &t : topics) {
        int longest = 0;
        for (src_page &p : t.pages) {
            // Blank lines at a page's end only separate it from the next directive.
            while (!p.lines.empty() && p.lines.back().find_first_not_of(' ') == std::string::npos)
                p.lines.pop_back();
            longest = std::max(longest, static_cast<int>(p.lines.size()));
        }
        if (t.height == 0) t.height = std::max(longest, 1);
        for (src_page &p : t.pages) {
            if (static_cast<int>(p.lines.size()) > t.height)
                error(p.line, "page has " + std::to_string(p.lines.size()) + " lines, topic \"" +
                                  t.name + "\" is " + std::to_string(t.height) + " high");
            for (const src_link &l : p.links) {
                if (!by_name.count(l.target))
                    error(l.line, "link to missing topic \"" + l.target + "\"");
                if (l.row > 31 || l.col > 63 || l.len > 31 || l.len == 0)
                    error(l.line, "link must lie in rows 1-32, columns 1-64, length 1-31");
            }
            int prev = 0;
            for (const src_mark &m : p.marks) {
                if (m.row - prev > 15 || m.col + m.len > 64)
                    error(p.line, "highlight on row " + std::to_string(m.row + 1) +
                                      " too far from the previous one or past column 64");
                prev = m.row;
            }
            if (p.marks.size() > 255 || p.links.size() > 255)
                error(p.line, "more than 255 highlights or links on one page");
        }
    }
}

void put16(std::vector<uint8_t> &b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
}

void put_counted(std::vector<uint8_t> &b, const std::string &s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// Highlights longer than 32 cells become several records on the same row.
std::vector<uint16_t> mark_words(const std::vector<src_mark> &marks) {
    std::vector<uint16_t> out;
    int prev = 0;
    for (const src_mark &m : marks) {
        for (int done = 0; done < m.len; done += 32) {
            int len = std::min(32, m.len - done);
            out.push_back(static_cast<uint16_t>((m.row - prev) << 12 | (m.col + done) << 6 |
                                                m.kind << 5 | (len - 1)));
            prev = m.row;
        }
    }
    return out;
}

void emit_page(std::vector<uint8_t> &b, const src_page &p, int height,
               const std::vector<src_topic> &topics, const std::map<std::string, size_t> &names) {
    std::vector<uint16_t> marks = mark_words(p.marks);
    b.push_back(static_cast<uint8_t>(marks.size()));
    for (uint16_t w : marks) put16(b, w);
    b.push_back(static_cast<uint8_t>(p.links.size()));
    for (const src_link &l : p.links) {
        put16(b, static_cast<unsigned>(topics[names.at(l.target)].offset / 4));
        put16(b, static_cast<unsigned>(l.row << 11 | l.col << 5 | l.len));
    }
    put_counted(b, p.title);
    for (int r = 0; r < height; r++)
        put_counted(b, r < static_cast<int>(p.lines.size()) ? p.lines[r] : std::string());
}

std::vector<uint8_t> compiler::emit() {
    std::vector<uint8_t> b;
    size_t at = (contexts.size() + 1) * 4;
    for (src_topic &t : topics) {
        t.offset = at;
        if (at > MAX_TOPIC_OFFSET)
            error(t.line, "topic \"" + t.name + "\" would start past the 256 KB limit");
        size_t size = 5;  // self number, width, height, pages
        for (const src_page &p : t.pages) {
            size += 3 + 2 * mark_words(p.marks).size() + 4 * p.links.size() + p.title.size();
            for (int r = 0; r < t.height; r++)
                size += 1 + (r < static_cast<int>(p.lines.size()) ? p.lines[r].size() : 0);
        }
        at += (size + 3) & ~size_t{3};
    }
    if (!errors.empty()) return {};
    std::vector<src_context> sorted = contexts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const src_context &x, const src_context &y) {
        return x.section != y.section ? x.section < y.section : x.topic < y.topic;
    });
    for (const src_context &c : sorted) {
        b.push_back(static_cast<uint8_t>(c.section));
        b.push_back(static_cast<uint8_t>(c.topic));
        put16(b, static_cast<unsigned>(topics[c.topic_index].offset / 4));
    }
    b.insert(b.end(), 4, 0);
    for (const src_topic &t : topics) {
        b.resize(t.offset, 0);
        put16(b, static_cast<unsigned>(t.offset / 4));
        b.push_back(static_cast<uint8_t>(t.width));
        b.push_back(static_cast<uint8_t>(t.height));
        b.push_back(static_cast<uint8_t>(t.pages.size()));
        for (const src_page &p : t.pages) emit_page(b, p, t.height, topics, by_name);
    }
    return b;
}

}  // namespace

help_compile_result help_compile(const std::string &source, const std::string &file_name) {
    compiler c;
    c.file = file_name;
    c.parse(source);
    c.check();
    help_compile_result r;
    if (c.errors.empty()) r.bytes = c.emit();
    r.errors = c.errors;
    if (!r.errors.empty()) r.bytes.clear();
    return r;
}

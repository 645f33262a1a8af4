// The help compiler: turns the plain help source text into the help file's bytes.
//
// Source format, one directive or text line per line:
//   .topic NAME WIDTH [HEIGHT]   starts a topic; HEIGHT defaults to its longest page
//   .context SECTION TOPIC       a (section, topic) pair that the current topic answers
//   .title TEXT                  the title of this page and of the following ones
//   .page                        starts the next page of the topic
//   .# TEXT                      a comment
//   ..TEXT                       a text line that starts with a dot
// Inside text lines: {text} is highlighted, {!text} is highlighted in the title colour,
// [text|NAME] links to the topic NAME, and a backslash takes the next character as it is.
// {=KEY} is a key highlight (help_keys.h): the viewer shows the keys in force in its place, so
// its sign takes no cell: a line's width and the columns after a gap count without it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct help_compile_result {
    std::vector<uint8_t> bytes;       // the help file, empty when there are errors
    std::vector<std::string> errors;  // "file:line: message", in source order
};

help_compile_result help_compile(const std::string &source, const std::string &file_name);

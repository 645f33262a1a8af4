// Keys by name for the tests that drive the editor: "Hello<Enter>", "<F7>", "<C-Left>", "<A-x>",
// "<Lt>" for a '<'. Each name becomes the bytes xterm sends for that key, from a table written
// from xterm's documentation, so a decoder fault cannot cancel itself out.
#pragma once
#include <string>
#include <vector>

// The bytes of each key in turn: one entry per named key or plain character.
std::vector<std::string> key_name_pieces(const std::string &keys);
// The same bytes in one string.
std::string key_names_to_bytes(const std::string &keys);

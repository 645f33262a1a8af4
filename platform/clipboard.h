// The terminal's clipboard: text handed over with the OSC 52 control string, which xterm-like
// terminals (and tmux, also over ssh) store as their selection for other programs to paste.
#pragma once
#include <cstddef>
#include <string>

// The control string that stores `text` in the clipboard: ESC ] 52 ; c ; base64 BEL.
std::string osc52_encode(const char *text, size_t len);
// Sends it through the console; does nothing without one.
void con_clipboard_set(const char *text, size_t len);

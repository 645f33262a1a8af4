// Code page 437: the glyph of every byte as a Unicode code point, its UTF-8 form, the plain
// ASCII stand-in for terminals without UTF-8, and the way back from a code point to the byte.
#pragma once
#include <cstdint>

// The code point shown for `byte` (0x00 shows as a blank, so it answers U+0020).
uint32_t cp437_to_unicode(uint8_t byte);
// Writes the UTF-8 form of the byte's glyph into out (at least 4 bytes); answers its length.
int cp437_utf8(uint8_t byte, char *out);
// Writes the UTF-8 form of code point cp (at most U+10FFFF) into out (at least 4 bytes);
// answers its length.
int utf8_put(uint32_t cp, char *out);
// The ASCII stand-in: printable ASCII as it is, box drawing as + - |, anything else '?'.
char cp437_ascii(uint8_t byte);
// The byte whose glyph is `code_point`, or -1 when code page 437 has no such glyph.
int cp437_from_unicode(uint32_t code_point);

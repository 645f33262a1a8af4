// Code page 437 glyph table and its conversions. Control bytes 0x01-0x1F and 0x7F have the
// pictures the PC's character generator shows for them, so text holding them stays readable.
#include "platform/cp437.h"

#include "platform/cell.h"

namespace {

// Glyphs of 0x00-0x1F, 0x7F and 0x80-0xFF; 0x20-0x7E are ASCII and need no table.
constexpr uint16_t CP437_LOW[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// The glyph of byte 0x7F, kept apart because CP437_LOW covers only 0x00-0x1F; cp437_from_unicode
// compares against it to map back to 0x7F.
constexpr uint16_t CP437_DEL = 0x2302;
// One entry per byte 0x80-0xFF, indexed by byte - 0x80; cp437_from_unicode searches it in order,
// so the first matching index wins.
constexpr uint16_t CP437_HIGH[128] = {
    // 0x80
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 0x90
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 0xD0
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 0xF0
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

}  // namespace

// The four ranges cover all 256 byte values, so every table index stays in bounds: 0x05 reads
// CP437_LOW[5], 0x41 answers 0x41 itself, 0x85 reads CP437_HIGH[5].
uint32_t cp437_to_unicode(uint8_t byte) {
    if (byte < 0x20) return CP437_LOW[byte];
    if (byte < 0x7F) return byte;
    if (byte == 0x7F) return CP437_DEL;
    return CP437_HIGH[byte - 0x80];
}

// Every table entry is a uint16_t, so a glyph takes at most three of the four bytes `out` must
// hold.
int cp437_utf8(uint8_t byte, char *out) {
    return utf8_put(cp437_to_unicode(byte), out);
}

// Each branch puts the length prefix in the first byte and six bits in each continuation byte; for
// example, cp 0x100 gives 0xC0 | (0x100 >> 6) = 0xC4, then 0x80 | (0x100 & 0x3F) = 0x80, answering
// 2.
int utf8_put(uint32_t cp, char *out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// A cell that is not a code cell holds a code page 437 byte in its low eight bits; code bits below
// CELL_CLUSTER_FIRST are the code point itself, and those at or above it name a cluster whose
// UTF-8 text is decoded below.
uint32_t cell_code_point(con_cell c) {
    if (!cell_is_code(c)) return cp437_to_unicode(static_cast<uint8_t>(c));
    uint32_t code = cell_code_bits(c);
    if (code < CELL_CLUSTER_FIRST) return code;
    // A cluster shows its first character, the one its marks join.
    int len = 0;
    const char *t = cell_cluster_text(code, &len);
    // A cluster with no text answers U+FFFD rather than 0.
    if (!t) return 0xFFFD;
    auto b = [t](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(t[i])); };
    // Only the first sequence is decoded, its length read from the lead byte and checked against
    // len before any later byte is read; for example, text 0xC3 0xA9 gives (0x03 << 6) | 0x29 =
    // 0xE9. A lead byte whose sequence is cut short falls through to U+FFFD.
    uint32_t lead = b(0);
    if (lead < 0x80) return lead;
    if (lead < 0xE0 && len >= 2) return (lead & 0x1F) << 6 | (b(1) & 0x3F);
    if (lead < 0xF0 && len >= 3) return (lead & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    if (len >= 4)
        return (lead & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    return 0xFFFD;
}

// The single bytes 0xBA, 0xC4 and 0xCD lie inside 0xB4-0xDA, so they must be tested before the
// range or they would come out as '+'.
char cp437_ascii(uint8_t byte) {
    if (byte == 0x00) return ' ';
    if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
    // Single and double lines of the box drawing range 0xB3-0xDA.
    if (byte == 0xB3 || byte == 0xBA) return '|';
    if (byte == 0xC4 || byte == 0xCD) return '-';
    if (byte >= 0xB4 && byte <= 0xDA) return '+';
    return '?';
}

// Control-range bytes are searched from 1, since 0x20 is already answered by the first test; a
// code point found in no table answers -1.
int cp437_from_unicode(uint32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    for (int b = 1; b < 0x20; ++b)
        if (CP437_LOW[b] == code_point) return b;
    if (code_point == CP437_DEL) return 0x7F;
    for (int i = 0; i < 128; ++i)
        if (CP437_HIGH[i] == code_point) return 0x80 + i;
    return -1;
}

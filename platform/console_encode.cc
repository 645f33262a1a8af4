// Terminal output encoding. Sequences written here: CSI r;c H (cursor position), CSI ... m
// (SGR: 0 reset, 1 bold, 4 underline, 7 reverse, 30-37/90-97 foreground, 40-47/100-107
// background, 38;2 and 48;2 24-bit colours); glyphs are code page 437 in UTF-8 or ASCII.
#include "platform/console_encode.h"

#include <cstring>

#include "platform/cp437.h"

namespace {

// PC colour number (bits: 1 blue, 2 green, 4 red) to ANSI colour number (1 red, 2 green, 4 blue).
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette, PC colour order.
constexpr uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

enum : int { MONO_BOLD = 1, MONO_UNDERLINE = 2, MONO_REVERSE = 4 };

// What the monochrome adapter made of an attribute.
int con_mono_flags(uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    int flags = 0;
    if (bg == 7) flags |= MONO_REVERSE;
    if (fg & 0x08) flags |= MONO_BOLD;
    if ((fg & 0x07) == 1 && bg == 0) flags |= MONO_UNDERLINE;
    return flags;
}

// Two attributes the terminal cannot tell apart need no SGR between them.
int con_look(const con_encoder &enc, uint8_t attr) {
    return enc.colour_mode == CON_MONO ? con_mono_flags(attr) : attr;
}

void con_append_int(std::string *out, int value) {
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) out->push_back(buf[--n]);
}

void con_append_rgb(std::string *out, const char *lead, uint32_t rgb) {
    out->append(lead);
    for (int shift = 16; shift >= 0; shift -= 8) {
        out->push_back(';');
        con_append_int(out, static_cast<int>((rgb >> shift) & 0xFF));
    }
}

// Foreground and background parameters, each with its leading ';'.
void con_colour_params(const con_encoder &enc, uint8_t attr, int fg_part, int bg_part,
                       std::string *out) {
    int fg = attr & 0x0F;
    // The blink bit is shown as a bright background, as a windowed PC console does.
    int bg = ((attr >> 4) & 0x07) | ((attr & 0x80) ? 0x08 : 0);
    if (enc.colour_mode == CON_TRUECOLOR) {
        if (fg_part) con_append_rgb(out, ";38;2", VGA_RGB[fg]);
        if (bg_part) con_append_rgb(out, ";48;2", VGA_RGB[bg]);
        return;
    }
    if (fg_part) {
        out->push_back(';');
        con_append_int(out, ((fg & 8) ? 90 : 30) + PC_TO_ANSI[fg & 7]);
    }
    if (bg_part) {
        out->push_back(';');
        con_append_int(out, ((bg & 8) ? 100 : 40) + PC_TO_ANSI[bg & 7]);
    }
}

// The SGR from the terminal's current attribute to `attr`.
void con_append_sgr(const con_encoder &enc, uint8_t attr, std::string *out) {
    std::string params;
    if (enc.colour_mode == CON_MONO) {
        int flags = con_mono_flags(attr);
        params = "0";
        if (flags & MONO_BOLD) params += ";1";
        if (flags & MONO_UNDERLINE) params += ";4";
        if (flags & MONO_REVERSE) params += ";7";
    } else if (enc.attr < 0) {
        params = "0";
        con_colour_params(enc, attr, 1, 1, &params);
    } else {
        int fg_changed = (enc.attr ^ attr) & 0x0F, bg_changed = (enc.attr ^ attr) & 0xF0;
        con_colour_params(enc, attr, fg_changed, bg_changed, &params);
        params.erase(0, 1);
    }
    out->append("\x1b[");
    out->append(params);
    out->push_back('m');
}

void con_append_move(int row, int col, std::string *out) {
    out->append("\x1b[");
    con_append_int(out, row + 1);
    if (col > 0) {
        out->push_back(';');
        con_append_int(out, col + 1);
    }
    out->push_back('H');
}

void con_append_glyph(const con_encoder &enc, uint8_t ch, std::string *out) {
    if (enc.utf8) {
        char buf[4];
        out->append(buf, static_cast<size_t>(cp437_utf8(ch, buf)));
    } else {
        out->push_back(cp437_ascii(ch));
    }
}

int con_name_has(const char *value, const char *part) {
    return value && std::strstr(value, part) != nullptr;
}

int con_ends_with(const char *value, const char *tail) {
    size_t n = std::strlen(value), m = std::strlen(tail);
    return n >= m && std::strcmp(value + n - m, tail) == 0;
}

}  // namespace

con_encoder con_encoder_new(int utf8, int colour_mode) {
    return con_encoder{utf8, colour_mode, -1, -1, -1};
}

void con_encoder_forget(con_encoder *enc) {
    enc->row = enc->col = enc->attr = -1;
}

void con_encode(con_encoder *enc, const uint16_t *front, const uint16_t *back, int rows, int cols,
                int all, std::string *out) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            size_t i = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
            if (!all && front[i] == back[i]) continue;
            uint8_t attr = static_cast<uint8_t>(back[i] >> 8);
            if (enc->row != r || enc->col != c) con_append_move(r, c, out);
            if (enc->attr < 0 ||
                con_look(*enc, attr) != con_look(*enc, static_cast<uint8_t>(enc->attr)))
                con_append_sgr(*enc, attr, out);
            con_append_glyph(*enc, static_cast<uint8_t>(back[i] & 0xFF), out);
            enc->attr = attr;
            enc->row = r;
            // Autowrap is off, so the cursor stays on the last column; the next cell there
            // needs a move anyway, as it does on any other row.
            enc->col = c + 1 < cols ? c + 1 : -1;
        }
    }
}

std::string con_sgr(const con_encoder &enc, uint8_t attr) {
    con_encoder fresh = enc;
    fresh.attr = -1;
    std::string out;
    con_append_sgr(fresh, attr, &out);
    return out;
}

int con_colour_mode_from(const char *term, const char *no_color, const char *colorterm) {
    if (no_color && *no_color) return CON_MONO;
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return CON_MONO;
    // Terminal types known to have no colours.
    bool dec_vt = std::strncmp(term, "vt", 2) == 0 && term[2] >= '0' && term[2] <= '9';
    if (dec_vt || con_ends_with(term, "-m") || con_ends_with(term, "-mono")) return CON_MONO;
    if (con_name_has(colorterm, "truecolor") || con_name_has(colorterm, "24bit"))
        return CON_TRUECOLOR;
    return CON_ANSI16;
}

int con_locale_utf8(const char *lc_all, const char *lc_ctype, const char *lang) {
    const char *value = (lc_all && *lc_all) ? lc_all : (lc_ctype && *lc_ctype) ? lc_ctype : lang;
    if (!value) return 0;
    std::string v(value);
    for (char &ch : v) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    return v.find("UTF-8") != std::string::npos || v.find("UTF8") != std::string::npos;
}

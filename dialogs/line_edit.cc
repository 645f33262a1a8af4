// The one-line input field: edits a caller's buffer in place inside the current prompt window,
// scrolling sideways when the cursor leaves the field. Every key but Esc and the two Enters is
// taken here; those three end the editing.
#include <algorithm>
#include <cstring>

#include "base/help_context.h"
#include "base/help_contexts.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "dialogs/ascii_box.h"
#include "dialogs/prompt.h"
#include "screen/key_cursor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "text/cells.h"

namespace {

prompt_state g_prompts;

edit_field &fld() {
    return g_prompts.field;
}

// The field shows UTF-8 text as the views do (text/cells.h); a tab spans to a stop of this size.
constexpr int FIELD_TAB = 8;

const unsigned char *field_bytes() {
    return reinterpret_cast<const unsigned char *>(fld().text);
}

// Screen cells between the first byte shown (-offset) and byte p.
int field_screen(int p) {
    edit_field &f = fld();
    int first = -f.offset;
    return cells_col(field_bytes() + first, f.len - first, p - first, FIELD_TAB);
}

// Draws the visible part of the text from the field's first cell and clears the rest of the row.
void field_draw() {
    edit_field &f = fld();
    int first = -f.offset;
    int shown = 0;
    con_cell cells[256];
    if (first < f.len) {
        int width = f.width < 256 ? f.width : 256;
        shown = cells_render(field_bytes() + first, f.len - first, 0, width, FIELD_TAB, 0, cells);
    }
    win_clear_write(f.window, f.row, f.col, "", 0);
    win_write_cells(f.window, f.row, f.col, cells, shown);
}

void field_cell(int pos, char c) {
    edit_field &f = fld();
    win_write(f.window, f.row, f.col + field_screen(pos), &c, 1);
}

// Moves the cursor to p (kept inside 0 .. maxlen - 1), scrolling when it leaves the field.
void cursor_to(int p) {
    edit_field &f = fld();
    if (p >= f.maxlen) p = f.maxlen - 1;
    if (p < 0) p = 0;
    f.cursor = static_cast<int16_t>(p);
    int scroll = 0;
    if (p + f.offset < 0) {
        f.offset = static_cast<int16_t>(-p);
        scroll = 1;
    } else {
        // The first shown character moves right, a whole character at a time, until the
        // cursor's cell is inside the field.
        while (field_screen(p) >= f.width && -f.offset < p) {
            f.offset = static_cast<int16_t>(-cells_next(field_bytes(), f.len, -f.offset));
            scroll = 1;
        }
    }
    if (scroll) field_draw();
}

void field_clear() {
    edit_field &f = fld();
    f.text[0] = f.pad;
    f.len = f.cursor = f.offset = 0;
    field_draw();
}

// Puts c at the cursor: inserted or overwritten inside the text, after a gap of blanks past it.
void put_char(char c) {
    edit_field &f = fld();
    if (f.cursor < f.len) {
        if (f.insert) {
            if (f.len < f.maxlen) f.len++;
            std::memmove(f.text + f.cursor + 1, f.text + f.cursor, f.len - f.cursor - 1);
        }
        f.text[f.cursor] = c;
    } else {
        std::memset(f.text + f.len, ' ', f.cursor - f.len);
        f.text[f.cursor] = c;
        f.len = static_cast<int16_t>(f.cursor + 1);
    }
    f.text[f.len] = f.pad;
    field_draw();
}

void put_and_advance(char c) {
    put_char(c);
    cursor_to(fld().cursor + 1);
}

// Removes the character at the cursor; at the end of the text that is the last character.
void delete_at_cursor() {
    edit_field &f = fld();
    if (f.cursor > f.len || f.len == 0) return;
    if (f.cursor < f.len)
        std::memmove(f.text + f.cursor, f.text + f.cursor + 1, f.len - f.cursor - 1);
    f.text[f.len - 1] = f.pad;
    f.len--;
    field_draw();
}

constexpr help_context CHART_HELP = {HELP_SEC_CHART, HELP_TOPIC_FIRST, 25, 10};

// Alt-A: the ASCII chart, opened on the character under the cursor; its answer goes into the
// field. A zero character would end the caller's text early and is left out.
void chart_into_field() {
    edit_field &f = fld();
    uint8_t under = ascii_code_at(field_bytes(), f.len, f.cursor);
    const help_context *before = help_context_set(&CHART_HELP);
    char answer[8];
    int n = 0;
    ascii_box(under, answer, &n);
    help_context_set(before);
    for (int i = 0; i < n; i++)
        if (answer[i] != 0) put_and_advance(answer[i]);
}

// The editing keys; 1 when k was one of them.
int edit_key(uint16_t k) {
    edit_field &f = fld();
    switch (k) {
        case KEY_BACKSPACE:
            if (f.len > 0 && f.cursor > 0) {
                int was = f.cursor;
                cursor_to(cells_prev(field_bytes(), f.len, f.cursor));
                for (int i = f.cursor; i < was; i++) delete_at_cursor();
            }
            return 1;
        case KEY_DELETE:
            if (f.cursor < f.len) {
                int n = cells_next(field_bytes(), f.len, f.cursor) - f.cursor;
                for (int i = 0; i < n; i++) delete_at_cursor();
            } else if (f.cursor == f.len && f.len > 0) {
                // At the end of the text that is the last character, whole.
                int at = cells_prev(field_bytes(), f.len, f.len);
                std::memset(f.text + at, f.pad, f.len - at);
                f.len = static_cast<int16_t>(at);
                field_draw();
            }
            return 1;
        case KEY_HOME:
            cursor_to(0);
            return 1;
        case KEY_END:
            cursor_to(f.len);
            return 1;
        case KEY_LEFT:
            cursor_to(cells_prev(field_bytes(), f.len, f.cursor));
            return 1;
        case KEY_RIGHT:
            if (!g_prompts.replace_first) cursor_to(cells_next(field_bytes(), f.len, f.cursor));
            return 1;
        case KEY_INSERT:
            f.insert = !f.insert;
            return 1;
        case KEY_F2:
            field_clear();
            return 1;
        case KEY_ALT_A:
            chart_into_field();
            return 1;
        default:
            return 0;
    }
}

int char_acceptable(uint8_t c, int numeric) {
    if (numeric) return (c >= '0' && c <= '9') || c == '-' || c == '+';
    return c >= 0x20;
}

// Ctrl-P: the next key goes in as it is; an extended key as Esc and its character code.
void quote_next_key() {
    uint16_t k2 = get_key();
    if (k2 >= 0x100) put_and_advance(0x1B);
    char c = static_cast<char>(k2 & 0xFF);
    // A zero character would end the caller's text early; the Esc alone stands for the key.
    if (c != 0) put_and_advance(c);
}

// Reads one key with the cursor shown, the « marker in its cell while the first key decides.
// A full field's cursor stands on its last character: the marker never covers text, or the
// field would seem to hold one character fewer than it does.
uint16_t read_field_key() {
    edit_field &f = fld();
    int marker = g_prompts.replace_first && f.cursor > 0 && f.cursor >= f.len;
    if (marker) field_cell(f.cursor, static_cast<char>(EDIT_MARKER));
    key_event &ev = read_key_at(f.window, f.row, f.col + field_screen(f.cursor), f.cursor_attr);
    if (marker) field_cell(f.cursor, ' ');
    g_prompts.key_pasted = ev.fresh == 0;
    if (!g_prompts.key_pasted) g_prompts.paste_done = 0;
    return ev.key;
}

// A pasted key: its character goes in while the field has room, and a line end or a full field
// ends what the paste puts in; nothing pasted ends the editing or pushes text out.
void field_paste_key(uint8_t c, int flags) {
    edit_field &f = fld();
    if (g_prompts.paste_done) return;
    if (c == '\r') {
        g_prompts.paste_done = 1;
        return;
    }
    if (!char_acceptable(c, flags & edit_numeric)) return;
    if (g_prompts.replace_first) field_clear();
    if (f.insert && f.cursor < f.len && f.len >= f.maxlen) {
        g_prompts.paste_done = 1;
        return;
    }
    int last = f.cursor >= f.maxlen - 1;
    put_and_advance(static_cast<char>(c));
    if (last) g_prompts.paste_done = 1;
}

// Up and Down with a history: the field shows the older or newer text, ready for editing.
int history_key(uint16_t k) {
    const prompt_history *h = g_prompts.history;
    if (!h || (k != KEY_UP && k != KEY_DOWN)) return 0;
    int at = g_prompts.history_at + (k == KEY_UP ? 1 : -1);
    if (at < -1 || at >= h->count) return 1;
    edit_field &f = fld();
    if (g_prompts.history_at == -1) {
        size_t keep = std::min(static_cast<size_t>(f.len), sizeof g_prompts.opened_with - 1);
        std::memcpy(g_prompts.opened_with, f.text, keep);
        g_prompts.opened_with[keep] = '\0';
    }
    g_prompts.history_at = at;
    const char *t = at < 0 ? g_prompts.opened_with : h->texts[at];
    field_clear();
    int n = static_cast<int>(strnlen(t, f.maxlen));
    std::memcpy(f.text, t, n);
    f.len = static_cast<int16_t>(n);
    f.text[n] = f.pad;
    cursor_to(n);
    field_draw();
    return 1;
}

// Handles one key; 1 when it ends the editing.
int field_key(uint16_t k, int flags) {
    uint8_t c = static_cast<uint8_t>(k & 0xFF);
    if (g_prompts.key_pasted && c != 0) {
        field_paste_key(c, flags);
        return 0;
    }
    if (edit_key(k) || history_key(k)) return 0;
    if (char_acceptable(c, flags & edit_numeric)) {
        if (g_prompts.replace_first) field_clear();
        put_and_advance(static_cast<char>(c));
    } else if (c == 0x10 && !(flags & edit_numeric)) {
        quote_next_key();
    } else {
        return k == KEY_ESC || k == KEY_ENTER || k == KEY_PAD_ENTER ||
               (k == KEY_TAB && (flags & edit_tab_ends));
    }
    return 0;
}

void field_open(int row, int col, int width, char *text, int maxlen, const uint8_t *slot,
                int flags) {
    edit_field &f = fld();
    f = edit_field{};
    f.text = text;
    f.window = g_prompts.prompt_window;
    f.maxlen = static_cast<int16_t>(maxlen > 0 ? maxlen : 1);
    while (f.len < f.maxlen && text[f.len]) f.len++;
    f.width = static_cast<int16_t>(width > 0 ? width : 1);
    f.row = static_cast<int16_t>(row);
    f.col = static_cast<int16_t>(col);
    f.insert = (flags & edit_insert) ? 1 : 0;
    f.pad = ' ';
    f.cursor_attr = slot[ROLE_B];
    f.text[f.len] = f.pad;
    g_prompts.replace_first = (flags & edit_replace_first) ? 1 : 0;
    g_prompts.key_pasted = 0;
    g_prompts.paste_done = 0;
    cursor_to(f.len);
}

}  // namespace

prompt_state &prompts() {
    return g_prompts;
}

void prompt_reset() {
    g_prompts = prompt_state{};
}

void prompt_set_history(const prompt_history *h) {
    g_prompts.history = h;
    g_prompts.history_at = -1;
}

void prompt_set_window(text_window *w) {
    g_prompts.prompt_window = w;
}

uint16_t line_edit(int row, int col, int width, char *text, int maxlen, const uint8_t *slot,
                   int flags) {
    field_open(row, col, width, text, maxlen, slot, flags);
    if (flags & edit_show) field_draw();
    uint16_t k;
    for (;;) {
        k = read_field_key();
        int done = field_key(k, flags);
        g_prompts.replace_first = 0;
        if (done) break;
    }
    text[fld().len] = '\0';
    g_prompts.history = nullptr;
    return k;
}

// The settings a view reads, gathered in one place: the defaults a new view copies, the page
// key style, and the positions of the view layout entries.
#include "base/settings.h"
#include "edit/view_internal.h"

view_defaults view_settings() {
    const settings_block &s = settings;
    view_defaults d;
    d.rows_above = s.view_rows_above < 0 ? 0 : s.view_rows_above;
    d.rows_below = s.view_rows_below < 0 ? 0 : s.view_rows_below;
    d.flags =
        static_cast<uint16_t>(s.view_flags & (VIEW_INSERT | VIEW_AUTO_INDENT | VIEW_USE_TABS));
    d.page_margin = s.page_margin;
    d.reserved1 = s.reserved144;
    d.block_mode = s.block_mode >= 0 && s.block_mode < 3 ? s.block_mode : 0;
    d.tab_size = s.tab_size;
    d.reserved2 = s.reserved154;
    d.quote_prefix = s.quote_prefix;
    return d;
}

int view_old_paging() {
    return settings.old_page_keys != 0;
}

void view_layout_pos(int entry, int *top, int *left) {
    if (entry < 0 || entry >= SETTINGS_LAYOUTS) entry = 0;
    *top = settings.layouts[entry].top;
    *left = settings.layouts[entry].left;
}

sheet *view_sheet(const view *v) {
    return sheet_at(v->sheet_h);
}

int cur_mark() {
    return cur_view()->cursor;
}

int cursor_char() {
    view *v = cur_view();
    return char_at(view_sheet(v), v->cursor);
}

int line_len(uint32_t n) {
    return line_text(n)->length;
}

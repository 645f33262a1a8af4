// The views and their ring: the records, creating a view with its window and status strip,
// closing it, making it current, bringing it to the front, finding it by file name, and the
// "New window" and "Duplicate" views. Following prev from the front visits newest to oldest.
#include "edit/view.h"

#include <algorithm>
#include <cstring>

#include "edit/status.h"
#include "edit/syntax_sheet.h"
#include "edit/view_display.h"
#include "edit/view_internal.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace {

constexpr int COLOUR_FIRST = SLOT_VIEW1;
constexpr int COLOUR_LAST = SLOT_VIEW4;

views_state vs = {0, 0, 0, 0, COLOUR_FIRST, 0, nullptr, {}, 1};

void view_set_current(mem_handle h) {
    vs.cur = h;
    vs.cur_ptr = view_at(h);
}

void view_take_colours(view *v) {
    v->colour_set = static_cast<int16_t>(vs.colour_next);
    for (int r = 0; r < 6; r++) v->colours[r] = colour_attr(vs.colour_next, r);
    vs.colour_next = vs.colour_next >= COLOUR_LAST ? COLOUR_FIRST : vs.colour_next + 1;
}

void view_take_settings(view *v) {
    view_defaults d = view_settings();
    v->tab_size = static_cast<int16_t>(d.tab_size);
    v->quote_prefix = d.quote_prefix;
    v->flags = static_cast<uint16_t>(d.flags | VIEW_REDRAW);
    v->page_margin = static_cast<int16_t>(d.page_margin);
    v->reserved1 = static_cast<int16_t>(d.reserved1);
    v->reserved2 = static_cast<int16_t>(d.reserved2);
    v->mode = d.block_mode;
    v->block_state = block_none;
}

void view_make_windows(view *v, int height, int width, int top, int left) {
    v->win = win_new(screen_root, height, width, top, left);
    win_fill(v->win, 0, height - 1, 0, width - 1,
             static_cast<uint16_t>(0x20 | v->colours[VIEW_COL_TEXT] << 8));
    view_frame(v, 1);
    view_margins(v);
    win_show(v->win);
    v->strip = win_new(v->win, 1, width > 4 ? width - 4 : 1, height - 1, 2);
    status_reset(v);
    win_show(v->strip);
}

// Links v at the front of the ring (newest).
void ring_link_front(view *v) {
    mem_handle h = v->number;
    if (!vs.front) {
        v->prev = v->next = h;
        vs.front = vs.back = h;
        return;
    }
    view *front = view_at(vs.front);
    view *back = view_at(vs.back);
    v->prev = vs.front;
    v->next = vs.back;
    front->next = h;
    back->prev = h;
    vs.front = h;
}

void ring_unlink(view *v) {
    mem_handle h = v->number;
    if (v->prev == h) {
        vs.front = vs.back = 0;
        return;
    }
    view_at(v->prev)->next = v->next;
    view_at(v->next)->prev = v->prev;
    if (vs.front == h) vs.front = v->prev;
    if (vs.back == h) vs.back = v->next;
}

// The strip first: destroying a window does not destroy its children.
void view_windows_destroy(view *v) {
    if (v->strip) win_destroy(v->strip);
    if (v->win) win_destroy(v->win);
    v->win = v->strip = nullptr;
}

// Takes a closing view out of the ring and destroys its windows. The record stays until
// view_free.
void view_unlink(view *v) {
    ring_unlink(v);
    if (vs.cur == v->number) view_set_current(0);
    view_windows_destroy(v);
}

void view_free(view *v) {
    vs.table[v->number] = nullptr;
    delete v;
    vs.open_count--;
}

}  // namespace

void view_frame(view *v, int active) {
    win_frame_open(v->win, active ? FRAME_DOUBLE : FRAME_SINGLE, v->colours[VIEW_COL_BORDER]);
}

void view_geometry(view *v, int height, int width) {
    view_defaults d = view_settings();
    int rows = height - d.rows_above - d.rows_below;
    if (rows < 0) rows = 0;
    if (rows > VIEW_ROWS_MAX) rows = VIEW_ROWS_MAX;
    v->rows = static_cast<int16_t>(rows);
    v->cols = static_cast<int16_t>(width > 2 ? width - 2 : 0);
    v->first_row = static_cast<int16_t>(d.rows_above);
    view_dirty_all(v, 0);
}

// Scrolling moves the text area only: the rows above and below it stay put.
void view_margins(view *v) {
    v->win->margin_top = static_cast<uint16_t>(v->first_row);
    v->win->margin_bottom =
        static_cast<uint16_t>(std::max(v->win->rows - v->first_row - v->rows, 0));
}

views_state &views() {
    return vs;
}

void views_reset() {
    typing_reset();
    key_cycle_reset();
    syntax_reset();
    for (view *v : vs.table) {
        if (!v) continue;
        view_windows_destroy(v);
        delete v;
    }
    vs.table.clear();
    vs.table.shrink_to_fit();
    vs.front = vs.back = 0;
    vs.open_count = 0;
    vs.last_number = 0;
    vs.colour_next = COLOUR_FIRST;
    vs.cur = 0;
    vs.cur_ptr = nullptr;
    vs.goto_last = 1;
}

view *view_at(mem_handle h) {
    return h && h < vs.table.size() ? vs.table[h] : nullptr;
}

view *cur_view() {
    return vs.cur_ptr;
}

mem_handle cur_view_handle() {
    return vs.cur;
}

int cur_view_exists() {
    return vs.cur_ptr != nullptr;
}

uint32_t current_view() {
    return vs.cur;
}

mem_handle view_new(int height, int width, int top, int left, mem_handle sh) {
    // Numbers are never reused; a run that used up the 16-bit numbers opens no more views.
    if (!sh || vs.last_number == 0xFFFF) return 0;
    sheet *s = sheet_at(sh);
    int cursor = mark_new(s);
    if (cursor < 0) return 0;
    auto *v = new view{};
    v->number = ++vs.last_number;
    vs.open_count++;
    if (vs.table.size() <= v->number) vs.table.resize(v->number + 1u, nullptr);
    vs.table[v->number] = v;
    v->sheet_h = sh;
    // A sheet edited while no view showed it told no one: its kept colouring states are stale.
    if (!s->views) syntax_forget(sh);
    v->next_in_sheet = s->views;
    s->views = v->number;
    v->cursor = static_cast<int16_t>(cursor);
    view_geometry(v, height, width);
    view_take_settings(v);
    view_take_colours(v);
    view_make_windows(v, height, width, top, left);
    view_make_current(v->number);
    ring_link_front(v);
    return v->number;
}

mem_handle view_open(int layout_entry) {
    int top = 0, left = 0;
    view_layout_pos(layout_entry, &top, &left);
    return view_new(video.rows, video.cols, top, left, cur_sheet_handle());
}

int view_close() {
    view *v = vs.cur_ptr;
    if (!v) return 0;
    mem_handle sh = v->sheet_h, h = v->number;
    mem_handle older = v->prev != h ? v->prev : 0;
    sheet_set_current(sh);
    mark_free(v->cursor);
    if (v->block_state != block_none) {
        mark_free(v->m1);
        mark_free(v->m2);
    }
    view_unlink(v);
    // The detach walks the sheet's view list through this record, and may delete the sheet;
    // the next current view names its own sheet.
    sheet_detach_view(sh, h);
    view_free(v);
    if (older)
        view_make_current(older);
    else
        sheet_set_current(0);
    return 1;
}

void views_close_of_sheet(mem_handle first_view) {
    view *v = view_at(first_view);
    // The sheet goes: a width the strip kept for it must not serve a sheet made in its place.
    if (v) status_rows_changed(v->sheet_h, 0, 1);
    if (v) syntax_forget(v->sheet_h);
    while (v) {
        view *next = view_at(v->next_in_sheet);
        view_unlink(v);
        view_free(v);
        v = next;
    }
    if (!vs.cur_ptr && vs.front) view_make_current(vs.front);
}

void view_make_current(mem_handle h) {
    view *v = view_at(h);
    if (!v) return;
    view *old = vs.cur_ptr;
    if (old && old != v) view_frame(old, 0);
    view_set_current(h);
    v->flags |= VIEW_REDRAW;
    view_frame(v, 1);
    win_show(v->win);
    sheet_set_current(v->sheet_h);
    status_update();
}

void view_to_front() {
    view *v = vs.cur_ptr;
    if (!v || vs.front == v->number) return;
    ring_unlink(v);
    ring_link_front(v);
    win_show(v->win);
}

mem_handle view_find(const char *name) {
    mem_handle h = vs.front;
    while (h) {
        view *v = view_at(h);
        if (std::strcmp(sheet_at(v->sheet_h)->name, name) == 0) return h;
        h = v->prev;
        if (h == vs.front) break;
    }
    return 0;
}

uint32_t view_ring_front() {
    return vs.front;
}

uint32_t view_ring_prev(uint32_t h) {
    view *v = view_at(h);
    return v ? v->prev : 0;
}

int view_new_window() {
    if (!sheet_new_current()) return 0;
    mem_handle sh = cur_sheet_handle();
    if (view_open(1)) return 1;
    sheet_delete(sh);
    if (vs.cur_ptr) sheet_set_current(vs.cur_ptr->sheet_h);
    return 0;
}

int view_duplicate() {
    view *old = vs.cur_ptr;
    if (!old) return 0;
    uint32_t line = mark_at(view_sheet(old), old->cursor)->row;
    if (!view_open(2)) return 0;
    cursor_to_line(line);
    return 1;
}

// Sheet records and their life: creation, clearing, deletion, the current sheet, the common
// pool, the two-level line directory, and the notifications a sheet sends to its views.
#include "text/sheet.h"

#include <algorithm>
#include <cstring>

#include "text/file_stamp.h"
#include "text/sheet_internal.h"
#include "text/undo.h"

sheet_state sheets;

namespace {

const sheet_view_ops *view_ops = nullptr;  // installed at start-up; a reset leaves it

constexpr line_rec EMPTY_LINE = {0, 0};
constexpr uint32_t MARK_BYTES = sizeof(mark);

mem_handle *dir_slots(const sheet *s, uint32_t entry) {
    return static_cast<mem_handle *>(page_ptr(handle_page(s->dir[entry])));
}

// A fresh 10-slot mark table in the sheet's pool; a new pool's first page always has room.
void mark_table_start(sheet *s) {
    mem_handle h;
    heap_alloc(s->pool, MARK_TABLE_START * MARK_BYTES, &h);
    s->mark_table = h;
    s->mark_capacity = MARK_TABLE_START;
    s->marks_used = 0;
}

}  // namespace

void sheet_reset() {
    sheets = sheet_state{};
    undo_reset();  // the histories and stamps named sheets that are gone
    stamp_reset();
}

uint16_t common_pool() {
    if (!sheets.common_pool) sheets.common_pool = pool_new();
    return sheets.common_pool;
}

mem_handle sheet_new(int flags) {
    if (!common_pool()) return 0;
    mem_handle h;
    auto *s = static_cast<sheet *>(heap_alloc(sheets.common_pool, sizeof(sheet), &h));
    if (!s) return 0;
    std::memset(static_cast<void *>(s), 0, sizeof(sheet));
    if (flags & SHEET_NEW_NEVER_ASK) s->flags |= SHEET_NEVER_ASK;
    if (flags & SHEET_NEW_KEEP) s->flags |= SHEET_KEEP_WITHOUT_VIEWS;
    s->pool = pool_new();
    if (!s->pool) {
        heap_free(h);
        return 0;
    }
    mark_table_start(s);
    return h;
}

mem_handle sheet_new_current() {
    mem_handle sh = sheet_new(0);
    if (!sh) return 0;
    sheet *s = sheet_at(sh);
    line_rec *rec;
    mem_handle line = line_alloc(s, 0, &rec);
    if (!line || !line_put(s, 0, line)) {
        sheet_delete(sh);
        return 0;
    }
    s->line_count = 1;
    sheet_set_current(sh);
    return sh;
}

void sheet_clear(mem_handle sh) {
    sheet *s = sheet_at(sh);
    undo_forget(s);  // emptied for a load: a new history begins
    stamp_forget(s);
    s->line_count = 0;
    s->name[0] = '\0';
    // The released pages go to the free list, so the new pool always finds one.
    pool_release(s->pool);
    s->pool = pool_new();
    mark_table_start(s);
    s->changed = 0;
    if (view_ops) view_ops->reset(s->views);
}

void sheet_delete(mem_handle sh) {
    sheet *s = sheet_at(sh);
    undo_forget(s);
    stamp_forget(s);
    pool_release(s->pool);
    for (uint32_t e = 0; e < DIR_ENTRIES; e++)
        if (s->dir[e]) page_release(handle_page(s->dir[e]));
    if (view_ops) view_ops->close_all(s->views);
    s->views = 0;
    heap_free(sh);
    if (sheets.cur_handle == sh) sheet_set_current(0);
}

void sheet_detach_view(mem_handle sh, mem_handle view) {
    sheet *s = sheet_at(sh);
    mem_handle prev = 0, v = s->views;
    while (v && v != view) {
        prev = v;
        v = view_ops ? view_ops->next_in_sheet(v) : 0;
    }
    if (!v) return;
    mem_handle next = view_ops ? view_ops->next_in_sheet(view) : 0;
    if (prev)
        view_ops->set_next_in_sheet(prev, next);
    else
        s->views = next;
    if (!s->views && !(s->flags & SHEET_KEEP_WITHOUT_VIEWS)) sheet_delete(sh);
}

void sheet_set_current(mem_handle sh) {
    sheets.cur_handle = sh;
    sheets.cur = sh ? sheet_at(sh) : nullptr;
}

mem_handle cur_sheet_handle() {
    return sheets.cur_handle;
}

sheet *cur_sheet() {
    return sheets.cur;
}

// The line directory ---------------------------------------------------------------------

mem_handle line_get(const sheet *s, uint32_t n) {
    if (n >= LINES_MAX || !s->dir[n / DIR_SLOTS]) return 0;
    return dir_slots(s, n / DIR_SLOTS)[n % DIR_SLOTS];
}

mem_handle line_get(uint32_t n) {
    return line_get(sheets.cur, n);
}

int line_put(sheet *s, uint32_t n, mem_handle h) {
    if (n >= LINES_MAX) return 0;
    uint32_t entry = n / DIR_SLOTS;
    if (!s->dir[entry]) {
        uint16_t page = page_take();
        if (!page) return 0;
        s->dir[entry] = page;
    }
    dir_slots(s, entry)[n % DIR_SLOTS] = h;
    return 1;
}

int line_put(uint32_t n, mem_handle h) {
    return line_put(sheets.cur, n, h);
}

const line_rec *line_text(const sheet *s, uint32_t n) {
    if (n >= s->line_count) return &EMPTY_LINE;
    return static_cast<const line_rec *>(handle_ptr(line_get(s, n)));
}

const line_rec *line_text(uint32_t n) {
    return line_text(sheets.cur, n);
}

int dir_reserve(sheet *s, uint32_t total) {
    if (total > LINES_MAX) return 0;
    uint32_t entries = (total + DIR_SLOTS - 1) / DIR_SLOTS;
    bool taken[DIR_ENTRIES] = {};
    for (uint32_t e = 0; e < entries; e++) {
        if (s->dir[e]) continue;
        uint16_t page = page_take();
        if (!page) {
            for (uint32_t t = 0; t < e; t++) {
                if (!taken[t]) continue;
                page_release(handle_page(s->dir[t]));
                s->dir[t] = 0;
            }
            return 0;
        }
        s->dir[e] = page;
        taken[e] = true;
    }
    return 1;
}

// Moves in pieces that stay inside one directory page on both sides; backwards when the
// destination lies above the source so that overlapping handles are read before overwritten.
void dir_move(sheet *s, uint32_t dst, uint32_t src, uint32_t count) {
    auto slot = [s](uint32_t n) { return dir_slots(s, n / DIR_SLOTS) + n % DIR_SLOTS; };
    while (count) {
        uint32_t piece;
        if (dst > src) {
            uint32_t src_room = (src + count - 1) % DIR_SLOTS + 1;
            uint32_t dst_room = (dst + count - 1) % DIR_SLOTS + 1;
            piece = std::min({count, src_room, dst_room});
            std::memmove(slot(dst + count - piece), slot(src + count - piece), 4 * piece);
        } else {
            piece = std::min({count, DIR_SLOTS - src % DIR_SLOTS, DIR_SLOTS - dst % DIR_SLOTS});
            std::memmove(slot(dst), slot(src), 4 * piece);
            src += piece;
            dst += piece;
        }
        count -= piece;
    }
}

// Notifications ----------------------------------------------------------------------------

void notify_changed(sheet *s, uint32_t n) {
    if (sheets.hook) sheets.hook(sheets.cur_handle, SHEET_EV_CHANGED, n, 1);
    if (view_ops) view_ops->line_changed(s->views, n);
}

void notify_inserted(sheet *s, uint32_t n) {
    if (sheets.hook) sheets.hook(sheets.cur_handle, SHEET_EV_INSERTED, n, 1);
    if (view_ops) view_ops->line_inserted(s->views, n);
}

void notify_deleted(sheet *s, uint32_t n, uint32_t k) {
    if (sheets.hook) sheets.hook(sheets.cur_handle, SHEET_EV_DELETED, n, k);
    if (view_ops) view_ops->lines_deleted(s->views, n, k);
}

void sheet_set_view_ops(const sheet_view_ops *ops) {
    view_ops = ops;
}

void sheet_set_event_hook(sheet_event_hook hook) {
    sheets.hook = hook;
}

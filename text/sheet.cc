// Sheet records and their life: creation, clearing, deletion, the current sheet, the common
// pool, the line directory's slot and look-ups, partial sheets, and the notifications a sheet sends
// to its views.
#include "text/sheet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/fs.h"
#include "text/file_stamp.h"
#include "text/sheet_internal.h"
#include "text/undo.h"

sheet_state sheets;

namespace {

const sheet_view_ops *view_ops = nullptr;  // installed at start-up; a reset leaves it

constexpr line_rec EMPTY_LINE = {0, 0};
constexpr uint32_t MARK_BYTES = sizeof(mark);

// A new empty directory in a free slot of the sheet state: its id, or 0 without memory.
uint32_t dir_new() {
    try {
        auto d = std::make_unique<line_dir>();
        d->slots = sheets.dir_block_slots;
        for (size_t i = 0; i < sheets.dirs.size(); i++) {
            if (sheets.dirs[i]) continue;
            sheets.dirs[i] = std::move(d);
            return static_cast<uint32_t>(i + 1);
        }
        sheets.dirs.push_back(std::move(d));
        return static_cast<uint32_t>(sheets.dirs.size());
    } catch (const std::bad_alloc &) {
        return 0;
    }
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

uint32_t common_pool() {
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
    s->dir_id = s->pool ? dir_new() : 0;
    if (!s->dir_id) {
        if (s->pool) pool_release(s->pool);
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
    sheet_file_event(s, SHEET_FILE_GONE);
    undo_forget(s);  // emptied for a load: a new history begins
    stamp_forget(s);
    sheets.cut_from.erase(s);
    s->flags &= static_cast<uint16_t>(~SHEET_PARTIAL);
    dir_clear(sheet_dir(s));
    pieces_clear(s);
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
    sheet_file_event(s, SHEET_FILE_GONE);
    undo_forget(s);
    stamp_forget(s);
    pool_release(s->pool);
    sheets.cut_from.erase(s);
    pieces_clear(s);
    sheets.dirs[s->dir_id - 1].reset();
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
    return dir_get(sheet_dir(s), n);
}

mem_handle line_get(uint32_t n) {
    return line_get(sheets.cur, n);
}

int line_put(sheet *s, uint32_t n, mem_handle h) {
    return dir_set(sheet_dir(s), n, h);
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

uint32_t line_texts(const sheet *s, uint32_t first, uint32_t count, const line_rec **out) {
    if (first >= s->line_count) return 0;
    count = std::min(count, s->line_count - first);
    line_dir &d = sheet_dir(s);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t n = first + done;
        dir_get(d, n);  // leaves the hint on the block that holds row n
        const line_dir::block *b = d.blocks[d.hint];
        const uint32_t at = n - d.starts[d.hint];
        const uint32_t take = std::min(b->used - at, count - done);
        for (uint32_t i = 0; i < take; i++)
            out[done + i] = static_cast<const line_rec *>(handle_ptr(b->h[at + i]));
        done += take;
    }
    return done;
}

uint32_t sheet_dir_blocks(const sheet *s) {
    return static_cast<uint32_t>(sheet_dir(s).blocks.size());
}

void sheet_set_dir_block_slots(uint32_t slots) {
    sheets.dir_block_slots = slots >= 2 && slots <= DIR_BLOCK_SLOTS ? slots : DIR_BLOCK_SLOTS;
}

// Partial sheets ---------------------------------------------------------------------------

void sheet_mark_partial(sheet *s, const char *path) {
    s->flags |= SHEET_PARTIAL;
    try {
        sheets.cut_from[s] = path;
    } catch (const std::bad_alloc &) {
        // The flag alone still refuses every save over the sheet's own name.
    }
}

const char *sheet_cut_from(const sheet *s) {
    if (!(s->flags & SHEET_PARTIAL)) return nullptr;
    auto it = sheets.cut_from.find(s);
    return it != sheets.cut_from.end() ? it->second.c_str() : s->name;
}

int sheet_write_refused(const sheet *s, const char *name) {
    const char *from = sheet_cut_from(s);
    if (!from) return 0;
    if (!name) name = s->name;
    // The same file under another spelling (a link, "./x") is caught by its identity.
    return std::strcmp(from, name) == 0 || fs_same_file(from, name);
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

void sheet_set_file_hook(sheet_file_hook hook) {
    sheets.file_hook = hook;
}

void sheet_file_event(const sheet *s, int kind) {
    if (sheets.file_hook) sheets.file_hook(s, kind);
}

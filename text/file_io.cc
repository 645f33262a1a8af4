// sheet_load and sheet_write: whole files into a sheet's pool through the sequential allocator,
// with the line count shown while reading, and a sheet's lines out through one 16384-byte
// buffer with the line ends the file had. Nothing here shortens a line or a file silently.
#include "text/file_io.h"

#include <chrono>
#include <cstring>

#include "base/fs.h"
#include "base/msg.h"
#include "base/settings.h"
#include "platform/console.h"
#include "text/file_stamp.h"
#include "text/sheet_internal.h"

namespace {

file_io_state g_file_io;
const load_display *display = nullptr;  // installed at start-up; a reset leaves it

// One load's running state: the gathered pieces of an over-long line and the progress clock.
struct load_run {
    sheet *s;
    std::string pending;  // pieces of a line longer than the reader's buffer
    std::chrono::steady_clock::time_point last_progress;
    int stopped;      // line limit reached or memory gone: the rest is not stored
    int split_noted;  // the line being gathered has been counted as split
    int held_tabs;    // a tab character was stored as it is
};

// Stores one record of n characters as the sheet's next line, marked as a piece that the next
// line continues when `cont` is set: 1, 0 at the line limit, -1 when memory ran out.
int store_record(sheet *s, const char *text, int n, int cont) {
    if (s->line_count >= LINES_MAX) return 0;
    int spare = s->line_count < LOAD_SPARE_LINES ? 5 : 0;
    int cap = n + spare <= LINE_MAX_CHARS ? n + spare : LINE_MAX_CHARS;
    mem_handle h;
    auto *rec = static_cast<line_rec *>(bulk_alloc(sizeof(line_rec) + cap, &h));
    if (!rec) return -1;
    rec->length = static_cast<int16_t>(n);
    rec->capacity = static_cast<uint16_t>(cap | (cont ? LINE_CONTINUES : 0));
    std::memcpy(line_chars(rec), text, n);
    std::memset(line_chars(rec) + n, 0, cap - n);
    if (!line_put(s, s->line_count, h)) return -1;
    s->line_count++;
    if (cont) pieces_sync(s, s->line_count - 1);
    return 1;
}

// Shows the line count now and then: every tenth line from the hundredth on, at most once per
// PROGRESS_MS, so a fast load spends no time drawing figures nobody can read.
void load_progress(load_run &run) {
    uint32_t n = run.s->line_count;
    if (g_file_io.early_show && n == g_file_io.early_lines) {
        void (*show)() = g_file_io.early_show;
        g_file_io.early_show = nullptr;
        show();
    }
    if (n < PROGRESS_FROM || n % PROGRESS_EVERY != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - run.last_progress < std::chrono::milliseconds(PROGRESS_MS)) return;
    run.last_progress = now;
    if (display && display->progress) display->progress(n);
    con_flush_lazy();
}

// Stores a line, as several records cut between characters when it is longer than one record
// can hold; every record but the last, and the last too when `more` of the line follows, is
// marked as continued.
void store_line(load_run &run, const char *text, int n, int more) {
    if (n > LINE_MAX_CHARS) g_file_io.lines_split++;
    do {
        int part = n > LINE_MAX_CHARS ? piece_cut(text, n, LINE_MAX_CHARS) : n;
        int done = store_record(run.s, text, part, more || n > part);
        if (done <= 0) {
            run.stopped = done == 0 ? 1 : 2;
            return;
        }
        load_progress(run);
        text += part;
        n -= part;
    } while (n > 0);
}

// Stores one whole line or one piece of a long one (`more`: the line goes on after it),
// expanded when asked.
void store_piece(load_run &run, const char *text, size_t n, int tab, int more) {
    if (tab <= 0 && !run.held_tabs && std::memchr(text, '\t', n)) run.held_tabs = 1;
    if (tab > 0 && std::memchr(text, '\t', n)) {
        tab_expand(text, static_cast<int>(n), tab, g_file_io.expand);
        text = g_file_io.expand.data();
        n = g_file_io.expand.size();
    }
    store_line(run, text, static_cast<int>(n), more);
}

// One line from the reader, gathered while it comes in pieces. A line longer than a record is
// stored a record at a time as it arrives, so a line of any length needs no more memory than
// its records, and no length ever passes what an int holds.
void take_line(load_run &run, const char *text, int n, int continues, int tab) {
    if (continues || !run.pending.empty()) {
        run.pending.append(text, n);
        while (run.pending.size() > 2 * static_cast<size_t>(LINE_MAX_CHARS) && !run.stopped) {
            if (!run.split_noted) g_file_io.lines_split++;
            run.split_noted = 1;
            int part = piece_cut(run.pending.data(), LINE_MAX_CHARS + 1, LINE_MAX_CHARS);
            store_piece(run, run.pending.data(), part, tab, 1);
            run.pending.erase(0, part);
        }
        if (continues) return;
        text = run.pending.data();
        n = static_cast<int>(run.pending.size());
        // The rest of a line already counted as split is not counted again.
        if (run.split_noted && n > LINE_MAX_CHARS) g_file_io.lines_split--;
    }
    store_piece(run, text, static_cast<size_t>(n), tab, 0);
    run.pending.clear();
    run.split_noted = 0;
}

// Reads every line into the sheet; stops early at the line limit or when memory runs out.
void load_lines(load_run &run, line_reader *r) {
    int tab = (settings.file_flags & FILE_EXPAND_TABS) ? settings.tab_size : 0;
    const char *text;
    int n;
    while (!run.stopped && reader_next(r, &text, &n)) take_line(run, text, n, r->continues, tab);
    // A file that ends inside a piece still hands its gathered text out.
    if (!run.stopped && !run.pending.empty()) take_line(run, "", 0, 0, tab);
}

// Tells the user what the load could not keep as it was. A sheet cut short is marked, so that
// nothing ever writes the part over the whole file.
void load_report(const load_run &run, const char *path) {
    g_file_io.line_limit_hit = run.stopped != 0;
    if (run.stopped) sheet_mark_partial(run.s, path);
    if (run.stopped) show_msg(MSG_FILE_TOO_BIG, MSG_ESC_ABORT, path);
    // Long lines are worth knowing about, not worth stopping for: the note goes by itself.
    if (g_file_io.lines_split && display && display->notice) {
        const msg_row *row = find_msg(MSG_LINES_SPLIT.group, MSG_LINES_SPLIT.code);
        std::string text = std::string(row->line1) + " " + row->line2;
        display->notice(text.c_str());
    }
}

}  // namespace

void file_io_set_display(const load_display *d) {
    display = d;
}

file_io_state &file_io() {
    return g_file_io;
}

void file_io_reset() {
    g_file_io = file_io_state{};
}

int sheet_load(sheet *s, const char *path, int keep_name) {
    if (keep_name && path != s->name) {
        std::strncpy(s->name, path, sizeof(s->name) - 1);
        s->name[sizeof(s->name) - 1] = '\0';
    }
    line_reader *r = reader_open(path);
    if (!r) {
        g_file_io.early_show = nullptr;
        return 0;
    }
    g_file_io.lines_split = 0;
    g_file_io.line_limit_hit = 0;
    if (display && display->begin) display->begin();
    bulk_begin(s->pool);
    load_run run{s, {}, std::chrono::steady_clock::now(), 0, 0, 0};
    load_lines(run, r);
    bulk_end();
    if (keep_name) {
        if (r->first_end == LINE_END_CRLF)
            s->flags |= SHEET_CRLF;
        else
            s->flags &= static_cast<uint16_t>(~SHEET_CRLF);
        if (run.held_tabs)
            s->flags |= SHEET_HELD_TABS;
        else
            s->flags &= static_cast<uint16_t>(~SHEET_HELD_TABS);
    }
    reader_close(r);
    if (keep_name) stamp_take(s, path);
    if (keep_name) sheet_file_event(s, SHEET_FILE_LOADED);
    g_file_io.early_show = nullptr;
    load_report(run, path);
    return 1;
}

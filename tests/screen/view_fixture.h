// A fresh editor on the memory console for the view, editing and status tests: sheets filled
// from text, views opened on them, keys run as the main loop runs them (key cycle, dispatcher,
// typing), and readers for what the terminal shows and for a view's window cells.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/key_table.h"
#include "app/startup.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "dialogs/message.h"
#include "edit/status.h"
#include "edit/view.h"
#include "edit/view_internal.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "tests/screen/harness.h"
#include "text/page_heap.h"
#include "text/sheet.h"
#include "tools/macro.h"

constexpr uint16_t CTRL_SHIFT = 0x0104;

class ViewFixture : public ::testing::Test {
  public:
    void SetUp() override { start(25, 80); }
    void TearDown() override { stop(); }

    void start(int rows, int cols) {
        ASSERT_EQ(con_open_memory(rows, cols), 1);
        screen_init();
        harness_reset_all();
    }
    void stop() { harness_stop_all(); }

    // A new current sheet holding `lines` (unchanged), named `name`.
    static mem_handle make_sheet(const std::vector<std::string> &lines, const char *name = "") {
        mem_handle sh = sheet_new_current();
        sheet *s = cur_sheet();
        int m = mark_new(s);
        for (size_t i = 0; i < lines.size(); i++) {
            if (i > 0) line_insert_empty(static_cast<uint32_t>(i));
            *mark_at(m) = {static_cast<uint32_t>(i), 0};
            chars_insert(m, lines[i].data(), static_cast<int>(lines[i].size()));
        }
        mark_free(m);
        snprintf(s->name, sizeof s->name, "%s", name);
        s->changed = 0;
        return sh;
    }
    // A view from layout entry 0 on a new sheet of `lines`.
    static view *open_view(const std::vector<std::string> &lines, const char *name = "") {
        make_sheet(lines, name);
        view_open(0);
        return cur_view();
    }
    static std::vector<std::string> numbered(int n) {
        std::vector<std::string> t;
        for (int i = 0; i < n; i++) t.push_back("line" + std::to_string(i));
        return t;
    }

    // The main loop's own key cycle up to the key it reads: the cursor followed, the status
    // strip and the views brought up to date, the terminal flushed. The key it reads is one no
    // keyboard gives, not fresh, taken past any key hook so that a transient message stays.
    static void settle() {
        key_queue_state &q = key_queue();
        auto hook = q.key_hook;
        q.key_hook = nullptr;
        // The macro neither records nor plays this key.
        macro_state keep = macro();
        macro().recording = macro().playing = 0;
        key_queue_put(key_event{0xFFFF, 0, q.last_key_time, 0});
        key_cycle_draw_next();
        key_cycle();
        macro().recording = keep.recording;
        macro().playing = keep.playing;
        q.key_hook = hook;
        con_flush();
    }
    // Runs keys through the main loop's own step: each is read by key_cycle, command keys go to
    // the dispatcher and the rest is typed, one undo step a turn. Ends settled.
    void keys(const std::vector<uint16_t> &words, uint16_t shift = 0) {
        for (uint16_t k : words) key_queue_put(key_event{k, shift, ++time_, 0});
        for (size_t i = 0; i < words.size(); i++) {
            int from_macro = macro_is_playing();
            main_step(key_cycle(), from_macro);
        }
        settle();
    }
    void ctrl(uint16_t word) { keys({word}, CTRL_SHIFT); }
    // One main-loop step for a key already read; a macro still playing after the read was
    // playing before it.
    static void turn(const key_event &ev) { main_step(ev, macro_is_playing()); }
    void type(const std::string &text) {
        std::vector<uint16_t> w;
        for (unsigned char c : text) w.push_back(static_cast<uint16_t>(0x1000 | c));
        keys(w);
    }
    // The current sheet's lines, and the cursor as (row, col).
    static std::vector<std::string> lines() {
        std::vector<std::string> t;
        sheet *s = cur_sheet();
        for (uint32_t i = 0; i < s->line_count; i++) {
            const line_rec *r = line_text(s, i);
            t.emplace_back(reinterpret_cast<const char *>(line_chars(r)), r->length);
        }
        return t;
    }
    static std::pair<uint32_t, int> cursor() {
        const mark *c = cursor_mark();
        return {c->row, c->col};
    }

    // The characters of screen row r as the terminal shows them, and one cell's attribute.
    static std::string screen_row(int r) {
        const con_cell *cells = con_mem_visible();
        std::string s;
        for (int c = 0; c < video.cols; c++)
            s += static_cast<char>(cells[r * video.cols + c] & 0xFF);
        return s;
    }
    // The code points the terminal shows in n cells of row r from column c: 0 for the second
    // column of a wide character.
    static std::u32string screen_codes(int r, int c, int n) {
        std::u32string s;
        for (int i = 0; i < n; i++) s += static_cast<char32_t>(con_mem_code(r, c + i));
        return s;
    }
    static uint8_t screen_attr(int r, int c) { return con_mem_visible()[r * video.cols + c] >> 8; }
    // The text of window row r of a view, columns 1 .. cols.
    static std::string win_row(const view *v, int r) {
        std::string s;
        for (int c = 1; c <= v->cols; c++) s += static_cast<char>(win_cell_at(v->win, r, c) & 0xFF);
        return s;
    }
    // Text row r of a view as it should show (line top + r from the left column, blank-padded).
    static std::string expected_row(const view *v, int r) {
        const line_rec *rec = line_text(sheet_at(v->sheet_h), v->top + r);
        std::string text(reinterpret_cast<const char *>(line_chars(rec)), rec->length);
        text = static_cast<int>(text.size()) > v->left ? text.substr(v->left) : "";
        text.resize(v->cols, ' ');
        return text;
    }
    // Writes a sentinel into text row r's cells without painting: a row that is drawn again
    // loses it.
    static void poison_row(view *v, int r) {
        text_window *w = v->win;
        for (int c = 1; c <= v->cols; c++) w->cells[(v->first_row + r) * w->cols + c] = 0x0721;
    }
    static bool row_poisoned(const view *v, int r) {
        return win_row(v, v->first_row + r)[0] == '!';
    }

    uint32_t time_ = 0;
};

// A ViewFixture that keeps every screen shown while a key was being read, as text, for tests of
// dialogs that come and go between two keys.
class RecordingViewFixture : public ViewFixture {
  public:
    void SetUp() override {
        ViewFixture::SetUp();
        screens.clear();
        key_queue().key_hook = record_screen;
    }
    void TearDown() override {
        key_queue().key_hook = nullptr;
        ViewFixture::TearDown();
    }

    static inline std::vector<std::string> screens;
    static uint16_t record_screen(uint16_t key) {
        std::string s;
        for (int r = 0; r < video.rows; r++) {
            for (int c = 0; c < video.cols; c++)
                s += static_cast<char>(video.lvb[r * video.cols + c] & 0xFF);
            s += "\n";
        }
        screens.push_back(s);
        return key;
    }
};

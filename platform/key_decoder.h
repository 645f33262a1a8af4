// The key decoder: turns the bytes a terminal sends into PC keystroke records. A pure state
// machine: bytes and the time they arrived go in (kd_feed), the passing of time goes in
// (kd_tick, for the Esc pause), keystrokes come out (kd_next). It never reads a file.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard.h"

constexpr int KD_ESC_DELAY_DEFAULT = 25;  // ms; the ESCDELAY convention of terminal programs
constexpr int KD_SEQ_WAIT_MS = 250;       // ms an unfinished longer sequence may take to arrive

struct key_decoder {
    std::string pending;           // bytes of a key that is not complete yet
    uint32_t pending_since;        // arrival time of the last byte added to `pending`
    std::deque<kbd_key_info> out;  // decoded keys not yet taken
    uint32_t last_time;            // time stamp of the last key decoded
    int esc_delay;                 // ms a lone Esc waits for a following byte
    int in_paste;                  // between the bracketed paste's start and end markers
    int paste_cr;                  // the last pasted byte was CR (a following LF ends no line)
    int utf8_text;  // 1: characters beyond ASCII come out as their UTF-8 bytes, one key each;
                    // 0 (kd_init): as their code-page-437 byte, or not at all

    // The reports of the KBD_MOUSE keys in `out`, in order.
    std::deque<kbd_mouse_info> mouse;
};

// Puts the decoder back to its start: nothing pending, no keys, time 0.
void kd_init(key_decoder *kd, int esc_delay_ms);
// The Esc pause given by the ESCDELAY variable's value (null, empty or bad: the default).
int kd_esc_delay_from(const char *value);
// One byte from the terminal, arrived at now_ms. Bytes of one read carry the same time and
// always complete a sequence before a lone Esc is decided; the reader calls kd_tick after
// each read.
void kd_feed(key_decoder *kd, uint8_t byte, uint32_t now_ms);
// Time passes: a key left unfinished long enough is decided (a lone Esc becomes Esc).
void kd_tick(key_decoder *kd, uint32_t now_ms);
// Takes the next decoded key; answers 1, or 0 when there is none.
int kd_next(key_decoder *kd, kbd_key_info *out);
// Takes the report of the KBD_MOUSE key kd_next handed out last; answers 1, or 0 when there
// is none.
int kd_next_mouse(key_decoder *kd, kbd_mouse_info *out);
// How many ms from now_ms a tick can change something: -1 when nothing is pending (wait for
// bytes as long as it takes), 0 when the pause is already over.
long kd_wait_ms(const key_decoder *kd, uint32_t now_ms);
// Discards pending bytes and decoded keys; keeps the time line.
void kd_discard(key_decoder *kd);

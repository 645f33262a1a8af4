// The key decoder: one table of byte sequences and the PC keys they give, replayed whole, byte
// by byte and split at every position; the Esc pause to the millisecond; time stamps of typed
// and pasted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace {

// One decoded key in the form the tables compare: drain packs the key's scan into the high byte
// and its chr into the low byte of word, so scan 0x1E with chr 0x61 gives 0x1E61, and shift holds
// the key's shift field unchanged. Equality needs both, so a right key with the wrong modifier
// fails its row.
struct key_out {
    uint16_t word;
    uint16_t shift;
    bool operator==(const key_out &o) const { return word == o.word && shift == o.shift; }
};

// Lets gtest print a key_out in failure messages as two four-digit hex words, for example
// {1E61,0000}; the 32-byte buffer holds those 11 characters and the closing NUL.
std::ostream &operator<<(std::ostream &os, const key_out &k) {
    char buf[32];
    snprintf(buf, sizeof buf, "{%04X,%04X}", k.word, k.shift);
    return os << buf;
}

// A named byte string and every key it must give once the decoder has settled, in order; an empty
// list means the bytes must give no key at all.
struct decode_case {
    const char *name;
    std::string bytes;
    std::vector<key_out> keys;
};

// Shift words the table rows expect; rows that need two of them OR them together, as in A | S.
constexpr uint16_t C = 0x0104, A = 0x0208, S = 0x0002;

// Built once on first call and shared by the whole, byte-by-byte, split-at-every-position and
// no-pause replays. A row added here must therefore give the same keys however its bytes are cut
// into reads 1 ms apart, and also when sent as a single read with the pause set to 0.
const std::vector<decode_case> &cases() {
    static const std::vector<decode_case> table = {
        {"letter", "a", {{0x1E61, 0}}},
        {"capital", "A", {{0x1E41, S}}},
        {"shifted digit", "!", {{0x0221, S}}},
        {"space", " ", {{0x3920, 0}}},
        {"enter", "\r", {{0x1C0D, 0}}},
        {"tab", "\t", {{0x0F09, 0}}},
        {"delete byte", "\x7f", {{0x0E08, 0}}},
        {"backspace byte", "\x08", {{0x0E08, 0}}},
        {"ctrl-a", "\x01", {{0x1E01, C}}},
        {"ctrl-x", "\x18", {{0x2D18, C}}},
        {"ctrl-j", "\n", {{0x240A, C}}},
        {"ctrl-2", std::string(1, '\0'), {{0x0300, C}}},
        {"ctrl-]", "\x1d", {{0x1B1D, C}}},
        {"lone esc", "\x1b", {{0x011B, 0}}},
        {"alt-x", "\x1bx", {{0x2D00, A}}},
        {"alt-shift-x", "\x1bX", {{0x2D00, A | S}}},
        {"alt-1",
         "\x1b"
         "1",
         {{0x7800, A}}},
        {"alt-0",
         "\x1b"
         "0",
         {{0x8100, A}}},
        {"alt-enter", "\x1b\r", {{0x1C00, A}}},
        {"alt-[ after the pause", "\x1b[", {{0x1A00, A}}},
        {"alt-esc", "\x1b\x1b", {{0x0100, A}}},
        {"up csi", "\x1b[A", {{0x4800, 0}}},
        {"up ss3", "\x1bOA", {{0x4800, 0}}},
        {"ctrl-up", "\x1b[1;5A", {{0x8D00, C}}},
        {"alt-down", "\x1b[1;3B", {{0xA000, A}}},
        {"shift-right", "\x1b[1;2C", {{0x4D00, S}}},
        {"ctrl-left", "\x1b[1;5D", {{0x7300, C}}},
        {"ctrl-right", "\x1b[1;5C", {{0x7400, C}}},
        {"home", "\x1b[H", {{0x4700, 0}}},
        {"end", "\x1b[F", {{0x4F00, 0}}},
        {"ctrl-home", "\x1b[1;5H", {{0x7700, C}}},
        {"ctrl-end", "\x1b[1;5F", {{0x7500, C}}},
        {"home vt220", "\x1b[1~", {{0x4700, 0}}},
        {"end vt220", "\x1b[4~", {{0x4F00, 0}}},
        {"home rxvt", "\x1b[7~", {{0x4700, 0}}},
        {"end rxvt", "\x1b[8~", {{0x4F00, 0}}},
        {"insert", "\x1b[2~", {{0x5200, 0}}},
        {"delete", "\x1b[3~", {{0x5300, 0}}},
        {"page up", "\x1b[5~", {{0x4900, 0}}},
        {"ctrl-page up", "\x1b[5;5~", {{0x8400, C}}},
        {"ctrl-page down", "\x1b[6;5~", {{0x7600, C}}},
        {"alt-delete", "\x1b[3;3~", {{0xA300, A}}},
        {"f1 ss3", "\x1bOP", {{0x3B00, 0}}},
        {"f1 linux", "\x1b[[A", {{0x3B00, 0}}},
        {"f5 linux", "\x1b[[E", {{0x3F00, 0}}},
        {"f1 rxvt", "\x1b[11~", {{0x3B00, 0}}},
        {"f5", "\x1b[15~", {{0x3F00, 0}}},
        {"f10", "\x1b[21~", {{0x4400, 0}}},
        {"f11", "\x1b[23~", {{0x8500, 0}}},
        {"f12", "\x1b[24~", {{0x8600, 0}}},
        {"shift-f1", "\x1b[1;2P", {{0x5400, S}}},
        {"shift-f2 ss3", "\x1bO2Q", {{0x5500, S}}},
        {"shift-f3", "\x1b[1;2R", {{0x5600, S}}},
        {"ctrl-f5", "\x1b[15;5~", {{0x6200, C}}},
        {"alt-f10", "\x1b[21;3~", {{0x7100, A}}},
        {"shift-f12", "\x1b[24;2~", {{0x8800, S}}},
        {"shift-tab", "\x1b[Z", {{0x0F00, S}}},
        {"keypad enter", "\x1bOM", {{0xE00D, 0}}},
        {"rxvt shift-up", "\x1b[a", {{0x4800, S}}},
        {"rxvt ctrl-left", "\x1bOd", {{0x7300, C}}},
        {"rxvt ctrl-insert", "\x1b[2^", {{0x9200, C}}},
        {"rxvt shift-home", "\x1b[7$", {{0x4700, S}}},
        {"meta-prefixed up", "\x1b\x1b[A", {{0x9800, A}}},
        {"kitty esc", "\x1b[27u", {{0x011B, 0}}},
        {"kitty ctrl-m", "\x1b[109;5u", {{0x320D, C}}},
        {"kitty ctrl-i", "\x1b[105;5u", {{0x1709, C}}},
        {"kitty alt-x", "\x1b[120;3u", {{0x2D00, A}}},
        {"kitty ctrl-shift-a", "\x1b[97;6u", {{0x1E01, C | S}}},
        {"kitty ctrl-enter", "\x1b[13;5u", {{0x1C0A, C}}},
        {"kitty keypad enter", "\x1b[57414u", {{0xE00D, 0}}},
        {"kitty release ignored", "\x1b[97;5:3u", {}},
        {"kitty modifier key ignored", "\x1b[57441;2u", {}},
        {"modifyOtherKeys ctrl-m", "\x1b[27;5;109~", {{0x320D, C}}},
        {"modifyOtherKeys ctrl-2", "\x1b[27;5;50~", {{0x0300, C}}},
        {"modifyOtherKeys alt-1", "\x1b[27;3;49~", {{0x7800, A}}},
        {"utf-8 e-acute", "\xc3\xa9", {{0x0082, 0}}},
        {"utf-8 box line", "\xe2\x94\x82", {{0x00B3, 0}}},
        {"utf-8 without glyph",
         "a\xe2\x82\xac"
         "b",
         {{0x1E61, 0}, {0x3062, 0}}},
        {"invalid utf-8",
         "\xff"
         "a\xc3",
         {{0x1E61, 0}}},
        {"device attributes swallowed", "\x1b[?1;2cx", {{0x2D78, 0}}},
        {"mouse report is no text", "\x1b[<0;10;5Mx", {{0xFB00, 0}, {0x2D78, 0}}},
        {"unknown tilde swallowed", "\x1b[99~x", {{0x2D78, 0}}},
        {"broken sequence", "\x1b[1;5\rq", {{0x1C0D, 0}, {0x1071, 0}}},
        {"paste",
         "\x1b[200~aB\r\n\tc\x1b[201~",
         {{0x1E61, 0}, {0x3042, 0}, {0x1C0D, 0}, {0x0F09, 0}, {0x2E63, 0}}},
        {"paste runs no keys", "\x1b[200~\x1b[A\x01\x1b[201~", {{0x1E01, 0}}},
        // Every remaining row of the sequence table once, by the PC key word it must give.
        {"down csi", "\x1b[B", {{0x5000, 0}}},
        {"right csi", "\x1b[C", {{0x4D00, 0}}},
        {"left csi", "\x1b[D", {{0x4B00, 0}}},
        {"keypad 5 csi e", "\x1b[E", {{0x4C00, 0}}},
        {"keypad 5 csi g", "\x1b[G", {{0x4C00, 0}}},
        {"down ss3", "\x1bOB", {{0x5000, 0}}},
        {"right ss3", "\x1bOC", {{0x4D00, 0}}},
        {"left ss3", "\x1bOD", {{0x4B00, 0}}},
        {"home ss3", "\x1bOH", {{0x4700, 0}}},
        {"end ss3", "\x1bOF", {{0x4F00, 0}}},
        {"keypad 5 ss3", "\x1bOE", {{0x4C00, 0}}},
        {"f2 ss3", "\x1bOQ", {{0x3C00, 0}}},
        {"f3 ss3", "\x1bOR", {{0x3D00, 0}}},
        {"f4 ss3", "\x1bOS", {{0x3E00, 0}}},
        {"f1 csi", "\x1b[P", {{0x3B00, 0}}},
        {"f2 csi", "\x1b[Q", {{0x3C00, 0}}},
        {"f3 csi", "\x1b[R", {{0x3D00, 0}}},
        {"f4 csi", "\x1b[S", {{0x3E00, 0}}},
        {"f2 linux", "\x1b[[B", {{0x3C00, 0}}},
        {"f3 linux", "\x1b[[C", {{0x3D00, 0}}},
        {"f4 linux", "\x1b[[D", {{0x3E00, 0}}},
        {"page down", "\x1b[6~", {{0x5100, 0}}},
        {"f2 rxvt", "\x1b[12~", {{0x3C00, 0}}},
        {"f3 rxvt", "\x1b[13~", {{0x3D00, 0}}},
        {"f4 rxvt", "\x1b[14~", {{0x3E00, 0}}},
        {"f6", "\x1b[17~", {{0x4000, 0}}},
        {"f7", "\x1b[18~", {{0x4100, 0}}},
        {"f8", "\x1b[19~", {{0x4200, 0}}},
        {"f9", "\x1b[20~", {{0x4300, 0}}},
        {"rxvt shift-down", "\x1b[b", {{0x5000, S}}},
        {"rxvt shift-right", "\x1b[c", {{0x4D00, S}}},
        {"rxvt shift-left", "\x1b[d", {{0x4B00, S}}},
        {"rxvt ctrl-up", "\x1bOa", {{0x8D00, C}}},
        {"rxvt ctrl-down", "\x1bOb", {{0x9100, C}}},
        {"rxvt ctrl-right", "\x1bOc", {{0x7400, C}}},
        {"keypad *", "\x1bOj", {{0x372A, 0}}},
        {"keypad +", "\x1bOk", {{0x4E2B, 0}}},
        {"keypad -", "\x1bOm", {{0x4A2D, 0}}},
        {"keypad .", "\x1bOn", {{0x532E, 0}}},
        {"keypad /", "\x1bOo", {{0xE02F, 0}}},
        {"keypad =", "\x1bOX", {{0x0D3D, 0}}},
        {"keypad 0", "\x1bOp", {{0x5230, 0}}},
        {"keypad 1", "\x1bOq", {{0x4F31, 0}}},
        {"keypad 2", "\x1bOr", {{0x5032, 0}}},
        {"keypad 3", "\x1bOs", {{0x5133, 0}}},
        {"keypad 4", "\x1bOt", {{0x4B34, 0}}},
        {"keypad 5", "\x1bOu", {{0x4C35, 0}}},
        {"keypad 6", "\x1bOv", {{0x4D36, 0}}},
        {"keypad 7", "\x1bOw", {{0x4737, 0}}},
        {"keypad 8", "\x1bOx", {{0x4838, 0}}},
        {"keypad 9", "\x1bOy", {{0x4939, 0}}},
        {"keys in a row",
         "\x1b[A\x1bOBx\x1b[3~",
         {{0x4800, 0}, {0x5000, 0}, {0x2D78, 0}, {0x5300, 0}}},
    };
    return table;
}

// Clock value the first byte of a feed is stamped with; every time in these tests is an offset
// from it.
constexpr uint32_t T0 = 1000;

// Ticks the decoder at `settle` so a pending Esc is decided, then takes every key queued so far.
// `settle` has to lie at least one pause past the last byte fed, or a waiting Esc would stay
// undecided and be missing from the result.
std::vector<key_out> drain(key_decoder *kd, uint32_t settle) {
    kd_tick(kd, settle);
    std::vector<key_out> out;
    kbd_key_info k;
    while (kd_next(kd, &k)) out.push_back({static_cast<uint16_t>(k.scan << 8 | k.chr), k.shift});
    return out;
}

// Feeds `bytes` in chunks that start at the given offsets; every chunk comes 1 ms after the
// previous one, well inside the Esc pause.
std::vector<key_out> decode(const std::string &bytes, const std::vector<size_t> &cuts) {
    // A fresh decoder for each call, so no state carries over from one row or one split to the
    // next.
    key_decoder kd;
    kd_init(&kd, KD_ESC_DELAY_DEFAULT);
    uint32_t now = T0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A cut at offset i moves the clock on by 1 ms before byte i is fed. For "\x1b[A" with
        // cuts {1}, Esc is fed at 1000 and "[A" at 1001; with cuts {0, 1, 2}, the three bytes come
        // at 1000, 1001 and 1002, because a cut at 0 is skipped.
        for (size_t cut : cuts)
            if (cut == i && i > 0) ++now;
        kd_feed(&kd, static_cast<uint8_t>(bytes[i]), now);
    }
    // A full second after the last byte is far beyond the default pause, so every row is decided
    // before its keys are taken.
    return drain(&kd, now + 1000);
}

// Every byte of a row comes at T0, as if from one read.
TEST(KeyDecoder, TableWhole) {
    for (const decode_case &c : cases()) EXPECT_EQ(decode(c.bytes, {}), c.keys) << c.name;
}

// A cut before each byte: a row of n bytes spreads over n - 1 ms, one byte per read, each gap well
// inside the pause.
TEST(KeyDecoder, TableByteByByte) {
    for (const decode_case &c : cases()) {
        std::vector<size_t> cuts;
        for (size_t i = 0; i < c.bytes.size(); ++i) cuts.push_back(i);
        EXPECT_EQ(decode(c.bytes, cuts), c.keys) << c.name;
    }
}

// Exactly one cut at every inner offset; offset 0 and the string's length are left out, because a
// cut there gives the same feed as the whole row.
TEST(KeyDecoder, TableSplitAtEveryPosition) {
    for (const decode_case &c : cases()) {
        for (size_t cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(decode(c.bytes, {cut}), c.keys) << c.name << " split at " << cut;
    }
}

// Runs once with the default pause and once with a pause parsed from "40", so the timing holds for
// any delay and not only for one built-in value.
TEST(KeyDecoder, EscPauseToTheMillisecond) {
    for (int delay : {KD_ESC_DELAY_DEFAULT, kd_esc_delay_from("40")}) {
        key_decoder kd;
        kd_init(&kd, delay);
        kd_feed(&kd, 0x1B, T0);
        // kd_wait_ms answers the time still to wait: an Esc fed at T0 and asked about at T0 + 10
        // has delay - 10 left, 15 ms for a pause of 25.
        EXPECT_EQ(kd_wait_ms(&kd, T0 + 10), delay - 10);
        // One millisecond short of the pause, the lone Esc must still be held back.
        kd_tick(&kd, T0 + delay - 1);
        kbd_key_info k;
        EXPECT_EQ(kd_next(&kd, &k), 0) << delay;
        // At exactly T0 + delay the pause is over: the Esc comes out stamped with the tick's time,
        // and with nothing left pending kd_wait_ms answers -1.
        kd_tick(&kd, T0 + delay);
        ASSERT_EQ(kd_next(&kd, &k), 1) << delay;
        EXPECT_EQ(k.scan << 8 | k.chr, 0x011B);
        EXPECT_EQ(k.time, T0 + delay);
        EXPECT_EQ(kd_wait_ms(&kd, T0 + delay), -1);
    }
}

// Pause of 25. The x fed 24 ms after Esc joins it into an Alt key; the x fed 25 ms after the
// second Esc arrives once the pause has ended. A byte that comes exactly the delay later therefore
// counts as outside the pause, just as the tick at T0 + delay releases Esc in the test above.
TEST(KeyDecoder, ByteAfterThePauseIsNotAlt) {
    key_decoder kd;
    kd_init(&kd, 25);
    kd_feed(&kd, 0x1B, T0);
    kd_feed(&kd, 'x', T0 + 24);  // still inside: Alt-X
    kd_feed(&kd, 0x1B, T0 + 100);
    kd_feed(&kd, 'x', T0 + 125);  // the pause is over: Esc, then x
    EXPECT_EQ(drain(&kd, T0 + 200), (std::vector<key_out>{{0x2D00, A}, {0x011B, 0}, {0x2D78, 0}}));
}

// A missing value, an empty string, letters, a negative number and digits with trailing junk all
// give 25. Only a plain non-negative number is used as given, and "0" is accepted as 0, which the
// no-pause test relies on.
TEST(KeyDecoder, EscDelayFromTheEnvironmentValue) {
    struct {
        const char *value;
        int ms;
    } rows[] = {{nullptr, 25}, {"", 25},   {"100", 100}, {"0", 0},
                {"abc", 25},   {"-5", 25}, {"9x", 25}};
    for (const auto &r : rows)
        EXPECT_EQ(kd_esc_delay_from(r.value), r.ms) << (r.value ? r.value : "null");
}

// Takes the time of every key already queued without ticking, so a key still waiting on the pause
// is left out.
std::vector<uint32_t> times_of(key_decoder *kd) {
    std::vector<uint32_t> times;
    kbd_key_info k;
    while (kd_next(kd, &k)) times.push_back(k.time);
    return times;
}

// The three keys fed together at 500 are stamped 500, 501 and 502. The d fed at 501 is behind the
// last stamp, so it gets 503. The e at 900 is ahead of it and keeps 900, so stamps rise strictly
// and never jump backwards.
TEST(KeyDecoder, EveryTypedKeyIsLaterThanTheOneBefore) {
    key_decoder kd;
    kd_init(&kd, 25);
    for (char ch : std::string("abc")) kd_feed(&kd, static_cast<uint8_t>(ch), 500);
    kd_feed(&kd, 'd', 501);  // the clock is behind the stamps already given
    kd_feed(&kd, 'e', 900);
    EXPECT_EQ(times_of(&kd), (std::vector<uint32_t>{500, 501, 502, 503, 900}));
}

// The pasted bytes, though fed at 200, take x's time of 100. CR LF inside a paste gives a single
// Enter, so a, b, Enter, Tab and c are five keys stamped 100. The y after the end marker is typed
// and keeps its own time of 200.
TEST(KeyDecoder, PastedKeysShareThePreviousKeysTime) {
    key_decoder kd;
    kd_init(&kd, 25);
    kd_feed(&kd, 'x', 100);
    for (char ch : std::string("\x1b[200~ab\r\n\tc\x1b[201~"))
        kd_feed(&kd, static_cast<uint8_t>(ch), 200);
    kd_feed(&kd, 'y', 200);
    // x, then a b Enter Tab c with x's time (none fresh), then y later than all of them.
    EXPECT_EQ(times_of(&kd), (std::vector<uint32_t>{100, 100, 100, 100, 100, 100, 200}));
}

// The scripted keyboard behind kbd_char_in: times, NumLock, events first, and the end.
TEST(ScriptedKeyboard, HandsOutKeysEventsAndTheEnd) {
    // kbd_reset comes first so NumLock and script state left over from another test cannot leak
    // in. The earlier NumLock state, 0 here, is reported back through `was`.
    kbd_reset();
    kbd_use_script();
    int was = -1;
    ASSERT_EQ(kbd_set_numlock(1, &was), 1);
    EXPECT_EQ(was, 0);
    kbd_key_info k{};
    // An empty script asked with a wait of 1 answers KBD_RC_NONE, not the end: the script has not
    // been closed yet.
    EXPECT_EQ(kbd_char_in(&k, 1), KBD_RC_NONE);
    // Third argument: 1 makes a key share the time of the key before it, while 0 gives it the next
    // time. That gives the stamps 1, 1 and 2 below.
    kbd_script_add(0x1E61, 0, 0);
    kbd_script_add(0x3062, KBD_SHIFT, 1);  // same time as the one before
    kbd_script_add(0x2E63, 0, 0);
    kbd_script_end();
    struct {
        uint16_t word, shift;
        uint32_t time;
    } want[] = {{0x1E61, KBD_NUMLOCK, 1},
                {KBD_EVENT_RESIZE, 0, 1},  // an event keeps the time of the key before it
                {0x3062, KBD_SHIFT | KBD_NUMLOCK, 1},
                {0x2E63, KBD_NUMLOCK, 2}};
    // The resize is posted just before the key it should come ahead of, so it is handed out first,
    // with the time of the key before it. With NumLock switched on, every key's shift includes
    // KBD_NUMLOCK, and the resize's shift of 0 does not.
    for (const auto &w : want) {
        if (w.word == KBD_EVENT_RESIZE) kbd_post_event(KBD_EVENT_RESIZE);
        ASSERT_EQ(kbd_char_in(&k, 0), KBD_RC_KEY);
        EXPECT_EQ(k.scan << 8 | k.chr, w.word);
        EXPECT_EQ(k.shift, w.shift);
        EXPECT_EQ(k.time, w.time);
    }
    // Once the closed script runs out, the keyboard answers KBD_RC_GONE and hands out the
    // KBD_EVENT_GONE word.
    EXPECT_EQ(kbd_char_in(&k, 0), KBD_RC_GONE);
    EXPECT_EQ(k.scan << 8 | k.chr, KBD_EVENT_GONE);
    // Resetting also switches NumLock back off, so later tests start from 0.
    kbd_reset();
    EXPECT_EQ(kbd_numlock(), 0);
}

}  // namespace

// On a UTF-8 terminal a character beyond ASCII comes out as its UTF-8 bytes, one key each, with
// no scan code; Alt or Ctrl with one still does nothing, and broken bytes stay dropped.
TEST(KeyDecoder, Utf8TerminalHandsOutUtf8Bytes) {
    // With utf8_text set, each byte of a valid UTF-8 character becomes its own key: chr is the
    // byte and scan is 0. A stray 0xFF gives nothing, and the letter after it is intact. A paste
    // behaves like typing here.
    const std::vector<decode_case> table = {
        {"e-acute", "\xc3\xa9", {{0x00C3, 0}, {0x00A9, 0}}},
        {"wide character", "\xe6\x97\xa5", {{0x00E6, 0}, {0x0097, 0}, {0x00A5, 0}}},
        {"euro between letters",
         "a\xe2\x82\xac"
         "b",
         {{0x1E61, 0}, {0x00E2, 0}, {0x0082, 0}, {0x00AC, 0}, {0x3062, 0}}},
        {"emoji", "\xf0\x9f\x98\x80", {{0x00F0, 0}, {0x009F, 0}, {0x0098, 0}, {0x0080, 0}}},
        {"invalid",
         "\xff"
         "a",
         {{0x1E61, 0}}},
        {"pasted", "\x1b[200~\xc3\xa9\x1b[201~", {{0x00C3, 0}, {0x00A9, 0}}},
    };
    for (const decode_case &c : table) {
        key_decoder kd;
        kd_init(&kd, KD_ESC_DELAY_DEFAULT);
        // Set straight after kd_init, before any byte is fed, so the whole row is decoded in UTF-8
        // text mode.
        kd.utf8_text = 1;
        for (char b : c.bytes) kd_feed(&kd, static_cast<uint8_t>(b), T0);
        EXPECT_EQ(drain(&kd, T0 + 1000), c.keys) << c.name;
    }
}

// A paste that a terminal's reads cut anywhere: inside a line, between CR and LF, inside a UTF-8
// character or inside a marker. Every cut gives the same keys as one read, all with the time of
// the key before the paste, and the key typed after it is later again.
TEST(KeyDecoder, PasteSplitAcrossReadsGivesTheSameKeys) {
    // A typed x, a paste holding a tab, CR LF, two UTF-8 characters and a tilde, then a typed y.
    // The tilde checks that a ~ inside a paste is only text and does not end the marker early.
    const std::string bytes =
        "x\x1b[200~ab\tC\r\n\xc3\xa9 \xe2\x82\xac~\x1b[201~"
        "y";
    // Fourteen keys: CR LF makes the one Enter, and each UTF-8 byte makes one key of its own.
    const std::vector<key_out> want = {
        {0x2D78, 0}, {0x1E61, 0}, {0x3062, 0}, {0x0F09, 0}, {0x2E43, 0}, {0x1C0D, 0}, {0x00C3, 0},
        {0x00A9, 0}, {0x3920, 0}, {0x00E2, 0}, {0x0082, 0}, {0x00AC, 0}, {0x297E, 0}, {0x1579, 0}};
    // Bytes before `cut` are fed at T0 and the rest at T0 + 1, so every split point also becomes a
    // time gap between two reads.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        key_decoder kd;
        kd_init(&kd, KD_ESC_DELAY_DEFAULT);
        kd.utf8_text = 1;
        std::vector<kbd_key_info> keys;
        for (size_t i = 0; i < bytes.size(); ++i)
            kd_feed(&kd, static_cast<uint8_t>(bytes[i]), i < cut ? T0 : T0 + 1);
        kd_tick(&kd, T0 + 1000);
        kbd_key_info k;
        while (kd_next(&kd, &k)) keys.push_back(k);
        std::vector<key_out> got;
        for (const kbd_key_info &key : keys)
            got.push_back({static_cast<uint16_t>(key.scan << 8 | key.chr), key.shift});
        EXPECT_EQ(got, want) << "split at " << cut;
        // Asserted before the time checks, because keys.back() on an empty list is undefined
        // behavior.
        ASSERT_EQ(keys.size(), want.size()) << "split at " << cut;
        // Everything between the first and the last key is pasted and must keep x's time, even
        // when the clock has moved on during the paste.
        for (size_t i = 1; i + 1 < keys.size(); ++i)
            EXPECT_EQ(keys[i].time, keys[0].time) << "pasted key " << i << ", split at " << cut;
        // The y is always fed at T0 + 1, since `cut` never reaches the end of the bytes; it must
        // come out later than the paste.
        EXPECT_GT(keys.back().time, keys[0].time) << "split at " << cut;
    }
}

// A paste whose last character was cut short: the broken character is dropped, the end marker
// still ends the paste, and the next key is typed (later), not pasted.
TEST(KeyDecoder, PasteEndingInsideAUtf8CharacterStillEnds) {
    // Runs in both text modes, so the cut-short character is dropped both when UTF-8 bytes are
    // handed out and when characters are mapped to one key each.
    for (int utf8 : {1, 0}) {
        key_decoder kd;
        kd_init(&kd, KD_ESC_DELAY_DEFAULT);
        kd.utf8_text = utf8;
        kd_feed(&kd, 'x', T0);
        for (char b : std::string("\x1b[200~a\xe2\x82\x1b[201~"))
            kd_feed(&kd, static_cast<uint8_t>(b), T0 + 5);
        // Checked right after the end marker, before y is fed: the two leftover bytes of the
        // unfinished character must not keep the decoder inside the paste.
        EXPECT_EQ(kd.in_paste, 0) << utf8;
        kd_feed(&kd, 'y', T0 + 6);
        kbd_key_info k;
        std::vector<uint16_t> words;
        std::vector<uint32_t> times;
        while (kd_next(&kd, &k)) {
            words.push_back(static_cast<uint16_t>(k.scan << 8 | k.chr));
            times.push_back(k.time);
        }
        EXPECT_EQ(words, (std::vector<uint16_t>{0x2D78, 0x1E61, 0x1579})) << utf8;
        // The a is pasted, so it shares x's time of T0 even though it was fed at T0 + 5; y is
        // typed and keeps T0 + 6.
        EXPECT_EQ(times, (std::vector<uint32_t>{T0, T0, T0 + 6})) << utf8;
    }
}

// ESCDELAY=0: a read is a unit. Bytes read together, or a begun Esc [ / Esc O finished by the
// next read, make their key; an Esc that is the last byte of its read is Esc at once.
TEST(KeyDecoder, NoEscDelay) {
    // Each read is fed at one time and followed by a tick at that same time, and reads come 1 ms
    // apart.
    struct read_case {
        const char *name;
        std::vector<std::string> reads;  // each read comes 1 ms after the one before
        std::vector<key_out> keys;       // decided by the end of the last read, no waiting
    };
    // Sequences that begin with Esc [ or Esc O wait for the next read to finish them. An Esc that
    // ends its read is released as Esc at once, so a following read's x is a plain x and not
    // Alt-X.
    const std::vector<read_case> rows = {
        {"down in one read", {"\x1b[B"}, {{0x5000, 0}}},
        {"alt-x in one read", {"\x1bx"}, {{0x2D00, A}}},
        {"ctrl-up in one read", {"\x1b[1;5A"}, {{0x8D00, C}}},
        {"keys in a row",
         {"\x1b[A\x1bOBx\x1b[3~"},
         {{0x4800, 0}, {0x5000, 0}, {0x2D78, 0}, {0x5300, 0}}},
        {"csi split", {"\x1b[", "B"}, {{0x5000, 0}}},
        {"ss3 split", {"\x1bO", "P"}, {{0x3B00, 0}}},
        {"parameters split", {"\x1b[1;", "5A"}, {{0x8D00, C}}},
        {"f5 split", {"\x1b[1", "5~"}, {{0x3F00, 0}}},
        {"lone esc", {"\x1b"}, {{0x011B, 0}}},
        {"esc then a letter", {"\x1b", "x"}, {{0x011B, 0}, {0x2D78, 0}}},
        {"esc esc", {"\x1b\x1b"}, {{0x0100, A}}},
    };
    for (const read_case &r : rows) {
        key_decoder kd;
        kd_init(&kd, kd_esc_delay_from("0"));
        uint32_t now = T0;
        for (const std::string &chunk : r.reads) {
            for (char b : chunk) kd_feed(&kd, static_cast<uint8_t>(b), now);
            // With the pause at 0, this tick is what decides an Esc that ends the read; without
            // it, the lone Esc rows would give nothing.
            kd_tick(&kd, now);  // what the keyboard reader does after every read
            ++now;
        }
        // Drained at the last read's own time, not later, so every key must already be decided
        // with no waiting; kd_wait_ms answering -1 then confirms nothing is still held.
        EXPECT_EQ(drain(&kd, now - 1), r.keys) << r.name;
        EXPECT_EQ(kd_wait_ms(&kd, now), -1) << r.name;
    }
    // Every key of the table, sent in one read, comes out as with the default pause.
    for (const decode_case &c : cases()) {
        // kd_init with 0 directly, to check that a pause of 0 given this way changes nothing for
        // keys that arrive in one read.
        key_decoder kd;
        kd_init(&kd, 0);
        for (char b : c.bytes) kd_feed(&kd, static_cast<uint8_t>(b), T0);
        EXPECT_EQ(drain(&kd, T0 + 1000), c.keys) << c.name;
    }
}

// Mouse reports: SGR, urxvt's and X10's encodings become KBD_MOUSE keys with their reports, whole,
// byte by byte and split at every position; broken ones are dropped whole, and inside a paste a
// report is pasted text.
namespace {

// One mouse report as the tests compare it, every field checked, so a right button with the wrong
// cell fails.
struct mouse_out {
    int kind, button, shift, row, col;
    bool operator==(const mouse_out &o) const {
        return kind == o.kind && button == o.button && shift == o.shift && row == o.row &&
               col == o.col;
    }
};

std::ostream &operator<<(std::ostream &os, const mouse_out &m) {
    return os << "{kind " << m.kind << ", button " << m.button << ", shift " << m.shift << ", row "
              << m.row << ", col " << m.col << "}";
}

// `reports` holds only what kd_next_mouse answered after a KBD_MOUSE key; `keys` lists every key
// in order, so a mouse key with no report, or an extra text key, shows up there.
struct mouse_case {
    const char *name;
    std::string bytes;
    std::vector<mouse_out> reports;
    std::vector<key_out> keys;  // every key, KBD_MOUSE included
};

// Feeds the bytes with a 1 ms gap before each cut; the keys and the reports beside them.
void decode_mouse(const std::string &bytes, const std::vector<size_t> &cuts,
                  std::vector<key_out> *keys, std::vector<mouse_out> *reports) {
    // The same timed feed as decode, but the keys are walked one by one so each report can be
    // paired with its own key.
    key_decoder kd;
    kd_init(&kd, KD_ESC_DELAY_DEFAULT);
    uint32_t now = T0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (size_t cut : cuts)
            if (cut == i && i > 0) ++now;
        kd_feed(&kd, static_cast<uint8_t>(bytes[i]), now);
    }
    kd_tick(&kd, now + 1000);
    kbd_key_info k;
    while (kd_next(&kd, &k)) {
        keys->push_back({static_cast<uint16_t>(k.scan << 8 | k.chr), k.shift});
        kbd_mouse_info m;
        // Only the scan part is compared with KBD_MOUSE, because the shift drops chr. The report
        // is fetched straight after its key, which keeps reports in the same order as their keys.
        if ((k.scan << 8) == KBD_MOUSE && kd_next_mouse(&kd, &m))
            reports->push_back({m.kind, m.button, m.shift, m.row, m.col});
    }
}

// A short name so the table's key lists fit on one line.
constexpr uint16_t M = KBD_MOUSE;

const std::vector<mouse_case> &mouse_cases() {
    // Reported cells are the report's numbers minus one: "\x1b[<0;10;5M" gives column 9 and row 4.
    // A lowercase m ends the report as a release. The broken rows must swallow the whole report
    // and leave the key after it intact. Inside a paste, the report's bytes come out as ordinary
    // text keys and no KBD_MOUSE key.
    static const std::vector<mouse_case> table = {
        {"sgr press", "\x1b[<0;10;5M", {{MOUSE_PRESS, MOUSE_BTN_LEFT, 0, 4, 9}}, {{M, 0}}},
        {"sgr release", "\x1b[<0;10;5m", {{MOUSE_RELEASE, MOUSE_BTN_LEFT, 0, 4, 9}}, {{M, 0}}},
        {"sgr drag", "\x1b[<32;11;5M", {{MOUSE_DRAG, MOUSE_BTN_LEFT, 0, 4, 10}}, {{M, 0}}},
        {"sgr ctrl-alt right press",
         "\x1b[<26;1;1M",
         {{MOUSE_PRESS, MOUSE_BTN_RIGHT, C | A, 0, 0}},
         {{M, C | A}}},
        {"sgr alt drag", "\x1b[<40;3;2M", {{MOUSE_DRAG, MOUSE_BTN_LEFT, A, 1, 2}}, {{M, A}}},
        {"wheel up", "\x1b[<64;5;6M", {{MOUSE_WHEEL, MOUSE_WHEEL_UP, 0, 5, 4}}, {{M, 0}}},
        {"wheel down", "\x1b[<65;5;6M", {{MOUSE_WHEEL, MOUSE_WHEEL_DOWN, 0, 5, 4}}, {{M, 0}}},
        {"shift wheel left", "\x1b[<70;5;6M", {{MOUSE_WHEEL, MOUSE_WHEEL_LEFT, S, 5, 4}}, {{M, S}}},
        {"past column 223",
         "\x1b[<0;300;240M",
         {{MOUSE_PRESS, MOUSE_BTN_LEFT, 0, 239, 299}},
         {{M, 0}}},
        {"urxvt press", "\x1b[32;10;5M", {{MOUSE_PRESS, MOUSE_BTN_LEFT, 0, 4, 9}}, {{M, 0}}},
        {"urxvt release", "\x1b[35;10;5M", {{MOUSE_RELEASE, MOUSE_BTN_ANY, 0, 4, 9}}, {{M, 0}}},
        {"x10 press", "\x1b[M\x20\x2a\x25", {{MOUSE_PRESS, MOUSE_BTN_LEFT, 0, 4, 9}}, {{M, 0}}},
        {"x10 past column 95",
         "\x1b[M\x21\xe8\x25",
         {{MOUSE_PRESS, MOUSE_BTN_MIDDLE, 0, 4, 199}},
         {{M, 0}}},
        {"x10 wheel", "\x1b[M\x61\x21\x21", {{MOUSE_WHEEL, MOUSE_WHEEL_DOWN, 0, 0, 0}}, {{M, 0}}},
        {"reports in a row then a key",
         "\x1b[<0;2;2M\x1b[<32;3;2M\x1b[<0;3;2mx",
         {{MOUSE_PRESS, MOUSE_BTN_LEFT, 0, 1, 1},
          {MOUSE_DRAG, MOUSE_BTN_LEFT, 0, 1, 2},
          {MOUSE_RELEASE, MOUSE_BTN_LEFT, 0, 1, 2}},
         {{M, 0}, {M, 0}, {M, 0}, {0x2D78, 0}}},
        // Broken reports: nothing of them comes out, and the key after them is intact.
        {"two numbers", "\x1b[<0;10Mx", {}, {{0x2D78, 0}}},
        {"four numbers", "\x1b[<0;10;5;1Mx", {}, {{0x2D78, 0}}},
        {"a colon", "\x1b[<0:1;10;5Mx", {}, {{0x2D78, 0}}},
        {"empty field", "\x1b[<;10;5Mx", {}, {{0x2D78, 0}}},
        {"column 0", "\x1b[<0;0;5Mx", {}, {{0x2D78, 0}}},
        {"wrong final", "\x1b[<0;10;5Hx", {}, {{0x2D78, 0}}},
        {"motion with no button", "\x1b[<35;10;5Mx", {}, {{0x2D78, 0}}},
        {"wheel release", "\x1b[<64;10;5mx", {}, {{0x2D78, 0}}},
        {"extra buttons", "\x1b[<128;10;5Mx", {}, {{0x2D78, 0}}},
        {"huge numbers", "\x1b[<0;99999999;5Mx", {}, {{0x2D78, 0}}},
        {"urxvt two numbers", "\x1b[32;10Mx", {}, {{0x2D78, 0}}},
        {"x10 control byte", "\x1b[M\x20\x05\x25x", {}, {{0x2D78, 0}}},
        {"cut short by a key", "\x1b[<0;10\x1b[A", {}, {{0x4800, 0}}},
        {"cut short at the end", "\x1b[<0;10;5", {}, {}},
        // Pasted: the bytes are text (with the time of the key before, so never commands).
        {"inside a paste",
         "\x1b[200~\x1b[<0;1;1M\x1b[201~",
         {},
         {{0x011B, 0},
          {0x1A5B, 0},
          {0x333C, 0},
          {0x0B30, 0},
          {0x273B, 0},
          {0x0231, 0},
          {0x273B, 0},
          {0x0231, 0},
          {0x324D, 0}}},
        {"old-style report inside a paste",
         "\x1b[200~\x1b[M !\xe8\x1b[201~",
         {},
         {{0x011B, 0}, {0x1A5B, 0}, {0x324D, 0}, {0x3920, 0}, {0x0221, 0}}},
    };
    return table;
}

}  // namespace

TEST(KeyDecoder, MouseReportsWholeByteByByteAndSplit) {
    for (const mouse_case &c : mouse_cases()) {
        // Three ways to feed each row: whole, one cut at every inner position, and a cut before
        // every byte.
        std::vector<std::vector<size_t>> splits = {{}};
        std::vector<size_t> every;
        for (size_t i = 1; i < c.bytes.size(); ++i) {
            splits.push_back({i});
            every.push_back(i);
        }
        splits.push_back(every);
        for (const std::vector<size_t> &cuts : splits) {
            std::vector<key_out> keys;
            std::vector<mouse_out> reports;
            decode_mouse(c.bytes, cuts, &keys, &reports);
            // Labels the failure with the way the row was fed: one cut gives its offset, no cuts
            // means whole, and several cuts mean byte by byte.
            std::string how = cuts.size() == 1 ? " split at " + std::to_string(cuts[0])
                              : cuts.empty()   ? " whole"
                                               : " byte by byte";
            EXPECT_EQ(keys, c.keys) << c.name << how;
            EXPECT_EQ(reports, c.reports) << c.name << how;
        }
    }
}

// A mouse key is a typed key: later than the key before it, so the editor takes it as fresh.
TEST(KeyDecoder, MouseKeyIsFresh) {
    // Unlike a pasted key, the mouse key fed at 500, the same time as x, is stamped 501. It gets a
    // stamp of its own, later than the key before it.
    key_decoder kd;
    kd_init(&kd, 25);
    kd_feed(&kd, 'x', 500);
    for (char ch : std::string("\x1b[<0;1;1M")) kd_feed(&kd, static_cast<uint8_t>(ch), 500);
    EXPECT_EQ(times_of(&kd), (std::vector<uint32_t>{500, 501}));
}

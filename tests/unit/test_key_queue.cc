// The key queue: order and capacity of the ring, pasted runs, the fresh flag, the key hook, the
// keyboard thread over scripted keys, events that are not keystrokes, and NumLock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/reset.h"
#include "app/startup.h"
#include "app/trap.h"
#include "base/key_queue.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/semaphore.h"
#include "platform/trap.h"

namespace {

class KeyQueue : public ::testing::Test {
  protected:
    void SetUp() override { reset_all(); }
    void TearDown() override {
        if (scripted_) kbd_script_end();
        reset_all();
    }
    static void reset_all() {
        tov_reset_all();
        app().test_mode = 1;
    }
    static void put(uint16_t key, uint32_t time) {
        key_event ev{key, 0, time, 0};
        key_queue_put(ev);
    }
    static std::vector<uint16_t> take(int n) {
        std::vector<uint16_t> keys;
        for (int i = 0; i < n; ++i) keys.push_back(get_key_event().key);
        return keys;
    }
    // Runs the keyboard thread over a script.
    void start_script(const std::vector<uint16_t> &keys) {
        scripted_ = true;
        kbd_use_script();
        for (uint16_t k : keys) kbd_script_add(k, 0, 0);
        ASSERT_EQ(start_keyboard(), 1);
    }
    bool scripted_ = false;
};

TEST_F(KeyQueue, HoldsAFullRingInOrder) {
    key_queue().timing.slow_ms = 0;  // the keyboard thread's pause above 512 pending
    for (int i = 0; i < KEY_QUEUE_SLOTS; ++i)
        put(static_cast<uint16_t>(0x1E00 + i % 200 + 1), i + 1);
    EXPECT_EQ(key_queue().pending, KEY_QUEUE_SLOTS);
    for (int i = 0; i < KEY_QUEUE_SLOTS; ++i) {
        ASSERT_EQ(get_key_event().key, 0x1E00 + i % 200 + 1) << "event " << i;
    }
    EXPECT_EQ(key_queue().pending, 0);
}

TEST_F(KeyQueue, WrapsAroundTheEndOfTheRing) {
    key_queue().timing.capacity = 4;
    uint32_t t = 1;
    for (int round = 0; round < 3; ++round) {
        for (uint16_t k = 1; k <= 3; ++k) put(static_cast<uint16_t>(0x1000 * round + k), t++);
        EXPECT_EQ(take(3), (std::vector<uint16_t>{static_cast<uint16_t>(0x1000 * round + 1),
                                                  static_cast<uint16_t>(0x1000 * round + 2),
                                                  static_cast<uint16_t>(0x1000 * round + 3)}));
    }
    EXPECT_LT(key_queue().head, 4);
    EXPECT_LT(key_queue().tail, 4);
}

TEST_F(KeyQueue, FreshOnlyWhenLaterThanThePreviousEvent) {
    const uint32_t times[] = {10, 10, 11, 5, 12, 12};
    const uint16_t fresh[] = {1, 0, 1, 0, 1, 0};
    for (uint32_t t : times) put(0x1E61, t);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(get_key_event().fresh, fresh[i]) << "event " << i;
}

uint16_t drop_f1(uint16_t key) {
    return key == 0x3B00 ? 0 : 1;
}

TEST_F(KeyQueue, HookConsumesF1AndPassesOtherKeys) {
    key_queue().key_hook = drop_f1;
    put(0x1E61, 1);
    put(0x3B00, 2);
    put(0x3B00, 3);
    put(0x3062, 4);
    EXPECT_EQ(take(2), (std::vector<uint16_t>{0x1E61, 0x3062}));
    put(0x3B00, 5);
    put(0x011B, 6);
    EXPECT_EQ(get_key(), 0x011B);
}

TEST_F(KeyQueue, KeyboardThreadQueuesScriptedKeys) {
    // 0x48E0 is the grey Up key of an enhanced keyboard: it arrives as the keypad's 0x4800.
    // 0x00E0 is a typed byte (the lead byte of a UTF-8 character such as Thai or Devanagari).
    start_script({0x1E61, 0x48E0, 0x4800, 0x1C0D, 0x00E0});
    EXPECT_EQ(take(5), (std::vector<uint16_t>{0x1E61, 0x4800, 0x4800, 0x1C0D, 0x00E0}));
    EXPECT_EQ(key_queue().kbd_ready, 1);
}

TEST_F(KeyQueue, AKeyPutWhileTheEditorWaitsWakesIt) {
    // No time-out to fall back on: only the put itself can end the editor's wait (were it
    // lost, this test would hang).
    key_queue().timing.recheck_ms = SEM_WAIT_FOREVER;
    start_script({});
    const std::vector<uint16_t> keys{0x1E61, 0x3062};
    std::atomic<int> taken{0};
    std::thread typist([&] {
        // Each key only once the editor has taken the one before and waits again.
        for (int i = 0; i < 2; ++i) {
            while (taken != i || !key_queue().editor_waiting) sys_sleep(1);
            kbd_script_add(keys[static_cast<size_t>(i)], 0, 0);
        }
    });
    std::vector<uint16_t> got;
    for (int i = 0; i < 2; ++i) {
        got.push_back(get_key_event().key);
        ++taken;
    }
    EXPECT_EQ(got, keys);
    typist.join();
}

// The editor waiting with nothing queued reads the key itself; busy for longer than the grace,
// it leaves the terminal to the thread, which queues what is typed meanwhile (what lets a long
// command see a stop key); waiting again, it takes the terminal back from the thread, and the
// order of the keys never changes on the way.
TEST_F(KeyQueue, TheWaitingEditorReadsKeysItselfAndTheThreadTakesOverWhileItIsBusy) {
    key_queue().timing.direct_grace_ms = 5;
    start_script({});
    auto type_when_editor_reads = [](uint16_t key) {
        return std::thread([key] {
            for (int i = 0; i < 2000 && key_queue().tty_reader != KQ_TTY_EDITOR; ++i) sys_sleep(1);
            kbd_script_add(key, 0, 0);
        });
    };
    std::thread first = type_when_editor_reads(0x1E61);
    key_event &a = get_key_event();
    EXPECT_EQ(a.key, 0x1E61);
    EXPECT_EQ(a.fresh, 1);
    first.join();
    EXPECT_EQ(key_queue().direct_keys, 1u);

    // Busy: the keys typed now are queued by the thread without the editor asking.
    sys_sleep(30);
    kbd_script_add(0x3062, 0, 0);
    kbd_script_add(0x2E63, 0, 0);
    for (int i = 0; i < 2000 && key_queue().pending < 2; ++i) sys_sleep(1);
    ASSERT_EQ(key_queue().pending, 2) << "keys typed during a long command stay unread";

    std::thread last = type_when_editor_reads(0x2064);
    EXPECT_EQ(take(3), (std::vector<uint16_t>{0x3062, 0x2E63, 0x2064}));
    last.join();
    EXPECT_EQ(key_queue().direct_keys, 2u) << "the thread kept the terminal from the editor";
}

TEST_F(KeyQueue, FullRingMakesTheThreadWaitInsteadOfOverwriting) {
    key_queue().timing.capacity = 4;
    key_queue().timing.slow_threshold = 2;
    key_queue().timing.slow_ms = 1;
    std::vector<uint16_t> keys;
    for (uint16_t i = 1; i <= 12; ++i) keys.push_back(static_cast<uint16_t>(0x1000 + i));
    start_script(keys);
    while (key_queue().pending < 4) sys_sleep(1);
    sys_sleep(20);  // the thread now waits for room
    EXPECT_EQ(key_queue().pending, 4);
    EXPECT_EQ(take(12), keys);
}

TEST_F(KeyQueue, SpecialEventsNeverReachTheCaller) {
    ASSERT_EQ(con_open_memory(25, 80), 1);
    start_script({0x1E61});
    EXPECT_EQ(get_key_event().key, 0x1E61);
    kbd_post_event(KBD_EVENT_RESIZE);
    kbd_script_add(0x3062, 0, 0);
    EXPECT_EQ(get_key_event().key, 0x3062);
    // The end of the script is a vanished terminal: in test mode the reader just stops.
    kbd_script_end();
    EXPECT_EQ(get_key_event().key, 0);
    EXPECT_EQ(trap_last().kind, TRAP_HANGUP);
    con_close();
}

TEST_F(KeyQueue, NumlockAtStartKeepsTheStateBeforeTheFirstChange) {
    int was = 0;
    kbd_set_numlock(1, &was);
    key_queue_reset();
    ASSERT_EQ(set_numlock(0), 1);
    EXPECT_EQ(key_queue().numlock_shown, 0);
    ASSERT_EQ(set_numlock(1), 1);
    EXPECT_EQ(key_queue().numlock_shown, KBD_NUMLOCK);
    EXPECT_EQ(key_queue().numlock_at_start, KBD_NUMLOCK);
}

// Pasted characters: 'a' + i % 26 with the letter keys' scan code left out (only the character
// matters to the text).
std::string letters(size_t n, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < from + n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

std::vector<uint16_t> words_of(const std::string &text) {
    std::vector<uint16_t> w;
    for (char c : text) w.push_back(static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c)));
    return w;
}

TEST_F(KeyQueue, APastedRunComesOutKeyByKeyBetweenTypedKeys) {
    put(0x1E61, 1);
    key_event first{0x3062, 0, 1, 0};
    std::vector<uint16_t> rest = {0x2E63, 0x1C0D, 0x0F09, 0x00C3, 0x00A9};
    ASSERT_EQ(key_queue_put_run(first, rest.data(), static_cast<int>(rest.size())), 1);
    put(0x2064, 2);
    const uint16_t keys[] = {0x1E61, 0x3062, 0x2E63, 0x1C0D, 0x0F09, 0x00C3, 0x00A9, 0x2064};
    const uint16_t fresh[] = {1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i) {
        key_event &ev = get_key_event();
        EXPECT_EQ(ev.key, keys[i]) << "event " << i;
        EXPECT_EQ(ev.fresh, fresh[i]) << "event " << i;
    }
    EXPECT_EQ(key_queue().pending, 0);
}

uint16_t drop_c(uint16_t key) {
    return (key & 0xFF) == 'c' ? 0 : 1;
}

TEST_F(KeyQueue, PastedTextStopsAtItsLimitAndAtATypedKey) {
    put(0x1E61, 1);
    std::vector<uint16_t> rest = words_of("bcdefg");
    ASSERT_EQ(key_queue_put_run({0x3078, 0, 1, 0}, rest.data(), 6), 1);
    put(0x1E7A, 2);  // typed: no part of the paste
    EXPECT_EQ(get_key_event().key, 0x1E61);
    std::string text;
    EXPECT_EQ(key_take_pasted_text(&text, 3), 3u);
    EXPECT_EQ(text, "xbc");
    key_queue().key_hook = drop_c;  // sees each pasted key as get_key_event would show it
    put(0x1E63, 2);                 // pasted after the typed 'z', with its time
    EXPECT_EQ(key_take_pasted_text(&text, 100), 4u);
    EXPECT_EQ(text, "xbcdefg");
    key_event &typed = get_key_event();
    EXPECT_EQ(typed.key, 0x1E7A);
    EXPECT_EQ(typed.fresh, 1);
    EXPECT_EQ(key_take_pasted_text(&text, 100), 0u);  // the hook took the 'c'
    EXPECT_EQ(text, "xbcdefg");
    EXPECT_EQ(key_queue().pending, 0);
}

TEST_F(KeyQueue, AFullRunRingRefusesARunInsteadOfOverwriting) {
    put(0x1E61, 1);  // typed: the keys with its time after it are pasted
    EXPECT_EQ(get_key_event().key, 0x1E61);
    std::string sent;
    for (int run = 0; run < 100; ++run) {
        std::string text = letters(4097, sent.size());
        std::vector<uint16_t> rest = words_of(text.substr(1));
        key_event first{static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(text[0])), 0, 1, 0};
        if (!key_queue_put_run(first, rest.data(), static_cast<int>(rest.size()))) break;
        sent += text;
    }
    ASSERT_FALSE(sent.empty());
    ASSERT_LT(sent.size(), 100u * 4097u);  // some run was refused
    put(0x1E61, 1);                        // an ordinary slot still has room
    std::string got;
    EXPECT_EQ(key_take_pasted_text(&got, 1u << 30), sent.size() + 1);
    EXPECT_EQ(got, sent + "a");
}

// A paste far larger than the ring crosses through the keyboard thread whole and in order, and
// the key typed after it stays a typed key.
TEST_F(KeyQueue, KeyboardThreadHandsOverAPasteLargerThanTheRing) {
    key_queue().timing.capacity = 4;
    scripted_ = true;
    kbd_use_script();
    kbd_script_add(0x1E61, 0, 0);
    const std::string pasted = letters(100000, 1);
    for (char c : pasted) kbd_script_add(words_of(std::string(1, c))[0], 0, 1);
    kbd_script_add(0x2C7A, 0, 0);
    ASSERT_EQ(start_keyboard(), 1);
    EXPECT_EQ(get_key_event().key, 0x1E61);
    std::string got;
    while (got.size() < pasted.size()) {
        key_event &ev = get_key_event();
        ASSERT_EQ(ev.fresh, 0) << "after " << got.size() << " pasted keys";
        got.push_back(static_cast<char>(ev.key & 0xFF));
        key_take_pasted_text(&got, pasted.size());
    }
    EXPECT_EQ(got, pasted);
    key_event &typed = get_key_event();
    EXPECT_EQ(typed.key, 0x2C7A);
    EXPECT_EQ(typed.fresh, 1);
}

}  // namespace

namespace {

// The keyboard thread is stopped and joined wherever it waits: in its read, for room in a full
// ring, and while a child program has the keyboard. A thread that did not end would hang here.
TEST_F(KeyQueue, StopKeyboardEndsTheThreadWhereverItWaits) {
    enum { READING, WAITING_FOR_ROOM, PAUSED_FOR_CHILD };
    for (int where : {READING, WAITING_FOR_ROOM, PAUSED_FOR_CHILD}) {
        SCOPED_TRACE(where);
        reset_all();
        key_queue().timing.capacity = 2;
        start_script({});
        if (where == WAITING_FOR_ROOM) {
            for (uint16_t k = 1; k <= 6; ++k)
                kbd_script_add(static_cast<uint16_t>(0x1000 + k), 0, 0);
            while (key_queue().pending < 2) sys_sleep(1);
        }
        if (where == PAUSED_FOR_CHILD) kbd_owner_take();
        sys_sleep(20);
        stop_keyboard();
        EXPECT_EQ(key_queue().thread_running, 0);
        EXPECT_EQ(key_queue().thread, nullptr);
        if (where == PAUSED_FOR_CHILD) kbd_owner_give();
        kbd_script_end();
    }
}

// A queue lock the thread cannot get in time is waited for again, never skipped: while another
// thread holds it no key goes in, and the long wait still rings the bell (on the editor's side).
TEST_F(KeyQueue, AQueueLockHeldElsewhereIsWaitedForNeverSkipped) {
    ASSERT_EQ(con_open_memory(5, 20), 1);
    key_queue().timing.queue_wait_ms = 10;
    start_script({});
    ASSERT_EQ(sem_request(key_queue().queue_mutex, 0), SEM_OK);
    kbd_script_add(0x1E61, 0, 0);
    sys_sleep(150);  // many time-outs of the keyboard thread's wait
    EXPECT_EQ(key_queue().pending, 0) << "the key went into the ring without the lock";
    sem_release(key_queue().queue_mutex);
    EXPECT_EQ(get_key_event().key, 0x1E61);
    EXPECT_GE(con_mem_beeps(), 1);
    con_close();
}

TEST_F(KeyQueue, GetKeyWithinGivesUpAfterItsTime) {
    start_script({});
    EXPECT_EQ(get_key_within(30), 0);
    kbd_script_add(0x1E61, 0, 0);
    EXPECT_EQ(get_key_within(5000), 0x1E61);
    kbd_post_event(KBD_EVENT_RESIZE);  // an event that is no key leaves the wait bounded
    EXPECT_EQ(get_key_within(30), 0);
}

// NumLock changed by the editor while the keyboard thread hands out keys: each key carries the
// state as it was, whole (ThreadSanitizer checks the sharing itself).
TEST_F(KeyQueue, NumlockChangesWhileKeysArrive) {
    start_script(std::vector<uint16_t>(2000, 0x1E61));
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(set_numlock(i % 2), 1);
        key_event &ev = get_key_event();
        ASSERT_EQ(ev.key, 0x1E61);
        ASSERT_TRUE(ev.shift == 0 || ev.shift == KBD_NUMLOCK) << ev.shift;
    }
}

}  // namespace

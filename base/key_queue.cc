// The key queue and the keyboard thread. The thread blocks in the keyboard layer and puts each
// keystroke into the ring under queue_mutex, then posts `put`; the editor thread takes events
// out and, when the ring is empty, sleeps on `put` until the next one. The post wakes the editor
// at once, on the keyboard thread's processor: a key never waits for a poll period between the
// two threads, nor for an idle processor to wake up.
#include "base/key_queue.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/key_words.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/semaphore.h"
#include "platform/trap.h"

namespace {

key_queue_state kq;
key_seams seams;  // installed at start-up; a queue reset leaves them
// Bumped by every reset, so a keyboard thread of an earlier run stops putting. Read by that
// thread while a reset may bump it.
std::atomic<int> kq_generation{0};
thread_local int kq_on_keyboard_thread = 0;
// get_key_within's end of the wait (editor thread only): an empty ring then gives key 0.
uint32_t kq_deadline;
int kq_deadline_set;

// Milliseconds left before the deadline, or -1 when none is set.
long kq_deadline_left() {
    if (!kq_deadline_set) return -1;
    int32_t left = static_cast<int32_t>(kq_deadline - sys_millis());
    return left > 0 ? left : 0;
}

constexpr unsigned KBD_STACK_BYTES = 32768;

// A semaphore that cannot be taken in time is waited for again: nothing goes on without it.
// The bell still tells the user that the wait was long (rung by the editor thread for both).
// The keyboard thread gives up only when it is told to stop (the holder may be a frame the trap
// path jumped over): answers 0 then, and the caller leaves the queue alone. A queue used before
// start_keyboard (tests of the ring alone) has no semaphores at all.
int kq_lock(mutex_sem *sem, long timeout_ms) {
    if (!sem) return 1;
    while (sem_request(sem, timeout_ms) != SEM_OK) {
        if (!kq_on_keyboard_thread) {
            con_beep();
            continue;
        }
        kq.long_wait = 1;
        if (kq.stop) return 0;
    }
    return 1;
}

void kq_unlock(mutex_sem *sem) {
    if (sem) sem_release(sem);
}

void kq_clear() {
    std::memset(kq.slots, 0, sizeof(kq.slots));
    std::memset(kq.run_left, 0, sizeof(kq.run_left));
    delete[] kq.run_words;
    kq.run_words = nullptr;
    kq.run_first = 0;
    kq.run_count = 0;
    kq.head = kq.tail = kq.pending = 0;
    kq.queue_mutex = kq.kbd_owner_mutex = nullptr;
    kq.taken = kq.put = kq.nudge = nullptr;
    kq.tty_reader = KQ_TTY_FREE;
    kq.tty_wanted = 0;
    kq.tty_released_at = 0;
    kq.direct_keys = 0;
    kq.kbd_ready = 0;
    kq.owner_wanted = 0;
    kq.thread_running = 0;
    kq.thread = nullptr;
    kq.stop = 0;
    kq.long_wait = 0;
    kq.editor_waiting = 0;
    kq.last_key_time = 0;
    kq.last_put_time = 0;
    kq.cur_key = key_event{};
    kq.cur_mouse = kbd_mouse_info{};
    kq.numlock_shown = 0;
    kq.numlock_at_start = 0;
    kq.numlock_first_pending = 1;
    kq.key_hook = nullptr;
    kq.timing = key_queue_timing{};
}

// Builds the event for what the keyboard layer answered; a keyboard that is gone gives the
// hang-up event. Grey cursor keys (character 0xE0 with a scan code) look like their numeric-pad
// twins; a typed byte 0xE0 (no scan code: the lead byte of a UTF-8 character, or α) stays one.
key_event kq_event_from(const kbd_key_info &info, int rc) {
    key_event ev{};
    if (rc != 0) {
        if (rc != 1) ev.key = KBD_EVENT_GONE;
        return ev;
    }
    uint8_t chr = info.chr == 0xE0 && info.scan != 0 ? 0 : info.chr;
    ev.key = static_cast<uint16_t>(chr + 256 * info.scan);
    ev.shift = info.shift;
    ev.time = info.time;
    return ev;
}

// A thread told to stop (or of an earlier run) leaves every wait at once.
int kq_leaving(int generation) {
    return kq.stop || generation != kq_generation;
}

// A child program wants the keyboard: let go of it, and take it back once the child has ended.
void kq_pause_for_child(int generation) {
    sem_release(kq.kbd_owner_mutex);
    while (kq.owner_wanted && !kq_leaving(generation)) sys_sleep(5);
    while (sem_request(kq.kbd_owner_mutex, kq.timing.handover_ms) != SEM_OK)
        if (kq_leaving(generation)) return;
}

// Waits until `done` holds, at most `limit_ms`, waking at once when the editor posts `taken`.
// The look at the condition comes after the count is read, so no post is missed.
template <typename F>
void kq_wait_editor(F done, long limit_ms) {
    uint32_t start = sys_millis();
    while (!done() && static_cast<long>(sys_millis() - start) < limit_ms) {
        if (!kq.taken) {
            sys_sleep(1);
            continue;
        }
        uint32_t seen = event_count(kq.taken);
        if (done()) break;
        event_wait(kq.taken, seen, 10);
    }
}

// A full ring keeps the keyboard from reading on, so the oldest unread keys are never
// overwritten. The wait holds no semaphore: the editor needs none of them to make room.
void kq_wait_for_room(int generation) {
    while (kq.pending >= kq.timing.capacity && !kq_leaving(generation))
        kq_wait_editor([] { return kq.pending < kq.timing.capacity; }, 10);
}

// The pasted keys decoded behind `first` (staged here: the thread's stack is small) go in with it
// as one run; a full run ring waits for the editor to take some first.
kbd_key_info kq_run_in[KEY_RUN_MAX];
uint16_t kq_run_words[KEY_RUN_MAX];

void kq_put_pasted(const key_event &first, int generation, int max) {
    kq_wait_editor([] { return kq.run_count <= KEY_RUN_RING - KEY_RUN_MAX; }, 10);
    int n = 0;
    if (!kq_leaving(generation) && kq.run_count <= KEY_RUN_RING - KEY_RUN_MAX)
        n = kbd_take_pasted(kq_run_in, max, first.shift);
    for (int i = 0; i < n; ++i) kq_run_words[i] = kq_event_from(kq_run_in[i], 0).key;
    if (n == 0 || !key_queue_put_run(first, kq_run_words, n)) {
        kq_wait_for_room(generation);
        key_queue_put(first);
        for (int i = 0; i < n; ++i) {
            key_event ev = first;
            ev.key = kq_run_words[i];
            kq_wait_for_room(generation);
            key_queue_put(ev);
        }
    }
}

// A character with the time of the key put before it: the next of a paste.
int kq_is_pasted(const key_event &ev) {
    uint8_t chr = ev.key & 0xFF;
    return !key_is_special(ev.key) && chr != 0 && chr != 0xFF && ev.time == kq.last_put_time;
}

// Queues what the reader of the terminal got (either thread). Key 0 (nothing came) and a
// wake-up are nothing to queue. The editor reads only with the ring empty and never waits for
// room it would have to make itself, so its paste run stays below the ring's capacity.
void kq_put_read(const key_event &ev, int generation) {
    if (ev.key == 0 || ev.key == KBD_EVENT_WAKE) return;
    if (ev.key == KBD_MOUSE)
        key_queue_put_mouse(ev, kbd_take_mouse());
    else if (kq_is_pasted(ev))
        kq_put_pasted(
            ev, generation,
            kq_on_keyboard_thread ? KEY_RUN_MAX : std::min(KEY_RUN_MAX, kq.timing.capacity - 1));
    else
        key_queue_put(ev);
}

// The keyboard thread takes the terminal: at once when it is free and the editor gave it back
// more than direct_grace_ms ago, else when the editor nudges. Answers 0 when the thread is to
// stop or hand the keyboard to a child program instead.
int kq_thread_claim_tty(int generation) {
    for (;;) {
        if (kq_leaving(generation) || kq.owner_wanted) return 0;
        uint32_t seen = event_count(kq.nudge);
        int state = kq.tty_reader.load();
        if (state == KQ_TTY_THREAD) return 1;
        long wait = -1;  // the editor holds it: until it gives it back
        if (state == KQ_TTY_FREE) {
            long since = static_cast<long>(sys_millis() - kq.tty_released_at.load());
            if (since >= kq.timing.direct_grace_ms) {
                int expected = KQ_TTY_FREE;
                if (kq.tty_reader.compare_exchange_strong(expected, KQ_TTY_THREAD)) return 1;
                continue;
            }
            wait = kq.timing.direct_grace_ms - since;
        }
        event_wait(kq.nudge, seen, wait);
    }
}

// The keyboard thread lets go of the terminal for the editor that asked, and wakes it.
void kq_thread_release_tty() {
    kq.tty_wanted = 0;
    kq.tty_released_at = sys_millis();
    kq.tty_reader = KQ_TTY_FREE;
    event_post(kq.put);
}

void kq_thread() {
    kq_on_keyboard_thread = 1;
    int generation = kq_generation;
    kbd_flush_buffer();
    sem_request(kq.kbd_owner_mutex, SEM_WAIT_FOREVER);
    kq.kbd_ready = 1;
    while (!kq_leaving(generation)) {
        kq_wait_for_room(generation);
        if (kq.owner_wanted) {
            kq_pause_for_child(generation);
            continue;
        }
        if (!kq_thread_claim_tty(generation)) continue;
        kbd_key_info info{};
        int rc = kbd_char_in(&info, 0);
        key_event ev = kq_event_from(info, rc);
        if (kq_leaving(generation)) break;
        kq_put_read(ev, generation);
        if (ev.key == KBD_EVENT_GONE) break;
        if (kq.tty_wanted) kq_thread_release_tty();
    }
    if (generation == kq_generation) {
        int held = KQ_TTY_THREAD;
        kq.tty_reader.compare_exchange_strong(held, KQ_TTY_FREE);
    }
    sem_release(kq.kbd_owner_mutex);  // a no-op unless this thread still holds it
    if (generation == kq_generation) kq.thread_running = 0;
}

// The editor thread, waiting with the ring empty, reads the terminal itself for at most `wait`
// ms and queues what it got, so a key goes from the terminal to its command on one thread.
// Answers 0 when the keyboard thread holds the terminal (it is asked to let go, and wakes the
// editor through `put` when it has) or direct reading is off: the caller waits on `put`.
int kq_read_direct(long wait) {
    if (!kq.timing.direct || kq.owner_wanted || !kq.nudge) return 0;
    int expected = KQ_TTY_FREE;
    // Holding it already is the editor's own (a wait left by a jump of the trap path).
    if (!kq.tty_reader.compare_exchange_strong(expected, KQ_TTY_EDITOR) &&
        expected != KQ_TTY_EDITOR) {
        if (!kq.tty_wanted.exchange(1)) kbd_post_event(KBD_EVENT_WAKE);
        return 0;
    }
    // Keys the thread queued before it let go come first.
    if (kq.pending == 0) {
        kbd_key_info info{};
        int rc = kbd_char_in_within(&info, wait);
        if (rc == KBD_RC_KEY) ++kq.direct_keys;
        kq_put_read(kq_event_from(info, rc), kq_generation);
    }
    // Given back with every key: a long command must not keep typed-ahead keys and Ctrl-C from
    // the thread for longer than the grace.
    kq.tty_released_at = sys_millis();
    kq.tty_reader.store(KQ_TTY_FREE);
    event_post(kq.nudge);
    return 1;
}

// Waits for the next put with the ring empty; queue_mutex is held on entry and on return, and
// given back meanwhile. The count of `put` is read before the lock is given back, so a put
// from then on ends the wait. The wait is bounded all the same, and the caller looks at the
// ring again after it.
void kq_wait_for_key() {
    uint32_t seen = kq.put ? event_count(kq.put) : 0;
    kq_unlock(kq.queue_mutex);
    if (kq.put && kq.thread_running) {
        // What the user sees before waiting; while more keys are on their way (a paste, keys
        // decoded from one read) only every so often, so a long paste still shows progress.
        if (con_is_open()) {
            if (kbd_more_coming())
                con_flush_paced();
            else
                con_flush();
        }
        long wait = kq.timing.recheck_ms;
        if (seams.idle) {
            long again = seams.idle();
            if (again >= 0 && (wait < 0 || again < wait)) wait = again;
        }
        long left = kq_deadline_left();
        if (left >= 0 && (wait < 0 || left < wait)) wait = left;
        // Set after the flush: a test that sees the editor waiting reads a screen it is done
        // with.
        kq.editor_waiting = 1;
        trap_set_waiting(1);
        if (!kq_read_direct(wait)) event_wait(kq.put, seen, wait);
        trap_set_waiting(0);
    }
    kq.editor_waiting = 0;
    kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms);
}

// Slot head has been read: the next key of its run takes its place, or the slot is free.
void kq_advance() {
    key_event &slot = kq.slots[kq.head];
    if (kq.run_left[kq.head] > 0) {
        slot.key = kq.run_words[kq.run_first];
        kq.run_first = (kq.run_first + 1) % KEY_RUN_RING;
        --kq.run_count;
        --kq.run_left[kq.head];
        return;
    }
    slot.key = 0;
    if (kq.pending > 0) --kq.pending;
    ++kq.head;
}

// Reads slot head until it holds a key. With no keyboard thread left an empty ring can never
// fill again, and the reader is told the keyboard is gone.
void kq_read_head(key_event *out) {
    for (;;) {
        key_event &slot = kq.slots[kq.head];
        out->key = slot.key;
        out->shift = slot.shift;
        out->time = slot.time;
        if (out->key != 0) break;
        if (!kq.thread_running && kq.pending == 0) {
            out->key = KBD_EVENT_GONE;
            out->shift = 0;
            return;
        }
        if (kq_deadline_left() == 0) {
            out->shift = 0;
            out->time = kq.last_key_time;  // not fresh, and the basis stays
            return;
        }
        if (trap_pending()) {
            // A signal came between the reader's look and its wait: taken before any key.
            out->key = KBD_EVENT_TRAP;
            out->shift = 0;
            out->time = kq.last_key_time;
            return;
        }
        kq_wait_for_key();
        if (!kq.put && kq.slots[kq.head].key == 0) {
            // No keyboard thread was ever started (a test fills the ring itself): nothing
            // wakes this reader, so it looks again a moment later.
            kq_unlock(kq.queue_mutex);
            sys_sleep(1);
            kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms);
        }
    }
    kq.numlock_shown = out->shift & KBD_NUMLOCK;
    if (out->key == KBD_MOUSE) kq.cur_mouse = kq.mouse[kq.head];
    kq_advance();
    if (kq.taken) event_post(kq.taken);
}

// Far behind, the keyboard pauses so the editor can catch up; the pause ends as soon as the
// editor has taken every queued key, so a long paste is never left standing still.
void kq_slow_down() {
    kq_wait_editor([] { return kq.pending == 0; }, kq.timing.slow_ms);
}

// Takes slot head when it holds a pasted character; queue_mutex is held.
int kq_take_pasted_locked(key_event *out) {
    if (kq.pending == 0) return 0;
    if (kq.head >= kq.timing.capacity) kq.head = 0;
    key_event &slot = kq.slots[kq.head];
    uint8_t chr = slot.key & 0xFF;
    if (slot.key == 0 || key_is_special(slot.key) || chr == 0 || chr == 0xFF ||
        slot.time > kq.last_key_time)
        return 0;
    *out = slot;
    out->fresh = 0;
    kq.numlock_shown = out->shift & KBD_NUMLOCK;
    kq_advance();
    kq.last_key_time = out->time;
    return 1;
}

}  // namespace

key_queue_state &key_queue() {
    return kq;
}

void key_queue_reset() {
    stop_keyboard();
    ++kq_generation;
    if (!kq.thread_running) {
        for (mutex_sem *sem : {kq.queue_mutex, kq.kbd_owner_mutex}) {
            if (sem) sem_destroy(sem);
        }
        for (event_sem *ev : {kq.taken, kq.put, kq.nudge}) {
            if (ev) event_destroy(ev);
        }
    }
    kq_clear();
}

void key_queue_put(const key_event &ev) {
    key_queue_put_mouse(ev, kbd_mouse_info{});
}

void key_queue_put_mouse(const key_event &ev, const kbd_mouse_info &m) {
    if (!kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms)) return;
    if (kq.pending >= kq.timing.capacity) {
        // Only reachable by a caller that ignores kq_wait_for_room: never overwrite.
        kq_unlock(kq.queue_mutex);
        return;
    }
    if (kq.tail >= kq.timing.capacity) kq.tail = 0;
    kq.slots[kq.tail] = ev;
    kq.slots[kq.tail].fresh = 0;
    kq.mouse[kq.tail] = m;
    ++kq.pending;
    ++kq.tail;
    // Pasted keys (the time of the key before) come from the terminal's own buffer, not from a
    // typist far ahead: they only wait for room, so a long paste crosses in few hand-overs.
    bool pasted = ev.time == kq.last_put_time && kq.pending > 1;
    kq.last_put_time = ev.time;
    bool slow = kq.pending > kq.timing.slow_threshold && !pasted;
    kq_unlock(kq.queue_mutex);
    if (kq.put) event_post_here(kq.put);
    if (slow) kq_slow_down();
}

int key_queue_put_run(const key_event &first, const uint16_t *words, int n) {
    if (n <= 0 || n > KEY_RUN_MAX) return 0;
    if (!kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms)) return 0;
    if (!kq.run_words) kq.run_words = new (std::nothrow) uint16_t[KEY_RUN_RING];
    if (!kq.run_words || kq.pending >= kq.timing.capacity || kq.run_count > KEY_RUN_RING - n) {
        kq_unlock(kq.queue_mutex);
        return 0;
    }
    if (kq.tail >= kq.timing.capacity) kq.tail = 0;
    int at = (kq.run_first + kq.run_count) % KEY_RUN_RING;
    for (int i = 0; i < n; ++i) kq.run_words[(at + i) % KEY_RUN_RING] = words[i];
    kq.run_count += n;
    kq.slots[kq.tail] = first;
    kq.slots[kq.tail].fresh = 0;
    kq.run_left[kq.tail] = static_cast<uint16_t>(n);
    ++kq.pending;
    ++kq.tail;
    kq.last_put_time = first.time;
    kq_unlock(kq.queue_mutex);
    if (kq.put) event_post_here(kq.put);
    return 1;
}

void key_queue_take(key_event *out) {
    kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms);
    if (kq.head >= kq.timing.capacity) kq.head = 0;
    if (kq.pending == 0) kq_wait_for_key();
    kq_read_head(out);
    // Events that are not keystrokes carry no time of the user's: they leave the basis alone.
    if (key_is_special(out->key)) {
        out->fresh = 0;
    } else {
        out->fresh = out->time > kq.last_key_time ? 1 : 0;
        kq.last_key_time = out->time;
    }
    kq_unlock(kq.queue_mutex);
    if (kq.long_wait.exchange(0)) con_beep();
}

int start_keyboard() {
    kq.queue_mutex = sem_create();
    if (!kq.queue_mutex) return 0;
    kq.kbd_owner_mutex = sem_create();
    if (!kq.kbd_owner_mutex) return 0;
    kq.taken = event_create();
    if (!kq.taken) return 0;
    kq.put = event_create();
    if (!kq.put) return 0;
    kq.nudge = event_create();
    if (!kq.nudge) return 0;
    kq.tty_released_at = sys_millis() - static_cast<uint32_t>(kq.timing.direct_grace_ms);
    kq.thread_running = 1;
    kq.stop = 0;
    kq.thread = thread_start_joinable(kq_thread, KBD_STACK_BYTES);
    if (!kq.thread) {
        kq.thread_running = 0;
        return 0;
    }
    while (!kq.kbd_ready) sys_sleep(kq.timing.ready_poll_ms);
    return 1;
}

void stop_keyboard() {
    if (!kq.thread) return;
    kq.stop = 1;
    // Wherever it waits: in the terminal read (the wake-up), for room or a run (`taken`), for
    // the keyboard back from a child or for queue_mutex (both look at `stop` between tries).
    kbd_post_event(KBD_EVENT_WAKE);
    if (kq.taken) event_post(kq.taken);
    if (kq.nudge) event_post(kq.nudge);
    thread_join(kq.thread);
    kq.thread = nullptr;
    kq.thread_running = 0;
}

uint16_t key_take_now() {
    if (kq.pending == 0 || !kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms)) return 0;
    uint16_t key = 0;
    if (kq.head >= kq.timing.capacity) kq.head = 0;
    const key_event &slot = kq.slots[kq.head];
    if (kq.pending > 0 && slot.key != 0 && !key_is_special(slot.key) && slot.key != KBD_MOUSE) {
        key = slot.key;
        kq.last_key_time = slot.time;
        kq.numlock_shown = slot.shift & KBD_NUMLOCK;
        kq_advance();
    }
    kq_unlock(kq.queue_mutex);
    if (key && kq.taken) event_post(kq.taken);
    return key;
}

uint16_t get_key_within(long ms) {
    // The hook is left out: on its way out the program answers no help or message keys.
    key_hook_fn hook = kq.key_hook;
    kq.key_hook = nullptr;
    kq_deadline = sys_millis() + static_cast<uint32_t>(ms < 0 ? 0 : ms);
    kq_deadline_set = 1;
    uint16_t key = get_key();
    kq_deadline_set = 0;
    kq.key_hook = hook;
    return key;
}

void key_set_seams(const key_seams &s) {
    seams = s;
}

int key_macro_playing() {
    return seams.macro_playing && seams.macro_playing();
}

key_event &get_key_event() {
    for (;;) {
        kq.cur_key.key = 0;
        kq.cur_key.shift = 0;
        // A signal that came while the editor was busy goes before every queued key (and
        // before a macro's).
        if (trap_pending() && seams.special_event) {
            trap_taken();
            if (seams.special_event(KBD_EVENT_TRAP)) return kq.cur_key;
            continue;
        }
        if (seams.macro_playing && seams.macro_playing()) {
            seams.macro_next(&kq.cur_key);
            return kq.cur_key;
        }
        key_queue_take(&kq.cur_key);
        if (kq.cur_key.key == KBD_EVENT_TRAP) trap_taken();
        if (key_is_special(kq.cur_key.key)) {
            // Handled here; only a trap path that is waiting for its key sees it end (as key 0).
            if (seams.special_event && seams.special_event(kq.cur_key.key)) {
                kq.cur_key.key = 0;
                return kq.cur_key;
            }
            continue;
        }
        if (kq.key_hook && kq.key_hook(kq.cur_key.key) == 0) continue;
        if (seams.macro_recording && seams.macro_recording() && kq.cur_key.key != 0 &&
            kq.cur_key.key != KBD_MOUSE)
            seams.macro_record(&kq.cur_key);
        return kq.cur_key;
    }
}

const kbd_mouse_info &key_mouse() {
    return kq.cur_mouse;
}

int key_is_mouse_motion(uint16_t key) {
    return key == KBD_MOUSE && kq.cur_mouse.kind != MOUSE_PRESS;
}

int key_waiting() {
    return kq.pending > 0 || kbd_more_coming() || key_macro_playing();
}

size_t key_take_pasted_text(std::string *text, size_t max) {
    if (key_macro_playing()) return 0;
    // Taken a batch at a time under one lock; the key hook and the macro recorder then see each
    // key in turn, as get_key_event shows them keys it has taken. A dialog that a hook might
    // open on a pasted key answers typed keys only, so it misses none of the batch.
    static key_event batch[KEY_RUN_MAX];  // the editor thread's
    size_t taken = 0;
    while (text->size() < max) {
        size_t want = std::min(max - text->size(), static_cast<size_t>(KEY_RUN_MAX));
        size_t n = 0;
        kq_lock(kq.queue_mutex, kq.timing.queue_wait_ms);
        while (n < want && kq_take_pasted_locked(&batch[n])) ++n;
        kq_unlock(kq.queue_mutex);
        if (n == 0) break;
        if (kq.taken) event_post(kq.taken);
        int recording = seams.macro_recording && seams.macro_recording();
        for (size_t i = 0; i < n; ++i) {
            kq.cur_key = batch[i];
            if (kq.key_hook && kq.key_hook(kq.cur_key.key) == 0) continue;
            if (recording) seams.macro_record(&kq.cur_key);
            text->push_back(static_cast<char>(kq.cur_key.key & 0xFF));
            ++taken;
        }
    }
    return taken;
}

uint16_t get_key() {
    for (;;) {
        uint16_t key = get_key_event().key;
        if (!kq.key_hook || kq.key_hook(key) != 0) return key;
    }
}

uint16_t get_typed_key() {
    for (;;) {
        uint16_t key = get_key();
        if (key == 0 || kq.cur_key.fresh) return key;
    }
}

int set_numlock(int on) {
    int was = 0;
    if (!kbd_set_numlock(on, &was)) return 0;
    if (kq.numlock_first_pending) {
        kq.numlock_at_start = was ? KBD_NUMLOCK : 0;
        kq.numlock_first_pending = 0;
    }
    kq.numlock_shown = on ? KBD_NUMLOCK : 0;
    return 1;
}

void kbd_owner_take() {
    if (!kq.kbd_owner_mutex) return;
    kq.owner_wanted = 1;
    kbd_post_event(KBD_EVENT_WAKE);
    if (kq.nudge) event_post(kq.nudge);  // a thread waiting for the terminal looks again
    // A keyboard thread that has ended holds nothing; a running one lets go before its next read.
    while (sem_request(kq.kbd_owner_mutex, kq.timing.handover_ms) != SEM_OK)
        if (!kq.thread_running) break;
}

void kbd_owner_give() {
    if (!kq.kbd_owner_mutex) return;
    sem_release(kq.kbd_owner_mutex);
    kq.owner_wanted = 0;
}

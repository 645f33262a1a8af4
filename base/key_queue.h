// The keyboard thread and the key queue: keystrokes read on a thread of their own and handed to
// the editor thread through a 1024-slot ring (a slot holds one key, or a pasted run of keys
// whose rest waits in the run ring), the key hook that sees every key first, the
// editor's ways of reading keys (get_key_event, get_key) and the NumLock control.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/keyboard.h"

struct mutex_sem;
struct event_sem;
struct sys_thread;
struct text_window;

// One keystroke, 10 bytes: key word (scan code x 256 + character code), shift state, time stamp
// in milliseconds, and the fresh flag (1 when its time is later than the previous event's).
#pragma pack(push, 2)
struct key_event {
    uint16_t key;
    uint16_t shift;
    uint32_t time;
    uint16_t fresh;
};
#pragma pack(pop)
static_assert(sizeof(key_event) == 10, "key_event is a 10-byte record");

// Answers 0 to consume the key (the reader goes on to the next one), anything else to let it by.
using key_hook_fn = uint16_t (*)(uint16_t key);

// What the layers above do inside get_key_event, installed at start-up: the events that are not
// keystrokes (resize, trap, hang-up; special_event answers 1 when the event ends a wait of the
// trap path) and macro playback and recording. A null member: nothing to do.
struct key_seams {
    int (*special_event)(uint16_t key) = nullptr;
    int (*macro_playing)() = nullptr;
    int (*macro_recording)() = nullptr;
    void (*macro_next)(key_event *out) = nullptr;
    void (*macro_record)(const key_event *ev) = nullptr;
    // Called on the editor thread each time it is about to wait for a key: work that suits a
    // pause (writing journals) is done, and the answer is the milliseconds until it wants to be
    // called again, or -1 for no limit.
    long (*idle)() = nullptr;
};
void key_set_seams(const key_seams &seams);

constexpr int KEY_QUEUE_SLOTS = 1024;
// Keys of pasted runs held beyond their slots' first keys: a paste crosses to the editor in runs
// of up to KEY_RUN_MAX keys per hand-over instead of one key per slot.
constexpr int KEY_RUN_RING = 65536;
constexpr int KEY_RUN_MAX = 4096;

// Sizes and waits of the queue and the keyboard thread; tests shrink them.
struct key_queue_timing {
    int capacity = KEY_QUEUE_SLOTS;  // slots in use, at most KEY_QUEUE_SLOTS
    int slow_threshold = 512;        // above this many pending events the thread slows down
    long slow_ms = 700;              // its pause per key then
    long queue_wait_ms = 500;        // time-out on queue_mutex
    long ready_poll_ms = 1;          // start_keyboard's look at kbd_ready: the thread is up
                                     // within a millisecond, a longer poll only delays the
                                     // first screen
    long handover_ms = 100;          // the keyboard hand-over's pause and time-out
    long recheck_ms = 1000;          // longest wait for a key before the ring is looked at
                                     // again; every put ends the wait at once
    // Reading the terminal on the editor thread while it waits with nothing queued (no hand-over
    // between threads on the way from a key to its echo).
    int direct = 1;
    long direct_grace_ms = 10;  // after the editor took a key itself, how long the keyboard
                                // thread leaves the terminal to it before reading on (keys
                                // typed during a long command, Ctrl-C)
};

// Who reads the terminal (key_queue_state::tty_reader): nobody, the keyboard thread, or the
// editor thread while it waits for a key with the ring empty.
enum : int { KQ_TTY_FREE, KQ_TTY_THREAD, KQ_TTY_EDITOR };

struct key_queue_state {
    key_event slots[KEY_QUEUE_SLOTS];    // the ring; a slot whose key is 0 is empty
    uint16_t run_left[KEY_QUEUE_SLOTS];  // keys of the slot's run still in run_words after
                                         // slots[i].key (0: a slot of one key)
    uint16_t *run_words;                 // the run ring's key words; made at the first run
    int run_first;                       // index of the oldest word in run_words
    std::atomic<int> run_count;          // words in run_words; read without the lock by the
                                         // keyboard thread while it waits for room
    uint16_t head;                       // next slot to take
    uint16_t tail;                       // next slot to fill
    std::atomic<uint16_t> pending;       // put and not yet taken; read without the lock by the
                                         // keyboard thread while it waits for room
    mutex_sem *queue_mutex;              // guards slots, head, tail, pending
    mutex_sem *kbd_owner_mutex;          // the keyboard between that thread and a child shell
    std::atomic<int> owner_wanted;       // a child program is to have the keyboard
    event_sem *taken;                    // posted by the editor when it has taken a key: the
                                         // keyboard thread's waits for room end on it at once
    event_sem *put;                      // posted by every put: wakes the editor waiting for a key
    std::atomic<int> kbd_ready;          // the keyboard thread runs
    std::atomic<int> thread_running;     // the keyboard thread has not ended
    sys_thread *thread;                  // the keyboard thread, joined by stop_keyboard
    std::atomic<int> stop;               // the keyboard thread is to end
    std::atomic<int> long_wait;          // the keyboard thread waited long for queue_mutex: the
                                         // editor rings the bell for it (the bell is the
                                         // console's, and the console is the editor thread's)
    std::atomic<int> editor_waiting;     // the editor thread waits for a key (on `put`)
    uint32_t last_key_time;              // time of the event taken last
    uint32_t last_put_time;              // time of the event put last (keyboard thread)
    key_event cur_key;                   // the event most recently handed to the editor thread
    uint16_t numlock_shown;              // 0x20 while NumLock is on
    uint16_t numlock_at_start;           // NumLock bit before the first change of the run
    int numlock_first_pending;           // 1 until numlock_at_start has been recorded
    key_hook_fn key_hook;                // sees every key first; null when none
    key_queue_timing timing;

    // The mouse: the report of each ring slot holding KBD_MOUSE, and of the one taken last.
    kbd_mouse_info mouse[KEY_QUEUE_SLOTS];
    kbd_mouse_info cur_mouse;

    // The terminal between the two threads: whoever holds tty_reader alone reads keys and
    // queues them. The editor takes it when it waits with the ring empty and gives it back with
    // every key it read; the thread takes it when the editor has left it for direct_grace_ms.
    std::atomic<int> tty_reader;
    std::atomic<int> tty_wanted;            // the editor asks the thread to let go of it
    std::atomic<uint32_t> tty_released_at;  // when the editor gave it back last
    event_sem *nudge;                       // wakes the thread waiting for the terminal
    uint32_t direct_keys;                   // keys and events the editor thread read itself
};

key_queue_state &key_queue();
// Back to the start values. A keyboard thread that still runs is waited for (a test ends its
// script first); its semaphores are destroyed once it has ended.
void key_queue_reset();

// Creates the semaphores, starts the keyboard thread and waits until it runs: 1, or 0.
int start_keyboard();
// Tells the keyboard thread to stop, wakes it wherever it waits, and waits until it has ended.
// Every way out of the program calls it before anything the thread uses is destroyed.
void stop_keyboard();
// The next key word within `ms` milliseconds, or 0 when none came (or the keyboard is gone).
// The trap window's wait: a program that is ending never waits for a key without limit.
uint16_t get_key_within(long ms);
// The editor thread's one way of getting a keystroke: macro playback, the queue, the key hook
// and the macro recorder. Resize, trap and hang-up events are handled inside and never answered.
key_event &get_key_event();
// 1 while a macro feeds the keys: drawing can wait until a key has to be waited for.
int key_macro_playing();
// 1 when the next key is already there or on its way (queued, decoded and not yet queued, in an
// open paste, or played by a macro): the screen can be brought up to date after it instead.
int key_waiting();
// Takes the events already queued and pasted (characters that are not fresh), never waiting,
// and appends their characters to *text until it holds `max`: answers how many were appended.
// The key hook and the macro recorder see each key as get_key_event would show it to them.
// Nothing is taken while a macro plays. Lets a paste be taken as one text.
size_t key_take_pasted_text(std::string *text, size_t max);
// Takes the next queued keystroke without waiting (a busy command looking for the key that
// stops it): its key word, or 0 when none is queued or the next is an event that is not a
// keystroke (left for get_key_event). Neither the key hook nor the macro recorder sees it.
uint16_t key_take_now();
// The next key word that the key hook lets through.
uint16_t get_key();
// The next key word that the key hook lets through and that was typed: keys that arrive with
// the time of the key before them (pasted text) are passed over. Message boxes, questions,
// menus, lists and the chart answer only keys the user pressed. Key 0 (the trap path's end of
// a wait) always comes through.
uint16_t get_typed_key();
// NumLock on or off: 1, or 0 on failure. The first call records numlock_at_start.
int set_numlock(int on);
// Shell hand-over: the child command processor owns the keyboard between these two. Take stops
// the keyboard thread before its next read (waking it from a blocked one) and answers once it
// has let go, whichever command started the child; keys typed meanwhile stay unread for the
// thread to read after give.
void kbd_owner_take();
void kbd_owner_give();

// The two ends of the ring, used by the keyboard thread and the take path; tests call them.
void key_queue_put(const key_event &ev);
// Takes the next event into `out` (with its fresh flag), waiting for one when the ring is empty.
void key_queue_take(key_event *out);
// Puts a KBD_MOUSE event with its report.
void key_queue_put_mouse(const key_event &ev, const kbd_mouse_info &m);
// The report of the KBD_MOUSE event taken last (valid while cur_key is that event). Mouse
// events pass the key hook like keys, but are never recorded into a macro.
const kbd_mouse_info &key_mouse();
// 1 for a mouse event other than a button press: a "press any key" wait passes over it (the
// release of the very click that opened the wait comes after it).
int key_is_mouse_motion(uint16_t key);
// Puts `first` and the `n` key words after it as one pasted run: one slot, every key with the
// first one's shift state and time. Answers 0 (nothing put) when slot or run ring lacks room.
int key_queue_put_run(const key_event &first, const uint16_t *words, int n);

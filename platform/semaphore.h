// Mutex semaphores with an owner thread and time-outs, threads, sleeping and the clock.
// A release by a thread that does not own the semaphore fails without effect.
#pragma once
#include <cstdint>

struct mutex_sem;

enum : int {
    SEM_OK = 0,
    SEM_TIMEOUT = 640,    // the wait ran out
    SEM_NOT_OWNER = 288,  // released by a thread that does not own it
    SEM_NO_MEMORY = 8,
};
constexpr long SEM_WAIT_FOREVER = -1;

// Creates an unowned semaphore; null when it cannot.
mutex_sem *sem_create();
void sem_destroy(mutex_sem *sem);
// Takes the semaphore, waiting at most `timeout_ms` (SEM_WAIT_FOREVER: no limit). A thread that
// already owns it takes it again (a request count). Answers SEM_OK or SEM_TIMEOUT.
int sem_request(mutex_sem *sem, long timeout_ms);
// Gives it back once; answers SEM_NOT_OWNER when the caller does not own it.
int sem_release(mutex_sem *sem);

// Event semaphores: a count that every post raises. A thread that read the count and found
// nothing to do waits for the next post after that reading, so no post between the look and the
// wait is lost.
struct event_sem;
event_sem *event_create();
void event_destroy(event_sem *ev);
uint32_t event_count(event_sem *ev);
void event_post(event_sem *ev);
// Posts, and has a thread asleep in event_wait start on the processor the poster runs on: a
// thread woken onto an idle processor takes tens of microseconds longer to run (on a virtual
// machine most of all) than one queued behind its waker, which is about to sleep. The waiter is
// held to that processor only until it runs; event_wait then gives it back the processors it
// had. Where that cannot be done, a plain post.
void event_post_here(event_sem *ev);
// Waits until the count differs from `seen`, at most `timeout_ms`: SEM_OK or SEM_TIMEOUT.
int event_wait(event_sem *ev, uint32_t seen, long timeout_ms);

// Starts `fn` on a new thread with the given stack size. Answers 1, or 0 when it cannot. The
// thread blocks the asynchronous signals so that they reach the editor thread.
int thread_start(void (*fn)(), unsigned stack_bytes);
// The same, for a thread that is waited for before the program ends: null when it cannot start.
// thread_join waits until fn has returned (the caller has told it to stop by the means fn
// watches) and releases the handle; a null handle is nothing to wait for.
struct sys_thread;
sys_thread *thread_start_joinable(void (*fn)(), unsigned stack_bytes);
void thread_join(sys_thread *t);

void sys_sleep(long ms);
// Milliseconds from an arbitrary start, monotonic.
uint32_t sys_millis();

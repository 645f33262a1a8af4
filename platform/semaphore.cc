// Mutex semaphores with an owner thread, a request count and time-outs; event semaphores, whose
// post can wake the waiter on the poster's processor; the thread start with a chosen stack size
// and the asynchronous signals blocked; sleeping and the monotonic clock.
// Holds no process-wide state: every semaphore is its own object.
#include "platform/semaphore.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

struct mutex_sem {
    std::mutex lock;               // guards the fields below
    std::condition_variable free;  // signalled when the count drops to 0
    std::thread::id owner;         // valid while count > 0
    long count = 0;                // requests the owner has not given back yet
};

mutex_sem *sem_create() {
    return new (std::nothrow) mutex_sem;
}

void sem_destroy(mutex_sem *sem) {
    delete sem;
}

int sem_request(mutex_sem *sem, long timeout_ms) {
    std::unique_lock<std::mutex> hold(sem->lock);
    std::thread::id self = std::this_thread::get_id();
    if (sem->count > 0 && sem->owner == self) {
        ++sem->count;
        return SEM_OK;
    }
    auto unowned = [sem] { return sem->count == 0; };
    if (timeout_ms < 0) {
        sem->free.wait(hold, unowned);
    } else if (!sem->free.wait_for(hold, std::chrono::milliseconds(timeout_ms), unowned)) {
        return SEM_TIMEOUT;
    }
    sem->owner = self;
    sem->count = 1;
    return SEM_OK;
}

int sem_release(mutex_sem *sem) {
    std::lock_guard<std::mutex> hold(sem->lock);
    if (sem->count == 0 || sem->owner != std::this_thread::get_id()) return SEM_NOT_OWNER;
    if (--sem->count == 0) sem->free.notify_one();
    return SEM_OK;
}

struct event_sem {
    std::mutex lock;
    std::condition_variable posted;
    uint32_t count = 0;
    int waiters = 0;        // threads in event_wait
    pid_t waiter = 0;       // the one of them while it is alone, else 0
    cpu_set_t waiter_cpus;  // its processors: the ones event_wait gives back after a hold
    pid_t held = 0;         // the waiter event_post_here held to one processor, 0: none
};

namespace {

pid_t this_thread_id() {
    static thread_local pid_t id = static_cast<pid_t>(syscall(SYS_gettid));
    return id;
}

}  // namespace

event_sem *event_create() {
    return new (std::nothrow) event_sem;
}

void event_destroy(event_sem *ev) {
    delete ev;
}

uint32_t event_count(event_sem *ev) {
    std::lock_guard<std::mutex> hold(ev->lock);
    return ev->count;
}

void event_post(event_sem *ev) {
    {
        std::lock_guard<std::mutex> hold(ev->lock);
        ++ev->count;
    }
    ev->posted.notify_all();
}

void event_post_here(event_sem *ev) {
    {
        std::lock_guard<std::mutex> hold(ev->lock);
        ++ev->count;
        int cpu = sched_getcpu();
        if (ev->waiter != 0 && ev->held == 0 && cpu >= 0 && cpu < CPU_SETSIZE &&
            CPU_ISSET(cpu, &ev->waiter_cpus)) {
            cpu_set_t here;
            CPU_ZERO(&here);
            CPU_SET(cpu, &here);
            if (sched_setaffinity(ev->waiter, sizeof here, &here) == 0) ev->held = ev->waiter;
        }
    }
    ev->posted.notify_all();
}

int event_wait(event_sem *ev, uint32_t seen, long timeout_ms) {
    std::unique_lock<std::mutex> hold(ev->lock);
    auto moved = [ev, seen] { return ev->count != seen; };
    pid_t self = this_thread_id();
    // A lone waiter notes its processors before it sleeps, so that the post need not ask.
    ev->waiter =
        ++ev->waiters == 1 && sched_getaffinity(0, sizeof ev->waiter_cpus, &ev->waiter_cpus) == 0
            ? self
            : 0;
    bool posted = true;
    if (timeout_ms < 0)
        ev->posted.wait(hold, moved);
    else
        posted = ev->posted.wait_for(hold, std::chrono::milliseconds(timeout_ms), moved);
    --ev->waiters;
    ev->waiter = 0;  // another waiter left alone is not known here: it is not held
    if (ev->held == self) {
        ev->held = 0;
        sched_setaffinity(0, sizeof ev->waiter_cpus, &ev->waiter_cpus);
    }
    return posted ? SEM_OK : SEM_TIMEOUT;
}

namespace {

struct thread_start_args {
    void (*fn)();
};

void *thread_trampoline(void *arg) {
    auto *args = static_cast<thread_start_args *>(arg);
    void (*fn)() = args->fn;
    delete args;
    fn();
    return nullptr;
}

// The sanitizers put red zones around every frame; the same code then needs a larger stack.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr unsigned THREAD_STACK_FACTOR = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr unsigned THREAD_STACK_FACTOR = 8;
#else
constexpr unsigned THREAD_STACK_FACTOR = 1;
#endif
#else
constexpr unsigned THREAD_STACK_FACTOR = 1;
#endif

// The signals the editor thread handles; a helper thread must never be the one that gets them.
void thread_async_signals(sigset_t *set) {
    sigemptyset(set);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP})
        sigaddset(set, sig);
}

// Starts fn on a new thread, detached or joinable; answers 1 and the thread's id, or 0.
int thread_create(void (*fn)(), unsigned stack_bytes, int detached, pthread_t *id) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return 0;
    pthread_attr_setdetachstate(&attr,
                                detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    // A size the system refuses (below its minimum) leaves the default stack in place.
    pthread_attr_setstacksize(&attr, static_cast<size_t>(stack_bytes) * THREAD_STACK_FACTOR);
    auto *args = new (std::nothrow) thread_start_args{fn};
    int ok = 0;
    if (args) {
        // The new thread inherits the mask in force while it is created.
        sigset_t blocked, previous;
        thread_async_signals(&blocked);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        ok = pthread_create(id, &attr, thread_trampoline, args) == 0;
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (!ok) delete args;
    }
    pthread_attr_destroy(&attr);
    return ok;
}

}  // namespace

struct sys_thread {
    pthread_t id;
};

int thread_start(void (*fn)(), unsigned stack_bytes) {
    pthread_t id;
    return thread_create(fn, stack_bytes, 1, &id);
}

sys_thread *thread_start_joinable(void (*fn)(), unsigned stack_bytes) {
    auto *t = new (std::nothrow) sys_thread;
    if (!t) return nullptr;
    if (!thread_create(fn, stack_bytes, 0, &t->id)) {
        delete t;
        return nullptr;
    }
    return t;
}

void thread_join(sys_thread *t) {
    if (!t) return;
    pthread_join(t->id, nullptr);
    delete t;
}

void sys_sleep(long ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t sys_millis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

// Mutex semaphores: the owner and its request count, releases by other threads, time-outs and
// the hand-off between threads; the thread start and its blocked signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/semaphore.h"

namespace {

struct sem_holder {
    mutex_sem *sem = sem_create();
    ~sem_holder() { sem_destroy(sem); }
};

int on_other_thread(int (*op)(mutex_sem *, long), mutex_sem *sem, long arg) {
    int rc = -1;
    std::thread t([&] { rc = op(sem, arg); });
    t.join();
    return rc;
}

int request(mutex_sem *sem, long ms) {
    return sem_request(sem, ms);
}
int release(mutex_sem *sem, long) {
    return sem_release(sem);
}

TEST(Semaphore, OwnerTakesItAgainAndGivesItBackAsOftenAsTaken) {
    sem_holder h;
    ASSERT_NE(h.sem, nullptr);
    EXPECT_EQ(sem_release(h.sem), SEM_NOT_OWNER);  // nobody owns it yet
    EXPECT_EQ(sem_request(h.sem, SEM_WAIT_FOREVER), SEM_OK);
    EXPECT_EQ(sem_request(h.sem, 0), SEM_OK);
    EXPECT_EQ(sem_release(h.sem), SEM_OK);
    EXPECT_EQ(on_other_thread(request, h.sem, 10), SEM_TIMEOUT);  // still held once
    EXPECT_EQ(sem_release(h.sem), SEM_OK);
    EXPECT_EQ(sem_release(h.sem), SEM_NOT_OWNER);
    EXPECT_EQ(on_other_thread(request, h.sem, 0), SEM_OK);
}

TEST(Semaphore, ReleaseByAnotherThreadFailsWithoutEffect) {
    sem_holder h;
    ASSERT_EQ(sem_request(h.sem, SEM_WAIT_FOREVER), SEM_OK);
    EXPECT_EQ(on_other_thread(release, h.sem, 0), SEM_NOT_OWNER);
    EXPECT_EQ(on_other_thread(request, h.sem, 10), SEM_TIMEOUT);
    EXPECT_EQ(sem_release(h.sem), SEM_OK);
}

TEST(Semaphore, WaiterGetsItWhenTheOwnerGivesItBack) {
    sem_holder h;
    std::atomic<int> held{0}, released{0};
    std::thread owner([&] {
        sem_request(h.sem, SEM_WAIT_FOREVER);
        held = 1;
        sys_sleep(20);
        released = 1;
        sem_release(h.sem);
    });
    while (!held) sys_sleep(1);
    EXPECT_EQ(sem_request(h.sem, SEM_WAIT_FOREVER), SEM_OK);
    EXPECT_EQ(released.load(), 1);  // not before the owner let go
    EXPECT_EQ(sem_release(h.sem), SEM_OK);
    owner.join();
}

std::atomic<int> started_runs{0};
std::atomic<int> blocked_mask{-1};

void probe_thread() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    int all = 1;
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP})
        all &= sigismember(&mask, sig) == 1;
    blocked_mask = all;
    ++started_runs;
}

TEST(Semaphore, ThreadStartsWithTheAsynchronousSignalsBlocked) {
    started_runs = 0;
    ASSERT_EQ(thread_start(probe_thread, 32768), 1);
    while (started_runs == 0) sys_sleep(1);
    EXPECT_EQ(blocked_mask.load(), 1);
    // The starting thread's own mask is untouched.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGWINCH), 0);
}

TEST(Semaphore, SleepAdvancesTheClockByAtLeastItsTime) {
    uint32_t a = sys_millis();
    sys_sleep(5);
    uint32_t b = sys_millis();
    EXPECT_GE(b - a, 5u);
}

}  // namespace

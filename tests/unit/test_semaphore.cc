// Mutex semaphores: the owner and its request count, releases by other threads, time-outs and
// the hand-off between threads; event posts that wake the waiter where the poster runs; the
// thread start and its blocked signals.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// The processors a thread may run on, in order.
std::vector<int> cpus_of(const cpu_set_t &set) {
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// Whether thread `tid` of this process sleeps (in a wait: it has nothing else to block on).
bool asleep(pid_t tid) {
    FILE *f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/stat").c_str(), "r");
    if (!f) return false;
    char line[512] = {};
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    const char *end = std::strrchr(line, ')');  // the name may hold blanks and brackets
    return n > 0 && end && end[1] == ' ' && end[2] == 'S';
}

// The waiter is woken on the poster's processor each time, though it fell asleep on another and
// the poster keeps its own processor busy, and once event_wait returns it has all of its own
// processors back. A waiter kept off that processor wakes on its own, with its mask as it was.
TEST(Semaphore, PostHereWakesTheWaiterOnThePostersProcessorAndGivesItsOwnBack) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> cpus = cpus_of(mine);
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: nowhere else to wake";
    int poster_cpu = cpus.back();
    cpu_set_t other, one;
    CPU_ZERO(&other);
    CPU_SET(cpus.front(), &other);
    CPU_ZERO(&one);
    CPU_SET(poster_cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) GTEST_SKIP() << "processors cannot be chosen";
    for (int may_run_there : {1, 0}) {
        cpu_set_t waiter_set = mine;
        if (!may_run_there) CPU_CLR(poster_cpu, &waiter_set);
        event_sem *ev = event_create();
        std::atomic<int> waiting{0}, rounds_done{0}, wrong_cpu{0}, mask_kept{1};
        std::atomic<pid_t> tid{0};
        std::thread waiter([&] {
            tid = static_cast<pid_t>(syscall(SYS_gettid));
            for (int round = 0; round < 10; ++round) {
                // It falls asleep on the other processor, where a plain wake would find it.
                sched_setaffinity(0, sizeof other, &other);
                sched_setaffinity(0, sizeof waiter_set, &waiter_set);
                uint32_t seen = event_count(ev);
                waiting = 1;
                EXPECT_EQ(event_wait(ev, seen, 5000), SEM_OK);
                int cpu = sched_getcpu();
                if ((cpu == poster_cpu) != (may_run_there == 1)) ++wrong_cpu;
                cpu_set_t now;
                sched_getaffinity(0, sizeof now, &now);
                if (!CPU_EQUAL(&now, &waiter_set)) mask_kept = 0;
                ++rounds_done;
            }
        });
        for (int round = 0; round < 10; ++round) {
            while (!waiting || !asleep(tid)) sys_sleep(1);
            waiting = 0;
            event_post_here(ev);
            while (rounds_done == round) {
                // busy: an idle processor here would draw any waiter
            }
        }
        waiter.join();
        event_destroy(ev);
        EXPECT_EQ(wrong_cpu.load(), 0) << "may run there: " << may_run_there;
        EXPECT_EQ(mask_kept.load(), 1) << "may run there: " << may_run_there;
    }
    sched_setaffinity(0, sizeof mine, &mine);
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

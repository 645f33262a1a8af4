// Signal handling for traps: handlers on an alternate stack for the editor thread, the jump point
// of the guard, and the record of what was caught. A signal that arrives while the editor waits
// for a key becomes a key-queue event; otherwise the handler jumps back to the guard.
#include "platform/trap.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"

namespace {

// Every signal whose default action ends the process ends the editor the orderly way instead
// (changes rescued, terminal given back, report printed); SIGPIPE alone is ignored, so a reader
// that went away only fails the write it was given.
constexpr int TRAP_SIGNALS[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGSYS,  SIGINT,
                                SIGQUIT, SIGTERM, SIGHUP,  SIGABRT,   SIGUSR1, SIGUSR2,
                                SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr int TRAP_SIGNAL_COUNT = sizeof(TRAP_SIGNALS) / sizeof(TRAP_SIGNALS[0]);
constexpr uint32_t EXC_ACCESS = 0xC0000005;  // the exception numbers the report shows
constexpr uint32_t EXC_SIGNAL = 0xC0010003;

struct trap_state {
    sigjmp_buf jump;
    volatile sig_atomic_t armed;    // the guard's jump point is valid
    volatile sig_atomic_t waiting;  // the editor thread is blocked waiting for a key
    volatile sig_atomic_t pending;  // a signal's trap waits for the key reader to take it
    int installed;
    pthread_t editor;
    struct sigaction previous[TRAP_SIGNAL_COUNT];
    struct sigaction previous_pipe;
    stack_t previous_stack;
    trap_record last;
    alignas(16) char alt_stack[65536];  // handlers run here, so a stack overflow is caught too
};

trap_state ts;

int trap_kind_of(int sig) {
    switch (sig) {
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGSYS:
            return TRAP_ACCESS;
        case SIGINT:
            return TRAP_BREAK;
        case SIGHUP:
            return TRAP_HANGUP;
        case SIGABRT:
            return TRAP_ABORT;
        default:
            return TRAP_KILL;
    }
}

uint64_t trap_fault_address(void *context) {
    auto *uc = static_cast<ucontext_t *>(context);
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uint64_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

int trap_on_editor() {
    return ts.armed && pthread_equal(pthread_self(), ts.editor);
}

void trap_on_access(int sig, void *context) {
    if (!trap_on_editor()) {
        // Not ours to handle (or a fault on the trap path itself): the default action ends the
        // process when the instruction faults again.
        signal(sig, SIG_DFL);
        return;
    }
    ts.last = trap_record{TRAP_ACCESS, sig, EXC_ACCESS, trap_fault_address(context)};
    ts.armed = 0;
    siglongjmp(ts.jump, -1);
}

// A signal from outside never jumps out of what the editor is doing at that moment: it may hold
// a lock (the allocator's, a semaphore's) that the rescue and the keyboard thread's end need.
// The key reader takes it at its next look, ahead of any queued key. Only a second signal that
// comes while the first still waits for that look (the editor stuck in long work) jumps.
void trap_on_signal(int sig, siginfo_t *info, void *context) {
    int kind = trap_kind_of(sig);
    if (kind == TRAP_ACCESS) return trap_on_access(sig, context);
    // abort() on the editor's own thread (a failed check, std::terminate) is a fault inside tov,
    // not a request from outside: the handler may not return, since abort() would then end the
    // process with nothing rescued.
    if (kind == TRAP_ABORT && info && info->si_code == SI_TKILL && info->si_pid == getpid() &&
        trap_on_editor() && ts.last.kind == TRAP_NONE) {
        ts.last = trap_record{kind, sig, EXC_SIGNAL, 0};
        ts.armed = 0;
        siglongjmp(ts.jump, -1);
    }
    if (ts.last.kind != TRAP_NONE) {
        // Already on the trap path: a hang-up still ends its wait for a key.
        if (kind == TRAP_HANGUP) kbd_post_event(KBD_EVENT_TRAP);
        if (ts.pending && !ts.waiting && trap_on_editor()) {
            ts.pending = 0;
            ts.armed = 0;
            siglongjmp(ts.jump, -1);
        }
        return;
    }
    ts.last = trap_record{kind, sig, EXC_SIGNAL, 0};
    if (ts.waiting || !trap_on_editor())
        kbd_post_event(KBD_EVENT_TRAP);  // wakes the reader through the queue
    else
        ts.pending = 1;  // the busy editor's next look for a key finds it first
}

void trap_alt_stack() {
    stack_t st{};
    st.ss_sp = ts.alt_stack;
    st.ss_size = sizeof(ts.alt_stack);
    sigaltstack(&st, &ts.previous_stack);
}

}  // namespace

int trap_install() {
    if (ts.installed) return 1;
    ts.editor = pthread_self();
    trap_alt_stack();
    struct sigaction sa {};
    sa.sa_sigaction = trap_on_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < TRAP_SIGNAL_COUNT; ++i) {
        if (sigaction(TRAP_SIGNALS[i], &sa, &ts.previous[i]) != 0) return 0;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &ts.previous_pipe);
    ts.installed = 1;
    return 1;
}

void trap_uninstall() {
    if (!ts.installed) return;
    for (int i = 0; i < TRAP_SIGNAL_COUNT; ++i)
        sigaction(TRAP_SIGNALS[i], &ts.previous[i], nullptr);
    sigaction(SIGPIPE, &ts.previous_pipe, nullptr);
    sigaltstack(&ts.previous_stack, nullptr);
    ts.installed = 0;
}

int trap_guard(int (*body)(void *), void *arg) {
    ts.editor = pthread_self();
    if (sigsetjmp(ts.jump, 1) != 0) {
        ts.armed = 0;
        return -1;
    }
    ts.armed = 1;
    int answer = body(arg);
    ts.armed = 0;
    return answer;
}

void trap_jump() {
    if (!ts.armed) return;
    ts.armed = 0;
    siglongjmp(ts.jump, -1);
}

void trap_set_waiting(int waiting) {
    ts.waiting = waiting;
}

int trap_pending() {
    return ts.pending;
}

void trap_taken() {
    ts.pending = 0;
}

const trap_record &trap_last() {
    return ts.last;
}

void trap_note(int kind) {
    int signo = kind == TRAP_KILL ? SIGTERM : kind == TRAP_BREAK ? SIGINT : 0;
    if (ts.last.kind == TRAP_NONE) ts.last = trap_record{kind, signo, EXC_SIGNAL, 0};
}

const char *trap_signal_name(int signo) {
    static char unnamed[24];
    const char *abbrev = sigabbrev_np(signo);
    if (!abbrev) {
        std::snprintf(unnamed, sizeof unnamed, "signal %d", signo);
        return unnamed;
    }
    static char named[16];
    std::snprintf(named, sizeof named, "SIG%s", abbrev);
    return named;
}

int trap_signal_status(int signo) {
    return 128 + (signo > 0 ? signo : SIGHUP);
}

void trap_reset() {
    trap_uninstall();
    ts.armed = 0;
    ts.waiting = 0;
    ts.pending = 0;
    ts.last = trap_record{};
}

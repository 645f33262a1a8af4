// The journal's writer thread: encodes the journals the editor thread snapshots and writes them
// (temporary file, fsync, rename), so that typing never waits for a disk. It owns nothing but
// the jobs handed to it; removing a journal waits for a write of that file in flight.
#include <algorithm>
#include <utility>

#include "files/journal_internal.h"
#include "platform/state_file.h"

namespace {

constexpr unsigned WRITER_STACK = 256u << 10;

journal_writer &w() {
    return jst.writer;
}

void hold() {
    sem_request(w().lock, SEM_WAIT_FOREVER);
}
void let_go() {
    sem_release(w().lock);
}

journal_done write_job(const journal_job &job) {
    std::string bytes = jtext_encode(job.head, &job.base, job.runs);
    journal_done d;
    d.name = job.name;
    d.err = pstate_write(job.name.c_str(), bytes.data(), bytes.size());
    d.bytes = d.err ? 0 : bytes.size();
    return d;
}

void writer_main() {
    for (;;) {
        hold();
        uint32_t seen = event_count(w().wake);
        if (w().jobs.empty()) {
            int stop = w().stop;
            let_go();
            if (stop) return;
            event_wait(w().wake, seen, SEM_WAIT_FOREVER);
            continue;
        }
        journal_job job = std::move(w().jobs.front());
        w().jobs.erase(w().jobs.begin());
        w().busy = job.name;
        let_go();
        journal_done d = write_job(job);
        hold();
        w().busy.clear();
        w().results.push_back(std::move(d));
        let_go();
        event_post(w().done);
    }
}

// The thread and its semaphores, made on the first job. 1 running.
int writer_up() {
    if (w().thread) return 1;
    if (!w().lock) w().lock = sem_create();
    if (!w().wake) w().wake = event_create();
    if (!w().done) w().done = event_create();
    if (w().lock && w().wake && w().done)
        w().thread = thread_start_joinable(writer_main, WRITER_STACK);
    return w().thread != nullptr;
}

}  // namespace

void journal_writer_submit(journal_job &&job) {
    if (!writer_up()) {
        // No thread to hand it to: written here, as late as ever but never lost.
        journal_done d = write_job(job);
        w().results.push_back(std::move(d));
        return;
    }
    hold();
    auto same = std::find_if(w().jobs.begin(), w().jobs.end(),
                             [&](const journal_job &j) { return j.name == job.name; });
    if (same != w().jobs.end())
        *same = std::move(job);
    else
        w().jobs.push_back(std::move(job));
    let_go();
    event_post(w().wake);
}

void journal_writer_cancel(const std::string &name) {
    if (!w().thread) return;
    hold();
    std::erase_if(w().jobs, [&](const journal_job &j) { return j.name == name; });
    while (w().busy == name) {
        uint32_t seen = event_count(w().done);
        let_go();
        event_wait(w().done, seen, SEM_WAIT_FOREVER);
        hold();
    }
    let_go();
}

void journal_writer_wait() {
    if (!w().thread) return;
    hold();
    while (!w().jobs.empty() || !w().busy.empty()) {
        uint32_t seen = event_count(w().done);
        let_go();
        event_wait(w().done, seen, SEM_WAIT_FOREVER);
        hold();
    }
    let_go();
}

std::vector<journal_done> journal_writer_results() {
    std::vector<journal_done> out;
    if (w().thread) hold();
    out.swap(w().results);
    if (w().thread) let_go();
    return out;
}

void journal_writer_stop() {
    if (w().thread) {
        hold();
        w().stop = 1;
        let_go();
        event_post(w().wake);
        thread_join(w().thread);
    }
    if (w().lock) sem_destroy(w().lock);
    if (w().wake) event_destroy(w().wake);
    if (w().done) event_destroy(w().done);
    w() = journal_writer{};
}

/*
 * Runs jobs on one worker thread and hands their results back to the thread that asks for them.
 * post() appends to queued_, workerLoop() runs each job and moves it to finished_, and
 * deliverFinished() calls its done. mutex_ guards both queues, busy_ and stopping_; enabled_ is
 * read and written without it, so post() and setEnabled() belong on the same thread.
 */
#include "engine/services/write_behind.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace eng {

WriteBehind* WriteBehind::getInstance() {
    static WriteBehind instance;
    return &instance;
}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();  // the queue is finished first: no write is cut short
}

void WriteBehind::post(Work work, Done done) {
    if (!enabled_) {
        const bool ok = work ? work() : true;
        if (done) done(ok);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back({std::move(work), std::move(done)});
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void WriteBehind::setEnabled(bool on) {
    // Without this wait the next post() would run inline while older jobs were still queued, and
    // an older write could land last.
    if (!on) finishAll();
    enabled_ = on;
}

void WriteBehind::workerLoop() {
#ifdef __linux__
    // On one core the frames come first: the worker runs in the time they leave.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty()) return;  // stopping, nothing left
        Job job = std::move(queued_.front());
        queued_.pop_front();
        // The job is now in neither queue; busy_ keeps finishAll() from taking the empty queue for
        // finished work.
        busy_ = true;
        lock.unlock();
        job.ok = job.work ? job.work() : true;
        lock.lock();
        busy_ = false;
        finished_.push_back(std::move(job));
        idle_.notify_all();
    }
}

void WriteBehind::deliverFinished() {
    std::deque<Job> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken out under the lock, called without it, so a done may call post() without
        // deadlocking.
        ready.swap(finished_);
    }
    for (Job& job : ready) {
        if (job.done) job.done(job.ok);
    }
}

void WriteBehind::finishAll() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queued_.empty() && !busy_; });
    }
    deliverFinished();
}

}  // namespace eng

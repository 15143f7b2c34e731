// Slow file work off the frame: encoding and the fsyncs of an atomic replace take tens of
// milliseconds, several frames' worth, so the window hands them to one worker thread.
//
// Jobs run one at a time in the order posted (a later write of a file lands after an earlier
// one); each job's `done` runs on the game's thread, from deliverFinished(), which the window
// calls every frame. Off (the default: headless runs and tests), a job and its `done` run at
// once inside post(), so traces stay exactly reproducible. The worker touches nothing of the
// game: a job works only on what it captured by value.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

class WriteBehind {
public:
    static WriteBehind* getInstance();
    ~WriteBehind();

    using Work = std::function<bool()>;      // on the worker: true on success
    using Done = std::function<void(bool)>;  // on the game's thread, with Work's result
    void post(Work work, Done done);

    // On: jobs go to the worker. Turning it off first waits for every job and delivers it.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // Runs the `done` of every finished job, in order. Game thread only.
    void deliverFinished();
    // Waits until every job posted so far has finished, then delivers them (going to the
    // background, quitting: nothing may be left half-way).
    void finishAll();

private:
    struct Job {
        Work work;
        Done done;
        bool ok = false;
    };
    void workerLoop();

    bool enabled_ = false;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queued_, finished_;
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};

}  // namespace eng

#include "engine/scene/scheduler.h"

#include <algorithm>

#include "engine/actions/action.h"

namespace eng {
namespace {
// However long a frame was, a timer fires at most this often in it (a stalled process must
// not spin through thousands of missed runs); the rest is skipped.
constexpr int kMaxRunsPerFrame = 1000;
}  // namespace

Scheduler::Timer* Scheduler::find(const Node* target, SEL_SCHEDULE sel, const std::string& key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (Timer* t : it->second)
        if (t->sel == sel && t->key == key) return t;
    return nullptr;
}

void Scheduler::schedule(Node* target, SEL_SCHEDULE sel, float interval, unsigned repeat, float delay) {
    if (target && sel) add(target, sel, {}, nullptr, interval, repeat, delay);
}

void Scheduler::schedule(Node* target, const std::string& key, Callback fn, float interval,
                         unsigned repeat, float delay) {
    if (target && fn && !key.empty()) add(target, nullptr, key, std::move(fn), interval, repeat, delay);
}

void Scheduler::add(Node* target, SEL_SCHEDULE sel, const std::string& key, Callback fn,
                    float interval, unsigned repeat, float delay) {
    Timer* t = find(target, sel, key);
    if (!t) {
        t = new Timer;
        t->target = target;
        t->sel = sel;
        t->key = key;
        timers_.push_back(t);
        byTarget_[target].push_back(t);
        ++live_;
    }
    ++t->generation;
    if (fn) t->fn = std::move(fn);
    t->interval = interval > 0 ? interval : 0;
    t->nextFire = delay > 0 ? delay : t->interval;
    t->clock = 0;
    t->runsLeft = repeat == kRepeatForever ? kRepeatForever : repeat + 1;
    t->paused = !target->isRunning();
    // A timer starting after this frame's timer pass has had its zero-length tick now.
    t->fresh = t->paused || !passDone_;
    if (t->fresh && !t->paused) maybeFresh_ = true;
}

void Scheduler::remove(Timer* t) {
    if (t->removed) return;
    t->removed = true;
    --live_;
    auto it = byTarget_.find(t->target);
    if (it != byTarget_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), t), v.end());
        if (v.empty()) byTarget_.erase(it);
    }
    if (inPass_) {
        needsCompact_ = true;
    } else {
        timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
        delete t;
    }
}

void Scheduler::unschedule(Node* target, SEL_SCHEDULE sel) {
    if (Timer* t = find(target, sel, {})) remove(t);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = find(target, nullptr, key)) remove(t);
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    std::vector<Timer*> list = it->second;
    for (Timer* t : list) remove(t);
}

bool Scheduler::isScheduled(const Node* target, SEL_SCHEDULE sel) const {
    return find(target, sel, {}) != nullptr;
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, nullptr, key) != nullptr;
}

void Scheduler::pauseTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (Timer* t : it->second) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (Timer* t : it->second) {
        if (!t->paused) continue;
        t->paused = false;
        // A timer that never ran starts its clock now (see add()).
        if (t->fresh && passDone_) t->fresh = false;
        if (t->fresh) maybeFresh_ = true;
    }
}

void Scheduler::tick(Timer* t, float dt) {
    double step = t->fresh ? 0.0 : static_cast<double>(dt);
    t->fresh = false;
    t->clock += step;
    for (int runs = 0; timeReached(t->clock, t->nextFire); ++runs) {
        if (runs == kMaxRunsPerFrame) {
            t->nextFire = t->clock + t->interval;
            break;
        }
        const unsigned gen = t->generation;
        Node* target = t->target;
        float arg = t->interval > 0 ? static_cast<float>(t->interval) : static_cast<float>(step);
        // The call-back may unschedule this timer, re-schedule it, or release its node.
        target->retain();
        if (t->sel) {
            (target->*(t->sel))(arg);
        } else {
            Callback fn = std::move(t->fn);
            fn(arg);
            if (!t->removed && t->generation == gen && !t->fn) t->fn = std::move(fn);
        }
        target->release();
        // Read after the release: a node freed by it has dropped its timers, this one too.
        if (t->removed || t->generation != gen) return;
        if (t->runsLeft != kRepeatForever && --t->runsLeft == 0) {
            remove(t);
            return;
        }
        if (t->interval <= 0) {
            // Every frame: once per tick.
            t->nextFire = t->clock;
            return;
        }
        t->nextFire += t->interval;
        if (t->paused) return;
    }
}

void Scheduler::update(float dt) {
    inPass_ = true;
    // Timers scheduled during the pass are appended and still get their first tick now.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i];
        if (t->removed || t->paused) continue;
        tick(t, dt);
    }
    inPass_ = false;
    passDone_ = true;
    if (needsCompact_) compact();
}

void Scheduler::settleFresh() {
    if (!maybeFresh_) return;
    for (Timer* t : timers_)
        if (!t->removed && !t->paused) t->fresh = false;
    // Those still fresh are paused; resuming or re-scheduling one raises the flag again.
    maybeFresh_ = false;
}

void Scheduler::compact() {
    needsCompact_ = false;
    auto keep = std::stable_partition(timers_.begin(), timers_.end(), [](Timer* t) { return !t->removed; });
    for (auto it = keep; it != timers_.end(); ++it) delete *it;
    timers_.erase(keep, timers_.end());
}

}  // namespace eng

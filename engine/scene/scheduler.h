// The scheduler: timers that call a node back every frame, every t seconds, n times after a
// first delay, or once.
//
// Timing: a timer's clock starts in the frame its timer starts in (scheduled on a running
// node, or its node entered the running scene), with no time elapsed, exactly like an action
// started then; from the next frame on it advances by dt. An interval timer fires each time
// its clock passes delay + k * interval, as many times as that happened within the frame, so
// a 0.15 s timer at 60 frames/s fires at 0.15, 0.30, ... of accumulated time and never
// drifts. An every-frame timer (interval 0) fires once in every frame, its first time with
// dt 0. Timers fire in the order they were first scheduled; paused timers (node not in the
// running scene) keep their place and their clock stands still.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/node.h"

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // A selector timer; `key` empty. Re-scheduling the same (target, selector) or
    // (target, key) changes its timing in place and restarts its clock.
    void schedule(Node* target, SEL_SCHEDULE sel, float interval, unsigned repeat, float delay);
    void schedule(Node* target, const std::string& key, Callback fn, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, SEL_SCHEDULE sel);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, SEL_SCHEDULE sel) const;
    bool isScheduled(const Node* target, const std::string& key) const;
    size_t timerCount() const { return live_; }

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One frame's pass over the timers.
    void update(float dt);
    // The director's frame is past its timer and action passes: a timer that starts from now
    // on has its zero-length first tick in the next frame.
    void endFramePasses() { passDone_ = false; }
    // Timers that started between frames (a scene entering at the frame's safe point, the
    // first scene at launch) start counting from now: the next frame advances them by its dt.
    void settleFresh();

private:
    struct Timer {
        Node* target = nullptr;
        SEL_SCHEDULE sel = nullptr;
        std::string key;
        Callback fn;
        double interval = 0;
        double nextFire = 0;   // clock value of the next run
        double clock = 0;
        unsigned runsLeft = 0; // kRepeatForever: without end
        unsigned generation = 0;  // bumped when re-scheduled in place
        bool fresh = true;     // its zero-length first tick is still due
        bool paused = false;
        bool removed = false;
    };
    Timer* find(const Node* target, SEL_SCHEDULE sel, const std::string& key) const;
    void add(Node* target, SEL_SCHEDULE sel, const std::string& key, Callback fn, float interval,
             unsigned repeat, float delay);
    void remove(Timer* t);
    void tick(Timer* t, float dt);
    void compact();

    std::vector<Timer*> timers_;  // firing order
    std::unordered_map<const Node*, std::vector<Timer*>> byTarget_;
    size_t live_ = 0;
    bool inPass_ = false;
    bool passDone_ = false;
    bool needsCompact_ = false;
    // Whether a running timer may still have its zero-length first tick due: when not, the
    // settling between frames has nothing to do and skips the walk over every timer.
    bool maybeFresh_ = false;
};

}  // namespace eng

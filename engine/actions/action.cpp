/*
 * Keeps the clock of actions: starting binds the node and rewinds, step() turns accumulated time
 * into progress for update(), and isDone() and getOvershoot() then read that same time.
 */
#include "engine/actions/action.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }
bool Action::isDone() const { return true; }
void Action::step(float) {}
void Action::update(float) {}
Action* Action::reverse() const { return nullptr; }

bool ActionInterval::initWithDuration(float d) {
    // NaN and negative durations are treated as "at once".
    duration_ = (d > 0 && std::isfinite(d)) ? d : 0;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// A zero duration counts as reached at once, so firstTick_ holds the action open until a step has
// run update(1).
bool ActionInterval::isDone() const { return !firstTick_ && timeReached(elapsed_, duration_); }

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    update(progress());
}

float ActionInterval::progress() const {
    // Inside the tolerance the result is exactly 1: a 2 s action at 1.999999 s ends on full
    // progress.
    if (duration_ <= 0 || timeReached(elapsed_, duration_)) return 1;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

// 0.52 s into a 0.5 s action leaves 0.02; ending just short, within the tolerance, gives 0.
double ActionInterval::getOvershoot() const { return std::max(0.0, elapsed_ - duration_); }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

}  // namespace eng

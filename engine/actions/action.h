// Actions: timed changes of a node, stepped by the action manager once a frame.
//
// Timing rules every screen relies on:
//  - An action started during a frame takes its first step in that frame with no time
//    elapsed (instant steps at its start run then) and advances by dt from the next frame on.
//  - A sequence hands the leftover time of a finished step to the next step in the same
//    frame, so timelines do not drift.
//  - Time is accumulated in double precision and a duration counts as reached within a
//    millionth of itself (timeReached), so 60 frames of 1/60 s make exactly 1 s while a
//    0.00001 s step still takes one frame.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"

namespace eng {

class Node;

// Whether `elapsed` seconds complete `duration`: float durations and float frame times do
// not add up exactly, so a relative tolerance of one millionth decides.
constexpr bool timeReached(double elapsed, double duration) {
    return elapsed >= duration - duration * 1e-6;
}

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    // Called when the action is removed (finished, or its target's actions stopped).
    virtual void stop();
    virtual bool isDone() const;
    // dt: seconds since the last step (0 on the step taken in the frame it started).
    virtual void step(float dt);
    // t: progress 0..1 (interval actions) — the only thing most actions override.
    virtual void update(float t);
    virtual Action* clone() const = 0;
    virtual Action* reverse() const;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Once done: the part of the time given to the action that lies past its end, which a
    // sequence hands to its next step.
    virtual double getOvershoot() const { return 0; }

protected:
    float duration_ = 0;
};

// An action with a duration. Sequences read getElapsed() to pass leftover time on.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    // The first step after startWithTarget ignores dt (no time has elapsed yet).
    void step(float dt) override;
    double getOvershoot() const override;
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    // Progress for update(): elapsed / duration, 1 once the duration is reached.
    float progress() const;

    double elapsed_ = 0;
    bool firstTick_ = true;
};

// Happens at once when reached.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool done_ = false;
};

// ---- interval actions -------------------------------------------------------------------
class MoveTo;  class MoveBy;  class ScaleTo;  class ScaleBy;  class RotateTo;  class RotateBy;
class FadeIn;  class FadeOut; class FadeTo;   class JumpTo;   class JumpBy;   class DelayTime;
class Sequence; class Spawn;  class Repeat;   class RepeatForever;

// ---- easings ---------------------------------------------------------------------------
class EaseBackIn; class EaseBackOut; class EaseBackInOut;
class EaseElasticIn; class EaseElasticOut; class EaseElasticInOut;

// ---- instant actions -------------------------------------------------------------------
class Place; class Show; class Hide; class RemoveSelf; class CallFunc; class CallFuncO;

}  // namespace eng

// The concrete actions are declared in actions.h (the header every screen includes).

// The concrete actions every screen uses. Each create() returns an auto-released action (null
// when its arguments are unusable, e.g. a null inner action), to be run with
// Node::runAction or put into a Sequence / Spawn / Repeat.
//
// Timing follows action.h: an interval action advances by the frame's dt from the frame after
// it started, a duration of 0 completes on its first step, composite actions pass the
// leftover time of a finished step on to the next one within the same frame.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/scene/action_manager.h"

namespace eng {

// ---- moves ------------------------------------------------------------------------------

// Moves by `delta`; concurrent moves of the same node add up (each one only adds its own
// change since its last step).
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    bool init(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 delta_, start_, previous_;
};

// Moves to `pos` along a straight line from wherever the node is when it starts.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& pos);
    bool init(float d, const Vec2& pos);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Vec2 end_, start_;
};

// Hops: `jumps` parabolic arcs of `height` while moving by `delta`; moves add up like MoveBy.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    bool init(float d, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0;
    int jumps_ = 1;
};

// Hops to `pos` (the delta is taken when it starts).
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Vec2& pos, float height, int jumps);
    bool init(float d, const Vec2& pos, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }

private:
    Vec2 end_;
};

// ---- scale ------------------------------------------------------------------------------

// To (sx, sy); negative values mirror.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    bool init(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

// Multiplies the scale the node has when it starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

private:
    float byX_ = 1, byY_ = 1;
};

// ---- rotation ---------------------------------------------------------------------------

// To the given angles (degrees, clockwise) along the shorter way round; one angle sets both.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float deg);
    static RotateTo* create(float d, float degX, float degY);
    bool init(float d, float degX, float degY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float dstX_ = 0, dstY_ = 0, startX_ = 0, startY_ = 0, diffX_ = 0, diffY_ = 0;
};

// Turns by the given angles; RotateBy(d, 0, -180) turns only the Y angle (a shutter's swing).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float deg);
    static RotateBy* create(float d, float degX, float degY);
    bool init(float d, float degX, float degY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float byX_ = 0, byY_ = 0, startX_ = 0, startY_ = 0;
};

// ---- opacity ----------------------------------------------------------------------------

// From the node's opacity when it starts to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    bool init(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {   // to 255
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {  // to 0
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

// ---- visibility -------------------------------------------------------------------------

// Hides and shows the node `times` times over its duration (hidden in the first half of each
// blink); when it stops, the node gets back the visibility it had when the blink started.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, unsigned times);
    bool init(float d, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;

protected:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

// ---- time -------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    bool init(float d) { return initWithDuration(d); }
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }
};

// ---- composites -------------------------------------------------------------------------

// What Sequence, Spawn and Repeat share: they hand their members the frame's time as a
// budget, and an easing that drives them by progress hands them the difference to where they
// should be.
class CompositeInterval : public ActionInterval {
public:
    void step(float dt) override;
    void update(float t) override;  // when driven by an easing: advances to t * duration
    void startWithTarget(Node* target) override;

protected:
    virtual void advance(double budget) = 0;

private:
    double driven_ = 0;  // time already handed to the members (update() path)
};

// Steps one after another; a finished step's leftover time goes to the next in the same
// frame, instant steps at its start run on its first step. Null entries are skipped; an
// empty list gives an action of duration 0.
class Sequence : public CompositeInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
    static Sequence* create(const std::vector<FiniteTimeAction*>& steps);
    bool init(const std::vector<FiniteTimeAction*>& steps);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    void advance(double budget) override;
    std::vector<FiniteTimeAction*> steps_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Starts every action together; lasts as long as the longest. A member that finishes early
// is stopped at its own end.
class Spawn : public CompositeInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    void advance(double budget) override;
    std::vector<FiniteTimeAction*> actions_;
    std::vector<uint8_t> running_;
};

// The inner action `times` times in a row (leftover time carries over between rounds).
class Repeat : public CompositeInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_; }

private:
    void advance(double budget) override;
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1, done_ = 0;
    bool innerStarted_ = false;
};

// The inner action without end; it never finishes on its own (stop it, or stop all). An
// inner action of duration 0 runs once a frame.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;
    bool innerStarted_ = false;
};

// ---- easings ----------------------------------------------------------------------------

// Runs the inner action with its progress bent by ease(t); the easing has the inner action's
// duration.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr;
};

// Overshoot 1.70158: pulls back before it goes (in), shoots past and settles (out).
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackIn* clone() const override;
};
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackOut* clone() const override;
};
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    float ease(float t) const override;
    EaseBackInOut* clone() const override;
};

// A decaying spring; `period` in units of the duration (0.3 by default).
class EaseElastic : public ActionEase {
public:
    bool init(ActionInterval* inner, float period);
    float getPeriod() const { return period_; }

protected:
    float period_ = 0.3f;
};
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* inner, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticIn* clone() const override;
};
class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* inner, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticOut* clone() const override;
};
class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* inner, float period = 0.3f);
    float ease(float t) const override;
    EaseElasticInOut* clone() const override;
};

// The easing curves themselves (t in 0..1), for tests and for anyone who needs the numbers.
namespace easing {
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace easing

// ---- instant actions --------------------------------------------------------------------

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    bool init(const Vec2& pos) { pos_ = pos; return true; }
    void update(float t) override;
    Place* clone() const override;

private:
    Vec2 pos_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

// Removes the target from its parent, with cleanup (its actions stop, this one included).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;
    RemoveSelf* clone() const override;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override;

private:
    std::function<void()> fn_;
};

// Calls back with a boxed integer that the step holds itself, so the call-back always
// receives a live Integer with the value given here.
class CallFuncO : public ActionInstant {
public:
    static CallFuncO* create(std::function<void(Integer*)> fn, int value);
    bool init(std::function<void(Integer*)> fn, int value);
    void update(float t) override;
    CallFuncO* clone() const override;
    int getValue() const { return value_; }

private:
    std::function<void(Integer*)> fn_;
    int value_ = 0;
    RefPtr<Integer> boxed_;
};

}  // namespace eng

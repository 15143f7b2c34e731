/*
 * Implements the concrete actions that move, scale, turn, fade, hide or call back over time or at
 * once. A leaf action captures the node's state in startWithTarget() and writes an absolute value
 * for progress t in update(). Composites own references to their members and pass time through
 * advance() and feed(), which reports what a finished member left over. An easing instead drives
 * its inner action through update() with bent progress. A null target_ marks an action that was
 * stopped, so loops test it again after running member code.
 */
#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/scene/node.h"

namespace eng {
namespace {

// Most round trips a repeat makes within one step; tiny inner durations and huge frames must
// not spin.
constexpr int kMaxRoundsPerStep = 1000;

// Starts `a` on `target` if it has not started yet and gives it `budget` seconds. Returns the
// time left over once `a` is done (all of `budget` when it was done on its zero-length first
// step), or a negative number while it still runs.
double feed(FiniteTimeAction* a, Node* target, bool& started, double budget) {
    // The caller's flag is set before any action code runs, so a stop() arriving from inside that
    // code already sees the member as started where the flag is a field, as in Sequence and
    // Repeat.
    if (!started) {
        started = true;
        a->startWithTarget(target);
        // The first step of an interval carries no time. Spending it here with 0 lets the real
        // budget count in full in the step below, within the same frame.
        a->step(0);
        // An instant action or a zero-length interval ends here. A result of 0 still means
        // finished, as callers test for a negative number to see whether the member is running.
        if (a->isDone()) return budget;
        if (budget <= 0) return -1;
    }
    a->step(static_cast<float>(budget));
    return a->isDone() ? a->getOvershoot() : -1;
}

// Takes one reference per entry, so an action listed twice is retained twice and releaseAll()
// gives back both. Dropping nulls here lets the composites use their members without checks.
std::vector<FiniteTimeAction*> retainedNonNull(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : in) {
        if (!a) continue;
        a->retain();
        out.push_back(a);
    }
    return out;
}

void releaseAll(std::vector<FiniteTimeAction*>& v) {
    for (FiniteTimeAction* a : v) a->release();
    v.clear();
}

// The casts bring the clones to the common member type. The list takes no references of its own;
// the create() that receives it retains the entries through init().
template <class T>
std::vector<FiniteTimeAction*> clonedAll(const std::vector<T*>& v) {
    std::vector<FiniteTimeAction*> out;
    for (T* a : v) out.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return out;
}

// The reverse of every action from `first` to `last`, in that order; nothing when one of them
// has no reverse.
template <class It>
std::optional<std::vector<FiniteTimeAction*>> reversedAll(It first, It last) {
    std::vector<FiniteTimeAction*> out;
    for (; first != last; ++first) {
        auto* r = static_cast<FiniteTimeAction*>((*first)->reverse());
        // Reverses made before this point are simply dropped from the list, since nothing here has
        // retained them.
        if (!r) return std::nullopt;
        out.push_back(r);
    }
    return out;
}

// This form gives b itself at t = 1 for finite inputs, where a + (b - a) * t could miss it by a
// rounding error. Values of t outside 0..1 extrapolate, which overshooting easings rely on.
inline float lerp(float a, float b, float t) { return a * (1 - t) + b * t; }

// The time an easing-driven composite should be at for progress t.
double drivenTarget(float t, float duration) {
    // Progress from an easing may leave 0..1, but a composite cannot run before its start. For a
    // duration of 2, t = -0.1 gives 0, t = 0.5 gives 1 and t = 1.1 gives 2.000021 with the margin
    // below.
    double want = std::clamp(static_cast<double>(t), 0.0, 1.0) * duration;
    // At the end, a little more than needed so rounding never leaves the last step unfinished.
    if (t >= 1) want += static_cast<double>(duration) * 1e-5 + 1e-6;
    return want;
}

}  // namespace

// ---- MoveBy / MoveTo --------------------------------------------------------------------

MoveBy* MoveBy::create(float d, const Vec2& delta) { return createAndInit<MoveBy>(d, delta); }
bool MoveBy::init(float d, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(d);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both must begin at the same position, or the first update() would take the difference for
    // movement made by something else.
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since the last step is kept.
    start_ += target_->getPosition() - previous_;
    // With start 0 and delta 100, t = 0.5 puts x at 50. If another action then pushes the node to
    // 60, start_ becomes 10 and t = 0.6 gives 70, so both moves survive.
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

MoveTo* MoveTo::create(float d, const Vec2& pos) { return createAndInit<MoveTo>(d, pos); }
bool MoveTo::init(float d, const Vec2& pos) {
    end_ = pos;
    return initWithDuration(d);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    // Writes an absolute position, so movement that other actions made since the last step is
    // overwritten, unlike in MoveBy.
    if (target_) target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// ---- JumpBy / JumpTo --------------------------------------------------------------------

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return createAndInit<JumpBy>(d, delta, height, jumps);
}
bool JumpBy::init(float d, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    // Zero or negative counts become one hop, so the arc in update() has at least one period.
    jumps_ = jumps > 0 ? jumps : 1;
    return initWithDuration(d);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // The fraction within the current hop. With 2 jumps, t = 0.25 gives 0.5, the top of the first
    // arc, and t = 1 gives 0, so the node lands with no height left.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // fmod keeps the sign of its input, and an easing can pass t below 0. With 2 jumps, t = -0.1
    // gives -0.2, which becomes 0.8; left negative, the arc would turn upside down.
    if (frac < 0) frac += 1;
    // 4 * f * (1 - f) is 0 at both ends of a hop and 1 in its middle, so height_ is the peak above
    // the straight path.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + Vec2(delta_.x * t, y);
    target_->setPosition(p);
    previous_ = p;
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float d, const Vec2& pos, float height, int jumps) {
    return createAndInit<JumpTo>(d, pos, height, jumps);
}
bool JumpTo::init(float d, const Vec2& pos, float height, int jumps) {
    end_ = pos;
    // The delta passed here is a placeholder, as the real one depends on where the node stands at
    // the start.
    return JumpBy::init(d, Vec2(), height, jumps);
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_, so the base call has to come first. Movement from elsewhere during the jump
    // still shifts start_, and the landing point shifts with it.
    delta_ = end_ - start_;
}
JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

// ---- ScaleTo / ScaleBy ------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return createAndInit<ScaleTo>(d, sx, sy); }
bool ScaleTo::init(float d, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(d);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}
ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    // The inherited init() puts the factors into endX_ and endY_ as if they were final scales.
    // They are therefore stored again in byX_ and byY_, and startWithTarget() works out the true
    // end values.
    ScaleBy* a = createAndInit<ScaleBy>(d, sx, sy);
    a->byX_ = sx;
    a->byY_ = sy;
    return a;
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Runs after the base has read the current scale: start 2 and factor 1.5 end at 3. The factors
    // stay untouched, so a second start multiplies whatever scale the node has by then.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}
ScaleBy* ScaleBy::clone() const { return create(duration_, byX_, byY_); }
ScaleBy* ScaleBy::reverse() const {
    // A scale brought to 0 cannot be multiplied back. The null also makes the reverse of a
    // Sequence, Spawn or Repeat holding this action null.
    if (byX_ == 0 || byY_ == 0) return nullptr;
    return create(duration_, 1 / byX_, 1 / byY_);
}

// ---- RotateTo / RotateBy ----------------------------------------------------------------

RotateTo* RotateTo::create(float d, float deg) { return create(d, deg, deg); }
RotateTo* RotateTo::create(float d, float degX, float degY) {
    return createAndInit<RotateTo>(d, degX, degY);
}
bool RotateTo::init(float d, float degX, float degY) {
    dstX_ = degX;
    dstY_ = degY;
    return initWithDuration(d);
}
namespace {
// Start angle folded into (-360, 360) and the shorter way from it to `dst`, whatever turns
// either angle holds (a target of 540 from 0 is half a turn, not one and a half).
void shortestTurn(float current, float dst, float& start, float& diff) {
    // fmod keeps the sign, so 450 becomes 90 and -450 becomes -90. The node shows the same angle
    // after the fold.
    start = std::fmod(current, 360.0f);
    // remainder yields a turn within -180..180. From 350 to 10 it gives 20, so the node ends at
    // 370, which looks like 10 without being equal to it. An exact half turn can go either way:
    // from 0, a target of 180 gives 180 and 540 gives -180.
    diff = std::remainder(dst - start, 360.0f);
}
}  // namespace
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shortestTurn(target->getRotationSkewX(), dstX_, startX_, diffX_);
    shortestTurn(target->getRotationSkewY(), dstY_, startY_, diffY_);
}
void RotateTo::update(float t) {
    if (target_) target_->setRotationSkew(startX_ + diffX_ * t, startY_ + diffY_ * t);
}
RotateTo* RotateTo::clone() const { return create(duration_, dstX_, dstY_); }

RotateBy* RotateBy::create(float d, float deg) { return create(d, deg, deg); }
RotateBy* RotateBy::create(float d, float degX, float degY) {
    return createAndInit<RotateBy>(d, degX, degY);
}
bool RotateBy::init(float d, float degX, float degY) {
    byX_ = degX;
    byY_ = degY;
    return initWithDuration(d);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
}
void RotateBy::update(float t) {
    // The angles are not folded, so a turn by 720 makes two full rounds. Start angles are fixed at
    // the start, so other rotation of the node in the meantime is overwritten.
    if (target_) target_->setRotationSkew(startX_ + byX_ * t, startY_ + byY_ * t);
}
RotateBy* RotateBy::clone() const { return create(duration_, byX_, byY_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -byX_, -byY_); }

// ---- fades ------------------------------------------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t opacity) { return createAndInit<FadeTo>(d, opacity); }
bool FadeTo::init(float d, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(d);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float v = lerp(static_cast<float>(from_), static_cast<float>(to_), t);
    // An overshooting easing can push v past the byte range: 0 to 255 at t = 1.1 gives 280.5.
    // Clamping before the cast holds it at 255, and rounding avoids always cutting downwards.
    target_->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }

// The fade begins at the node's current opacity, not at 0, so a node that is already opaque shows
// no change.
FadeIn* FadeIn::create(float d) { return createAndInit<FadeIn>(d, uint8_t{255}); }
FadeIn* FadeIn::clone() const { return create(duration_); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }
FadeOut* FadeOut::create(float d) { return createAndInit<FadeOut>(d, uint8_t{0}); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// ---- visibility ---------------------------------------------------------------------------

Blink* Blink::create(float d, unsigned times) { return createAndInit<Blink>(d, times); }
bool Blink::init(float d, unsigned times) {
    // Zero blinks would make update() divide by zero, so init() refuses them.
    if (times == 0) return false;
    times_ = times;
    return initWithDuration(d);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    const float slice = 1.0f / static_cast<float>(times_);
    // With 2 blinks a slice is 0.5: t = 0.2 hides, t = 0.3 shows, and t = 0.6 hides again as 0.1
    // into the second slice. The end of a run may fall on either state, which is why stop()
    // restores the original one.
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}
void Blink::stop() {
    // Has to happen before the base stop(), after which target_ can no longer be counted on.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}
Blink* Blink::clone() const { return create(duration_, times_); }

DelayTime* DelayTime::create(float d) { return createAndInit<DelayTime>(d); }
DelayTime* DelayTime::clone() const { return create(duration_); }

// ---- CompositeInterval ------------------------------------------------------------------

void CompositeInterval::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Repeat starts the same object again for each round. Without this reset a second round driven
    // by update() would find its time already handed out.
    driven_ = 0;
}

void CompositeInterval::step(float dt) {
    double budget = 0;
    // The first step passes a budget of 0, so members start and instant ones run, but no time goes
    // by until the next step.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
        budget = dt;
    }
    advance(budget);
}

void CompositeInterval::update(float t) {
    // An easing calls update() without step(), and the isDone() of the composites stays false
    // while firstTick_ is set.
    firstTick_ = false;
    const double want = drivenTarget(t, duration_);
    // Members cannot run backwards, so a falling progress gives them nothing until it passes its
    // old peak. With duration 2, progress 0.25, 0.2, 0.5 hands out 0.5, 0 and 0.5 seconds. step()
    // does not add to driven_, so one run should be driven by one of the two paths.
    const double delta = std::max(0.0, want - driven_);
    driven_ = std::max(driven_, want);
    advance(delta);
}

// ---- Sequence ---------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps) {
    return create(std::vector<FiniteTimeAction*>(steps));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps) {
    return createAndInit<Sequence>(steps);
}
bool Sequence::init(const std::vector<FiniteTimeAction*>& steps) {
    releaseAll(steps_);
    steps_ = retainedNonNull(steps);
    float total = 0;
    // Instant steps add nothing; steps of 0.5, 0 and 1 seconds make a total of 1.5.
    for (FiniteTimeAction* a : steps_) total += a->getDuration();
    return initWithDuration(total);
}
Sequence::~Sequence() { releaseAll(steps_); }

void Sequence::startWithTarget(Node* target) {
    CompositeInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // The current step is the one member that can be running. Earlier ones were stopped in
    // advance() as they finished, and later ones have not started.
    if (current_ < steps_.size() && currentStarted_) steps_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Goes by the steps rather than by elapsed time, so rounding in the total cannot cut off the last
// step. An empty sequence is done after its first step, not before.
bool Sequence::isDone() const { return !firstTick_ && current_ >= steps_.size(); }

void Sequence::advance(double budget) {
    while (current_ < steps_.size()) {
        FiniteTimeAction* a = steps_[current_];
        // With steps of 0.5 s, a CallFunc and 1 s, a budget of 0.6 finishes the first with about
        // 0.1 left. The CallFunc returns that 0.1 unchanged, and the last step starts and uses it
        // in the same frame.
        double left = feed(a, target_, currentStarted_, budget);
        if (!target_) return;  // a step stopped this sequence
        if (left < 0) return;
        // The step is marked as passed before its own stop() runs. If that call leads back into
        // stop() of this sequence, the same step is not stopped a second time.
        currentStarted_ = false;
        ++current_;
        a->stop();
        if (!target_) return;
        budget = left;
    }
}

Sequence* Sequence::clone() const { return create(clonedAll(steps_)); }

Sequence* Sequence::reverse() const {
    // Walks from the back, so both the order and each step are reversed.
    auto rev = reversedAll(steps_.rbegin(), steps_.rend());
    return rev ? create(*rev) : nullptr;
}

// ---- Spawn ------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAndInit<Spawn>(actions);
}
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    releaseAll(actions_);
    actions_ = retainedNonNull(actions);
    // One state per member, kept in step with actions_ by index.
    running_.assign(actions_.size(), 0);
    float longest = 0;
    for (FiniteTimeAction* a : actions_) longest = std::max(longest, a->getDuration());
    return initWithDuration(longest);
}
Spawn::~Spawn() { releaseAll(actions_); }

// running_[i]: 0 not started, 1 running, 2 finished.
void Spawn::startWithTarget(Node* target) {
    CompositeInterval::startWithTarget(target);
    std::fill(running_.begin(), running_.end(), 0);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (running_[i] == 1) {
            // Marked finished before the call, so a nested stop() of this spawn passes over this
            // member.
            running_[i] = 2;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

bool Spawn::isDone() const {
    if (firstTick_) return false;
    // An empty spawn satisfies this at once, so it is done after its first step.
    return std::all_of(running_.begin(), running_.end(), [](uint8_t r) { return r == 2; });
}

void Spawn::advance(double budget) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (running_[i] == 2) continue;
        bool started = running_[i] != 0;
        // Each unfinished member gets the whole budget, since they run side by side. Time left
        // over by a shorter one is not passed on.
        double left = feed(actions_[i], target_, started, budget);
        if (!target_) return;  // a member stopped the whole spawn
        running_[i] = 1;
        if (left >= 0) {
            running_[i] = 2;
            actions_[i]->stop();
            if (!target_) return;
        }
    }
}

Spawn* Spawn::clone() const { return create(clonedAll(actions_)); }

Spawn* Spawn::reverse() const {
    auto rev = reversedAll(actions_.begin(), actions_.end());
    return rev ? create(*rev) : nullptr;
}

// ---- Repeat / RepeatForever -------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    // init() uses the action without a check, so null is turned away here.
    return action ? createAndInit<Repeat>(action, times) : nullptr;
}
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    // Retaining before releasing keeps the action alive when init() is called again with the one
    // already held.
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}
Repeat::~Repeat() {
    if (inner_) inner_->release();
}
void Repeat::startWithTarget(Node* target) {
    CompositeInterval::startWithTarget(target);
    done_ = 0;
    innerStarted_ = false;
}
void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}
bool Repeat::isDone() const { return !firstTick_ && done_ >= times_; }
void Repeat::advance(double budget) {
    // Bounded by times_ alone, so an instant inner action runs all its rounds in one step. With an
    // inner action of 0.4 s, a budget of 1 finishes two rounds and leaves about 0.2 s in the
    // third. When times_ is 0 the inner action is never started.
    while (done_ < times_) {
        double left = feed(inner_, target_, innerStarted_, budget);
        if (!target_ || left < 0) return;
        // The flag is cleared before inner_->stop(), which may lead back into stop() here. It also
        // makes feed() start the action afresh for the next round.
        innerStarted_ = false;
        ++done_;
        inner_->stop();
        if (!target_) return;
        budget = left;
    }
}
Repeat* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_); }
Repeat* Repeat::reverse() const {
    auto* r = static_cast<FiniteTimeAction*>(inner_->reverse());
    return r ? create(r, times_) : nullptr;
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return action ? createAndInit<RepeatForever>(action) : nullptr;
}
bool RepeatForever::init(ActionInterval* action) {
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    // The duration reported is that of one round; isDone() never depends on it.
    return initWithDuration(action->getDuration());
}
RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    innerStarted_ = false;
}
void RepeatForever::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}
void RepeatForever::step(float dt) {
    double budget = firstTick_ ? 0.0 : static_cast<double>(dt);
    firstTick_ = false;
    // With an inner action of 0.01 s, a frame of 0.05 s runs about five rounds. Once the cap is
    // reached, the time still left is dropped rather than kept for the next frame.
    for (int rounds = 0; rounds < kMaxRoundsPerStep; ++rounds) {
        double left = feed(inner_, target_, innerStarted_, budget);
        if (!target_ || left < 0) return;
        innerStarted_ = false;
        inner_->stop();
        // A round that takes no time runs once a frame; otherwise the next round starts at
        // once with whatever time is left.
        if (!target_ || inner_->getDuration() <= 0) return;
        // A leftover of 0 still starts the next round at once, but gives it no time; feed() then
        // reports it as running and the loop ends.
        budget = left;
    }
}
RepeatForever* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}
RepeatForever* RepeatForever::reverse() const {
    auto* r = static_cast<ActionInterval*>(inner_->reverse());
    return r ? create(r) : nullptr;
}

// ---- easings ----------------------------------------------------------------------------

namespace easing {
namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kTwoPi = 2 * kPi;
}  // namespace

float backIn(float t) {
    const float s = kBackOvershoot;
    // Starts at 0 and ends at 1 but dips below 0 on the way: t = 0.5 gives about -0.088. Inner
    // actions must therefore accept negative progress.
    return t * t * ((s + 1) * t - s);
}
float backOut(float t) {
    const float s = kBackOvershoot;
    // Shifted to -1..0, this is backIn mirrored: t = 0.5 gives about 1.088 before the curve
    // settles at 1.
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
float backInOut(float t) {
    // Each half is scaled down by 2, so the overshoot is enlarged to keep the dip near a tenth: t
    // = 0.25 gives about -0.1. The halves meet at 0.5.
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}
float elasticIn(float t, float period) {
    // The formula only comes close to 0 at the start, about -0.0005 for a period of 0.3, so both
    // ends are returned exactly.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // A quarter-period shift puts the sine at -1 when the shifted t is 0, which makes the curve
    // reach 1 there.
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
}
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    const float s = period / 4;
    // For a period of 0.3 the curve first crosses 1 at t = 0.075 and swings to about 1.35 at t =
    // 0.15. The power of two then shrinks the swings.
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    const float s = period / 4;
    // Maps 0..1 to -1..1, so the period counts in halves of the duration here. Both branches give
    // 0.5 in the middle.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}
}  // namespace easing

bool ActionEase::init(ActionInterval* inner) {
    // A null inner action makes init() fail before anything is retained, so the other methods can
    // use inner_ unchecked.
    if (!inner) return false;
    inner->retain();
    if (inner_) inner_->release();
    inner_ = inner;
    return initWithDuration(inner->getDuration());
}
ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started directly but never stepped. Its progress comes from update()
    // below, and it must be stopped along with the easing.
    inner_->startWithTarget(target);
}
void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}
// The eased value is passed on without clamping; inner actions with a limited range, such as
// FadeTo and the composites, clamp it themselves.
void ActionEase::update(float t) { inner_->update(ease(t)); }

bool EaseElastic::init(ActionInterval* inner, float period) {
    // The curves divide by the period. Zero, negative, NaN and infinite values fall back to 0.3;
    // NaN already fails the first comparison.
    period_ = (period > 0 && std::isfinite(period)) ? period : 0.3f;
    return ActionEase::init(inner);
}

// One create/ease/clone triple per curve.
#define WARDLEBEE_EASE(Class, curve)                                                  \
    Class* Class::create(ActionInterval* inner) { return createAndInit<Class>(inner); } \
    float Class::ease(float t) const { return easing::curve(t); }                     \
    Class* Class::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }
// A clone wraps a clone of the inner action, so two easings do not share one inner action and its
// captured start state.
WARDLEBEE_EASE(EaseBackIn, backIn)
WARDLEBEE_EASE(EaseBackOut, backOut)
WARDLEBEE_EASE(EaseBackInOut, backInOut)
#undef WARDLEBEE_EASE

#define WARDLEBEE_ELASTIC(Class, curve)                                                     \
    Class* Class::create(ActionInterval* inner, float period) {                             \
        return createAndInit<Class>(inner, period);                                         \
    }                                                                                       \
    float Class::ease(float t) const { return easing::curve(t, period_); }                  \
    Class* Class::clone() const {                                                           \
        return create(static_cast<ActionInterval*>(inner_->clone()), period_);              \
    }
WARDLEBEE_ELASTIC(EaseElasticIn, elasticIn)
WARDLEBEE_ELASTIC(EaseElasticOut, elasticOut)
WARDLEBEE_ELASTIC(EaseElasticInOut, elasticInOut)
#undef WARDLEBEE_ELASTIC

// ---- instant actions --------------------------------------------------------------------

Place* Place::create(const Vec2& pos) { return createAndInit<Place>(pos); }
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}
Place* Place::clone() const { return create(pos_); }

Show* Show::create() { return createAndInit<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return createAndInit<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

RemoveSelf* RemoveSelf::create() { return createAndInit<RemoveSelf>(); }
void RemoveSelf::update(float) {
    // Removal with cleanup can stop this action and the composite around it, so target_ may be
    // null on return. The checks after feed() in the composites cover this case.
    if (target_) target_->removeFromParent(true);
}
RemoveSelf* RemoveSelf::clone() const { return create(); }

CallFunc* CallFunc::create(std::function<void()> fn) { return createAndInit<CallFunc>(std::move(fn)); }
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFunc::update(float) {
    // An empty function is accepted by init() and does nothing here.
    if (fn_) fn_();
}
CallFunc* CallFunc::clone() const { return create(fn_); }

CallFuncO* CallFuncO::create(std::function<void(Integer*)> fn, int value) {
    return createAndInit<CallFuncO>(std::move(fn), value);
}
bool CallFuncO::init(std::function<void(Integer*)> fn, int value) {
    fn_ = std::move(fn);
    value_ = value;
    // The RefPtr holds a reference for as long as this step lives, so the boxed value survives
    // until the step runs, however late that is.
    boxed_ = RefPtr<Integer>(Integer::create(value));
    return true;
}
void CallFuncO::update(float) {
    if (!fn_) return;
    RefPtr<Integer> keep = boxed_;  // the call-back may release this step
    fn_(keep.get());
}
// Passes the plain value, so the clone gets a box from its own init() call.
CallFuncO* CallFuncO::clone() const { return create(fn_, value_); }

}  // namespace eng

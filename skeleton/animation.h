// Animations and their timelines. A timeline keys one property (a bone's rotation, a slot's
// colour, the draw order, a constraint's mix, ...) at frames; applying it at a time poses that
// property.
//
// Applying takes a weight (alpha), a blend and a direction, as the editor's runtime does:
//   Setup    the value is setup + (key - setup) * alpha (before the first key: the setup value);
//   First    current + (key - current) * alpha, and before the first key back toward setup;
//   Replace  the same, but before the first key the property is left alone;
//   Add      current + key * alpha (offsets from setup added on top).
// Direction Out is an animation being mixed out: attachment and draw-order keys are not
// taken, scales keep the pose's sign, IK bend/compress/stretch flags stay.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skeleton/skeleton_data.h"

namespace skel {

class Skeleton;

enum class TimelineKind {
    Rotate, Translate, Scale, Shear, Attachment, Color, TwoColor, Deform, DrawOrder, Event,
    IkConstraint, TransformConstraint, PathConstraintPosition, PathConstraintSpacing, PathConstraintMix,
};

enum class MixBlend { Setup, First, Replace, Add };
enum class MixDirection { In, Out };

// Which property a timeline keys: its kind, its bone, slot or constraint, and for deform keys
// the attachment (two attachments of one slot deform separately).
inline uint64_t propertyIdOf(TimelineKind k, int target, int attachment = 0) {
    return uint64_t(k) << 56 | uint64_t(uint32_t(target) & 0xFFFFFF) << 32 | uint32_t(attachment);
}

class Timeline {
public:
    explicit Timeline(TimelineKind k) : kind(k) {}
    virtual ~Timeline() = default;
    // Poses the property at `time` (seconds into the animation).
    virtual void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const = 0;
    virtual float duration() const = 0;
    // Works out, once the keys are filled in, what posing may take for granted frame after
    // frame (the Animation's constructor calls it). Keys changed later need another call.
    // Without shortcuts every frame takes the plain search and curve (to compare against).
    virtual void prepare(bool /*shortcuts*/ = true) {}

    TimelineKind kind;
    int target = -1;           // bone, slot or constraint index
    uint64_t propertyId = 0;
};

// Frames of one or more numbers with a curve between each frame and the next.
class CurveTimeline : public Timeline {
public:
    CurveTimeline(TimelineKind k, int valuesPerFrame) : Timeline(k), stride(valuesPerFrame) {}
    float duration() const override { return times.empty() ? 0 : times.back(); }
    void prepare(bool shortcuts = true) override;

    void setLinear(int frame) { curves[size_t(frame)] = 0; }
    void setStepped(int frame) { curves[size_t(frame)] = 1; }
    // Cubic Bezier from (0,0) to (1,1) with control points (cx1,cy1), (cx2,cy2); x is the
    // fraction of time between two frames, y the fraction of the change. Sampled at ten
    // segments, as the editor samples it, and read back piecewise linearly.
    void setBezier(int frame, float cx1, float cy1, float cx2, float cy2);
    // Fraction of the change from `frame` to `frame + 1` at fraction `x` of the time between.
    float curvePercent(int frame, float x) const {
        x = x < 0 ? 0 : x > 1 ? 1 : x;
        uint32_t c = curves[size_t(frame)];
        if (c == 0) return x;
        if (c == 1) return 0;
        return bezierPercent(c, x);
    }

    // Index of the first frame later than `time` (time at or after the first frame, before
    // the last): std::upper_bound over frames 1 to the end. Poses move forward a little each
    // frame, so the last answer (or the frame after it) is tried first; it is taken only when
    // the keys around it prove it is the one the search would find.
    int nextFrame(float time) const {
        const size_t h = size_t(hint_.load(std::memory_order_relaxed));
        if (ordered_ && h < times.size() && times[h - 1] <= time && time < times[h]) return int(h);
        return searchFrame(time);
    }
    // The curve's fraction at `time` between frame next - 1 and frame next.
    float percentAt(int next, float time) const {
        float frameTime = times[size_t(next)];
        return curvePercent(next - 1, 1 - (time - frameTime) / (times[size_t(next - 1)] - frameTime));
    }
    // True when every value from `frame` up to the next frame is exactly frame's own: equal
    // keys on a straight or stepped curve (a + (b - a) * p gives back a for any p in [0, 1],
    // a being finite and not -0), so the curve need not be read. Known after prepare().
    bool holdsFrom(int frame) const { return size_t(frame) < holds_.size() && holds_[size_t(frame)]; }
    // True when every segment holds and every frame has the first frame's values: from the
    // first frame on, the values are the first frame's whatever the time. Known after prepare().
    bool isConstant() const { return constant_; }
    // Interpolated values at `time` (stride of them) into out; false before the first frame.
    bool sample(float time, float* out) const;

    int stride;
    std::vector<float> times;
    std::vector<float> values;      // stride per frame
    std::vector<uint32_t> curves;   // per frame: 0 linear, 1 stepped, else 2 + index into bezier
    std::vector<float> bezier;      // kBezierPoints (x, y) pairs per curved frame
    static constexpr int kBezierPoints = 9;

private:
    float bezierPercent(uint32_t curve, float x) const;
    int searchFrame(float time) const;
    // Set by prepare(): the times are finite and never go backwards, so a frame whose
    // neighbours enclose the time is the binary search's answer.
    bool ordered_ = false, constant_ = false;
    std::vector<uint8_t> holds_;
    // The last answer of nextFrame, shared by everything that plays this timeline; only a
    // hint (checked before use), so a skeleton at another time merely misses it.
    mutable std::atomic<int> hint_{1};
};

class BoneTimeline : public CurveTimeline {
public:
    BoneTimeline(TimelineKind k) : CurveTimeline(k, k == TimelineKind::Rotate ? 1 : 2) {}
    void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const override;
};

class ColorTimeline : public CurveTimeline {
public:
    explicit ColorTimeline(bool twoColor)
        : CurveTimeline(twoColor ? TimelineKind::TwoColor : TimelineKind::Color, twoColor ? 7 : 4) {}
    void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const override;
};

class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline() : CurveTimeline(TimelineKind::Deform, 0) {}
    void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const override;
    const VertexAttachment* attachment = nullptr;
    std::vector<std::vector<float>> frameVertices;  // full length each (offset applied)
};

// IK (mix, softness, bend, compress, stretch), transform (four mixes), path position, spacing
// and mix keys.
class ConstraintTimeline : public CurveTimeline {
public:
    ConstraintTimeline(TimelineKind k, int valuesPerFrame) : CurveTimeline(k, valuesPerFrame) {}
    void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const override;
};

class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline() : Timeline(TimelineKind::Attachment) {}
    void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const override;
    float duration() const override { return times.empty() ? 0 : times.back(); }
    // The key in force at `time`: -1 before the first.
    int keyAt(float time) const {
        if (times.empty() || time < times[0]) return -1;
        if (time >= times.back()) return int(times.size()) - 1;
        return int(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    }
    std::vector<float> times;
    std::vector<std::string> names;  // empty: no attachment
};

class DrawOrderTimeline : public Timeline {
public:
    DrawOrderTimeline() : Timeline(TimelineKind::DrawOrder) {}
    void apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const override;
    float duration() const override { return times.empty() ? 0 : times.back(); }
    std::vector<float> times;
    std::vector<std::vector<int>> orders;  // slot indices in draw order; empty: setup order
};

struct Event {
    int data = -1;  // index into SkeletonData::events
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

class EventTimeline : public Timeline {
public:
    EventTimeline() : Timeline(TimelineKind::Event) {}
    void apply(Skeleton&, float, float, MixBlend, MixDirection) const override {}
    float duration() const override { return events.empty() ? 0 : events.back().time; }
    std::vector<Event> events;  // sorted by time
};

class Animation {
public:
    Animation(std::string n, std::vector<std::unique_ptr<Timeline>> tls, float dur);
    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return timelines_; }
    bool keys(uint64_t propertyId) const { return std::binary_search(keyed_.begin(), keyed_.end(), propertyId); }
    // Poses every property this animation keys at `time` (not wrapped, not clamped), blended
    // from the setup pose with `alpha`.
    void apply(Skeleton& sk, float time, float alpha = 1, MixBlend blend = MixBlend::Setup,
               MixDirection direction = MixDirection::In) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    float duration_;
    std::vector<uint64_t> keyed_;  // the property ids its timelines key, sorted
};

}  // namespace skel

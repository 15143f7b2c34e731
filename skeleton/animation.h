// Animations and their timelines. A timeline keys one property (a bone's rotation, a slot's
// colour, the draw order, ...) at frames; applying it at a time poses that property.
//
// Blending, the only rule every timeline follows: with weight w, the property becomes
// base + (value - base) * w, where base is the setup value when `fromSetup` is set and the
// property's current value otherwise. Before its first frame a timeline sets the setup value,
// unless a lower track already keyed the property this frame (then it leaves it alone).
// Discrete properties (attachment, draw order) take the value when w >= 0.5.
#pragma once

#include <algorithm>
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

struct ApplyArgs {
    float weight = 1;
    bool fromSetup = false;
    bool keyedBelow = false;
};

class Timeline {
public:
    explicit Timeline(TimelineKind k) : kind(k) {}
    virtual ~Timeline() = default;
    // Poses the property at `time` (seconds into the animation).
    virtual void apply(Skeleton& sk, float time, const ApplyArgs& args) const = 0;
    // Puts the property back to its setup value.
    virtual void setToSetup(Skeleton& sk) const = 0;
    virtual float duration() const = 0;

    TimelineKind kind;
    int target = -1;      // bone, slot or constraint index
    int propertyId = -1;  // dense per skeleton; -1: applies nothing (events, constraints)
};

// Frames of one or more numbers with a curve between each frame and the next.
class CurveTimeline : public Timeline {
public:
    CurveTimeline(TimelineKind k, int valuesPerFrame) : Timeline(k), stride(valuesPerFrame) {}
    float duration() const override { return times.empty() ? 0 : times.back(); }

    void setLinear(int frame) { curves[frame] = 0; }
    void setStepped(int frame) { curves[frame] = 1; }
    // Cubic Bezier from (0,0) to (1,1) with control points (cx1,cy1), (cx2,cy2); x is the
    // fraction of time between two frames, y the fraction of the change.
    void setBezier(int frame, float cx1, float cy1, float cx2, float cy2);
    // Fraction of the change from `frame` to `frame + 1` at `time` within them.
    float curvePercent(int frame, float time) const;
    // The same at `time` in seconds (frame + 1 must exist).
    float percentAt(int frame, float time) const;

    // Index of the last frame at or before `time`; -1 before the first frame.
    int frameAt(float time) const;
    // Interpolated values at `time` (stride of them) into out; false before the first frame.
    bool sample(float time, float* out) const;

    int stride;
    std::vector<float> times;
    std::vector<float> values;      // stride per frame
    std::vector<uint32_t> curves;   // per frame: 0 linear, 1 stepped, else 2 + index into bezier
    std::vector<float> bezier;      // kBezierSamples (x, y) pairs per curved frame
    static constexpr int kBezierSamples = 12;
};

class BoneTimeline : public CurveTimeline {
public:
    BoneTimeline(TimelineKind k) : CurveTimeline(k, k == TimelineKind::Rotate ? 1 : 2) {}
    void apply(Skeleton& sk, float time, const ApplyArgs& args) const override;
    void setToSetup(Skeleton& sk) const override;
};

class ColorTimeline : public CurveTimeline {
public:
    explicit ColorTimeline(bool twoColor)
        : CurveTimeline(twoColor ? TimelineKind::TwoColor : TimelineKind::Color, twoColor ? 7 : 4) {}
    void apply(Skeleton& sk, float time, const ApplyArgs& args) const override;
    void setToSetup(Skeleton& sk) const override;
};

class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline() : CurveTimeline(TimelineKind::Deform, 0) {}
    void apply(Skeleton& sk, float time, const ApplyArgs& args) const override;
    void setToSetup(Skeleton& sk) const override;
    const VertexAttachment* attachment = nullptr;
    std::vector<std::vector<float>> frameVertices;  // full length each (offset applied)
};

// Constraint timelines: read and kept so that durations and data are right; not applied.
class KeptTimeline : public CurveTimeline {
public:
    KeptTimeline(TimelineKind k, int valuesPerFrame) : CurveTimeline(k, valuesPerFrame) {}
    void apply(Skeleton&, float, const ApplyArgs&) const override {}
    void setToSetup(Skeleton&) const override {}
};

class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline() : Timeline(TimelineKind::Attachment) {}
    void apply(Skeleton& sk, float time, const ApplyArgs& args) const override;
    void setToSetup(Skeleton& sk) const override;
    float duration() const override { return times.empty() ? 0 : times.back(); }
    std::vector<float> times;
    std::vector<std::string> names;  // empty: no attachment
};

class DrawOrderTimeline : public Timeline {
public:
    DrawOrderTimeline() : Timeline(TimelineKind::DrawOrder) {}
    void apply(Skeleton& sk, float time, const ApplyArgs& args) const override;
    void setToSetup(Skeleton& sk) const override;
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
    void apply(Skeleton&, float, const ApplyArgs&) const override {}
    void setToSetup(Skeleton&) const override {}
    float duration() const override { return events.empty() ? 0 : events.back().time; }
    std::vector<Event> events;  // sorted by time
};

class Animation {
public:
    Animation(std::string n, std::vector<std::unique_ptr<Timeline>> tls, float dur, int propertyCount);
    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return timelines_; }
    bool keys(int propertyId) const {
        return std::binary_search(keyed_.begin(), keyed_.end(), propertyId);
    }
    // Poses every property this animation keys, at `time` (not wrapped, not clamped).
    void apply(Skeleton& sk, float time, float weight = 1) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    float duration_;
    // The property ids its timelines key, sorted: as small as the animation, not as the
    // skeleton, so a file of many bones and many animations cannot ask for their product.
    std::vector<int> keyed_;
};

// Dense property ids: four per bone, four per slot, one for the draw order.
inline int bonePropertyId(int bone, TimelineKind k) { return bone * 4 + static_cast<int>(k); }
inline int slotPropertyId(int boneCount, int slot, int which) { return boneCount * 4 + slot * 4 + which; }
inline int drawOrderPropertyId(int boneCount, int slotCount) { return boneCount * 4 + slotCount * 4; }
inline int propertyCount(int boneCount, int slotCount) { return boneCount * 4 + slotCount * 4 + 1; }

}  // namespace skel

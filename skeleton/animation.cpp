#include "skeleton/animation.h"

#include <algorithm>
#include <cmath>

#include "skeleton/skeleton.h"

namespace skel {
namespace {

// Signed difference of two angles, brought into [-180, 180): keys turn the short way.
float wrapAngle(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

float blend(float current, float setup, float value, const ApplyArgs& a) {
    float base = a.fromSetup ? setup : current;
    return a.weight >= 1 ? value : base + (value - base) * a.weight;
}

// A cubic Bezier from 0 to 1 with inner control values p1 and p2.
float bezierAt(float p1, float p2, float t) {
    float u = 1 - t;
    return 3 * u * t * (u * p1 + t * p2) + t * t * t;
}

// Discrete keys (attachment, draw order): the index of the key in force at `time`, or -1 when
// the timeline leaves the property alone or has already put it back to its setup value.
int discreteKey(const Timeline& tl, const std::vector<float>& times, Skeleton& sk, float time,
                const ApplyArgs& args) {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    if (it == times.begin()) {
        if (!args.keyedBelow) tl.setToSetup(sk);
        return -1;
    }
    if (args.weight < 0.5f) {
        if (args.fromSetup) tl.setToSetup(sk);
        return -1;
    }
    return static_cast<int>(it - times.begin()) - 1;
}

}  // namespace

void CurveTimeline::setBezier(int frame, float cx1, float cy1, float cx2, float cy2) {
    curves[frame] = 2 + static_cast<uint32_t>(bezier.size());
    cx1 = std::clamp(cx1, 0.0f, 1.0f);  // x must not run backwards
    cx2 = std::clamp(cx2, 0.0f, 1.0f);
    size_t at = bezier.size();
    bezier.resize(at + 2 * kBezierSamples);
    float* out = &bezier[at];
    for (int i = 1; i <= kBezierSamples; ++i, out += 2) {
        float t = float(i) / kBezierSamples;
        out[0] = bezierAt(cx1, cx2, t);
        out[1] = bezierAt(cy1, cy2, t);
    }
}

float CurveTimeline::curvePercent(int frame, float x) const {
    uint32_t c = curves[frame];
    if (c == 0) return x;
    if (c == 1) return 0;
    const float* s = &bezier[c - 2];
    float px = 0, py = 0;
    for (int i = 0; i < kBezierSamples; ++i, s += 2) {
        if (s[0] >= x) {
            float span = s[0] - px;
            return span > 0 ? py + (s[1] - py) * (x - px) / span : s[1];
        }
        px = s[0];
        py = s[1];
    }
    return py;
}

float CurveTimeline::percentAt(int frame, float time) const {
    float t0 = times[frame], t1 = times[frame + 1];
    return curvePercent(frame, t1 > t0 ? (time - t0) / (t1 - t0) : 1);
}

int CurveTimeline::frameAt(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

bool CurveTimeline::sample(float time, float* out) const {
    int f = frameAt(time);
    if (f < 0) return false;
    const float* a = &values[size_t(f) * stride];
    if (f + 1 >= static_cast<int>(times.size())) {
        std::copy(a, a + stride, out);
        return true;
    }
    float p = percentAt(f, time);
    const float* b = a + stride;
    if (kind == TimelineKind::Rotate) {
        out[0] = a[0] + wrapAngle(b[0] - a[0]) * p;
        return true;
    }
    for (int i = 0; i < stride; ++i) out[i] = a[i] + (b[i] - a[i]) * p;
    return true;
}

void BoneTimeline::apply(Skeleton& sk, float time, const ApplyArgs& args) const {
    Bone& bone = sk.bones[target];
    const BoneData& d = *bone.data;
    float v[2];
    if (!sample(time, v)) {
        if (!args.keyedBelow) setToSetup(sk);
        return;
    }
    switch (kind) {
    case TimelineKind::Rotate: {
        float value = d.rotation + v[0];
        if (args.weight >= 1) { bone.rotation = value; break; }
        float base = args.fromSetup ? d.rotation : bone.rotation;
        bone.rotation = base + wrapAngle(value - base) * args.weight;
        break;
    }
    case TimelineKind::Translate:
        bone.x = blend(bone.x, d.x, d.x + v[0], args);
        bone.y = blend(bone.y, d.y, d.y + v[1], args);
        break;
    case TimelineKind::Scale:
        bone.scaleX = blend(bone.scaleX, d.scaleX, d.scaleX * v[0], args);
        bone.scaleY = blend(bone.scaleY, d.scaleY, d.scaleY * v[1], args);
        break;
    default:  // Shear
        bone.shearX = blend(bone.shearX, d.shearX, d.shearX + v[0], args);
        bone.shearY = blend(bone.shearY, d.shearY, d.shearY + v[1], args);
        break;
    }
}

void BoneTimeline::setToSetup(Skeleton& sk) const {
    Bone& bone = sk.bones[target];
    const BoneData& d = *bone.data;
    switch (kind) {
    case TimelineKind::Rotate: bone.rotation = d.rotation; break;
    case TimelineKind::Translate: bone.x = d.x; bone.y = d.y; break;
    case TimelineKind::Scale: bone.scaleX = d.scaleX; bone.scaleY = d.scaleY; break;
    default: bone.shearX = d.shearX; bone.shearY = d.shearY; break;
    }
}

void ColorTimeline::apply(Skeleton& sk, float time, const ApplyArgs& args) const {
    Slot& slot = sk.slots[target];
    const SlotData& d = *slot.data;
    float v[7];
    if (!sample(time, v)) {
        if (!args.keyedBelow) setToSetup(sk);
        return;
    }
    slot.color.r = blend(slot.color.r, d.color.r, v[0], args);
    slot.color.g = blend(slot.color.g, d.color.g, v[1], args);
    slot.color.b = blend(slot.color.b, d.color.b, v[2], args);
    slot.color.a = blend(slot.color.a, d.color.a, v[3], args);
    if (stride == 7) {
        slot.darkColor.r = blend(slot.darkColor.r, d.darkColor.r, v[4], args);
        slot.darkColor.g = blend(slot.darkColor.g, d.darkColor.g, v[5], args);
        slot.darkColor.b = blend(slot.darkColor.b, d.darkColor.b, v[6], args);
    }
}

void ColorTimeline::setToSetup(Skeleton& sk) const {
    Slot& slot = sk.slots[target];
    slot.color = slot.data->color;
    if (stride == 7) slot.darkColor = slot.data->darkColor;
}

void DeformTimeline::apply(Skeleton& sk, float time, const ApplyArgs& args) const {
    Slot& slot = sk.slots[target];
    auto* va = dynamic_cast<const VertexAttachment*>(slot.attachment);
    if (!va || va->deformAttachment != attachment) return;
    int f = frameAt(time);
    if (f < 0) {
        if (!args.keyedBelow) slot.deform.clear();
        return;
    }
    size_t n = frameVertices[f].size();
    // The setup (undeformed) offsets are zero for weighted meshes, the vertices otherwise.
    auto setupAt = [&](size_t i) { return va->isWeighted() ? 0.0f : va->vertices[i]; };
    if (slot.deform.size() != n) {
        slot.deform.resize(n);
        for (size_t i = 0; i < n; ++i) slot.deform[i] = setupAt(i);
    }
    const float* a = frameVertices[f].data();
    const float* b = f + 1 < static_cast<int>(times.size()) ? frameVertices[f + 1].data() : nullptr;
    float p = b ? percentAt(f, time) : 0;
    for (size_t i = 0; i < n; ++i) {
        float v = b ? a[i] + (b[i] - a[i]) * p : a[i];
        slot.deform[i] = blend(slot.deform[i], setupAt(i), v, args);
    }
}

void DeformTimeline::setToSetup(Skeleton& sk) const { sk.slots[target].deform.clear(); }

void AttachmentTimeline::apply(Skeleton& sk, float time, const ApplyArgs& args) const {
    int key = discreteKey(*this, times, sk, time, args);
    if (key < 0) return;
    const std::string& name = names[size_t(key)];
    Slot& slot = sk.slots[target];
    if (name.empty()) {
        slot.attachment = nullptr;
    } else if (!slot.attachment || slot.attachment->name != name) {
        slot.attachment = sk.getAttachment(target, name);
    }
}

void AttachmentTimeline::setToSetup(Skeleton& sk) const {
    Slot& slot = sk.slots[target];
    const std::string& n = slot.data->attachmentName;
    slot.attachment = n.empty() ? nullptr : sk.getAttachment(target, n);
}

void DrawOrderTimeline::apply(Skeleton& sk, float time, const ApplyArgs& args) const {
    int key = discreteKey(*this, times, sk, time, args);
    if (key < 0) return;
    const auto& order = orders[size_t(key)];
    if (order.empty()) setToSetup(sk);
    else sk.drawOrder = order;
}

void DrawOrderTimeline::setToSetup(Skeleton& sk) const {
    for (size_t i = 0; i < sk.drawOrder.size(); ++i) sk.drawOrder[i] = static_cast<int>(i);
}

Animation::Animation(std::string n, std::vector<std::unique_ptr<Timeline>> tls, float dur, int count)
    : name_(std::move(n)), timelines_(std::move(tls)), duration_(dur) {
    for (auto& t : timelines_)
        if (t->propertyId >= 0 && t->propertyId < count) keyed_.push_back(t->propertyId);
    std::sort(keyed_.begin(), keyed_.end());
    keyed_.erase(std::unique(keyed_.begin(), keyed_.end()), keyed_.end());
}

void Animation::apply(Skeleton& sk, float time, float weight) const {
    ApplyArgs args;
    args.weight = weight;
    for (auto& t : timelines_) t->apply(sk, time, args);
}

}  // namespace skel

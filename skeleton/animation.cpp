/*
 * Poses a skeleton from keyed timelines. The Animation constructor prepares every timeline once,
 * and Animation::apply then lets each one find its keys around the given time, interpolate them
 * and blend the result into its bone, slot, draw order or constraint. What blending starts from
 * depends on MixBlend: Setup works from the setup pose, First and Replace from the current pose,
 * and before the first key only Setup and First change anything. The search hint in CurveTimeline
 * is the one thing that changes while sampling; the other shortcuts are fixed in prepare and must
 * give the same numbers as the plain path.
 */
#include "skeleton/animation.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "skeleton/angles.h"
#include "skeleton/skeleton.h"

namespace skel {
namespace {

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Gives 0 for 0, so a scale of zero has no sign to pass on in the scale mixing below.
float signum(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

void setColor(eng::Color4F& c, float r, float g, float b, float a) {
    c = {clamp01(r), clamp01(g), clamp01(b), clamp01(a)};
}
// Clamps the sum, not the step, so a channel stays within 0..1 however the mixes add up.
void addColor(eng::Color4F& c, float r, float g, float b, float a) {
    setColor(c, c.r + r, c.g + g, c.b + b, c.a + a);
}

// The setup order is simply the slot index: position i draws slot i.
void setupOrder(Skeleton& sk) {
    for (size_t i = 0; i < sk.drawOrder.size(); ++i) sk.drawOrder[i] = static_cast<int>(i);
}

// CurveTimeline::sample for a timeline of n values a frame, at a time at or after its first
// frame; inlined where n is a constant, so the copy and the interpolation unroll. Here and
// below a time that is no number (a NaN time scale) holds the last key rather than searching
// past the end.
[[gnu::always_inline]] inline void valuesAt(const CurveTimeline& tl, float time, float* out, size_t n) {
    const float* a;
    if (tl.isConstant()) {
        // prepare has found all keys equal bit for bit, so the first stands for any time and no
        // search is needed.
        a = tl.values.data();
    } else if (!(time < tl.times.back())) {
        a = &tl.values[(tl.times.size() - 1) * n];
    } else {
        // next is at least 1 because the time is not before the first key, so next - 1 is a valid
        // key.
        const int next = tl.nextFrame(time);
        a = &tl.values[size_t(next - 1) * n];
        if (!tl.holdsFrom(next - 1)) {
            // The following key's values lie right behind this one's. With keys (10, 0) and (20,
            // 4) and p = 0.5 the result is (15, 2).
            const float* b = a + n;
            const float p = tl.percentAt(next, time);
            for (size_t i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * p;
            return;
        }
    }
    for (size_t i = 0; i < n; ++i) out[i] = a[i];
}

}  // namespace

// --- curves ------------------------------------------------------------------------------

void CurveTimeline::setBezier(int frame, float cx1, float cy1, float cx2, float cy2) {
    // A frame's code is 0 for straight, 1 for stepped, and from 2 on the place of its points in
    // bezier plus 2. The first curve added gets 2, the next 2 + 2 * kBezierPoints.
    curves[size_t(frame)] = 2 + static_cast<uint32_t>(bezier.size());
    // Forward differences over ten steps of 0.1.
    float tmpx = (-cx1 * 2 + cx2) * 0.03f, tmpy = (-cy1 * 2 + cy2) * 0.03f;
    // The curve runs from (0, 0) to (1, 1), and these are its third, second and first differences
    // at the start. Control points at a third and two thirds make the higher ones zero and the
    // first 0.1, so x goes 0.1, 0.2, 0.3 and on. The two end points are not stored; bezierPercent
    // supplies them.
    float dddfx = ((cx1 - cx2) * 3 + 1) * 0.006f, dddfy = ((cy1 - cy2) * 3 + 1) * 0.006f;
    float ddfx = tmpx * 2 + dddfx, ddfy = tmpy * 2 + dddfy;
    float dfx = cx1 * 0.3f + tmpx + dddfx * 0.16666667f, dfy = cy1 * 0.3f + tmpy + dddfy * 0.16666667f;
    float x = dfx, y = dfy;
    for (int i = 0; i < kBezierPoints; ++i) {
        bezier.push_back(x);
        bezier.push_back(y);
        // The order counts: each difference is added to the one below it before it is itself moved
        // on. Swapping the steps would bend the curve.
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        x += dfx;
        y += dfy;
    }
}

// Finds the stored point at or beyond percent and interpolates from the one before it. Between
// (0.1, 0.02) and (0.2, 0.08), a percent of 0.15 gives 0.02 + 0.06 * 0.05 / 0.1 = 0.05. Ahead of
// the first point the line starts at (0, 0).
float CurveTimeline::bezierPercent(uint32_t c, float percent) const {
    const float* s = &bezier[c - 2];
    float x = 0;
    for (int i = 0; i < kBezierPoints; ++i) {
        x = s[i * 2];
        if (x >= percent) {
            if (i == 0) return s[1] * percent / x;
            float prevX = s[i * 2 - 2], prevY = s[i * 2 - 1];
            return prevY + (s[i * 2 + 1] - prevY) * (percent - prevX) / (x - prevX);
        }
    }
    // Past the last stored point the line runs on to the end point (1, 1).
    float y = s[kBezierPoints * 2 - 1];
    return y + (1 - y) * (percent - x) / (1 - x);
}

// Works out which shortcuts the keys allow. It rewrites holds_ and the flags without any lock, so
// it has to be finished before the timeline is sampled, and run again if the keys change.
void CurveTimeline::prepare(bool shortcuts) {
    hint_.store(1, std::memory_order_relaxed);
    holds_.clear();
    constant_ = false;
    const size_t n = times.size();
    // At least two keys are required because searchFrame reads times[1]. Equal neighbouring times
    // are allowed; a time that is not finite or runs backwards turns the shortcuts off.
    ordered_ = shortcuts && n >= 2 && std::isfinite(times[0]);
    for (size_t i = 1; ordered_ && i < n; ++i) ordered_ = std::isfinite(times[i]) && times[i - 1] <= times[i];
    const size_t s = size_t(stride);
    // The sizes are checked before the loops below index by them. A timeline that leaves here for
    // its sizes alone still has ordered_ set and keeps the quick search, but gets no holds.
    if (!ordered_ || s == 0 || values.size() < n * s || curves.size() < n) return;
    holds_.assign(n, 0);
    for (size_t i = 0; i + 1 < n; ++i) {
        const uint32_t c = curves[i];
        // Curved frames are never marked: only codes 0 and 1 qualify.
        bool holds = c <= 1;
        for (size_t k = 0; holds && k < s; ++k) {
            float a = values[i * s + k], b = values[(i + 1) * s + k], d = b - a;
            // Stepped: (b - a) * 0 is a zero; straight: b - a is one. Adding a zero to a
            // finite a gives a back, unless a is -0 (which would come back as +0).
            holds = std::isfinite(a) && std::isfinite(b) && std::isfinite(d) && !(a == 0 && std::signbit(a)) &&
                    (c == 1 || d == 0);
        }
        // The last entry stays 0, as no key follows it; that is why the test for a constant
        // timeline leaves it out.
        holds_[i] = holds;
    }
    // Compared bit for bit: the last key may be a -0 where the first is +0, and after the last
    // key the plain path gives the last key's own bits.
    constant_ = std::all_of(holds_.begin(), holds_.end() - 1, [](uint8_t h) { return h != 0; });
    // Compares each number with the same component of key 0. With a stride of 2, entries 2 and 3
    // are held against entries 0 and 1.
    for (size_t i = s; constant_ && i < n * s; ++i)
        constant_ = std::bit_cast<uint32_t>(values[i]) == std::bit_cast<uint32_t>(values[i % s]);
}

// nextFrame when the last answer was not it.
int CurveTimeline::searchFrame(float time) const {
    // Returns the index of the first key later than the time, at least 1, and the number of keys
    // when there is none.
    const size_t n = times.size();
    if (ordered_) {
        // The hint is only a guess and is checked against the times before it is used. Relaxed
        // order is therefore enough, and several skeletons sampling one animation can at worst
        // cost each other a search. With times 0, 1, 2, 3 and a hint of 1, a time of 1.4 gives 2.
        const size_t h = size_t(hint_.load(std::memory_order_relaxed));
        if (h + 1 < n && times[h] <= time && time < times[h + 1]) {  // on to the next frame
            hint_.store(int(h + 1), std::memory_order_relaxed);
            return int(h + 1);
        }
        if (time < times[1]) {  // back to the start (a loop wrapped): the search gives 1 too
            hint_.store(1, std::memory_order_relaxed);
            return 1;
        }
    }
    auto it = std::upper_bound(times.begin() + 1, times.end(), time);
    const int next = static_cast<int>(it - times.begin());
    // An answer past the last key is not kept, so the hint stays a valid index.
    if (ordered_ && size_t(next) < n) hint_.store(next, std::memory_order_relaxed);
    return next;
}

// Returns false before the first key, or without keys, and leaves out as it was; the callers then
// fall back on the setup values. out needs room for stride numbers.
bool CurveTimeline::sample(float time, float* out) const {
    if (times.empty() || time < times[0]) return false;
    switch (stride) {  // the common ones unrolled; path and IK keys take the plain loop
    case 2: valuesAt(*this, time, out, 2); break;
    case 4: valuesAt(*this, time, out, 4); break;
    case 7: valuesAt(*this, time, out, 7); break;
    default: valuesAt(*this, time, out, size_t(stride)); break;
    }
    return true;
}

// --- bones -------------------------------------------------------------------------------

void BoneTimeline::apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const {
    // Keys are relative to the setup pose: rotation, translation and shear are added to it, scale
    // multiplies it. alpha is the share of the key's pose that is mixed in.
    Bone& bone = sk.bones[size_t(target)];
    if (!bone.active) return;
    const BoneData& d = *bone.data;
    // Before the first key, Setup jumps to the setup value and First moves toward it by alpha.
    // From a rotation of 30 to a setup of 10 with alpha 0.25 gives 25. The other blends leave the
    // bone alone.
    if (time < times[0]) {
        if (blend != MixBlend::Setup && blend != MixBlend::First) return;
        bool setup = blend == MixBlend::Setup;
        switch (kind) {
        case TimelineKind::Rotate:
            bone.rotation = setup ? d.rotation : bone.rotation + (d.rotation - bone.rotation) * alpha;
            break;
        case TimelineKind::Translate:
            bone.x = setup ? d.x : bone.x + (d.x - bone.x) * alpha;
            bone.y = setup ? d.y : bone.y + (d.y - bone.y) * alpha;
            break;
        case TimelineKind::Scale:
            bone.scaleX = setup ? d.scaleX : bone.scaleX + (d.scaleX - bone.scaleX) * alpha;
            bone.scaleY = setup ? d.scaleY : bone.scaleY + (d.scaleY - bone.scaleY) * alpha;
            break;
        default:
            bone.shearX = setup ? d.shearX : bone.shearX + (d.shearX - bone.shearX) * alpha;
            bone.shearY = setup ? d.shearY : bone.shearY + (d.shearY - bone.shearY) * alpha;
            break;
        }
        return;
    }
    if (kind == TimelineKind::Rotate) {
        if (!(time < times.back())) {  // after the last key the value is not wrapped for setup
            float r = values.back();
            switch (blend) {
            case MixBlend::Setup: bone.rotation = d.rotation + r * alpha; break;
            case MixBlend::First:
            case MixBlend::Replace:
                // Turns the key into the distance from the current rotation to setup plus key, so
                // the Add case below can apply it. With setup 10, key 170 and a bone at -170 this
                // is 350, wrapped to -10: the bone turns the short way.
                r += d.rotation - bone.rotation;
                r = wrap180(r);
                [[fallthrough]];
            case MixBlend::Add: bone.rotation += r * alpha; break;
            }
            return;
        }
        float r;
        if (isConstant()) {
            r = values[0];
        } else {
            int next = nextFrame(time);
            r = values[size_t(next - 1)];
            if (!holdsFrom(next - 1)) {
                float p = percentAt(next, time);
                float prev = r;
                // Two keys are joined the short way round. From 170 to -170 the difference of -340
                // wraps to 20, so halfway is 180 and not 0.
                r = values[size_t(next)] - prev;
                r = prev + wrap180(r) * p;
            }
        }
        switch (blend) {
        case MixBlend::Setup: bone.rotation = d.rotation + wrap180(r) * alpha; break;
        case MixBlend::First:
        // Measured from the current rotation, then shared with Add, which wraps and applies it.
        case MixBlend::Replace: r += d.rotation - bone.rotation; [[fallthrough]];
        case MixBlend::Add: bone.rotation += wrap180(r) * alpha; break;
        }
        return;
    }
    float v[2];
    valuesAt(*this, time, v, 2);  // at or after the first frame here
    float x = v[0], y = v[1];
    if (kind == TimelineKind::Scale) {
        // A scale key is a factor on the setup scale: setup 2 and key 1.5 give 3.
        x *= d.scaleX;
        y *= d.scaleY;
        // At full weight there is nothing to mix, so the key's sign is taken as it is. Add puts on
        // only the difference from setup: a bone at 4 with setup 2 and x = 3 ends at 5.
        if (alpha == 1) {
            if (blend == MixBlend::Add) {
                bone.scaleX += x - d.scaleX;
                bone.scaleY += y - d.scaleY;
            } else {
                bone.scaleX = x;
                bone.scaleY = y;
            }
            return;
        }
        float bx, by;
        if (direction == MixDirection::Out) {  // keep the pose's sign
            switch (blend) {
            case MixBlend::Setup:
                bx = d.scaleX;
                by = d.scaleY;
                // Only the key's size is used, with the sign of the scale being left. From -1
                // toward 2 at alpha 0.5 this gives -1.5, so a flipped bone does not pass through
                // zero on the way.
                bone.scaleX = bx + (std::fabs(x) * signum(bx) - bx) * alpha;
                bone.scaleY = by + (std::fabs(y) * signum(by) - by) * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace:
                bx = bone.scaleX;
                by = bone.scaleY;
                bone.scaleX = bx + (std::fabs(x) * signum(bx) - bx) * alpha;
                bone.scaleY = by + (std::fabs(y) * signum(by) - by) * alpha;
                break;
            case MixBlend::Add:
                bx = bone.scaleX;
                by = bone.scaleY;
                bone.scaleX = bx + (std::fabs(x) * signum(bx) - d.scaleX) * alpha;
                bone.scaleY = by + (std::fabs(y) * signum(by) - d.scaleY) * alpha;
                break;
            }
        } else {  // take the key's sign
            switch (blend) {
            case MixBlend::Setup:
                // The starting scale takes the key's sign first, so a flip happens at once and
                // only the size is blended. Setup 1 and x = -2 at alpha 0.25 start from -1 and
                // give -1.25.
                bx = std::fabs(d.scaleX) * signum(x);
                by = std::fabs(d.scaleY) * signum(y);
                bone.scaleX = bx + (x - bx) * alpha;
                bone.scaleY = by + (y - by) * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace:
                bx = std::fabs(bone.scaleX) * signum(x);
                by = std::fabs(bone.scaleY) * signum(y);
                bone.scaleX = bx + (x - bx) * alpha;
                bone.scaleY = by + (y - by) * alpha;
                break;
            case MixBlend::Add:
                // Here bx and by hold signs, not scales. The bone's size gets the key's sign, then
                // the key's difference from the setup size is added by alpha: bone 1, setup 1 and
                // x = 3 at 0.5 give 2.
                bx = signum(x);
                by = signum(y);
                bone.scaleX = std::fabs(bone.scaleX) * bx + (x - std::fabs(d.scaleX) * bx) * alpha;
                bone.scaleY = std::fabs(bone.scaleY) * by + (y - std::fabs(d.scaleY) * by) * alpha;
                break;
            }
        }
        return;
    }
    // Translate and shear blend alike, so from here on one piece of code works on whichever pair
    // was chosen. Rotate and scale have returned by now.
    float &bxr = kind == TimelineKind::Translate ? bone.x : bone.shearX;
    float &byr = kind == TimelineKind::Translate ? bone.y : bone.shearY;
    float sx = kind == TimelineKind::Translate ? d.x : d.shearX;
    float sy = kind == TimelineKind::Translate ? d.y : d.shearY;
    switch (blend) {
    case MixBlend::Setup:
        bxr = sx + x * alpha;
        byr = sy + y * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        // Moves from the current value toward setup plus key. At 11 with setup 10, key 5 and alpha
        // 0.5 it goes to 13.
        bxr += (sx + x - bxr) * alpha;
        byr += (sy + y - byr) * alpha;
        break;
    case MixBlend::Add:
        bxr += x * alpha;
        byr += y * alpha;
        break;
    }
}

// --- slots -------------------------------------------------------------------------------

void ColorTimeline::apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection) const {
    // Colour keys are whole colours, not offsets from setup. Add has no case of its own and mixes
    // toward the key as Replace does.
    Slot& slot = sk.slots[size_t(target)];
    if (!sk.bones[size_t(slot.data->bone)].active) return;
    const SlotData& d = *slot.data;
    // Seven numbers a key mean a light colour with alpha followed by a dark colour without, at
    // v[4] to v[6].
    const bool two = stride == 7;
    float v[7];
    if (!sample(time, v)) {
        if (blend == MixBlend::Setup) {
            slot.color = d.color;
            if (two) slot.darkColor = d.darkColor;
        } else if (blend == MixBlend::First) {
            addColor(slot.color, (d.color.r - slot.color.r) * alpha, (d.color.g - slot.color.g) * alpha,
                     (d.color.b - slot.color.b) * alpha, (d.color.a - slot.color.a) * alpha);
            if (two)
                addColor(slot.darkColor, (d.darkColor.r - slot.darkColor.r) * alpha,
                         (d.darkColor.g - slot.darkColor.g) * alpha, (d.darkColor.b - slot.darkColor.b) * alpha, 0);
        }
        return;
    }
    if (alpha == 1) {
        setColor(slot.color, v[0], v[1], v[2], v[3]);
        if (two) setColor(slot.darkColor, v[4], v[5], v[6], 1);
        return;
    }
    if (blend == MixBlend::Setup) {
        // Starting again from setup makes the mix below independent of the last pose: setup 0.4
        // and key 1 at alpha 0.5 give 0.7 every time.
        slot.color = d.color;
        if (two) slot.darkColor = d.darkColor;
    }
    eng::Color4F& c = slot.color;
    addColor(c, (v[0] - c.r) * alpha, (v[1] - c.g) * alpha, (v[2] - c.b) * alpha, (v[3] - c.a) * alpha);
    if (two) {
        eng::Color4F& k = slot.darkColor;
        // The dark colour's alpha is not keyed, so its step is 0.
        addColor(k, (v[4] - k.r) * alpha, (v[5] - k.g) * alpha, (v[6] - k.b) * alpha, 0);
    }
}

void DeformTimeline::apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection) const {
    Slot& slot = sk.slots[size_t(target)];
    if (!sk.bones[size_t(slot.data->bone)].active) return;
    const Attachment* att = slot.attachment;
    // Regions and points are turned away before the cast, which is valid only for attachments with
    // vertices.
    if (!att || att->type == AttachmentType::Region || att->type == AttachmentType::Point) return;
    auto* va = static_cast<const VertexAttachment*>(att);
    // The keys fit the vertices of one attachment, so they apply only while the slot shows one
    // that takes its deform from it.
    if (va->deformAttachment != attachment) return;
    std::vector<float>& deform = slot.deform;
    // An empty deform means undeformed, so there is no current shape to mix from. Mixing from the
    // zeros that resize fills in would pull an unweighted mesh toward the origin.
    if (deform.empty()) blend = MixBlend::Setup;
    // The first key sets the length for all; every other key is read up to n and must be as long.
    const size_t n = frameVertices[0].size();
    const bool weighted = va->isWeighted();
    // The undeformed offsets: zero for weighted meshes, the vertices otherwise.
    const float* setup = weighted || va->vertices.size() < n ? nullptr : va->vertices.data();
    auto setupAt = [&](size_t i) { return setup ? setup[i] : 0.0f; };
    if (time < times[0]) {
        if (blend == MixBlend::Setup) {
            // Clearing is how the undeformed shape is restored.
            deform.clear();
        } else if (blend == MixBlend::First) {
            if (alpha == 1) {
                deform.clear();
                return;
            }
            deform.resize(n, 0.0f);
            if (!weighted) {
                for (size_t i = 0; i < n; ++i) deform[i] += (setupAt(i) - deform[i]) * alpha;
            } else {
                // The setup offsets of a weighted mesh are zero, so moving toward them is just
                // shrinking: alpha 0.25 keeps 0.75 of each.
                float keep = 1 - alpha;
                for (size_t i = 0; i < n; ++i) deform[i] *= keep;
            }
        }
        return;
    }
    deform.resize(n, 0.0f);
    const float* a;
    const float* b = nullptr;
    float p = 0;
    if (!(time < times.back())) {
        a = frameVertices.back().data();
    } else {
        int next = nextFrame(time);
        a = frameVertices[size_t(next - 1)].data();
        b = frameVertices[size_t(next)].data();
        p = percentAt(next, time);
    }
    // The key's offsets (interpolated between two keys), then blended: one loop per case.
    float* out = deform.data();
    // With no second key, at or after the last one, the key's numbers are taken as they are.
    auto value = [&](size_t i) { return b ? a[i] + (b[i] - a[i]) * p : a[i]; };
    if (alpha == 1 && blend != MixBlend::Add) {
        if (b) {
            for (size_t i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * p;
        } else {
            std::copy(a, a + n, out);
        }
        return;
    }
    switch (blend) {
    case MixBlend::Setup:
        for (size_t i = 0; i < n; ++i) {
            float v = value(i);
            // Mixes from the undeformed shape, not the current one. Unweighted, a vertex at 10
            // with a key of 12 and alpha 0.5 gives 11; weighted, the offset is simply scaled.
            out[i] = weighted ? v * alpha : setupAt(i) + (v - setupAt(i)) * alpha;
        }
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        for (size_t i = 0; i < n; ++i) out[i] += (value(i) - out[i]) * alpha;
        break;
    case MixBlend::Add:
        for (size_t i = 0; i < n; ++i) {
            float v = value(i);
            // An unweighted key holds vertex positions, so the setup position is taken off first
            // and only the movement is added.
            if (alpha == 1) out[i] += weighted ? v : v - setupAt(i);
            else out[i] += weighted ? v * alpha : (v - setupAt(i)) * alpha;
        }
        break;
    }
}

void AttachmentTimeline::apply(Skeleton& sk, float time, float, MixBlend blend, MixDirection direction) const {
    Slot& slot = sk.slots[size_t(target)];
    if (!sk.bones[size_t(slot.data->bone)].active) return;
    // An empty name empties the slot; any other is looked up through the skeleton for this slot.
    auto setTo = [&](const std::string& name) {
        slot.setAttachment(name.empty() ? nullptr : sk.getAttachment(target, name));
    };
    // An animation being mixed out does not show its keyed attachments. An attachment cannot be
    // half shown, so alpha is not used, and only Setup puts the setup one back.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) setTo(slot.data->attachmentName);
        return;
    }
    int key = keyAt(time);
    if (key < 0) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setTo(slot.data->attachmentName);
        return;
    }
    setTo(names[size_t(key)]);
}

void DrawOrderTimeline::apply(Skeleton& sk, float time, float, MixBlend blend, MixDirection direction) const {
    // As with attachments, mixing out applies no keys, and alpha plays no part.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) setupOrder(sk);
        return;
    }
    if (times.empty() || time < times[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setupOrder(sk);
        return;
    }
    // Picks the last key at or before the time. With times 0, 1, 2 and a time of 1.5, upper_bound
    // gives 2 and the key is 1.
    size_t key = time >= times.back() ? times.size() - 1
                                      : size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    const auto& order = orders[key];
    // An empty order stands for the setup order. One of the wrong length falls back to it too, so
    // drawOrder keeps one entry for each slot.
    if (order.empty() || order.size() != sk.drawOrder.size()) setupOrder(sk);
    else sk.drawOrder = order;
}

// --- constraints -------------------------------------------------------------------------

void ConstraintTimeline::apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const {
    // Five numbers is the widest key read here, that of the IK constraint.
    float v[5];
    const bool before = !sample(time, v);
    if (before && blend != MixBlend::Setup && blend != MixBlend::First) return;
    const bool setup = blend == MixBlend::Setup;
    // Blends one number: to the setup value before the first key, else toward the key.
    auto mix = [&](float& cur, float data, float key) {
        // With setup 1, a current value of 0.2, a key of 0.6 and alpha 0.5, Setup gives 0.8 and
        // the other blends 0.4. Add is treated like Replace.
        if (before) cur = setup ? data : cur + (data - cur) * alpha;
        else if (setup) cur = data + (key - data) * alpha;
        else cur += (key - cur) * alpha;
    };
    switch (kind) {
    case TimelineKind::IkConstraint: {
        IkConstraint& c = sk.ikConstraints[size_t(target)];
        if (!c.active) return;
        const IkConstraintData& d = *c.data;
        mix(c.mix, d.mix, v[0]);
        mix(c.softness, d.softness, v[1]);
        // The flags are not blended: the key's while mixing in, else the setup's.
        if (before || (setup && direction == MixDirection::Out)) {
            c.bendDirection = d.bendDirection;
            c.compress = d.compress;
            c.stretch = d.stretch;
        } else if (direction == MixDirection::In) {
            // The flags of the key at or before the time, not interpolated.
            size_t key = !(time < times.back()) ? times.size() - 1 : size_t(nextFrame(time) - 1);
            // The three flags follow mix and softness in the same key, at places 2 to 4. When
            // mixing out with a blend other than Setup, neither branch runs and they stay as they
            // are.
            const float* f = &values[key * size_t(stride)];
            c.bendDirection = int(f[2]);
            c.compress = f[3] != 0;
            c.stretch = f[4] != 0;
        }
        break;
    }
    case TimelineKind::TransformConstraint: {
        TransformConstraint& c = sk.transformConstraints[size_t(target)];
        if (!c.active) return;
        const TransformConstraintData& d = *c.data;
        mix(c.rotateMix, d.rotateMix, v[0]);
        mix(c.translateMix, d.translateMix, v[1]);
        mix(c.scaleMix, d.scaleMix, v[2]);
        mix(c.shearMix, d.shearMix, v[3]);
        break;
    }
    default: {
        // The remaining kinds all belong to path constraints, so target is an index into that
        // list.
        PathConstraint& c = sk.pathConstraints[size_t(target)];
        if (!c.active) return;
        const PathConstraintData& d = *c.data;
        if (kind == TimelineKind::PathConstraintPosition) {
            mix(c.position, d.position, v[0]);
        } else if (kind == TimelineKind::PathConstraintSpacing) {
            mix(c.spacing, d.spacing, v[0]);
        } else {
            mix(c.rotateMix, d.rotateMix, v[0]);
            mix(c.translateMix, d.translateMix, v[1]);
        }
        break;
    }
    }
}

Animation::Animation(std::string n, std::vector<std::unique_ptr<Timeline>> tls, float dur)
    : name_(std::move(n)), timelines_(std::move(tls)), duration_(dur) {
    for (auto& t : timelines_) {
        // Has to come before the first apply, as it sets up the search hint and the shortcuts.
        t->prepare();
        keyed_.push_back(t->propertyId);
    }
    // Leaves each property id once, in rising order: 7, 3, 7 becomes 3, 7. unique only drops
    // neighbours, so the sort must come first.
    std::sort(keyed_.begin(), keyed_.end());
    keyed_.erase(std::unique(keyed_.begin(), keyed_.end()), keyed_.end());
}

void Animation::apply(Skeleton& sk, float time, float alpha, MixBlend blend, MixDirection direction) const {
    // The timelines run in list order, each working on what the earlier ones left in the skeleton.
    for (auto& t : timelines_) t->apply(sk, time, alpha, blend, direction);
}

}  // namespace skel

/*
 * Holds the lookups of a rig, the Keyer that writes animation keys, and the two passes that finish
 * and check a rig. The Keyer helpers turn fractions of the duration or wave formulas into plain
 * timed keys; bone motion all ends in boneKeys, which rounds, merges and sorts. completeAnimations
 * then fills the gaps between animations and validateRig reports what is still inconsistent. The
 * order matters: validateRig expects a key exactly at each animation's rounded duration, which
 * completeAnimations supplies when it is missing.
 */
#include "tools/assetgen/skeletons/rig.h"

#include <algorithm>
#include <cmath>

namespace skelgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples per cycle of a wave; linear keys this dense read as smooth motion.
constexpr int kWaveSamples = 12;

// Times are written with four decimals; rounding here keeps keys and durations equal in the file.
double roundTime(double t) { return std::round(t * 10000.0) / 10000.0; }

// Reads the last element and not the maximum, so the keys must already be sorted. An empty
// timeline counts as ending at 0.
template <typename Key>
double lastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0.0 : keys.back().time;
}

// Stable, so keys at the same time keep the order they were added in. That order decides which way
// a step between two such keys goes.
template <typename Key>
void sortByTime(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

// The result points into the vector, as with findSlot and findRegion, so adding elements can leave
// it dangling. The first match wins, and null means there is none.
const Bone* Rig::findBone(const std::string& name) const {
    for (const Bone& b : bones)
        if (b.name == name) return &b;
    return nullptr;
}

const Slot* Rig::findSlot(const std::string& name) const {
    for (const Slot& s : slots)
        if (s.name == name) return &s;
    return nullptr;
}

const Region* Rig::findRegion(const std::string& name) const {
    for (const Region& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

// Rounds in the same way as completeAnimations and validateRig round the duration, so at(1) equals
// the end time they compare with.
double Keyer::at(double fraction) const { return roundTime(fraction * anim_.duration); }

// Adds to what the timeline already holds. Two calls for the same bone and channel interleave
// their keys in time; their values are not summed.
void Keyer::boneKeys(const std::string& bone, Channel ch, std::vector<BoneKey> keys) {
    auto& dst = anim_.bones[{bone, ch}];
    for (BoneKey& k : keys) k.time = roundTime(k.time);
    dst.insert(dst.end(), keys.begin(), keys.end());
    sortByTime(dst);
}

// Places keys at fifths of each gap between poses, with the value following smoothstep. From 0 to
// 10 over one second the keys at 0, 0.2, 0.4, 0.6, 0.8 and 1 hold 0, 1.04, 3.52, 6.48, 8.96 and
// 10. The motion thus slows down at every pose, not just at the first and last.
void Keyer::eased(const std::string& bone, Channel ch, std::vector<BoneKey> poses) {
    constexpr int kSteps = 5;
    std::stable_sort(poses.begin(), poses.end(),
                     [](const BoneKey& a, const BoneKey& b) { return a.time < b.time; });
    std::vector<BoneKey> out;
    for (size_t i = 0; i < poses.size(); ++i) {
        if (i == 0) {
            out.push_back(poses[0]);
            continue;
        }
        const BoneKey& a = poses[i - 1];
        const BoneKey& b = poses[i];
        const bool moves = a.x != b.x || a.y != b.y;
        for (int s = 1; s <= kSteps; ++s) {
            // Two equal poses are a hold and need just the closing key. Without that key the next
            // move would start from the earlier pose's time.
            if (!moves && s < kSteps) continue;
            const double u = static_cast<double>(s) / kSteps;
            const double e = u * u * (3 - 2 * u);
            // Time advances evenly with u while the value follows e; easing both would distort the
            // curve.
            out.push_back({a.time + (b.time - a.time) * u, a.x + (b.x - a.x) * e,
                           a.y + (b.y - a.y) * e});
        }
    }
    boneKeys(bone, ch, std::move(out));
}

void Keyer::rotate(const std::string& bone, std::initializer_list<std::pair<double, double>> keys) {
    std::vector<BoneKey> out;
    for (const auto& [f, angle] : keys) out.push_back({at(f), angle, 0});
    eased(bone, Channel::Rotate, std::move(out));
}

void Keyer::translate(const std::string& bone, std::initializer_list<Triple> keys) {
    std::vector<BoneKey> out;
    for (const Triple& k : keys) out.push_back({at(k.f), k.x, k.y});
    eased(bone, Channel::Translate, std::move(out));
}

// The values are factors on the setup scale, so 1 leaves the bone as it is.
void Keyer::scale(const std::string& bone, std::initializer_list<Triple> keys) {
    std::vector<BoneKey> out;
    for (const Triple& k : keys) out.push_back({at(k.f), k.x, k.y});
    eased(bone, Channel::Scale, std::move(out));
}

// Writes samples + 1 keys, as both ends are included, and joins them without easing because fn
// already shapes the motion. A count below 1 is raised to 1, which also avoids dividing by zero.
void Keyer::sampled(const std::string& bone, Channel ch, int samples,
                    const std::function<std::pair<double, double>(double)>& fn) {
    std::vector<BoneKey> out;
    samples = std::max(1, samples);
    for (int i = 0; i <= samples; ++i) {
        const double f = static_cast<double>(i) / samples;
        const auto [x, y] = fn(f);
        out.push_back({f * duration(), x, y});
    }
    boneKeys(bone, ch, std::move(out));
}

// Keys go in directly, with no easing, since a slot switches from one attachment to the next and
// has nothing in between.
void Keyer::attach(const std::string& slot,
                   std::initializer_list<std::pair<double, std::string>> keys) {
    auto& dst = anim_.attachments[slot];
    for (const auto& [f, name] : keys) dst.push_back({at(f), name});
    sortByTime(dst);
}

void Keyer::colour(const std::string& slot, std::initializer_list<std::pair<double, Rgba>> keys) {
    auto& dst = anim_.colors[slot];
    for (const auto& [f, c] : keys) dst.push_back({at(f), c});
    sortByTime(dst);
}

namespace {

// The sample points of a wave: kWaveSamples per cycle, first at 0 and last at 1.
template <typename F>
std::vector<BoneKey> sampleWave(double duration, int cycles, F value) {
    std::vector<BoneKey> keys;
    // Two cycles give 24 steps and so 25 keys. With 0 cycles there are still 13 keys, all holding
    // the value set by the phase.
    const int n = std::max(1, cycles) * kWaveSamples;
    for (int i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        auto [x, y] = value(f);
        keys.push_back({f * duration, x, y});
    }
    return keys;
}

}  // namespace

// The phase is in cycles, not radians: 0.25 starts the wave at offset + amplitude. With whole
// cycles the sine is the same at f = 0 and f = 1, so first and last keys agree up to rounding
// error.
void Keyer::rotateWave(const std::string& bone, double amplitude, int cycles, double phase,
                       double offset) {
    boneKeys(bone, Channel::Rotate, sampleWave(duration(), cycles, [&](double f) {
                 return std::pair{offset + amplitude * std::sin(2 * kPi * (cycles * f + phase)), 0.0};
             }));
}

// Both axes share one sine, so the bone swings along a straight line through (ox, oy). An
// elliptical path cannot come from a single call.
void Keyer::translateWave(const std::string& bone, double ax, double ay, int cycles, double phase,
                          double ox, double oy) {
    boneKeys(bone, Channel::Translate, sampleWave(duration(), cycles, [&](double f) {
                 const double s = std::sin(2 * kPi * (cycles * f + phase));
                 return std::pair{ox + ax * s, oy + ay * s};
             }));
}

// Uses pi and not 2 pi because |sin| repeats every half turn, which makes each bounce one arch.
// With 2 bounces and phase 0 the bone is at 0 for f = 0, 0.5 and 1 and at ay for f = 0.25 and
// 0.75. A negative ay turns the hops into dips.
void Keyer::translateBounce(const std::string& bone, double ay, int bounces, double phase) {
    boneKeys(bone, Channel::Translate, sampleWave(duration(), bounces, [&](double f) {
                 return std::pair{0.0, ay * std::fabs(std::sin(kPi * (bounces * f + phase)))};
             }));
}

void Keyer::scaleWave(const std::string& bone, double ax, double ay, int cycles, double phase) {
    boneKeys(bone, Channel::Scale, sampleWave(duration(), cycles, [&](double f) {
                 const double s = std::sin(2 * kPi * (cycles * f + phase));
                 return std::pair{1 + ax * s, 1 + ay * s};
             }));
}

// Works in two passes, because the full set of keyed channels and slots must be known before any
// single animation can be filled in.
void completeAnimations(Rig& rig) {
    std::set<std::pair<std::string, Channel>> boneChannels;
    std::set<std::string> attachmentSlots, colourSlots;
    for (const Animation& a : rig.animations) {
        for (const auto& [key, keys] : a.bones) boneChannels.insert(key);
        for (const auto& [slot, keys] : a.attachments) attachmentSlots.insert(slot);
        for (const auto& [slot, keys] : a.colors) colourSlots.insert(slot);
    }
    // Taken out so that no filler colour keys are made for slots the game colours itself. Keys a
    // recipe wrote for them stay, and validateRig reports those.
    for (const std::string& s : rig.gameColourSlots) colourSlots.erase(s);

    for (Animation& a : rig.animations) {
        // Key times are rounded to four decimals, so the duration must be too before it is
        // compared with them.
        const double d = roundTime(a.duration);
        // A timeline that starts late would hold whatever the previous animation left until
        // its first key; start every one at 0 from the setup pose instead.
        for (auto& [key, keys] : a.bones) {
            if (keys.empty() || keys.front().time <= 0) continue;
            // The setup pose is 1 for scale, which multiplies, and 0 for the channels that add.
            // The added key also makes a ramp: a rotation first keyed to 10 at 0.5 now passes 5 at
            // 0.25.
            const double v = key.second == Channel::Scale ? 1.0 : 0.0;
            keys.insert(keys.begin(), BoneKey{0, v, v});
        }
        for (auto& [slot, keys] : a.attachments) {
            if (keys.empty() || keys.front().time <= 0) continue;
            const Slot* s = rig.findSlot(slot);
            keys.insert(keys.begin(), AttachmentKey{0, s ? s->attachment : std::string()});
        }
        for (auto& [slot, keys] : a.colors) {
            if (keys.empty() || keys.front().time <= 0) continue;
            const Slot* s = rig.findSlot(slot);
            keys.insert(keys.begin(), ColorKey{0, s ? s->color : Rgba{}});
        }
        for (const auto& key : boneChannels) {
            if (a.bones.count(key)) continue;
            const double v = key.second == Channel::Scale ? 1.0 : 0.0;
            // The second key at d makes this timeline reach the end, which often spares the
            // pinning step below.
            a.bones[key] = {{0, v, v}, {d, v, v}};
        }
        for (const std::string& slot : attachmentSlots) {
            if (a.attachments.count(slot)) continue;
            const Slot* s = rig.findSlot(slot);
            // One key is enough, because an attachment holds until the next key.
            a.attachments[slot] = {{0, s ? s->attachment : std::string()}};
        }
        for (const std::string& slot : colourSlots) {
            if (a.colors.count(slot)) continue;
            const Slot* s = rig.findSlot(slot);
            const Rgba c = s ? s->color : Rgba{};
            a.colors[slot] = {{0, c}, {d, c}};
        }

        // Must come after the filling above, whose keys count towards the last time. Keys beyond d
        // are not trimmed here; validateRig reports them.
        double last = 0;
        for (const auto& [key, keys] : a.bones) last = std::max(last, lastTime(keys));
        for (const auto& [slot, keys] : a.attachments) last = std::max(last, lastTime(keys));
        for (const auto& [slot, keys] : a.colors) last = std::max(last, lastTime(keys));
        if (last < d) {
            // Hold the pose of some channel until the end, so the animation lasts its duration.
            if (a.bones.empty()) {
                // Neutral keys on the first bone change nothing in the pose and merely carry the
                // end time. This relies on the rig having at least one bone.
                a.bones[{rig.bones.front().name, Channel::Rotate}] = {{0, 0, 0}, {d, 0, 0}};
            } else {
                // One timeline reaching d is enough, so the first in map order is used. With a
                // duration of 2 and its last key at 1.5, that key is repeated at 2 and the value
                // stays put.
                auto& keys = a.bones.begin()->second;
                BoneKey end = keys.back();
                end.time = d;
                keys.push_back(end);
            }
        }
    }
}

std::vector<std::string> validateRig(const Rig& rig) {
    std::vector<std::string> problems;
    std::set<std::string> seenBones;
    for (const Bone& b : rig.bones) {
        // Checked before the bone itself is recorded, so a bone naming itself as parent is
        // reported too, as is a parent that does not exist. posePose depends on this order.
        if (!b.parent.empty() && !seenBones.count(b.parent))
            problems.push_back("bone " + b.name + " comes before its parent " + b.parent);
        if (!seenBones.insert(b.name).second) problems.push_back("bone " + b.name + " twice");
    }
    std::set<std::string> seenSlots;
    for (const Slot& s : rig.slots) {
        if (!rig.findBone(s.bone)) problems.push_back("slot " + s.name + " on unknown bone " + s.bone);
        if (!seenSlots.insert(s.name).second) problems.push_back("slot " + s.name + " twice");
    }
    // Names are paired with their slot, because a region may be shown in several slots and a key
    // may name just those belonging to its own. The set must be complete before the slots and
    // animations are checked against it.
    std::set<std::pair<std::string, std::string>> attachmentNames;
    for (const Attachment& at : rig.attachments) {
        if (!rig.findSlot(at.slot))
            problems.push_back("attachment " + at.name + " in unknown slot " + at.slot);
        if (!rig.findRegion(at.name)) problems.push_back("attachment " + at.name + " has no region");
        attachmentNames.insert({at.slot, at.name});
    }
    for (const Slot& s : rig.slots)
        if (!s.attachment.empty() && !attachmentNames.count({s.name, s.attachment}))
            problems.push_back("slot " + s.name + " shows missing attachment " + s.attachment);
    for (const Animation& a : rig.animations) {
        const std::string where = "animation " + a.name + ": ";
        // Compared rounded, like the keys. For a duration of 0.66666 a key at the end is stored as
        // 0.6667, which the raw value would put outside.
        const double d = roundTime(a.duration);
        double last = 0;
        for (const auto& [key, keys] : a.bones) {
            if (!rig.findBone(key.first)) problems.push_back(where + "unknown bone " + key.first);
            for (const BoneKey& k : keys)
                if (k.time < 0 || k.time > d) problems.push_back(where + "key outside on " + key.first);
            last = std::max(last, lastTime(keys));
        }
        for (const auto& [slot, keys] : a.attachments) {
            if (!rig.findSlot(slot)) problems.push_back(where + "unknown slot " + slot);
            for (const AttachmentKey& k : keys) {
                // An empty name hides the slot and so needs no attachment behind it.
                if (!k.name.empty() && !attachmentNames.count({slot, k.name}))
                    problems.push_back(where + "slot " + slot + " has no attachment " + k.name);
                if (k.time < 0 || k.time > d) problems.push_back(where + "key outside on " + slot);
            }
            last = std::max(last, lastTime(keys));
        }
        for (const auto& [slot, keys] : a.colors) {
            if (!rig.findSlot(slot)) problems.push_back(where + "unknown slot " + slot);
            if (rig.gameColourSlots.count(slot))
                problems.push_back(where + "keys the colour of " + slot + ", which the game sets");
            for (const ColorKey& k : keys)
                if (k.time < 0 || k.time > d) problems.push_back(where + "key outside on " + slot);
            last = std::max(last, lastTime(keys));
        }
        // After completeAnimations the last key is not before d, so for a completed rig this
        // points to keys that run past the end.
        if (std::fabs(last - d) > 1e-9) problems.push_back(where + "last key is not at its duration");
    }
    return problems;
}

}  // namespace skelgen

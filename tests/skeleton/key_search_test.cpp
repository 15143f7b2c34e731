// The timelines' shortcuts (the last key found tried before a binary search, segments whose
// keys hold the value skipping the curve) against the plain search and curve: the same key,
// and poses equal to the last bit, whatever the times do.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "test_support.h"

using namespace skel;

namespace {

int plainNextFrame(const CurveTimeline& tl, float time) {
    return int(std::upper_bound(tl.times.begin() + 1, tl.times.end(), time) - tl.times.begin());
}

void fillKeys(BoneTimeline& tl, std::vector<float> times) {
    tl.times = std::move(times);
    for (size_t i = 0; i < tl.times.size(); ++i) tl.values.insert(tl.values.end(), {float(i), -float(i)});
    tl.curves.assign(tl.times.size(), 0);
    tl.prepare();
}

}  // namespace

// Each row: keys, then the times asked in that order (each at or after the first key and
// before the last, as the callers ask).
TEST(KeySearch, NextFrameIsTheBinarySearchsAnswer) {
    struct Case { const char* what; std::vector<float> times; std::vector<float> asked; } cases[] = {
        {"forward in small steps", {0, 0.25f, 0.5f, 1, 2},
         {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.9f, 1.1f, 1.5f, 1.99f}},
        {"exactly at key times", {0, 0.25f, 0.5f, 1, 2}, {0, 0.25f, 0.5f, 1, 0.5f, 0.25f, 0}},
        {"just before key times", {0, 0.25f, 0.5f, 1, 2},
         {std::nextafter(0.25f, 0.0f), 0.25f, std::nextafter(0.5f, 0.0f), 0.5f, std::nextafter(2.0f, 0.0f)}},
        {"a loop wrapping", {0, 0.25f, 0.5f, 1, 2}, {1.5f, 1.9f, 0.01f, 0.3f, 1.9f, 0, 0.2f}},
        {"backwards", {0, 0.25f, 0.5f, 1, 2}, {1.9f, 1.2f, 0.9f, 0.6f, 0.4f, 0.24f, 0.1f, 0}},
        {"jumps both ways", {0, 0.25f, 0.5f, 1, 2}, {0.3f, 1.5f, 0.6f, 0.01f, 1.0f, 0.26f, 1.99f, 0.3f}},
        {"two keys at one time", {0, 0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.5f, 0.49f, 0.5f, 0.7f, 0.5f, 0}},
        {"two keys", {0, 1}, {0, 0.5f, 0.99f, 0.25f}},
        {"a first key after zero", {0.5f, 0.75f, 1.5f}, {0.5f, 0.74f, 0.75f, 1.4f, 0.6f}},
        {"keys that do not start at zero, asked early", {0.5f, 0.75f, 1.5f}, {0.8f, 0.5f, 0.1f, 0.8f}},
        {"unordered keys: never taken for ordered", {0, 1, 0.5f, 2}, {0.4f, 0.6f, 1.5f, 0.6f, 0.4f}},
        {"an infinite key", {0, 0.5f, std::numeric_limits<float>::infinity()}, {0.1f, 0.6f, 0.2f, 1e30f}},
    };
    for (auto& c : cases) {
        BoneTimeline tl(TimelineKind::Translate);
        fillKeys(tl, c.times);
        for (float t : c.asked) EXPECT_EQ(tl.nextFrame(t), plainNextFrame(tl, t)) << c.what << " at " << t;
    }
    // A timeline never prepared (built by hand) searches every time.
    BoneTimeline bare(TimelineKind::Translate);
    bare.times = {0, 1, 0.5f, 2};
    bare.values.assign(8, 0);
    bare.curves.assign(4, 0);
    for (float t : {0.4f, 0.6f, 1.5f, 0.6f, 0.4f}) EXPECT_EQ(bare.nextFrame(t), plainNextFrame(bare, t)) << "unprepared at " << t;
}

// One timeline in two skeletons' animations at different times: whatever the other asked last,
// each gets the search's answer.
TEST(KeySearch, ATimelineSharedByTwoUsersAnswersEachAlike) {
    BoneTimeline tl(TimelineKind::Translate);
    fillKeys(tl, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1});
    for (int frame = 0; frame < 240; ++frame) {
        float a = std::fmod(frame / 60.0f, 1.0f), b = std::fmod(0.55f + frame / 37.0f, 1.0f);
        float c = 0.999f - std::fmod(frame / 45.0f, 0.999f);  // a third going backwards
        for (float t : {a, b, c}) ASSERT_EQ(tl.nextFrame(t), plainNextFrame(tl, t)) << "frame " << frame << " at " << t;
    }
}

// Which segments hold their first key's value: the curve may be skipped only where the plain
// a + (b - a) * p gives back a, bit for bit, for every p in [0, 1].
TEST(KeySearch, SegmentsHoldOnlyWhereTheCurveCannotChangeTheValue) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> times;
        std::vector<float> values;  // two per key
        std::vector<uint32_t> curves;
        std::vector<bool> holds;    // per segment
        bool constant;              // the first key's values at any time from it on
    } cases[] = {
        {"equal keys, straight", {0, 1}, {3, 4, 3, 4}, {0, 0}, {true}, true},
        {"one value moves", {0, 1}, {3, 4, 3, 5}, {0, 0}, {false}, false},
        {"different keys, stepped", {0, 1, 2}, {3, 4, 7, 8, 7, 8}, {1, 0, 0}, {true, true}, false},
        {"equal keys, stepped", {0, 1, 2}, {3, 4, 3, 4, 3, 4}, {1, 1, 0}, {true, true}, true},
        {"equal keys, then a different last one, stepped", {0, 1, 2}, {3, 4, 3, 4, 3, 5}, {0, 1, 0}, {true, true}, false},
        {"equal keys on a Bezier", {0, 1}, {3, 4, 3, 4}, {2, 0}, {false}, false},
        {"zero", {0, 1}, {0, 0, 0, 0}, {0, 0}, {true}, true},
        {"-0 (would come back as +0)", {0, 1}, {-0.0f, 1, -0.0f, 1}, {0, 0}, {false}, false},
        {"-0 stepped", {0, 1}, {1, -0.0f, 2, 5}, {1, 0}, {false}, false},
        {"+0 to -0 (the last key's -0 shows from it on)", {0, 1}, {0, 1, -0.0f, 1}, {0, 0}, {true}, false},
        {"infinite keys", {0, 1}, {inf, 1, inf, 1}, {0, 0}, {false}, false},
        {"a NaN key", {0, 1}, {nan, 1, nan, 1}, {0, 0}, {false}, false},
        {"stepped to a NaN", {0, 1}, {1, 1, nan, 1}, {1, 0}, {false}, false},
        {"stepped over a difference beyond float", {0, 1}, {-3e38f, 1, 3e38f, 1}, {1, 0}, {false}, false},
        {"the middle one of three", {0, 1, 2}, {1, 1, 2, 2, 2, 2}, {0, 0, 0}, {false, true}, false},
        {"the first one of three", {0, 1, 2}, {1, 1, 1, 1, 2, 2}, {0, 0, 0}, {true, false}, false},
        {"keys at one time", {0, 0, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0}, {true, true}, true},
        {"times going backwards: nothing taken for granted", {0, 2, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0}, {false, false}, false},
        {"an infinite time", {0, inf}, {1, 1, 1, 1}, {0, 0}, {false}, false},
        {"one key", {0}, {1, 1}, {0}, {}, false},
    };
    for (auto& c : cases) {
        BoneTimeline tl(TimelineKind::Translate);
        tl.times = c.times;
        tl.values = c.values;
        tl.curves = c.curves;
        if (c.curves[0] >= 2) {
            tl.curves[0] = 0;
            tl.setBezier(0, 0.25f, 0, 0.75f, 1);
        }
        tl.prepare();
        for (size_t i = 0; i < c.holds.size(); ++i) EXPECT_EQ(tl.holdsFrom(int(i)), c.holds[i]) << c.what << ", segment " << i;
        EXPECT_FALSE(tl.holdsFrom(int(c.times.size()) - 1)) << c.what << ": nothing after the last key";
        EXPECT_EQ(tl.isConstant(), c.constant) << c.what;
        // At the last key: that key's own bits, shortcut or not.
        float after[2];
        ASSERT_TRUE(tl.sample(c.times.back(), after));
        for (size_t k = 0; k < 2; ++k)
            EXPECT_EQ(std::bit_cast<uint32_t>(after[k]), std::bit_cast<uint32_t>(c.values[c.values.size() - 2 + k]))
                << c.what << ", value " << k;
        tl.prepare(false);
        for (size_t i = 0; i < c.holds.size(); ++i) EXPECT_FALSE(tl.holdsFrom(int(i))) << c.what << " without shortcuts";
        EXPECT_FALSE(tl.isConstant()) << c.what << " without shortcuts";
    }
}

namespace {

// Bones keyed every way the shortcuts touch: equal keys (straight and curved), stepped keys,
// -0, keys at one time, rotations that wrap; a colour, an IK constraint's keys and attachments.
const char* kKeys = R"({
 "bones": [{"name": "root"}, {"name": "a", "parent": "root", "length": 20, "rotation": 30},
           {"name": "b", "parent": "a", "x": 20, "rotation": -15, "scaleX": 1.5, "scaleY": -0.75, "shearX": 4},
           {"name": "c", "parent": "root", "x": 35, "y": 12}],
 "slots": [{"name": "s", "bone": "b", "color": "ff8040c0", "attachment": "one"}],
 "skins": {"default": {"s": {"one": {"width": 4, "height": 4}, "two": {"width": 6, "height": 6}}}},
 "ik": [{"name": "reach", "bones": ["a", "b"], "target": "c", "mix": 0.5}],
 "animations": {
  "flat": {"bones": {
    "a": {"rotate": [{"time": 0, "angle": 10}, {"time": 0.5, "angle": 10}, {"time": 1, "angle": 10}],
          "translate": [{"time": 0, "x": -0, "y": 5}, {"time": 1, "x": -0, "y": 5}],
          "scale": [{"time": 0, "x": 1, "y": 1, "curve": "stepped"}, {"time": 0.5, "x": 2, "y": -3},
                    {"time": 1, "x": 2, "y": -3}]},
    "b": {"shear": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 0, "y": 0}],
          "rotate": [{"time": 0, "angle": 45, "curve": [0.25, 0, 0.75, 1]}, {"time": 1, "angle": 45}]}},
   "slots": {"s": {"color": [{"time": 0, "color": "ffffff80"}, {"time": 1, "color": "ffffff80"}]}}},
  "moving": {"bones": {
    "a": {"rotate": [{"time": 0, "angle": 170, "curve": "stepped"}, {"time": 0.3, "angle": -170},
                     {"time": 0.6, "angle": 350}, {"time": 0.6, "angle": 355}, {"time": 1, "angle": 0}],
          "translate": [{"time": 0.2, "x": 3, "y": 4}, {"time": 0.7, "x": -6, "y": 9, "curve": [0.5, 0, 0.5, 1]},
                        {"time": 1, "x": 0, "y": 0}]},
    "b": {"scale": [{"time": 0, "x": 1.2, "y": 0.8}, {"time": 0.4, "x": -1, "y": 1.1}, {"time": 1, "x": 1.2, "y": 0.8}],
          "rotate": [{"time": 0, "angle": -0}, {"time": 0.5, "angle": -0}, {"time": 1, "angle": 90}]}},
   "slots": {"s": {"color": [{"time": 0, "color": "ff000080"}, {"time": 0.5, "color": "00ff00ff"}, {"time": 1, "color": "ff000080"}],
                   "attachment": [{"time": 0.25, "name": "two"}, {"time": 0.75, "name": "one"}]}},
   "ik": {"reach": [{"time": 0, "mix": 1, "bendPositive": false}, {"time": 0.5, "mix": 1, "bendPositive": false},
                    {"time": 0.8, "mix": 0.2, "softness": 3}]}}
 }
})";

std::shared_ptr<SkeletonData> keysData(bool shortcuts) {
    SkeletonJson reader(nullptr);
    std::shared_ptr<SkeletonData> d(reader.readSkeletonData(kKeys, "keys.json"));
    EXPECT_TRUE(d) << reader.getError();
    if (d && !shortcuts)
        for (auto& a : d->animations)
            for (auto& t : a->getTimelines()) t->prepare(false);
    return d;
}

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The first difference between two poses, "" when they are the same to the bit.
std::string poseDifference(const Skeleton& got, const Skeleton& want) {
    std::ostringstream o;
    for (size_t i = 0; i < got.bones.size(); ++i) {
        const Bone &g = got.bones[i], &w = want.bones[i];
        const float gv[] = {g.x, g.y, g.rotation, g.scaleX, g.scaleY, g.shearX, g.shearY, g.a, g.b, g.c, g.d, g.worldX, g.worldY};
        const float wv[] = {w.x, w.y, w.rotation, w.scaleX, w.scaleY, w.shearX, w.shearY, w.a, w.b, w.c, w.d, w.worldX, w.worldY};
        for (size_t k = 0; k < std::size(gv); ++k)
            if (!sameBits(gv[k], wv[k])) o << "bone " << i << " value " << k << ": " << gv[k] << " vs " << wv[k] << "; ";
    }
    for (size_t i = 0; i < got.slots.size(); ++i) {
        const Slot &g = got.slots[i], &w = want.slots[i];
        if (!sameBits(g.color, w.color)) o << "slot " << i << " colour; ";
        if (g.attachment != w.attachment && (!g.attachment || !w.attachment || g.attachment->name != w.attachment->name))
            o << "slot " << i << " attachment; ";
    }
    for (size_t i = 0; i < got.ikConstraints.size(); ++i) {
        const IkConstraint &g = got.ikConstraints[i], &w = want.ikConstraints[i];
        if (!sameBits(g.mix, w.mix) || !sameBits(g.softness, w.softness) || g.bendDirection != w.bendDirection)
            o << "ik " << i << "; ";
    }
    return o.str();
}

// "set T NAME [loop]; alpha T A; speed T S; mix D; run N DT": run updates and applies N frames.
struct Player {
    std::shared_ptr<SkeletonData> data;
    Skeleton sk;
    AnimationState st;
    explicit Player(std::shared_ptr<SkeletonData> d) : data(std::move(d)), sk(*data), st(*data) {}
    // Does one command; for "run", the number of frames and their dt.
    bool command(const std::string& cmd, int& frames, float& dt) {
        std::stringstream in(cmd);
        std::string op, name, flag;
        int track = 0;
        float v = 0;
        in >> op;
        frames = 0;
        if (op == "set") {
            in >> track >> name >> flag;
            return st.setAnimation(track, name, flag == "loop") != nullptr;
        }
        if (op == "alpha" || op == "speed") {
            in >> track >> v;
            TrackEntry* e = st.getCurrent(track);
            if (!e) return false;
            if (op == "alpha") e->setAlpha(v);
            else e->setTimeScale(v);
            return true;
        }
        if (op == "mix") {
            in >> v;
            st.getStateData().setDefaultMix(v);
            return true;
        }
        if (op == "run") {
            in >> frames >> dt;
            return true;
        }
        return false;
    }
    void frame(float dt) {
        st.update(dt);
        st.apply(sk);
        sk.updateWorldTransform();
    }
};

}  // namespace

// Each row: what two skeletons play over the same data (the second a step behind, with its own
// commands after "|"); every frame both are posed from prepared data and from data whose
// timelines take the plain path, and the poses must be the same to the bit.
TEST(KeySearch, PosesWithShortcutsEqualThePlainOnesToTheBit) {
    struct Case { const char* what; const char* first; const char* second; } cases[] = {
        {"looping forward, frame by frame", "set 0 moving loop; run 200 0.0166667", "set 0 flat loop; run 200 0.0166667"},
        {"at key times exactly", "set 0 moving loop; run 24 0.05", "set 0 moving; run 24 0.1"},
        {"long and odd steps", "set 0 moving loop; run 30 0.37; run 10 0.01; run 5 0.7", "set 0 moving loop; run 45 0.123"},
        {"backwards", "set 0 moving loop; run 50 0.0166667; speed 0 -1; run 100 0.0166667",
         "set 0 moving; speed 0 -0.5; run 30 0.02"},
        {"mixed over a lower track at half weight",
         "set 0 flat loop; set 1 moving loop; alpha 1 0.5; run 90 0.0166667",
         "set 0 moving loop; set 1 flat loop; alpha 1 0.3; run 90 0.02"},
        {"cross-fades between the two",
         "mix 0.4; set 0 flat loop; run 20 0.0166667; set 0 moving loop; run 40 0.0166667; set 0 flat loop; run 40 0.0166667",
         "mix 0.25; set 0 moving loop; run 13 0.03; set 0 flat; run 30 0.03; set 0 moving; run 30 0.02"},
        {"the same animation at two times", "set 0 moving loop; run 120 0.0166667", "set 0 moving loop; run 1 0.5; run 120 0.0166667"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fast = keysData(true), plain = keysData(false);
        ASSERT_TRUE(fast && plain);
        Player f1(fast), f2(fast), p1(plain), p2(plain);
        std::vector<std::string> script1, script2;
        for (auto [text, out] : {std::pair{c.first, &script1}, std::pair{c.second, &script2}}) {
            std::stringstream all(text);
            std::string cmd;
            while (std::getline(all, cmd, ';')) out->push_back(cmd);
        }
        // Both scripts step together; each run's frames alternate between the two skeletons.
        size_t i1 = 0, i2 = 0;
        int left1 = 0, left2 = 0, frame = 0;
        float dt1 = 0, dt2 = 0;
        while (i1 < script1.size() || i2 < script2.size() || left1 > 0 || left2 > 0) {
            while (left1 == 0 && i1 < script1.size()) {
                int n;
                float dt;
                ASSERT_TRUE(f1.command(script1[i1], n, dt) && p1.command(script1[i1], n, dt)) << script1[i1];
                ++i1;
                if (n > 0) left1 = n, dt1 = dt;
            }
            while (left2 == 0 && i2 < script2.size()) {
                int n;
                float dt;
                ASSERT_TRUE(f2.command(script2[i2], n, dt) && p2.command(script2[i2], n, dt)) << script2[i2];
                ++i2;
                if (n > 0) left2 = n, dt2 = dt;
            }
            if (left1 > 0) {
                f1.frame(dt1);
                p1.frame(dt1);
                --left1;
                ASSERT_EQ(poseDifference(f1.sk, p1.sk), "") << "first skeleton, frame " << frame;
            }
            if (left2 > 0) {
                f2.frame(dt2);
                p2.frame(dt2);
                --left2;
                ASSERT_EQ(poseDifference(f2.sk, p2.sk), "") << "second skeleton, frame " << frame;
            }
            ++frame;
        }
    }
}

// Animations applied straight, every blend and direction at several weights, at times over
// the whole length: the prepared timelines pose exactly as the plain ones.
TEST(KeySearch, EveryBlendAndWeightPosesAsThePlainPath) {
    auto fast = keysData(true), plain = keysData(false);
    ASSERT_TRUE(fast && plain);
    Skeleton fs(*fast), ps(*plain);
    const MixBlend blends[] = {MixBlend::Setup, MixBlend::First, MixBlend::Replace, MixBlend::Add};
    for (const char* name : {"flat", "moving"}) {
        const Animation *fa = fast->findAnimation(name), *pa = plain->findAnimation(name);
        ASSERT_TRUE(fa && pa);
        for (MixBlend blend : blends)
            for (MixDirection dir : {MixDirection::In, MixDirection::Out})
                for (float alpha : {1.0f, 0.5f, 0.0f}) {
                    fs.setToSetupPose();
                    ps.setToSetupPose();
                    // Forward, then back, then by jumps; the pose carries over for First,
                    // Replace and Add, so every step builds on the one before.
                    for (int k = 0; k < 90; ++k) {
                        float t = k < 40 ? k * 0.03f : k < 70 ? 1.2f - (k - 40) * 0.04f : std::fmod(k * 0.377f, 1.1f);
                        fa->apply(fs, t, alpha, blend, dir);
                        pa->apply(ps, t, alpha, blend, dir);
                        ASSERT_EQ(poseDifference(fs, ps), "")
                            << name << " blend " << int(blend) << " dir " << int(dir) << " alpha " << alpha << " t " << t;
                    }
                }
    }
}

// A looping entry's time into its animation skips fmod inside the first loop; at and past the
// end, before the start (played backwards) and at -0 it must still be exactly fmod's.
TEST(KeySearch, LoopTimeIsFmodsToTheBit) {
    auto data = keysData(true);
    ASSERT_TRUE(data);
    const float d = data->findAnimation("moving")->getDuration();
    ASSERT_EQ(d, 1.0f);
    struct Case { const char* what; std::vector<float> steps; float speed; } cases[] = {
        {"inside the first loop", {0.25f, 0.5f}, 1},
        {"exactly at the end", {1.0f}, 1},
        {"just short of the end", {std::nextafter(1.0f, 0.0f)}, 1},
        {"past the end", {1.0f, 0.75f, 2.5f}, 1},
        {"backwards before the start", {0.25f, 0.5f, 3.0f}, -1},
        {"backwards to zero", {0.5f}, -1},  // 0.5 forward, then 0.5 back: 0
        {"not yet moved", {}, 1},
    };
    for (auto& c : cases) {
        AnimationState st(*data);
        TrackEntry* e = st.setAnimation(0, "moving", true);
        ASSERT_TRUE(e);
        if (c.speed < 0 && !c.steps.empty()) st.update(c.steps[0]);  // somewhere to go back from
        e->setTimeScale(c.speed);
        for (float dt : c.steps) {
            st.update(dt);
            const float want = std::fmod(e->getTrackTime(), d);
            EXPECT_TRUE(sameBits(e->getAnimationTime(), want))
                << c.what << ": track time " << e->getTrackTime() << " gives " << e->getAnimationTime() << ", fmod " << want;
        }
        EXPECT_TRUE(sameBits(e->getAnimationTime(), std::fmod(e->getTrackTime(), d))) << c.what;
    }
}

// A time that is no number (a NaN time scale) holds every curve's last key instead of
// searching past the end of the keys (which read beyond them before).
TEST(KeySearch, ANanTimeHoldsTheLastKeys) {
    auto data = keysData(true);
    ASSERT_TRUE(data);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Animation* moving = data->findAnimation("moving");
    Skeleton atNan(*data), atEnd(*data);
    for (MixBlend blend : {MixBlend::Setup, MixBlend::First, MixBlend::Replace}) {
        atNan.setToSetupPose();
        atEnd.setToSetupPose();
        moving->apply(atNan, nan, 1, blend);
        moving->apply(atEnd, 5.0f, 1, blend);
        EXPECT_EQ(poseDifference(atNan, atEnd), "") << "blend " << int(blend);
    }
    // Through the state: a NaN time scale on a looping entry, mixed at half weight.
    AnimationState st(*data);
    st.setAnimation(0, "flat", true);
    TrackEntry* e = st.setAnimation(1, "moving", true);
    e->setAlpha(0.5f);
    st.update(0.1f);
    e->setTimeScale(nan);
    st.update(0.1f);
    ASSERT_TRUE(std::isnan(e->getAnimationTime()));
    Skeleton sk(*data);
    st.apply(sk);
    EXPECT_NEAR(sk.bones[3].x, 35, 1e-4);  // c, keyed by nothing, untouched
}

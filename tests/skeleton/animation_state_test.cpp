#include <gtest/gtest.h>

#include <sstream>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "test_support.h"

using namespace skel;

namespace {

// a: 1 s, b: 0.5 s, c: 2 s, zero: no keys; t keys the root's translation, r30 its rotation.
const char* kTracks = R"({
 "bones": [{"name": "root"}, {"name": "child", "parent": "root", "x": 3}],
 "slots": [{"name": "s", "bone": "root"}],
 "animations": {
  "a": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
  "b": {"bones": {"child": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 10}]}}},
  "c": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": 20}]}}},
  "zero": {},
  "t": {"bones": {"root": {"translate": [{"time": 0, "x": 10}, {"time": 1, "x": 10}]}}},
  "r30": {"bones": {"root": {"rotate": [{"time": 0, "angle": 30}]}}},
  "fade": {"slots": {"s": {"color": [{"time": 0, "color": "ffffff00"}]}}}
 }
})";

std::shared_ptr<SkeletonData> tracksData() {
    SkeletonJson reader(nullptr);
    auto d = reader.readSkeletonData(kTracks, "tracks.json");
    EXPECT_TRUE(d) << reader.getError();
    return std::shared_ptr<SkeletonData>(std::move(d));
}

// Runs "set T NAME [loop]; add T NAME DELAY [loop]; clear [T]; update DT" on a state.
void run(AnimationState& st, const std::string& script) {
    std::stringstream all(script);
    std::string cmd;
    while (std::getline(all, cmd, ';')) {
        std::stringstream in(cmd);
        std::string op, name, flag;
        int track = 0;
        float value = 0;
        in >> op;
        if (op == "set") {
            in >> track >> name >> flag;
            st.setAnimation(track, name, flag == "loop");
        } else if (op == "add") {
            in >> track >> name >> value >> flag;
            st.addAnimation(track, name, flag == "loop", value);
        } else if (op == "clear") {
            if (in >> track) st.clearTrack(track);
            else st.clearTracks();
        } else if (op == "update") {
            in >> value;
            st.update(value);
        } else {
            ADD_FAILURE() << "bad op " << op;
        }
    }
}

std::string describe(const AnimationState& st, int track) {
    TrackEntry* e = st.getCurrent(track);
    if (!e) return "-";
    std::ostringstream o;
    o << e->getAnimation()->getName() << ">" << (e->getNext() ? e->getNext()->getAnimation()->getName() : "-");
    o.precision(3);
    o << std::fixed << "@" << e->getTrackTime();
    return o.str();
}

}  // namespace

// Each row: a script, then what tracks 0 and 1 show: current>next@trackTime ("-" for none).
TEST(AnimationState, TracksAndQueues) {
    struct Case { const char* script; const char* track0; const char* track1; } cases[] = {
        {"set 0 a", "a>-@0.000", "-"},
        {"set 0 a; update 2.5", "a>-@2.500", "-"},                          // ended, stays current
        {"set 0 a; add 0 b 0; update 0.5", "a>b@0.500", "-"},
        {"set 0 a; add 0 b 0; update 1.25", "b>-@0.250", "-"},              // starts at a's end
        {"set 0 a loop; update 2.5; add 0 b 0; update 0.4", "a>b@2.900", "-"},
        {"set 0 a loop; update 2.5; add 0 b 0; update 0.6", "b>-@0.100", "-"},  // end of that loop
        {"set 0 a; add 0 b 0.3; update 0.4", "b>-@0.100", "-"},             // a positive delay
        {"set 0 a; add 0 b -0.25; update 0.8", "a>b@0.800", "-"},           // below 0: as 0, at a's end
        {"set 0 a; add 0 b -0.25; update 1.1", "b>-@0.100", "-"},
        {"set 0 a loop; update 0.5; add 0 b -3; update 0.6", "b>-@0.100", "-"},
        {"set 0 zero; update 0.2; add 0 b -1; update 0.1", "b>-@0.100", "-"},  // no length: at once
        {"set 0 a; add 0 b 0; add 0 c 0; update 1.6", "c>-@0.100", "-"},    // behind the last entry
        {"set 0 a; add 0 zero 0; add 0 b 0; update 1.1", "b>-@0.100", "-"}, // several in one step
        {"set 0 a; update 0.5; add 0 b 0; update 0.6", "b>-@0.100", "-"},
        {"set 0 a; update 3; add 0 b 0; update 0.1", "b>-@0.100", "-"},     // behind an ended entry
        {"set 0 a; add 0 b 0; set 0 c; update 5", "c>-@5.000", "-"},        // set drops the queue
        {"set 0 a; add 0 b 0; add 0 c 0; set 0 b; add 0 a 0; add 0 c 0; update 1.6", "c>-@0.100", "-"},  // reused entries
        {"add 1 b 0", "-", "b>-@0.000"},                                    // empty track: at once
        {"add 1 b 0.5; update 0.25", "-", "b>-@0.000"},                     // waits for its delay
        {"add 1 b 0.5; update 0.75", "-", "b>-@0.250"},
        {"set 0 a; set 1 b; clear", "-", "-"},
        {"set 0 a; set 1 b; clear 1", "a>-@0.000", "-"},
        {"set 0 a; add 0 b 0; clear; add 0 c 0; update 0.5", "c>-@0.500", "-"},
        {"set 0 nothing", "-", "-"},
        {"set 0 a; add 0 nothing 0", "a>-@0.000", "-"},                     // nothing queued
        {"set -1 a; set 64 a; add 99 a 0", "-", "-"},
        {"set 0 a; clear 5; clear -1", "a>-@0.000", "-"},                  // tracks never made
        {"set 0 a; update 0.5; update -1; update 0.25", "a>-@0.750", "-"},  // a negative step is none
    };
    auto data = tracksData();
    for (auto& c : cases) {
        skeltest::LogCapture log;
        AnimationState st(*data);
        run(st, c.script);
        EXPECT_EQ(describe(st, 0), c.track0) << c.script;
        EXPECT_EQ(describe(st, 1), c.track1) << c.script;
        if (std::string(c.script).find("nothing") != std::string::npos) {
            EXPECT_TRUE(log.contains("Animation not found: nothing")) << c.script;
        }
        if (std::string(c.script).find("set 64") != std::string::npos) {
            EXPECT_TRUE(log.contains("setAnimation: track -1 is out of range (0 to 63)")) << c.script;
            EXPECT_TRUE(log.contains("setAnimation: track 64 is out of range (0 to 63)")) << c.script;
            EXPECT_TRUE(log.contains("addAnimation: track 99 is out of range (0 to 63)")) << c.script;
        }
    }
}

TEST(AnimationState, LongQueuesPlayInOrder) {
    auto data = tracksData();
    AnimationState st(*data);
    for (int i = 0; i < 2001; ++i) st.addAnimation(0, i % 2 ? "a" : "b", false, 0);
    // b a b a ...: 0.5 + 1 per pair.
    st.update(1.5f * 100 + 0.25f);
    EXPECT_EQ(describe(st, 0), "b>a@0.250");
    st.clearTracks();
    EXPECT_EQ(st.getCurrent(0), nullptr);
    for (int i = 0; i < 2001; ++i) st.addAnimation(0, "a", false, 0);
    st.update(2000.5f);
    EXPECT_EQ(describe(st, 0), "a>-@0.500");
}

TEST(AnimationState, ListenerHearsEveryNewCurrentEntry) {
    auto data = tracksData();
    AnimationState st(*data);
    std::vector<std::string> heard;
    st.setStartListener([&](int track, const std::string& name) { heard.push_back(std::to_string(track) + name); });
    run(st, "set 0 a; add 0 b 0; add 0 b 0; add 1 c 0; update 1.25; update 0.5; set 0 a; set 0 nothing");
    EXPECT_EQ(heard, (std::vector<std::string>{"0a", "1c", "0b", "0b", "0a"}));
}

class Pose : public ::testing::Test {
protected:
    std::shared_ptr<SkeletonData> data = tracksData();
    Skeleton sk{*data};
    AnimationState st{*data};
    void step(const std::string& script) {
        run(st, script);
        st.apply(sk);
    }
};

TEST_F(Pose, HigherTracksOverrideWhereTheyKey) {
    step("set 0 a; set 1 r30; set 2 t; update 0.5");
    EXPECT_NEAR(sk.bones[0].rotation, 30, 1e-4);  // track 1 over track 0
    EXPECT_NEAR(sk.bones[0].x, 10, 1e-4);         // only track 2 keys it
    step("clear 1; clear 2; update 0");
    EXPECT_NEAR(sk.bones[0].rotation, 45, 1e-4);  // track 0 shows again
    EXPECT_NEAR(sk.bones[0].x, 10, 1e-4);         // nobody keys it: the pose stays
    step("update 0.25");
    EXPECT_NEAR(sk.bones[0].rotation, 67.5, 1e-4);
}

TEST_F(Pose, AnEndedEntryHoldsItsLastPoseUntilReplaced) {
    step("set 0 a; update 0.5");
    EXPECT_NEAR(sk.bones[0].rotation, 45, 1e-4);
    for (float dt : {0.75f, 2.0f, 30.0f}) {
        step("update " + std::to_string(dt));
        EXPECT_NEAR(sk.bones[0].rotation, 90, 1e-4) << dt;
        ASSERT_TRUE(st.getCurrent(0));
        EXPECT_EQ(st.getCurrent(0)->getAnimation()->getName(), "a");
    }
    step("add 0 r30 0; update 0.1");  // behind an ended entry: at the next step
    EXPECT_NEAR(sk.bones[0].rotation, 30, 1e-4);
}

TEST_F(Pose, AReplacedEntryGivesBackWhatOnlyItKeyed) {
    step("set 0 t; update 0.1");
    EXPECT_NEAR(sk.bones[0].x, 10, 1e-4);
    step("set 0 a; update 0.5");
    EXPECT_NEAR(sk.bones[0].x, 0, 1e-4);          // back to setup: no mix
    EXPECT_NEAR(sk.bones[0].rotation, 45, 1e-4);
    step("set 0 t; update 0.1");
    step("clear; set 0 a; update 0.5");
    EXPECT_NEAR(sk.bones[0].x, 10, 1e-4);         // after a clear nothing is given back
}

TEST_F(Pose, AMixCrossFades) {
    st.getStateData().setMix("t", "a", 0.5f);
    step("set 0 t; update 0.1");
    step("set 0 a; update 0.25");
    EXPECT_NEAR(sk.bones[0].x, 5, 1e-3);          // halfway back to setup
    EXPECT_NEAR(sk.bones[0].rotation, 22.5f * 0.5f, 1e-3);
    step("update 0.25");
    EXPECT_NEAR(sk.bones[0].x, 0, 1e-4);
    EXPECT_NEAR(sk.bones[0].rotation, 45, 1e-3);
}

TEST_F(Pose, TheGamesOwnSlotAlphaStaysUnlessKeyed) {
    Slot* s = sk.findSlot("s");
    ASSERT_TRUE(s);
    s->color.a = 0;
    step("set 0 a; update 0.5; add 0 c 0; update 1");
    EXPECT_EQ(s->color.a, 0);
    step("set 1 fade; update 0.1");
    EXPECT_EQ(s->color.a, 0);  // keyed to 0 as well
    s->color.a = 1;
    sk.setToSetupPose();
    EXPECT_EQ(s->color.a, 1);
    EXPECT_EQ(sk.findSlot("nope"), nullptr);
}

// A queued entry mixes from the entry it follows only if that one was ever shown; entries that
// start and end inside one update are passed over, so the mix runs from what was on screen.
TEST(AnimationState, QueuedEntriesMixFromWhatWasShown) {
    auto data = tracksData();
    struct Case { bool shown; const char* from; } cases[] = {{true, "a"}, {false, "-"}};
    for (const auto& c : cases) {
        Skeleton sk(*data);
        AnimationState st(*data);
        st.getStateData().setDefaultMix(0.25f);
        st.setAnimation(0, "a", false);
        if (c.shown) st.apply(sk);
        st.addAnimation(0, "zero", false, 0);  // at a's end less the mix: 0.75
        st.addAnimation(0, "b", false, 0);     // zero lasts nothing: at once after it
        st.update(0.8f);
        ASSERT_TRUE(st.getCurrent(0));
        EXPECT_EQ(st.getCurrent(0)->getAnimation()->getName(), "b");
        TrackEntry* from = st.getCurrent(0)->getMixingFrom();
        EXPECT_EQ(from ? from->getAnimation()->getName() : std::string("-"), c.from) << c.shown;
        if (from) {
            EXPECT_EQ(from->getMixingFrom(), nullptr);
        }
    }
}

// Three entries mixing, the oldest and the middle one keying x and the newest not: the oldest
// is held only as long as the newest has not mixed in (then both give x back to setup).
TEST(AnimationState, AnOldEntryIsHeldUntilTheNewestMixesIn) {
    SkeletonJson reader(nullptr);
    std::shared_ptr<SkeletonData> data(reader.readSkeletonData(R"({"bones":[{"name":"root"}],"animations":{
        "x10":{"bones":{"root":{"translate":[{"time":0,"x":10}]}}},
        "x20":{"bones":{"root":{"translate":[{"time":0,"x":20}]}}},
        "turn":{"bones":{"root":{"rotate":[{"time":0,"angle":30}]}}}}})"));
    ASSERT_TRUE(data) << reader.getError();
    Skeleton sk(*data);
    AnimationState st(*data);
    st.getStateData().setDefaultMix(0.4f);
    st.setAnimation(0, "x10", true);
    st.apply(sk);
    st.update(0.1f);
    st.setAnimation(0, "x20", true);
    st.update(0.1f);
    st.apply(sk);
    st.setAnimation(0, "turn", true);  // x20 had mixed in a quarter: turn starts at a quarter
    st.update(0.1f);
    st.apply(sk);
    // x10 held at 1 - 0.25 (turn's mix): 7.5; x20 over it at 0.25 * (1 - 0.25) toward 20.
    EXPECT_NEAR(sk.bones[0].x, 7.5f + (20 - 7.5f) * 0.1875f, 1e-4);
    EXPECT_NEAR(sk.bones[0].rotation, 30 * 0.25f, 1e-3);
}

/*
 * Runs the timeline's custom actions on real nodes, stepping the director by hand and then reading
 * back engine events and node state. The fixture gives each test a fresh director with an empty
 * running scene, and a test adds its nodes to that scene before advancing frames. Sound actions
 * are judged by the "sound" and "sound_stop" events they leave, the others by the z-order or the
 * animation tracks that result. No real time passes: the clock moves only as far as the frames a
 * test asks for.
 */
#include <gtest/gtest.h>

#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "../skeleton/engine_support.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

class TimelineActions : public skeltest::EngineTest {
protected:
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = nullptr;
    // The base class is set up first, since the director and scene are used on top of it. The
    // zero-length frame gives the director a turn with the new scene before the test body runs,
    // without advancing any time.
    void SetUp() override {
        EngineTest::SetUp();
        director->reset();
        scene = eng::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0);
    }
    // Takes things down in the reverse order, so the scene is dropped while the base fixture's
    // support is still in place.
    void TearDown() override {
        director->reset();
        EngineTest::TearDown();
    }
    // Advances n steps of 1/60 s, so 60 calls make about one second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1 / 60.0f);
    }
};

TEST_F(TimelineActions, SoundLastsAsLongAsItsStep) {
    auto* node = eng::Node::create();
    scene->addChild(node);
    // Stays at -1 if the call-back never runs, which then fails the timing check. The lambda
    // writes to these locals by reference, so it must run within this function, as it does during
    // frames(70).
    double calledAt = -1;
    size_t soundStopsAtCall = 0;
    node->runAction(eng::Sequence::create({SoundAction::create("Ending Sparkle.mp3", 1.0f), eng::CallFunc::create([&] {
        calledAt = director->getTotalTime();
        soundStopsAtCall = events({"sound_stop"}).size();
    })}));
    double start = director->getTotalTime();
    // 70 frames are about 1.17 s, enough for the one-second sound to end and the call-back to
    // follow.
    frames(70);
    auto sounds = events({"sound", "sound_stop"});
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NE(sounds[0].find("\"file\":\"Ending Sparkle.mp3\""), std::string::npos);
    EXPECT_NE(sounds[0].find("\"loop\":false"), std::string::npos);
    // The action can end only on a frame boundary, so one frame of lateness is allowed, plus a
    // little for rounding.
    EXPECT_NEAR(calledAt - start, 1.0, 1 / 60.0 + 1e-6);
    EXPECT_EQ(soundStopsAtCall, 1u);  // already stopped when the call-back runs
}

TEST_F(TimelineActions, StoppingTheTargetStopsTheSound) {
    auto* node = eng::Node::create();
    scene->addChild(node);
    auto* sound = SoundAction::create("Ending Sparkle.mp3", 3.02f);
    node->runAction(sound);
    // Ten frames are about 0.17 s of a 3.02 s sound, so the stop seen later can come only from
    // stopAllActions(). The ID is read while the action is still running, and the pointer is not
    // used after the stop.
    frames(10);
    unsigned id = sound->getID();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(sound->getFileName(), "Ending Sparkle.mp3");
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(events({"sound_stop"}).empty());
    node->stopAllActions();
    auto stops = events({"sound_stop"});
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NE(stops[0].find("\"id\":" + std::to_string(id)), std::string::npos);
}

// The source action is never run here, and the copies must likewise have ID 0, the value of a
// sound that has not started.
TEST_F(TimelineActions, CloneAndReverseAreTheSameSound) {
    auto* sound = SoundAction::create("Ending Sparkle.mp3", 2.5f);
    for (SoundAction* copy : {sound->clone(), sound->reverse()}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getFileName(), "Ending Sparkle.mp3");
        EXPECT_FLOAT_EQ(copy->getDuration(), 2.5f);
        EXPECT_EQ(copy->getID(), 0u);
    }
}

TEST_F(TimelineActions, TwoZorderChangesInARowLeaveTheSecond) {
    auto* parent = eng::Node::create();
    scene->addChild(parent);
    auto* a = eng::Node::create();
    auto* b = eng::Node::create();
    parent->addChild(a, 5);
    parent->addChild(b, 7);
    // Both changes take no time, so one frame finishes the sequence. The order of a goes 5, 9, 6:
    // stopping at 9 would put it after b (7), while 6 leaves b last among the children.
    a->runAction(eng::Sequence::create({ZorderChange::create(9u), ZorderChange::create(6u)}));
    frames(1);
    EXPECT_EQ(a->getLocalZOrder(), 6);
    EXPECT_EQ(parent->getChildren().back(), b);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(TimelineActions, SetAnimationReplacesEveryTrack) {
    auto* skel = skel::SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    scene->addChild(skel);
    // Both tracks get a current animation and a queued one, so the test can tell whether the
    // action clears the queue of track 0 and the whole of track 1.
    skel->setAnimation(0, "walk", false);
    skel->addAnimation(0, "idle", false, 0);
    skel->setAnimation(1, "idle", true);
    skel->addAnimation(1, "walk", false, 0);
    auto* holder = eng::Node::create();
    scene->addChild(holder);
    // The action runs on a separate node: it changes the skeleton it was given, not the node that
    // runs it.
    holder->runAction(SetAnimation::create(skel, "idle", true));
    frames(1);
    ASSERT_TRUE(skel->getCurrent(0));
    EXPECT_EQ(skel->getCurrent(0)->getAnimation()->getName(), "idle");
    EXPECT_TRUE(skel->getCurrent(0)->getLoop());
    EXPECT_EQ(skel->getCurrent(0)->getNext(), nullptr);
    EXPECT_EQ(skel->getCurrent(1), nullptr);
}

// The name must match in case and spacing: "walk" gives 2 s, but "Walk" and "walk " give 0. An
// unknown name and a null skeleton also give 0 instead of failing.
TEST_F(TimelineActions, AnimationDurationByExactName) {
    auto* skel = skel::SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    struct Case { const char* name; float duration; } cases[] = {
        {"walk", 2}, {"idle", 0.5f}, {"Walk", 0}, {"IDLE", 0}, {"", 0}, {"walk ", 0},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(GetAnimationDuration(skel, c.name), c.duration) << c.name;
    EXPECT_FLOAT_EQ(GetAnimationDuration(nullptr, "walk"), 0);
}

// The drink activity in-process, where the headless script cannot reach: two fingers at once,
// and a side skeleton without idle animations.
#include <filesystem>
#include <fstream>
#include <map>

#include "../screens/screen_harness.h"
#include "activities/drink/drink_view.h"
#include "engine/particles/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/sprites/sprite.h"
#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton_animation.h"

namespace {

using eng::Vec2;

constexpr Vec2 kInZone{100, 500};

class DrinkTest : public screentest::ScreenTest {
protected:
    // Whether every "Air Blow.mp3" started has been stopped again (missing files are silent
    // but traced all the same).
    bool everyBlowStopped() const {
        for (const auto& blow : lines("sound", "file", "Air Blow.mp3")) {
            bool found = false;
            for (const auto& stop : lines("sound_stop")) found = found || stop.num("id") == blow.num("id");
            if (!found) return false;
        }
        return true;
    }
    DrinkView* start() {
        DrinkView* d = show(DrinkView::create());
        frame();
        return d;
    }
};

TEST_F(DrinkTest, ASecondFingerWhileBlowingStartsNothing) {
    writeSkeleton("Panda_Side", {"Idle", "Idle_EB", "Bow fishing_1", "Bow fishing_2", "Bow fishing_3"});
    DrinkView* drink = start();
    input()->touchBegan(1, kInZone);
    frame();
    const float afterFirst = drink->heat();
    input()->touchBegan(2, kInZone + Vec2(20, 20));
    frame();
    EXPECT_EQ(sounds("Air Blow.mp3"), 1u);
    EXPECT_FLOAT_EQ(drink->heat(), afterFirst);

    input()->touchEnded(2, kInZone + Vec2(20, 20));
    input()->touchEnded(1, kInZone);
    frame();
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_TRUE(everyBlowStopped());
}

TEST_F(DrinkTest, AReleaseOutsideTheZoneStillEndsTheBlowAndAPressOutsideDoesNothing) {
    DrinkView* drink = start();
    input()->touchBegan(1, Vec2(600, 300));
    frame();
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_FLOAT_EQ(drink->heat(), 100);
    input()->touchEnded(1, Vec2(600, 300));

    input()->touchBegan(1, kInZone);
    input()->touchMoved(1, Vec2(600, 300));
    runFor(0.5);
    EXPECT_TRUE(drink->isBlowing());
    input()->touchEnded(1, Vec2(600, 300));
    frame();
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_TRUE(everyBlowStopped());
}

// The pool of idle animations is empty: the side panda falls back on "Idle" instead of a
// division by zero.
TEST_F(DrinkTest, ASideSkeletonWithoutIdleAnimationsDoesNotBreakTheActivity) {
    writeSkeleton("Panda_Side", {"Bow fishing_1", "Bow fishing_2", "Bow fishing_3"});
    DrinkView* drink = start();
    EXPECT_TRUE(drink->sideIdlePool.empty());
    runFor(2.0);
    input()->touchBegan(1, kInZone);
    runFor(1.0);
    input()->touchEnded(1, kInZone);
    runFor(2.0);
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_LT(drink->heat(), 100);
}

// Each face is chosen by the first threshold the heat lies above: 75 and 45 themselves already
// belong to the cooler face.
TEST_F(DrinkTest, TheFaceIsChosenByTheHeatWithEachThresholdOnTheCoolerSide) {
    writeSkeleton("Panda_Face", {"Hot_1", "Hot_2", "Smile", "Happy", "Idle_EB", "Idle", "Happy_EB", "Smile_EB"});
    DrinkView* drink = start();
    const std::vector<std::string> happy = {"Smile", "Happy", "Idle_EB", "Idle", "Happy_EB", "Idle", "Smile_EB", "Idle"};
    struct Row {
        float heat;
        std::vector<std::string> queue;
    };
    const Row rows[] = {
        {100, {"Hot_1"}}, {75.5f, {"Hot_1"}}, {75, {"Hot_2"}}, {45.5f, {"Hot_2"}}, {45, happy}, {0, happy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heat);
        drink->pandaFace->clearTracks();
        drink->heatBar->setPercentage(row.heat);
        drink->HotAnimation(0);
        std::vector<std::string> queued;
        for (const skel::TrackEntry* e = drink->pandaFace->getCurrent(1); e; e = e->getNext()) {
            queued.push_back(e->getAnimation()->getName());
            EXPECT_FALSE(e->getLoop());
        }
        EXPECT_EQ(queued, row.queue);
        // Something still waits: nothing more is queued.
        drink->HotAnimation(0);
        size_t again = 0;
        for (const skel::TrackEntry* e = drink->pandaFace->getCurrent(1); e; e = e->getNext()) ++again;
        EXPECT_EQ(again, row.queue.size() == 1 ? 2u : row.queue.size()) << "a lone face gets one more";
    }
}

// The steam bends away while the child blows and rises again on release, the hand hides while
// blowing and comes back where it was; at heat 40 the steam stops for good.
TEST_F(DrinkTest, TheSteamAndTheHandFollowTheBlowAndTheSteamStopsWhenReady) {
    DrinkView* drink = start();
    const Vec2 hint(DrinkView::kHintPoint.x * designFactorX(), DrinkView::kHintPoint.y * designFactorY());
    ASSERT_NE(drink->hintHand, nullptr);
    EXPECT_TRUE(drink->hintHand->isVisible());
    EXPECT_EQ(drink->hintHand->getPosition(), hint);
    EXPECT_FLOAT_EQ(drink->cupSmoke->getAngle(), 90);

    input()->touchBegan(1, kInZone);
    frame();
    EXPECT_FLOAT_EQ(drink->cupSmoke->getAngle(), 40);
    EXPECT_FALSE(drink->hintHand->isVisible());
    EXPECT_FLOAT_EQ(drink->heat(), 99);
    // One step every 0.15 s while the finger stays.
    runFor(1.5);
    EXPECT_NEAR(drink->heat(), 89, 1.01);
    input()->touchEnded(1, kInZone);
    frame();
    EXPECT_FLOAT_EQ(drink->cupSmoke->getAngle(), 90);
    EXPECT_TRUE(drink->hintHand->isVisible());
    EXPECT_EQ(drink->hintHand->getPosition(), hint);
    const float released = drink->heat();
    runFor(1.0);
    EXPECT_FLOAT_EQ(drink->heat(), released);
    EXPECT_TRUE(drink->cupSmoke->isActive());

    input()->touchBegan(1, kInZone);
    runFor(10.0);
    EXPECT_FLOAT_EQ(drink->heat(), DrinkView::kReadyHeat);
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_FALSE(drink->cupSmoke->isActive());
    EXPECT_TRUE(everyBlowStopped());
    // The completion a second after ready hides the side panda.
    EXPECT_FALSE(drink->pandaSide->isVisible());
    input()->touchEnded(1, kInZone);
}

// The two kinds of voice, each one of three drawn at random, each step as long as its
// recording, and no voice over another.
TEST_F(DrinkTest, EachVoiceIsOneOfItsThreeAndLastsAsLongAsItsRecording) {
    DrinkView* drink = start();
    runFor(8.5);  // the opening sentence has ended
    ASSERT_EQ(drink->getNumberOfRunningActions(), 0u);
    struct Kind {
        void (DrinkView::*say)();
        std::map<std::string, double> voices;
    };
    const Kind kinds[] = {
        {&DrinkView::RightAppreciation,
         {{"NOW THE DRINK IS READY TO HAVE ENJOY IT .mp3", 3.5}, {"THAT WAS GREAT WORK .mp3", 1.6},
          {"THAT'S RIGHT .mp3", 1.1}}},
        {&DrinkView::WrongAppreciation,
         {{"AW THAT WAS TOO HOT .mp3", 2.37}, {"BLOW SOME MORE .mp3", 1.17}, {"MAKE IT COOLER BY BLOWING IT .mp3", 2.4}}},
    };
    for (const Kind& kind : kinds) {
        std::map<std::string, double> heard;
        for (int i = 0; i < 24; ++i) {
            trace.clear();
            (drink->*kind.say)();
            (drink->*kind.say)();  // the first still speaks: nothing more
            runFor(3.6);
            const auto said = lines("sound");
            ASSERT_EQ(said.size(), 1u);
            const auto stops = lines("sound_stop");
            ASSERT_EQ(stops.size(), 1u);
            heard[said[0].str("file")] = stops[0].t - said[0].t;
        }
        ASSERT_EQ(heard.size(), kind.voices.size());
        for (const auto& [file, length] : kind.voices) {
            ASSERT_TRUE(heard.count(file)) << file;
            // Stamped at frame ends: up to two frames later than the recording.
            EXPECT_GE(heard[file], length - 1e-3) << file;
            EXPECT_LE(heard[file], length + 2 * screentest::kDt + 1e-3) << file;
        }
    }
}

}  // namespace

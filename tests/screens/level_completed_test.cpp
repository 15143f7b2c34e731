// The completion popup in-process: the heart's burst, its cooldown and its five pictures.
#include <set>

#include "engine/particles/particle_system.h"
#include "engine/sprites/sprite.h"
#include "screen_harness.h"
#include "screens/level_completed.h"
#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton_animation.h"

namespace {

using eng::Vec2;

class PopupTest : public screentest::ScreenTest {
protected:
    LevelCompleted* build(float scaleY = 1.0f) {
        popup = LevelCompleted::create();
        show(popup);
        popup->setScaleY(scaleY);
        frame();
        return popup;
    }
    Vec2 heartCentre() const {
        const eng::Rect box = popup->heart->getBoundingBox();
        return Vec2(box.getMidX(), box.getMidY());
    }
    size_t bursts() const { return sounds("Ending Sparkle.mp3"); }
    LevelCompleted* popup = nullptr;
};

TEST_F(PopupTest, TheSparkleIsTheCooldownBetweenTwoBursts) {
    build();
    popup->ResetParticle();
    EXPECT_TRUE(popup->heartBurst->isActive());
    EXPECT_EQ(bursts(), 1u);

    for (const double wait : {1.0, 1.9}) {
        runFor(wait);
        tap(heartCentre());
    }
    EXPECT_EQ(bursts(), 1u);  // still within the 3.02 s
    runFor(0.1);
    tap(heartCentre());
    EXPECT_EQ(bursts(), 2u);
    // The sparkle stops after its own 3.02 s.
    runFor(3.1);
    EXPECT_EQ(lines("sound_stop").size(), 2u);
}

TEST_F(PopupTest, EachBurstUsesOneOfExactlyFiveHeartPictures) {
    build();
    std::set<std::string> used;
    for (int i = 0; i < 200; ++i) {
        popup->ResetParticle();
        used.insert(popup->heartBurst->getTexture()->getName());
    }
    const std::set<std::string> expected = {"heart_1 (1).png", "heart_1 (2).png", "heart_1 (3).png",
                                            "heart_1 (4).png", "heart_1 (5).png"};
    EXPECT_EQ(used, expected);
}

TEST_F(PopupTest, NoBurstFromAHiddenPopupOrAwayFromTheHeart) {
    struct Case {
        const char* name;
        float scaleY;
        Vec2 offset;  // from the heart's centre
    };
    for (const Case& c : {Case{"hidden popup, on the heart", 0.0f, {0, 0}},
                          Case{"shown popup, beside the heart", 1.0f, {150, 0}}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        build(1.0f);
        const Vec2 target = heartCentre() + c.offset;
        popup->setScaleY(c.scaleY);
        runFor(0.5);
        tap(target);
        EXPECT_EQ(bursts(), 0u);
        TearDown();
    }
}

TEST_F(PopupTest, BuiltHiddenWithTheBurstStoppedAndTheHeartPulsing) {
    build(0.0f);
    EXPECT_FALSE(popup->heartBurst->isActive());
    EXPECT_EQ(popup->heart->getNumberOfRunningActions(), 1u);
    runFor(0.3);  // build() has already taken the pulse's first step
    // The first pulse also stretches the heart by the button scale.
    EXPECT_NEAR(popup->heart->getScaleX(), 0.6f, 1e-4);
    EXPECT_NEAR(popup->heart->getScaleY(), 0.6f * 1.26f, 1e-4);
    runFor(0.2);
    EXPECT_NEAR(popup->heart->getScaleX(), 0.7f, 1e-4);
    EXPECT_NEAR(popup->heart->getScaleY(), 0.7f * 1.26f, 1e-4);
    runFor(0.3);
    EXPECT_NEAR(popup->heart->getScaleX(), 0.6f, 1e-4);
}

// The panda in the popup keeps playing its finish idle on track 1 for as long as it shows.
TEST_F(PopupTest, ThePandaLoopsItsFinishIdle) {
    writeSkeleton("Panda_Front", {"Idle", "Finish_Idle"});
    build();
    const skel::TrackEntry* entry = popup->panda->getCurrent(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getAnimation()->getName(), "Finish_Idle");
    EXPECT_TRUE(entry->getLoop());
    EXPECT_EQ(popup->panda->getCurrent(0), nullptr);
    runFor(3.0);  // three times its length
    ASSERT_NE(popup->panda->getCurrent(1), nullptr);
    EXPECT_EQ(popup->panda->getCurrent(1)->getAnimation()->getName(), "Finish_Idle");
}

}  // namespace

// The bathroom activity in-process, with the bundled pack: the water canvas's pixels, the
// handle's pictures, and what leaving leaves running, where the trace cannot look.
#include <algorithm>
#include <cmath>
#include <utility>
#include <string>

#include "../screens/screen_harness.h"
#include "activities/bathroom/bathroom_view.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "screens/level_completed.h"

namespace {

using eng::Vec2;

constexpr Vec2 kHandle{615.761902f, 565.583252f};
constexpr Vec2 kMopRest = BathroomView::kMopRestPosition;
constexpr Vec2 kEraserOffset = BathroomView::kEraserOffset;

class BathroomTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        eng::FileUtils::getInstance()->setAssetRoot(WARDLEBEE_ASSETS);
    }
    void TearDown() override {
        kept.reset();
        ScreenTest::TearDown();
    }
    // The view is held by the test too, so it can be looked at after the scene that owned it
    // has gone.
    BathroomView* start() {
        BathroomView* b = show(BathroomView::create());
        kept = b;
        frame();
        return b;
    }
    eng::RefPtr<BathroomView> kept;
    // The handle grabbed and turned in four moves of 11 units; the tap is closed.
    void closeTap() {
        input()->touchBegan(1, kHandle);
        frame();
        for (int i = 1; i <= 4; ++i) {
            input()->touchMoved(1, kHandle + Vec2(11.0f * static_cast<float>(i), 0));
            frame();
        }
        input()->touchEnded(1, kHandle + Vec2(44, 0));
        frame();
    }
    // Closed, scrolled, the mop at rest and taken.
    void toTheFloor() {
        closeTap();
        runFor(2.6);
        tap(kMopRest);
    }
    // Alpha of the canvas at a floor point (the canvas covers the floor view one to one).
    static int alphaAt(const BathroomView* b, Vec2 p) {
        const eng::Texture2D* t = b->waterCanvas->getTexture();
        const int x = static_cast<int>(p.x), row = t->getPixelsHigh() - 1 - static_cast<int>(p.y);
        return t->getPixels()[(static_cast<size_t>(row) * static_cast<size_t>(t->getPixelsWide()) +
                               static_cast<size_t>(x)) * 4 + 3];
    }
};

TEST_F(BathroomTest, EachTapStepShowsItsHandlePicture) {
    BathroomView* b = start();
    EXPECT_EQ(b->tapHandle->getTexture()->getName(), "BV_Tap_1.png");
    const char* pictures[4] = {"BV_Tap_2.png", "BV_Tap_3.png", "BV_Tap_4.png", "BV_Tap_5.png"};
    input()->touchBegan(1, kHandle);
    frame();
    EXPECT_TRUE(b->isTouchActive());
    EXPECT_FALSE(b->tipPoint->isVisible());
    for (int i = 0; i < 4; ++i) {
        input()->touchMoved(1, kHandle + Vec2(11.0f * static_cast<float>(i + 1), 0));
        frame();
        EXPECT_EQ(b->getTapTurns(), i + 1);
        EXPECT_EQ(b->tapHandle->getTexture()->getName(), pictures[i]);
    }
    EXPECT_TRUE(b->isTapClosed());
    EXPECT_FALSE(b->isTouchActive());
    // Further moves turn nothing.
    input()->touchMoved(1, kHandle + Vec2(80, 0));
    frame();
    EXPECT_EQ(b->getTapTurns(), 4);
}

// The eraser wipes a band along the whole stroke, 70 left of and 210 below the finger, and
// leaves the water beside the band and under the finger itself.
TEST_F(BathroomTest, AStrokeWipesTheWaterAlongItsPathAndNowhereElse) {
    BathroomView* b = start();
    toTheFloor();
    // Through the middle of the largest puddle, left to right.
    const float y = 284.129181f;
    const Vec2 beside{383.270416f, y + 60};
    const Vec2 elsewhere{664.724487f, 222.19632f};
    ASSERT_GT(alphaAt(b, beside), 0);
    ASSERT_GT(alphaAt(b, elsewhere), 0);
    for (float x = 280; x <= 480; x += 10) ASSERT_GT(alphaAt(b, {x, y}), 0) << x;
    const int besideBefore = alphaAt(b, beside), elsewhereBefore = alphaAt(b, elsewhere);

    // One move of 200 units: 200 stamps, one a unit, from the start of the move on.
    input()->touchBegan(1, Vec2(280, y) + kEraserOffset);
    frame();
    input()->touchMoved(1, Vec2(480, y) + kEraserOffset);
    frame();
    for (float x = 280; x <= 479; x += 1) EXPECT_EQ(alphaAt(b, {x, y}), 0) << x;
    EXPECT_EQ(alphaAt(b, beside), besideBefore);
    EXPECT_EQ(alphaAt(b, elsewhere), elsewhereBefore);
    // The mop is where the finger is, the eraser at the last stamp.
    EXPECT_EQ(b->mop->getPosition(), Vec2(480, y) + kEraserOffset);
    EXPECT_NEAR(b->eraser->getPositionX(), 479, 1e-3);
    EXPECT_NEAR(b->eraser->getPositionY(), y, 1e-3);
    input()->touchEnded(1, Vec2(480, y) + kEraserOffset);
    frame();
}

// A move of one unit or less stamps nothing, and the eraser stays where it was.
TEST_F(BathroomTest, AMoveOfOneUnitStampsNothing) {
    BathroomView* b = start();
    toTheFloor();
    const Vec2 p = Vec2(383.270416f, 284.129181f) + kEraserOffset;
    const Vec2 eraserBefore = b->eraser->getPosition();
    const int alphaBefore = alphaAt(b, p - kEraserOffset);
    input()->touchBegan(1, p);
    frame();
    input()->touchMoved(1, p + Vec2(1, 0));
    frame();
    EXPECT_EQ(b->eraser->getPosition(), eraserBefore);
    EXPECT_EQ(alphaAt(b, p - kEraserOffset), alphaBefore);
    input()->touchMoved(1, p + Vec2(3, 0));
    frame();
    EXPECT_EQ(alphaAt(b, p - kEraserOffset), 0);
}

// Every picture by its own name: a wrong one would show the missing-picture checkerboard.
TEST_F(BathroomTest, EveryNodeOpensItsOwnPicture) {
    BathroomView* b = start();
    const std::pair<eng::Sprite*, const char*> rows[] = {
        {b->tapBody, "BV_Tap.png"},
        {b->tapHandle, "BV_Tap_1.png"},
        {b->tipPoint, "tip_point.png"},
        {b->background, "BV_IPAD_BG_2.png"},
        {b->mop, "BV_Mop.png"},
        {b->matSign, "BV_Door_Mate_Sign.png"},
        {b->doorMat, "BV_Door_Mate.png"},
        {b->eraser, "Erase_Water.png"},
        {b->puddles[0].get(), "BV_Water_1.png"},
        {b->puddles[1].get(), "BV_Water_2.png"},
        {b->puddles[2].get(), "BV_Water_3.png"},
        {b->dirtMarkers[0], "close.png"},
        {b->dirtMarkers[9], "close.png"},
    };
    for (const auto& [sprite, file] : rows) {
        ASSERT_NE(sprite, nullptr) << file;
        EXPECT_EQ(sprite->getTexture()->getName(), file);
        // Hung by their middles, except the pointer, which hangs from its right edge.
        EXPECT_EQ(sprite->getAnchorPoint(), sprite == b->tipPoint ? Vec2(1, 0.5f) : Vec2(0.5f, 0.5f)) << file;
    }
    EXPECT_EQ(b->eraser->getBlendMode(), eng::BlendMode::Erase);
    const eng::Node* sink = b->topLayer->getChildren().front();
    EXPECT_EQ(static_cast<const eng::Sprite*>(sink)->getTexture()->getName(), "BathroomView_IPAD_BG_1.png");
    // None of them, nor the burst's particle file, is missing from the pack.
    EXPECT_TRUE(std::none_of(logs.begin(), logs.end(), [](const std::string& l) {
        return l.find(".png") != std::string::npos || l.find(".plist") != std::string::npos;
    }));
    b->generateDrop(0);
    EXPECT_EQ(b->lastDrop->getTexture()->getName(), "BV_Tap_Drop.png");
}

// The clean floor leaves no water at all on the canvas, wiped or not, whether the check sees
// it (with the burst) or the mop's lift does (without).
TEST_F(BathroomTest, TheCleanFloorClearsTheWholeCanvas) {
    for (const bool seenByTheLift : {false, true}) {
        SCOPED_TRACE(seenByTheLift ? "the lift" : "the check");
        TearDown();
        SetUp();
        BathroomView* b = start();
        toTheFloor();
        ASSERT_GT(alphaAt(b, {664.724487f, 222.19632f}), 0);
        if (seenByTheLift) b->unschedule(schedule_selector(BathroomView::isCleanBath));
        for (eng::Sprite* m : b->dirtMarkers) m->setVisible(false);
        if (seenByTheLift) tap(Vec2(300, 300));
        runFor(0.25);
        const auto& px = b->waterCanvas->getTexture()->getPixels();
        for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(px[i], 0) << "byte " << i;
        EXPECT_EQ(sounds("particle1.mp3"), seenByTheLift ? 1u : 2u);
        EXPECT_FALSE(b->isTouchActive());
    }
}

// A drop starts flat under the spout, grows in 0.02 s, falls 200 units in 0.5 s and is gone.
TEST_F(BathroomTest, ADropGrowsFallsAndGoes) {
    BathroomView* b = start();
    b->generateDrop(0);
    eng::Sprite* drop = b->lastDrop;
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->getParent(), b->topLayer);
    EXPECT_EQ(drop->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(drop->getPosition(), Vec2(749.679565f, 230.221664f));
    const float x = drop->getPositionX();
    EXPECT_EQ(drop->getScaleX(), 1);
    EXPECT_EQ(drop->getScaleY(), 0);
    EXPECT_EQ(sounds("Water Drop.mp3"), 1u);
    eng::RefPtr<eng::Sprite> held(drop);
    frame();  // the action's first step takes no time
    runFor(0.02);
    EXPECT_EQ(drop->getScaleY(), 1);
    runFor(0.25);
    // 17 frames since the action began: 0.02 s of growing, the rest falling at 400 units/s.
    EXPECT_NEAR(drop->getPositionY(), 230.221664f - 400 * (17.0f / 60 - 0.02f), 0.05f);
    EXPECT_EQ(drop->getPositionX(), x);  // straight down
    runFor(0.26);
    EXPECT_EQ(drop->getParent(), nullptr);
}

// Leaving for the house while something of the activity moves: the moves of its own child
// nodes stop with the leave, not only the layer's schedules.
class BathroomLeaveTest : public BathroomTest {
protected:
    void leaveAndExpectStill(BathroomView* b, eng::Node* moving) {
        ASSERT_GT(moving->getNumberOfRunningActions(), 0u);
        b->onKeyBackClicked();
        EXPECT_EQ(moving->getNumberOfRunningActions(), 0u);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].screen, "RoomView");
        runFor(1.5);
        EXPECT_EQ(indexOf("setting", "key", "FromBathView"), -1);
    }
};

TEST_F(BathroomLeaveTest, DuringTheScroll) {
    BathroomView* b = start();
    runFor(3.0);
    closeTap();
    runFor(1.2);
    leaveAndExpectStill(b, b->sceneRoot);
    EXPECT_EQ(sounds("LET'S CLEAN THE FLOOR .mp3"), 0u);
    EXPECT_EQ(b->mop->getPositionX(), 1500);
}

TEST_F(BathroomLeaveTest, WhileTheMopSlidesIn) {
    BathroomView* b = start();
    runFor(3.0);
    closeTap();
    runFor(1.8);
    leaveAndExpectStill(b, b->mop);
    EXPECT_EQ(sounds("LET'S CLEAN THE FLOOR .mp3"), 0u);
}

TEST_F(BathroomLeaveTest, DuringTheMatsSnap) {
    BathroomView* b = start();
    runFor(3.0);
    toTheFloor();
    runFor(2.0);  // the floor voice is over
    for (eng::Sprite* m : b->dirtMarkers) m->setVisible(false);
    tap(Vec2(300, 300));  // the lift on a clean floor brings the mat
    runFor(1.2);
    input()->touchBegan(1, BathroomView::kMatRestPosition);
    frame();
    ASSERT_TRUE(b->isMatGrabbed());
    input()->touchMoved(1, b->matSign->getPosition());
    frame();
    ASSERT_EQ(sounds("put sound.mp3"), 1u);
    leaveAndExpectStill(b, b->doorMat);
    EXPECT_EQ(sounds("YOU DID  A GREAT JOB .mp3"), 0u);
    EXPECT_EQ(b->levelCompleted->getScaleY(), 0);
}

}  // namespace

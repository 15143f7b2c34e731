// The front door in-process on the project's pack, where the trace does not reach: the set-up
// table, the pictures each sprite shows as the visits go on, and the stranger's paw.
#include <cmath>
#include <set>
#include <filesystem>

#include "../screens/screen_harness.h"
#include "activities/door/out_door_view.h"
#include "activities/door/out_door_view_chain.h"
#include "engine/sprites/sprite.h"
#include "screens/level_completed.h"
#include "screens/setting_panel.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

namespace {

using eng::Vec2;

// Gives the texture's name, or an empty string for a null node, a node that is not a sprite, or a
// sprite without a texture. The set-up table relies on this: the panda's row expects an empty
// string because it plays skeleton animations and is not a textured sprite.
std::string picture(const eng::Node* n) {
    const auto* s = dynamic_cast<const eng::Sprite*>(n);
    return s && s->getTexture() ? s->getTexture()->getName() : "";
}

// Each test gets a new fixture, so `door` stays null until start() has run.
class DoorViewTest : public screentest::ScreenTest {
protected:
    OutDoorView* start() {
        // The asset root has to be set before create(), so that the door finds its pictures in the
        // project's own assets folder.
        eng::FileUtils::getInstance()->setAssetRoot((std::filesystem::path(WARDLEBEE_SOURCE_DIR) / "assets").string());
        door = show(OutDoorView::create());
        // One frame already passes here, so the times given to runFor() later count from one frame
        // into the scene, not from zero.
        frame();
        return door;
    }
    void tapAt(Vec2 p) { tap(p); }
    OutDoorView* door = nullptr;
};

// Checks the state one frame after set-up, before the first ring: what is drawn and in which
// order, what is hidden, and that touches are still off.
TEST_F(DoorViewTest, SetUpPlacesTheRoomBackToFront) {
    start();
    const float bx = BTN_SCALE_X;
    const struct Row {
        const char* name;
        const char* picture;
        Vec2 position;
        // Every row has z 0, so only the order of the children decides which of these nodes covers
        // another.
        int z;
        Vec2 scale;
    } rows[] = {
        {"background", "OD_bg_ipad.png", {512, 384}, 0, {1, 1}},
        {"doorBackground", "OD_door_bg.png", {570.852417f, 415.858124f}, 0, {1, 1}},
        {"door", "OD_door_close.png", {570.852417f, 415.858124f}, 0, {1, 1}},
        {"panda", "", {818.583923f, 168.288788f}, 0, {-bx * 0.25f, 0.25f}},
        {"strangerHand", "tiger_hand_1.png", {752.597839f, 478.763763f}, 0, {0, 1}},
        {"BG_TOP", "BG_TOP.png", {512, 384}, 0, {1, 1}},
        {"doorFrame", "OD_frame.png", {570.852417f, 415.858124f}, 0, {1, 1}},
        {"chainSprite", "chain.png", {708.661194f, 402.887909f}, 0, {1, 1}},
    };
    // The room's nodes in this order, then the two inset layers.
    const auto& kids = door->getChildren();
    // `at` only moves forward across the rows. Other children in between are skipped, but a node
    // that comes earlier than the row before it is never found, and the loop runs to the end and
    // fails the assertion below.
    size_t at = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        while (at < kids.size() && kids[at]->getName() != r.name) ++at;
        ASSERT_LT(at, kids.size()) << "missing or out of order";
        const eng::Node* n = kids[at];
        EXPECT_EQ(picture(n), r.picture);
        EXPECT_EQ(n->getPosition(), r.position);
        EXPECT_EQ(n->getLocalZOrder(), r.z);
        EXPECT_FLOAT_EQ(n->getScaleX(), r.scale.x);
        EXPECT_FLOAT_EQ(n->getScaleY(), r.scale.y);
    }
    // With the anchor at the middle of its right edge, the paw grows leftwards from a fixed point
    // as its x scale goes from 0 to 1. At set-up it has no width, so nothing of it shows.
    EXPECT_EQ(door->strangerHand->getAnchorPoint(), Vec2(1, 0.5f));
    ASSERT_NE(door->panda->getCurrent(1), nullptr);
    EXPECT_EQ(door->panda->getCurrent(1)->getAnimation()->getName(), "Right");
    EXPECT_TRUE(door->panda->getCurrent(1)->getLoop());

    const struct Inset {
        const char* name;
        eng::Sprite* sprite;
        const char* picture;
        Vec2 position;
        Vec2 scale;
        // Besides being checked, the parent decides whether the scale is compared.
        eng::Node* parent;
    } inset[] = {
        {"ringHintBg", door->ringHintBg, "OD_door_hint_Bg.png", {129.540222f, 534.697937f}, {1, 1}, door->ringLayer},
        {"bellSwitch", door->bellSwitch, "OD_switches_off.png", {77.659279f, 601.575684f}, {1, 1}, door->ringLayer},
        {"ringHand", door->ringHand, "tiger_hand_1.png", {77.659279f, 601.575684f}, {-1, 1}, door->ringLayer},
        {"openButton", door->openButton, "OD_door_open_hint.png", {188.392654f, 566.637085f}, {bx, 1}, door->choiceLayer},
        {"closeButton", door->closeButton, "OD_door_close_hint.png", {196.499054f, 330.011414f}, {bx, 1}, door->choiceLayer},
    };
    for (const Inset& i : inset) {
        SCOPED_TRACE(i.picture);
        ASSERT_NE(i.sprite, nullptr);
        EXPECT_EQ(i.sprite->getParent(), i.parent);
        EXPECT_EQ(i.sprite->getName(), i.name);
        EXPECT_EQ(picture(i.sprite), i.picture);
        EXPECT_EQ(i.sprite->getPosition(), i.position);
        // Only the ring layer's sprites are at rest here. The two choice buttons are already
        // pulsing, so their scale is checked at known moments at the end of the test.
        if (i.parent == door->ringLayer) {
            EXPECT_FLOAT_EQ(i.sprite->getScaleX(), i.scale.x);
            EXPECT_FLOAT_EQ(i.sprite->getScaleY(), i.scale.y);
        }
    }
    EXPECT_EQ(door->ringLayer->getName(), "ringLayer");
    EXPECT_EQ(door->choiceLayer->getName(), "choiceLayer");
    // The ring layer lies above the choice layer, and the panel with its 100000 above both and
    // above the chain, which comes in at 100.
    EXPECT_EQ(door->ringLayer->getLocalZOrder(), 100);
    EXPECT_EQ(door->choiceLayer->getLocalZOrder(), 99);
    EXPECT_FALSE(door->ringLayer->isVisible());
    EXPECT_FALSE(door->choiceLayer->isVisible());
    EXPECT_EQ(picture(door->hintHand), "RoundBlinkHand.png");
    ASSERT_NE(door->settingPanel, nullptr);
    EXPECT_EQ(door->settingPanel->getLocalZOrder(), 100000);
    EXPECT_EQ(door->settingPanel->getTag(), 8956);
    // The door has none of its own at set-up; the one checked when the chain is finished belongs
    // to the chain.
    EXPECT_EQ(door->levelCompleted, nullptr);
    EXPECT_FALSE(door->isTouchEnabled());
    // The choice buttons pulse from set-up on: 0.9 of their size at 0.5 s, full at 1.0 s.
    runFor(0.5);  // set-up's actions take their first step in the first frame
    EXPECT_NEAR(door->openButton->getScaleX(), 0.9f * bx, 1e-4);
    EXPECT_NEAR(door->closeButton->getScaleY(), 0.9f, 1e-4);
    runFor(0.5);
    EXPECT_NEAR(door->openButton->getScaleX(), bx, 1e-4);
    EXPECT_NEAR(door->closeButton->getScaleY(), 1.0f, 1e-4);
}

TEST_F(DoorViewTest, TheBellLightsAsTheHandReachesItAndTheNextHandIsAPandas) {
    start();
    runFor(2.0);
    ASSERT_TRUE(door->ringLayer->isVisible());
    EXPECT_TRUE(door->isTouchEnabled());
    EXPECT_EQ(door->visitorCount, 1);
    EXPECT_EQ(picture(door->bellSwitch), "OD_switches_off.png");
    // Counting the frame from start(), this stops one frame before 4.0 s, when the bell is still
    // dark; the three frames after it end two frames past 4.0 s, when it is lit. The switch is
    // thus pinned to a few frames.
    runFor(2.0 - 2 * screentest::kDt);
    EXPECT_EQ(picture(door->bellSwitch), "OD_switches_off.png");
    runFor(3 * screentest::kDt);
    EXPECT_EQ(picture(door->bellSwitch), "OD_switches_on.png");
    EXPECT_EQ(picture(door->ringHand), "tiger_hand_1.png");
    runFor(4.0);
    EXPECT_EQ(picture(door->ringHand), "panda_hand_1.png");
    EXPECT_EQ(door->ringHand->getParent(), door->ringLayer);
    // The first hand was mirrored with an x scale of -1; the next one is not.
    EXPECT_FLOAT_EQ(door->ringHand->getScaleX(), 1);
    // Keep closed: the bell goes dark again for the next ring.
    tap(door->closeButton->getPosition());
    EXPECT_EQ(picture(door->bellSwitch), "OD_switches_off.png");
    EXPECT_EQ(door->visitorCount, 2);
}

// Opening on the first visit meets the stranger. The door then stays open until it is tapped
// itself, and that tap leads straight into the second visit.
TEST_F(DoorViewTest, TheStrangersPawReachesInAndTheDoorShutsOnItsTap) {
    start();
    runFor(8.1);
    ASSERT_TRUE(door->choiceLayer->isVisible());
    tap(door->openButton->getPosition());
    EXPECT_EQ(picture(door->door), "OD_door_open.png");
    EXPECT_TRUE(door->hintHand->isVisible());
    EXPECT_EQ(door->hintHand->getPosition(), OutDoorView::kDoorHint);
    // The paw grows to full size in 0.5 s and flicks between its two pictures every 0.3 s.
    runFor(0.5);
    EXPECT_FLOAT_EQ(door->strangerHand->getScaleX(), 1);
    EXPECT_FLOAT_EQ(door->strangerHand->getScaleY(), 1);
    std::set<std::string> shown;
    // At 60 frames a second, 40 frames last about 0.67 s, longer than two flicks of 0.3 s, so both
    // pictures must turn up wherever in the cycle the loop starts. The set ignores order and
    // repeats.
    for (int i = 0; i < 40; ++i) {
        frame();
        shown.insert(picture(door->strangerHand));
    }
    EXPECT_EQ(shown, (std::set<std::string>{"tiger_hand_1.png", "tiger_hand_2.png"}));

    tap(Vec2(100, 100));
    // A tap beside the door changes nothing: touches stay on, waiting for the one on the door.
    EXPECT_TRUE(door->isTouchEnabled());
    tap(OutDoorView::kDoorPosition);
    // Touches are off for the half second until the door shuts, so a second tap cannot shut it
    // twice. They come back on together with the next ring.
    EXPECT_FALSE(door->isTouchEnabled());
    EXPECT_FALSE(door->hintHand->isVisible());
    runFor(0.5);
    EXPECT_EQ(picture(door->door), "OD_door_close.png");
    EXPECT_FLOAT_EQ(door->strangerHand->getScaleX(), 0);
    EXPECT_TRUE(door->isTouchEnabled());
    EXPECT_TRUE(door->ringLayer->isVisible());
    EXPECT_EQ(door->visitorCount, 2);
}

// The friend is the second visitor, so the first visit is passed by keeping the door closed. The
// next choice shows 6.0 s after that tap, and waiting 6.1 s leaves a small margin before opening.
TEST_F(DoorViewTest, TheFriendStepsInAndTheChainOpensOverTheDoor) {
    start();
    runFor(8.1);
    tap(door->closeButton->getPosition());
    runFor(6.1);
    tap(door->openButton->getPosition());
    EXPECT_EQ(picture(door->door), "OD_door_open.png");
    EXPECT_FALSE(door->isTouchEnabled());
    // The paw belongs to the stranger's visit and keeps its zero width when the friend is let in.
    EXPECT_FLOAT_EQ(door->strangerHand->getScaleX(), 0);
    ASSERT_NE(door->panda->getCurrent(1), nullptr);
    EXPECT_EQ(door->panda->getCurrent(1)->getAnimation()->getName(), "Right");
    EXPECT_TRUE(door->panda->getCurrent(1)->getLoop());
    // Brackets the chain's arrival about 2.0 s after the opening tap: it is still absent after
    // this wait and present two frames later.
    runFor(2.0 - 3 * screentest::kDt);
    EXPECT_EQ(door->getChildByName("OutDoorViewChain"), nullptr);
    runFor(2 * screentest::kDt);
    auto* chain = dynamic_cast<OutDoorViewChain*>(door->getChildByName("OutDoorViewChain"));
    // The cast gives null both for a missing child and for one of another type, so this catches
    // either.
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->getLocalZOrder(), 100);
    EXPECT_FALSE(door->ringLayer->isVisible());
    EXPECT_FALSE(door->choiceLayer->isVisible());
    // The chain's completion opens the door's panel.
    chain->CallLevelCompleted();
    // Calling the completion directly spares the test the bead's drag. The setting must be stored
    // by the time the call returns, while the panel is given a further second to open.
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBoolForKey("FromOutDoorView"));
    EXPECT_EQ(chain->levelCompleted->getScaleY(), 1.0f);
    runFor(1);
    // The panel that opens is the door's, so the chain's completion has to reach the screen
    // beneath it.
    EXPECT_TRUE(door->settingPanel->isOpen());
}

}  // namespace

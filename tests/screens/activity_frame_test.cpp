// The activity frame in-process: back key, squeeze, hint forms, introductory voices and the
// completion path, on a bare activity that has only the frame.
#include <functional>
#include <optional>

#include "app/host_bridge.h"
#include "screen_harness.h"
#include "screens/level_completed.h"
#include "screens/navigation.h"
#include "screens/setting_panel.h"
#include "engine/actions/actions.h"
#include "engine/input/menu.h"
#include "engine/sprites/sprite.h"

namespace {

using eng::Vec2;
using screentest::kDt;

// Runs ActivityFrame on its own, through a subclass that adds no content, and checks what it does
// frame by frame. A test shows an activity, steps time with frame(), runFor() or runUntil(),
// presses something, and then reads the recorded scene changes and trace lines or the nodes
// themselves. Tests that loop over cases often call SetUp() and TearDown() by hand to give each
// case a fresh start. Some of them also write globals, such as ScalePixels and My_ScreenSize,
// which the code under test reads.
class BareActivity : public ActivityFrame {
public:
    explicit BareActivity(const ActivityProfile& p) : ActivityFrame(p) {}
    static BareActivity* make(const char* className) {
        // The profile is dereferenced unchecked, so className must be one that
        // activityProfileFor() knows.
        auto* a = new BareActivity(*activityProfileFor(className));
        a->init();
        // The autorelease pool takes over the creating reference, so the caller must show the
        // activity or add it to a parent before the pool is drained.
        a->autorelease();
        return a;
    }
    bool init() override {
        // The three stages run back to back because there is no content to build between them, and
        // a failed first stage stops the rest.
        if (!initFrame()) return false;
        startFrame();
        finishFrame();
        return true;
    }
};

class FrameTest : public screentest::ScreenTest {
protected:
    // Runs until `seconds` after `start` have been stepped: something started between frames
    // takes its first, zero-length step in the next frame.
    void runUntil(double start, double seconds) {
        while (now() < start + seconds + kDt - 1e-9) frame();
    }
};

TEST_F(FrameTest, BackKeyWaitsThreeSecondsThenFadesToTheHouse) {
    show(BareActivity::make("DrinkView"));
    // The two presses fall on either side of the limit: 2.9 s is too early, and 0.2 s later, at
    // 3.1 s, the key works.
    runFor(2.9);
    back();
    EXPECT_TRUE(changes.empty());

    runFor(0.2);
    back();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].screen, "RoomView");
    EXPECT_EQ(changes[0].transition, "fade");
    EXPECT_FLOAT_EQ(changes[0].duration, 1.0f);
    EXPECT_GE(indexOf("sound_stop_all"), 0);
    // Presses during the fade ask for nothing more.
    back();
    // This lands 0.3 s into a fade of 1.0 s, so the press after it comes in the middle of the
    // transition.
    runFor(0.3);
    back();
    EXPECT_EQ(changes.size(), 1u);
}

// One house hub for every way home: what the scene table installs is where an activity's back
// key leads.
TEST_F(FrameTest, ActivitiesGoHomeToTheInstalledHub) {
    // A layer with nothing but its own class name. As it differs from the RoomView of the test
    // above, it shows that the destination follows setHouseHub().
    class Hall : public eng::Layer {
    public:
        const char* getClassName() const override { return "HallView"; }
    };
    setHouseHub("HallView", [] { return sceneWith(eng::createAndInit<Hall>()); });
    EXPECT_EQ(houseHubClassName(), "HallView");
    show(BareActivity::make("DrinkView"));
    runFor(3.1);
    back();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].screen, "HallView");
    EXPECT_EQ(changes[0].transition, "fade");
    EXPECT_FLOAT_EQ(changes[0].duration, 1.0f);
}

// The panel's veto: after the house button, and for the 2.0 s of a share.
TEST_F(FrameTest, PanelVetoesTheBackKeyWhileItNavigatesOrShares) {
    struct Case {
        SettingPanel::Tag press;
        double vetoFor;        // the back key is ignored for this long
        size_t changesAfter;   // scene changes once the veto is over and the key pressed again
    };
    for (const Case c : {Case{SettingPanel::kHouse, 0.3, 1}, Case{SettingPanel::kShare, 1.9, 1}}) {
        SCOPED_TRACE(c.press);
        // gtest also calls SetUp() before the body and TearDown() after it, so both must stand
        // being called more than once in a test.
        SetUp();
        BareActivity* a = show(BareActivity::make("DrinkView"));
        // Past the three-second wait at the start, so only the panel can be holding the back key
        // from here on.
        runFor(3.1);
        // Passes the menu item itself, found by its tag, so the panel handles this as a press of
        // that button.
        a->settingPanel->ButtonAction(a->settingPanel->getMenu()->getChildByTag(c.press));
        frame();
        back();
        runFor(c.vetoFor);
        back();
        // Checked for the share only, since the house button is itself a way home and may have
        // changed the scene by now. For the share, one frame and 1.9 s have passed, still short of
        // 2.0 s; the 0.5 s that follow take it beyond.
        if (c.press == SettingPanel::kShare) {
            EXPECT_TRUE(changes.empty());
        }
        runFor(0.5);
        back();
        runFor(0.1);
        // Both cases end at one change, for different reasons: after the house button it is the
        // button's own and the back key adds none, after a share it is the back key's.
        EXPECT_EQ(changes.size(), c.changesAfter);
        TearDown();
    }
}

// A completion still pending when the child leaves never runs: not during the fade, not after.
TEST_F(FrameTest, LeavingCancelsAPendingCompletion) {
    for (const bool byHouseButton : {false, true}) {
        SCOPED_TRACE(byHouseButton ? "house button" : "back key");
        SetUp();
        BareActivity* a = show(BareActivity::make("DrinkView"));
        runFor(3.5);
        // Due in 1.0 s, while the child leaves after 0.2 s. The 3.0 s run later on goes well past
        // the due time and the fade, so a completion that was merely delayed would show up too.
        a->scheduleCompletion([a] { a->CompleteActivity(); }, 1.0f);
        runFor(0.2);
        if (byHouseButton) {
            a->settingPanel->ButtonAction(a->settingPanel->button(2));
        } else {
            back();
        }
        runFor(3.0);
        ASSERT_EQ(changes.size(), 1u);
        // The trace shows that the key was not written at any moment, and the store that it does
        // not read as true at the end.
        EXPECT_TRUE(lines("setting", "key", "FromDrinkView").empty());
        EXPECT_FALSE(eng::SettingsStore::getInstance()->getBoolForKey("FromDrinkView"));
        TearDown();
    }
}

TEST_F(FrameTest, SqueezeAnimatesOncePerRequestKeepingTheTopEdge) {
    // Set before the activity exists, so that the set-up itself finds a squeeze in force and
    // applies it without animation.
    ScalePixels = 80;
    BareActivity* a = show(BareActivity::make("DrinkView"));
    EXPECT_FLOAT_EQ(a->getScaleY(), 0.8f);  // at set-up, at once
    EXPECT_FALSE(IsScaleWithAnimation);
    // Returns the view to full height, giving the animation below a known start of 1.0.
    ScalePixels = 100;
    a->ScaleMyView_Init();
    frame();

    NativeCallbacks::ScaleMyView("89");
    frame();  // the per-frame check starts the animation
    // The frame above was the animation's zero-length first step, so time is counted from here.
    const double start = now();
    bool sawBetween = false;
    while (now() < start + 0.5 - 1e-9) {
        EXPECT_NEAR(a->convertToWorldSpace(Vec2(0, 768)).y, 768, 1e-3);
        // A check that restarted the squeeze on each frame would pile up actions and go over this
        // number.
        EXPECT_LE(a->getNumberOfRunningActions(), 2u);  // the squeeze and the opening voice
        // The margins leave out values close to either end: a view that jumped straight to its
        // final scale would never set this flag.
        if (a->getScaleY() > 0.905f && a->getScaleY() < 0.995f) sawBetween = true;
        // Linear over exactly half a second, 0.1 of the height in all.
        EXPECT_NEAR(a->getScaleY(), 1.0 - 0.2 * (now() - start), 0.2 * screentest::kDt + 1e-4) << now() - start;
        frame();
    }
    EXPECT_TRUE(sawBetween);
    // The requested 89 settles at 0.9, not at 0.89. On the way the scale falls by 0.2 a second,
    // for example to 0.95 after 0.25 s.
    EXPECT_NEAR(a->getScaleY(), 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(a->getScaleX(), 1.0f);
    EXPECT_NEAR(a->convertToWorldSpace(Vec2(0, 768)).y, 768, 1e-3);
    // With the top edge held, all the lost height comes off the bottom, which rises to 768 * 0.1 =
    // 76.8.
    EXPECT_NEAR(a->convertToWorldSpace(Vec2(0, 0)).y, 768 * 0.1f, 1e-2);

    // No second animation without a second request.
    a->stopAllActions();
    runFor(1.0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(a->getScaleY(), 0.9f, 1e-5);
}

// ---- hint hand --------------------------------------------------------------------------

struct HintSample {
    double at;  // seconds after the hint started
    Vec2 position;
    bool visible;
    // Left empty where a case does not check the scale.
    std::optional<float> scale;
};
struct HintCase {
    const char* name;
    const char* activity;
    std::function<void(ActivityFrame*)> start;
    std::vector<HintSample> samples;
};

TEST_F(FrameTest, HintFormsFollowTheirTimings) {
    // In the first case the 100-unit leg takes 0.5 s and the 200-unit leg 1.0 s. After the 0.5 s
    // delay the hand is halfway along the first leg at 0.75 s, turns at 1.0 s and is hidden at 2.0
    // s; the second round reaches the same halfway point at 2.75 s. In the second case 100 units
    // take 0.9 s, so a delay of 0.3 s puts the middle at 0.75 s and the end at 1.2 s.
    const std::vector<HintCase> cases = {
        {"three-point path: 0.005 s a unit, after the delay, then again",
         "BathroomView",
         [](ActivityFrame* a) { a->ShowIndication(Vec2(100, 100), Vec2(200, 100), Vec2(200, 300), 0.5f); },
         {{0.75, {150, 100}, true, {}},
          {1.0, {200, 100}, true, {}},
          {1.5, {200, 200}, true, {}},
          {1.9, {200, 280}, true, {}},
          {2.0, {200, 300}, false, {}},
          {2.75, {150, 100}, true, {}}}},
        {"two-point path: 0.009 s a unit",
         "OutDoorViewChain",
         [](ActivityFrame* a) { a->ShowIndication(Vec2(100, 100), Vec2(100, 200), 0.3f); },
         {{0.75, {100, 150}, true, 1.0f}, {1.2, {100, 200}, false, {}}, {1.4, {100, 200}, false, {}}}},
        {"still tapped hint",
         "DrinkView",
         [](ActivityFrame* a) { a->ShowTappedHint(Vec2(50, 60)); },
         {{0.15, {50, 60}, true, 1.0f}, {0.3, {50, 60}, true, 1.0f}}},
        {"pulsing tapped hint",
         "StairView",
         [](ActivityFrame* a) { a->ShowTappedHint(Vec2(50, 60)); },
         {{0.15, {50, 60}, true, 0.9f}, {0.3, {50, 60}, true, 1.1f}, {0.45, {50, 60}, true, 0.9f}}},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        BareActivity* a = show(BareActivity::make(c.activity));
        frame();
        c.start(a);
        const double start = now();
        // Samples have to be listed in rising time, because runUntil() can only step forward.
        for (const HintSample& s : c.samples) {
            runUntil(start, s.at);
            SCOPED_TRACE(s.at);
            EXPECT_NEAR(a->hintHand->getPositionX(), s.position.x, 0.05);
            EXPECT_NEAR(a->hintHand->getPositionY(), s.position.y, 0.05);
            EXPECT_EQ(a->hintHand->isVisible(), s.visible);
            if (s.scale) {
                EXPECT_NEAR(a->hintHand->getScaleX(), *s.scale, 1e-4);
                EXPECT_NEAR(a->hintHand->getScaleY(), *s.scale, 1e-4);
            }
        }
        TearDown();
    }
}

TEST_F(FrameTest, HandImageRotationAndHiding) {
    // Each activity's hand, whether it carries its own completion popup, and whether it has
    // a panel of its own (all but the door chain, a stage over the door).
    struct Hand { const char* activity; const char* image; float rotation; bool popup; bool panel; };
    const Hand hands[] = {
        {"BathroomView", "Indication_Hand.png", 0, true, true},
        {"DrinkView", "RoundBlinkHand.png", 0, true, true},
        {"GoodView", "RoundBlinkHand.png", 0, true, true},
        {"OutDoorView", "RoundBlinkHand.png", 0, false, true},
        {"OutDoorViewChain", "Indication_Hand.png", -30, true, false},
        {"StairView", "Indication_Hand.png", 0, true, true},
        {"TableView", "Indication_Hand.png", 0, true, true},
    };
    for (const Hand& h : hands) {
        SCOPED_TRACE(h.activity);
        BareActivity* a = show(BareActivity::make(h.activity));
        EXPECT_EQ(a->levelCompleted != nullptr, h.popup);
        EXPECT_EQ(a->settingPanel != nullptr, h.panel);
        EXPECT_EQ(a->hintHand->getTexture()->getName(), h.image);
        EXPECT_FLOAT_EQ(a->hintHand->getRotation(), h.rotation);
        EXPECT_EQ(a->hintHand->getLocalZOrder(), 1000);
        // Until a hint is asked for, the hand is parked far outside the picture.
        EXPECT_EQ(a->hintHand->getPosition(), Vec2(10000, 10000));
    }

    BareActivity* stairs = show(BareActivity::make("StairView"));
    stairs->ShowTappedHint(Vec2(10, 10));
    runFor(0.1);
    stairs->HideIndication();
    EXPECT_FALSE(stairs->hintHand->isVisible());
    // Hiding also has to stop the pulse, or the action would go on working on a hand nobody sees.
    EXPECT_EQ(stairs->hintHand->getNumberOfRunningActions(), 0u);
}

// The table's path hint replaces a pulse and resets the hand; the bathroom's adds to what runs.
TEST_F(FrameTest, ThreePointHintResetsTheHandOnlyWhereTheActivitySaysSo) {
    for (const auto& [activity, resets] : {std::pair{"TableView", true}, std::pair{"BathroomView", false}}) {
        SCOPED_TRACE(activity);
        SetUp();
        BareActivity* a = show(BareActivity::make(activity));
        // Stands in for a hint that is already running. After 0.1 s it has drawn the scale part of
        // the way from 1.0 to 0.9, so finding exactly 1.0 later proves a reset.
        a->hintHand->runAction(eng::RepeatForever::create(eng::ScaleTo::create(0.15f, 0.9f)));
        runFor(0.1);
        a->ShowIndication(Vec2(0, 0), Vec2(10, 0), Vec2(20, 0), 1.0f);
        // One action means that the path replaced the pulse, two that it runs beside it.
        EXPECT_EQ(a->hintHand->getNumberOfRunningActions(), resets ? 1u : 2u);
        if (resets) {
            EXPECT_FLOAT_EQ(a->hintHand->getScaleX(), 1.0f);
        }
        TearDown();
    }
}

// ---- voices and completion --------------------------------------------------------------

TEST_F(FrameTest, IntroductoryVoicesStartAndStopAsTheTableSays) {
    struct Voice {
        const char* file;
        double start;
        std::optional<double> stop;  // none: a plain effect that plays out
    };
    // Times are seconds from showing the activity. DrinkView's voice, for example, starts at 1.0
    // and is cut at 8.25, while the bathroom's first voice has no stop and must not be given one.
    const std::vector<std::pair<const char*, std::vector<Voice>>> cases = {
        {"DrinkView", {{"STARTING VOCAL.mp3", 1.0, 8.25}}},
        {"TableView", {{"YOU CAN GET HURT WITH THOSE TABLE EDGES SO BE VERY CAREFUL.mp3", 0.8, 6.85}}},
        {"OutDoorViewChain", {{"OPEN THE LATCH .mp3", 0.5, 1.86}}},
        {"BathroomView",
         {{"BATHROOMS ARE NOT FOR PLAYING SO BE CAREFUL.mp3", 1.0, {}}, {"CLOSE THE TAP .mp3", 4.3, 5.58}}},
        {"GoodView", {{"FOOD_STARTING VOCAL.mp3", 1.0, 6.0}}},
        {"StairView", {{"BE VERY CAREFUL WHILE GO UP AND DOWN THOUGH STAIRS.mp3", 1.0, 5.95}}},
        // 1.0 + 3.47 s ends within frame 269: the stop comes with that frame.
        {"OutDoorView", {{"YOU SHOILD NEVER OPEN THE DOOR TO STRANGERS.mp3", 1.0, 269.0 / 60}}},
    };
    for (const auto& [activity, voices] : cases) {
        SCOPED_TRACE(activity);
        SetUp();
        const double start = now();
        show(BareActivity::make(activity));
        runFor(10);
        for (const Voice& v : voices) {
            SCOPED_TRACE(v.file);
            const auto played = lines("sound", "file", v.file);
            ASSERT_EQ(played.size(), 1u);
            // The extra kDt is the zero-length first step. A tolerance of half a frame pins the
            // sound to one particular frame.
            EXPECT_NEAR(played[0].t, start + v.start + kDt, kDt / 2);
            const auto id = static_cast<int>(played[0].num("id"));
            std::optional<double> stoppedAt;
            // A stop line is matched by the id that the play line was given, which keeps the
            // bathroom's two voices apart.
            for (const auto& s : lines("sound_stop")) {
                if (static_cast<int>(s.num("id")) == id) stoppedAt = s.t;
            }
            ASSERT_EQ(stoppedAt.has_value(), v.stop.has_value());
            if (v.stop) {
                EXPECT_NEAR(*stoppedAt, start + *v.stop + kDt, kDt / 2);
            }
        }
        TearDown();
    }
}

// What each activity's row gives its frame: the tap sound, the hand, the name its completion
// is scheduled under, the popup and its tag, and the panel (none on a stage).
TEST_F(FrameTest, EachActivitysRowSetsUpItsFrame) {
    struct Case {
        const char* activity;
        const char* tapSound;  // "": none
        const char* hand;
        float rotation;
        const char* operation;
        bool popup;
        int popupTag;
        bool panel;
    };
    // The operation names are compared letter for letter, capitals and spelling included, because
    // isScheduled() looks a completion up by that string. Tidying a name here without the
    // activity's row would fail the test.
    const Case cases[] = {
        {"BathroomView", "Other button.mp3", "Indication_Hand.png", 0, "CallLevelComplted", true, -1, true},
        {"DrinkView", "", "RoundBlinkHand.png", 0, "CallLevelCompleted", true, -1, true},
        {"GoodView", "Food & Object Tap Sound.mp3", "RoundBlinkHand.png", 0, "CallLevelCompleted", true, -1, true},
        {"OutDoorView", "Other button.mp3", "RoundBlinkHand.png", 0, "completion", false, -1, true},
        {"OutDoorViewChain", "Other button.mp3", "Indication_Hand.png", -30, "CallLevelCompleted", true, -1, false},
        {"StairView", "Other button.mp3", "Indication_Hand.png", 0, "CallLevelCompleted", true, 2111, true},
        {"TableView", "tap button.mp3", "Indication_Hand.png", 0, "callLevelCompleted", true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        SetUp();
        BareActivity* a = show(BareActivity::make(c.activity));
        frame();
        EXPECT_EQ(a->hintHand->getTexture()->getName(), c.hand);
        EXPECT_FLOAT_EQ(a->hintHand->getRotation(), c.rotation);
        EXPECT_EQ(a->settingPanel != nullptr, c.panel);
        ASSERT_EQ(a->levelCompleted != nullptr, c.popup);
        if (c.popup) {
            EXPECT_EQ(a->levelCompleted->getTag(), c.popupTag);
        }

        // Counted first, so that sounds made while the activity was being set up are not taken for
        // the tap.
        const size_t effectsBefore = lines("sound").size();
        a->TapSound();
        const auto played = lines("sound");
        // An empty name starts with the terminating zero and so means that the tap must stay
        // silent.
        if (*c.tapSound) {
            ASSERT_EQ(played.size(), effectsBefore + 1);
            EXPECT_EQ(played.back().str("file"), c.tapSound);
        } else {
            EXPECT_EQ(played.size(), effectsBefore);
        }

        // The callback does nothing and never comes due here; only the name it is registered under
        // matters.
        a->scheduleCompletion([] {}, 1.0f);
        EXPECT_TRUE(a->isScheduled(c.operation)) << c.operation;
        TearDown();
    }
}

TEST_F(FrameTest, CompletionWritesTheKeyOpensThePanelAndShowsThePopup) {
    BareActivity* a = show(BareActivity::make("StairView"));
    ASSERT_NE(a->levelCompleted, nullptr);
    EXPECT_EQ(a->levelCompleted->getTag(), 2111);
    // The popup exists from the start and is kept out of sight by a vertical scale of 0, which
    // completion raises to 1.
    EXPECT_FLOAT_EQ(a->levelCompleted->getScaleY(), 0);
    EXPECT_EQ(a->getChildByTag(ActivityFrame::kPanelTag), a->settingPanel);
    EXPECT_EQ(a->settingPanel->getLocalZOrder(), 100000);
    runFor(0.5);

    a->CompleteActivity();
    const int write = indexOf("setting", "key", "FromStairView");
    ASSERT_GE(write, 0);
    // The flush has to be the very next trace line after the write, so nothing can come between
    // setting the key and saving it.
    EXPECT_TRUE(trace[static_cast<size_t>(write)].flag("value"));
    ASSERT_LT(static_cast<size_t>(write + 1), trace.size());
    EXPECT_EQ(trace[static_cast<size_t>(write + 1)].ev, "flush");
    EXPECT_TRUE(a->settingPanel->isOpen());
    // No frame has been stepped since CompleteActivity(), so the popup must appear within the
    // call.
    EXPECT_FLOAT_EQ(a->levelCompleted->getScaleY(), 1.0f);
    EXPECT_EQ(sounds("Ending Sparkle.mp3"), 1u);
}

// The door-chain stage has no panel: its completion opens the panel of the door beneath.
TEST_F(FrameTest, AStageOpensThePanelOfTheActivityBeneath) {
    BareActivity* door = show(BareActivity::make("OutDoorView"));
    EXPECT_EQ(door->levelCompleted, nullptr);
    BareActivity* chain = BareActivity::make("OutDoorViewChain");
    // Being a child of the door is what gives the stage an activity beneath it, so this has to
    // come before the completion.
    door->addChild(chain, 100);
    EXPECT_EQ(chain->settingPanel, nullptr);
    // The stage runs no squeeze check of its own; as a child it is scaled along with the door.
    EXPECT_FALSE(chain->isScheduled(schedule_selector(ActivityFrame::ScaleMyView)));
    runFor(0.2);

    chain->CompleteActivity();
    // The stage's completion is recorded under the door's key, not under a name of its own.
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBoolForKey("FromOutDoorView"));
    EXPECT_TRUE(door->settingPanel->isOpen());
    EXPECT_FLOAT_EQ(chain->levelCompleted->getScaleY(), 1.0f);
}

}  // namespace

// The design factors by screen shape: 1024 x 768 in landscape, 768 x 1024 in portrait, and 1
// before the launch has fixed a size.
TEST(DesignFactors, FollowTheScreenShape) {
    // The longer side is measured against 1024 and the shorter against 768: 1280 x 768 gives 1280
    // / 1024 = 1.25 across and 1 down. If either side is 0, both factors are 1.
    struct Case { float w, h, fx, fy; } cases[] = {
        {1024, 768, 1, 1}, {2048, 1536, 2, 2}, {768, 1024, 1, 1}, {1536, 2048, 2, 2},
        {1280, 768, 1.25f, 1}, {0, 768, 1, 1}, {1024, 0, 1, 1},
    };
    // The screen size is a global that other tests may read, so it is put back at the end. The
    // checks are EXPECT and not ASSERT, so a failing case still reaches that line.
    const eng::Size saved = My_ScreenSize;
    for (const Case& c : cases) {
        My_ScreenSize = eng::Size(c.w, c.h);
        EXPECT_FLOAT_EQ(designFactorX(), c.fx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(designFactorY(), c.fy) << c.w << "x" << c.h;
    }
    My_ScreenSize = saved;
}

// The in-activity panel in-process: its slides, the house button's navigation, the share
// button's capture and pause, and the two sound switches.
#include <fstream>
#include <iterator>

#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/menu.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/sprite.h"
#include "screen_harness.h"
#include "screens/setting_panel.h"

namespace {

using eng::Vec2;

// Resting spot of all five buttons while the panel is closed, in design coordinates with y
// pointing up. The tests tap here to press the toggle, button 1, which stays put when the others
// slide out.
constexpr Vec2 kStack{60.720078f, 700.334412f};
// Fills the whole activity, so a captured pixel of any other colour betrays the panel or an empty
// area.
constexpr eng::Color3B kActivityColour{200, 40, 40};

// The panel's owner: an activity frame with none of the frame's set-up and nothing of its
// own, so leaving is the frame's own.
class PanelHost : public ActivityFrame {
public:
    PanelHost() : ActivityFrame(ActivityId::Drink) {}
    bool init() override { return eng::Layer::init(); }
};

// Tests press buttons in two ways: tap() goes through input dispatch and so respects disabled
// buttons, while a direct ButtonAction call works on a closed panel without waiting for a slide.
class PanelTest : public screentest::ScreenTest {
protected:
    // An activity layer filled with one colour, carrying a panel as the frame adds it.
    void build() {
        PanelHost* host = eng::createAndInit<PanelHost>();
        activity = host;
        activity->setName("activity");
        auto* fill = eng::LayerColor::create(eng::Color4B{kActivityColour.r, kActivityColour.g, kActivityColour.b, 255});
        activity->addChild(fill);
        panel = SettingPanel::create(*host);
        // The large z-order keeps the panel above the fill, which is added at the default order.
        activity->addChild(panel, 100000, 8956);
        show(activity);
        frame();
    }
    // Spacing of the open row, taken from the unscaled width of button 1. With a width of 100,
    // button 3 would rest at x = 60.72 + 2 * 100 = 260.72.
    float width() const { return panel->button(1)->getContentSize().width; }
    // Where button n rests when the panel is open.
    Vec2 openSpot(int n) const { return Vec2(kStack.x + static_cast<float>(n - 1) * width(), kStack.y); }
    // Counts the button sound in the trace. SetUp clears the trace, so the count starts at zero; a
    // press that is swallowed leaves it unchanged.
    size_t taps() const { return sounds("Other button.mp3"); }

    eng::Layer* activity = nullptr;
    SettingPanel* panel = nullptr;
};

TEST_F(PanelTest, AFreshPanelOffersOnlyTheToggleUntilASlideOutHasFinished) {
    build();
    EXPECT_EQ(panel->getMenu()->getChildren().back(), panel->button(1));  // drawn on top
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(panel->button(n)->getPosition(), kStack) << n;
        EXPECT_EQ(panel->button(n)->isEnabled(), n == 1) << n;
        // Tags run downwards from 8989 for button 1 to 8985 for button 5.
        EXPECT_EQ(panel->button(n)->getTag(), 8990 - n) << n;
    }

    tap(kStack);
    EXPECT_TRUE(panel->isOpen());
    EXPECT_EQ(taps(), 1u);
    runFor(0.25);
    // Half-way through, the back-out easing has carried every button past its spot.
    for (int n = 2; n <= 5; ++n) {
        // The bounds are fractions of each button's own travel, so one pair fits all four. The
        // usual back-out curve with overshoot 1.70158 reaches about 1.088 at half time, inside the
        // 1.05 to 1.11 window.
        const float span = openSpot(n).x - kStack.x;
        EXPECT_GT(panel->button(n)->getPositionX(), openSpot(n).x + 0.05f * span) << n;
        EXPECT_LT(panel->button(n)->getPositionX(), openSpot(n).x + 0.11f * span) << n;
    }
    tap(openSpot(2));  // the house button is on its way there, not pressable yet
    EXPECT_EQ(taps(), 1u);
    EXPECT_TRUE(changes.empty());

    // Together with the 0.25 s above this passes the end of the half-second slide, when the
    // buttons become pressable and settle exactly on their spots.
    runFor(0.3);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_TRUE(panel->button(n)->isEnabled()) << n;
        EXPECT_NEAR(panel->button(n)->getPositionX(), openSpot(n).x, 1e-3) << n;
        EXPECT_FLOAT_EQ(panel->button(n)->getPositionY(), kStack.y) << n;
    }
}

TEST_F(PanelTest, ASecondToggleWithinTheSlideReversesItFromWhereTheButtonsAre) {
    build();
    tap(kStack);
    runFor(0.2);
    const float midway = panel->button(5)->getPositionX();
    // Stops the test if nothing has moved yet, since the comparisons with midway below would then
    // prove nothing.
    ASSERT_GT(midway, kStack.x + 1);

    tap(kStack);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(taps(), 2u);
    // Back-in easing first pulls away a little; it never jumps home.
    EXPECT_GT(panel->button(5)->getPositionX(), midway - 0.2f * (midway - kStack.x));
    // Closing disables the buttons at once, whereas opening enables them only at the end of the
    // slide.
    for (int n = 2; n <= 5; ++n) EXPECT_FALSE(panel->button(n)->isEnabled()) << n;
    // A fifth of the way back it is still further out than where it turned.
    runFor(0.1);
    // The usual back-in curve is at about -0.046 after a fifth of its time, so the button sits
    // roughly 5% of the return distance beyond midway.
    EXPECT_GT(panel->button(5)->getPositionX(), midway);

    runFor(0.5);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_NEAR(panel->button(n)->getPositionX(), kStack.x, 1e-3) << n;
        EXPECT_FALSE(panel->button(n)->isEnabled()) << n;
    }
}

TEST_F(PanelTest, TheHouseButtonBlocksEverythingAndLeavesAfterFourTenths) {
    build();
    // This callback and the ten-second action below are both still pending when the test ends
    // about one second later, so finding them gone shows that leaving cancelled them.
    activity->schedule([](float) {}, "pending completion", 0, 0, 5.0f);
    activity->runAction(eng::DelayTime::create(10));
    panel->OpenSettingPanel();
    runFor(0.6);

    tap(openSpot(2));
    const double pressed = now();
    // OpenSettingPanel makes no tap sound when called directly, so the single sound belongs to the
    // house button.
    EXPECT_EQ(taps(), 1u);
    EXPECT_FALSE(panel->isEnabledKeybackClicked());
    // Neither the toggle nor the music and sound row may react once leaving has begun; the
    // unchanged tap count shows both presses were swallowed.
    tap(kStack);
    tap(openSpot(4));
    EXPECT_EQ(taps(), 1u);
    EXPECT_TRUE(changes.empty());

    runFor(0.4);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].screen, "RoomView");
    EXPECT_EQ(changes[0].transition, "fade");
    // The change can only land on a frame boundary, hence a tolerance of one and a half frames.
    EXPECT_NEAR(changes[0].at, pressed + 0.4, 1.5 * screentest::kDt);
    EXPECT_FALSE(activity->isScheduled("pending completion"));
    EXPECT_EQ(activity->getNumberOfRunningActions(), 0u);
    EXPECT_GE(indexOf("sound_stop_all"), 0);
}

TEST_F(PanelTest, ShareWritesThePictureThenAsksTheHostAndPausesTwoSeconds) {
    build();
    panel->OpenSettingPanel();
    runFor(0.6);

    const size_t tapsBefore = taps();
    tap(openSpot(5));
    EXPECT_EQ(taps(), tapsBefore + 1) << "the press sounds";
    const int written = indexOf("file_written", "path", "Image_Save.png");
    const int asked = indexOf("host", "call", "SaveImageAndroidJNI");
    ASSERT_GE(written, 0);
    ASSERT_GE(asked, 0);
    // The picture has to exist before the host is asked to share it, so the order in the trace
    // matters as well as the presence of both lines.
    EXPECT_LT(written, asked);
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "Image_Save.png"));
    EXPECT_FALSE(panel->isEnabledKeybackClicked());
    EXPECT_FALSE(panel->button(5)->isEnabled()) << "no second share during the pause";
    EXPECT_GT(panel->button(5)->getNumberOfRunningActions(), 0u) << "the pressed button bounces";

    // 1.9 s is just inside the two-second pause and the 0.2 s further down carries the clock past
    // it, so the pair brackets its length.
    runFor(1.9);
    const size_t before = taps();
    tap(kStack);
    EXPECT_EQ(taps(), before);

    runFor(0.2);
    EXPECT_TRUE(panel->isEnabledKeybackClicked());
    EXPECT_TRUE(panel->button(5)->isEnabled());
    tap(kStack);
    EXPECT_EQ(taps(), before + 1);
}

// The window writes behind its frames: the tap's frame only hands the picture over, and the
// host is asked once the file is there.
TEST_F(PanelTest, ShareWrittenBehindTheFrameAsksTheHostOnlyOnceTheFileIsThere) {
    build();
    panel->OpenSettingPanel();
    runFor(0.6);
    auto* behind = eng::WriteBehind::getInstance();
    behind->setEnabled(true);
    tap(openSpot(5));
    EXPECT_LT(indexOf("host", "call", "SaveImageAndroidJNI"), 0) << "asked before the picture is written";
    EXPECT_FALSE(panel->button(5)->isEnabled());
    // Completes the queued write and, with it, the request to the host that waits for the file.
    behind->finishAll();
    // The writer is a singleton that the fixture does not reset, so it is switched back before the
    // first ASSERT, which could leave the test early and keep later tests writing behind.
    behind->setEnabled(false);
    const int written = indexOf("file_written", "path", "Image_Save.png");
    const int asked = indexOf("host", "call", "SaveImageAndroidJNI");
    ASSERT_GE(written, 0);
    // A missing request gives -1 and fails here too, so no separate check is needed.
    EXPECT_GT(asked, written);
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "Image_Save.png"));
}

TEST_F(PanelTest, ShareCapturesTheActivityUnsqueezedAndWithoutThePanel) {
    build();
    ScalePixels = 50;
    activity->setAnchorPoint(Vec2(0.5f, 1.0f));
    // Anchored at its top edge and halved, the layer covers only the upper half of the window.
    activity->setScaleY(0.5f);

    panel->ButtonAction(panel->button(5));
    // Scale and visibility must be back as they were once the capture is done.
    EXPECT_FLOAT_EQ(activity->getScaleY(), 0.5f);
    EXPECT_TRUE(panel->isVisible());

    std::ifstream in(root / "data" / "Image_Save.png", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(eng::decodePng(bytes.data(), bytes.size(), w, h, rgba));
    // colourAt assumes rows of 1024 pixels, so a wrong size has to end the test before any
    // indexing.
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    auto colourAt = [&](int x, int yDown) {
        // Rows run from the top, four bytes per pixel: (500, 760) starts at byte (760 * 1024 +
        // 500) * 4 = 3114960.
        const size_t i = (static_cast<size_t>(yDown) * 1024 + static_cast<size_t>(x)) * 4;
        return eng::Color3B{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    EXPECT_EQ(colourAt(500, 760), kActivityColour);  // a squeezed capture leaves the bottom empty
    EXPECT_EQ(colourAt(500, 5), kActivityColour);
    // The subtraction turns the upward y into a row from the top: 768 - 700 = 68, where the toggle
    // would be drawn.
    EXPECT_EQ(colourAt(static_cast<int>(kStack.x), 768 - static_cast<int>(kStack.y)), kActivityColour);  // no panel
}

TEST_F(PanelTest, AFailedWriteStillAsksForTheShareSheet) {
    build();
    // No folder can be created beneath a regular file, so the write fails whatever rights the test
    // runs with.
    std::ofstream(root / "blocked") << "a file where the folder should be";
    eng::FileUtils::getInstance()->setWritablePath((root / "blocked" / "data").string());

    panel->ButtonAction(panel->button(5));
    EXPECT_LT(indexOf("file_written"), 0);
    const auto asked = lines("host", "call", "SaveImageAndroidJNI");
    ASSERT_EQ(asked.size(), 1u);
    bool logged = false;
    for (const std::string& l : logs) logged = logged || l.find("Image_Save.png") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Each switch: off, then on again. The tap sound is started before the volume changes.
TEST_F(PanelTest, TheSoundSwitchesFlipTheSharedGlobalsVolumesAndImages) {
    struct Case {
        int button;
        bool* global;
        // A pointer to the getter lets one loop read either the music or the effects volume.
        float (eng::AudioEngine::*volume)() const;
        float onVolume;
        const char* offImage;
        const char* onImage;
    };
    const Case cases[] = {
        {3, &isPlayBackground, &eng::AudioEngine::getBackgroundMusicVolume, 0.7f, "Setting_Panel_33.png",
         "Setting_Panel_3.png"},
        {4, &isPlaySFX, &eng::AudioEngine::getEffectsVolume, 1.0f, "Setting_Panel_44.png", "Setting_Panel_4.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts from fresh globals, trace and director, because the expected values
        // assume both switches are on.
        SetUp();
        build();
        eng::AudioEngine* audio_ = eng::AudioEngine::getInstance();
        eng::MenuItemImage* item = panel->button(c.button);
        const bool effects = c.button == 4;

        panel->ButtonAction(item);
        EXPECT_FALSE(*c.global);
        EXPECT_FLOAT_EQ((audio_->*c.volume)(), 0);
        EXPECT_EQ(item->getNormalImage()->getTexture()->getName(), c.offImage);
        EXPECT_EQ(item->getSelectedImage()->getTexture()->getName(), c.offImage);
        EXPECT_DOUBLE_EQ(lines("sound", "file", "Other button.mp3").back().num("volume"), 1.0);

        runFor(0.5);
        panel->ButtonAction(item);
        EXPECT_TRUE(*c.global);
        EXPECT_FLOAT_EQ((audio_->*c.volume)(), c.onVolume);
        EXPECT_EQ(item->getNormalImage()->getTexture()->getName(), c.onImage);
        // Switching effects back on plays the tap while their volume is still 0. The music switch
        // leaves the effects volume alone, so its tap stays at 1.
        EXPECT_DOUBLE_EQ(lines("sound", "file", "Other button.mp3").back().num("volume"), effects ? 0.0 : 1.0);
        TearDown();
    }
}

TEST_F(PanelTest, APanelBuiltWithTheSwitchesOffStaysSilent) {
    isPlayBackground = false;
    isPlaySFX = false;
    // Both volumes are raised first, so the zeros below can only come from building the panel.
    eng::AudioEngine::getInstance()->setBackgroundMusicVolume(0.7f);
    eng::AudioEngine::getInstance()->setEffectsVolume(1.0f);
    build();
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0);
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0);
    EXPECT_EQ(panel->button(3)->getNormalImage()->getTexture()->getName(), "Setting_Panel_33.png");
    EXPECT_EQ(panel->button(4)->getNormalImage()->getTexture()->getName(), "Setting_Panel_44.png");
}

TEST_F(PanelTest, OpeningAtCompletionPulsesTheHouseButtonUntilTheNextSlide) {
    build();
    panel->OpenSettingPanel();
    EXPECT_TRUE(panel->isOpen());
    runFor(1.0 + screentest::kDt);  // the pulse starts at 0.5 s and is at its smallest 0.5 s later
    EXPECT_NEAR(panel->button(2)->getScaleX(), 0.8f, 1e-3);
    EXPECT_NEAR(panel->button(2)->getScaleY(), 0.8f * 1.26f, 1e-3);
    // Only the pulse is left; the slide action has finished.
    EXPECT_EQ(panel->button(2)->getNumberOfRunningActions(), 1u);

    tap(kStack);
    runFor(0.6);
    // Zero shows that the new slide also removed the pulse, not merely that the slide itself
    // ended.
    EXPECT_EQ(panel->button(2)->getNumberOfRunningActions(), 0u);
}

TEST_F(PanelTest, TappEffectBouncesOnlyNodesThatAreNotBusy) {
    for (const unsigned busy : {0u, 1u, 2u}) {
        SCOPED_TRACE(busy);
        SetUp();
        eng::Node* node = eng::Node::create();
        // Unequal scales show that the bounce subtracts 0.2 from each axis: 1.0 becomes 0.8 and
        // 1.5 becomes 1.3, where multiplying by 0.8 would give 1.2.
        node->setScale(1.0f, 1.5f);
        show(node);
        for (unsigned i = 0; i < busy; ++i) node->runAction(eng::DelayTime::create(10));
        SettingPanel::TappEffect(node, 1);
        // One running action is tolerated, such as a pulse; from two on, the node counts as busy
        // and keeps its scale.
        const bool bounces = busy <= 1;
        runFor(0.2 + screentest::kDt);
        EXPECT_NEAR(node->getScaleX(), bounces ? 0.8f : 1.0f, 1e-4);
        EXPECT_NEAR(node->getScaleY(), bounces ? 1.3f : 1.5f, 1e-4);
        runFor(0.2);
        EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4);
        EXPECT_NEAR(node->getScaleY(), 1.5f, 1e-4);
        TearDown();
    }
}

}  // namespace

// The launch sequence and the two life-cycle operations, in-process with the engine's director.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/globals.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/services/device.h"
#include "engine/services/settings_store.h"

namespace {

// The tests recognise the launched scene by this string: the factory in SetUp puts only this layer
// into its scene, and "FirstScreen" is then expected from getScreenName() and in the trace's scene
// event.
class FirstScreen : public eng::Layer {
public:
    const char* getClassName() const override { return "FirstScreen"; }
};

class LaunchTest : public ::testing::Test {
protected:
    // The globals, the director, the settings and the device language outlive a single test, so
    // each one starts by putting them into a known state. The trace writer goes in after the
    // resets, so trace_ holds only what happens from then on.
    void SetUp() override {
        resetGlobalsToLoadValues();
        eng::Director::getInstance()->reset();
        eng::SettingsStore::getInstance()->clear();
        // The launch turns this code into LanguageID 10, which the tests expect both in the global
        // and as the argument of call_multilang.
        eng::Device::setLanguageCode("de");
        eng::RecordingAudioBackend::install();
        // The writer captures this fixture, so TearDown has to remove it before trace_ is
        // destroyed.
        eng::trace::setWriter([this](const std::string& line) { trace_.push_back(line); });
        eng::setLogEcho(false);
        setFirstSceneFactory([] {
            auto* scene = eng::Scene::create();
            scene->addChild(eng::createAndInit<FirstScreen>());
            return scene;
        });
    }
    // Undoes SetUp for whatever test follows in the same process. The writer goes first, so the
    // director's reset is no longer recorded.
    void TearDown() override {
        eng::trace::setWriter({});
        eng::setLogEcho(true);
        setFirstSceneFactory({});
        eng::Director::getInstance()->reset();
        eng::Device::setLanguageCode("");
        resetGlobalsToLoadValues();
    }

    // Gives the index of the first trace line containing the text, or trace_.size() if there is
    // none. Callers therefore test for presence by comparing the result with the size.
    size_t indexOf(const std::string& part) const {
        for (size_t i = 0; i < trace_.size(); ++i) {
            if (trace_[i].find(part) != std::string::npos) return i;
        }
        return trace_.size();
    }

    std::vector<std::string> trace_;
    AppDelegate app_;
};

TEST_F(LaunchTest, FixesTheProfileWhateverTheFrame) {
    auto* director = eng::Director::getInstance();
    // The interval and the stats flag are set to the opposite of what the launch should leave
    // (1/30 against 1/60, on against off), so the checks below can pass only if the launch itself
    // changes them.
    director->setFrameSize(600, 1000);  // portrait
    director->setAnimationInterval(1.0 / 30);
    director->setDisplayStats(true);
    ASSERT_TRUE(app_.applicationDidFinishLaunching());

    EXPECT_EQ(My_ScreenSize, eng::Size(1024, 768));
    EXPECT_EQ(director->getWinSize(), eng::Size(1024, 768));
    // The frame keeps its portrait size; only the window size is fixed at 1024 x 768.
    EXPECT_EQ(director->getFrameSize(), eng::Size(600, 1000));
    EXPECT_EQ(I5_Width, 44);
    EXPECT_FLOAT_EQ(BTN_SCALE_X, 0.74f);
    EXPECT_FLOAT_EQ(BTN_SCALE_Y, 1.26f);
    EXPECT_EQ(LanguageID, 10);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(eng::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.0f);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getRunningScene()->getScreenName(), "FirstScreen");
}

TEST_F(LaunchTest, StepsReachTheTraceInOrder) {
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    const std::vector<std::string> steps = {
        R"("call":"setTrackerWithTrackingId")",
        // The skeleton registry is reset before the music starts.
        R"("ev":"setting","key":"SpineIndex","value":1)",
        R"("ev":"setting","key":"SpineResetData","value":1000)",
        R"("ev":"music","file":"MAIN SCREEN.mp3","loop":true)",
        R"("ev":"music_volume","v":0)",
        R"("call":"call_multilang","args":["10"])",
        R"("ev":"scene","name":"FirstScreen")",
    };
    // Each step must be found no earlier than the one before it. Equal indexes pass, and as
    // indexOf returns the first match, a step that occurs several times counts by its earliest
    // line.
    size_t previous = 0;
    for (const std::string& step : steps) {
        const size_t at = indexOf(step);
        // This has to come before the order check: a missing step gives trace_.size(), which is
        // never less than previous and would pass as being in order.
        ASSERT_LT(at, trace_.size()) << step;
        EXPECT_GE(at, previous) << step;
        previous = at;
    }
}

// Each new surface resizes the frame, the first one launching the game; a surface that
// reports no size (a zero or negative side) leaves the frame as it was.
TEST_F(LaunchTest, EachSurfaceWithASizeResizesTheFrame) {
    auto* director = eng::Director::getInstance();
    rendererInit(800, 600);  // launches, unless an earlier test of this process already did
    ASSERT_NE(AppDelegate::getInstance(), nullptr);
    EXPECT_EQ(director->getFrameSize(), eng::Size(800, 600));
    struct Row { int w, h; eng::Size frame; };
    // The rows run in order and share one director. The first four must leave the 800 x 600 set
    // above, while 1 x 1 is the smallest size that still counts as one.
    const Row rows[] = {
        {0, 0, {800, 600}}, {0, 500, {800, 600}}, {500, 0, {800, 600}}, {-1, 500, {800, 600}},
        {1, 1, {1, 1}},     {1280, 720, {1280, 720}},
    };
    for (const Row& r : rows) {
        rendererInit(r.w, r.h);
        EXPECT_EQ(director->getFrameSize(), r.frame) << r.w << " x " << r.h;
    }
    EXPECT_EQ(director->getWinSize(), eng::Size(1024, 768));
}

// The launch still returns true when the factory yields null. The failure shows only as an assert
// event in the trace, and some other scene has to be running.
TEST_F(LaunchTest, AFirstSceneThatCannotBeMadeStillLeavesASceneRunning) {
    setFirstSceneFactory([]() -> eng::Scene* { return nullptr; });
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    EXPECT_NE(eng::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_LT(indexOf(R"("ev":"assert")"), trace_.size());
}

// One setting of the two sound switches, with the volumes expected once the game is back in the
// foreground.
struct SwitchCase {
    bool music;
    bool effects;
    float musicAfter;
    float effectsAfter;
};

// GoogleTest finds this function through the namespace of SwitchCase and uses it to name the case
// in failure messages; without it the struct would be printed as raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << "music " << (c.music ? "on" : "off") << ", effects " << (c.effects ? "on" : "off");
}

// LaunchTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LifeCycleTest : public LaunchTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LifeCycleTest, BackgroundMutesAndForegroundRestoresWhatTheSwitchesAllow) {
    const SwitchCase& c = GetParam();
    ASSERT_TRUE(app_.applicationDidFinishLaunching());
    auto* director = eng::Director::getInstance();
    auto* audio = eng::AudioEngine::getInstance();
    // Still at the launch's silent music, as while the splash shows.
    isPlayBackground = c.music;
    isPlaySFX = c.effects;
    // The effects start at the volume their switch implies, so with the switch on they go from 1
    // to 0 and back to 1, and with it off they stay at 0.
    audio->setEffectsVolume(c.effects ? 1.0f : 0.0f);

    app_.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);

    // The music was at 0 before the game went to the background, so the 0.7 expected here cannot
    // be a remembered volume: it has to follow from the switch.
    app_.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.musicAfter);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.effectsAfter);
}

// All four combinations, which shows that each volume depends on its own switch alone: music
// returns to 0.7 whether effects are on or off.
INSTANTIATE_TEST_SUITE_P(Switches, LifeCycleTest,
                         ::testing::Values(SwitchCase{true, true, 0.7f, 1.0f}, SwitchCase{false, true, 0.0f, 1.0f},
                                           SwitchCase{true, false, 0.7f, 0.0f}, SwitchCase{false, false, 0.0f, 0.0f}));

}  // namespace

// links: wardlebee_activities
// A stairs frame: the director's logic and animation update with the stairs activity running
// on the project's asset pack (the real panda skeleton), no drawing. The budget is 20 us a
// frame, the frame of the eighth left press that starts the finale included (the touch is
// handled inside the timed part). As in the shipped game, nothing is traced, and the sounds go
// to a backend that only hands out ids, where the mixer would start a cached chunk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "bench/bench_support.h"
#include "activities/stairs/stair_view.h"
#include "engine/sprites/sprite.h"
#include "app/desktop_host.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/skeleton_cache.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "screens/navigation.h"
#include "tests/support/frame_driver.h"

namespace {

namespace fs = std::filesystem;

class SilentBackend : public eng::AudioBackend {
public:
    unsigned playEffect(const std::string&, bool, float) override { return ++last_; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    void playMusic(const std::string&, bool) override {}
    void setMusicVolume(float) override {}

private:
    unsigned last_ = 0;
};

class Stairs : public testsupport::FrameDriver {
public:
    Stairs() {
        const fs::path assets = fs::path(__FILE__).parent_path().parent_path() / "assets";
        data_ = fs::temp_directory_path() / ("wardlebee_bench_stairs_" + std::to_string(::getpid()));
        fs::create_directories(data_);
        benchsupport::quietGame(assets, data_);
        setHost(std::make_unique<DesktopHost>());
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        eng::AudioEngine::getInstance()->setBackend(std::make_unique<SilentBackend>());
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
    }
    ~Stairs() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
        eng::trace::setWriter({});
        fs::remove_all(data_);
    }
    Stairs(const Stairs&) = delete;
    Stairs& operator=(const Stairs&) = delete;

    // A fresh activity in the running scene, its opening sentence over.
    StairView* restart() {
        eng::Director::getInstance()->replaceScene(StairView::scene());
        frame();
        runFor(6.0);
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        for (eng::Node* c : s->getChildren()) {
            if (auto* stairs = dynamic_cast<StairView*>(c)) return stairs;
        }
        return nullptr;
    }
    void press(bool right) {
        tap(right ? StairView::kRightButtonPosition : StairView::kLeftButtonPosition);
        runFor(0.4);
    }

private:
    fs::path data_;
};

// Frames of play: the panda waiting on a half-step, a button pulsing, sound texts flying.
void BM_StairsFrame(benchmark::State& state) {
    Stairs h;
    h.restart();
    for (int n = 0; n < 3; ++n) {
        h.press(true);
        h.press(false);
    }
    h.press(true);
    for (auto _ : state) h.frame();
}
BENCHMARK(BM_StairsFrame);

// The frame of a correct left press, the touch included: the move, the stair sound, four sound texts, the
// highlight moves and the expression queue cleared and refilled.
void BM_StairsLeftPressFrame(benchmark::State& state) {
    Stairs h;
    StairView* s = h.restart();
    for (auto _ : state) {
        state.PauseTiming();
        if (s->stepCount >= 7) s = h.restart();
        h.press(true);
        state.ResumeTiming();
        h.input()->touchBegan(1, StairView::kLeftButtonPosition);
        h.frame();
        state.PauseTiming();
        h.input()->touchEnded(1, StairView::kLeftButtonPosition);
        h.runFor(0.4);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StairsLeftPressFrame)->Iterations(2000);

// The frame of the eighth left press, the touch included: the finale starts, 16 to 32 sprites and their sound
// steps are created and all eight highlights start their sequences.
void BM_StairsFinaleFrame(benchmark::State& state) {
    Stairs h;
    for (auto _ : state) {
        state.PauseTiming();
        h.restart();
        for (int n = 0; n < 7; ++n) {
            h.press(true);
            h.press(false);
        }
        h.press(true);
        state.ResumeTiming();
        h.input()->touchBegan(1, StairView::kLeftButtonPosition);
        h.frame();
    }
}
BENCHMARK(BM_StairsFinaleFrame)->Iterations(200);

// Frames in the middle of the finale: the sprites flying and fading, the stair sounds.
void BM_StairsDuringFinale(benchmark::State& state) {
    Stairs h;
    for (auto _ : state) {
        state.PauseTiming();
        h.restart();
        for (int n = 0; n < 8; ++n) {
            h.press(true);
            h.press(false);
        }
        state.ResumeTiming();
        for (int f = 0; f < 60; ++f) h.frame();
    }
}
BENCHMARK(BM_StairsDuringFinale)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The finale's own work (StairBlinkEffect) with warm caches: what the finale frame costs on
// top of an ordinary left press, without the cold start that the frame above pays after a
// whole activity was built and played in paused time.
void BM_StairsFinaleLogicWarm(benchmark::State& state) {
    Stairs h;
    StairView* s = h.restart();
    for (auto _ : state) {
        s->StairBlinkEffect();
        state.PauseTiming();
        s->stopAllActions();
        for (eng::Sprite* highlight : s->stairHighlights) highlight->stopAllActions();
        h.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StairsFinaleLogicWarm)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();

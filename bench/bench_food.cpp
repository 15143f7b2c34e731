// links: wardlebee_activities
// A food-choice frame: the director's logic and animation update with the activity running, no
// drawing. The budget is 20 us a frame.
//
// Each case runs twice: with no asset files (placeholders, inert emitters, empty faces), which
// shows the activity's own cost, and on the project's asset pack (the two face skeletons, the
// eight trail emitters and the burst), which is what a frame of the game costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "activities/food/good_view.h"
#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "tests/support/frame_driver.h"

namespace {

namespace fs = std::filesystem;

class Food : public testsupport::FrameDriver {
public:
    explicit Food(bool pack) {
        const fs::path data = fs::temp_directory_path() / ("wardlebee_bench_food_" + std::to_string(::getpid()));
        fs::create_directories(data / "empty");
        const fs::path assets = pack ? fs::path(__FILE__).parent_path().parent_path() / "assets" : data / "empty";
        benchsupport::quietGame(assets, data);
        eng::Director* d = eng::Director::getInstance();
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        eng::RecordingAudioBackend::install();
        d->runWithScene(GoodView::scene());
        frame();
    }
    ~Food() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
    }
    Food(const Food&) = delete;
    Food& operator=(const Food&) = delete;

    // A fresh visit: nothing placed.
    void restart() {
        eng::Director::getInstance()->replaceScene(GoodView::scene());
        frame();
    }
    void touch(int food) {
        const eng::Vec2 p = GoodView::foodPoints()[size_t(food)];
        input()->touchBegan(1, p);
        frame();
        input()->touchEnded(1, p);
    }
};

// An idle room: both faces' idle queues, the trail emitters, the squeeze check.
void BM_FoodFrame(benchmark::State& state) {
    Food f(state.range(0) != 0);
    f.runFor(2.0);
    for (auto _ : state) f.frame();
}
BENCHMARK(BM_FoodFrame)->ArgName("pack")->Arg(0)->Arg(1);

// A second after four taps: the foods in the air with their stars, then the faces' reactions,
// the burst, the purple fading and the approving voice.
void BM_FoodFrameWhileFoodsFly(benchmark::State& state) {
    Food f(state.range(0) != 0);
    f.runFor(6.5);  // the opening sentence is over: the left food gets its voice
    int frames = 0;
    for (auto _ : state) {
        if (frames == 0) {
            state.PauseTiming();
            f.restart();
            f.runFor(6.5);
            for (int food : {4, 5, 0, 1}) f.touch(food);
            state.ResumeTiming();
        }
        f.frame();
        frames = (frames + 1) % 60;
    }
}
BENCHMARK(BM_FoodFrameWhileFoodsFly)->ArgName("pack")->Arg(0)->Arg(1);

// The frame that takes a tap: hit test, flight, stars, voice; the eighth one ends the visit.
// Most of it is the engine's: its touch dispatch walks the scene for menus and layers, and
// every effect played looks its file up on disk.
void BM_FoodFrameWithTap(benchmark::State& state) {
    Food f(state.range(0) != 0);
    int next = 0;
    for (auto _ : state) {
        if (next == GoodView::kFoodCount) {
            state.PauseTiming();
            f.restart();
            next = 0;
            state.ResumeTiming();
        }
        f.touch(next++);
    }
}
BENCHMARK(BM_FoodFrameWithTap)->ArgName("pack")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

// links: wardlebee_activities
// A table frame: the director's logic with the table activity running on the project's asset
// pack, no drawing. The budget is 20 us a frame, the frame that finishes a drag (new picture,
// next arrow, hint, word) and the one that completes the activity included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "activities/table/table_view.h"
#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/sprite.h"
#include "tests/support/frame_driver.h"
#include "tests/table/table_drag_cases.h"

namespace {

namespace fs = std::filesystem;

class Table : public testsupport::FrameDriver {
public:
    Table() {
        data = fs::temp_directory_path() / ("wardlebee_bench_table_" + std::to_string(::getpid()));
        fs::create_directories(data);
        benchsupport::quietGame(fs::path(__FILE__).parent_path().parent_path() / "assets", data);
        eng::Director* d = eng::Director::getInstance();
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->clear();
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        eng::RecordingAudioBackend::install();
        eng::Scene* scene = eng::Scene::create();
        table = TableView::create();
        scene->addChild(table);
        d->runWithScene(scene);
        frame();
    }
    ~Table() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
        fs::remove_all(data);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    fs::path data;
    TableView* table = nullptr;
};

// Step 1 waiting for the tap: the cloth and the hand pulsing, the opening sentence running.
void BM_TableFrameWaiting(benchmark::State& state) {
    Table t;
    t.runFor(1.0);
    for (auto _ : state) t.frame();
}
BENCHMARK(BM_TableFrameWaiting);

// A finger moving along the step-2 arrow, armed, short of the finish: one move and a frame.
void BM_TableFrameDragging(benchmark::State& state) {
    Table t;
    t.tap(tablecases::kClothTap);
    t.runFor(0.6);
    const tablecases::Drag& d = *tablecases::dragOf(2);
    t.input()->touchBegan(1, tablecases::startPoint(d));
    t.frame();
    const eng::Vec2 a = tablecases::startPoint(d), b = tablecases::finishPoint(d, -10);
    int i = 0;
    for (auto _ : state) {
        t.input()->touchMoved(1, (i++ & 1) ? a : b);
        t.frame();
    }
}
BENCHMARK(BM_TableFrameDragging);

// The frame whose move finishes a drag: step 3 (cloth picture, the next arrow and hint, a
// word), 4 (the roll and its reminder) and 10 (the finished table, the cheer, the completion
// scheduled).
void BM_TableFrameFinishingDrag(benchmark::State& state) {
    Table t;
    const int step = static_cast<int>(state.range(0));
    const tablecases::Drag& d = *tablecases::dragOf(step);
    t.runFor(7.0);  // the opening sentence is over, so the word is said
    for (auto _ : state) {
        state.PauseTiming();
        TableView* table = t.table;
        table->stopAllActions();
        table->unschedule("callLevelCompleted");
        table->TouchOn();
        table->toolSeq = step;
        table->dragArmed = true;
        table->arrow->setRotation(d.arrowRotation);
        table->arrow->setPosition(d.arrowAt);
        t.input()->touchBegan(1, tablecases::startPoint(d));
        state.ResumeTiming();
        t.input()->touchMoved(1, tablecases::finishPoint(d));
        t.frame();
        state.PauseTiming();
        t.input()->touchEnded(1, tablecases::finishPoint(d));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableFrameFinishingDrag)->ArgName("step")->Arg(3)->Arg(4)->Arg(10);

// For comparison: what starting one effect costs the engine by itself (the asset lookup with
// its symlink check, and the backend). A finishing frame starts two.
void BM_EffectStart(benchmark::State& state) {
    Table t;
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    for (auto _ : state) audio->stopEffect(audio->playEffect("Drag on Line.mp3"));
}
BENCHMARK(BM_EffectStart);

}  // namespace

BENCHMARK_MAIN();

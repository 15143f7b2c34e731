// links: wardlebee_activities
// The door chain: one frame of its world (a Box2D step of 10 + 10 iterations, the sprites
// moved to their bodies, the goal test), with the chain hanging and with the bead dragged
// about; and reading "ChainLock.plist" into the shape cache. Budgets: 50 us a frame, 1 ms a
// read. Both on the project's asset pack.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "activities/door/out_door_view_chain.h"
#include "activities/shapes/gb2_shape_cache.h"
#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"

namespace {

namespace fs = std::filesystem;

// The engine on the project's pack, logs dropped, sound recorded, a scene running.
struct Stage {
    Stage() {
        const fs::path assets = fs::path(__FILE__).parent_path().parent_path() / "assets";
        const fs::path data = fs::temp_directory_path() / ("wardlebee_bench_door_" + std::to_string(::getpid()));
        fs::create_directories(data);
        resetGlobalsToLoadValues();
        My_ScreenSize = eng::Size(1024, 768);
        eng::setLogSink([](eng::LogKind, const std::string&) {});
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(1024, 768);
        eng::FileUtils::getInstance()->setAssetRoot(assets.string());
        eng::FileUtils::getInstance()->setWritablePath(data.string());
        eng::SettingsStore::getInstance()->open((data / "store.plist").string());
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        eng::RecordingAudioBackend::install();
        scene = eng::Scene::create();
        d->runWithScene(scene);
        chain = OutDoorViewChain::create();
        scene->addChild(chain);
        d->mainLoop(1.0f / 60);
    }
    ~Stage() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
    }
    eng::Scene* scene = nullptr;
    OutDoorViewChain* chain = nullptr;
};

void BM_DoorChainFrameHanging(benchmark::State& state) {
    Stage s;
    for (auto _ : state) s.chain->update(1.0f / 60);
}
BENCHMARK(BM_DoorChainFrameHanging);

// The bead held by the mouse joint and swung round in a circle above the slot: every body
// awake and the joints working.
void BM_DoorChainFrameDragged(benchmark::State& state) {
    Stage s;
    eng::InputDispatcher* input = eng::Director::getInstance()->getInputDispatcher();
    const b2Vec2 bead = OutDoorViewChain::kPtm * s.chain->getBead()->GetPosition();
    input->touchBegan(1, eng::Vec2(bead.x, bead.y));
    float angle = 0;
    for (auto _ : state) {
        angle += 0.05f;
        input->touchMoved(1, eng::Vec2(700 + 120 * std::cos(angle), 450 + 120 * std::sin(angle)));
        s.chain->update(1.0f / 60);
    }
    state.counters["held"] = s.chain->mouseJoint ? 1 : 0;
}
BENCHMARK(BM_DoorChainFrameDragged);

void BM_ReadChainLock(benchmark::State& state) {
    Stage s;
    GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
    for (auto _ : state) cache->addShapesWithFile("ChainLock.plist");
}
BENCHMARK(BM_ReadChainLock);

}  // namespace

BENCHMARK_MAIN();

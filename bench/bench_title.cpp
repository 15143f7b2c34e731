// links: wardlebee_screens
// The title screen: a frame's logic and animation (no drawing) on the project's asset pack,
// budget 20 us; and the headless game from process start to its first title frame (the
// splash's 0.2 s included, in virtual time), budget 150 ms wall.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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
#include "engine/sprites/sprite.h"
#include "screens/main_screen.h"
#include "skeleton/skeleton_animation.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = fs::path(__FILE__).parent_path().parent_path();

void setUpTitle() {
    eng::setLogSink([](eng::LogKind, const std::string&) {});
    resetGlobalsToLoadValues();
    My_ScreenSize = eng::Size(1024, 768);
    BTN_SCALE_X = 0.74f;
    BTN_SCALE_Y = 1.26f;
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(1024, 768);
    eng::FileUtils::getInstance()->setAssetRoot((kRepo / "assets").string());
    eng::SettingsStore::getInstance()->clear();
    SkeletonDataCache::forgetProcessTable();
    SkeletonDataCache::resetAtLaunch();
    eng::Random::seed(7);
    eng::RecordingAudioBackend::install();
    d->runWithScene(MainScreen::scene());
}

// Frames of the settled title: the idle queues' checks every frame, the to-and-fro, the
// breathing buttons and the hopping title, three skeletons posed.
void BM_TitleFrame(benchmark::State& state) {
    setUpTitle();
    eng::Director* d = eng::Director::getInstance();
    for (int i = 0; i < 6 * 60; ++i) d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    d->reset();
}
BENCHMARK(BM_TitleFrame);

// The frame in which a tap on the front panda clears its tracks and queues its drop.
void BM_TitleFrameWithPandaReaction(benchmark::State& state) {
    setUpTitle();
    eng::Director* d = eng::Director::getInstance();
    for (int i = 0; i < 6 * 60; ++i) d->mainLoop(1.0f / 60);
    auto* title = dynamic_cast<MainScreen*>(d->getRunningScene()->getChildren().front());
    const eng::Vec2 panda = title->frontPanda->getPosition() + eng::Vec2(0, 40);
    for (auto _ : state) {
        // Its busy mark goes, so every tap is taken; the drop voice and the shadow's steps of
        // the tap before go too, so frames do not pile them up.
        state.PauseTiming();
        for (eng::Node* n : {static_cast<eng::Node*>(title), static_cast<eng::Node*>(title->frontPanda),
                             static_cast<eng::Node*>(title->pandaShadow)})
            n->stopAllActions();
        state.ResumeTiming();
        d->getInputDispatcher()->touchBegan(1, panda);
        d->mainLoop(1.0f / 60);
        state.PauseTiming();
        d->getInputDispatcher()->touchEnded(1, panda);
        d->mainLoop(1.0f / 60);
        state.ResumeTiming();
    }
    d->reset();
}
BENCHMARK(BM_TitleFrameWithPandaReaction);

// The real executable: launch, splash, and the title's first frame.
void BM_LaunchToFirstTitleFrame(benchmark::State& state) {
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const fs::path exe = fs::path(std::string(self, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().parent_path() /
                         "platform" / "wardlebee";
    // Arg 0: the data folder on disk, as a player has it (the settings store's flushes wait for
    // it); arg 1: in memory, which leaves the game's own work.
    const fs::path base = state.range(0) == 0 ? fs::temp_directory_path() : fs::path("/dev/shm");
    const fs::path data = base / ("wardlebee-bench-title-" + std::to_string(::getpid()));
    fs::create_directories(data);
    const std::vector<std::string> args = {exe.string(), "--headless", "--fresh", "--data", data.string(),
                                           "--until", "0.22"};
    for (auto _ : state) {
        const testsupport::ChildRun run = testsupport::runChild(args);
        if (!run.started) {
            state.SkipWithError("cannot start the game");
            break;
        }
        if (!run.exitedCleanly()) {
            state.SkipWithError("the game did not end cleanly");
            break;
        }
    }
    fs::remove_all(data);
}
BENCHMARK(BM_LaunchToFirstTitleFrame)->ArgName("memory")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

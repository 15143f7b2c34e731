// links: wardlebee_activities
// The bathroom on the project's asset pack: one mop stroke of 200 layer units (200 eraser
// stamps into the 1024 x 768 water canvas, drawn on the CPU, as in software and in the window),
// and a frame's logic (director, schedules, actions; no drawing) in each stage. Budgets: the
// stroke under 4 ms, a frame under 20 us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "activities/bathroom/bathroom_view.h"
#include "app/globals.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/input/touch.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "tests/support/frame_driver.h"

namespace {

namespace fs = std::filesystem;
using eng::Vec2;

class Bathroom : public testsupport::FrameDriver {
public:
    Bathroom() {
        const fs::path assets = fs::path(__FILE__).parent_path().parent_path() / "assets";
        const fs::path data = fs::temp_directory_path() / ("wardlebee_bench_bath_" + std::to_string(::getpid()));
        fs::create_directories(data);
        resetGlobalsToLoadValues();
        My_ScreenSize = eng::Size(1024, 768);
        eng::setLogSink([](eng::LogKind, const std::string&) {});
        eng::trace::setWriter({});
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(1024, 768);
        eng::FileUtils::getInstance()->setAssetRoot(assets.string());
        eng::FileUtils::getInstance()->setWritablePath(data.string());
        eng::SettingsStore::getInstance()->open((data / eng::SettingsStore::kFileName).string());
        eng::RecordingAudioBackend::install();
        view = BathroomView::create();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(view);
        d->runWithScene(scene);
        frame();
    }
    ~Bathroom() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::setLogSink({});
    }
    void closeTap() {
        const Vec2 handle{615.761902f, 565.583252f};
        input()->touchBegan(1, handle);
        frame();
        for (int i = 1; i <= 4; ++i) {
            input()->touchMoved(1, handle + Vec2(11.0f * static_cast<float>(i), 0));
            frame();
        }
        input()->touchEnded(1, handle + Vec2(44, 0));
        frame();
    }
    void takeMop() {
        closeTap();
        runFor(2.6);
        tap(BathroomView::kMopRestPosition);
    }
    BathroomView* view = nullptr;
};

// One move event of 200 units across the puddles, back and forth, handed to the layer.
void BM_MopStroke200Units(benchmark::State& state) {
    Bathroom b;
    b.takeMop();
    const Vec2 a{320, 494}, z{520, 494};
    eng::Touch touch(1, a);
    std::vector<eng::Touch*> touches{&touch};
    eng::Event event(eng::Event::Type::Touch);
    b.view->onTouchesBegan(touches, &event);
    bool forth = true;
    for (auto _ : state) {
        touch.moveTo(forth ? z : a);
        forth = !forth;
        b.view->onTouchesMoved(touches, &event);
    }
    state.counters["stamps"] = 200;
}
BENCHMARK(BM_MopStroke200Units)->Unit(benchmark::kMillisecond);

// A frame's logic: 0 while the tap drips, 1 in the floor stage (the clean check running),
// 2 with the popup open.
void BM_BathroomFrame(benchmark::State& state) {
    Bathroom b;
    if (state.range(0) >= 1) b.takeMop();
    if (state.range(0) >= 2) {
        for (eng::Sprite* m : b.view->dirtMarkers) m->setVisible(false);
        b.runFor(2.0);
        b.input()->touchBegan(1, BathroomView::kMatRestPosition);
        b.frame();
        b.input()->touchMoved(1, b.view->matSign->getPosition());
        b.frame();
        b.runFor(3.0);
    }
    b.runFor(1.0);
    for (auto _ : state) b.frame();
}
BENCHMARK(BM_BathroomFrame)->ArgName("stage")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

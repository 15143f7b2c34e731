// links: wardlebee_headless
// The first visit to every screen, as the window meets it: the game launched on the project's
// pack, then each screen of the scene table in turn faded to from the one before, its
// pictures cold. Each frame is what the window does in it (logic, draw list, our rasteriser
// at 1024 x 768) and the idle time after it decodes waiting pictures as the window's does.
// Reports per screen the worst frame from the one that builds it to one second after its
// fade, with the window's settings: pictures decoded ahead, files written behind. Then what
// opens without a fade: the title after the splash, the language chooser over the title and
// over the hub, the chain view over the door, each 2 s after the screen beneath came. The
// budget is one frame, 16.7 ms, and a visit must never cost two (33 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>

#include "activities/door/out_door_view_chain.h"
#include "app/application.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/texture.h"
#include "platform/common/game_setup.h"
#include "platform/scene_table.h"
#include "screens/language_selection.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 1000.0 / 60;

struct Game {
    std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::createSoftware(1024, 768);
    eng::DrawList list;
    std::array<double, 8> recentMs{};
    size_t frames = 0;

    // One window frame; returns its time in milliseconds. `before` runs inside the frame.
    template <class F>
    double frame(F&& before) {
        const auto start = Clock::now();
        before();
        auto* director = eng::Director::getInstance();
        director->mainLoop(static_cast<float>(kFrameMs / 1000));
        list.clear();
        director->visit(list);
        renderer->setDesignSize(director->getWinSize());
        renderer->render(list);
        director->settleBetweenFrames();
        eng::WriteBehind::getInstance()->deliverFinished();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // As the window: a frame over its budget says nothing about the next ones.
        if (ms <= kFrameMs) recentMs[frames % recentMs.size()] = ms;
        ++frames;
        const double roomMs = *std::max_element(recentMs.begin(), recentMs.end()) + 2.0;
        const auto deadline = start + std::chrono::microseconds(static_cast<int64_t>((kFrameMs - roomMs) * 1000));
        eng::TextureCache::getInstance()->decodeAhead(deadline);
        return ms;
    }
    double frame() {
        return frame([] {});
    }
    // The worst of `count` frames.
    double worstOf(int count) {
        double worst = 0;
        for (int i = 0; i < count; ++i) worst = std::max(worst, frame());
        return worst;
    }
};

eng::Node* runningLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

struct Opening {
    const char* name;
    const char* beneath;
    std::function<void(eng::Node*)> open;
};

const Opening kOpenings[] = {
    {"chooser_over_title", "MainScreen",
     [](eng::Node* layer) { layer->addChild(LanguageSelection::create(), LanguageSelection::kZOrder); }},
    {"chooser_over_hub", "RoomView",
     [](eng::Node* layer) { layer->addChild(LanguageSelection::create(), LanguageSelection::kZOrder); }},
    {"chain_over_door", "OutDoorView", [](eng::Node* layer) { layer->addChild(OutDoorViewChain::create(), 10); }},
};

void BM_FirstVisitWorstFrame(benchmark::State& state) {
    const fs::path root = fs::path(__FILE__).parent_path().parent_path();
    const fs::path data = fs::temp_directory_path() / "wardlebee_bench_first_visit";
    fs::remove_all(data);
    platform::Options options;
    options.assets = (root / "assets").string();
    options.data = data.string();
    options.fresh = true;
    if (std::string error = platform::setUpGame(options); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Game game;
    eng::TextureCache::getInstance()->setDecodeAhead(true);
    eng::WriteBehind::getInstance()->setEnabled(true);
    double launchMs = 0;
    for (auto _ : state) {
        launchMs = game.frame([] { rendererInit(1024, 768); });
        // The splash hands over to the title after 0.2 s, without a fade.
        state.counters["MainScreen_after_splash_ms"] = game.worstOf(60);
        for (const std::string& name : sceneNames()) {
            if (name == "SplashActivity") continue;
            double buildMs = 0;
            double worst = game.frame([&] {
                const auto start = Clock::now();
                eng::Scene* next = sceneFactoryFor(name)();
                buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next));
            });
            int worstAt = 0;
            for (int i = 1; i <= 120; ++i) {
                const double ms = game.frame();
                if (ms > worst) {
                    worst = ms;
                    worstAt = i;
                }
            }
            state.counters[name + "_ms"] = worst;
            state.counters[name + "_build_ms"] = buildMs;
            state.counters[name + "_worst_at"] = worstAt;
        }
        for (const Opening& opening : kOpenings) {
            game.frame([&] {
                eng::Director::getInstance()->replaceScene(
                    eng::TransitionFade::create(1.0f, sceneFactoryFor(opening.beneath)()));
            });
            game.worstOf(120);
            double worst = game.frame([&] {
                if (eng::Node* layer = runningLayer()) opening.open(layer);
            });
            worst = std::max(worst, game.worstOf(60));
            state.counters[std::string(opening.name) + "_ms"] = worst;
        }
    }
    state.counters["launch_ms"] = launchMs;
    eng::TextureCache::getInstance()->setDecodeAhead(false);
    eng::WriteBehind::getInstance()->setEnabled(false);
}
BENCHMARK(BM_FirstVisitWorstFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// links: wardlebee_headless
// The first visit to every screen, as the window meets it: the game launched on the project's
// pack, then each screen of the scene table in turn faded to from the one before, its
// pictures cold. Each frame is what the window does in it (logic, draw list, our rasteriser
// at 1024 x 768) and the idle time after it decodes waiting pictures as the window's does.
// Reports per screen the worst frame from the one that builds it to one second after its
// fade, with the window's settings: pictures decoded ahead, files written behind. The
// budget is one frame, 16.7 ms, and a visit must never cost two (33 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>

#include "app/application.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/texture.h"
#include "platform/headless/game_setup.h"
#include "platform/scene_table.h"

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
        recentMs[frames++ % recentMs.size()] = ms;
        const double roomMs = *std::max_element(recentMs.begin(), recentMs.end()) + 2.0;
        const auto deadline = start + std::chrono::microseconds(static_cast<int64_t>((kFrameMs - roomMs) * 1000));
        eng::TextureCache::getInstance()->decodeAhead(deadline);
        return ms;
    }
    double frame() {
        return frame([] {});
    }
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
        for (int i = 0; i < 6; ++i) launchMs = std::max(launchMs, game.frame());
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
    }
    state.counters["launch_ms"] = launchMs;
    eng::TextureCache::getInstance()->setDecodeAhead(false);
    eng::WriteBehind::getInstance()->setEnabled(false);
}
BENCHMARK(BM_FirstVisitWorstFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

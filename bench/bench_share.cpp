// links: wardlebee_headless
// Saving the picture of a game frame, as the share button and screenshots do: the drink
// activity launched on the project's pack and drawn at 1024 x 768 by our rasteriser.
//   BM_EncodeGameFramePng: the PNG (no alpha) compressed once; budget 55 ms.
//   BM_ShareSaveHoldsTheFrame: how long RenderTexture::saveToFile(name, done) keeps the
//     frame, with the window's writing behind (arg 1) and without (arg 0, encoding and the
//     atomic write in the frame); the budget for the window is one frame, 16.7 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/application.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/texture.h"
#include "platform/headless/game_setup.h"

namespace {

namespace fs = std::filesystem;

// The game launched at the drink activity and run for two seconds; null when it cannot start.
eng::Scene* launchDrink(benchmark::State& state) {
    static bool launched = false;
    if (!launched) {
        const fs::path root = fs::path(__FILE__).parent_path().parent_path();
        platform::Options options;
        options.assets = (root / "assets").string();
        options.data = (fs::temp_directory_path() / "wardlebee_bench_share").string();
        options.fresh = true;
        options.scene = "DrinkView";
        if (std::string error = platform::setUpGame(options); !error.empty()) {
            state.SkipWithError(error.c_str());
            return nullptr;
        }
        rendererInit(1024, 768);
        for (int i = 0; i < 120; ++i) {
            eng::Director::getInstance()->mainLoop(1.0f / 60);
            eng::Director::getInstance()->settleBetweenFrames();
        }
        launched = true;
    }
    return eng::Director::getInstance()->getRunningScene();
}

void BM_EncodeGameFramePng(benchmark::State& state) {
    if (!launchDrink(state)) return;
    auto r = eng::SdlRenderer::createSoftware(1024, 768);
    eng::DrawList list;
    eng::Director::getInstance()->visit(list);
    r->render(list);
    eng::Image frame;
    r->readPixels(frame);
    std::vector<uint8_t> png;
    for (auto _ : state) {
        eng::encodePng(frame.rgba.data(), frame.width, frame.height, false, png);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodeGameFramePng)->Unit(benchmark::kMillisecond);

void BM_ShareSaveHoldsTheFrame(benchmark::State& state) {
    eng::Scene* scene = launchDrink(state);
    if (!scene) return;
    eng::RefPtr<eng::RenderTexture> canvas = eng::RenderTexture::create(1024, 768);
    canvas->setPosition(512, 384);
    canvas->begin();
    canvas->drawNode(scene);
    canvas->end();
    auto* behind = eng::WriteBehind::getInstance();
    behind->setEnabled(state.range(0) == 1);
    for (auto _ : state) {
        canvas->saveToFile("Image_Save.png", [](bool) {});
        state.PauseTiming();
        behind->finishAll();  // the next save starts on an idle worker, as a tap every few seconds does
        state.ResumeTiming();
    }
    behind->setEnabled(false);
}
BENCHMARK(BM_ShareSaveHoldsTheFrame)->ArgName("behind")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// links: wardlebee_engine_sdl wardlebee_desktop
// Rendering figures: the busy frame in software, particle updates, the erasing canvas, and
// (with a display, e.g. under xvfb-run) the window's frame times.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"
#include "platform/desktop/desktop_window.h"
#include "tests/render/render_scenes.h"

using namespace eng;

// Three full-screen pictures (first arg 0: the first opaque; 1: all with alpha), 40 sprites
// of which one in (second arg) is turned (1: all of them), and 300 particles; 1024 x 768,
// software renderer, one core.
static void BM_SoftwareBusyFrame(benchmark::State& state) {
    RefPtr<Scene> scene = render_scenes::busyScene(state.range(0) == 1, static_cast<int>(state.range(1)));
    auto r = SdlRenderer::createSoftware(1024, 768);
    DrawList list;
    for (auto _ : state) {
        list.clear();
        scene->visit(list, AffineTransform::identity(), 1.0f);
        r->render(list);
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = static_cast<double>(list.indices.size() / 6);
}
BENCHMARK(BM_SoftwareBusyFrame)->Args({0, 4})->Args({1, 4})->Args({0, 1})->Unit(benchmark::kMillisecond);

// 300 particles under gravity with radial and tangential pulls, at the steady state where
// births replace deaths.
static RefPtr<ParticleSystem> steadyParticles300() {
    ParticleConfig c;
    c.maxParticles = 300;
    c.life = 3;
    c.speed = 100;
    c.angleVar = 180;
    c.gravity = {0, -50};
    c.radialAccel = 10;
    c.tangentialAccel = 5;
    c.emissionRate = 100;
    return RefPtr<ParticleSystem>(ParticleSystem::createWithConfig(c));
}

static void BM_ParticleUpdate300(benchmark::State& state) {
    RefPtr<ParticleSystem> ps = steadyParticles300();
    for (int i = 0; i < 300; ++i) ps->update(1.0f / 60);
    for (auto _ : state) {
        ps->update(1.0f / 60);
        benchmark::DoNotOptimize(ps->getParticleCount());
    }
    state.counters["particles"] = static_cast<double>(ps->getParticleCount());
}
BENCHMARK(BM_ParticleUpdate300)->Unit(benchmark::kMicrosecond);

// The same with the particles drawn every frame (the window): each frame's motion is applied
// when the draw reads it.
static void BM_ParticleUpdateAndDraw300(benchmark::State& state) {
    RefPtr<ParticleSystem> ps = steadyParticles300();
    DrawList list;
    for (int i = 0; i < 300; ++i) {
        ps->update(1.0f / 60);
        list.clear();
        ps->visit(list, AffineTransform::identity(), 1.0f);
    }
    for (auto _ : state) {
        ps->update(1.0f / 60);
        list.clear();
        ps->visit(list, AffineTransform::identity(), 1.0f);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["quads"] = static_cast<double>(list.indices.size() / 6);
}
BENCHMARK(BM_ParticleUpdateAndDraw300)->Unit(benchmark::kMicrosecond);

// One mop stroke event: 30 eraser stamps of 128 x 128 on the 1024 x 768 water canvas.
static void BM_EraserStroke(benchmark::State& state) {
    RefPtr<RenderTexture> water = RenderTexture::create(1024, 768);
    water->clear(0.2f, 0.4f, 1, 0.7f);
    RefPtr<Sprite> eraser = Sprite::createWithTexture(render_scenes::picture(128, 128, 0, false));
    eraser->setBlendMode(BlendMode::Erase);
    eraser->setRotation(-30);
    for (auto _ : state) {
        water->begin();
        for (int i = 0; i < 30; ++i) {
            eraser->setPosition(300.0f + i, 300.0f + i);
            water->drawNode(eraser.get());
        }
        water->end();
    }
}
BENCHMARK(BM_EraserStroke)->Unit(benchmark::kMillisecond);

// The busy scene in the real window for two seconds at the director's 60 frames a second,
// drawn each way (arg 0: auto, 1: the accelerated renderer, 2: our rasteriser); reports the
// time per frame (building, drawing and showing it), the frames shown per second, and the
// frames over budget.
static void BM_WindowBusyScene(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"");
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    desktop::DesktopRunStats stats;
    for (auto _ : state) {
        Director::getInstance()->reset();
        Director::getInstance()->setAnimationInterval(1.0 / 60);
        desktop::DesktopConfig cfg;
        cfg.renderer = static_cast<desktop::RendererChoice>(state.range(0));
        cfg.quitAfterSeconds = 2;
        cfg.onFirstSurface = [](int, int) { Director::getInstance()->runWithScene(render_scenes::busyScene()); };
        desktop::runDesktopWindow(cfg, &stats);
    }
    Director::getInstance()->reset();
    state.counters["fps"] = stats.frames / stats.seconds;
    state.counters["frame_ms_mean"] = stats.meanFrameMs;
    state.counters["frame_ms_worst"] = stats.worstFrameMs;
    state.counters["present_ms_mean"] = stats.meanPresentMs;
    state.counters["period_ms_worst"] = stats.worstPeriodMs;
    state.counters["frames_over_budget"] = stats.framesOverBudget;
    state.counters["periods_over_budget"] = stats.periodsOverBudget;
    state.counters["software"] = stats.software;
}
BENCHMARK(BM_WindowBusyScene)->ArgName("renderer")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

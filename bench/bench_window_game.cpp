// links: wardlebee_headless wardlebee_desktop
// The game in its real window (run under xvfb-run, pinned with taskset for the one-core
// figures): the house hub, then at 3 s a click on the glass, which walks the panda there
// and fades into the drink activity, its first visit; the run lasts 16 s. Every frame is
// timed with its present (the window's frame stats). Reports the frames shown per second, the
// frames whose building and showing took longer than 16.7 ms, the times between two frames
// shown over 16.7 ms, and the worst frame, for the whole run and for the part from the click
// on (the route and the first visit). Arg: 0 auto, 1 accelerated renderer, 2 our rasteriser.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/application.h"
#include "app/main_thread.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "hub/room_view.h"
#include "platform/desktop/desktop_window.h"
#include "platform/headless/game_setup.h"

namespace {

namespace fs = std::filesystem;

constexpr double kClickAt = 3.0, kRunSeconds = 16.0, kBudgetMs = 1000.0 / 60;

RoomView* runningHub() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren()) {
        if (auto* hub = dynamic_cast<RoomView*>(child)) return hub;
    }
    return nullptr;
}

void pushButton(Uint32 type, eng::Vec2 design) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(design.x);  // the window is 1024 x 768: design units are pixels
    e.button.y = static_cast<int>(768 - design.y);
    SDL_PushEvent(&e);
}

struct Row {
    double at = 0, work = 0, present = 0, period = 0;
};

void BM_WindowHubRouteAndFirstVisit(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"");
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const fs::path root = fs::path(__FILE__).parent_path().parent_path();
    const fs::path data = fs::temp_directory_path() / "wardlebee_bench_window_game";
    fs::remove_all(data);
    platform::Options options;
    options.assets = (root / "assets").string();
    options.data = data.string();
    options.fresh = true;
    options.scene = "RoomView";
    if (std::string error = platform::setUpGame(options); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string statsPath = (data / "frames.txt").string();
    desktop::DesktopRunStats stats;
    int clickFrame = -1;
    eng::Vec2 clickAt;
    for (auto _ : state) {
        desktop::DesktopConfig cfg;
        cfg.renderer = static_cast<desktop::RendererChoice>(state.range(0));
        cfg.quitAfterSeconds = kRunSeconds;
        cfg.frameStatsPath = statsPath;
        cfg.onFirstSurface = [](int w, int h) { rendererInit(w, h); };
        int frame = 0;
        cfg.onFrame = [&](double elapsed) {
            runMainThreadTasks();
            if (clickFrame < 0 && elapsed >= kClickAt) {
                if (RoomView* hub = runningHub(); hub && hub->glassFront) {
                    clickAt = hub->roomLayer->convertToWorldSpace(hub->glassFront->getPosition());
                    pushButton(SDL_MOUSEBUTTONDOWN, clickAt);
                    clickFrame = frame;
                }
            } else if (clickFrame >= 0 && frame == clickFrame + 1) {
                pushButton(SDL_MOUSEBUTTONUP, clickAt);
            }
            ++frame;
            return true;
        };
        desktop::runDesktopWindow(cfg, &stats);
    }
    std::vector<Row> rows;
    std::ifstream in(statsPath);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int n = 0;
        Row r;
        fields >> n >> r.work >> r.present >> r.period;
        rows.push_back(r);
    }
    auto summarise = [&](const std::string& prefix, size_t from) {
        int over = 0, late = 0;
        double worst = 0, shown = 0;
        for (size_t i = from; i < rows.size(); ++i) {
            over += rows[i].work + rows[i].present > kBudgetMs;
            late += rows[i].period > 16.7;
            worst = std::max(worst, rows[i].work + rows[i].present);
            shown += rows[i].period;
        }
        const double n = static_cast<double>(rows.size() - std::min(from, rows.size()));
        state.counters[prefix + "fps"] = shown > 0 ? n * 1000 / shown : 0;
        state.counters[prefix + "frames_over_budget"] = over;
        state.counters[prefix + "periods_over_16.7ms"] = late;
        state.counters[prefix + "worst_frame_ms"] = worst;
    };
    summarise("", 1);
    summarise("route_and_visit_", static_cast<size_t>(std::max(clickFrame, 1)));
    state.counters["frames"] = static_cast<double>(rows.size());
    state.counters["software"] = stats.software;
    state.counters["drink_reached"] = eng::Director::getInstance()->getRunningScene() &&
                                      !runningHub();
}
BENCHMARK(BM_WindowHubRouteAndFirstVisit)->ArgName("renderer")->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// links: wardlebee_hub
// A hub frame: the director's logic and animation update with the hub running, no drawing.
//
// Each case runs twice: on the tests' small skeletons (one bone, pictures missing), which
// shows the hub's own cost, and on the project's asset pack (the real panda skeletons, the
// sparkles and the steam emitting), which is what a frame of the game costs. The budget is
// 100 us a frame, the frame that clears and refills the panda's 2,001-entry queue included.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/services/file_utils.h"
#include "tests/hub/hub_harness.h"

namespace {

namespace fs = std::filesystem;

// Arg 0: the tests' skeletons; arg 1: the project's asset pack.
void usePack(benchmark::State& state) {
    if (state.range(0) == 0) return;
    const fs::path assets = fs::path(__FILE__).parent_path().parent_path() / "assets";
    eng::FileUtils::getInstance()->setAssetRoot(assets.string());
}

// Frames of an idle hub, the refill frames of the panda's expression queue among them (one
// every 2.5 s).
void BM_HubFrame(benchmark::State& state) {
    hubtest::Hub h;
    usePack(state);
    h.start();
    h.runFor(2.0);
    for (auto _ : state) h.frame();
}
BENCHMARK(BM_HubFrame)->ArgName("pack")->Arg(0)->Arg(1);

// The frame in which the panda's 2,001-entry queue is cleared and refilled.
void BM_HubFrameWithQueueRefill(benchmark::State& state) {
    hubtest::Hub h;
    usePack(state);
    RoomView* hub = h.start();
    h.runFor(2.0);
    for (auto _ : state) {
        hub->IdleExpressionFront(0);
        h.frame();
    }
}
BENCHMARK(BM_HubFrameWithQueueRefill)->ArgName("pack")->Arg(0)->Arg(1);

// The first frames after the return from the door chain: two expression queues refilled in
// one frame (the panda's and the mother's), the mother walking in.
void BM_HubFrameWithBothQueuesRefilled(benchmark::State& state) {
    hubtest::Hub h;
    usePack(state);
    h.setKey("FromOutDoorView");
    RoomView* hub = h.start();
    h.runFor(4.0);  // the greeting is over: both queues refill
    for (auto _ : state) {
        hub->IdleExpressionFront(0);
        h.frame();
    }
}
BENCHMARK(BM_HubFrameWithBothQueuesRefilled)->ArgName("pack")->Arg(0)->Arg(1);

// A frame in the middle of a walk: four sequences running, the views' tracks changing. The
// walk is started and run to its middle outside the clock, and started again only after a
// stretch of timed frames, so the benchmark's time goes to the frames it measures.
void BM_HubFrameDuringRoute(benchmark::State& state) {
    constexpr int kTimedFramesPerWalk = 30;  // from 1.0 s to 1.5 s into the walk
    hubtest::Hub h;
    usePack(state);
    h.setKey("FromBathView");
    RoomView* hub = h.start();
    h.runFor(1.1);
    eng::RefPtr<eng::Integer> route(eng::Integer::create(7));
    auto startWalk = [&] {
        hub->stopAllActions();
        for (auto* v : {hub->frontPanda, hub->backPanda, hub->sidePanda}) v->stopAllActions();
        hub->WalkCharacter(route.get());
        h.runFor(1.0);
    };
    startWalk();
    int framesIntoWalk = 0;
    for (auto _ : state) {
        if (framesIntoWalk == kTimedFramesPerWalk) {
            state.PauseTiming();
            startWalk();
            framesIntoWalk = 0;
            state.ResumeTiming();
        }
        h.frame();
        ++framesIntoWalk;
    }
}
BENCHMARK(BM_HubFrameDuringRoute)->ArgName("pack")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

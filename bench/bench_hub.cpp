// links: wardlebee_hub
// A hub frame: the director's logic and animation update with the hub running, no drawing.
#include <benchmark/benchmark.h>

#include "tests/hub/hub_harness.h"

namespace {

// Frames of an idle hub, the refill frames of the panda's expression queue among them (one
// every 2.5 s).
void BM_HubFrame(benchmark::State& state) {
    hubtest::Hub h;
    h.start();
    h.runFor(2.0);
    for (auto _ : state) h.frame();
}
BENCHMARK(BM_HubFrame);

// The frame in which the panda's 2,001-entry queue is cleared and refilled.
void BM_HubFrameWithQueueRefill(benchmark::State& state) {
    hubtest::Hub h;
    RoomView* hub = h.start();
    h.runFor(2.0);
    for (auto _ : state) {
        hub->IdleExpressionFront(0);
        h.frame();
    }
}
BENCHMARK(BM_HubFrameWithQueueRefill);

// A frame in the middle of a walk: four sequences running, the views' tracks changing.
void BM_HubFrameDuringRoute(benchmark::State& state) {
    hubtest::Hub h;
    h.setKey("FromBathView");
    RoomView* hub = h.start();
    h.runFor(1.1);
    eng::RefPtr<eng::Integer> route(eng::Integer::create(7));
    for (auto _ : state) {
        state.PauseTiming();
        hub->stopAllActions();
        for (auto* v : {hub->frontPanda, hub->backPanda, hub->sidePanda}) v->stopAllActions();
        hub->WalkCharacter(route.get());
        h.runFor(1.0);
        state.ResumeTiming();
        h.frame();
    }
}
BENCHMARK(BM_HubFrameDuringRoute);

}  // namespace

BENCHMARK_MAIN();

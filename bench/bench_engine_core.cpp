// links: wardlebee_engine
// The frame loop: an empty scene, 10,000 running actions, a scene of 1,000 nodes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/render/draw_list.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"

namespace {

using namespace eng;

constexpr float kDt = 1.0f / 60.0f;

Scene* freshScene() {
    Director* d = Director::getInstance();
    d->reset();
    Scene* s = Scene::create();
    d->runWithScene(s);
    d->mainLoop(kDt);
    return s;
}

void BM_DirectorEmptyScene(benchmark::State& state) {
    freshScene();
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(kDt);
    state.SetItemsProcessed(state.iterations());  // frames
    d->reset();
}
BENCHMARK(BM_DirectorEmptyScene);

// 10,000 actions, one per node; arg 0: plain moves, arg 1: endless sequences of a move and a
// delay (the shape of the game's idle loops).
void BM_ActionManager(benchmark::State& state) {
    constexpr int kActions = 10000;
    Scene* s = freshScene();
    for (int i = 0; i < kActions; ++i) {
        Node* n = Node::create();
        s->addChild(n);
        if (state.range(0) == 0) {
            n->runAction(MoveBy::create(1e6f, Vec2(1, 1)));
        } else {
            n->runAction(RepeatForever::create(Sequence::create(
                {MoveBy::create(0.5f, Vec2(10, 0)), DelayTime::create(0.25f), MoveBy::create(0.5f, Vec2(-10, 0))})));
        }
    }
    Director* d = Director::getInstance();
    d->mainLoop(kDt);
    for (auto _ : state) d->mainLoop(kDt);
    state.SetItemsProcessed(state.iterations() * kActions);  // action steps
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kActions, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
    d->reset();
}
BENCHMARK(BM_ActionManager)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 10,000 nodes whose sequences end and start the next one from their last call-back, the
// shape of the walk routes and idle queues: every frame some targets lose their oldest
// action (the sequence that ended) and take a new place in the stepping order. Arg: how many
// sequences end per frame (of 10,000).
void BM_ActionChurn(benchmark::State& state) {
    constexpr int kNodes = 10000;
    Scene* s = freshScene();
    const int perFrame = static_cast<int>(state.range(0));
    // Lengths spread so that about perFrame sequences end in each frame.
    const int spreadFrames = std::max(1, kNodes / std::max(1, perFrame));
    std::vector<Node*> nodes;
    std::function<void(Node*)> start = [&](Node* n) {
        float d = static_cast<float>(spreadFrames) * kDt;
        n->runAction(Sequence::create({MoveBy::create(d, Vec2(1, 0)), CallFunc::create([&start, n] { start(n); })}));
    };
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        s->addChild(n);
        nodes.push_back(n);
    }
    Director* d = Director::getInstance();
    // Stagger the starts so that the ends spread over the frames.
    for (int i = 0; i < kNodes; ++i) {
        if (i % std::max(1, perFrame) == 0 && i > 0) d->mainLoop(kDt);
        start(nodes[static_cast<size_t>(i)]);
    }
    for (auto _ : state) d->mainLoop(kDt);
    state.SetItemsProcessed(state.iterations());  // frames
    d->reset();
}
BENCHMARK(BM_ActionChurn)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 1,000 sprites in 10 layers of 100, one timer and a handful of actions like a screen's;
// arg 0: the frame only, arg 1: the frame and the draw list (no pixels).
void BM_Frame1000Nodes(benchmark::State& state) {
    Scene* s = freshScene();
    Texture2D* tex = Texture2D::createPlaceholder(16, 16);
    for (int g = 0; g < 10; ++g) {
        Node* group = Node::create();
        s->addChild(group, g);
        for (int i = 0; i < 99; ++i) {
            Sprite* sp = Sprite::createWithTexture(tex);
            sp->setPosition(static_cast<float>(i * 10), static_cast<float>(g * 70));
            if (state.range(1)) sp->setRotation(static_cast<float>(i));
            group->addChild(sp, i % 3);
        }
        group->runAction(RepeatForever::create(Sequence::create({MoveBy::create(1, Vec2(5, 0)), MoveBy::create(1, Vec2(-5, 0))})));
    }
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, "tick");
    Director* d = Director::getInstance();
    DrawList list;
    const bool draw = state.range(0) == 1;
    for (auto _ : state) {
        d->mainLoop(kDt);
        if (draw) {
            list.clear();
            d->visit(list);
        }
    }
    benchmark::DoNotOptimize(ticks);
    state.SetItemsProcessed(state.iterations());  // frames
    d->reset();
}
BENCHMARK(BM_Frame1000Nodes)->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// A steady frame allocates nothing: timers, actions, composites and drawing reuse memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/input/input_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/render/draw_list.h"
#include "engine/scene/layer.h"
#include "engine/sprites/sprite.h"
#include "engine_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// AddressSanitizer brings its own operator new; counting is left to the plain build there.
// gcc says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define WARDLEBEE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WARDLEBEE_UNDER_ASAN 1
#endif
#endif
#ifndef WARDLEBEE_UNDER_ASAN
#define WARDLEBEE_COUNT_ALLOCATIONS 1

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// GCC takes malloc/free under a replaced operator new for a mismatch; it is not one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace eng::test {
namespace {

using Fixture = EngineTest;

TEST_F(Fixture, SteadyFramesAllocateNothing) {
#ifndef WARDLEBEE_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    Texture2D* tex = Texture2D::createPlaceholder(8, 8);
    for (int i = 0; i < 100; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        scene->addChild(s, i % 4);
        s->setRotation(static_cast<float>(i));
        if (i % 2) s->runAction(MoveBy::create(1000, Vec2(1, 1)));
        else s->runAction(RepeatForever::create(Sequence::create(
            {EaseBackOut::create(ScaleTo::create(0.1f, 0.9f)), DelayTime::create(0.05f), ScaleTo::create(0.1f, 1.0f),
             CallFunc::create([] {})})));
    }
    int ticks = 0;
    scene->schedule([&ticks](float) { ++ticks; }, "every frame");
    scene->schedule([&ticks](float) { ++ticks; }, "every 0.15 s", 0.15f);
    DrawList list;
    for (int i = 0; i < 30; ++i) {  // warm up: vectors reach their sizes
        frames(1);
        list.clear();
        Director::getInstance()->visit(list);
    }
    allocations = 0;
    counting = true;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        list.clear();
        Director::getInstance()->visit(list);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(ticks, 120);
}

// A finger moving over a steady scene, its back key pressed now and then: delivery to every
// layer, nested ones too, allocates nothing once the first events have run.
TEST_F(Fixture, TouchesOverASteadySceneAllocateNothing) {
#ifndef WARDLEBEE_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    int moves = 0;
    struct Counting : Layer {
        int* moves = nullptr;
        void onTouchesMoved(const std::vector<Touch*>& t, Event*) override { *moves += static_cast<int>(t.size()); }
    };
    for (int i = 0; i < 6; ++i) {
        auto* layer = createAndInit<Counting>();
        layer->moves = &moves;
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        Node* holder = Node::create();
        holder->addChild(layer, i % 2 ? -1 : 1);
        scene->addChild(holder, i);
    }
    InputDispatcher* input = Director::getInstance()->getInputDispatcher();
    input->touchBegan(1, {10, 10});
    for (int i = 0; i < 5; ++i) input->touchMoved(1, {11, 11});  // warm up
    input->backKey();
    allocations = 0;
    counting = true;
    for (int i = 0; i < 200; ++i) {
        input->touchMoved(1, {12.0f + static_cast<float>(i), 10});
        if (i % 50 == 0) input->backKey();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(moves, 6 * 205);
    input->touchEnded(1, {0, 0});
}

}  // namespace
}  // namespace eng::test

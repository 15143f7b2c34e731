// A steady frame allocates nothing: timers, actions, composites and drawing reuse memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/draw_list.h"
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

}  // namespace
}  // namespace eng::test

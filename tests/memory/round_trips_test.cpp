// No allocation outlives a screen: fifty round trips between the hub and every activity leave
// no scene held by anyone, no unreachable allocation (LeakSanitizer, in the sanitizer build),
// and no heap growth once every screen has been seen once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/memory/heap.h"
#include "tests/memory/round_trips.h"

namespace {

constexpr int kTrips = 50;
// What a trip may leave behind once every screen has run once: the log's once-per-file
// memory and the like, nowhere near a screen's worth (a screen's nodes, textures and
// skeletons are hundreds of kilobytes).
constexpr size_t kHeapSlackBytes = 64 * 1024;

TEST(RoundTrips, FiftyTripsLeaveNoScreenBehind) {
    memtest::Game game("round-trips");
    ASSERT_EQ(game.running(), "RoomView");
    const auto& all = memtest::activities();
    size_t afterFirstRound = 0;
    for (int trip = 0; trip < kTrips; ++trip) {
        const std::string& activity = all[static_cast<size_t>(trip) % all.size()];
        SCOPED_TRACE("trip " + std::to_string(trip) + " to " + activity);
        auto left = game.roundTrip(activity);
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[1]->getScreenName(), activity);
        ASSERT_EQ(game.running(), "RoomView") << "the back key did not bring the hub back";
        ASSERT_FALSE(eng::Director::getInstance()->isTransitioning());
        ASSERT_NE(game.runningScene(), left[0].get()) << "a new hub each time";
        // Only this test still holds the hub it left and the activity: no action, timeline,
        // cache or global kept either screen.
        EXPECT_EQ(left[0]->getReferenceCount(), 1) << "the hub left on the way out is still held";
        EXPECT_EQ(left[1]->getReferenceCount(), 1) << activity << " is still held after the hub came back";
        left.clear();
        eng::AutoreleasePool::drain();
        if (trip + 1 == static_cast<int>(all.size())) afterFirstRound = memtest::heapBytesInUse();
    }
    const size_t end = memtest::heapBytesInUse();
    const long long growth = static_cast<long long>(end) - static_cast<long long>(afterFirstRound);
    std::printf("heap after the first round %zu bytes, after %d trips %zu bytes (growth %lld)\n",
                afterFirstRound, kTrips, end, growth);
    EXPECT_LT(growth, static_cast<long long>(kHeapSlackBytes));
    EXPECT_FALSE(memtest::leakSanitizerFindsLeaks()) << "unreachable allocations after the trips (report above)";
    for (const std::string& line : game.asserts) ADD_FAILURE() << line;
}

}  // namespace

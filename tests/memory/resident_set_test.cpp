// A long session keeps its resident set flat: after the first full round of activities (every
// screen, picture, skeleton and sound has been opened once) the rest of the session adds less
// than 2 MB, and the whole process stays under 96 MB.
//
// Ten minutes of virtual play by default; WARDLEBEE_SOAK=1 plays a full hour.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "tests/memory/heap.h"
#include "tests/memory/round_trips.h"

namespace {

constexpr long kGrowthLimitKiB = 2 * 1024;
constexpr long kTotalLimitKiB = 96 * 1024;

bool longSoak() {
    const char* v = std::getenv("WARDLEBEE_SOAK");
    return v && *v && std::strcmp(v, "0") != 0;
}

TEST(ResidentSet, StaysFlatOverALongSession) {
    if (memtest::haveLeakSanitizer())
        GTEST_SKIP() << "the address sanitizer's quarantine and shadow memory are not the game's";
    memtest::Game game("resident-set");
    const auto& all = memtest::activities();
    // Some visits end early, some play on: a screen's memory must go whatever it reached.
    const double playFor[] = {4.0, 9.0, 16.0};
    int trip = 0;
    auto oneRound = [&] {
        for (const std::string& activity : all) {
            game.roundTrip(activity, playFor[trip % 3]);
            eng::AutoreleasePool::drain();
            ++trip;
            ASSERT_EQ(game.running(), "RoomView") << "after " << activity;
        }
    };
    oneRound();
    const long firstRound = memtest::residentKiB();
    const size_t heapFirst = memtest::heapBytesInUse();
    ASSERT_GT(firstRound, 0) << "no VmRSS in /proc/self/status";
    const double session = longSoak() ? 3600.0 : 600.0;
    long peak = firstRound;
    while (game.driver.now() < session) {
        oneRound();
        if (HasFatalFailure()) return;
        peak = std::max(peak, memtest::residentKiB());
    }
    const long end = memtest::residentKiB();
    std::printf("heap in use: %zu bytes after the first round, %zu at the end\n", heapFirst,
                memtest::heapBytesInUse());
    std::printf("resident set: %ld KiB after the first round, %ld KiB after %.0f s of play (%d trips), "
                "growth %ld KiB, peak %ld KiB\n",
                firstRound, end, game.driver.now(), trip, end - firstRound, peak);
    EXPECT_LT(peak - firstRound, kGrowthLimitKiB);
    EXPECT_LT(peak, kTotalLimitKiB);
    for (const std::string& line : game.asserts) ADD_FAILURE() << line;
}

}  // namespace

// The real executable's memory over a long headless autoplay, as a player's command line runs
// it: thirty minutes of play peak under 96 MB resident, and an hour peaks less than 2 MB above
// half an hour (the first full round is over long before: what is left would be growth).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Peak resident set in KiB of one run, -1 when it did not end normally.
long peakOfAutoplay(int seconds, int seed) {
    const fs::path data = fs::temp_directory_path() / ("wardlebee-autoplay-memory-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(seconds));
    fs::remove_all(data);
    std::vector<std::string> args = {WARDLEBEE_EXE, "--headless", "--autoplay", "--seed", std::to_string(seed),
                                     "--until", std::to_string(seconds), "--fresh", "--data", data.string()};
    const testsupport::ChildRun run = testsupport::runChild(args);
    fs::remove_all(data);
    return run.exitedCleanly() ? run.peakKiB : -1;
}

TEST(AutoplayMemory, HalfAnHourPeaksUnder96MBAndAnHourAddsUnder2MB) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer's shadow memory is not the game's";
    for (int seed : {1, 2}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const long half = peakOfAutoplay(1800, seed);
        const long hour = peakOfAutoplay(3600, seed);
        ASSERT_GT(half, 0);
        ASSERT_GT(hour, 0);
        std::printf("seed %d: peak %ld KiB over 30 min, %ld KiB over 60 min\n", seed, half, hour);
        EXPECT_LT(half, 96 * 1024);
        EXPECT_LT(hour - half, 2 * 1024);
    }
}

}  // namespace

// links:
// The robot child's headless play as a player's command line runs it, timed from outside the
// process: the time each second of virtual play takes (target 200 us: 5,000 times real time),
// and the same with a screenshot at every virtual second (target 5 ms: 200 times), the files
// all on disk when the run ends. Arg: the seed. Counters: how many times real time, and the
// process's peak resident set.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

fs::path gameExecutable() {
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return fs::path(std::string(self, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().parent_path() / "platform" /
           "wardlebee";
}

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

Run runGame(const std::vector<std::string>& args) {
    const testsupport::ChildRun child = testsupport::runChild(args);
    return {child.exitedCleanly(), child.seconds, child.peakKiB};
}

// One autoplay run of `virtualSeconds` per iteration; with `screenshots`, one at every whole
// virtual second through the script, into a fresh folder checked afterwards.
void autoplay(benchmark::State& state, int virtualSeconds, bool screenshots) {
    const std::string seed = std::to_string(state.range(0));
    const fs::path work = fs::temp_directory_path() / ("wardlebee-bench-autoplay-" + std::to_string(::getpid()));
    std::vector<std::string> args = {gameExecutable().string(), "--headless", "--autoplay", "--seed", seed,
                                     "--until", std::to_string(virtualSeconds), "--fresh",
                                     "--data", (work / "data").string()};
    const fs::path shots = work / "shots";
    if (screenshots) args.insert(args.end(), {"--script", (work / "script.txt").string()});
    double peakMiB = 0, speed = 0;
    for (auto _ : state) {
        fs::remove_all(work / "data");
        fs::remove_all(shots);
        fs::create_directories(work);
        if (screenshots) {
            std::ofstream script(work / "script.txt");
            for (int k = 1; k <= virtualSeconds; ++k)
                script << "at " << k << " screenshot " << (shots / (std::to_string(k) + ".png")).string() << "\n";
        }
        const Run run = runGame(args);
        if (!run.ok) {
            state.SkipWithError("the game did not end cleanly");
            break;
        }
        if (screenshots) {
            int files = 0;
            for (const auto& e : fs::directory_iterator(shots)) files += e.path().extension() == ".png" ? 1 : 0;
            if (files != virtualSeconds) {
                state.SkipWithError("a screenshot is missing when the run has ended");
                break;
            }
        }
        state.SetIterationTime(run.seconds / virtualSeconds);
        peakMiB = static_cast<double>(run.peakKiB) / 1024.0;
        speed = virtualSeconds / run.seconds;
    }
    state.counters["x_real_time"] = speed;
    state.counters["peak_rss_MiB"] = peakMiB;
    fs::remove_all(work);
}

// Thirty minutes of play, no drawing: the time per virtual second.
void BM_HeadlessAutoplay(benchmark::State& state) { autoplay(state, 1800, false); }
BENCHMARK(BM_HeadlessAutoplay)->ArgName("seed")->DenseRange(1, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ten minutes (the first round and the screens visited again) with a screenshot every second.
void BM_HeadlessAutoplayScreenshotEverySecond(benchmark::State& state) { autoplay(state, 600, true); }
BENCHMARK(BM_HeadlessAutoplayScreenshotEverySecond)
    ->ArgName("seed")
    ->DenseRange(1, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

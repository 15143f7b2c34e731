// A missing asset never stops the game: for a file of the manifest, the real executable runs
// every screen that opens it (each screen's own run, `--scene NAME`, with a few taps, a drag
// and the back key home) on a copy of the pack without that file, ends normally, and names
// the file in exactly one log line.
//
// Which screens open which file comes from running each screen once on an empty pack: every
// file it reaches is reported missing there. A file no screen reports that way (a skeleton's
// page picture, reached only once its atlas reads) is removed under every screen, which must
// then end normally and name it at most once.
//
// Default: a fixed sample of about thirty files. WARDLEBEE_SOAK=1: every file of the manifest.
// The runs go in parallel processes, one per core.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kScreens = {"SplashActivity", "MainScreen", "RoomView",  "BathroomView", "DrinkView",
                                           "GoodView",       "OutDoorView", "StairView", "TableView"};

// Touches where the screens keep their buttons and targets, a drag across the middle, and
// the back key once the activities have turned it on (after 3 s), which leads to the hub.
const char* const kScript =
    "at 0.5 tap 512 384\n"
    "at 1 tap 512 150\n"
    "at 1.5 drag 300 300 700 450 1\n"
    "at 2.8 tap 900 650\n"
    "at 3.5 tap 120 650\n"
    "at 4 back\n"
    "at 5 tap 512 384\n"
    "at 6.5 quit\n";

bool longSoak() {
    const char* v = std::getenv("WARDLEBEE_SOAK");
    return v && *v && std::strcmp(v, "0") != 0;
}

std::vector<std::string> manifestFiles() {
    std::ifstream in(std::string(WARDLEBEE_ASSETS) + "/manifest.txt");
    std::vector<std::string> files;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, '\t')) fields.push_back(f);
        if (fields.size() < 2) continue;
        const std::string& kind = fields[0];
        if (kind == "image" || kind == "sound" || kind == "particle" || kind == "plist") {
            files.push_back(fields[1]);
        } else if (kind == "skeleton") {
            files.push_back(fields[1]);
            for (size_t i = 2; i < fields.size(); ++i)
                for (const char* key : {"atlas=", "page="})
                    if (fields[i].rfind(key, 0) == 0) files.push_back(fields[i].substr(std::strlen(key)));
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

struct ScreenRun {
    int status = -1;  // waitpid's
    std::vector<std::string> logLines;
    bool endedNormally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The executable on one screen with `pack` as its assets, argv passed as is (names with
// spaces, '&' and apostrophes need no shell).
ScreenRun runScreen(const fs::path& pack, const std::string& screen, const fs::path& work) {
    fs::create_directories(work);
    const fs::path script = work / "script.txt";
    const fs::path trace = work / "trace.jsonl";
    std::ofstream(script) << kScript;
    std::vector<std::string> args = {WARDLEBEE_EXE, "--headless", "--fresh", "--assets", pack.string(),
                                     "--data",      (work / "data").string(), "--scene", screen,
                                     "--script",    script.string(), "--trace", trace.string()};
    ScreenRun run;
    run.status = testsupport::runChild(args, (work / "stderr.txt").string()).status;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line))
        if (line.find("\"ev\":\"log\"") != std::string::npos || line.find("\"ev\":\"assert\"") != std::string::npos)
            run.logLines.push_back(line);
    return run;
}

int linesNaming(const ScreenRun& run, const std::string& file) {
    // The name as the log line quotes it, or as a skeleton's "(json, atlas)" pair lists it.
    int n = 0;
    for (const std::string& line : run.logLines)
        if (line.find("\\\"" + file + "\\\"") != std::string::npos || line.find("(" + file + ",") != std::string::npos ||
            line.find(", " + file + ")") != std::string::npos || line.find(" " + file + ":") != std::string::npos)
            ++n;
    return n;
}

// A pack without `removed`: hard links to the real files (a symbolic link would be refused
// as leaving the asset folder), copies where links cannot be made.
void packWithout(const fs::path& dir, const std::string& removed) {
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(WARDLEBEE_ASSETS)) {
        if (!entry.is_regular_file() || entry.path().filename() == removed) continue;
        std::error_code ec;
        fs::create_hard_link(entry.path(), dir / entry.path().filename(), ec);
        if (ec) fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
}

// Runs `jobs` on every core, each job in its own processes.
template <class Job>
void parallel(size_t count, Job job) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned n = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    for (unsigned w = 0; w < n; ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < count;) job(i);
        });
    for (auto& t : workers) t.join();
}

TEST(AssetRemoval, EveryRemovedFileIsReportedOnceAndTheScreensGoOn) {
    const fs::path root = fs::temp_directory_path() / ("wardlebee-removal-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::vector<std::string> files = manifestFiles();
    ASSERT_GT(files.size(), 300u) << "the manifest did not read";

    // Which screen reaches which file.
    const fs::path empty = root / "empty-pack";
    fs::create_directories(empty);
    std::vector<ScreenRun> discovery(kScreens.size());
    parallel(kScreens.size(), [&](size_t i) { discovery[i] = runScreen(empty, kScreens[i], root / ("find-" + kScreens[i])); });
    std::map<std::string, std::set<std::string>> usedBy;
    for (size_t i = 0; i < kScreens.size(); ++i) {
        ASSERT_TRUE(discovery[i].endedNormally()) << kScreens[i] << " on an empty pack, status " << discovery[i].status;
        for (const std::string& f : files)
            if (linesNaming(discovery[i], f) > 0) usedBy[f].insert(kScreens[i]);
    }
    // A missing picture, sound, list and skeleton are each found somewhere.
    for (const char* f : {"Drink_Table.png", "MAIN SCREEN.mp3", "MultiLanguage.plist", "Panda_Face.json"})
        EXPECT_TRUE(usedBy.count(f)) << f << " was reached by no screen";

    std::vector<std::string> chosen;
    const size_t stride = longSoak() ? 1 : std::max<size_t>(1, files.size() / 30);
    for (size_t i = 0; i < files.size(); i += stride) chosen.push_back(files[i]);

    struct Case {
        std::string file, screen;
        bool reached;
    };
    std::vector<Case> cases;
    for (const std::string& f : chosen) {
        auto it = usedBy.find(f);
        for (const std::string& s : kScreens)
            if (it == usedBy.end() || it->second.count(s)) cases.push_back({f, s, it != usedBy.end()});
    }
    // One pack per removed file, made before the runs that share it.
    for (size_t i = 0; i < chosen.size(); ++i) packWithout(root / ("pack-" + std::to_string(i)), chosen[i]);
    auto packOf = [&](const std::string& f) {
        return root / ("pack-" + std::to_string(std::find(chosen.begin(), chosen.end(), f) - chosen.begin()));
    };
    std::mutex mutex;
    std::vector<std::string> failures;
    parallel(cases.size(), [&](size_t i) {
        const Case& c = cases[i];
        const ScreenRun run = runScreen(packOf(c.file), c.screen, root / ("run-" + std::to_string(i)));
        const int named = linesNaming(run, c.file);
        std::string fault;
        if (!run.endedNormally())
            fault = "did not end normally (status " + std::to_string(run.status) + ", stderr in run-" + std::to_string(i) + ")";
        else if (c.reached ? named != 1 : named > 1)
            fault = "named it in " + std::to_string(named) + " log lines";
        if (!fault.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back("without \"" + c.file + "\", " + c.screen + " " + fault);
        }
    });
    std::printf("%zu files removed (%zu reached by a screen), %zu runs, %zu faults\n", chosen.size(),
                static_cast<size_t>(std::count_if(chosen.begin(), chosen.end(), [&](auto& f) { return usedBy.count(f) > 0; })),
                cases.size(), failures.size());
    for (const std::string& f : failures) ADD_FAILURE() << f;
    if (failures.empty()) fs::remove_all(root);
}

}  // namespace

// The game in-process on the bundled pack, played as round trips between the house hub and
// each activity: the activity is opened as the hub opens it (a scene of the scene table
// replacing the hub), played a little (taps and a drag over the middle of the screen), and
// left by the back key, which fades the hub in again. Shared by the leak and the memory tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "platform/scene_table.h"
#include "tests/support/frame_driver.h"

namespace memtest {

// Every activity a hub route leads to.
inline const std::vector<std::string>& activities() {
    static const std::vector<std::string> all = {"BathroomView", "DrinkView", "GoodView",
                                                 "OutDoorView",  "StairView", "TableView"};
    return all;
}

// The resident set (VmRSS) in KiB, 0 when /proc cannot tell.
inline long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

class Game {
public:
    explicit Game(const std::string& tag) {
        namespace fs = std::filesystem;
        data_ = fs::temp_directory_path() / ("wardlebee-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(WARDLEBEE_ASSETS);
        files->setWritablePath(data_.string());
        eng::SettingsStore::getInstance()->open((data_ / eng::SettingsStore::kFileName).string());
        eng::setLogSink([this](eng::LogKind kind, const std::string& line) {
            if (kind == eng::LogKind::Assert) asserts.push_back(line);
        });
        installSceneTable();
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setDesignResolutionSize(1024, 768);
        My_ScreenSize = eng::Size(1024, 768);
        director->runWithScene(sceneFactoryFor("RoomView")());
        driver.runFor(1.0);
    }
    ~Game() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
        std::filesystem::remove_all(data_);
    }

    std::string running() const {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? s->getScreenName() : std::string();
    }
    eng::Scene* runningScene() const { return eng::Director::getInstance()->getRunningScene(); }

    // One trip: the hub for a moment, the activity played for `playSeconds`, back to the hub.
    // Returns the scenes it left (the hub it started on and the activity), still held, so that
    // a caller can see who else keeps them.
    std::vector<eng::RefPtr<eng::Scene>> roundTrip(const std::string& activity, double playSeconds = 4.0) {
        std::vector<eng::RefPtr<eng::Scene>> left;
        auto* director = eng::Director::getInstance();
        left.emplace_back(runningScene());
        driver.runFor(0.5);
        director->replaceScene(sceneFactoryFor(activity)());
        driver.frame();
        left.emplace_back(runningScene());
        // The back key is off for the activity's first seconds; play through them.
        const double start = driver.now();
        int step = 0;
        while (driver.now() - start < playSeconds) {
            switch (step++ % 3) {
                case 0: driver.tap({512, 384}); break;
                case 1: driver.drag({300, 300}, {700, 450}, 10); break;
                default: driver.runFor(0.4); break;
            }
        }
        driver.back();
        driver.runFor(1.5);  // the hub fades in over a second
        return left;
    }

    testsupport::FrameDriver driver;
    std::vector<std::string> asserts;

private:
    std::filesystem::path data_;
};

}  // namespace memtest

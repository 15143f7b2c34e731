// Every row of the scene table is a real screen: its factory builds a scene whose layer carries
// the row's class name, and the screen runs its first two seconds on the bundled pack without
// missing a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

namespace {

TEST(SceneTable, EveryRowBuildsARealScreenThatRuns) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("wardlebee-scene-table-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    auto* files = eng::FileUtils::getInstance();
    files->setAssetRoot(WARDLEBEE_ASSETS);
    files->setWritablePath(data.string());
    eng::SettingsStore::getInstance()->open((data / eng::SettingsStore::kFileName).string());
    // The bundled pack has every file a screen opens: no screen reports one missing or broken.
    std::vector<std::string> asserts;
    eng::setLogSink([&asserts](eng::LogKind kind, const std::string& line) {
        if (kind == eng::LogKind::Assert) asserts.push_back(line);
    });
    installSceneTable();

    const std::vector<std::string> expected = {"SplashActivity", "MainScreen", "RoomView",  "BathroomView",
                                               "DrinkView",      "GoodView",   "OutDoorView", "StairView",
                                               "TableView"};
    EXPECT_EQ(sceneNames(), expected);
    for (const std::string& name : sceneNames()) {
        SCOPED_TRACE(name);
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setDesignResolutionSize(1024, 768);
        My_ScreenSize = eng::Size(1024, 768);
        const SceneFactory factory = sceneFactoryFor(name);
        ASSERT_TRUE(factory);
        eng::Scene* scene = factory();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getScreenName(), name);
        asserts.clear();
        director->runWithScene(scene);
        for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);
        for (const std::string& line : asserts) ADD_FAILURE() << line;
    }
    EXPECT_FALSE(sceneFactoryFor("NoSuchView"));
    // A launch without --scene starts at the splash; with one, at that screen.
    for (const auto& [asked, first] : {std::pair<std::string, std::string>{"", "SplashActivity"},
                                       std::pair<std::string, std::string>{"TableView", "TableView"}}) {
        const SceneFactory factory = firstSceneFactory(asked);
        ASSERT_TRUE(factory) << asked;
        eng::Scene* scene = factory();
        ASSERT_NE(scene, nullptr) << asked;
        EXPECT_EQ(scene->getScreenName(), first);
    }
    eng::Director::getInstance()->reset();
    eng::setLogSink({});
    fs::remove_all(data);
}

}  // namespace

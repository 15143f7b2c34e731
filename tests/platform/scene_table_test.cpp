// Every row of the scene table is a real screen: its factory builds a scene whose layer carries
// the row's class name, and the screen runs its first two seconds on the bundled pack without
// missing a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/input/menu.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "engine/render/draw_list.h"
#include "engine/sprites/texture.h"
#include "app/skeleton_cache.h"
#include "activities/door/out_door_view_chain.h"
#include "platform/scene_table.h"
#include "screens/language_selection.h"
#include "screens/main_screen.h"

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

// The window decodes a screen's pictures in the idle time of the fade into it. What opens
// without a fade (the title after the splash, the language chooser, the title in a newly
// chosen language, the door's chain view) finds the pictures of its first frame opened and
// decoded while the screen beneath showed.
TEST(SceneTable, WhatOpensWithoutAFadeFindsItsPicturesDecodedAhead) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("wardlebee-ahead-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    eng::FileUtils::getInstance()->setAssetRoot(WARDLEBEE_ASSETS);
    eng::FileUtils::getInstance()->setWritablePath(data.string());
    eng::SettingsStore::getInstance()->open((data / eng::SettingsStore::kFileName).string());
    installSceneTable();
    auto* cache = eng::TextureCache::getInstance();
    auto settle = [cache] {
        for (int i = 0; i < 1000 && cache->pendingDecodes(); ++i) cache->decodeAheadRows(1 << 16);
        ASSERT_EQ(cache->pendingDecodes(), 0u) << "decoding ahead stopped making progress";
    };
    struct Case {
        const char* what;
        const char* beneath;
        std::function<eng::Node*()> open;
    };
    const Case cases[] = {
        {"the title after the splash", "SplashActivity", [] { return MainScreen::create(); }},
        {"the chooser over the title", "MainScreen", [] { return LanguageSelection::create(); }},
        {"the chooser over the hub", "RoomView", [] { return LanguageSelection::create(); }},
        {"the title in a chosen language", "MainScreen",
         [settle]() -> eng::Node* {
             LanguageSelection* chooser = LanguageSelection::create();
             settle();
             chooser->Button_TouchMethod(chooser->languageButtons[2]);
             EXPECT_NE(LanguageID, 13);
             settle();
             return MainScreen::create();
         }},
        {"the chain over the door", "OutDoorView", [] { return OutDoorViewChain::create(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* director = eng::Director::getInstance();
        director->reset();
        director->setDesignResolutionSize(1024, 768);
        My_ScreenSize = eng::Size(1024, 768);
        LanguageID = 13;
        cache->removeAllTextures();
        SkeletonDataCache::forgetProcessTable();
        cache->setDecodeAhead(true);
        eng::Scene* scene = sceneFactoryFor(c.beneath)();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
        settle();
        eng::Node* opened = c.open();
        ASSERT_NE(opened, nullptr);
        eng::DrawList list;
        opened->visit(list, eng::AffineTransform::identity(), 1.0f);
        size_t pictures = 0;
        for (const eng::DrawCommand& command : list.commands) {
            if (!command.texture) continue;
            ++pictures;
            // Small pictures a particle file names itself (the bursts' star) are left out.
            if (command.texture->getPixelsHigh() <= 32) continue;
            EXPECT_FALSE(command.texture->isDecodePending()) << command.texture->getName() << " was not opened ahead";
        }
        EXPECT_GT(pictures, 2u);
        settle();
        cache->setDecodeAhead(false);
    }
    // Headless runs and tests decode at once: nothing is opened early there.
    eng::Director::getInstance()->reset();
    cache->removeAllTextures();
    eng::Director::getInstance()->runWithScene(sceneFactoryFor("SplashActivity")());
    EXPECT_EQ(cache->getTextureForKey("Main_bg.png"), nullptr);
    LanguageID = 13;
    eng::Director::getInstance()->reset();
    cache->removeAllTextures();
    fs::remove_all(data);
}

}  // namespace

#include "app/application.h"

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/language.h"
#include "app/main_thread.h"
#include "app/skeleton_cache.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/notification_center.h"

namespace {

// Created by the first surface; lives until the process ends.
AppDelegate* g_app = nullptr;
SceneFactory g_firstScene;

constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 768;

// Every run or replacement of a scene, as the trace shows it.
void traceSceneChanges() {
    eng::Director::getInstance()->setSceneListener([](eng::Scene* scene, const char* transition, float duration) {
        eng::trace::emit("scene", {{"name", scene ? scene->getScreenName() : std::string("none")},
                                   {"transition", transition},
                                   {"duration", duration}});
    });
}

eng::Scene* firstScene() {
    eng::Scene* scene = g_firstScene ? g_firstScene() : nullptr;
    if (!scene) {
        // The game must still come up with something on screen.
        eng::assertLog("The first scene could not be created; running an empty scene");
        scene = eng::Scene::create();
    }
    return scene;
}

}  // namespace

AppDelegate* AppDelegate::getInstance() { return g_app; }

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    auto* audio = eng::AudioEngine::getInstance();
    traceSceneChanges();
    // 1. The drawing view is the director's frame, sized by the surface that launched us.
    // 2.
    GoogleAnalytics::setTrackerWithTrackingId(trackingId());
    // 3. The design space is fixed whatever the frame; exact fit stretches it onto the frame.
    My_ScreenSize = eng::Size(kDesignWidth, kDesignHeight);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    // 4.
    SkeletonDataCache::resetAtLaunch();
    // 5. Silent until the title screen turns the music up.
    audio->playBackgroundMusic("MAIN SCREEN.mp3", true);
    audio->setBackgroundMusicVolume(0);
    // 6.
    LanguageID = currentLanguageId();
    demoClass::My_LanguageCodeIs(LanguageID);
    // 7.
    director->setDisplayStats(false);
    // 8.
    loadMultiLanguageDictionary();
    // 9.
    director->setAnimationInterval(1.0 / 60);
    // 10.
    I5_Width = 44;
    BTN_SCALE_Y = 1.26f;
    BTN_SCALE_X = 0.74f;
    // 11.
    director->runWithScene(firstScene());
    // 12.
    demoClass::Initialize_AdmobBanner();
    demoClass::LoadOrvikPromotion();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    auto* audio = eng::AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(0);
    audio->setEffectsVolume(0);
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    auto* audio = eng::AudioEngine::getInstance();
    if (isPlayBackground) audio->setBackgroundMusicVolume(kMusicVolumeOn);
    if (isPlaySFX) audio->setEffectsVolume(kEffectsVolumeOn);
}

int AppDelegate::getDeviceLanguageIndex() const { return deviceLanguageIndex(); }

void setFirstSceneFactory(SceneFactory factory) { g_firstScene = std::move(factory); }

void rendererInit(int widthPx, int heightPx) {
    auto* director = eng::Director::getInstance();
    // A surface of another size (the device turned) is still the frame the design fills.
    if (widthPx > 0 && heightPx > 0) director->setFrameSize(static_cast<float>(widthPx), static_cast<float>(heightPx));
    if (!g_app) {
        g_app = new AppDelegate();
        g_app->applicationDidFinishLaunching();
        return;
    }
    // The drawing context was lost and made again: the game's state stays as it was.
    eng::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
}

void appFrame(float dt) {
    runMainThreadTasks();
    eng::Director::getInstance()->mainLoop(dt);
}

void appEnterBackground() {
    if (g_app) g_app->applicationDidEnterBackground();
}

void appEnterForeground() {
    if (g_app) g_app->applicationWillEnterForeground();
}

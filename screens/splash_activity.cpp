/*
 * Puts up one picture stretched over the whole window and uses the short wait to get the title's
 * pictures loading. init does all the set-up and schedules Navigate, which builds the title scene
 * and swaps it in.
 */
#include "screens/splash_activity.h"

#include "app/host_bridge.h"
#include "engine/input/touch.h"
#include "engine/scene/director.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "screens/main_screen.h"
#include "screens/navigation.h"

eng::Scene* SplashActivity::scene() { return sceneWith(create()); }

SplashActivity* SplashActivity::create() { return eng::createAndInit<SplashActivity>(); }

bool SplashActivity::init() {
    if (!Layer::init()) return false;
    setName("SplashActivity");
    setKeypadEnabled(false);
    setTouchEnabled(true);
    screenSize_ = eng::Director::getInstance()->getWinSize();
    demoClass::OrvikPromotion_HideMoreButton();

    const float w = screenSize_.width;
    const float h = screenSize_.height;
    // Each axis gets its own factor, so the picture fills the window even if its shape differs. A
    // 2048 x 1536 window gives 2 and 2, and 1536 x 2048 turned upright gives 2 and 2 as well.
    if (w != h) {
        // The divisors follow the orientation; a square screen gets no picture.
        scaleX_ = w / (w > h ? 1024.0f : 768.0f);
        scaleY_ = h / (w > h ? 768.0f : 1024.0f);
        splash_ = eng::Sprite::create("Splash.png");
        if (splash_) {
            splash_->setName("splash");
            splash_->setPosition(w / 2, h / 2);
            splash_->setScale(scaleX_, scaleY_);
            addChild(splash_);
        }
    }
    if (eng::TextureCache::getInstance()->decodeAheadEnabled())
        titlePictures_ = eng::TextureCache::getInstance()->prefetchAll(MainScreen::firstPictures());
    scheduleOnce(schedule_selector(SplashActivity::Navigate), 0.2f);
    return true;
}

// Runs once. If the title scene cannot be made, the splash stays up and no further try is
// scheduled.
void SplashActivity::Navigate(float /*dt*/) {
    eng::Scene* next = MainScreen::scene();
    if (next) eng::Director::getInstance()->replaceScene(next);
}

void SplashActivity::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* /*event*/) {
    if (!touches.empty()) touchPosition_ = touches.front()->getLocation();
}

/*
 * Builds the completion popup out of four child nodes scaled by the design factors, then waits for
 * touches. The emitter is left stopped at set-up, and ResetParticle gives it a texture, restarts
 * it and runs the sparkle as an action on the layer itself. The touch handler reads the layer's
 * count of running actions, so the sound doubles as the lock between bursts.
 */
#include "screens/level_completed.h"

#include <cstdio>

#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "screens/activity_frame.h"
#include "skeleton/skeleton_animation.h"
#include "skeleton/atlas.h"

namespace {

constexpr const char* kBackgroundPicture = "Complete_PopupBg.png";
constexpr const char* kPandaSkeleton = "Panda_Front.json";
constexpr const char* kPandaAtlas = "Panda_Front.atlas";
constexpr const char* kHeartPicture = "Heart.png";

}  // namespace

LevelCompleted* LevelCompleted::create() { return eng::createAndInit<LevelCompleted>(); }

std::vector<std::string> LevelCompleted::firstPictures() {
    std::vector<std::string> names = skel::atlasPagePictures(kPandaAtlas);
    // The burst's own heart images are not listed; ResetParticle asks the texture cache for the
    // one it needs.
    names.insert(names.begin(), {kBackgroundPicture, kHeartPicture});
    return names;
}

bool LevelCompleted::init() {
    if (!Layer::init()) return false;
    const float fx = designFactorX(), fy = designFactorY();
    setTouchEnabled(true);

    background = eng::Sprite::create(kBackgroundPicture);
    background->setName("background");
    background->setPosition(512 * fx, 384 * fy);
    background->setScale(fx, fy);
    addChild(background, 0);

    panda = SkeletonDataCache::createWithFile(kPandaSkeleton, kPandaAtlas, 1.0f);
    panda->setName("panda");
    panda->setScale(BTN_SCALE_X * fx, fy);
    panda->setPosition(533.07666f * fx, -329.684631f * fy);
    addChild(panda, 10);
    panda->setAnimation(1, "Finish_Idle", true);

    heartBurst = eng::ParticleSystem::create("HeartParticle.plist");
    heartBurst->setName("heartBurst");
    heartBurst->setScale((fx + fy) / 2);
    heartBurst->setPosition(400.21344f * fx, 247.22229f * fy);
    addChild(heartBurst, 11);
    heartBurst->stopSystem();

    heart = eng::Sprite::create(kHeartPicture);
    heart->setName("heart");
    heart->setScale(0.7f * fx, 0.7f * fy);
    addChild(heart, 11);
    heart->setPosition(430.21344f * fx, 207.22229f * fy);
    // The endless pulse runs on the heart, not on the layer, so it does not count as a running
    // action in onTouchesBegan.
    heart->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.3f, 0.6f * fx, 0.6f * fy * BTN_SCALE_Y),
        eng::ScaleTo::create(0.2f, 0.7f * fx, 0.7f * fy * BTN_SCALE_Y),
    })));
    return true;
}

void LevelCompleted::ResetParticle() {
    // The remainder is 0 to 4, so k is 1 to 5: a draw of 13 gives 3 + 1 and "heart_1 (4).png".
    const unsigned k = eng::Random::next() % kHeartImages + 1;
    char file[32];
    std::snprintf(file, sizeof file, "heart_1 (%u).png", k);
    heartBurst->setTexture(eng::TextureCache::getInstance()->addImage(file));
    heartBurst->resetSystem();
    runAction(SoundAction::create("Ending Sparkle.mp3", kSparkleLength));
}

void LevelCompleted::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    // Hidden by a vertical scale of 0, the popup has no space to touch in.
    const eng::AffineTransform world = getNodeToWorldTransform();
    // A zero determinant means the matrix has no inverse, which convertToNodeSpace needs, so this
    // test must stay ahead of it.
    if (world.a * world.d - world.b * world.c == 0) return;
    touchPoint = convertToNodeSpace(touches.front()->getLocation());
    if (heart->getBoundingBox().containsPoint(touchPoint) && getNumberOfRunningActions() == 0) ResetParticle();
}

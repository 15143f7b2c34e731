/*
 * Wraps a sound, a z-order change and a skeleton animation as timeline actions. The first two act
 * in startWithTarget(), once the base class has run; the third acts in update(), on the node given
 * at creation. Clones go through create() with the stored parameters, so a playing effect's id is
 * not copied.
 */
#include "app/timeline_actions.h"

#include "engine/audio/audio_engine.h"
#include "engine/scene/node.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

SoundAction* SoundAction::create(const std::string& file, float duration) {
    return eng::createAndInit<SoundAction>(file, duration);
}

bool SoundAction::init(const std::string& file, float duration) {
    initWithDuration(duration);
    fileName_ = file;
    return true;
}

void SoundAction::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // Kept so that stop() can end this very effect; a restart overwrites it.
    effectId_ = eng::AudioEngine::getInstance()->playEffect(fileName_, false);
}

void SoundAction::stop() {
    eng::ActionInterval::stop();
    eng::AudioEngine::getInstance()->stopEffect(effectId_);
}

SoundAction* SoundAction::clone() const { return create(fileName_, getDuration()); }
SoundAction* SoundAction::reverse() const { return clone(); }

ZorderChange* ZorderChange::create(const unsigned int& z) { return eng::createAndInit<ZorderChange>(z); }

bool ZorderChange::init(const unsigned int& z) {
    initWithDuration(0);
    zOrder_ = z;
    return true;
}

void ZorderChange::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // A caller's -1 is held as 4294967295 in the unsigned field; the cast makes it -1 again.
    if (target) target->setLocalZOrder(static_cast<int>(zOrder_));
}

ZorderChange* ZorderChange::clone() const { return create(zOrder_); }

SetAnimation* SetAnimation::create(skel::SkeletonAnimation* skeleton, const char* name, bool loop) {
    auto* a = new SetAnimation();
    if (!a->initWithAniamtion(skeleton, name, loop)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool SetAnimation::initWithAniamtion(skel::SkeletonAnimation* skeleton, const char* name, bool loop) {
    skeleton_ = skeleton;
    // Building a std::string from a null pointer is undefined, so null becomes an empty name.
    name_ = name ? name : "";
    loop_ = loop;
    return true;
}

void SetAnimation::update(float) {
    if (!skeleton_) return;
    // Setting track 0 alone would leave animations on the other tracks running.
    skeleton_->clearTracks();
    skeleton_->setAnimation(0, name_, loop_);
}

SetAnimation* SetAnimation::clone() const { return create(skeleton_, name_.c_str(), loop_); }

float GetAnimationDuration(skel::SkeletonAnimation* skeleton, const std::string& name) {
    // A node without skeleton data also gives 0.
    if (!skeleton || !skeleton->getSkeletonData()) return 0;
    for (auto& a : skeleton->getSkeletonData()->animations)
        if (a->getName() == name) return a->getDuration();
    return 0;
}

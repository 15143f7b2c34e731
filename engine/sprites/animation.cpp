/*
 * Turns an action's progress from 0 to 1 into a frame number and puts that frame's texture on a
 * sprite. Animation holds the frames and timing; Animate holds a reference to it, plus the texture
 * the sprite had at the start, which stop() can put back.
 */
#include "engine/sprites/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/sprites/sprite.h"

namespace eng {

Animation* Animation::create() { return createAndInit<Animation>(); }

Animation* Animation::create(const std::vector<std::string>& files, float delay, unsigned loops) {
    return createAndInit<Animation>(files, delay, loops);
}

bool Animation::init(const std::vector<std::string>& files, float delay, unsigned loops) {
    for (const auto& f : files) addSpriteFrameWithFile(f);
    delay_ = delay > 0 ? delay : 0;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    frames_.emplace_back(TextureCache::getInstance()->addImage(file));
}

void Animation::addSpriteFrameWithTexture(Texture2D* tex) {
    if (tex) frames_.emplace_back(tex);
}

Animate* Animate::create(Animation* animation) {
    return animation ? createAndInit<Animate>(animation) : nullptr;
}

bool Animate::init(Animation* animation) {
    animation_ = animation;
    // The duration is read once, here: a delay, loop count or frame changed on the animation later
    // does not alter this action's length.
    return initWithDuration(animation->getDuration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update() after a start or restart sets a texture.
    shown_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->getTexture() : nullptr;
    if (!sprite) log("Animate: the target is not a sprite; the animation does nothing");
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    // Frame k shows from k * delay on; the end shows the last frame.
    const size_t units = frames.size() * std::max(1u, animation_->getLoops());
    // With 3 frames and 2 loops there are 6 units: t = 0.5 gives unit 3, which is frame 0 of the
    // second loop.
    auto unit = static_cast<size_t>(std::floor(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(units)));
    // At t = 1 the unit equals units, one past the end; in that example 6 becomes 5, frame 2. Zero
    // loops count as one above, so units - 1 cannot wrap.
    unit = std::min(unit, units - 1);
    int index = static_cast<int>(unit % frames.size());
    if (index == shown_) return;
    shown_ = index;
    sprite->setTexture(frames[static_cast<size_t>(index)].get());
}

void Animate::stop() {
    // A sprite that started without a picture gets null back and draws nothing again.
    if (animation_->getRestoreOriginalFrame())
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(original_.get());
    ActionInterval::stop();
}

Animate* Animate::clone() const { return create(animation_.get()); }

}  // namespace eng

// Frame animation: a sprite shows a list of pictures one after another, each for a fixed
// delay. Animate is the action that does it; wrap it in RepeatForever to loop.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"
#include "engine/sprites/texture.h"

namespace eng {

class Animation : public Ref {
public:
    static Animation* create();
    // Pictures by asset name (missing ones show the placeholder), `delay` seconds each,
    // played `loops` times by one Animate.
    static Animation* create(const std::vector<std::string>& files, float delay,
                             unsigned loops = 1);
    bool init() { return true; }
    bool init(const std::vector<std::string>& files, float delay, unsigned loops);

    void addSpriteFrameWithFile(const std::string& file);
    void addSpriteFrameWithTexture(Texture2D* tex);
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned n) { loops_ = n; }
    unsigned getLoops() const { return loops_; }
    // When set, the sprite gets its original picture back when the animation stops.
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    const std::vector<RefPtr<Texture2D>>& getFrames() const { return frames_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_); }

private:
    std::vector<RefPtr<Texture2D>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Runs on a Sprite (on any other node it does nothing, after one log line). Frame k shows
// from k * delay on; the last frame stays when it finishes, unless the animation restores.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    RefPtr<Texture2D> original_;
    int shown_ = -1;
};

}  // namespace eng

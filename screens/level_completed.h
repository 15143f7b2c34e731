// The completion popup: a full-screen background, the panda on its celebration loop and a
// pulsing heart that bursts into coloured hearts with a sparkle. It has no buttons and never
// closes; the activity hides it (vertical scale 0) until its completion shows it.
#pragma once

#include <string>

#include <vector>

#include "engine/base/math.h"
#include "engine/scene/layer.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng
namespace skel {
class SkeletonAnimation;
}

class LevelCompleted : public eng::Layer {
public:
    // The sparkle's length: also the cooldown between two bursts, as it counts as the
    // popup's running action.
    static constexpr float kSparkleLength = 3.02f;
    static constexpr int kHeartImages = 5;  // "heart_1 (1).png" to "heart_1 (5).png"

    static LevelCompleted* create();
    // The pictures the popup is built with (atlas pages included), for opening them ahead.
    static std::vector<std::string> firstPictures();
    bool init() override;
    const char* getClassName() const override { return "LevelCompleted"; }

    // A new burst with one of the five heart images at random, and the sparkle sound.
    void ResetParticle();
    // A tap on the heart bursts again once the last sparkle is over.
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    // Members; the nodes belong to the popup.
    eng::ParticleSystem* heartBurst = nullptr;
    skel::SkeletonAnimation* panda = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* heart = nullptr;
    eng::Vec2 touchPoint;
};

// The drink activity: the child holds the blow zone at the left edge until the panda has
// blown the hot drink down from heat 100 to 40; letting go too early is answered by a
// correcting voice, the end by an approving one and, a second later, the completion popup.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "screens/activity_frame.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng
namespace skel {
class SkeletonAnimation;
}

class DrinkView : public ActivityFrame {
public:
    static eng::Scene* scene();
    static DrinkView* create();
    bool init() override;

    // Heat 100 at the start; the drink is ready at 40, one step a press and one every 0.15 s
    // of holding.
    static constexpr float kStartHeat = 100;
    static constexpr float kReadyHeat = 40;
    static constexpr float kCoolingInterval = 0.15f;
    // The blow zone, in design units: x from 0 to 195, y from 367 to 667.
    static eng::Rect blowZone();
    static constexpr eng::Vec2 kHintPoint{164.559845f, 489.707397f};

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    void HotAnimation(float dt);
    void RandomAnimation(float dt);
    void DecreseProgress(float dt);
    void RightAppreciation();
    void WrongAppreciation();
    void CallLevelCompleted();

    bool isBlowing() const { return blowing; }
    float heat() const;

    // Fields, in the order the activity declares them (levelCompleted, settingPanel and
    // hintHand are the frame's); nodes belong to the layer.
    eng::Sprite* background = nullptr;
    eng::Vec2 touchLocation;
    eng::Sprite* table = nullptr;
    eng::Sprite* thermometerBack = nullptr;
    eng::Sprite* thermometerFront = nullptr;
    std::array<eng::Sprite*, 4> cups{};
    eng::ParticleSystem* cupSmoke = nullptr;
    skel::SkeletonAnimation* pandaSide = nullptr;
    skel::SkeletonAnimation* pandaFace = nullptr;
    std::vector<std::string> sideIdlePool;
    std::string lastSideAnimation;
    bool blowing = false;
    eng::ProgressTimer* heatBar = nullptr;
    unsigned blowSoundId = 0;  // 0 while no blow sounds

    DrinkView();

private:
    void addSprite(eng::Sprite*& field, const char* file, const char* name, eng::Vec2 position, eng::Vec2 anchor);
    void releaseBlowZone();
    void stopBlowSound();
    // Clears every track of the side panda, poses it as set up and queues `next` (if any).
    void restartSidePanda(const char* next);
};

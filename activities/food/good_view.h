// The food choice: eight foods lie on and around the dining table, and a panel at each side
// shows four silhouettes. Each tapped food flies, trailed by stars, into its own silhouette;
// foods 1 to 4 are good and go to the left panel (the left panda is happy, a voice approves),
// foods 5 to 8 are not and go to the right one (the right panda says no and slowly turns
// purple). The eighth food ends the activity.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "screens/activity_frame.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng
namespace skel {
class SkeletonAnimation;
struct Slot;
}  // namespace skel

class GoodView : public ActivityFrame {
public:
    static eng::Scene* scene();
    static GoodView* create();
    bool init() override;

    static constexpr int kFoodCount = 8;
    // Foods 1 to 4 (indices 0 to 3) belong to the left panel, the rest to the right one.
    static constexpr int kLeftFoods = 4;
    static constexpr int kFoodTagBase = 101;
    static constexpr float kFlightTime = 0.5f;
    static constexpr float kReactionDelay = 0.5f;
    static constexpr float kPurpleInterval = 0.3f;
    static constexpr int kPurpleSteps = 100;
    static constexpr eng::Vec2 kHintPoint{570.852417f, 401.915131f};
    // The slot points before the shuffle, left column then right column, top to bottom.
    static const std::array<eng::Vec2, kFoodCount>& slotPoints();
    static const std::array<eng::Vec2, kFoodCount>& foodPoints();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    void LeftRandomAnimation(float dt);
    void RightRandomAnimation(float dt);
    void LeftTappedExpression(float dt);
    void RightTappedExpression(float dt);
    void PandaActionPurple(float dt);
    void RightAppreciation();
    void checkIsLevelCompleted();
    void CallLevelCompleted();

    // The food the child has placed: its table picture is hidden.
    bool isPlaced(int food) const;
    // The purple overlay's alpha on the right face (0 when the face has no such slot).
    float purpleAlpha() const;

    // Fields, in the order the activity declares them (levelCompleted, settingPanel and
    // hintHand are the frame's); nodes belong to the layer.
    eng::Sprite* background = nullptr;
    eng::Vec2 touchLocation;
    int purpleLevel = 0;
    skel::SkeletonAnimation* leftFace = nullptr;
    skel::SkeletonAnimation* rightFace = nullptr;
    std::string lastLeftAnimation;
    std::string lastRightAnimation;
    std::array<eng::Sprite*, 3> plates{};
    std::array<eng::Sprite*, 2> chairShadows{};
    eng::Sprite* tableShadow = nullptr;
    eng::Sprite* tvTable = nullptr;
    std::array<eng::Sprite*, 2> chairs{};
    eng::Sprite* table = nullptr;
    std::array<eng::Sprite*, 2> panels{};
    // Fifteen entries each, as the activity has always declared them; 0 to 7 are used.
    std::array<eng::Sprite*, 15> slotShadows{};
    std::array<eng::Sprite*, 15> flyingFoods{};
    std::array<eng::Sprite*, 15> foods{};
    std::array<eng::ParticleSystem*, kFoodCount> trailStars{};
    eng::ParticleSystem* completeParticles = nullptr;

    GoodView();

private:
    // A face's overlay slots, looked up once at set-up; null where the skeleton lacks one.
    struct Overlays {
        skel::Slot* red = nullptr;
        skel::Slot* purple = nullptr;
    };
    eng::Sprite* addSprite(eng::Sprite*& field, const char* file, const std::string& name, eng::Vec2 point, bool mirrored,
                           int tag = -1);
    skel::SkeletonAnimation* addFace(const char* name, eng::Vec2 point);
    Overlays findOverlays(skel::SkeletonAnimation* face, const char* name);
    void layOutSlots();
    void placeFood(int food);
    void setPurple(float alpha);
    // Plays the face's animation voice when its current animation on track 1 has changed.
    void voiceOf(skel::SkeletonAnimation* face, int number, std::string& last);

    Overlays leftOverlays_, rightOverlays_;
};

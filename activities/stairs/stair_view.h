// The stairs activity: the panda goes down eight stairs one careful step at a time while the
// child presses the right and the left button in turn, right first. A right press takes the
// panda halfway down to the next stair, the left press after it completes the step; a press
// on the wrong button is answered by a voice and a refusing or sad face and changes nothing.
// After the eighth step the staircase lights up stair by stair and the popup opens.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "screens/activity_frame.h"

namespace eng {
class Sprite;
}  // namespace eng
namespace skel {
class SkeletonAnimation;
}

class StairView : public ActivityFrame {
public:
    static eng::Scene* scene();
    static StairView* create();
    bool init() override;

    static constexpr int kStairCount = 8;
    static constexpr int kPopupTag = 2111;
    static constexpr float kTouchPause = 0.3f;  // all touches ignored after a correct press
    static constexpr eng::Vec2 kRightHintPoint{960.283752f, 85.441422f};
    static constexpr eng::Vec2 kLeftHintPoint{164.559845f, 83.414818f};
    static constexpr eng::Vec2 kLeftButtonPosition{113.65168f, 118.353386f};
    static constexpr eng::Vec2 kRightButtonPosition{908.402771f, 118.353386f};
    static constexpr float kSoundTextX = 407.103241f;

    // One row of the way down: where a right and a left press at this step put the panda
    // (y, over how long), the colour of the sound text that the left press sends flying and
    // the highlight shown after it (0: none, the last step starts the finale instead).
    struct StepRow {
        float rightY, rightDuration;
        float leftY, leftDuration;
        int particleColour;
        int highlightAfter;
    };
    // The row of step n (1 to 8), or null for any other step.
    static const StepRow* stepRow(int stepCount);
    // Where highlight n (1 to 8) marks its stair.
    static eng::Vec2 highlightPosition(int highlight);

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    void ActionButton();
    void RightStepExpression();
    void LeftStepExpression();
    void InValidLeftExpression();
    void inValidRightExpression();
    void IdleExpression(float dt);
    void RightIdleExpression(float dt);
    void setcharacterPositionRIGHT();
    void setcharacterPositionLEFT();
    void CreateSoundParticle(int colour);
    static int getIndexColor(int i);
    void StairBlinkEffect();
    void CallLevelCompleted();
    void TouchOnAfterPause(float) { TouchOn(); }

    // Fields, in the order the activity declares them (levelCompleted, settingPanel and
    // hintHand are the frame's); nodes belong to the layer.
    eng::Sprite* background = nullptr;
    eng::Vec2 touchLocation;
    skel::SkeletonAnimation* panda = nullptr;
    eng::Sprite* stairs = nullptr;
    eng::Sprite* wood = nullptr;
    eng::Sprite* door = nullptr;
    eng::Sprite* leftButton = nullptr;
    eng::Sprite* rightButton = nullptr;
    std::array<eng::Sprite*, kStairCount> stairHighlights{};
    bool pulseLeftNext = false;
    bool hintMoved = false;
    int stepCount = 0;
    bool expectRight = false;

    StairView();

private:
    eng::Sprite* addSprite(const char* file, const char* name, eng::Vec2 position, int z);
    // The press feedback; whether the button was free enough to take the press.
    bool takesPress(eng::Sprite* button) const;
    void pressFeedback(eng::Sprite* button);
    void pressLeft();
    void pressRight();
    // Clears every track, poses the panda as set up and queues `names` on track 1.
    void restartPanda(std::initializer_list<const char*> names);
    // A flying sound-text picture of `colour` over `y`, shown after `delay` and moved by
    // (dx, 120) with dx drawn from [-100, dxSpan - 100).
    eng::Sprite* flyingSoundText(int colour, float y, int z, float delay, double dxSpan);
    // The finale's sound texts of one stair (index 0 is the top), the first after `first` s.
    void StairSoundTexts(int stairIndex, float first);
};

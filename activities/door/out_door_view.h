// The front door: a visitor rings in the inset at the upper left, then the child chooses to
// open or keep the door closed. The first visitor is a stranger (a tiger's paw reaches through
// the opened door, and a tap on the door shuts it again); every later one is the friend, and
// opening to the friend brings up the door chain (OutDoorViewChain) two seconds later. The
// chain completes the activity through this layer's panel.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/sprites/texture.h"
#include "screens/activity_frame.h"

namespace eng {
class Sprite;
}
namespace skel {
class SkeletonAnimation;
}

class OutDoorView : public ActivityFrame {
public:
    static eng::Scene* scene();
    static OutDoorView* create();
    bool init() override;

    static constexpr int kRingLayerZOrder = 100;
    static constexpr int kChoiceLayerZOrder = 99;
    static constexpr int kChainZOrder = 100;
    static constexpr float kFirstRingDelay = 2.0f;
    static constexpr float kHandInTime = 2.0f;        // the hand reaches the bell
    static constexpr float kChoiceDelay = 6.0f;       // the choice shows, the next hand is made
    static constexpr float kCloseDoorDelay = 0.5f;
    static constexpr float kOpenChainDelay = 2.0f;
    static constexpr eng::Vec2 kDoorPosition{570.852417f, 415.858124f};
    static constexpr eng::Vec2 kDoorHint{604.899292f, 387.891083f};

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    // Leaving: the ringing hand's bell and the choice's timeline stop with the layer's own.
    void stopPendingWork() override;

    void switchEffect(float dt = 0);
    void changeTexture(float dt = 0);
    void GenerateNewHand(float dt = 0);
    void CloseDoor(float dt = 0);
    void OpenChainView(float dt = 0);

    // Fields, in the order the activity declares them (settingPanel and hintHand are the
    // frame's); nodes belong to the layer.
    eng::Sprite* background = nullptr;
    eng::Vec2 touchLocation;
    eng::Sprite* doorFrame = nullptr;
    eng::Sprite* door = nullptr;
    eng::Sprite* chainSprite = nullptr;
    eng::Sprite* doorBackground = nullptr;
    eng::Layer* ringLayer = nullptr;
    eng::Sprite* ringHintBg = nullptr;
    eng::Sprite* bellSwitch = nullptr;
    eng::Sprite* ringHand = nullptr;
    eng::Layer* choiceLayer = nullptr;
    eng::Sprite* openButton = nullptr;
    eng::Sprite* closeButton = nullptr;
    skel::SkeletonAnimation* panda = nullptr;
    eng::Sprite* strangerHand = nullptr;
    int visitorCount = 0;

    OutDoorView();

private:
    eng::Sprite* addSprite(eng::Node* parent, const char* file, const char* name, eng::Vec2 position);
    void openTheDoor();
    // Whether a touch at `p` (this layer's space) lies inside `node`'s bounding box.
    bool hits(eng::Node* node, eng::Vec2 p) const;
    // The chain view opens over the door without a fade: its pictures decode ahead meanwhile.
    std::vector<eng::RefPtr<eng::Texture2D>> chainPictures_;
};

// The bathroom activity, on two stacked views: first the sink, where the child turns the
// dripping tap shut in four steps; then the whole scene scrolls up one screen to the floor,
// where the mop wipes the puddles off a water canvas; last the door mat is dragged onto its
// outline, and the completion popup opens.
#pragma once

#include <array>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "screens/activity_frame.h"

namespace eng {
class Layer;
class ParticleSystem;
class RenderTexture;
class Sprite;
}  // namespace eng

class BathroomView : public ActivityFrame {
public:
    static eng::Scene* scene();
    static BathroomView* create();
    bool init() override;

    // A finger must travel more than this (layer units) from the last step point to turn the
    // tap one step; a move event turns it one step at most.
    static constexpr float kTapStepDistance = 10;
    static constexpr int kTapSteps = 4;
    // The mat is placed once the finger enters this square (layer units) around its outline.
    static constexpr float kMatSnapSide = 60;
    static constexpr float kCleanCheckInterval = 0.2f;
    static constexpr float kFirstDropInterval = 0.4f;
    // The eraser sits this far left of and below the finger (times sx, sy).
    static constexpr eng::Vec2 kEraserOffset{70, 210};
    static constexpr int kMarkerCount = 10;
    static const std::array<eng::Vec2, kMarkerCount> kMarkerPositions;
    static constexpr eng::Vec2 kMatRestPosition{811.612427f, 154.345795f};
    static constexpr eng::Vec2 kMopRestPosition{916.022827f, 406.697906f};

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    void generateDrop(float dt);
    void MopEntryEffect(float dt);
    void MopExitEffect();
    void isCleanBath(float dt);
    void CallLevelComplted();

    bool isTouchActive() const { return touchActive; }
    bool isTapClosed() const { return tapClosed; }
    bool isMatGrabbed() const { return matGrabbed; }
    int getTapTurns() const { return tapTurns; }

    // Fields, in the order the activity declares them (hintHand, settingPanel and
    // levelCompleted are the frame's); nodes belong to the layer or to one of its layers.
    eng::ParticleSystem* completeParticles = nullptr;
    eng::Layer* sceneRoot = nullptr;
    eng::Layer* topLayer = nullptr;
    eng::Layer* floorLayer = nullptr;
    eng::Sprite* tapBody = nullptr;
    eng::Sprite* tapHandle = nullptr;
    eng::Sprite* tipPoint = nullptr;
    eng::Sprite* lastDrop = nullptr;
    bool touchActive = false;
    int tapTurns = 0;
    // Drawn once into the canvas and never added to the scene: held here.
    std::array<eng::RefPtr<eng::Sprite>, 3> puddles;
    eng::Sprite* mop = nullptr;
    std::array<eng::Sprite*, kMarkerCount> dirtMarkers{};
    eng::RenderTexture* waterCanvas = nullptr;
    eng::Sprite* eraser = nullptr;
    bool tapClosed = false;
    eng::Sprite* doorMat = nullptr;
    eng::Sprite* matSign = nullptr;
    bool matGrabbed = false;
    eng::Vec2 lastTapPoint;
    eng::Sprite* background = nullptr;
    eng::Vec2 touchLocation;
    unsigned mopSoundId = 0;
    bool mopSoundPlaying = false;

    BathroomView();

protected:
    // Leaving mid-scroll or mid-snap: the moves of the views, the mop and the mat stop too.
    void stopPendingWork() override;

private:
    eng::Sprite* addSprite(eng::Node* parent, const char* file, const char* name, eng::Vec2 position, int z);
    void turnTap();
    void closeTap();
    void placeMat();
    void mopStroke(const eng::Touch& touch);
    // The clean floor, seen by the check or by the mop's release: the mop leaves, the water
    // goes, the mat and its outline arrive and the voice asks for the mat.
    void startMatStage();
    void startMatArrival();
    void askForMat();
    void stopMopSound();
    bool allMarkersHidden() const;
    // Whether the touch (world point) falls on `sprite`, in the coordinates of its parent.
    static bool hits(const eng::Sprite* sprite, eng::Vec2 world);
};

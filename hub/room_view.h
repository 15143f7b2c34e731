// The house hub: one room wider than the screen that the child drags sideways, six targets
// that start the panda's walk to an activity, and the idle life of the panda and the bird.
//
// Coming back from an activity, the new hub consumes the completion keys the activity wrote:
// the room shows the task done and the panda stands at that activity's spot, from which the
// next route starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"
#include "engine/sprites/texture.h"
#include "hub/route_player.h"
#include "screens/language_selection.h"

namespace eng {
class Integer;
class Menu;
class MenuItemImage;
class ParticleSystem;
class Scene;
class Sprite;
}  // namespace eng
namespace skel {
class SkeletonAnimation;
}

// True at load; the first hub set-up of the process plays the intro pan and clears it.
extern bool isScroll;

class RoomView : public eng::Layer, public RouteStage {
public:
    static eng::Scene* scene();
    static RoomView* create();
    bool init() override;
    const char* getClassName() const override { return "RoomView"; }

    // How the hub finds the scenes it leads to (the activities, the title screen) by class
    // name. The scene table installs itself; until then every one is a stand-in.
    using SceneLookup = std::function<SceneFactory(const std::string& className)>;
    static void setSceneLookup(SceneLookup lookup);

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onKeyBackClicked() override;

    void ButtonAction(eng::Ref* sender);
    void Navigation(float dt);
    void open_View(eng::Integer* activity) override;

    // The route machinery.
    void WalkCharacter(eng::Integer* route);
    void show_Character(eng::Integer* viewNumber) override;
    void hide_Bottle() override;
    void HideCup(float dt);

    void IdleExpressionFront(float dt);
    void IdleBirdAnimation();
    void ShowFullAd(float dt);
    void Set_Touch_On(float dt);
    void Set_KeyPad_On(float dt);
    void ScaleMyView_Init();
    void ScaleMyView(float dt);

    // RouteStage
    eng::Node* stageNode() override { return this; }
    skel::SkeletonAnimation* view(walk::Actor v) override;

    // Fields, in the order the hub declares them; nodes belong to the scene graph.
    eng::Layer* roomLayer = nullptr;
    eng::Sprite* roomBackground = nullptr;
    eng::Sprite* bathroomBackground = nullptr;
    eng::Sprite* leftSideBackground = nullptr;
    eng::Vec2 touchPoint;
    eng::Vec2 touchStartInRoom;
    eng::Vec2 dragOffset;
    eng::Sprite* tableSprite = nullptr;
    eng::Sprite* clock = nullptr;
    eng::Sprite* stairDoor = nullptr;
    eng::Sprite* lamp = nullptr;
    eng::Sprite* pandaFrame = nullptr;
    eng::Sprite* teddy = nullptr;
    eng::Sprite* tv = nullptr;
    eng::Sprite* mouseHouse = nullptr;
    eng::Sprite* roundTable = nullptr;
    eng::Sprite* roundTableShadow = nullptr;
    eng::Sprite* leftChair = nullptr;
    eng::Sprite* leftChairShadow = nullptr;
    eng::Sprite* rightChair = nullptr;
    eng::Sprite* rightChairShadow = nullptr;
    eng::Sprite* cake = nullptr;
    eng::Sprite* glassBack = nullptr;
    eng::Sprite* glassFront = nullptr;
    eng::Sprite* glassShadow = nullptr;
    eng::Sprite* glassShape = nullptr;
    eng::Sprite* glassShape2 = nullptr;
    eng::Sprite* bottle = nullptr;
    eng::Sprite* bottleShadow = nullptr;
    eng::Sprite* ball = nullptr;
    eng::Sprite* ballShadow = nullptr;
    eng::Sprite* frontDoor = nullptr;
    eng::Sprite* frontDoorUpper = nullptr;
    eng::Sprite* bathroomDoor = nullptr;
    eng::Sprite* bathroomDoorUpper = nullptr;
    eng::Sprite* bathTap = nullptr;
    eng::Sprite* puddle = nullptr;
    int currentRoute = 0;
    int currentSpot = 0;
    skel::SkeletonAnimation* frontPanda = nullptr;
    skel::SkeletonAnimation* backPanda = nullptr;
    skel::SkeletonAnimation* sidePanda = nullptr;
    skel::SkeletonAnimation* femaleSidePanda = nullptr;
    skel::SkeletonAnimation* femaleFrontPanda = nullptr;
    skel::SkeletonAnimation* bird = nullptr;
    eng::ParticleSystem* stairsSparkle = nullptr;
    eng::ParticleSystem* bottleSparkle = nullptr;
    eng::ParticleSystem* glassSparkle = nullptr;
    eng::ParticleSystem* puddleSparkle = nullptr;
    eng::ParticleSystem* tableSparkle = nullptr;
    eng::ParticleSystem* doorSparkle = nullptr;
    eng::MenuItemImage* backButton = nullptr;
    eng::MenuItemImage* languageButton = nullptr;
    eng::Menu* buttonMenu = nullptr;
    int navigationChoice = 0;

    // The steam over the glass (no field of its own in the layout, but the drink's return
    // stops it).
    eng::ParticleSystem* cupSteam = nullptr;

    // Leaving is one-way: once the hub has begun to leave for the title screen (button,
    // back key, the chooser's navigation), a route's open_View does nothing; once a route
    // has opened its activity, the buttons and the back key do nothing.
    bool isLeaving() const { return leaving_; }
    bool hasOpenedActivity() const { return openedActivity_; }

    // The tag the language chooser is added with (and found and removed by).
    static constexpr int kLanguageChooserTag = LanguageSelection::kTag;

    RoomView() = default;

private:
    struct CompletionRow;
    void createLayout(size_t first, size_t last);
    void consumeCompletionKeys();
    void createButtons();
    void startIntroPan();
    bool isBusy() const;
    eng::Layer* createLanguageChooser();
    bool chooserIsNavigating() const;
    void routeTap(const eng::Vec2& roomPoint);
    void queueIdleExpressions(skel::SkeletonAnimation* panda, const char* const* byValue);
    SceneFactory sceneFor(const std::string& className) const;

    // Room changes of the completion keys.
    void putClothOnTable();
    void startDrinkingScene();
    void showBathroom();
    void createMotherPanda();
    void startMotherPandaScene();

    bool leaving_ = false;
    bool openedActivity_ = false;
    // The language chooser opens without a fade: its pictures decode ahead while the hub shows.
    std::vector<eng::RefPtr<eng::Texture2D>> chooserPictures_;
};

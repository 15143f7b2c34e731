// The title screen: the game's home. The title in the interface language drops in, the
// window shutters swing open, PLAY rises, the three small buttons (music, sound effects,
// language) bounce in; two pandas and a bird idle and react when tapped; a ship and a duck go
// to and fro, the leaves sway. PLAY leads to the house hub through a 1.5 s round fade; the
// language button lays the chooser over the screen.
//
// Timeline after set-up (seconds): 0.5 music volume back; 2.0-2.5 the title drops in; 2.3
// title voice (2.29 s); 2.5 the host's popup when the hub was shown since the last title;
// 3.0 idle motions, back key on, shutters swing, PLAY rises; 4.0 the right shutter's open
// picture, the small buttons drop in; 4.36 touch on; every 10 s a leaf sways.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/sprites/texture.h"
#include "engine/scene/layer.h"

namespace eng {
class ParticleSystem;
class Scene;
class Sprite;
}  // namespace eng
namespace skel {
class SkeletonAnimation;
}

class MainScreen : public eng::Layer {
public:
    static eng::Scene* scene();
    static MainScreen* create();
    bool init() override;
    const char* getClassName() const override { return "MainScreen"; }
    // The pictures the set-up opens first (for the current LanguageID), skeleton atlas pages
    // included, so the screen before it can have them decoded while it shows.
    static std::vector<std::string> firstPictures();

    // The layer's own schedules.
    void touch_enable(float dt);
    void EnabledKeyBack(float dt);
    void showPopup(float dt);
    void Object_Enter(float dt);
    void leaf_random_animation(float dt);
    void RandomExpression(float dt);
    void RandomBirdAnimation(float dt);
    void StartBackgroundSound(float dt);
    void ScaleMyView(float dt);
    void ScaleMyView_Init();
    void Navigation(float dt);

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    // Closes an open chooser (unless a language was chosen in it: the restart is under way);
    // never leaves the game.
    void onKeyBackClicked() override;

    // Fields, in declaration order; every node is a child of the layer.
    eng::ParticleSystem* playBurst = nullptr;
    eng::Sprite* farBackground = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* leftShutter = nullptr;
    eng::Sprite* rightShutter = nullptr;
    eng::Sprite* rightOpenShutter = nullptr;
    std::array<eng::Sprite*, 4> leaves{};
    eng::Sprite* playButton = nullptr;
    eng::Sprite* languageButton = nullptr;
    eng::Sprite* effectsButton = nullptr;
    eng::Sprite* musicButton = nullptr;
    eng::Sprite* rightWater = nullptr;
    eng::Sprite* leftWater = nullptr;
    eng::Sprite* titleLogo = nullptr;
    eng::Sprite* ship = nullptr;
    eng::Sprite* duck = nullptr;
    skel::SkeletonAnimation* frontPanda = nullptr;
    skel::SkeletonAnimation* femaleFrontPanda = nullptr;
    skel::SkeletonAnimation* bird = nullptr;
    eng::Sprite* femaleShadow = nullptr;
    eng::Sprite* pandaShadow = nullptr;
    eng::Vec2 touchLocation;
    std::vector<std::string> pandaIdlePool;
    std::vector<std::string> femaleIdlePool;

private:
    void addNodes();
    void startNodeActions();
    bool hits(const eng::Node* node) const;
    void pressBounce(eng::Node* button) const;
    void tapPlay();
    void tapTitle();
    void tapMusic();
    void tapEffects();
    void tapLanguage();
    void tapFrontPanda();
    void tapFemalePanda();
    void tapBird();
    // The language chooser opens without a fade: its pictures decode ahead while the title shows.
    std::vector<eng::RefPtr<eng::Texture2D>> chooserPictures_;
};

// The language chooser: a layer the title screen and the house hub lay over themselves
// (z-order 1000, tag 2373). Eleven language buttons and a close button on a backdrop that
// swallows every other touch. Choosing stores the language for every later start, tells the
// host, and restarts the title screen in it 0.5 s later; closing removes the chooser.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"

namespace eng {
class Menu;
class MenuItemImage;
class Ref;
class Texture2D;
}  // namespace eng

class LanguageSelection : public eng::Layer {
public:
    // How the screens beneath find and remove it.
    static constexpr int kTag = 2373;
    static constexpr int kZOrder = 1000;
    static constexpr int kBackdropTag = 1000;
    static constexpr int kCloseTag = 1001;
    static constexpr float kNavigateDelay = 0.5f;

    static LanguageSelection* create();
    bool init() override;
    const char* getClassName() const override { return "LanguageSelection"; }
    // Every picture the chooser shows: it opens without a fade, so the screens that open it
    // have these decoded ahead while they show.
    static std::vector<std::string> firstPictures();

    // The call-back of every button: a language (tags 0 to 10), close (1001), the backdrop.
    void Button_TouchMethod(eng::Ref* sender);
    // Removes the chooser; on the title screen the host's popup and button come back.
    void CloseLanguage(float dt);
    // Replaces the running scene with a fresh title screen, without a transition.
    void navigate(float dt);

    // Whether a language has been chosen: the restart is then on its way, and the screen
    // beneath must leave the chooser in place (its back key) and not leave otherwise.
    bool hasChosenLanguage() const { return chosen_; }
    // Asked just before `navigate` replaces the scene; false keeps the scene (the screen
    // beneath has already left some other way). None: always allowed.
    void setLeaveCheck(std::function<bool()> mayLeave) { mayLeave_ = std::move(mayLeave); }

    // Members, in declaration order; the nodes belong to the layer.
    eng::Size screenSize;
    float scaleX = 1;
    float scaleY = 1;
    eng::MenuItemImage* backdrop = nullptr;
    eng::Menu* backdropMenu = nullptr;
    eng::MenuItemImage* closeButton = nullptr;
    eng::Menu* closeMenu = nullptr;
    std::array<eng::MenuItemImage*, 11> languageButtons{};
    std::array<eng::Menu*, 11> languageMenus{};

private:
    void disableAllButtons();

    bool chosen_ = false;
    std::function<bool()> mayLeave_;
    // The title in the chosen language, opened while the 0.5 s before it pass.
    std::vector<eng::RefPtr<eng::Texture2D>> titlePictures_;
};

// The in-activity panel: a toggle button in the top-left corner that slides out four more
// (house, music, sound effects, share) to its right and back in. It opens by itself at
// completion, with the house button pulsing, and tells its activity whether the back key
// may navigate now.
//
// The panel is a child of its activity layer (z-order 100000, tag 8956). The house button asks
// the panel's owner (the activity) to leave; the share button draws the panel's parent.
#pragma once

#include <vector>

#include <string>

#include <array>

#include "engine/scene/layer.h"
#include "screens/panel_owner.h"

namespace eng {
class Menu;
class MenuItemImage;
class Ref;
}  // namespace eng

class SettingPanel : public eng::Layer {
public:
    // Button n has tag kButtonTagBase - n: toggle 8989, house 8988, music 8987, sound
    // effects 8986, share 8985.
    static constexpr int kButtonTagBase = 8990;
    enum Tag { kToggle = 8989, kHouse = 8988, kMusic = 8987, kEffects = 8986, kShare = 8985 };
    static constexpr const char* kShareFile = "Image_Save.png";

    // `owner` is the activity the panel is added to; it outlives the panel.
    static SettingPanel* create(PanelOwner& owner);
    // The pictures the panel is built with, for opening them ahead.
    static std::vector<std::string> firstPictures();
    bool init() override;
    const char* getClassName() const override { return "SettingPanel"; }

    // Completion: open as the toggle would and, 0.5 s later, start the house button's pulse.
    void OpenSettingPanel();
    // Whether the activity's back key may navigate now: not once the house button has been
    // pressed, nor during the 2.0 s after a share.
    bool isEnabledKeybackClicked() const { return backKeyAllowed_; }

    // The end of every slide-out: buttons 2 to 5 can be pressed.
    void EnabledPanel();
    void ScaleEffectLevel(float dt);
    // The end of the share pause: the menu, the back key and the share button are back.
    void EnableShareButton(float dt);
    void ButtonAction(eng::Ref* sender);
    void Navigation(float dt);
    void TapSound();

    // A press bounce for any node, skipped while the node runs more than `limit` actions:
    // 0.2 s down by 0.2 of the design factors, 0.2 s back to where it was.
    static void TappEffect(eng::Node* node, unsigned limit);

    // Button n (1 to 5); null outside that range.
    eng::MenuItemImage* button(int n) const;
    eng::Menu* getMenu() const { return menu_; }
    bool isOpen() const { return open_; }

private:
    explicit SettingPanel(PanelOwner& owner) : owner_(owner) {}
    void slideOut();
    void slideIn();
    void pressBounce(eng::Node* button) const;
    void share();
    // Replaces both images of a button.
    static void setButtonImage(eng::MenuItemImage* button, const char* file);

    PanelOwner& owner_;
    bool backKeyAllowed_ = false;
    std::array<eng::MenuItemImage*, 5> buttons_{};
    eng::Menu* menu_ = nullptr;
    bool open_ = false;
    int navigating_ = 0;
};

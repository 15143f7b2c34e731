/*
 * Builds a row of five image buttons inside one menu and turns each press into a slide, a volume
 * change, a screenshot or a request to leave. Every press arrives at ButtonAction, which picks the
 * work by the sender's tag. The sound flags and the squeeze are globals shared with the rest of
 * the program, so init has to bring the audio engine and the pictures in line with them. Leaving
 * and sharing both lock the menu and the back key first and finish in a scheduled callback:
 * Navigation hands over to the owner, EnableShareButton lifts the locks.
 */
#include "screens/setting_panel.h"

#include <string>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/menu.h"
#include "engine/render/render_texture.h"
#include "engine/scene/director.h"
#include "screens/design_factors.h"
#include "screens/squeeze.h"

using eng::Vec2;

namespace {

// All five buttons are built at this one point, so the other four start out stacked with the
// toggle and slideOut fans them out from it.
constexpr Vec2 kButtonPosition{60.720078f, 700.334412f};
constexpr float kSlideTime = 0.5f;
// As long as the house button's bounce, 0.2 s down and 0.2 s back, so the press is seen in full
// before the activity is left.
constexpr float kNavigationDelay = 0.4f;
constexpr float kSharePause = 2.0f;
// Equal to kSlideTime: the pulse starts when the house button has reached its place.
constexpr float kPulseDelay = 0.5f;

std::string buttonFile(int n) { return "Setting_Panel_" + std::to_string(n) + ".png"; }
// Buttons 3 and 4 while the music or the effects are off.
constexpr const char* kMusicOffPicture = "Setting_Panel_33.png";
constexpr const char* kEffectsOffPicture = "Setting_Panel_44.png";

}  // namespace

// Reads the two sound flags when called, as init does, so the list matches the panel only if the
// flags do not change in between. With music off and effects on it gives the five button pictures
// plus the music-off one.
std::vector<std::string> SettingPanel::firstPictures() {
    std::vector<std::string> names;
    for (int n = 5; n >= 1; --n) names.push_back(buttonFile(n));
    if (!isPlayBackground) names.emplace_back(kMusicOffPicture);
    if (!isPlaySFX) names.emplace_back(kEffectsOffPicture);
    return names;
}

// The panel comes back autoreleased, so the caller has to add it to a parent to keep it. When init
// fails the half-built panel is deleted here and null is returned.
SettingPanel* SettingPanel::create(PanelOwner& owner) {
    auto* panel = new SettingPanel(owner);
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool SettingPanel::init() {
    if (!Layer::init()) return false;
    setName("settingPanel");
    backKeyAllowed_ = true;
    setTouchEnabled(true);

    menu_ = eng::Menu::create();
    menu_->setName("menu");
    addChild(menu_);
    menu_->setPosition(0, 0);

    const float fx = designFactorX(), fy = designFactorY();
    // Counting down adds the toggle last, after the four buttons that share its position.
    for (int n = 5; n >= 1; --n) {
        const std::string file = buttonFile(n);
        auto* item = eng::MenuItemImage::create(file, file, [this](eng::Ref* sender) { ButtonAction(sender); });
        item->setName("button" + std::to_string(n));
        // This is the scale at rest. pressBounce and ScaleEffectLevel return to the same product,
        // so a change here has to be made there too.
        item->setScale(fx, fy * BTN_SCALE_Y);
        item->setPosition(kButtonPosition);
        item->setTag(kButtonTagBase - n);
        menu_->addChild(item);
        // While the buttons are stacked only the toggle may take a press; the others wait for
        // EnabledPanel.
        if (n != 1) item->setEnabled(false);
        buttons_[static_cast<size_t>(n - 1)] = item;
    }

    // The flags may already be off when the panel is built, so the engine's volume and the
    // button's picture are set to agree with them. When they are on, nothing is touched.
    if (!isPlayBackground) {
        eng::AudioEngine::getInstance()->setBackgroundMusicVolume(0);
        setButtonImage(button(3), kMusicOffPicture);
    }
    if (!isPlaySFX) {
        eng::AudioEngine::getInstance()->setEffectsVolume(0);
        setButtonImage(button(4), kEffectsOffPicture);
    }
    return true;
}

eng::MenuItemImage* SettingPanel::button(int n) const {
    if (n < 1 || n > 5) return nullptr;
    return buttons_[static_cast<size_t>(n - 1)];
}

void SettingPanel::setButtonImage(eng::MenuItemImage* item, const char* file) {
    item->setNormalImageFile(file);
    item->setSelectedImageFile(file);
}

// ---- sliding ------------------------------------------------------------------------------

void SettingPanel::slideOut() {
    // Places are worked out from the toggle, one scaled button width apart. With the toggle at x =
    // 60 and a width of 100, buttons 2 to 5 go to 160, 260, 360 and 460.
    float x = button(1)->getPositionX();
    const float w = button(1)->getContentSize().width * designFactorX();
    for (int n = 2; n <= 5; ++n) {
        eng::MenuItemImage* item = button(n);
        item->setEnabled(false);
        // Ends a slide still under way, and on button 2 also the endless pulse, before the new
        // move starts.
        item->stopAllActions();
        x += w;
        // Each of the four sequences ends in EnabledPanel, which enables all four buttons. They
        // run equally long, so the repeated calls do no harm.
        item->runAction(eng::Sequence::create({
            eng::EaseBackOut::create(eng::MoveTo::create(kSlideTime, Vec2(x, item->getPositionY()))),
            eng::CallFunc::create([this] { EnabledPanel(); }),
        }));
    }
}

void SettingPanel::slideIn() {
    const float x = button(1)->getPositionX();
    for (int n = 2; n <= 5; ++n) {
        eng::MenuItemImage* item = button(n);
        // Stopping the actions also drops a pending EnabledPanel from an unfinished slide-out.
        // Without that the buttons could be enabled again while they slide back under the toggle.
        item->stopAllActions();
        item->setEnabled(false);
        item->runAction(eng::EaseBackIn::create(eng::MoveTo::create(kSlideTime, Vec2(x, item->getPositionY()))));
    }
}

void SettingPanel::EnabledPanel() {
    for (int n = 2; n <= 5; ++n) button(n)->setEnabled(true);
}

// Sets open_ outright instead of flipping it, so the next press of the toggle closes the panel.
void SettingPanel::OpenSettingPanel() {
    open_ = true;
    slideOut();
    // The pulse has to start after slideOut, which stops every action on the house button.
    scheduleOnce(schedule_selector(SettingPanel::ScaleEffectLevel), kPulseDelay);
}

void SettingPanel::ScaleEffectLevel(float) {
    const float fx = designFactorX(), fy = designFactorY();
    // One beat takes 1 s and repeats until slideOut or slideIn stops the button's actions.
    button(2)->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.5f, 0.8f * fx, 0.8f * fy * BTN_SCALE_Y),
        eng::ScaleTo::create(0.5f, fx, fy * BTN_SCALE_Y),
    })));
}

// ---- presses ------------------------------------------------------------------------------

void SettingPanel::pressBounce(eng::Node* item) const {
    // Both scales are absolute, so quick repeated presses still end at the rest scale.
    const float fx = designFactorX(), fy = designFactorY();
    item->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.2f, 0.8f * fx, 0.8f * fy * BTN_SCALE_Y),
        eng::ScaleTo::create(0.2f, fx, fy * BTN_SCALE_Y),
    }));
}

void SettingPanel::TappEffect(eng::Node* node, unsigned limit) {
    // The count includes actions that never end. The house button passes a limit of 1, so it still
    // bounces while its pulse runs, but not when a second action is running as well.
    if (!node || node->getNumberOfRunningActions() > limit) return;
    const float sx = node->getScaleX(), sy = node->getScaleY();
    node->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.2f, sx - 0.2f * designFactorX(), sy - 0.2f * designFactorY()),
        eng::ScaleTo::create(0.2f, sx, sy),
    }));
}

void SettingPanel::TapSound() { eng::AudioEngine::getInstance()->playEffect("Other button.mp3"); }

// A sender that is not an image button is ignored, as is a tag outside the five cases.
void SettingPanel::ButtonAction(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::MenuItemImage*>(sender);
    if (!item) return;
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    switch (item->getTag()) {
        case kToggle:
            pressBounce(item);
            TapSound();
            open_ = !open_;
            if (open_) {
                slideOut();
            } else {
                slideIn();
            }
            break;
        case kHouse:
            // The back key is locked before the delay begins, so it cannot start a second way out
            // while Navigation is pending; disabling the menu does the same for further presses.
            backKeyAllowed_ = false;
            TappEffect(item, 1);
            TapSound();
            menu_->setEnabled(false);
            navigating_ = 1;
            scheduleOnce(schedule_selector(SettingPanel::Navigation), kNavigationDelay);
            break;
        case kMusic:
            pressBounce(item);
            TapSound();
            // The flag flips first, then the volume and the picture are both taken from its new
            // value.
            isPlayBackground = !isPlayBackground;
            audio->setBackgroundMusicVolume(isPlayBackground ? kMusicVolumeOn : 0);
            setButtonImage(item, isPlayBackground ? "Setting_Panel_3.png" : kMusicOffPicture);
            break;
        case kEffects:
            pressBounce(item);
            TapSound();  // at the old volume: turning effects on, it is still silent
            isPlaySFX = !isPlaySFX;
            audio->setEffectsVolume(isPlaySFX ? kEffectsVolumeOn : 0);
            setButtonImage(item, isPlaySFX ? "Setting_Panel_4.png" : kEffectsOffPicture);
            break;
        case kShare:
            pressBounce(item);
            TapSound();
            share();
            break;
        default:
            break;
    }
}

void SettingPanel::share() {
    // Without a parent nothing is drawn, yet the canvas is still saved and the share sheet still
    // asked for.
    eng::Node* activity = getParent();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::RefPtr<eng::RenderTexture> canvas =
        eng::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    canvas->setPosition(win.width / 2, win.height / 2);
    menu_->setEnabled(false);
    backKeyAllowed_ = false;

    // The picture shows the activity as it stands unsqueezed, without the panel.
    setVisible(false);
    if (activity) {
        activity->setScaleY(1.0f);
        canvas->begin();
        canvas->drawNode(activity);
        canvas->end();
        // Goes back to the squeeze the host asks for now, not to the scale the activity had before
        // the picture was taken.
        activity->setScaleY(squeezeScale());
    }
    setVisible(true);

    button(5)->setEnabled(false);
    // The pause runs on its own clock and does not wait for the file to be written.
    scheduleOnce(schedule_selector(SettingPanel::EnableShareButton), kSharePause);
    // Written (or failed) in full before the host is asked, without holding up the frame
    // where the window writes behind; a failure is logged by the canvas and the sheet is
    // asked for all the same.
    canvas->saveToFile(kShareFile, [](bool) { demoClass::Open_Share_Sheet(); });
}

// The menu is off during the whole pause, so no house press can come in between and have its back
// key lock lifted here.
void SettingPanel::EnableShareButton(float) {
    menu_->setEnabled(true);
    backKeyAllowed_ = true;
    button(5)->setEnabled(true);
}

void SettingPanel::Navigation(float) {
    // Only a house press sets navigating_, so a call from elsewhere does nothing.
    if (navigating_ != 1) return;
    owner_.LeaveForHouse();
}

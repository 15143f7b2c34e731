/*
 * Builds a layer of menu buttons that all report to Button_TouchMethod, which tells them apart by
 * tag. A tap on the close button or a language disables those buttons and schedules one follow-up,
 * CloseLanguage or navigate, so a second tap cannot start the other during the wait. A language is
 * stored and announced at the tap itself; only the change of scene waits.
 */
#include "screens/language_selection.h"

#include <string>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/language.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/ref.h"
#include "engine/input/menu.h"
#include "engine/scene/director.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "screens/main_screen.h"
#include "screens/setting_panel.h"

namespace {

constexpr const char* kTapSound = "Other button.mp3";
constexpr const char* kBackdropPicture = "Complete_PopupBg.png";
constexpr const char* kBoxPicture = "PopUp_Box.png";
constexpr const char* kClosePicture = "PopUp_Close.png";

// Shared by firstPictures and init, so the pictures decoded ahead are the ones the buttons open.
std::string languageButtonPicture(size_t button) { return "Language_" + std::to_string(button) + ".png"; }

// The buttons' places, filled row by row: 0 to 3 on the top row, 8 to 10 on the first three
// columns of the bottom one.
constexpr float kColumns[] = {269, 440, 605, 765};
constexpr float kRows[] = {594, 393, 201};
constexpr eng::Vec2 kClosePosition{900, 681};

// Button 9 falls in column 9 % 4 = 1 and row 9 / 4 = 2, which is (440, 201). Three rows of four
// leave room for numbers up to 11.
eng::Vec2 gridPlace(size_t button) {
    constexpr size_t perRow = sizeof kColumns / sizeof kColumns[0];
    return {kColumns[button % perRow], kRows[button / perRow]};
}

}  // namespace

LanguageSelection* LanguageSelection::create() { return eng::createAndInit<LanguageSelection>(); }

std::vector<std::string> LanguageSelection::firstPictures() {
    std::vector<std::string> names = {kBackdropPicture, kBoxPicture, kClosePicture};
    // There is no chooser object in a static method, so the count comes from the array's type and
    // follows its size.
    for (size_t n = 0; n < std::tuple_size_v<decltype(languageButtons)>; ++n) names.push_back(languageButtonPicture(n));
    return names;
}

bool LanguageSelection::init() {
    if (!Layer::init()) return false;
    setName("languageSelection");
    // 1.
    demoClass::OrvikPromotion_HideMoreButton();
    demoClass::OrvikPromotion_ShowHomeScreenPopup(false);
    // 2.
    setTouchEnabled(true);
    screenSize = eng::Director::getInstance()->getWinSize();
    // Positions and scales below are written for 1024 x 768. On a 2048 x 1536 window both factors
    // are 2, and the close button's (900, 681) becomes (1800, 1362).
    scaleX = screenSize.width / 1024;
    scaleY = screenSize.height / 768;
    auto callback = [this](eng::Ref* sender) { Button_TouchMethod(sender); };

    // 3. The backdrop catches whatever misses the buttons, so nothing reaches the screen beneath.
    backdrop = eng::MenuItemImage::create(kBackdropPicture, kBackdropPicture, callback);
    if (!backdrop) return false;
    backdrop->setName("backdrop");
    backdrop->setScale(1.2f * scaleX, scaleY);
    backdrop->setTag(kBackdropTag);
    backdrop->setEnabled(true);
    backdropMenu = eng::Menu::create({backdrop});
    backdropMenu->setName("backdropMenu");
    backdropMenu->setPosition(screenSize.width / 2, screenSize.height / 2);
    addChild(backdropMenu);
    auto* box = eng::Sprite::create(kBoxPicture);
    box->setName("box");
    // The box is a child of the backdrop, so it is centred in the backdrop's unscaled size and
    // takes on its scale.
    box->setPosition(backdrop->getContentSize().width / 2, backdrop->getContentSize().height / 2);
    box->setRotation(90);
    backdrop->addChild(box);

    // 4.
    closeButton = eng::MenuItemImage::create(kClosePicture, kClosePicture, callback);
    if (!closeButton) return false;
    closeButton->setName("closeButton");
    closeButton->setScale(BTN_SCALE_X * scaleX, scaleY);
    closeButton->setTag(kCloseTag);
    closeMenu = eng::Menu::create({closeButton});
    closeMenu->setName("closeMenu");
    closeMenu->setPosition(kClosePosition.x * scaleX, kClosePosition.y * scaleY);
    // Order 10 puts the close button above the backdrop and the language menus, which are added
    // without an order.
    addChild(closeMenu, 10);

    // 5.
    for (size_t n = 0; n < languageButtons.size(); ++n) {
        const std::string file = languageButtonPicture(n);
        eng::MenuItemImage* button = eng::MenuItemImage::create(file, file, callback);
        // A missing picture makes the whole set-up fail, so after a successful init every entry of
        // the arrays is filled and can be used without a null test.
        if (!button) return false;
        button->setName("languageButtons[" + std::to_string(n) + "]");
        button->setScale(0.6f * scaleX * BTN_SCALE_X, 0.6f * scaleY);
        // The tag is the button's index, which Button_TouchMethod passes to
        // languageIdForChooserButton. It has to stay clear of 1000 and 1001, the backdrop and the
        // close button.
        button->setTag(static_cast<int>(n));
        eng::Menu* menu = eng::Menu::create({button});
        menu->setName("languageMenus[" + std::to_string(n) + "]");
        const eng::Vec2 at = gridPlace(n);
        menu->setPosition(at.x * scaleX, at.y * scaleY);
        addChild(menu);
        languageButtons[n] = button;
        languageMenus[n] = menu;
    }
    return true;
}

// The backdrop is left enabled on purpose: it goes on catching touches during the 0.5 s before the
// chooser goes.
void LanguageSelection::disableAllButtons() {
    for (eng::MenuItemImage* button : languageButtons) button->setEnabled(false);
    closeButton->setEnabled(false);
}

void LanguageSelection::Button_TouchMethod(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::MenuItemImage*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    if (tag == kCloseTag) {
        eng::AudioEngine::getInstance()->playEffect(kTapSound);
        SettingPanel::TappEffect(closeButton, 1);
        disableAllButtons();
        scheduleOnce(schedule_selector(LanguageSelection::CloseLanguage), kNavigateDelay);
        return;
    }
    const int languageId = languageIdForChooserButton(tag);
    if (languageId < 0) return;  // the backdrop
    eng::AudioEngine::getInstance()->playEffect(kTapSound);
    SettingPanel::TappEffect(button, 1);
    // Set before the steps below, which store it, report it to the host and open the title's
    // pictures for the new language.
    LanguageID = languageId;
    storeChosenLanguage(LanguageID);
    disableAllButtons();
    chosen_ = true;
    demoClass::My_LanguageCodeIs(LanguageID);
    // Keeping the references holds the textures until the new title is built; they are released
    // with the chooser.
    titlePictures_ = eng::TextureCache::getInstance()->prefetchAll(MainScreen::firstPictures());
    scheduleOnce(schedule_selector(LanguageSelection::navigate), kNavigateDelay);
}

void LanguageSelection::CloseLanguage(float) {
    // Removing the chooser may drop its last reference; the host calls still come after it.
    eng::RefPtr<LanguageSelection> self(this);
    removeFromParent();
    // Only the title screen gets the host's popup and button back. Over the house hub they stay
    // hidden, as init left them.
    if (isMainScreen) {
        demoClass::OrvikPromotion_ShowHomeScreenPopup(true);
        demoClass::OrvikPromotion_ShowMoreButton();
    }
}

void LanguageSelection::navigate(float) {
    if (mayLeave_ && !mayLeave_()) return;
    // The title is built only now, after the choice has taken effect. If no scene comes back, the
    // running one stays.
    if (eng::Scene* title = MainScreen::scene()) eng::Director::getInstance()->replaceScene(title);
}

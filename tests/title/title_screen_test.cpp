// The title screen in-process on the real pack, where a test must move nodes about: every
// touchable node stacked on one point shows the order of the touch cases and how a busy
// character passes the touch on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/input/menu.h"
#include "engine/services/file_utils.h"
#include "engine/sprites/sprite.h"
#include "screens/language_selection.h"
#include "screens/main_screen.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"
#include "tests/screens/screen_harness.h"

namespace {

using eng::Vec2;

class TitleScreenTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        eng::FileUtils::getInstance()->setAssetRoot(WARDLEBEE_ASSETS);
        eng::TextureCache::getInstance()->removeAllTextures();
    }

    // A settled title (the small buttons are in place at 4.5 s) with every touchable node
    // centred on `kSpot`.
    MainScreen* stackedTitle() {
        MainScreen* title = show(MainScreen::create());
        runFor(4.6);
        for (eng::Node* n : touchable(title)) moveTo(n, kSpot);
        return title;
    }
    static std::vector<eng::Node*> touchable(MainScreen* t) {
        return {t->playButton,    t->titleLogo,  t->musicButton,      t->effectsButton,
                t->languageButton, t->frontPanda, t->femaleFrontPanda, t->bird};
    }
    static void moveTo(eng::Node* n, Vec2 spot) {
        const eng::Rect b = n->getBoundingBox();
        n->setPosition(n->getPosition() + (spot - Vec2(b.getMidX(), b.getMidY())));
    }
    static void moveAway(eng::Node* n) { n->setPosition(10000, 10000); }
    static std::string current(skel::SkeletonAnimation* sk) {
        const skel::TrackEntry* e = sk->getCurrent(1);
        return e ? e->getAnimation()->getName() : "";
    }

    static constexpr Vec2 kSpot{512, 384};
};

TEST_F(TitleScreenTest, PlayComesFirstAndTakesTheTouchAlone) {
    MainScreen* title = stackedTitle();
    tap(kSpot);
    EXPECT_EQ(sounds("Home_play button.mp3"), 1u);
    EXPECT_EQ(sounds("Other button.mp3"), 0u);
    EXPECT_EQ(title->titleLogo->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(isPlayBackground);
    EXPECT_EQ(title->getChildByTag(LanguageSelection::kTag), nullptr);
    EXPECT_NE(current(title->frontPanda), "Stair_Down_Quick");
    EXPECT_FALSE(title->isTouchEnabled());
    EXPECT_FALSE(title->isKeypadEnabled());
}

TEST_F(TitleScreenTest, TouchCasesGoInOrderAndABusyCharacterPassesTheTouchOn) {
    MainScreen* title = stackedTitle();
    moveAway(title->playButton);
    struct Step {
        const char* what;
        std::function<bool()> reacted;
        eng::Node* thenAway;  // null: it stays, busy
    };
    const Step steps[] = {
        {"title", [&] { return title->titleLogo->getNumberOfRunningActions() == 2; }, title->titleLogo},
        {"music", [&] { return !isPlayBackground && isPlaySFX; }, title->musicButton},
        {"effects", [&] { return !isPlaySFX; }, title->effectsButton},
        {"language",
         [&] {
             const bool open = title->getChildByTag(LanguageSelection::kTag) != nullptr;
             title->removeChildByTag(LanguageSelection::kTag);
             return open;
         },
         title->languageButton},
        {"front panda", [&] { return current(title->frontPanda) == "Stair_Down_Quick"; }, nullptr},
        {"female panda, the front one busy",
         [&] { return current(title->femaleFrontPanda) == "Smile" && sounds("Panda Female Front_Smile.mp3") == 1; },
         nullptr},
        {"bird, both pandas busy", [&] { return current(title->bird) == "Dance" && sounds("Bird_Dance.mp3") == 1; },
         nullptr},
    };
    for (const Step& s : steps) {
        tap(kSpot);
        EXPECT_TRUE(s.reacted()) << s.what;
        if (s.thenAway) moveAway(s.thenAway);
    }
    // Everyone busy: nothing more.
    const size_t before = trace.size();
    tap(kSpot);
    for (size_t i = before; i < trace.size(); ++i) EXPECT_NE(trace[i].ev, "sound") << i;
    EXPECT_EQ(sounds("Home_play button.mp3"), 0u);
}

// The chooser owns every touch while open, even one that its backdrop does not cover.
TEST_F(TitleScreenTest, WithTheChooserOpenNoTouchReachesTheTitle) {
    MainScreen* title = show(MainScreen::create());
    runFor(4.4);
    title->onKeyBackClicked();  // nothing open: only the host hears of it
    tap(title->languageButton->getPosition());
    auto* chooser = dynamic_cast<LanguageSelection*>(title->getChildByTag(LanguageSelection::kTag));
    ASSERT_NE(chooser, nullptr);
    chooser->backdrop->setVisible(false);
    runFor(0.5);
    moveTo(title->frontPanda, {40, 40});
    tap({40, 40});
    EXPECT_NE(current(title->frontPanda), "Stair_Down_Quick");
    EXPECT_EQ(title->frontPanda->getNumberOfRunningActions(), 0u);
}

// The chooser's buttons: the first press wins, each of the eleven stores its own language.
TEST_F(TitleScreenTest, FirstPressWinsAndEveryButtonIsDisabledAtOnce) {
    MainScreen* title = show(MainScreen::create());
    runFor(4.4);
    tap(title->languageButton->getPosition());
    auto* chooser = dynamic_cast<LanguageSelection*>(title->getChildByTag(LanguageSelection::kTag));
    ASSERT_NE(chooser, nullptr);
    chooser->Button_TouchMethod(chooser->languageButtons[1]);
    EXPECT_TRUE(chooser->hasChosenLanguage());
    for (eng::MenuItemImage* b : chooser->languageButtons) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(chooser->closeButton->isEnabled());
    EXPECT_TRUE(chooser->backdrop->isEnabled()) << "it still swallows touches";
    // A touch on another button now lands on the backdrop, which does nothing.
    const eng::Rect german = chooser->languageButtons[2]->getBoundingBox();
    tap(chooser->languageMenus[2]->convertToWorldSpace({german.getMidX(), german.getMidY()}));
    EXPECT_EQ(LanguageID, 19);
    EXPECT_EQ(lines("setting", "key", "MyMultiLanguageID").size(), 1u);
    EXPECT_EQ(sounds("Other button.mp3"), 2u) << "the globe's click and the first press";
    // The back key leaves a chooser with a chosen language alone.
    title->onKeyBackClicked();
    EXPECT_EQ(title->getChildByTag(LanguageSelection::kTag), chooser);
    runFor(0.55);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].screen, "MainScreen");
    EXPECT_EQ(changes[0].transition, "none");
}

// Every idle expression of each pool comes up, and nothing outside it: each panda's queue is
// refilled with groups of one drawn expression and four idles whenever it runs dry.
TEST_F(TitleScreenTest, EachPandaIdlesThroughExactlyItsOwnPool) {
    MainScreen* title = show(MainScreen::create());
    struct Case {
        skel::SkeletonAnimation* panda;
        std::set<std::string> pool;
    };
    const Case cases[] = {
        {title->frontPanda, {"Idle_EB", "Idle", "Left", "Right", "Smile_EB", "Up"}},
        {title->femaleFrontPanda, {"Down", "Happy_EB", "Happy", "Hi", "Right", "Smile_EB", "Up", "Idle", "Idle_EB"}},
    };
    std::set<std::string> seen[2];
    for (int frame = 0; frame < 64 * 400; ++frame) {
        runFor(1.0 / 64);
        for (size_t i = 0; i < 2; ++i) {
            const std::string name = current(cases[i].panda);
            if (!name.empty()) seen[i].insert(name);
        }
    }
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(seen[i], cases[i].pool) << (i ? "female panda" : "front panda");
}

// A small button dips to 0.9 of its size in 0.2 s and is back 0.2 s later.
TEST_F(TitleScreenTest, APressedSmallButtonDipsForTwoTenthsOfASecondAndComesBackInTwoMore) {
    MainScreen* title = show(MainScreen::create());
    runFor(4.6);
    eng::Node* button = title->musicButton;
    const float sx = button->getScaleX(), sy = button->getScaleY();
    tap(button->getPosition());
    runFor(0.2);
    EXPECT_NEAR(button->getScaleX(), 0.9f * sx, 0.01f * sx);
    EXPECT_NEAR(button->getScaleY(), 0.9f * sy, 0.01f * sy);
    runFor(0.2);
    EXPECT_NEAR(button->getScaleX(), sx, 0.01f * sx);
    EXPECT_NEAR(button->getScaleY(), sy, 0.01f * sy);
}

// The fourth leaf sways from the middle of its bottom edge; the others from their centres.
TEST_F(TitleScreenTest, TheFourthLeafSwaysFromItsFoot) {
    MainScreen* title = show(MainScreen::create());
    for (int i = 0; i < 200 && title->leaves[3]->getNumberOfRunningActions() == 0; ++i) title->leaf_random_animation(0);
    ASSERT_GT(title->leaves[3]->getNumberOfRunningActions(), 0u) << "the fourth leaf was never drawn";
    EXPECT_EQ(title->leaves[3]->getAnchorPoint(), Vec2(0.5f, 0));
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(title->leaves[k]->getAnchorPoint(), Vec2(0.5f, 0.5f)) << k;
}

}  // namespace

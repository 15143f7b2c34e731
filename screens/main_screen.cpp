/*
 * Builds the title screen from one layout table, brings its parts in on timed actions and answers
 * taps. init adds the nodes first, then starts their actions and the schedules, whose delays are
 * matched to the entrances. The count of running actions on a node, or on the layer for voices,
 * serves as the busy state, so adding an action to either can change which taps are accepted.
 * Characters idle through a queue that is topped up when it runs low, and a reaction simply
 * replaces that queue. The sound switches live in globals and are applied again at each set-up.
 */
#include "screens/main_screen.h"

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/language.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "screens/activity_frame.h"
#include "screens/language_selection.h"
#include "screens/navigation.h"
#include "screens/squeeze.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_animation.h"

using eng::Vec2;

namespace {

// Idles and reactions share this one track. needsQueue looks at no other, so an animation put on a
// different track would not hold back the idles.
constexpr int kTrack = 1;
constexpr const char* kTapSound = "Other button.mp3";
constexpr const char* kTitleVoice = "wardlebee.mp3";
constexpr float kTitleVoiceLength = 2.29f;
constexpr float kHubFade = 1.5f;
// A character that reacted stays busy this long, so taps on it are ignored meanwhile.
constexpr float kReactionBusy = 5.0f;

// How a node's scale follows from the design factors (sx, sy): factor times sx, times
// BTN_SCALE_X on request, and likewise for y.
struct ScaleRule {
    float x = 1, y = 1;
    bool xTimesButton = false;
    bool yTimesButton = false;
};
constexpr ScaleRule kDesign{};
constexpr ScaleRule kButtonTall{1, 1, false, true};     // (sx, sy · BTN_SCALE_Y)
constexpr ScaleRule kButtonNarrow{1, 1, true, false};   // (sx · BTN_SCALE_X, sy)
constexpr ScaleRule kPanda{0.25f, 0.25f, true, false};  // (sx · 0.25 · BTN_SCALE_X, sy · 0.25)
constexpr ScaleRule kBird{0.2f, 0.2f, true, false};

// One row is one node, in design units. A row fills just one of sprite, skeleton and leaf:
// addNodes tests skeleton first, then leaf, and otherwise writes through sprite, which must then
// not be null.
struct LayoutRow {
    const char* name;
    eng::Sprite* MainScreen::*sprite;                 // or
    skel::SkeletonAnimation* MainScreen::*skeleton;   // or
    int leaf;                                         // index into `leaves`, -1 for none
    const char* file;   // null: the title picture of the current language
    const char* atlas;  // skeletons
    Vec2 position;
    ScaleRule scale;
    int z;
    Vec2 anchor;
};

LayoutRow picture(const char* name, eng::Sprite* MainScreen::*field, const char* file, Vec2 at,
                  ScaleRule scale = kDesign, int z = 0, Vec2 anchor = {0.5f, 0.5f}) {
    return {name, field, nullptr, -1, file, nullptr, at, scale, z, anchor};
}
// The index must be 0 to 3; it is used unchecked here and again for the leaves array in addNodes.
LayoutRow leaf(int index, Vec2 at) {
    static const char* const names[] = {"leaves[0]", "leaves[1]", "leaves[2]", "leaves[3]"};
    static const char* const files[] = {"Main_Leaf_1.png", "Main_Leaf_2.png", "Main_Leaf_3.png", "Main_Leaf_4.png"};
    return {names[index], nullptr, nullptr, index, files[index], nullptr, at, kDesign, 0, {0.5f, 0.5f}};
}
LayoutRow character(const char* name, skel::SkeletonAnimation* MainScreen::*field, const char* json,
                    const char* atlas, Vec2 at, ScaleRule scale) {
    return {name, nullptr, field, -1, json, atlas, at, scale, 0, {0.5f, 0.5f}};
}

// Expands to two arguments, the member's name as text and the pointer to it, so a node's name
// follows its field when that is renamed.
#define FIELD(f) #f, &MainScreen::f

// The nodes in the order they are added (equal z-orders draw in this order). Buttons and
// the title start off the screen and are moved in by startNodeActions.
const std::vector<LayoutRow>& layout() {
    // Built once and shared by firstPictures and addNodes. It holds nothing that depends on the
    // screen size or the language; both are worked in when a row is used.
    static const std::vector<LayoutRow> rows = {
        picture(FIELD(farBackground), "Main_bg1.png", {512, 384}),
        picture(FIELD(ship), "Main_ship.png", {682, 440}),
        picture(FIELD(duck), "Main_duck.png", {518, 437}),
        picture(FIELD(background), "Main_bg.png", {512, 384}),
        picture(FIELD(rightOpenShutter), "Window_open_right.png", {1049, 316}),
        leaf(0, {190, 76}),
        leaf(1, {292, 58}),
        leaf(2, {576, 77}),
        leaf(3, {719, 52}),
        picture(FIELD(languageButton), "Main_multi.png", {48, 1717}, kButtonTall, 1),
        picture(FIELD(effectsButton), "Main_micon.png", {136, 1718}, kButtonTall, 1),
        picture(FIELD(musicButton), "Main_soundon.png", {136, 1630}, kButtonTall, 1),
        picture(FIELD(rightWater), "Main_water2.png", {701, 162}),
        picture(FIELD(leftWater), "Main_water1.png", {459, 159}),
        picture(FIELD(femaleShadow), "Character_Shadow.png", {293, 168}),
        character(FIELD(frontPanda), "Panda_Front.json", "Panda_Front.atlas", {799, 202}, kPanda),
        picture(FIELD(playButton), "Main_PLAY.png", {536, -1240}, kButtonNarrow),
        picture(FIELD(pandaShadow), "Character_Shadow.png", {799, 212}),
        character(FIELD(femaleFrontPanda), "panda_Female_front.json", "panda_Female_front.atlas", {293, 159}, kPanda),
        character(FIELD(bird), "Bird.json", "Bird.atlas", {961, 550}, kBird),
        picture(FIELD(titleLogo), nullptr, {540, 1613}, kButtonTall),
        picture(FIELD(leftShutter), "Window_Close_left.png", {99, 339}, kDesign, 0, {0, 0.5f}),
        picture(FIELD(rightShutter), "Window_Close_right.png", {940, 323}, kDesign, 0, {1, 0.5f}),
    };
    return rows;
}

#undef FIELD

// The leaves' sway: 9.5 s in all, shorter than the 10 s between two sways.
eng::Sequence* leafSway() {
    // The angles are absolute, so the last turn to 0 leaves the leaf upright for its next sway.
    return eng::Sequence::create({eng::RotateTo::create(2.0f, 10), eng::RotateTo::create(3.5f, -10),
                                  eng::RotateTo::create(2.0f, 0), eng::DelayTime::create(2.0f)});
}

// To and fro between two points, mirrored on the way back, then a rest.
eng::RepeatForever* toAndFro(Vec2 far, float out, Vec2 home, float back, float rest, float sx, float sy) {
    // Both points must already be scaled to the screen. The zero-length scalings flip the node at
    // once, and the second one comes before the rest, so the node waits facing outwards again. The
    // ship's round takes 9 + 9 + 7 = 25 s, the duck's 10 + 11 + 6 = 27 s.
    return eng::RepeatForever::create(eng::Sequence::create({
        eng::MoveTo::create(out, far),
        eng::ScaleTo::create(0, -sx, sy),
        eng::MoveTo::create(back, home),
        eng::ScaleTo::create(0, sx, sy),
        eng::DelayTime::create(rest),
    }));
}

// Whether a character's track needs something queued: nothing plays, or nothing waits.
bool needsQueue(skel::SkeletonAnimation* node) {
    // The last animation of a queue counts as needing more, so new ones are added while it is
    // still playing and no gap opens.
    const skel::TrackEntry* current = node->getCurrent(kTrack);
    return !current || !current->getNext();
}

}  // namespace

eng::Scene* MainScreen::scene() { return sceneWith(create()); }

MainScreen* MainScreen::create() { return eng::createAndInit<MainScreen>(); }

bool MainScreen::init() {
    // 1.
    if (!Layer::init()) return false;
    setName("MainScreen");
    setKeypadEnabled(false);
    setTouchEnabled(true);
    // 2. Entered from the hub: the host's popup waits a moment.
    if (isMainScreen) {
        demoClass::OrvikPromotion_ShowMoreButton();
        demoClass::OrvikPromotion_ShowHomeScreenPopup(true);
    } else {
        scheduleOnce(schedule_selector(MainScreen::showPopup), 2.5f);
    }
    // 3. - 5.
    GoogleAnalytics::sendScreen("Wardlebee_MainScreen");
    // Set only after the branch above has read it, as that branch depends on the value left from
    // before this screen.
    isMainScreen = true;
    setTouchEnabled(false);
    // Touch comes back while the small buttons are still bouncing in, which lasts from 4.0 to 4.5
    // s.
    scheduleOnce(schedule_selector(MainScreen::touch_enable), 4.36f);
    // 6.
    pandaIdlePool = {"Idle_EB", "Idle", "Left", "Right", "Smile_EB", "Up"};
    femaleIdlePool = {"Down", "Happy_EB", "Happy", "Hi", "Right", "Smile_EB", "Up"};
    // This must come before startNodeActions and the burst below, since both use the node fields
    // it fills.
    addNodes();
    startNodeActions();
    // 7.
    scheduleOnce(schedule_selector(MainScreen::Object_Enter), 3.0f);
    schedule(schedule_selector(MainScreen::leaf_random_animation), 10.0f);
    schedule(schedule_selector(MainScreen::RandomExpression));
    // 8.
    setKeypadEnabled(false);
    ScaleMyView_Init();
    schedule(schedule_selector(MainScreen::ScaleMyView));
    scheduleOnce(schedule_selector(MainScreen::EnabledKeyBack), ActivityFrame::kBackKeyDelay);
    // 9. The title voice.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(2.3f), SoundAction::create(kTitleVoice, kTitleVoiceLength)}));
    // 10. Its first burst goes off below the screen, unseen.
    const float sx = designFactorX(), sy = designFactorY();
    playBurst = eng::ParticleSystem::create("Tool_Complete_Partical.plist");
    playBurst->setName("playBurst");
    playBurst->setScale(sx, sy);
    playBurst->setPosition(playButton->getPosition());
    playBurst->setDuration(0.35f);
    addChild(playBurst, 10);
    // 11.
    scheduleOnce(schedule_selector(MainScreen::StartBackgroundSound), 0.5f);
    // The layer keeps the returned references, so the textures stay alive until the chooser needs
    // them.
    chooserPictures_ = eng::TextureCache::getInstance()->prefetchAll(LanguageSelection::firstPictures());
    return true;
}

std::vector<std::string> MainScreen::firstPictures() {
    std::vector<std::string> names;
    // Walking the table that addNodes uses keeps the list in step with the set-up. Repeats are
    // kept: the shadow picture appears twice, once for each panda. The title's entry depends on
    // LanguageID at the time of the call.
    for (const LayoutRow& row : layout()) {
        if (row.skeleton) {
            const std::vector<std::string> pages = skel::atlasPagePictures(row.atlas);
            names.insert(names.end(), pages.begin(), pages.end());
        } else {
            names.emplace_back(row.file ? row.file : titlePictureFor(LanguageID));
        }
    }
    return names;
}

void MainScreen::addNodes() {
    const float sx = designFactorX(), sy = designFactorY();
    // Table order is both the order of adding and the drawing order within a z-order, so moving a
    // row can put one picture behind another.
    for (const LayoutRow& row : layout()) {
        eng::Node* node = nullptr;
        if (row.skeleton) {
            skel::SkeletonAnimation* sk = SkeletonDataCache::createWithFile(row.file, row.atlas, 1.0f);
            this->*row.skeleton = sk;
            node = sk;
        } else {
            std::string file;
            if (row.file) {
                file = row.file;
            } else {
                file = titlePictureFor(LanguageID);
                eng::log("id %d", LanguageID);
            }
            eng::Sprite* sprite = eng::Sprite::create(file);
            if (row.leaf >= 0) {
                leaves[static_cast<size_t>(row.leaf)] = sprite;
            } else {
                this->*row.sprite = sprite;
            }
            node = sprite;
        }
        node->setName(row.name);
        node->setAnchorPoint(row.anchor);
        node->setPosition(row.position.x * sx, row.position.y * sy);
        // With sx 1.5, sy 1.2 and BTN_SCALE_X 0.8, kPanda gives 1.5 · 0.25 · 0.8 = 0.3 across and
        // 1.2 · 0.25 = 0.3 up.
        node->setScale(sx * row.scale.x * (row.scale.xTimesButton ? BTN_SCALE_X : 1.0f),
                       sy * row.scale.y * (row.scale.yTimesButton ? BTN_SCALE_Y : 1.0f));
        addChild(node, row.z);
    }
}

void MainScreen::startNodeActions() {
    const float sx = designFactorX(), sy = designFactorY();
    // The target is taken as a screen position, so callers multiply it by the design factors
    // themselves.
    auto dropIn = [](float delay, Vec2 to, float seconds) {
        return eng::Sequence::create({eng::DelayTime::create(delay), eng::MoveTo::create(seconds, to)});
    };
    // Unlike dropIn, this takes design units and scales them itself; a target scaled beforehand
    // would be scaled twice.
    auto bounceIn = [sx, sy](Vec2 to) {
        return eng::Sequence::create({eng::DelayTime::create(4.0f),
                                      eng::EaseElasticOut::create(eng::MoveTo::create(0.5f, {to.x * sx, to.y * sy}))});
    };
    auto* audio = eng::AudioEngine::getInstance();

    // The home points of the ship and the duck repeat their layout positions, so the first trip
    // starts from where each rests. Change them together.
    ship->runAction(toAndFro({750 * sx, 440 * sy}, 9.0f, {682 * sx, 440 * sy}, 9.0f, 7.0f, sx, sy));
    duck->runAction(toAndFro({475 * sx, 437 * sy}, 10.0f, {518 * sx, 437 * sy}, 11.0f, 6.0f, sx, sy));
    // The open picture takes over the moment the right shutter has swung and hides.
    rightOpenShutter->setVisible(false);
    // The 4.0 s must equal the right shutter's 3.0 s wait plus its 1.0 s swing below, or the two
    // pictures overlap or leave a gap.
    rightOpenShutter->runAction(eng::Sequence::create({eng::DelayTime::create(4.0f), eng::Show::create()}));

    languageButton->runAction(bounceIn({48, 708}));
    effectsButton->runAction(bounceIn({136, 708}));
    // Volume and picture are both set from the flag, so a choice made earlier holds when the
    // screen is built anew.
    if (isPlaySFX) {
        audio->setEffectsVolume(kEffectsVolumeOn);
        effectsButton->setTexture("Main_micon.png");
    } else {
        audio->setEffectsVolume(0);
        effectsButton->setTexture("Main_micof.png");
    }
    // Six units left of where it starts; the music volume waits for StartBackgroundSound.
    musicButton->runAction(bounceIn({130, 600}));
    musicButton->setTexture(isPlayBackground ? "Main_soundon.png" : "Main_soundof.png");

    // Played once, without a loop: RandomExpression finds nothing waiting behind it and starts the
    // queue.
    frontPanda->setAnimation(kTrack, "Idle", false);
    playButton->runAction(dropIn(3.0f, {536 * sx, 240 * sy}, 0.5f));
    femaleFrontPanda->setAnimation(kTrack, "Idle", true);
    bird->setAnimation(kTrack, "Idle", false);
    schedule(schedule_selector(MainScreen::RandomBirdAnimation));
    titleLogo->runAction(dropIn(2.0f, {540 * sx, 613 * sy}, 0.5f));

    // The shutters swing on their Y angle only, round their hinged edges.
    leftShutter->runAction(eng::Sequence::create({eng::DelayTime::create(3.0f), eng::RotateBy::create(1.0f, 0, -180)}));
    rightShutter->runAction(eng::Sequence::create(
        {eng::DelayTime::create(3.0f), eng::RotateBy::create(1.0f, 0, 180), eng::Hide::create()}));
}

// ---- schedules ------------------------------------------------------------------------------

void MainScreen::touch_enable(float) { setTouchEnabled(true); }

void MainScreen::EnabledKeyBack(float) { setKeypadEnabled(true); }

void MainScreen::showPopup(float) {
    demoClass::OrvikPromotion_ShowHomeScreenPopup(true);
    demoClass::OrvikPromotion_ShowMoreButton();
    ScaleMyView_Init();
}

void MainScreen::StartBackgroundSound(float) {
    // With the music switched off, the volume is left as it is.
    if (isPlayBackground) eng::AudioEngine::getInstance()->setBackgroundMusicVolume(kMusicVolumeOn);
}

void MainScreen::Object_Enter(float) {
    const float sx = designFactorX(), sy = designFactorY();
    // The title hops five times on the spot, then rests 1.5 s. This endless action is the single
    // one that onTouchesBegan expects on an idle title; a second endless action here would make
    // the title deaf to taps.
    titleLogo->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::JumpBy::create(5.0f, {0, 0}, 30, 5), eng::DelayTime::create(1.5f)})));
    // Each round ends at the scale the layout gave PLAY, BTN_SCALE_X included, so the pulse does
    // not drift.
    playButton->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(1.0f, 0.9f * sx * BTN_SCALE_X, 0.9f * sy),
        eng::EaseBackOut::create(eng::ScaleTo::create(1.0f, sx * BTN_SCALE_X, sy)),
        eng::DelayTime::create(3.0f),
    })));
    // A round takes 2.0 + 1.0 + 0.3 = 3.3 s and ends at the same scale as pressBounce, so a tap
    // during the pulse leaves no lasting change of size.
    for (eng::Sprite* button : {musicButton, effectsButton, languageButton}) {
        button->runAction(eng::RepeatForever::create(eng::Sequence::create({
            eng::DelayTime::create(2.0f),
            eng::ScaleTo::create(1.0f, 0.9f * sx, 0.9f * sy * BTN_SCALE_Y),
            eng::ScaleTo::create(0.3f, sx, sy * BTN_SCALE_Y),
        })));
    }
}

void MainScreen::leaf_random_animation(float) {
    // The mask keeps the two lowest bits, so the index is 0 to 3: a draw of 13 gives 1. It fits
    // exactly four leaves and must change with their number.
    const size_t k = eng::Random::next() & 3u;
    eng::Sprite* chosen = leaves[k];
    // The fourth leaf sways from the middle of its bottom edge.
    if (k == 3) chosen->setAnchorPoint(Vec2(0.5f, 0));
    chosen->runAction(leafSway());
}

// Each top-up appends three groups of one random expression and four idles, 15 animations in all.
// The next top-up waits until the fifteenth is playing. The same check brings a panda back to
// idling after a tap, by queuing behind the last animation of its reaction.
void MainScreen::RandomExpression(float) {
    const std::pair<skel::SkeletonAnimation*, const std::vector<std::string>*> pandas[] = {
        {femaleFrontPanda, &femaleIdlePool},
        {frontPanda, &pandaIdlePool},
    };
    for (const auto& [panda, pool] : pandas) {
        if (!needsQueue(panda)) continue;
        for (int group = 0; group < 3; ++group) {
            panda->addAnimation(kTrack, (*pool)[eng::Random::next() % pool->size()], false, 0);
            for (const char* idle : {"Idle", "Idle", "Idle", "Idle_EB"}) panda->addAnimation(kTrack, idle, false, 0);
        }
    }
}

void MainScreen::RandomBirdAnimation(float) {
    if (!needsQueue(bird)) return;
    // Nothing is drawn at random here: the bird gets the same four idles in the same order each
    // time.
    for (const char* name : {"Idle", "Idle", "Idle_EB", "Idle"}) bird->addAnimation(kTrack, name, false, 0);
}

void MainScreen::ScaleMyView_Init() { applySqueezeNow(this); }

void MainScreen::ScaleMyView(float) { animateSqueezeIfAsked(this); }

void MainScreen::Navigation(float) { fadeToHouseHub(kHubFade); }

// ---- touches and the back key ---------------------------------------------------------------

bool MainScreen::hits(const eng::Node* node) const {
    // A bounding box is in the parent's coordinates and touchLocation in the layer's, so this
    // works only for direct children of the layer. A null node is never hit.
    return node && node->getBoundingBox().containsPoint(touchLocation);
}

// The scales are absolute, so quick repeated taps cannot shrink a button step by step. The bounce
// takes 0.4 s.
void MainScreen::pressBounce(eng::Node* button) const {
    const float sx = designFactorX(), sy = designFactorY();
    button->runAction(eng::Sequence::create({eng::ScaleTo::create(0.2f, 0.9f * sx, 0.9f * sy * BTN_SCALE_Y),
                                             eng::ScaleTo::create(0.2f, sx, sy * BTN_SCALE_Y)}));
}

void MainScreen::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    // Stored before the checks below, because hits compares against this field rather than taking
    // a point.
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    // An open chooser owns every touch, even one its backdrop happens not to cover.
    if (getChildByTag(LanguageSelection::kTag)) return;
    // The first match only; a busy character lets the touch go on to the others.
    if (hits(playButton)) {
        tapPlay();
    } else if (hits(titleLogo) && titleLogo->getNumberOfRunningActions() == 1) {
        tapTitle();
    } else if (hits(musicButton)) {
        tapMusic();
    } else if (hits(effectsButton)) {
        tapEffects();
    } else if (hits(languageButton)) {
        tapLanguage();
    } else if (hits(frontPanda) && frontPanda->getNumberOfRunningActions() == 0) {
        tapFrontPanda();
    } else if (hits(femaleFrontPanda) && femaleFrontPanda->getNumberOfRunningActions() == 0) {
        tapFemalePanda();
    } else if (hits(bird) && bird->getNumberOfRunningActions() == 0) {
        tapBird();
    }
}

void MainScreen::tapPlay() {
    auto* audio = eng::AudioEngine::getInstance();
    audio->playEffect("Home_play button.mp3");
    demoClass::OrvikPromotion_HideMoreButton();
    // The small buttons' bounce: it ends at their rest scale, not PLAY's own.
    pressBounce(playButton);
    // The burst was placed while PLAY was still below the screen, so it has to be moved to where
    // the button is now.
    playBurst->setPosition(playButton->getPosition());
    playBurst->resetSystem();
    // Both inputs go off at once so that no second tap or back key comes in during the half second
    // before the fade.
    setKeypadEnabled(false);
    setTouchEnabled(false);
    audio->playEffect("particle1.mp3");
    // The 0.5 s leaves time for the 0.4 s bounce and the 0.35 s burst.
    scheduleOnce(schedule_selector(MainScreen::Navigation), 0.5f);
}

void MainScreen::tapTitle() {
    const float sx = designFactorX(), sy = designFactorY();
    // No second voice over the title voice, a drop voice or a squeeze.
    if (getNumberOfRunningActions() == 0) runAction(SoundAction::create(kTitleVoice, kTitleVoiceLength));
    // The idle move-by keeps the title busy, so taps on it are ignored for 4.5 s.
    titleLogo->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.3f, 0.8f * sx, 0.8f * sy * BTN_SCALE_Y),
        eng::ScaleTo::create(0.2f, sx, sy * BTN_SCALE_Y),
        eng::MoveBy::create(4.0f, {0, 0}),
    }));
}

// Only the volume changes; the music is neither paused nor restarted here. The click is an effect,
// so it follows the effects volume and not this switch.
void MainScreen::tapMusic() {
    auto* audio = eng::AudioEngine::getInstance();
    pressBounce(musicButton);
    if (isPlayBackground) {
        isPlayBackground = false;
        audio->setBackgroundMusicVolume(0);
        musicButton->setTexture("Main_soundof.png");
    } else {
        isPlayBackground = true;
        audio->setBackgroundMusicVolume(kMusicVolumeOn);
        musicButton->setTexture("Main_soundon.png");
    }
    audio->playEffect(kTapSound);
}

void MainScreen::tapEffects() {
    auto* audio = eng::AudioEngine::getInstance();
    pressBounce(effectsButton);
    // The click comes after the switch: heard only when switching on.
    if (isPlaySFX) {
        audio->setEffectsVolume(0);
        isPlaySFX = false;
        effectsButton->setTexture("Main_micof.png");
    } else {
        audio->setEffectsVolume(kEffectsVolumeOn);
        isPlaySFX = true;
        effectsButton->setTexture("Main_micon.png");
    }
    audio->playEffect(kTapSound);
}

void MainScreen::tapLanguage() {
    pressBounce(languageButton);
    demoClass::OrvikPromotion_HideMoreButton();
    demoClass::OrvikPromotion_ShowHomeScreenPopup(false);
    eng::AudioEngine::getInstance()->playEffect(kTapSound);
    // The tag is the only record that a chooser is open: the touch handler and the back key both
    // look it up. A null chooser adds nothing, and the screen goes on taking taps.
    if (LanguageSelection* chooser = LanguageSelection::create())
        addChild(chooser, LanguageSelection::kZOrder, LanguageSelection::kTag);
}

void MainScreen::tapFrontPanda() {
    // The delay moves nothing. It keeps the panda's action count above 0 for 5 s, which is what
    // onTouchesBegan tests.
    frontPanda->runAction(eng::DelayTime::create(kReactionBusy));
    // The idles still queued, up to 15, must go first, or the reaction would wait behind them. The
    // setup pose then clears whatever the interrupted animation left bent.
    frontPanda->clearTracks();
    frontPanda->setToSetupPose();
    frontPanda->addAnimation(kTrack, "Stair_Down_Quick", false, 0);
    frontPanda->addAnimation(kTrack, "Drop_To_Stair", false, 0);
    // Run on the layer, so a tap on the title starts no voice for 0.5 + 3.0 = 3.5 s.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), SoundAction::create("Panda Front_Drop_To_Stair.mp3", 3.0f)}));
    // The shadow goes while the panda drops down the stair and comes back when it lands.
    pandaShadow->runAction(eng::Sequence::create({
        eng::DelayTime::create(GetAnimationDuration(frontPanda, "Stair_Down_Quick")),
        eng::Hide::create(),
        eng::DelayTime::create(GetAnimationDuration(frontPanda, "Drop_To_Stair")),
        eng::Show::create(),
    }));
}

void MainScreen::tapFemalePanda() {
    femaleFrontPanda->runAction(eng::DelayTime::create(kReactionBusy));
    femaleFrontPanda->clearTracks();
    femaleFrontPanda->setToSetupPose();
    // As the only entry on the track, this has nothing waiting behind it, so RandomExpression can
    // add the idles straight away.
    femaleFrontPanda->addAnimation(kTrack, "Smile", false, 0);
    eng::AudioEngine::getInstance()->playEffect("Panda Female Front_Smile.mp3");
}

// Works as the pandas' reactions do, but RandomBirdAnimation brings the idles back.
void MainScreen::tapBird() {
    bird->runAction(eng::DelayTime::create(kReactionBusy));
    bird->clearTracks();
    bird->setToSetupPose();
    bird->addAnimation(kTrack, "Dance", false, 0);
    eng::AudioEngine::getInstance()->playEffect("Bird_Dance.mp3");
}

void MainScreen::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touches.empty()) touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

// Taps act when the finger goes down; lifting it only records and logs the point.
void MainScreen::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    eng::log("ccp(POSX*%2.0f,POSY*%2.0f)", touchLocation.x, touchLocation.y);
}

void MainScreen::onKeyBackClicked() {
    if (eng::Node* open = getChildByTag(LanguageSelection::kTag)) {
        // A language has been chosen: the restart in it is on its way and must happen.
        auto* chooser = dynamic_cast<LanguageSelection*>(open);
        if (chooser && chooser->hasChosenLanguage()) return;
        // Once the tagged child is gone, onTouchesBegan accepts taps again. The two host calls
        // that follow undo those made in tapLanguage.
        removeChildByTag(LanguageSelection::kTag);
        demoClass::OrvikPromotion_ShowMoreButton();
        demoClass::OrvikPromotion_ShowHomeScreenPopup(true);
        return;
    }
    demoClass::getInstance();
}

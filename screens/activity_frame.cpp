#include "screens/activity_frame.h"
#include "screens/squeeze.h"

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/sprite.h"
#include "screens/level_completed.h"
#include "screens/navigation.h"
#include "screens/setting_panel.h"

using eng::Vec2;

float designFactorX() {
    const eng::Size s = My_ScreenSize;
    if (s.width <= 0 || s.height <= 0) return 1;
    return s.width / (s.width < s.height ? 768.0f : 1024.0f);
}

float designFactorY() {
    const eng::Size s = My_ScreenSize;
    if (s.width <= 0 || s.height <= 0) return 1;
    return s.height / (s.width > s.height ? 768.0f : 1024.0f);
}

namespace {

using K = IntroVoice::Kind;
constexpr IntroVoice kNoVoice{};
constexpr int kNoTag = eng::kInvalidTag;

}  // namespace

const std::vector<ActivityProfile>& activityProfiles() {
    static const std::vector<ActivityProfile> rows = {
        // class, analytics name,
        //   introductory voice(s),
        //   TapSound, completion operation and key,
        //   hand image and rotation, path hint (resets the hand), tapped hint,
        //   popup (tag), stage
        {"BathroomView", "Wardlebee_BathroomView",
         {{{K::EntryVocal, 1.0f, "BATHROOMS ARE NOT FOR PLAYING SO BE CAREFUL.mp3", 0},
           {K::SoundStep, 4.3f, "CLOSE THE TAP .mp3", 1.28f}}},
         "Other button.mp3", "CallLevelComplted", "FromBathView",
         "Indication_Hand.png", 0, PathHint::ThreePoint, false, TappedHint::None,
         true, kNoTag, false},
        {"DrinkView", "Wardlebee_DrinkView",
         {{{K::SoundStep, 1.0f, "STARTING VOCAL.mp3", 7.25f}, kNoVoice}},
         "", "CallLevelCompleted", "FromDrinkView",
         "RoundBlinkHand.png", 0, PathHint::None, false, TappedHint::Still,
         true, kNoTag, false},
        {"GoodView", "Wardlebee_GoodView",
         {{{K::SoundStep, 1.0f, "FOOD_STARTING VOCAL.mp3", 5.0f}, kNoVoice}},
         "Food & Object Tap Sound.mp3", "CallLevelCompleted", "FromFoodView",
         "RoundBlinkHand.png", 0, PathHint::None, false, TappedHint::Still,
         true, kNoTag, false},
        {"OutDoorView", "Wardlebee_OutDoorView",
         {{{K::SoundStep, 1.0f, "YOU SHOILD NEVER OPEN THE DOOR TO STRANGERS.mp3", 3.47f}, kNoVoice}},
         "Other button.mp3", nullptr, nullptr,
         "RoundBlinkHand.png", 0, PathHint::None, false, TappedHint::Pulsing,
         false, kNoTag, false},
        {"OutDoorViewChain", nullptr,
         {{{K::SoundStep, 0.5f, "OPEN THE LATCH .mp3", 1.36f}, kNoVoice}},
         "Other button.mp3", "CallLevelCompleted", "FromOutDoorView",
         "Indication_Hand.png", -30, PathHint::TwoPoint, true, TappedHint::None,
         true, kNoTag, true},
        {"StairView", "Wardlebee_StairView",
         {{{K::SoundStep, 1.0f, "BE VERY CAREFUL WHILE GO UP AND DOWN THOUGH STAIRS.mp3", 4.95f}, kNoVoice}},
         "Other button.mp3", "CallLevelCompleted", "FromStairView",
         "Indication_Hand.png", 0, PathHint::None, false, TappedHint::Pulsing,
         true, 2111, false},
        {"TableView", "Wardlebee_TableView",
         {{{K::SoundStep, 0.8f, "YOU CAN GET HURT WITH THOSE TABLE EDGES SO BE VERY CAREFUL.mp3", 6.05f},
           kNoVoice}},
         "tap button.mp3", "callLevelCompleted", "FromTableView",
         "Indication_Hand.png", 0, PathHint::ThreePoint, true, TappedHint::Pulsing,
         true, kNoTag, false},
    };
    return rows;
}

const ActivityProfile* activityProfileFor(const std::string& className) {
    for (const ActivityProfile& row : activityProfiles()) {
        if (className == row.className) return &row;
    }
    return nullptr;
}

namespace {

const ActivityProfile* profileOrFallback(const char* className) {
    if (const ActivityProfile* p = activityProfileFor(className)) return p;
    eng::assertLog("ActivityFrame: no profile for \"%s\"", className);
    static const ActivityProfile fallback{"ActivityFrame", nullptr, {}, "", nullptr, nullptr,
                                          "Indication_Hand.png", 0, PathHint::None, false,
                                          TappedHint::None, false, kNoTag, false};
    return &fallback;
}

}  // namespace

ActivityFrame::ActivityFrame(const char* className) : profile_(profileOrFallback(className)) {}

bool ActivityFrame::initFrame() {
    if (!Layer::init()) return false;
    setName(profile_->className);
    if (profile_->screenName) GoogleAnalytics::sendScreen(profile_->screenName);
    setTouchEnabled(true);
    return true;
}

void ActivityFrame::startFrame() {
    if (!profile_->isStage) {
        schedule(schedule_selector(ActivityFrame::ScaleMyView));
        scheduleOnce(schedule_selector(ActivityFrame::EnabledKeyBack), kBackKeyDelay);
        ScaleMyView_Init();
    }
    CreateInication();
}

void ActivityFrame::finishFrame() {
    for (const IntroVoice& voice : profile_->intro) {
        switch (voice.kind) {
            case IntroVoice::Kind::None:
                break;
            case IntroVoice::Kind::SoundStep:
                runAction(eng::Sequence::create(
                    {eng::DelayTime::create(voice.delay), SoundAction::create(voice.file, voice.length)}));
                break;
            case IntroVoice::Kind::EntryVocal:
                scheduleOnce(schedule_selector(ActivityFrame::EntryVocal), voice.delay);
                break;
        }
    }
    if (!profile_->isStage) {
        settingPanel = SettingPanel::create();
        if (settingPanel) addChild(settingPanel, kPanelZOrder, kPanelTag);
    }
    if (profile_->hasPopup) {
        levelCompleted = LevelCompleted::create();
        if (levelCompleted) {
            levelCompleted->setName("levelCompleted");
            addChild(levelCompleted, kPopupZOrder, profile_->popupTag);
            levelCompleted->setScaleY(0);
        }
    }
}

// ---- squeeze ------------------------------------------------------------------------------

void ActivityFrame::ScaleMyView_Init() { applySqueezeNow(this); }

void ActivityFrame::ScaleMyView(float) { animateSqueezeIfAsked(this); }

// ---- hint hand ----------------------------------------------------------------------------

void ActivityFrame::CreateInication() {
    hintHand = eng::Sprite::create(profile_->handImage);
    hintHand->setName("hintHand");
    hintHand->setPosition(10000, 10000);
    hintHand->setScale(designFactorX(), designFactorY());
    addChild(hintHand, kHintZOrder);
    if (profile_->handRotation != 0) hintHand->setRotation(profile_->handRotation);
}

void ActivityFrame::ShowIndication(const Vec2& start, const Vec2& via, const Vec2& end, float delay) {
    if (!hintHand) return;
    if (profile_->pathHintResetsHand) {
        hintHand->stopAllActions();
        hintHand->setScale(designFactorX(), designFactorY());
    }
    hintHand->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::DelayTime::create(delay),
        eng::Show::create(),
        eng::Place::create(start),
        eng::MoveTo::create(0.005f * start.distance(via), via),
        eng::MoveTo::create(0.005f * via.distance(end), end),
        eng::Hide::create(),
    })));
}

void ActivityFrame::ShowIndication(const Vec2& start, const Vec2& end, float delay) {
    if (!hintHand) return;
    hintHand->stopAllActions();
    hintHand->setScale(designFactorX(), designFactorY());
    hintHand->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::DelayTime::create(delay),
        eng::Show::create(),
        eng::Place::create(start),
        eng::MoveTo::create(0.009f * start.distance(end), end),
        eng::Hide::create(),
    })));
}

void ActivityFrame::ShowTappedHint(const Vec2& point) {
    if (!hintHand) return;
    hintHand->stopAllActions();
    hintHand->setVisible(true);
    hintHand->setPosition(point);
    if (profile_->tappedHint != TappedHint::Pulsing) return;
    const float fx = designFactorX(), fy = designFactorY();
    hintHand->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.15f, 0.9f * fx, 0.9f * fy),
        eng::ScaleTo::create(0.15f, 1.1f * fx, 1.1f * fy),
    })));
}

void ActivityFrame::HideIndication() {
    if (!hintHand) return;
    hintHand->stopAllActions();
    hintHand->setVisible(false);
}

// ---- sounds, back key ---------------------------------------------------------------------

void ActivityFrame::TapSound() {
    // The activities without a tap sound never call it; an empty name would only cost an
    // assertion line for a file nobody asked for.
    if (*profile_->tapSound) eng::AudioEngine::getInstance()->playEffect(profile_->tapSound);
}

void ActivityFrame::EntryVocal(float) {
    for (const IntroVoice& voice : profile_->intro) {
        if (voice.kind == IntroVoice::Kind::EntryVocal) eng::AudioEngine::getInstance()->playEffect(voice.file);
    }
}

void ActivityFrame::EnabledKeyBack(float) { setKeypadEnabled(true); }

void ActivityFrame::onKeyBackClicked() {
    if (settingPanel && !settingPanel->isEnabledKeybackClicked()) return;
    LeaveForHouse(this);
}

// ---- completion ---------------------------------------------------------------------------

void ActivityFrame::CompleteActivity() {
    if (profile_->completionKey) {
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->setBoolForKey(profile_->completionKey, true);
        store->flush();
    }
    OpenSettingPanel();
    if (levelCompleted) {
        levelCompleted->setScaleY(1.0f);
        levelCompleted->ResetParticle();
    }
}

void ActivityFrame::scheduleCompletion(std::function<void()> operation, float delay) {
    const char* key = profile_->completionOperation ? profile_->completionOperation : "completion";
    scheduleOnce([operation = std::move(operation)](float) { operation(); }, key, delay);
}

void ActivityFrame::OpenSettingPanel() {
    if (settingPanel) {
        settingPanel->OpenSettingPanel();
        return;
    }
    for (eng::Node* n = getParent(); n; n = n->getParent()) {
        if (auto* below = dynamic_cast<ActivityFrame*>(n)) {
            below->OpenSettingPanel();
            return;
        }
    }
}

// ---- leaving ------------------------------------------------------------------------------

namespace {

void stopActivityWork(eng::Node* node, bool isRoot) {
    if (auto* frame = dynamic_cast<ActivityFrame*>(node)) {
        frame->stopPendingWork();
    } else if (isRoot) {
        node->unscheduleAllSelectors();
        node->stopAllActions();
    }
    for (eng::Node* child : node->getChildren()) stopActivityWork(child, false);
}

}  // namespace

void ActivityFrame::stopPendingWork() {
    unscheduleAllSelectors();
    stopAllActions();
}

void ActivityFrame::LeaveForHouse(eng::Node* activityLayer) {
    if (!activityLayer) return;
    stopActivityWork(activityLayer, true);
    if (auto* layer = dynamic_cast<eng::Layer*>(activityLayer)) layer->setKeypadEnabled(false);
    eng::AudioEngine::getInstance()->stopAllEffects();
    fadeToHouseHub();
}

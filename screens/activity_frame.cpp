/*
 * Turns the activity's row in the table into nodes, schedules and actions on the layer, and later
 * tears them down. The set-up methods fill hintHand, settingPanel and levelCompleted; a part the
 * row rules out stays null, and the later methods test for that before using it. Play then ends
 * through CompleteActivity, which reveals what finishFrame hid, or through LeaveForHouse, which
 * cancels whatever still waits. A stage has no panel, so it reaches the one beneath by climbing
 * its parents.
 */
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

bool ActivityFrame::initFrame() {
    if (!Layer::init()) return false;
    setName(profile_->className);
    if (profile_->screenName) GoogleAnalytics::sendScreen(profile_->screenName);
    setTouchEnabled(true);
    return true;
}

// Repeats the conditions of startFrame and finishFrame without needing a layer, so it has to
// change with them. OutDoor gives the hand and the panel's pictures, OutDoorChain the hand and the
// popup's.
std::vector<std::string> ActivityFrame::framePictures(ActivityId activity) {
    const ActivityProfile& profile = activityProfile(activity);
    std::vector<std::string> names = {profile.handImage};
    auto add = [&names](const std::vector<std::string>& more) { names.insert(names.end(), more.begin(), more.end()); };
    if (!profile.isStage) add(SettingPanel::firstPictures());
    if (profile.hasPopup) add(LevelCompleted::firstPictures());
    return names;
}

void ActivityFrame::startFrame() {
    if (!profile_->isStage) {
        schedule(schedule_selector(ActivityFrame::ScaleMyView));
        // The layer does not listen to the back key until this fires. The wait is an ordinary
        // schedule, so stopPendingWork cancels it too.
        scheduleOnce(schedule_selector(ActivityFrame::EnabledKeyBack), kBackKeyDelay);
        ScaleMyView_Init();
    }
    // A stage gets a hand as well. Hints asked for before this point do nothing, because they
    // return while hintHand is null.
    CreateInication();
}

// Both voices count their delay from this call, not from each other: in the Bathroom row one
// starts at 1.0 s and the other at 4.3 s.
void ActivityFrame::finishFrame() {
    for (const IntroVoice& voice : profile_->intro) {
        switch (voice.kind) {
            case IntroVoice::Kind::None:
                break;
            case IntroVoice::Kind::SoundStep:
                // This voice waits as an action and the EntryVocal kind as a schedule, which is
                // why stopPendingWork has to clear both.
                runAction(eng::Sequence::create(
                    {eng::DelayTime::create(voice.delay), SoundAction::create(voice.file, voice.length)}));
                break;
            case IntroVoice::Kind::EntryVocal:
                scheduleOnce(schedule_selector(ActivityFrame::EntryVocal), voice.delay);
                break;
        }
    }
    if (!profile_->isStage) {
        settingPanel = SettingPanel::create(*this);
        // At 100000 against the popup's 1000, the panel stays above the popup that
        // CompleteActivity shows.
        if (settingPanel) addChild(settingPanel, kPanelZOrder, kPanelTag);
    }
    if (profile_->hasPopup) {
        levelCompleted = LevelCompleted::create();
        if (levelCompleted) {
            levelCompleted->setName("levelCompleted");
            addChild(levelCompleted, kPopupZOrder, profile_->popupTag);
            // Zero height hides the finished popup until CompleteActivity sets the scale back to
            // 1.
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
    // Far off the screen, so the hand is not seen before a hint places it.
    hintHand->setPosition(10000, 10000);
    hintHand->setScale(designFactorX(), designFactorY());
    addChild(hintHand, kHintZOrder);
    if (profile_->handRotation != 0) hintHand->setRotation(profile_->handRotation);
}

void ActivityFrame::ShowIndication(const Vec2& start, const Vec2& via, const Vec2& end, float delay) {
    if (!hintHand) return;
    // Rows without the flag leave the hand's running actions alone here; the two-point form below
    // stops them in every case. The scale is reset because a pulse stopped midway leaves the hand
    // at whatever size it had reached.
    if (profile_->pathHintResetsHand) {
        hintHand->stopAllActions();
        hintHand->setScale(designFactorX(), designFactorY());
    }
    // Time follows distance, so the speed is constant: a leg of 200 units takes 1 s. The hand ends
    // each lap hidden, so `delay` is also the pause between laps.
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
    // A path hint may have been stopped during its hidden pause, so the hand has to be shown
    // again.
    hintHand->setVisible(true);
    hintHand->setPosition(point);
    // Still and None both stop here, with the hand resting motionless.
    if (profile_->tappedHint != TappedHint::Pulsing) return;
    const float fx = designFactorX(), fy = designFactorY();
    // The targets are absolute scales, so they carry the design factors: with fx at 2 the width
    // swings between 1.8 and 2.2, one beat every 0.3 s.
    hintHand->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.15f, 0.9f * fx, 0.9f * fy),
        eng::ScaleTo::create(0.15f, 1.1f * fx, 1.1f * fy),
    })));
}

void ActivityFrame::HideIndication() {
    if (!hintHand) return;
    // Stopped before hiding, since the Show step of a repeating hint would bring the hand back.
    hintHand->stopAllActions();
    hintHand->setVisible(false);
}

// ---- sounds, back key ---------------------------------------------------------------------

void ActivityFrame::TapSound() {
    // The activities without a tap sound never call it; an empty name would only cost an
    // assertion line for a file nobody asked for.
    if (*profile_->tapSound) eng::AudioEngine::getInstance()->playEffect(profile_->tapSound);
}

// The scheduler hands over only the elapsed time, so the file is looked up in the row again. Every
// entry of this kind plays at once; no row in the table has more than one.
void ActivityFrame::EntryVocal(float) {
    for (const IntroVoice& voice : profile_->intro) {
        if (voice.kind == IntroVoice::Kind::EntryVocal) eng::AudioEngine::getInstance()->playEffect(voice.file);
    }
}

void ActivityFrame::EnabledKeyBack(float) { setKeypadEnabled(true); }

void ActivityFrame::onKeyBackClicked() {
    if (settingPanel && !settingPanel->isEnabledKeybackClicked()) return;
    LeaveForHouse();
}

// ---- completion ---------------------------------------------------------------------------

void ActivityFrame::CompleteActivity() {
    // Null for an activity that completes in its stage: OutDoor writes nothing here, and
    // OutDoorChain writes the key.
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

// The operation is kept until the delay has passed, so whatever it captures must live as long as
// the layer. Without a name in the row the schedule runs under "completion".
void ActivityFrame::scheduleCompletion(std::function<void()> operation, float delay) {
    const char* key = profile_->completionOperation ? profile_->completionOperation : "completion";
    scheduleOnce([operation = std::move(operation)](float) { operation(); }, key, delay);
}

void ActivityFrame::OpenSettingPanel() {
    if (settingPanel) {
        settingPanel->OpenSettingPanel();
        return;
    }
    // Climbs to the nearest frame above and asks it in turn, so stages may be stacked. With no
    // frame above, nothing opens.
    for (eng::Node* n = getParent(); n; n = n->getParent()) {
        if (auto* below = dynamic_cast<ActivityFrame*>(n)) {
            below->OpenSettingPanel();
            return;
        }
    }
}

// ---- leaving ------------------------------------------------------------------------------

namespace {

// A stage on the activity stops its pending work with it.
void stopStageWork(eng::Node* node) {
    // Walks the whole subtree, so a stage is found at any depth. Nodes that are not frames keep
    // their own actions.
    for (eng::Node* child : node->getChildren()) {
        if (auto* frame = dynamic_cast<ActivityFrame*>(child)) frame->stopPendingWork();
        stopStageWork(child);
    }
}

}  // namespace

void ActivityFrame::stopPendingWork() {
    unscheduleAllSelectors();
    stopAllActions();
}

// The order matters. Cancelling comes before the effects stop, so no waiting voice can start a new
// one afterwards. It also comes before the key goes off: when the panel's button leaves at 2 s,
// EnabledKeyBack would otherwise switch the key on again at 3 s.
void ActivityFrame::LeaveForHouse() {
    stopPendingWork();
    stopStageWork(this);
    setKeypadEnabled(false);
    eng::AudioEngine::getInstance()->stopAllEffects();
    fadeToHouseHub();
}

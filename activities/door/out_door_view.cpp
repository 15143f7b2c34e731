/*
 * Plays a doorbell scene in rounds: a hand rings, then the child opens the door or keeps it
 * closed. switchEffect starts a round, raises visitorCount and after kChoiceDelay swaps ringLayer
 * for choiceLayer. Opening at count 1 shows the stranger until the door is tapped and CloseDoor
 * starts the next round; opening at a later count greets the friend and leads to the chain view.
 * The touch handler reads the state from the two layers: choice shown means choose, ring shown
 * means wait, both hidden means that the stranger is at the door.
 */
#include "activities/door/out_door_view.h"

#include "activities/door/out_door_view_chain.h"
#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/touch.h"
#include "engine/scene/layer.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "screens/navigation.h"
#include "skeleton/skeleton_animation.h"

using eng::Vec2;

namespace {

constexpr int kTrack = 1;
constexpr Vec2 kScreenCentre{512, 384};
constexpr Vec2 kPandaPosition{818.583923f, 168.288788f};
constexpr Vec2 kPandaInDoor{718.654846f, 176.314117f};
constexpr Vec2 kStrangerHandPosition{752.597839f, 478.763763f};
constexpr Vec2 kBellPosition{77.659279f, 601.575684f};
// Shares its y with kHandAtBell, so the hand slides in level, from x -300.6 to 36.6 in design
// units.
constexpr Vec2 kHandOut{-300.640911f, 528.699158f};
constexpr Vec2 kHandAtBell{36.640911f, 528.699158f};
constexpr Vec2 kNewHandPosition{-300, 601.575684f};

struct Voice {
    const char* file;
    // In seconds. While a voice runs on the view it counts as a running action, which is how the
    // other voices find out that they have to keep quiet.
    float length;
};
constexpr Voice kDoorBell{"Door bell.mp3", 1.98f};
constexpr Voice kStrangerVoice{"HEY I AM LIDIYA.mp3", 2.63f};
constexpr Voice kFriendVoice{"HEY I AM POM POM.mp3", 2.55f};
constexpr Voice kCarefulVoice{"BECAREFUL WHILE OPENING THE DOOR.mp3", 2.97f};

// The room, back to front, each with the design scale at z-order 0 (the panda and the
// stranger's paw, which differ, are added between them in init).
struct RoomSprite {
    const char* file;
    const char* name;
    Vec2 position;
    // Null for a picture that no member refers to. The loop over kOverVisitors tests for that; the
    // one over kBehindVisitors does not, so its rows must name a field.
    eng::Sprite* OutDoorView::*field;
};
const RoomSprite kBehindVisitors[] = {
    {"OD_bg_ipad.png", "background", kScreenCentre, &OutDoorView::background},
    {"OD_door_bg.png", "doorBackground", OutDoorView::kDoorPosition, &OutDoorView::doorBackground},
    {"OD_door_close.png", "door", OutDoorView::kDoorPosition, &OutDoorView::door},
};
const RoomSprite kOverVisitors[] = {
    {"BG_TOP.png", "BG_TOP", kScreenCentre, nullptr},
    {"OD_frame.png", "doorFrame", OutDoorView::kDoorPosition, &OutDoorView::doorFrame},
    {"chain.png", "chainSprite", {708.661194f, 402.887909f}, &OutDoorView::chainSprite},
};

// The choice buttons pulse between full and 0.9 size, half a second each way.
eng::Action* pulse(float sx, float sy) {
    // The scales are absolute targets, not factors on the current size, so BTN_SCALE_X has to
    // appear in both and match the scale set in init; otherwise a button would settle at another
    // size after the first beat.
    return eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.5f, sx * 0.9f * BTN_SCALE_X, sy * 0.9f),
        eng::ScaleTo::create(0.5f, sx * BTN_SCALE_X, sy),
    }));
}

}  // namespace

OutDoorView::OutDoorView() : ActivityFrame(ActivityId::OutDoor) {}

eng::Scene* OutDoorView::scene() { return sceneWith(create()); }

OutDoorView* OutDoorView::create() { return eng::createAndInit<OutDoorView>(); }

eng::Sprite* OutDoorView::addSprite(eng::Node* parent, const char* file, const char* name, Vec2 position) {
    const float sx = designFactorX(), sy = designFactorY();
    eng::Sprite* s = eng::Sprite::create(file);
    s->setName(name);
    s->setScale(sx, sy);
    s->setPosition(position.x * sx, position.y * sy);
    parent->addChild(s, 0);
    return s;
}

bool OutDoorView::init() {
    if (!initFrame()) return false;
    const float sx = designFactorX(), sy = designFactorY();

    for (const RoomSprite& r : kBehindVisitors) this->*r.field = addSprite(this, r.file, r.name, r.position);

    panda = SkeletonDataCache::createWithFile("panda_Female_front.json", "panda_Female_front.atlas", 1.0f);
    panda->setName("panda");
    panda->setPosition(kPandaPosition.x * sx, kPandaPosition.y * sy);
    // The negative x factor mirrors the panda.
    panda->setScale(-sx * BTN_SCALE_X * 0.25f, sy * 0.25f);
    addChild(panda, 0);
    panda->setAnimation(kTrack, "Right", true);

    strangerHand = addSprite(this, "tiger_hand_1.png", "strangerHand", kStrangerHandPosition);
    // Width 0 hides the paw. With the anchor on its right edge, widening it to sx in openTheDoor
    // makes it reach out to the left from that edge.
    strangerHand->setScale(0, sy);
    strangerHand->setAnchorPoint(Vec2(1, 0.5f));

    // Added after the panda and the paw at the same z-order, so these pictures cover both.
    for (const RoomSprite& r : kOverVisitors) {
        eng::Sprite* s = addSprite(this, r.file, r.name, r.position);
        if (r.field) this->*r.field = s;
    }

    ringLayer = eng::Layer::create();
    ringLayer->setName("ringLayer");
    ringLayer->setVisible(false);
    addChild(ringLayer, kRingLayerZOrder);
    ringHintBg = addSprite(ringLayer, "OD_door_hint_Bg.png", "ringHintBg", {129.540222f, 534.697937f});
    bellSwitch = addSprite(ringLayer, "OD_switches_off.png", "bellSwitch", kBellPosition);
    // Serves the first ring. GenerateNewHand removes it and puts another sprite in the same
    // member, so code should go through ringHand and not keep a pointer of its own.
    ringHand = addSprite(ringLayer, "tiger_hand_1.png", "ringHand", kBellPosition);
    ringHand->setScale(-sx, sy);

    choiceLayer = eng::Layer::create();
    choiceLayer->setName("choiceLayer");
    choiceLayer->setVisible(false);
    addChild(choiceLayer, kChoiceLayerZOrder);
    openButton = addSprite(choiceLayer, "OD_door_open_hint.png", "openButton", {188.392654f, 566.637085f});
    closeButton = addSprite(choiceLayer, "OD_door_close_hint.png", "closeButton", {196.499054f, 330.011414f});
    for (eng::Sprite* button : {openButton, closeButton}) {
        button->setScale(sx * BTN_SCALE_X, sy);
        button->runAction(pulse(sx, sy));
    }

    startFrame();
    // Touches stay off until the first switchEffect. Both layers are hidden until then, which
    // onTouchesBegan would take for the stranger standing at the door.
    TouchOff();
    scheduleOnce(schedule_selector(OutDoorView::switchEffect), kFirstRingDelay);
    finishFrame();
    // Asked for at the start of the scene, well ahead of OpenChainView, which builds the view that
    // uses these pictures.
    chainPictures_ = eng::TextureCache::getInstance()->prefetchAll(OutDoorViewChain::firstPictures());
    return true;
}

// ---- a visitor rings ----------------------------------------------------------------------

void OutDoorView::switchEffect(float) {
    TouchOn();
    ringLayer->setVisible(true);
    choiceLayer->setVisible(false);
    // changeTexture left the switch on in the round before.
    bellSwitch->setTexture("OD_switches_off.png");

    const float sx = designFactorX(), sy = designFactorY();
    const Vec2 out(kHandOut.x * sx, kHandOut.y * sy), atBell(kHandAtBell.x * sx, kHandAtBell.y * sy);
    ringHand->setPosition(out);
    // The sound is a step of the sequence, so the hand rests at the bell for its 1.98 s before it
    // leaves.
    ringHand->runAction(eng::Sequence::create({
        eng::MoveTo::create(kHandInTime, atBell),
        SoundAction::create(kDoorBell.file, kDoorBell.length),
        eng::MoveTo::create(kHandInTime, out),
    }));
    // The same time as the hand's way in, so the switch changes as the hand arrives.
    scheduleOnce(schedule_selector(OutDoorView::changeTexture), kHandInTime);

    choiceLayer->runAction(eng::Sequence::create({eng::DelayTime::create(kChoiceDelay), eng::Show::create()}));
    ringLayer->runAction(eng::Sequence::create({eng::DelayTime::create(kChoiceDelay), eng::Hide::create()}));
    // Counts rings, not opened doors: keeping the door closed on the stranger also leads to 2, and
    // from 2 on the visitor is the friend, however often the door stays closed.
    ++visitorCount;
    scheduleOnce(schedule_selector(OutDoorView::GenerateNewHand), kChoiceDelay);
}

void OutDoorView::changeTexture(float) { bellSwitch->setTexture("OD_switches_on.png"); }

void OutDoorView::GenerateNewHand(float) {
    // The new hand has no actions, and onTouchesBegan takes a choice only while ringHand is idle.
    // The first swap also turns the stranger's paw into the friend's hand for the next ring.
    ringHand->removeFromParent();
    ringHand = addSprite(ringLayer, "panda_hand_1.png", "ringHand", kNewHandPosition);
    // The careful word belongs to the first choice only, and never over another voice.
    if (getNumberOfRunningActions() == 0 && visitorCount == 1) {
        runAction(SoundAction::create(kCarefulVoice.file, kCarefulVoice.length));
    }
}

// ---- touches ------------------------------------------------------------------------------

bool OutDoorView::hits(eng::Node* node, Vec2 p) const {
    eng::Node* parent = node->getParent();
    // p is in this view's coordinates, while getBoundingBox uses those of the parent. The door's
    // parent is the view, so p fits as it is; for the buttons it goes through world space into
    // choiceLayer.
    const Vec2 local = parent == this ? p : parent->convertToNodeSpace(convertToWorldSpace(p));
    return node->getBoundingBox().containsPoint(local);
}

void OutDoorView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());

    if (choiceLayer->isVisible() && ringHand->getNumberOfRunningActions() == 0) {
        if (hits(openButton, touchLocation)) {
            openTheDoor();
        } else if (hits(closeButton, touchLocation)) {
            TapSound();
            switchEffect();
        }
        // Returns after a miss too, so a tap on the door does nothing while a choice is open.
        return;
    }
    // The stranger stands in the open door until the door itself is tapped.
    if (!choiceLayer->isVisible() && !ringLayer->isVisible() && hits(door, touchLocation)) {
        TapSound();
        HideIndication();
        strangerHand->runAction(eng::ScaleTo::create(0.5f, 0, designFactorY()));
        // Without this a second tap during the delay could schedule the closing again.
        TouchOff();
        scheduleOnce(schedule_selector(OutDoorView::CloseDoor), kCloseDoorDelay);
    }
}

void OutDoorView::openTheDoor() {
    const float sx = designFactorX(), sy = designFactorY();
    door->setTexture("OD_door_open.png");
    TapSound();
    eng::AudioEngine::getInstance()->playEffect("Door open.mp3");

    if (visitorCount == 1) {
        strangerHand->runAction(eng::ScaleTo::create(0.5f, sx, sy));
        // Runs beside the widening above, since changing pictures leaves the scale alone; each
        // picture shows for 0.3 s.
        strangerHand->runAction(eng::RepeatForever::create(
            eng::Animate::create(eng::Animation::create({"tiger_hand_1.png", "tiger_hand_2.png"}, 0.3f))));
        // With both layers hidden, onTouchesBegan accepts a tap on the door.
        ringLayer->setVisible(false);
        choiceLayer->setVisible(false);
        if (getNumberOfRunningActions() == 0) runAction(SoundAction::create(kStrangerVoice.file, kStrangerVoice.length));
        ShowTappedHint(Vec2(kDoorHint.x * sx, kDoorHint.y * sy));
        return;
    }

    panda->runAction(eng::MoveTo::create(0.3f, Vec2(kPandaInDoor.x * sx, kPandaInDoor.y * sy)));
    // Clearing the tracks leaves the skeleton in its last pose, hence the reset that follows. On
    // the emptied track the added loop has nothing to wait for and starts right away.
    panda->clearTracks();
    panda->setToSetupPose();
    panda->addAnimation(kTrack, "Right", true, 0);
    TouchOff();
    scheduleOnce(schedule_selector(OutDoorView::OpenChainView), kOpenChainDelay);
    // The friend's greeting cuts in over whatever was still being said.
    stopAllActions();
    // Must come after stopAllActions, which would end it too.
    runAction(SoundAction::create(kFriendVoice.file, kFriendVoice.length));
}

// Moves and lifts just record the point; the reactions in this view start when a finger goes down.
void OutDoorView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touches.empty()) touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

void OutDoorView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touches.empty()) touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

void OutDoorView::CloseDoor(float) {
    eng::AudioEngine::getInstance()->playEffect("Door close.mp3");
    door->setTexture("OD_door_close.png");
    ringLayer->setVisible(true);
    // After the stranger this raises the count to 2, so the next door opened is the friend's.
    switchEffect();
    TouchOn();
}

// ---- the chain ----------------------------------------------------------------------------

void OutDoorView::OpenChainView(float) {
    choiceLayer->setVisible(false);
    ringLayer->setVisible(false);
    if (OutDoorViewChain* chain = OutDoorViewChain::create()) addChild(chain, kChainZOrder);
}

void OutDoorView::stopPendingWork() {
    ActivityFrame::stopPendingWork();
    // These nodes carry the round's timed steps: the hand's way with the bell sound, and the
    // delayed swap of the two layers. They are null if init stopped early.
    for (eng::Node* n : {static_cast<eng::Node*>(ringHand), static_cast<eng::Node*>(ringLayer),
                         static_cast<eng::Node*>(choiceLayer)}) {
        if (n) n->stopAllActions();
    }
}

/*
 * Runs a small state machine on the layer: expectRight names the awaited button, and stepCount (1
 * to 8) picks the row of kSteps in use. onTouchesBegan sends a hit to pressLeft or pressRight,
 * which either answer a wrong press and leave that state alone, or start the panda's move,
 * animation and sounds and flip expectRight. Only setcharacterPositionLEFT raises stepCount, so
 * calls placed before and after it read different steps. The eighth left press runs
 * StairBlinkEffect, which queues the finale on the layer and its sprites and has
 * CallLevelCompleted called at the end.
 */
#include "activities/stairs/stair_view.h"

#include <string>

#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "screens/level_completed.h"
#include "screens/navigation.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

using eng::Vec2;

namespace {

// The panda's animations are set, queued and looked up on this one track. IdleExpression judges
// the queue by it, so an animation put on another track would go unnoticed there.
constexpr int kTrack = 1;
constexpr float kIdleRepeat = 4.0f;  // RightIdleExpression's interval

// The way down, one row a step.
constexpr StairView::StepRow kSteps[StairView::kStairCount] = {
    // right press: y, s   left press: y, s   colour  highlight
    {336.98291f, 0.3f, 321.986053f, 0.3f, 2, 2},
    {300.098785f, 0.5f, 287.047485f, 0.5f, 3, 3},
    {264.106384f, 0.5f, 251.136169f, 0.5f, 4, 4},
    {228.195053f, 0.5f, 212.225464f, 0.5f, 2, 5},
    {189.284363f, 0.5f, 175.260284f, 0.5f, 3, 6},
    {149.319824f, 0.5f, 139.348953f, 0.5f, 1, 7},
    {115.354019f, 0.5f, 101.411018f, 0.5f, 2, 8},
    {76.443321f, 0.5f, 64.445854f, 0.5f, 0, 0},
};

// Where each highlight marks its stair (highlight 1 is the top stair).
constexpr Vec2 kHighlightPositions[StairView::kStairCount] = {
    {505.028503f, 361.950592f}, {511.027222f, 323.013947f}, {511.027222f, 283.047485f},
    {511.027222f, 244.164658f}, {514.107666f, 210.198853f}, {512.0f, 175.260284f},
    {510.054474f, 138.37619f},  {507.136169f, 95.412285f},
};
// All highlights are first laid where the banister is, then moved to their stairs.
constexpr Vec2 kHighlightStart{512.972778f, 463.766937f};

// Indexed from 0 at the top stair and used by the finale. Entry n equals the colour in row n of
// kSteps, because the left press of step n sends its text over the stair below: step 3 has colour
// 4, and so has entry 3, the fourth stair. Change both together.
constexpr int kStairColours[StairView::kStairCount] = {1, 2, 3, 4, 2, 3, 1, 2};

// The panda's idle life between steps.
constexpr const char* kIdleList[] = {"Idle", "Down", "Idle_EB", "Right", "Idle", "Idle", "Up", "Idle", "Idle_EB"};

// `length` is handed to SoundAction with the file name. While such an action runs on the layer,
// the getNumberOfRunningActions checks in pressLeft and pressRight hold back another voice.
struct Voice {
    const char* file;
    float length;
};
constexpr Voice kChooseTheRight{"A AW CHOOSE THE RIGHT 1 .mp3", 2.71f};
constexpr Voice kIncorrect{"NO THAT'S INCORRECT .mp3", 2.14f};
constexpr Voice kWonderful{"THAT WAS WONDERFUL .mp3", 1.8f};
constexpr float kStepSoundLength = 1.0f;    // "Stair_%d.mp3" of a left press
constexpr float kFinaleSoundLength = 0.5f;  // the same sounds in the finale

// The finale lights stair after stair this far apart; each sprite of a stair this far apart.
constexpr float kStairTime = 0.2f;
constexpr float kSpriteTime = 0.2f;

// Counts from 1, so callers that hold a stair index pass i + 1.
std::string stepSound(int n) { return "Stair_" + std::to_string(n) + ".mp3"; }

// The two low bits of the draw pick one of four variants, numbered from 1: a draw of 6 gives 6 & 3
// = 2, so the name ends in _3.
std::string soundTextPicture(int colour, uint32_t variantDraw) {
    return "Sound_Text_" + std::to_string(colour) + "_" + std::to_string((variantDraw & 3u) + 1) + ".png";
}

}  // namespace

StairView::StairView() : ActivityFrame(ActivityId::Stair) {}

eng::Scene* StairView::scene() { return sceneWith(create()); }

StairView* StairView::create() { return eng::createAndInit<StairView>(); }

const StairView::StepRow* StairView::stepRow(int n) {
    // Steps count from 1 and the table from 0. Callers must test for null, since stepCount is 0
    // early in init and becomes 9 after the last step.
    if (n < 1 || n > kStairCount) return nullptr;
    return &kSteps[n - 1];
}

Vec2 StairView::highlightPosition(int highlight) {
    if (highlight < 1 || highlight > kStairCount) return {};
    return kHighlightPositions[highlight - 1];
}

int StairView::getIndexColor(int i) {
    // Takes an index from 0, unlike stepRow and highlightPosition, which count from 1. An index
    // outside the stairs falls back to colour 1, so a picture name can still be built.
    if (i < 0 || i >= kStairCount) return 1;
    return kStairColours[i];
}

// Takes `position` in design units and scales both place and size to the layer. The sprite becomes
// a child of the layer, so the pointer kept in a field does not own it.
eng::Sprite* StairView::addSprite(const char* file, const char* name, Vec2 position, int z) {
    const float sx = designFactorX(), sy = designFactorY();
    eng::Sprite* s = eng::Sprite::create(file);
    s->setName(name);
    s->setScale(sx, sy);
    s->setPosition(position.x * sx, position.y * sy);
    addChild(s, z);
    return s;
}

// ---- set-up -------------------------------------------------------------------------------

bool StairView::init() {
    if (!initFrame()) return false;
    stepCount = 0;
    const float sx = designFactorX(), sy = designFactorY();

    background = addSprite("Stair_Bg_Ipad.png", "background", {512, 384}, 0);
    door = addSprite("Stair_door.png", "door", {501.948059f, 461.821411f}, 0);
    stairs = addSprite("Stair_Stairs.png", "stairs", {512.972778f, 231.194427f}, 0);
    for (int n = kStairCount; n >= 1; --n) {
        const std::string file = "StairView_" + std::to_string(n) + ".png";
        const std::string name = "stairHighlights[" + std::to_string(n - 1) + "]";
        eng::Sprite*& h = stairHighlights[static_cast<size_t>(n - 1)];
        h = addSprite(file.c_str(), name.c_str(), kHighlightStart, 0);
        h->setVisible(false);
    }
    for (int n = 1; n <= kStairCount; ++n) {
        const Vec2 p = highlightPosition(n);
        stairHighlights[static_cast<size_t>(n - 1)]->setPosition(p.x * sx, p.y * sy);
    }
    wood = addSprite("Stair_wood.png", "wood", {512.972778f, 463.766937f}, 3);
    leftButton = addSprite("Stair_left.png", "leftButton", kLeftButtonPosition, 2);
    rightButton = addSprite("Stair_right.png", "rightButton", kRightButtonPosition, 2);

    panda = SkeletonDataCache::createWithFile("Panda_Front.json", "Panda_Front.atlas", 1.0f);
    panda->setName("panda");
    panda->setScale(sx * BTN_SCALE_X * 0.33f, sy * 0.33f);
    panda->setPosition(549.937927f * sx, 362.92337f * sy);
    addChild(panda, 10);
    const skel::SkeletonData* data = panda->getSkeletonData();
    // The test keeps front() off an empty list. The first animation is not looped: once it plays
    // with nothing queued behind it, IdleExpression appends its list.
    if (data && !data->animations.empty()) {
        panda->setAnimation(kTrack, data->animations.front()->getName(), false);
    } else {
        eng::log("StairView: Panda_Front.json has no animation to start with");
    }

    stairHighlights[0]->setVisible(true);

    schedule(schedule_selector(StairView::IdleExpression));
    startFrame();
    // Runs while stepCount is still 0 and pulseLeftNext false, so the right button pulses first,
    // in line with the expectRight set below.
    ActionButton();

    expectRight = true;
    stepCount = 1;
    ShowTappedHint(Vec2(kRightHintPoint.x * sx, kRightHintPoint.y * sy));
    finishFrame();
    return true;
}

// ---- touches ------------------------------------------------------------------------------

void StairView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    // A popup with any height counts as open and blocks the buttons under it. touchLocation has
    // been updated by then all the same.
    if (levelCompleted && levelCompleted->getScaleY() != 0) return;

    if (leftButton->getBoundingBox().containsPoint(touchLocation)) {
        if (takesPress(leftButton)) pressLeft();
    } else if (rightButton->getBoundingBox().containsPoint(touchLocation)) {
        if (takesPress(rightButton)) pressRight();
    }
}

void StairView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touches.empty()) touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

void StairView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touches.empty()) touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

// Two quick wrong presses still show their feedback; a third one while both run is too many.
bool StairView::takesPress(eng::Sprite* button) const { return button->getNumberOfRunningActions() <= 1; }

// Shrinks the button for 0.3 s, restores it in 0.2 s and then idles for 1 s. The idle second keeps
// the action counted by takesPress, so each press weighs on the button for 1.5 s. After a correct
// press ActionButton stops this sequence, so it plays out only on wrong ones.
void StairView::pressFeedback(eng::Sprite* button) {
    const float sx = designFactorX(), sy = designFactorY() * BTN_SCALE_Y;
    button->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.3f, sx * 0.8f, sy * 0.8f),
        eng::ScaleTo::create(0.2f, sx, sy),
        eng::DelayTime::create(1.0f),
    }));
}

// While the right button is awaited this only scolds: stepCount and expectRight stay as they are.
// Otherwise it completes the step. setcharacterPositionLEFT has to come before ActionButton, which
// decides by the raised stepCount whether a button still pulses.
void StairView::pressLeft() {
    pressFeedback(leftButton);
    if (expectRight) {
        TapSound();
        // The voice waits its turn: if a sound action is still running on the layer, only the tap
        // sound and the sad face answer the press.
        if (getNumberOfRunningActions() == 0) {
            runAction(SoundAction::create(kChooseTheRight.file, kChooseTheRight.length));
        }
        inValidRightExpression();
        return;
    }
    rightButton->setTexture("Stair_right.png");
    leftButton->setTexture("Stair_left_glow.png");
    TouchOff();
    // The last step starts the finale, which keeps touch off for good.
    if (stepCount < kStairCount) scheduleOnce(schedule_selector(StairView::TouchOnAfterPause), kTouchPause);
    TapSound();
    LeftStepExpression();
    setcharacterPositionLEFT();
    ActionButton();
    expectRight = true;
    HideIndication();
}

// The first half of a step. stepCount stays unchanged here, so the left press that follows reads
// the same row of kSteps for its own height and duration.
void StairView::pressRight() {
    pressFeedback(rightButton);
    if (!expectRight) {
        TapSound();
        if (getNumberOfRunningActions() == 0) runAction(SoundAction::create(kIncorrect.file, kIncorrect.length));
        InValidLeftExpression();
        return;
    }
    TouchOff();
    scheduleOnce(schedule_selector(StairView::TouchOnAfterPause), kTouchPause);
    TapSound();
    ActionButton();
    RightStepExpression();
    setcharacterPositionRIGHT();
    HideIndication();
    expectRight = false;
    // Only the first correct right press moves the tap hint over to the left button. Nothing in
    // the step code sets hintMoved back, so later steps show no hint.
    if (!hintMoved) {
        ShowTappedHint(Vec2(kLeftHintPoint.x * designFactorX(), kLeftHintPoint.y * designFactorY()));
        hintMoved = true;
    }
    leftButton->setTexture("Stair_left.png");
    rightButton->setTexture("Stair_right_glow.png");
}

// ---- steps --------------------------------------------------------------------------------

void StairView::setcharacterPositionRIGHT() {
    const StepRow* row = stepRow(stepCount);
    if (!row) return;
    // Only y changes; x is taken from where the panda is now. In design units step 1 goes from
    // 362.9 to 337.0 on the right press and to 322.0 on the left one, and step 2 carries on to
    // 300.1.
    panda->runAction(eng::MoveTo::create(row->rightDuration, Vec2(panda->getPositionX(), row->rightY * designFactorY())));
}

void StairView::setcharacterPositionLEFT() {
    runAction(SoundAction::create(stepSound(stepCount), kStepSoundLength));
    if (const StepRow* row = stepRow(stepCount)) {
        panda->runAction(eng::MoveTo::create(row->leftDuration, Vec2(panda->getPositionX(), row->leftY * designFactorY())));
        if (row->highlightAfter > 0) {
            CreateSoundParticle(row->particleColour);
            // stepCount still names the step being finished, so its own highlight goes out as the
            // next one comes on, both after 0.3 s. At step 3 index 2 is hidden and index 3 shown,
            // since highlightAfter is 4.
            eng::Sprite* from = stairHighlights[static_cast<size_t>(stepCount - 1)];
            eng::Sprite* to = stairHighlights[static_cast<size_t>(row->highlightAfter - 1)];
            from->runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), eng::Hide::create()}));
            to->runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), eng::Show::create()}));
        } else {
            leftButton->stopAllActions();
            rightButton->stopAllActions();
            StairBlinkEffect();
            TouchOff();
        }
    }
    // Must stay last: the sound, the row, the highlights and CreateSoundParticle above all need
    // the number of the step just finished.
    ++stepCount;
}

// ---- button pulse -------------------------------------------------------------------------

void StairView::ActionButton() {
    // Both buttons are stopped and put back to their base scale first, because a stopped pulse or
    // press feedback can leave a button at any size in between.
    const float sx = designFactorX(), sy = designFactorY() * BTN_SCALE_Y;
    for (eng::Sprite* b : {leftButton, rightButton}) {
        b->stopAllActions();
        b->setScale(sx, sy);
    }
    // No button pulses from step 8 on. The left press of step 7 has already raised stepCount to 8
    // when it gets here.
    if (stepCount > 7) return;
    eng::Sprite* pulsing = pulseLeftNext ? leftButton : rightButton;
    pulsing->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(0.5f, sx * 1.1f, sy * 1.1f),
        eng::ScaleTo::create(0.5f, sx, sy),
    })));
    // Flips on each pulse started. As every correct press calls this method once, the pulse keeps
    // to the awaited button.
    pulseLeftNext = !pulseLeftNext;
}

// ---- sound-text particles -----------------------------------------------------------------

eng::Sprite* StairView::flyingSoundText(int colour, float y, int z, float delay, double dxSpan) {
    const float sx = designFactorX(), sy = designFactorY();
    eng::Sprite* s = eng::Sprite::create(soundTextPicture(colour, eng::Random::next()));
    s->setName("soundText");
    s->setScale(sx, sy);
    // `y` is already in layer units, read from a highlight's position, and must not be scaled
    // again; only the 20 above it is in design units.
    s->setPosition(kSoundTextX * sx, y + 20 * sy);
    s->setVisible(false);
    addChild(s, z);
    // Dividing by 2 to the 32nd maps the draw to [0, 1). With a span of 200 a draw halfway up the
    // range gives 0.5 * 200 - 100 = 0, so the text rises straight up; with 130 it gives -35, a
    // drift to the left.
    const double dx = static_cast<double>(eng::Random::next()) / 4294967296.0 * dxSpan - 100;
    s->runAction(eng::Sequence::create({
        eng::DelayTime::create(delay),
        eng::Show::create(),
        eng::MoveBy::create(0.5f, Vec2(static_cast<float>(dx) * sx, 120 * sy)),
        eng::FadeOut::create(0.1f),
        eng::RemoveSelf::create(),
    }));
    return s;
}

void StairView::CreateSoundParticle(int colour) {
    // Over the stair the panda steps onto; the last stair has no further highlight.
    if (stepCount < 1 || stepCount >= kStairCount) return;
    // Called before stepCount is raised, so used as an index it already means the next stair: at
    // step 1 it picks index 1, highlight 2.
    const float y = stairHighlights[static_cast<size_t>(stepCount)]->getPositionY();
    for (int k = 0; k < 4; ++k) flyingSoundText(colour, y, 15, 0.4f + 0.2f * static_cast<float>(k), 130);
}

// ---- panda --------------------------------------------------------------------------------

void StairView::restartPanda(std::initializer_list<const char*> names) {
    // Without clearing, the new names would wait behind whatever is still queued, up to a whole
    // idle list. The setup pose keeps parts moved by the interrupted animation from carrying over.
    panda->clearTracks();
    panda->setToSetupPose();
    for (const char* n : names) panda->addAnimation(kTrack, n, false, 0);
}

void StairView::IdleExpression(float) {
    // Nothing playing at all (a skeleton without the first animation) needs the list too.
    const skel::TrackEntry* current = panda->getCurrent(kTrack);
    // A successor means the queue is still filled. The list is added only while the last entry
    // plays, so the queue neither runs dry nor grows at every call.
    if (current && current->getNext()) return;
    for (const char* n : kIdleList) panda->addAnimation(kTrack, n, false, 0);
}

void StairView::RightIdleExpression(float) {
    for (int i = 0; i < 3; ++i) panda->addAnimation(kTrack, "Stair_Down_Idle", false, 0);
    panda->addAnimation(kTrack, "Stair_Down_Idle_EB", false, 0);
}

// IdleExpression has to be unscheduled, or it would add standing idles while the panda is halfway
// between stairs. The direct call fills the time until the scheduled one first comes round, and it
// must follow restartPanda, which clears the queue.
void StairView::RightStepExpression() {
    restartPanda({"Stair_Down_1", "Stair_Down_Idle_EB"});
    unschedule(schedule_selector(StairView::IdleExpression));
    RightIdleExpression(0);
    schedule(schedule_selector(StairView::RightIdleExpression), kIdleRepeat);
}

void StairView::LeftStepExpression() {
    restartPanda({"Stair_Down_2", "Smile_EB"});
    schedule(schedule_selector(StairView::IdleExpression));
}

// Answers a right press while the left one is awaited, when the panda stands halfway down. She
// refuses and then loops the halfway idle.
void StairView::InValidLeftExpression() {
    restartPanda({"Stair_Down_No"});
    panda->addAnimation(kTrack, "Stair_Down_Idle_EB", true, 0);
}

// Answers a left press while the right one is awaited. Only the sad face is queued; IdleExpression
// then sees no successor and appends the idle list after it.
void StairView::inValidRightExpression() {
    restartPanda({"Sad_EB"});
    schedule(schedule_selector(StairView::IdleExpression));
}

// ---- finale -------------------------------------------------------------------------------

void StairView::StairBlinkEffect() {
    // Counts up by 0.2 s a stair: the stairs light at 0.2 to 1.6 s, and the value left after the
    // loop, 1.8 s, becomes the delay of the completion.
    float stairTime = kStairTime;
    std::vector<float> lightsAt;
    for (int i = 0; i < kStairCount; ++i) {
        stairHighlights[static_cast<size_t>(i)]->runAction(eng::Sequence::create(
            {eng::DelayTime::create(stairTime), eng::Show::create(), eng::Blink::create(0.2f, 1)}));
        lightsAt.push_back(stairTime);
        stairTime += kStairTime;
    }
    TouchOff();
    // A touch pause still pending would otherwise turn touch back on in the middle of the finale.
    unschedule(schedule_selector(StairView::TouchOnAfterPause));
    scheduleCompletion([this] { CallLevelCompleted(); }, stairTime);
    const float sx = designFactorX(), sy = designFactorY() * BTN_SCALE_Y;
    for (eng::Sprite* b : {leftButton, rightButton}) {
        b->stopAllActions();
        b->setScale(sx, sy);
    }
    // Drops what the layer still runs, such as the sound action of the last step. It has to
    // precede the voice and the timed steps below, which would be dropped with it.
    stopAllActions();
    runAction(SoundAction::create(kWonderful.file, kWonderful.length));
    // A stair's sound texts wait hidden until their time, one stair time after it lights at
    // the earliest; they are made when it lights, so that the press that starts the finale
    // does not build all thirty of them in one frame (same pictures, places and times). The
    // making and the stair sounds are steps of the layer, so leaving for the house stops them
    // with everything else the activity had pending.
    for (int i = 0; i < kStairCount; ++i) {
        runAction(eng::Sequence::create({eng::DelayTime::create(lightsAt[static_cast<size_t>(i)]),
                                         eng::CallFunc::create([this, i] { StairSoundTexts(i, kStairTime); })}));
    }
}

// Two to four sound texts over stair index i, each with the stair's sound, `first` seconds
// from now and then one sprite time apart.
void StairView::StairSoundTexts(int i, float first) {
    eng::Sprite* h = stairHighlights[static_cast<size_t>(i)];
    float spriteTime = first;
    for (uint32_t j = 0;; ++j) {
        // The limit is drawn anew on each pass. Two texts are certain; a third comes in about two
        // of three cases and a fourth in one of three after that, while j = 4 ends the loop
        // whatever is drawn.
        if (j >= 2 + eng::Random::next() % 3) break;
        flyingSoundText(getIndexColor(i), h->getPositionY(), 0, spriteTime, 200);
        runAction(eng::Sequence::create(
            {eng::DelayTime::create(spriteTime), SoundAction::create(stepSound(i + 1), kFinaleSoundLength)}));
        spriteTime += kSpriteTime;
    }
}

// ---- completion ---------------------------------------------------------------------------

void StairView::CallLevelCompleted() {
    CompleteActivity();
    panda->setVisible(false);
}

/*
 * Runs a three-stage cleaning game from one stream of touches. init stacks the sink view and, one
 * screen lower, the floor view under sceneRoot; turnTap advances the tap until closeTap scrolls
 * sceneRoot up and schedules the mop and a repeating floor check. mopStroke then hides markers and
 * erases the puddle canvas, and either the check or a lifted finger calls startMatStage, which
 * brings in the mat that placeMat finishes with. The stage is not stored as such: the handlers
 * work it out from tapClosed, touchActive, matGrabbed and the mop's visibility, so these must
 * change together with the stage.
 */
#include "activities/bathroom/bathroom_view.h"

#include <cmath>
#include <cstdint>

#include "app/globals.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/sprites/sprite.h"
#include "screens/navigation.h"

using eng::Vec2;

// Design coordinates in floorLayer, multiplied by sx and sy in init. All ten have to be wiped
// before the mat stage starts, so a point the eraser cannot reach would block the activity.
const std::array<Vec2, BathroomView::kMarkerCount> BathroomView::kMarkerPositions = {{
    {239.462952f, 272.131714f},
    {343.224823f, 281.129822f},
    {474.062073f, 302.044342f},
    {606.844849f, 226.168457f},
    {734.601624f, 239.138702f},
    {681.747925f, 384.891693f},
    {554.963928f, 403.860657f},
    {466.117798f, 370.9487f},
    {401.266632f, 329.038635f},
    {255.513611f, 213.198227f},
}};

namespace {

// ---- set-up tables ------------------------------------------------------------------------

enum class View { Sink, Floor };

// The sprites of both views, in the order they are added (all with the design scale).
// kCentre stands for the screen centre.
constexpr Vec2 kCentre{-1, -1};
// field is a pointer to member, so one table can fill many members: init writes the new sprite
// through it. Two rows naming the same field leave the later sprite there, as with background,
// which ends up as the floor picture.
struct SpriteRow {
    View view;
    const char* file;
    eng::Sprite* BathroomView::*field;
    const char* name;
    Vec2 position;
    int z;
    Vec2 anchor;
    float rotation;
    uint8_t opacity;
};
// Design x 1500 parks the mop and the mat outside the picture until their entry moves run, and the
// outline waits at opacity 0 for its fade-in.
const SpriteRow kViewSprites[] = {
    {View::Sink, "BathroomView_IPAD_BG_1.png", &BathroomView::background, "background", kCentre, 0, {0.5f, 0.5f}, 0, 255},
    {View::Sink, "BV_Tap.png", &BathroomView::tapBody, "tapBody", {548.965149f, 357.005707f}, 2, {0.5f, 0.5f}, 0, 255},
    {View::Sink, "BV_Tap_1.png", &BathroomView::tapHandle, "tapHandle", {615.761902f, 565.583252f}, 2, {0.5f, 0.5f}, 0, 255},
    {View::Sink, "tip_point.png", &BathroomView::tipPoint, "tipPoint", {781.456604f, 592.577576f}, 2, {1, 0.5f}, 0, 255},
    {View::Floor, "BV_IPAD_BG_2.png", &BathroomView::background, "background", kCentre, 0, {0.5f, 0.5f}, 0, 255},
    {View::Floor, "BV_Mop.png", &BathroomView::mop, "mop", {1500, 427.855591f}, 3, {0.5f, 0.5f}, -30, 255},
    {View::Floor, "BV_Door_Mate_Sign.png", &BathroomView::matSign, "matSign", {507.946808f, 332.037994f}, 3, {0.5f, 0.5f}, 0, 0},
    {View::Floor, "BV_Door_Mate.png", &BathroomView::doorMat, "doorMat", {1500, -300}, 3, {0.5f, 0.5f}, 0, 255},
};
// Added after the canvas: drawn with (zero, one minus source alpha), it clears the canvas where
// it is opaque; in the frame itself it draws nothing.
const SpriteRow kEraserRow = {View::Floor, "Erase_Water.png", &BathroomView::eraser, "eraser", {406.130463f, 427.855591f},
                              -5, {0.5f, 0.5f}, -30, 255};
constexpr int kMarkerZ = -1;  // below the floor picture: never seen

const char* const kPuddleFiles[3] = {"BV_Water_1.png", "BV_Water_2.png", "BV_Water_3.png"};
// Canvas positions, which equal floorLayer positions because the canvas is as large as the screen
// and centred on it. The eraser stamps depend on the same match.
constexpr Vec2 kPuddlePositions[3] = {{664.724487f, 222.19632f}, {585.930359f, 387.891083f}, {383.270416f, 284.129181f}};

// ---- the tap ------------------------------------------------------------------------------

// What each turning step does, by the number of steps taken after it.
struct TapStep {
    const char* handle;
    const char* sound;    // null: none
    float dropInterval;   // 0: the drops stop
};
// Indexed by tapTurns - 1: the first turn slows the drops from one every 0.4 s to one every 0.8 s,
// and the fourth has interval 0, which closes the tap. The zero must stand in the last row, since
// turning goes on until closeTap and a fifth turn would read past the table.
constexpr TapStep kTapStepTable[BathroomView::kTapSteps] = {
    {"BV_Tap_2.png", "Tap_Off.mp3", 0.8f},
    {"BV_Tap_3.png", "Tap_Off.mp3", 1.0f},
    {"BV_Tap_4.png", "Tap_Off.mp3", 1.2f},
    {"BV_Tap_5.png", nullptr, 0},
};

constexpr Vec2 kDropStart{749.679565f, 230.221664f};
constexpr float kDropFall = 200;  // layer units
constexpr Vec2 kParticlePosition{630.839783f, 574.58136f};

// ---- hints --------------------------------------------------------------------------------

struct HintPath {
    Vec2 p1, p2, p3;
};
constexpr HintPath kTapPath{{813.557922f, 590.550964f}, {662.778992f, 511.675751f}, {495.949341f, 537.616211f}};
// Leads from beside kMatRestPosition to the middle of the outline. Like the tap's path it goes to
// ShowIndication as it stands, without sx and sy, so a change of either position has to be carried
// over here by hand.
constexpr HintPath kMatPath{{863.493347f, 140.321716f}, {863.493347f, 140.321716f}, {516.053223f, 342.981628f}};

// ---- voices -------------------------------------------------------------------------------

struct Voice {
    const char* file;
    // In seconds, passed to SoundAction together with the file name. The odd spaces in the names
    // below are part of them.
    float length;
};
constexpr Voice kCleanFloorVoice{"LET'S CLEAN THE FLOOR .mp3", 1.38f};
constexpr Voice kPlaceMatVoice{"PLACE THE MAT NOW .mp3", 1.43f};
constexpr Voice kGreatJobVoice{"YOU DID  A GREAT JOB .mp3", 1.46f};
constexpr const char* kBurstSound = "particle1.mp3";
constexpr const char* kGrabSound = "tap button.mp3";
constexpr const char* kMopSound = "mop sweep.mp3";

// Both rectangles must be in the coordinates of the same parent. Edges that just touch count as an
// overlap: x ranges 0 to 10 and 10 to 20 pass the test.
bool overlaps(const eng::Rect& a, const eng::Rect& b) {
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
           b.getMinY() <= a.getMaxY();
}

// Walks the whole subtree, the node itself included, because stopping a parent's actions leaves
// those of its children running.
void stopActionsBelow(eng::Node* node) {
    node->stopAllActions();
    for (eng::Node* child : node->getChildren()) stopActionsBelow(child);
}

}  // namespace

BathroomView::BathroomView() : ActivityFrame(ActivityId::Bathroom) {}

eng::Scene* BathroomView::scene() { return sceneWith(create()); }

BathroomView* BathroomView::create() { return eng::createAndInit<BathroomView>(); }

// Expects design coordinates and multiplies them by sx and sy; a caller that has a screen position
// must divide first, as init does for the centre.
eng::Sprite* BathroomView::addSprite(eng::Node* parent, const char* file, const char* name, Vec2 position, int z) {
    const float sx = designFactorX(), sy = designFactorY();
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setName(name);
    sprite->setScale(sx, sy);
    sprite->setPosition(position.x * sx, position.y * sy);
    parent->addChild(sprite, z);
    return sprite;
}

bool BathroomView::init() {
    // A failure here leaves sceneRoot and the other node members null, which stopPendingWork
    // allows for.
    if (!initFrame()) return false;
    const float sx = designFactorX(), sy = designFactorY();
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    const Vec2 centre{W / 2, H / 2};

    sceneRoot = eng::Layer::create();
    sceneRoot->setName("sceneRoot");
    addChild(sceneRoot);
    topLayer = eng::Layer::create();
    topLayer->setName("topLayer");
    sceneRoot->addChild(topLayer);
    floorLayer = eng::Layer::create();
    floorLayer->setName("floorLayer");
    sceneRoot->addChild(floorLayer);
    // Moving sceneRoot up by H later brings the floor to -H + H = 0. From then on a point in this
    // layer and the same point in floorLayer have equal coordinates, which mopStroke and the
    // dragging of the mat rely on when they use touchLocation directly.
    floorLayer->setPositionY(-H);

    auto add = [&](const SpriteRow& row) {
        eng::Node* parent = row.view == View::Sink ? topLayer : floorLayer;
        // addSprite multiplies by sx and sy again, so the screen centre is divided first: with W =
        // 2048 and sx = 2 the row passes 512 and the sprite lands on 1024.
        const Vec2 design = row.position == kCentre ? Vec2(centre.x / sx, centre.y / sy) : row.position;
        eng::Sprite* sprite = addSprite(parent, row.file, row.name, design, row.z);
        sprite->setAnchorPoint(row.anchor);
        if (row.rotation != 0) sprite->setRotation(row.rotation);
        if (row.opacity != 255) sprite->setOpacity(row.opacity);
        this->*row.field = sprite;
    };
    for (const SpriteRow& row : kViewSprites) {
        add(row);
        // The tap drips from the start.
        if (row.field == &BathroomView::mop) {
            schedule(schedule_selector(BathroomView::generateDrop), kFirstDropInterval);
        }
    }

    waterCanvas = eng::RenderTexture::create(static_cast<int>(W), static_cast<int>(H));
    waterCanvas->setName("waterCanvas");
    waterCanvas->setPosition(centre);
    // Added after the floor picture at the same z 0, so the water lies on the floor but under the
    // mop, the outline and the mat at z 3.
    floorLayer->addChild(waterCanvas, 0);

    add(kEraserRow);
    eraser->setBlendMode(eng::BlendMode::Erase);

    // The puddles are seen only through the canvas, which the mop wipes.
    waterCanvas->begin();
    // After this single drawing the water exists just as canvas pixels: moving or hiding a puddle
    // sprite would change nothing on screen.
    for (size_t i = 0; i < puddles.size(); ++i) {
        puddles[i] = eng::Sprite::create(kPuddleFiles[i]);
        puddles[i]->setScale(sx, sy);
        puddles[i]->setPosition(kPuddlePositions[i].x * sx, kPuddlePositions[i].y * sy);
        waterCanvas->drawNode(puddles[i].get());
    }
    waterCanvas->end();

    // A marker is used as a flag, not as a picture: visible means that the spot is still dirty,
    // and allMarkersHidden reads the floor's state from that.
    for (size_t i = 0; i < dirtMarkers.size(); ++i) {
        const std::string name = "dirtMarkers[" + std::to_string(i) + "]";
        dirtMarkers[i] = addSprite(floorLayer, "close.png", name.c_str(), kMarkerPositions[i], kMarkerZ);
    }

    startFrame();
    ShowIndication(kTapPath.p1, kTapPath.p2, kTapPath.p3, 1.0f);

    completeParticles = eng::ParticleSystem::create("Tool_Complete_Partical.plist");
    completeParticles->setName("completeParticles");
    completeParticles->setPosition(kParticlePosition.x * sx, kParticlePosition.y * sy);
    // One factor for both axes, the mean of the two: 2 and 1 give 1.5.
    completeParticles->setScale((sx + sy) / 2);
    // On the layer itself, not in sceneRoot: the bursts do not scroll with the views.
    addChild(completeParticles, 1000);
    // Keeps the particles quiet until closeTap; each burst from there on is a call of resetSystem,
    // after moving the system where needed.
    completeParticles->stopSystem();

    finishFrame();
    return true;
}

// Visibility is not looked at, so a caller that cares has to test it too, as the mop's branch
// does.
bool BathroomView::hits(const eng::Sprite* sprite, Vec2 world) {
    return sprite->getBoundingBox().containsPoint(sprite->getParent()->convertToNodeSpace(world));
}

// ---- touches ------------------------------------------------------------------------------

void BathroomView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    const Vec2 world = touches.front()->getLocation();
    // The first touch of an event decides here and in the other handlers; further fingers are
    // ignored.
    touchLocation = convertToNodeSpace(world);
    // A new grip measures its travel from where it began, not from the last turn of an earlier
    // grip.
    lastTapPoint = touchLocation;

    // Once the tap is closed the handle is a picture, not a grip: a touch on it must not count
    // as holding the mop.
    if (!tapClosed && (hits(tapHandle, world) || hits(tipPoint, world))) {
        touchActive = true;
        TapSound();
        tipPoint->setVisible(false);
        HideIndication();
        return;
    }
    // The slides in and out count as running actions, so the mop cannot be grabbed during them; a
    // drag and a move would otherwise both set its position. From here touchActive stands for
    // holding the mop, where before tapClosed it stood for holding the handle.
    if (tapClosed && mop->isVisible() && mop->getNumberOfRunningActions() == 0 && hits(mop, world)) {
        touchActive = true;
        eng::AudioEngine::getInstance()->playEffect(kGrabSound);
        return;
    }
    // The same test keeps the mat out of reach while it arrives and during the 0.2 s slide back
    // after a drop beside the outline.
    if (doorMat->getNumberOfRunningActions() == 0 && !matGrabbed && hits(doorMat, world)) {
        matGrabbed = true;
        eng::AudioEngine::getInstance()->playEffect(kGrabSound);
        HideIndication();
    }
}

void BathroomView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());

    if (touchActive && !tapClosed) {
        turnTap();
    } else if (matGrabbed) {
        doorMat->setPosition(touchLocation);
        const Vec2 sign = matSign->getPosition();
        const float half = kMatSnapSide / 2;
        // The finger counts, not the edges of the mat, and the square keeps its size at any scale.
        // With sx = sy = 1 the outline is at about (507.9, 332.0), so x from 477.9 to 537.9 and y
        // from 302.0 to 362.0 places the mat.
        if (eng::Rect(sign.x - half, sign.y - half, kMatSnapSide, kMatSnapSide).containsPoint(touchLocation)) {
            placeMat();
        }
    } else if (tapClosed && touchActive && mop->isVisible()) {
        mopStroke(*touches.front());
    }
}

void BathroomView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());

    if (matGrabbed) {
        // Let go beside the outline: back to where it waited, and the hint again.
        matGrabbed = false;
        const float sx = designFactorX(), sy = designFactorY();
        doorMat->runAction(eng::MoveTo::create(0.2f, Vec2(kMatRestPosition.x * sx, kMatRestPosition.y * sy)));
        ShowIndication(kMatPath.p1, kMatPath.p2, kMatPath.p3, 0.3f);
    } else if (tapClosed && mop->isVisible()) {
        stopMopSound();
        // Tested at the lift as well, because up to 0.2 s can pass before the next isCleanBath.
        // Clearing touchActive keeps that check, which stays scheduled on this path, from starting
        // the mat stage a second time.
        if (touchActive && allMarkersHidden()) {
            touchActive = false;
            startMatStage();
        }
        // Otherwise touchActive stays: once grabbed, the mop follows every later stroke.
    } else if (touchActive) {
        // The handle let go before the tap was closed.
        tipPoint->setVisible(true);
        ShowIndication(kTapPath.p1, kTapPath.p2, kTapPath.p3, 0.5f);
        touchActive = false;
    }
    eng::log("\n%1f*POSX,%1f*POSY", static_cast<double>(touchLocation.x), static_cast<double>(touchLocation.y));
}

// A finger the system takes away is a finger lifted: a held mat goes back, a held handle lets go.
void BathroomView::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    onTouchesEnded(touches, event);
}

// ---- the tap ------------------------------------------------------------------------------

void BathroomView::turnTap() {
    // A touch begun at (100, 100) turns nothing at (110, 100), exactly 10 away, but turns one step
    // at (111, 100), and the next step is measured from there.
    if (lastTapPoint.distance(touchLocation) <= kTapStepDistance) return;
    lastTapPoint = touchLocation;
    // Kept across lifts: a handle let go after two turns goes on with the third.
    ++tapTurns;
    const TapStep& step = kTapStepTable[tapTurns - 1];
    tapHandle->setTexture(step.handle);
    if (step.sound) eng::AudioEngine::getInstance()->playEffect(step.sound);
    if (step.dropInterval > 0) {
        schedule(schedule_selector(BathroomView::generateDrop), step.dropInterval);
    } else {
        unschedule(schedule_selector(BathroomView::generateDrop));
        closeTap();
    }
}

void BathroomView::closeTap() {
    // This was set for the handle. Left true while tapClosed becomes true, it would make the
    // finger that is still down count as holding the mop.
    touchActive = false;
    tapClosed = true;
    const float H = My_ScreenSize.height;
    // The wait and the scroll add up to 1.5 s, the delay given to MopEntryEffect below, so the mop
    // sets off as the floor comes to rest. Change these times together.
    sceneRoot->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), eng::MoveTo::create(0.5f, Vec2(0, H))}));
    scheduleOnce(schedule_selector(BathroomView::MopEntryEffect), 1.5f);
    completeParticles->resetSystem();
    eng::AudioEngine::getInstance()->playEffect(kBurstSound);
    // Starts before the mop has arrived, which does no harm: until the mop is grabbed touchActive
    // is false and the check returns early.
    schedule(schedule_selector(BathroomView::isCleanBath), kCleanCheckInterval);
}

void BathroomView::generateDrop(float) {
    const float sx = designFactorX(), sy = designFactorY();
    eng::AudioEngine::getInstance()->playEffect("Water Drop.mp3");
    lastDrop = eng::Sprite::create("BV_Tap_Drop.png");
    lastDrop->setName("drop");
    lastDrop->setPosition(kDropStart.x * sx, kDropStart.y * sy);
    lastDrop->setAnchorPoint(Vec2(0.5f, 1));
    // Height 0 with the anchor on the top edge lets the drop grow downwards from its start point
    // before it falls.
    lastDrop->setScale(sx, 0);
    topLayer->addChild(lastDrop, 0);
    // After 0.02 + 0.5 = 0.52 s the drop removes itself, so drops do not pile up in topLayer. At
    // the first interval of 0.4 s two can be on screen at once, and lastDrop then refers to the
    // newer one.
    lastDrop->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.02f, sx, sy),
        eng::MoveBy::create(0.5f, Vec2(0, -kDropFall)),
        eng::RemoveSelf::create(),
    }));
}

// ---- the mop ------------------------------------------------------------------------------

void BathroomView::MopEntryEffect(float) {
    const float sx = designFactorX(), sy = designFactorY();
    mop->runAction(eng::EaseBackInOut::create(
        eng::MoveTo::create(1.0f, Vec2(kMopRestPosition.x * sx, kMopRestPosition.y * sy))));
    // Run on the layer rather than on the mop, so that isCleanBath can cut the voice with
    // stopAllActions and the mop is free to be grabbed as soon as its own slide ends.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), SoundAction::create(kCleanFloorVoice.file, kCleanFloorVoice.length)}));
}

// Hiding comes after the slide. From then on the isVisible tests in the touch handlers keep the
// mop's branches closed.
void BathroomView::MopExitEffect() {
    const float sx = designFactorX();
    mop->runAction(eng::Sequence::create({
        eng::EaseBackInOut::create(eng::MoveTo::create(1.0f, Vec2(1500 * sx, My_ScreenSize.height / 2))),
        eng::Hide::create(),
    }));
}

void BathroomView::mopStroke(const eng::Touch& touch) {
    // The markers under the eraser where the last stroke left it.
    const eng::Rect wiped = eraser->getBoundingBox();
    // Marker and eraser are both children of floorLayer, so their boxes compare directly. A marker
    // reached by the stamps of this call is hidden at the next move event.
    for (eng::Sprite* marker : dirtMarkers) {
        if (marker->isVisible() && overlaps(marker->getBoundingBox(), wiped)) marker->setVisible(false);
    }

    if (!mopSoundPlaying) {
        mopSoundPlaying = true;
        // stopMopSound needs this id to end the sound; it has a meaning only while mopSoundPlaying
        // is true.
        mopSoundId = eng::AudioEngine::getInstance()->playEffect(kMopSound, true);
    }

    // One stamp per layer unit of the stroke, below and to the left of the finger.
    const Vec2 prev = convertToNodeSpace(touch.getPreviousLocation());
    const Vec2 cur = touchLocation;
    const float d = prev.distance(cur);
    // So short a stroke stamps nothing and leaves the mop in place, though the markers and the
    // sound have been dealt with already.
    if (d <= 1) return;
    const Vec2 offset{kEraserOffset.x * designFactorX(), kEraserOffset.y * designFactorY()};
    // A stroke of 3.5 units gives 3 stamps at t = 0, 0.29 and 0.57, which lie 0, 1 and 2 units
    // from its start. The end point is left to the next stroke, which begins there.
    const int stamps = static_cast<int>(std::floor(d));
    waterCanvas->begin();
    for (int i = 0; i < stamps; ++i) {
        const float t = static_cast<float>(i) / d;
        mop->setPosition(cur);
        eraser->setPosition(prev + (cur - prev) * t - offset);
        waterCanvas->drawNode(eraser);
    }
    waterCanvas->end();
}

// The sound plays only while strokes keep coming: the check stops it every 0.2 s, the next
// stroke starts it again.
void BathroomView::stopMopSound() {
    if (!mopSoundPlaying) return;
    eng::AudioEngine::getInstance()->stopEffect(mopSoundId);
    mopSoundPlaying = false;
}

bool BathroomView::allMarkersHidden() const {
    for (const eng::Sprite* marker : dirtMarkers) {
        if (marker->isVisible()) return false;
    }
    return true;
}

void BathroomView::isCleanBath(float) {
    stopMopSound();
    if (!touchActive || !allMarkersHidden()) return;
    touchActive = false;
    // Seen here rather than at a lift: the voice still running is cut (the mat stage's own
    // comes after), and the floor gets its burst.
    stopAllActions();
    completeParticles->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    completeParticles->resetSystem();
    eng::AudioEngine::getInstance()->playEffect(kBurstSound);
    unschedule(schedule_selector(BathroomView::isCleanBath));
    startMatStage();
}

void BathroomView::startMatStage() {
    MopExitEffect();
    // Hidden markers do not mean that every bit of water was stamped, so whatever is left is
    // cleared to full transparency.
    waterCanvas->clear(0, 0, 0, 0);
    startMatArrival();
    askForMat();
}

// ---- the mat ------------------------------------------------------------------------------

void BathroomView::startMatArrival() {
    const float sx = designFactorX(), sy = designFactorY();
    // The mat comes to rest after 1.0 s, just as the voice from askForMat begins, and can be
    // grabbed from then on; the outline reaches full opacity at 1.5 s.
    matSign->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeIn::create(1.0f)}));
    doorMat->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.5f),
        eng::EaseBackInOut::create(eng::MoveTo::create(0.5f, Vec2(kMatRestPosition.x * sx, kMatRestPosition.y * sy))),
    }));
}

void BathroomView::askForMat() {
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), SoundAction::create(kPlaceMatVoice.file, kPlaceMatVoice.length)}));
    ShowIndication(kMatPath.p1, kMatPath.p2, kMatPath.p3, 0.5f);
}

void BathroomView::placeMat() {
    const float sx = designFactorX(), sy = designFactorY();
    const Vec2 sign = matSign->getPosition();
    // The snap takes 0.2 + 0.2 + 0.5 = 0.9 s, so it is over before the voice and the completion
    // call, both set for 1.0 s.
    doorMat->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.2f, sign),
        eng::ScaleTo::create(0.2f, sx * 0.5f, sy * 0.5f),
        eng::ScaleTo::create(0.5f, sx, sy),
    }));
    completeParticles->setPosition(sign);
    completeParticles->resetSystem();
    eng::AudioEngine::getInstance()->playEffect(kBurstSound);
    doorMat->runAction(SoundAction::create("put sound.mp3", 0.5f));
    // Cleared so that lifting the finger does not send the mat back to its rest through
    // onTouchesEnded.
    matGrabbed = false;
    TouchOff();
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), SoundAction::create(kGreatJobVoice.file, kGreatJobVoice.length)}));
    scheduleCompletion([this] { CallLevelComplted(); }, 1.0f);
}

// ---- completion and leaving ---------------------------------------------------------------

void BathroomView::CallLevelComplted() { CompleteActivity(); }

void BathroomView::stopPendingWork() {
    ActivityFrame::stopPendingWork();
    // The scroll, the mop, the mat and the falling drops all hang below sceneRoot, so one walk
    // reaches them. It is null when init stopped early.
    if (sceneRoot) stopActionsBelow(sceneRoot);
}

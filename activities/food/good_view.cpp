/*
 * Runs a scene in which eight foods can each be tapped once. The set-up lays out furniture, foods,
 * silhouettes and two animated faces; after that a tap drives everything through placeFood, which
 * hides the table picture, sends its flying double to its silhouette and schedules a face's
 * reaction. The table picture's visibility is the record of progress: the touch handler, isPlaced
 * and the end check all rely on it. Alongside, two scheduled methods keep the faces' idle queues
 * filled and voice each change of animation. purpleLevel is shared by the right face's timer and
 * its idle refill, which write the same alpha.
 */
#include "activities/food/good_view.h"

#include <algorithm>
#include <cctype>

#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "screens/navigation.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_animation.h"

using eng::Vec2;

namespace {

// The faces are set, queued and read on this one track; needsQueue and voiceOf would miss an
// animation played on another.
constexpr int kTrack = 1;
constexpr const char* kRedSlot = "Face_Red";
constexpr const char* kPurpleSlot = "Face_Purpul";
// Parking place for nodes built at set-up but not needed until a tap. It is used as it is, without
// the design factors.
constexpr Vec2 kOffScreen{10000, 10000};
constexpr const char* kClosingVoice = "THEY ARE ALL IN THEIR PLACE YOU DID A GREAT JOB .mp3";
constexpr float kClosingDelay = 1.0f, kClosingLength = 4.61f, kCompletionDelay = 1.0f;

// The furniture, back to front; every picture is placed with the design scale at z-order 0.
struct Furniture {
    const char* file;
    Vec2 point;
    bool mirrored;
    // Address of the member that addSprite fills, so one loop can build the pictures and store
    // each in its own field.
    eng::Sprite** field;
    const char* name;
};

// One queue of a face's idle life: what comes first, then the idle itself three times.
struct IdleQueue {
    const char* first;
    const char* idle;
};
// One refill of the left face therefore queues Idle_EB, Idle, Idle, Idle.
constexpr IdleQueue kLeftIdle{"Idle_EB", "Idle"};
constexpr IdleQueue kRightIdle{"Silent_2_EB", "Silent_2"};

struct Voice {
    const char* file;
    float length;
};
// Drawn by random mod 4; each sound step lasts as long as its recording.
constexpr Voice kApproving[4] = {
    {"GOOD CHOICE .mp3", 1.33f},
    {"HMM THAT'S RIGHT .mp3", 2.0f},
    {"RIGHT CHOICE .mp3", 1.28f},
    {"THAT'S GOOD FOR YOU .mp3", 1.33f},
};

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Whether a face's track needs something queued: nothing plays, or nothing waits.
bool needsQueue(skel::SkeletonAnimation* face) {
    // Already true while the last entry plays, so the next run is queued before the track empties.
    // Right after queueIdle it is false, which keeps the scheduled callers from piling up entries.
    const skel::TrackEntry* current = face->getCurrent(kTrack);
    return !current || !current->getNext();
}

void queueIdle(skel::SkeletonAnimation* face, const IdleQueue& q) {
    face->addAnimation(kTrack, q.first, false, 0);
    for (int i = 0; i < 3; ++i) face->addAnimation(kTrack, q.idle, false, 0);
}

void setAlpha(skel::Slot* slot, float alpha) {
    // Null is allowed because findOverlays leaves it where a skeleton has no such slot.
    if (slot) slot->color.a = alpha;
}

// Fisher-Yates with the game's random source, within [first, last).
void shuffle(Vec2* first, Vec2* last) {
    // For four points n runs 4, 3, 2: the last point swaps with one of all four, the third with
    // one of the first three, the second with one of the first two. A range of one point or none
    // is left alone.
    for (auto n = static_cast<uint32_t>(last - first); n > 1; --n) std::swap(first[n - 1], first[eng::Random::below(n)]);
}

}  // namespace

const std::array<Vec2, GoodView::kFoodCount>& GoodView::slotPoints() {
    // Unscaled design coordinates shared by all callers; layOutSlots shuffles a copy, so this
    // table keeps its order.
    static const std::array<Vec2, kFoodCount> points = {{
        {104.572517f, 627}, {104.572517f, 500}, {104.572517f, 380}, {104.572517f, 243},
        {921.373047f, 627}, {921.373047f, 500}, {921.373047f, 380}, {921.373047f, 243},
    }};
    return points;
}

const std::array<Vec2, GoodView::kFoodCount>& GoodView::foodPoints() {
    // Index i is the spot of food i + 1, again unscaled; addSprite applies the design factors.
    static const std::array<Vec2, kFoodCount> points = {{
        {516.053223f, 418.857513f},
        {621.76062f, 482.735901f},
        {411.156433f, 494.733368f},
        {444.06839f, 478.763763f},
        {517.02594f, 54.474983f},
        {230.383789f, 412.858765f},
        {672.830933f, 79.442688f},
        {321.337555f, 95.412285f},
    }};
    return points;
}

GoodView::GoodView() : ActivityFrame(ActivityId::Food) {}

eng::Scene* GoodView::scene() { return sceneWith(create()); }

GoodView* GoodView::create() { return eng::createAndInit<GoodView>(); }

bool GoodView::isPlaced(int food) const {
    // Range and null are tested before visibility, so an index such as -1 or 8, or a food not
    // built yet, gives false instead of a bad access.
    return food >= 0 && food < kFoodCount && foods[size_t(food)] && !foods[size_t(food)]->isVisible();
}

float GoodView::purpleAlpha() const { return rightOverlays_.purple ? rightOverlays_.purple->color.a : 0; }

eng::Sprite* GoodView::addSprite(eng::Sprite*& field, const char* file, const std::string& name, Vec2 point,
                                 bool mirrored, int tag) {
    const float sx = designFactorX(), sy = designFactorY();
    field = eng::Sprite::create(file);
    field->setName(name);
    // A negative x scale flips the picture without changing its size; the second chair reuses the
    // first one's file this way.
    field->setScale(mirrored ? -sx : sx, sy);
    // With factors 2 and 1.5 the design point {100, 200} lands at (200, 300).
    field->setPosition(point.x * sx, point.y * sy);
    addChild(field, 0, tag);
    return field;
}

// ---- set-up -------------------------------------------------------------------------------

bool GoodView::init() {
    if (!initFrame()) return false;
    const float sx = designFactorX(), sy = designFactorY();

    const Furniture furniture[] = {
        {"GoodView_Bg_Ipad.png", {512, 384}, false, &background, "background"},
        {"GoodView_tv_table.png", {520.917053f, 633.514893f}, false, &tvTable, "tvTable"},
        {"GoodView_chair_sadow.png", {227.465485f, 394.862579f}, false, &chairShadows[0], "chairShadows[0]"},
        {"GoodView_chair_sadow.png", {778.53833f, 404.91449f}, false, &chairShadows[1], "chairShadows[1]"},
        {"GoodView_Table_Shadow_1.png", {525.942993f, 327.984802f}, false, &tableShadow, "tableShadow"},
        {"GoodView_chair.png", {229.411026f, 394.862579f}, false, &chairs[0], "chairs[0]"},
        {"GoodView_chair.png", {795.561768f, 397.861938f}, true, &chairs[1], "chairs[1]"},
        {"GoodView_Table.png", {541.020874f, 332.037994f}, true, &table, "table"},
        {"GoodView_Table_Plate_1.png", {630.839783f, 454.768829f}, false, &plates[0], "plates[0]"},
        {"GoodView_Table_Plate_2.png", {422.181122f, 461.821411f}, false, &plates[1], "plates[1]"},
        {"GoodView_Table_Plate_3.png", {518.971497f, 393.889801f}, false, &plates[2], "plates[2]"},
    };
    // At equal z-order the order of adding decides what covers what, so moving a row in the array
    // changes the picture.
    for (const Furniture& f : furniture) addSprite(*f.field, f.file, f.name, f.point, f.mirrored);
    for (int i = 0; i < kFoodCount; ++i) {
        const std::string n = std::to_string(i + 1);
        // These tags run from 101 to 108, clear of the 1 to 8 given to silhouettes and flying
        // foods.
        addSprite(foods[size_t(i)], ("GoodView_Used_" + n + ".png").c_str(), "foods[" + std::to_string(i) + "]",
                  foodPoints()[size_t(i)], false, kFoodTagBase + i);
    }
    addSprite(panels[0], "GoodView_Panel.png", "panels[0]", {102.626976f, 393.889801f}, false);
    addSprite(panels[1], "GoodView_Panel.png", "panels[1]", {922.345764f, 397.861938f}, false);

    // Must come after the panels, or they would cover the silhouettes.
    layOutSlots();

    leftFace = addFace("leftFace", {105.707413f, 14.591514f});
    if (const skel::SkeletonData* data = leftFace->getSkeletonData(); data && !data->animations.empty()) {
        // Played once; LeftRandomAnimation finds nothing waiting behind it and queues the idle
        // run.
        leftFace->setAnimation(kTrack, data->animations.front()->getName(), false);
    } else {
        eng::log("GoodView: the left face has no animations; it starts on its idle queue");
    }
    rightFace = addFace("rightFace", {921.373047f, 11.592147f});
    // It loops, but nothing waits behind it, so the first RightRandomAnimation already queues the
    // idle run.
    rightFace->setAnimation(kTrack, "Silent_2", true);
    leftOverlays_ = findOverlays(leftFace, "leftFace");
    rightOverlays_ = findOverlays(rightFace, "rightFace");
    // The loop works on copies, but they hold the same slot pointers, so the alphas reach the real
    // slots.
    for (const Overlays& o : {leftOverlays_, rightOverlays_}) {
        setAlpha(o.red, 0);
        setAlpha(o.purple, 0);
    }

    // No interval is given: both methods are polled and decide for themselves whether anything is
    // due.
    schedule(schedule_selector(GoodView::LeftRandomAnimation));
    schedule(schedule_selector(GoodView::RightRandomAnimation));

    // One burst serves all the foods. It waits stopped and out of sight; placeFood moves it to the
    // slot and the face reactions restart it.
    completeParticles = eng::ParticleSystem::create("Tool_Complete_Partical.plist");
    completeParticles->setName("completeParticles");
    completeParticles->setPosition(kOffScreen);
    completeParticles->setScale((sx + sy) / 2);
    addChild(completeParticles, 1000);
    completeParticles->stopSystem();

    startFrame();
    ShowTappedHint(Vec2(kHintPoint.x * sx, kHintPoint.y * sy));
    finishFrame();
    return true;
}

// Foods 1 to 4 always go to the left panel and 5 to 8 to the right one, each in a slot of its
// column drawn afresh at every visit: the columns are shuffled, never mixed.
void GoodView::layOutSlots() {
    const float sx = designFactorX(), sy = designFactorY();
    std::array<Vec2, kFoodCount> points = slotPoints();
    shuffle(points.data(), points.data() + kLeftFoods);
    shuffle(points.data() + kLeftFoods, points.data() + kFoodCount);
    for (int i = 0; i < kFoodCount; ++i) {
        const auto k = size_t(i);
        const std::string n = std::to_string(i + 1), index = "[" + std::to_string(i) + "]";
        addSprite(slotShadows[k], ("GoodView_Hint_Shadow_" + n + ".png").c_str(), "slotShadows" + index, points[k],
                  false, i + 1);
        // Added right after its silhouette at the same z-order, so it covers the silhouette on
        // landing. Both carry the same tag, so use the arrays to tell them apart.
        addSprite(flyingFoods[k], ("GoodView_Hint_Obj_" + n + ".png").c_str(), "flyingFoods" + index, {}, false, i + 1);
        flyingFoods[k]->setPosition(kOffScreen);
        trailStars[k] = eng::ParticleSystem::create("fourstar.plist");
        trailStars[k]->setName("trailStars" + index);
        trailStars[k]->setPosition(kOffScreen);
        // Particles get one uniform scale, the mean of the two factors: 2 and 1.5 give 1.75.
        trailStars[k]->setScale((sx + sy) / 2);
        addChild(trailStars[k]);
    }
}

skel::SkeletonAnimation* GoodView::addFace(const char* name, Vec2 point) {
    const float sx = designFactorX(), sy = designFactorY();
    skel::SkeletonAnimation* face = SkeletonDataCache::createWithFile("Panda_Face.json", "Panda_Face.atlas", 1.0f);
    face->setName(name);
    // The minus sign mirrors the face and 0.25 shows it at a quarter of its size; BTN_SCALE_X
    // affects the width only.
    face->setScale(-sx * BTN_SCALE_X * 0.25f, sy * 0.25f);
    face->setPosition(point.x * sx, point.y * sy);
    addChild(face, 10);
    return face;
}

// A face without an overlay keeps its plain colour; the rest of the activity goes on.
GoodView::Overlays GoodView::findOverlays(skel::SkeletonAnimation* face, const char* name) {
    Overlays o{face->findSlot(kRedSlot), face->findSlot(kPurpleSlot)};
    if (!o.red) eng::log("GoodView: %s has no slot \"%s\"; its overlay is skipped", name, kRedSlot);
    if (!o.purple) eng::log("GoodView: %s has no slot \"%s\"; its overlay is skipped", name, kPurpleSlot);
    return o;
}

// ---- touches ------------------------------------------------------------------------------

void GoodView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    // Only the first touch of an event counts; further fingers in it are ignored.
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    for (int i = 0; i < kFoodCount; ++i) {
        eng::Sprite* food = foods[size_t(i)];
        if (!food->getBoundingBox().containsPoint(touchLocation)) continue;
        // A placed food is passed over instead of ending the search, so a visible food overlapping
        // its spot can still be tapped. Where visible foods overlap, the lowest index wins, as the
        // loop stops at its first hit.
        if (food->getNumberOfRunningActions() != 0 || !food->isVisible()) continue;
        placeFood(i);
        return;
    }
}

void GoodView::placeFood(int i) {
    const auto k = size_t(i);
    const float sx = designFactorX(), sy = designFactorY();
    HideIndication();
    TapSound();
    // Both positions were scaled by addSprite and must not be multiplied by the factors again.
    const Vec2 from = foods[k]->getPosition();
    const Vec2 slot = slotShadows[k]->getPosition();
    flyingFoods[k]->setPosition(from);
    // Hiding marks the food as placed at once: it cannot be tapped again, and the end check below
    // counts it while its double is still in the air.
    foods[k]->setVisible(false);

    trailStars[k]->setPosition(from);
    // Same duration and target as the food's flight, so the stars stay with it; they are hidden on
    // landing.
    trailStars[k]->runAction(eng::Sequence::create({eng::MoveTo::create(kFlightTime, slot), eng::Hide::create()}));
    trailStars[k]->resetSystem();

    // After the flight the food swells and settles back within 0.3 s. With both factors at 2 its
    // scale goes 2, 2.2, 2.
    flyingFoods[k]->runAction(eng::Sequence::create({
        eng::MoveTo::create(kFlightTime, slot),
        eng::ScaleTo::create(0.2f, (sx + sy) / 2 * 1.1f),
        eng::ScaleTo::create(0.1f, sx, sy),
    }));
    completeParticles->setPosition(slot);

    if (i < kLeftFoods) {
        // kReactionDelay equals kFlightTime, 0.5 s each, so burst and reaction start as the food
        // lands. Change the two together.
        scheduleOnce(schedule_selector(GoodView::LeftTappedExpression), kReactionDelay);
        RightAppreciation();
    } else {
        scheduleOnce(schedule_selector(GoodView::RightTappedExpression), kReactionDelay);
    }
    // Runs last because it needs the food hidden, and because on the eighth food it replaces a
    // voice started just above with the closing sentence.
    checkIsLevelCompleted();
}

void GoodView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

void GoodView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    eng::log("\n%1f*POSX,%1f*POSY", static_cast<double>(touchLocation.x), static_cast<double>(touchLocation.y));
}

// ---- faces --------------------------------------------------------------------------------

void GoodView::LeftTappedExpression(float) {
    completeParticles->resetSystem();
    // Emptying the track lets Happy start at once instead of waiting behind queued idles;
    // LeftRandomAnimation then refills the queue behind it.
    leftFace->clearTracks();
    leftFace->setToSetupPose();
    leftFace->addAnimation(kTrack, "Happy", false, 0);
    eng::AudioEngine::getInstance()->playEffect("Panda Face_Happy.mp3");
}

void GoodView::RightTappedExpression(float) {
    completeParticles->resetSystem();
    rightFace->clearTracks();
    rightFace->setToSetupPose();
    rightFace->addAnimation(kTrack, "Silent_No", false, 0);
    // Restarts the colouring from zero, even if an earlier food has already turned the face
    // purple. The alphas are cleared after setToSetupPose so that the pose reset cannot overwrite
    // them.
    purpleLevel = 0;
    setAlpha(rightOverlays_.red, 0);
    setAlpha(rightOverlays_.purple, 0);
    schedule(schedule_selector(GoodView::PandaActionPurple), kPurpleInterval);
    eng::AudioEngine::getInstance()->playEffect("Panda Face_Silent_No.mp3");
}

void GoodView::setPurple(float alpha) { setAlpha(rightOverlays_.purple, alpha); }

// One hundredth more at every step, so the face turns purple over 30 s; as integers the
// division would leave it clear the whole time and then jump.
void GoodView::PandaActionPurple(float) {
    eng::log("Opacity::%d", purpleLevel);
    if (purpleLevel <= kPurpleSteps) {
        setPurple(static_cast<float>(purpleLevel) / kPurpleSteps);
        ++purpleLevel;
    }
    // The step at level 99 sets 0.99 and counts up to 100, so the same call passes this test,
    // stops the timer and sets full purple. That makes 100 calls, and purpleLevel stays at 100 for
    // later idle refills.
    if (purpleLevel > kPurpleSteps - 1) {
        unschedule(schedule_selector(GoodView::PandaActionPurple));
        setPurple(1.0f);
    }
}

void GoodView::LeftRandomAnimation(float) {
    if (needsQueue(leftFace)) queueIdle(leftFace, kLeftIdle);
    // Comes after the refill, so an animation just started on an empty track can be voiced in the
    // same call.
    voiceOf(leftFace, 0, lastLeftAnimation);
}

void GoodView::RightRandomAnimation(float) {
    // purpleLevel is one ahead of the last step shown: after the step that set 0.41 it is 42, so a
    // refill sets 0.42, the value the next step sets too.
    if (needsQueue(rightFace)) {
        queueIdle(rightFace, kRightIdle);
        // A new idle run never undoes the purple.
        setPurple(static_cast<float>(purpleLevel) / kPurpleSteps);
    }
    voiceOf(rightFace, 1, lastRightAnimation);
}

void GoodView::voiceOf(skel::SkeletonAnimation* face, int number, std::string& last) {
    const skel::TrackEntry* current = face->getCurrent(kTrack);
    if (!current || !current->getAnimation()) return;
    const std::string& name = current->getAnimation()->getName();
    // The three idles in a row share one name and are voiced once; the same name is voiced again
    // after a different one.
    if (name == last) return;
    // Noted before the file is looked for, so an animation without a recording costs one look-up
    // per change, not one per call.
    last = name;
    // Idle_EB on the left face, number 0, gives Common_0_idle_eb.mp3.
    const std::string voice = "Common_" + std::to_string(number) + "_" + lowerCase(name) + ".mp3";
    if (eng::FileUtils::getInstance()->isFileExist(voice)) eng::AudioEngine::getInstance()->playEffect(voice);
}

// ---- voice --------------------------------------------------------------------------------

void GoodView::RightAppreciation() {
    // The opening sentence or an earlier voice still runs: no second voice over it.
    if (getNumberOfRunningActions() > 0) return;
    const Voice& v = kApproving[eng::Random::next() % 4];
    runAction(SoundAction::create(v.file, v.length));
}

// ---- end ----------------------------------------------------------------------------------

void GoodView::checkIsLevelCompleted() {
    for (int i = 0; i < kFoodCount; ++i) {
        // The first food still on the table ends the check, so only the last placement gets past
        // this loop.
        if (!isPlaced(i)) return;
    }
    // Drops the voice step still running on the layer, including the approval a last left food has
    // just started. The food's flight runs on its own node and goes on.
    stopAllActions();
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kClosingDelay), SoundAction::create(kClosingVoice, kClosingLength)}));
    TouchOff();
    // The lambda holds a bare this, so the layer must still exist when the delay runs out.
    scheduleCompletion([this] { CallLevelCompleted(); }, kCompletionDelay);
}

void GoodView::CallLevelCompleted() { CompleteActivity(); }

/*
 * Holding a finger in the blow zone lowers a heat value, kept in the progress bar itself, until
 * the drink is ready. onTouchesBegan takes the first cooling step and schedules the rest; lifting
 * the finger or reaching the ready heat ends them. The flag blowing ties the parts together:
 * touches set and clear it, DecreseProgress clears it to report the end, and RandomAnimation reads
 * it to choose what the side panda does. Two further scheduled methods keep both skeletons' queues
 * filled and never touch the heat.
 */
#include "activities/drink/drink_view.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "screens/level_completed.h"
#include "screens/navigation.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

using eng::Vec2;

namespace {

constexpr int kTrack = 1;
// lastSideAnimation before the first check: no animation is called this.
constexpr const char* kNoAnimation = "\x1f(none)";
// Shared by the thermometer's back, front and heat bar, which are all anchored at their bottom
// centre and therefore line up.
constexpr Vec2 kThermometerPosition{814.530701f, 231.194427f};
constexpr Vec2 kCupPosition{373.218506f, 218.224197f};
constexpr float kSteamUp = 90, kSteamBlown = 40;

// The face that matches the heat p: the first row whose threshold p lies above.
struct FaceRow {
    float above;
    std::vector<const char*> queue;
};
// Rows must stay in falling order, as the first match wins, and the comparison is strict: 76 gives
// Hot_1, 75 gives Hot_2, 45 already gives the cheerful queue. Minus infinity in the last row
// catches whatever heat is left.
const std::vector<FaceRow>& faceRows() {
    static const std::vector<FaceRow> rows = {
        {75, {"Hot_1"}},
        {45, {"Hot_2"}},
        {-std::numeric_limits<float>::infinity(),
         {"Smile", "Happy", "Idle_EB", "Idle", "Happy_EB", "Idle", "Smile_EB", "Idle"}},
    };
    return rows;
}

// The voices, drawn by random mod 3; each sound step lasts as long as its recording.
struct Voice {
    const char* file;
    float length;
};
// The length in seconds matters beyond the sound: it keeps the layer's action running, and
// sayOneOf stays silent for that time.
constexpr Voice kApproving[3] = {
    {"NOW THE DRINK IS READY TO HAVE ENJOY IT .mp3", 3.5f},
    {"THAT WAS GREAT WORK .mp3", 1.6f},
    {"THAT'S RIGHT .mp3", 1.1f},
};
constexpr Voice kCorrecting[3] = {
    {"AW THAT WAS TOO HOT .mp3", 2.37f},
    {"BLOW SOME MORE .mp3", 1.17f},
    {"MAKE IT COOLER BY BLOWING IT .mp3", 2.4f},
};

std::string lowerCase(std::string s) {
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Whether a skeleton's track needs something queued: nothing plays, or nothing waits.
bool needsQueue(skel::SkeletonAnimation* node) {
    const skel::TrackEntry* current = node->getCurrent(kTrack);
    return !current || !current->getNext();
}

}  // namespace

DrinkView::DrinkView() : ActivityFrame(ActivityId::Drink), lastSideAnimation(kNoAnimation) {}

eng::Scene* DrinkView::scene() { return sceneWith(create()); }

DrinkView* DrinkView::create() { return eng::createAndInit<DrinkView>(); }

// Already scaled to the layer, so it must be compared with a point converted to the layer's space,
// not with a raw design coordinate.
eng::Rect DrinkView::blowZone() {
    const float sx = designFactorX(), sy = designFactorY();
    return {0, 367 * sy, 195 * sx, 300 * sy};
}

// Before init has made the bar, the start value is reported.
float DrinkView::heat() const { return heatBar ? heatBar->getPercentage() : kStartHeat; }

void DrinkView::addSprite(eng::Sprite*& field, const char* file, const char* name, Vec2 position, Vec2 anchor) {
    const float sx = designFactorX(), sy = designFactorY();
    field = eng::Sprite::create(file);
    field->setName(name);
    field->setScale(sx, sy);
    field->setAnchorPoint(anchor);
    field->setPosition(position.x * sx, position.y * sy);
    addChild(field, 0);
}

bool DrinkView::init() {
    if (!initFrame()) return false;
    const float sx = designFactorX(), sy = designFactorY();

    addSprite(background, "Drink_Bg_Ipad.png", "background", {512, 384}, {0.5f, 0.5f});
    addSprite(table, "Drink_Table.png", "table", {570.852417f, 310.069672f}, {0.5f, 1});
    addSprite(thermometerBack, "Drink_Thermometer_1.png", "thermometerBack", kThermometerPosition, {0.5f, 0});
    addSprite(thermometerFront, "Drink_Thermometer_3.png", "thermometerFront", kThermometerPosition, {0.5f, 0});

    heatBar = eng::ProgressTimer::create(eng::Sprite::create("Drink_Thermometer_2.png"));
    heatBar->setName("heatBar");
    heatBar->setType(eng::ProgressTimer::Type::Bar);
    // Midpoint and anchor both lie at the bottom centre, so the bar keeps its foot in place as the
    // percentage falls.
    heatBar->setMidpoint(Vec2(0.5f, 0));
    heatBar->setBarChangeRate(Vec2(1, 1));
    heatBar->setPercentage(kStartHeat);
    heatBar->setAnchorPoint(Vec2(0.5f, 0));
    heatBar->setScale(sx, sy);
    heatBar->setPosition(kThermometerPosition.x * sx, kThermometerPosition.y * sy);
    addChild(heatBar, 0);

    cupSmoke = eng::ParticleSystem::create("cup_smoke.plist");
    cupSmoke->setName("cupSmoke");
    cupSmoke->setScale((sx + sy) / 2);
    cupSmoke->setPosition(386.188721f * sx, 426.830902f * sy);
    addChild(cupSmoke, 0);

    for (size_t i = 0; i < cups.size(); ++i) {
        const std::string file = "Drink_Cup_" + std::to_string(i) + ".png";
        const std::string name = "cups[" + std::to_string(i) + "]";
        addSprite(cups[i], file.c_str(), name.c_str(), kCupPosition, {0.5f, 0});
    }

    // The negative x scale mirrors the skeleton. Hot_1 fits the starting heat of 100; as nothing
    // is queued behind it, HotAnimation adds the next entry on its first run.
    pandaFace = SkeletonDataCache::createWithFile("Panda_Face.json", "Panda_Face.atlas", 1.0f);
    pandaFace->setName("pandaFace");
    pandaFace->setPosition(813.557922f * sx, 174.287521f * sy);
    pandaFace->setScale(-sx * BTN_SCALE_X * 0.2f, sy * 0.2f);
    addChild(pandaFace, 10);
    pandaFace->setAnimation(kTrack, "Hot_1", false);

    pandaSide = SkeletonDataCache::createWithFile("Panda_Side.json", "Panda_Side.atlas", 1.0f);
    pandaSide->setName("pandaSide");
    pandaSide->setPosition(224.54718f * sx, 45.476883f * sy);
    pandaSide->setScale(-sx * BTN_SCALE_X * 0.8f, sy * 0.8f);
    addChild(pandaSide, 10);
    pandaSide->setAnimation(kTrack, "Idle", false);

    // Collects the names that contain "idle" in either case, so both "Idle" and "Idle_EB" qualify.
    // Without skeleton data or a match the pool stays empty, and RandomAnimation falls back to a
    // fixed name.
    if (const skel::SkeletonData* data = pandaSide->getSkeletonData()) {
        for (const auto& animation : data->animations) eng::log("%s", animation->getName().c_str());
        for (const auto& animation : data->animations) {
            if (lowerCase(animation->getName()).find("idle") != std::string::npos) {
                sideIdlePool.push_back(animation->getName());
            }
        }
    }

    // Scheduled without an interval, so both run each frame; they need the two skeletons and the
    // heat bar made above.
    schedule(schedule_selector(DrinkView::RandomAnimation));
    schedule(schedule_selector(DrinkView::HotAnimation));
    startFrame();
    ShowTappedHint(Vec2(kHintPoint.x * sx, kHintPoint.y * sy));
    finishFrame();
    return true;
}

// ---- touches ------------------------------------------------------------------------------

void DrinkView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    if (!blowZone().containsPoint(touchLocation)) return;
    // A second finger while the first one blows adds nothing: one blow, one looping sound.
    if (blowing) return;

    HideIndication();
    restartSidePanda("Bow fishing_1");
    // Set before the first step, because that step may clear it to report that the drink is
    // finished; set afterwards, it would start a looping sound on a completed drink.
    blowing = true;
    cupSmoke->setAngle(kSteamBlown);
    // This step makes even a short tap count for one degree. From 100 to 40 takes 60 steps: one
    // here and 59 timed ones, about 8.85 s of unbroken holding, or 60 separate taps.
    DecreseProgress(0);
    // The press's own step may have finished the drink; then nothing more is started.
    if (!blowing) return;
    schedule(schedule_selector(DrinkView::DecreseProgress), kCoolingInterval);
    blowSoundId = eng::AudioEngine::getInstance()->playEffect("Air Blow.mp3", true);
}

// Only the position is recorded: a finger that slides out of the zone goes on blowing until it
// lifts.
void DrinkView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
}

void DrinkView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    if (blowing) releaseBlowZone();
    eng::log("\n%1f*POSX,%1f*POSY", static_cast<double>(touchLocation.x), static_cast<double>(touchLocation.y));
}

// A finger the system takes away is a finger lifted: the blowing must not go on by itself.
void DrinkView::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    onTouchesEnded(touches, event);
}

// Reached only while the drink is still too hot, since finishing it clears blowing first. The
// timer has to be removed here, or the heat would go on falling with no finger down.
void DrinkView::releaseBlowZone() {
    WrongAppreciation();
    stopBlowSound();
    ShowTappedHint(Vec2(kHintPoint.x * designFactorX(), kHintPoint.y * designFactorY()));
    restartSidePanda("Bow fishing_3");
    unschedule(schedule_selector(DrinkView::DecreseProgress));
    blowing = false;
    cupSmoke->setAngle(kSteamUp);
}

// The id is forgotten once stopped: a press that finishes the drink by itself started no blow,
// and must not stop the previous one a second time.
void DrinkView::stopBlowSound() {
    if (blowSoundId == 0) return;
    eng::AudioEngine::getInstance()->stopEffect(blowSoundId);
    blowSoundId = 0;
}

void DrinkView::restartSidePanda(const char* next) {
    // Clearing drops the queued entries as well, so the panda reacts at once instead of playing
    // out up to four idles first. The setup pose then undoes whatever the interrupted animation
    // left bent. With a null name nothing is queued here, and RandomAnimation supplies an idle on
    // its next run.
    pandaSide->clearTracks();
    pandaSide->setToSetupPose();
    if (next) pandaSide->addAnimation(kTrack, next, false, 0);
}

// ---- cooling ------------------------------------------------------------------------------

void DrinkView::DecreseProgress(float) {
    heatBar->setPercentage(heatBar->getPercentage() - 1);
    if (heatBar->getPercentage() > kReadyHeat) return;

    // Silent if another action still runs on the layer: with heat 41, letting go starts a
    // correcting voice, and a quick new press then finishes the drink without the approving one.
    RightAppreciation();
    stopBlowSound();
    unschedule(schedule_selector(DrinkView::DecreseProgress));
    // Two callers depend on this: onTouchesBegan then starts no timer or sound, and the later
    // lifting of the finger brings no correcting voice.
    blowing = false;
    cupSmoke->stopSystem();
    TouchOff();
    restartSidePanda(nullptr);
    scheduleCompletion([this] { CallLevelCompleted(); }, 1.0f);
    eng::log("LEVEL COMPLETED");
}

// ---- characters ---------------------------------------------------------------------------

void DrinkView::HotAnimation(float) {
    // The heat is read only when the queue needs filling, so a new face waits for the current
    // animation to end. In the cheerful row that means eight entries play between two looks at the
    // heat.
    if (!needsQueue(pandaFace)) return;
    const float p = heatBar->getPercentage();
    for (const FaceRow& row : faceRows()) {
        if (p <= row.above) continue;
        for (const char* name : row.queue) pandaFace->addAnimation(kTrack, name, false, 0);
        return;
    }
}

// Keeps the side panda's queue filled, then voices whichever animation has just become current.
void DrinkView::RandomAnimation(float) {
    if (needsQueue(pandaSide)) {
        if (blowing) {
            // The middle part of a blow: the press queued part 1, this repeats part 2 while the
            // finger is down, and the release restarts with part 3.
            pandaSide->addAnimation(kTrack, "Bow fishing_2", false, 0);
        } else {
            // A skeleton without an idle animation still idles on "Idle".
            const char* idle = "Idle";
            if (!sideIdlePool.empty()) {
                idle = sideIdlePool[eng::Random::next() % sideIdlePool.size()].c_str();
            }
            pandaSide->addAnimation(kTrack, idle, false, 0);
            // Three plain idles after the drawn one space out the variations: one draw for four
            // animations.
            for (int i = 0; i < 3; ++i) pandaSide->addAnimation(kTrack, "Idle", false, 0);
        }
    }

    const skel::TrackEntry* current = pandaSide->getCurrent(kTrack);
    if (!current || !current->getAnimation()) return;
    const std::string& name = current->getAnimation()->getName();
    if (name == lastSideAnimation) return;
    // Remembered even when no recording exists, so the file is looked up once per change and not
    // every frame. Repeats of the same animation in a row speak only once. "Bow fishing_1" leads
    // to "Common_0_bow fishing_1.mp3".
    lastSideAnimation = name;
    const std::string voice = "Common_0_" + lowerCase(name) + ".mp3";
    if (eng::FileUtils::getInstance()->isFileExist(voice)) eng::AudioEngine::getInstance()->playEffect(voice);
}

// ---- voices -------------------------------------------------------------------------------

namespace {

// Taking the array by reference fixes its size at three, so a table of another length would not
// compile and the modulo below cannot run past the end.
void sayOneOf(eng::Node* layer, const Voice (&voices)[3]) {
    // Another voice, the opening sentence or the squeeze still runs: no second voice over it.
    if (layer->getNumberOfRunningActions() > 0) return;
    const Voice& v = voices[eng::Random::next() % 3];
    layer->runAction(SoundAction::create(v.file, v.length));
}

}  // namespace

void DrinkView::RightAppreciation() { sayOneOf(this, kApproving); }

void DrinkView::WrongAppreciation() { sayOneOf(this, kCorrecting); }

// ---- completion ---------------------------------------------------------------------------

void DrinkView::CallLevelCompleted() {
    CompleteActivity();
    // Only the side panda is hidden once the activity is completed; the face stays as it is.
    pandaSide->setVisible(false);
}

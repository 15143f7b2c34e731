/*
 * Builds a side-scrolling room and turns taps in it into walks of a panda that can end in another
 * scene. Table rows become nodes under roomLayer, whose x position is the scroll; the button menu
 * and the language chooser hang on the hub itself and stay put. Completion keys found in the
 * settings store then change the fresh room and set currentSpot, which together with the tapped
 * target selects a route. Actions running on the panda views double as the busy flag that holds
 * back new routes and idle refills. The ways out share openedActivity_ and leaving_, so one scene
 * change wins.
 */
#include "hub/room_view.h"
#include "screens/squeeze.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/skeleton_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/menu.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "hub/routes.h"
#include "screens/activity_table.h"
#include "screens/language_selection.h"
#include "skeleton/skeleton_animation.h"

// init() reads this last and startIntroPan() clears it. As a global it outlives the hub, so a hub
// built later in the same run opens without the pan unless something sets it again.
bool isScroll = true;

namespace {

using eng::Vec2;

constexpr const char* kTapSound = "Other button.mp3";
// HideCup() finds the slot by this exact text, spaces included. If the front panda's skeleton has
// no slot of that name, one line is logged and the cup stays visible.
constexpr const char* kCupSlot = "glass _2 - Copy - Copy";
// Both bounds are x positions of roomLayer: a negative x slides the room left and brings in what
// lies to the right. At -615 the puddle, placed at x 1375, comes out at 760; at 440 the left
// background, centred on -230, comes out at 210.
constexpr float kRoomLeftBound = -615;  // the bathroom in view
constexpr float kRoomRightBound = 440;  // the left side in view

// Handed out by reference, so that setSceneLookup() assigns the very object sceneFor() reads. It
// is made on the first call, which spares callers any dependence on the start-up order of globals.
RoomView::SceneLookup& sceneLookup() {
    static RoomView::SceneLookup lookup;
    return lookup;
}

// ---- layout --------------------------------------------------------------------------------

enum class NodeKind { Picture, Particles, Skeleton };

// One node to create. Of the three member pointers only the one matching `kind` is set, and
// createLayout() writes through it without a test, so kind and pointer must agree; the helper
// functions below set both together.
struct LayoutRow {
    const char* name = nullptr;
    NodeKind kind = NodeKind::Picture;
    eng::Sprite* RoomView::*picture = nullptr;
    eng::ParticleSystem* RoomView::*particles = nullptr;
    skel::SkeletonAnimation* RoomView::*skeleton = nullptr;
    const char* file = nullptr;
    const char* atlas = nullptr;
    Vec2 position;
    int z = 0;
    int tag = eng::kInvalidTag;
    float scaleX = 1, scaleY = 1;
    // The two flags work separately. A panda row has 0.24 on both axes and only this flag set, so
    // a BTN_SCALE_X of 1.5 would give 0.36 across and leave 0.24 upwards.
    bool xTimesButton = false;  // scale X further multiplied by BTN_SCALE_X
    bool yTimesButton = false;  // scale Y further multiplied by BTN_SCALE_Y
    const char* startAnimation = nullptr;  // skeletons: looping on track 0
    bool visible = true;
};

constexpr bool yByButton = true;
constexpr bool shown = true;
constexpr bool hidden = false;

// FIELD(tv) becomes "tv", &RoomView::tv and so fills the first two parameters of the helpers. The
// node's name therefore follows the member's: renaming a member also renames its node for whatever
// looks nodes up by name.
#define FIELD(f) #f, &RoomView::f

// Sets what the three kinds have in common. Whatever a helper does not set afterwards keeps
// LayoutRow's default: scale 1, no tag, visible.
LayoutRow placed(const char* name, NodeKind kind, const char* file, Vec2 p, int z) {
    LayoutRow r;
    r.name = name;
    r.kind = kind;
    r.file = file;
    r.position = p;
    r.z = z;
    return r;
}

LayoutRow picture(const char* name, eng::Sprite* RoomView::*f, const char* file, Vec2 p, int z,
                  int tag = eng::kInvalidTag, bool yTimes = false) {
    LayoutRow r = placed(name, NodeKind::Picture, file, p, z);
    r.picture = f;
    r.tag = tag;
    r.yTimesButton = yTimes;
    return r;
}

LayoutRow particles(const char* name, eng::ParticleSystem* RoomView::*f, const char* file, Vec2 p,
                    int z, float sx = 1, float sy = 1) {
    LayoutRow r = placed(name, NodeKind::Particles, file, p, z);
    r.particles = f;
    r.scaleX = sx;
    r.scaleY = sy;
    return r;
}

// One scale serves both axes, with the button factor on x alone. A row passed as hidden is still
// created and starts its animation; show_Character() later just switches its visibility.
LayoutRow skeleton(const char* name, skel::SkeletonAnimation* RoomView::*f, const char* json,
                   const char* atlas, Vec2 p, int z, float scale, const char* startAnimation,
                   bool visible) {
    LayoutRow r = placed(name, NodeKind::Skeleton, json, p, z);
    r.skeleton = f;
    r.atlas = atlas;
    r.scaleX = scale;
    r.scaleY = scale;
    r.xTimesButton = true;
    r.startAnimation = startAnimation;
    r.visible = visible;
    return r;
}

// The room, in the order its nodes are created (nodes of equal z-order are drawn in this
// order). Rows 1 to 43 are made at once; the bird (row 44) after the idle timer is set.
const std::vector<LayoutRow>& layout() {
    // Built on the first call and kept for the rest of the run, so later hubs reuse it. The member
    // pointers belong to the class and not to one hub, which is what makes that sharing possible.
    static const std::vector<LayoutRow> rows = {
        picture(FIELD(bathroomBackground), "RoomView_Bathroom_Bg.png", {1484, 384}, 0),
        picture(FIELD(leftSideBackground), "RoomView_LeftSideBg.png", {-230, 384}, 0),
        picture(FIELD(roomBackground), "RoomView_Bg.png", {512, 384}, 0),
        picture(FIELD(tableSprite), "RoomView_Table.png", {596, 426}, 0),
        picture(FIELD(clock), "RoomView_Clock.png", {866, 699}, 0, 101, yByButton),
        picture(FIELD(stairDoor), "RoomView_Door_stair.png", {191, 529}, 0),
        particles(FIELD(stairsSparkle), "star.plist", {204, 588}, 0, 0.4f, 0.5f),
        picture(FIELD(lamp), "RoomView_Lamp.png", {789, 560}, 0, 102, yByButton),
        picture(FIELD(pandaFrame), "RoomView_PandaFrame.png", {381, 705}, 0, 103, yByButton),
        picture(FIELD(teddy), "RoomView_Teddy.png", {413, 555}, 0, 104, yByButton),
        picture(FIELD(tv), "RoomView_TV.png", {599, 590}, 0, 105, yByButton),
        picture(FIELD(mouseHouse), "RoomView_Mouse_House.png", {299, 428}, 0),
        particles(FIELD(tableSparkle), "star.plist", {645, 509}, 0, 0.8f, 0.8f),
        picture(FIELD(leftChairShadow), "RoomView_LeftChair_Shadow.png", {406, 133}, 9),
        picture(FIELD(leftChair), "RoomView_LeftChair.png", {395, 239}, 9),
        picture(FIELD(rightChairShadow), "RoomView_RightShadow_Shadow.png", {771, 132}, 9),
        picture(FIELD(rightChair), "RoomView_RightShadow.png", {779, 231}, 9),
        picture(FIELD(roundTableShadow), "RoomView_RoundTableShadow.png", {579, 103}, 9),
        picture(FIELD(roundTable), "RoomView_RoundTable.png", {577, 196}, 9),
        picture(FIELD(cake), "RoomView_RoundTableCake.png", {570, 236}, 9, 106, yByButton),
        picture(FIELD(glassShadow), "RoomView_Glass_Shadow.png", {502, 323}, 9),
        picture(FIELD(glassBack), "RoomView_Glass_Back.png", {502, 323}, 9),
        picture(FIELD(glassShape2), "RoomView_Glass_Shape2.png", {502, 323}, 9),
        picture(FIELD(glassShape), "RoomView_Glass_Shape.png", {502, 323}, 9),
        picture(FIELD(glassFront), "RoomView_Glass_Front.png", {502, 323}, 9),
        particles(FIELD(cupSteam), "cup_smoke.plist", {520, 360}, 9, 0.4f, 0.4f),
        particles(FIELD(glassSparkle), "star3.plist", {516, 324}, 9),
        picture(FIELD(bottleShadow), "RoomView_bottle_shadow.png", {263, 73}, 5, 108, yByButton),
        picture(FIELD(bottle), "RoomView_bottle.png", {256, 72}, 5, 107, yByButton),
        particles(FIELD(bottleSparkle), "star3.plist", {246, 77}, 5),
        picture(FIELD(ballShadow), "RoomView_ball_sadow.png", {746, 71}, 9),
        picture(FIELD(ball), "RoomView_ball.png", {743, 77}, 9),
        picture(FIELD(frontDoor), "RoomView_LeftSideDoor.png", {-5, 352}, 5),
        picture(FIELD(frontDoorUpper), "RoomView_LeftSideDoor_Upr.png", {-3, 386}, 5),
        particles(FIELD(doorSparkle), "star2.plist", {14, 343}, 5),
        picture(FIELD(bathroomDoor), "RoomView_RightSideDoor.png", {1039, 340}, 5),
        picture(FIELD(bathroomDoorUpper), "DoorView_RightSideDoorUpper.png", {1041, 384}, 10),
        picture(FIELD(bathTap), "RoomView_Tap.png", {1381, 582}, 5),
        picture(FIELD(puddle), "BV_Water_3.png", {1375, 220}, 5),
        particles(FIELD(puddleSparkle), "star.plist", {1375, 220}, 5, 0.8f, 0.8f),
        skeleton(FIELD(frontPanda), "Panda_Front.json", "Panda_Front.atlas", {184, 277}, 8, 0.24f,
                 "Idle", shown),
        skeleton(FIELD(backPanda), "Panda_Back.json", "Panda_Back.atlas", {184, 277}, 8, 0.24f,
                 "Stair_up_Quick", hidden),
        skeleton(FIELD(sidePanda), "Panda_Side.json", "Panda_Side.atlas", {184, 277}, 8, 0.24f,
                 "Walk_EB", hidden),
        skeleton(FIELD(bird), "Bird.json", "Bird.atlas", {-148, 470}, 5, 0.2f, "Idle", shown),
    };
    return rows;
}
// Also the zero-based index of the bird's row: init() uses it as the end of the first
// createLayout() range and the start of the second. Adding or removing a row above the bird must
// change it by the same amount.
constexpr size_t kRoomRows = 43;  // rows made before the bird

// The skeleton is loaded at scale 1 because its size is set on the node later, from the layout row
// or from pandaViewScale(). The result may be null, so callers test it before use.
skel::SkeletonAnimation* makeSkeleton(const char* json, const char* atlas) {
    skel::SkeletonAnimation* node = SkeletonDataCache::createWithFile(json, atlas, 1.0f);
    if (node) node->setSkin("default");
    return node;
}

// ---- targets -------------------------------------------------------------------------------

struct TargetRow {
    walk::Target target;
    eng::Sprite* RoomView::*sprite;
    bool aroundStairDoor;  // a fixed area around the door instead of the picture's box
};

// In the order a tap tests them.
constexpr std::array<TargetRow, 6> kTargets = {{
    {walk::Target::Puddle, &RoomView::puddle, false},
    {walk::Target::Bottle, &RoomView::bottle, false},
    {walk::Target::Glass, &RoomView::glassFront, false},
    {walk::Target::Table, &RoomView::tableSprite, false},
    {walk::Target::StairsDoor, &RoomView::stairDoor, true},
    {walk::Target::FrontDoor, &RoomView::frontDoor, false},
}};

// The rectangle is in roomLayer's coordinates, as the sprites are its children, so the point
// tested against it must be converted to that space first. A sprite that could not be made gives a
// default rectangle instead of a null access.
eng::Rect hitArea(const RoomView& hub, const TargetRow& row) {
    const eng::Sprite* s = hub.*row.sprite;
    if (!s) return {};
    if (!row.aroundStairDoor) return s->getBoundingBox();
    // With the door at (191, 529) this covers x 131 to 251 and y 469 to 669: 60 to either side, 60
    // below the position and 140 above it.
    return {s->getPositionX() - 60, s->getPositionY() - 60, 120, 200};
}

// ---- idle queues ---------------------------------------------------------------------------

constexpr int kIdleQueueLength = 2001;
// A draw queues one idle and, for four values in seven, a look before it. With every animation
// found, 1000 draws give between 1000 and 2000 entries, about 1570 on average.
constexpr int kBirdDraws = 1000;

// Expression by v = r & 7 when the first coin shows 1.
constexpr const char* kPandaExpressions[8] = {"Right", "Idle_EB", "Left", "Right",
                                              "Idle",  "Idle",    "Idle", "Idle"};
// Indexed like the panda's table, but the upper four places hold "Up" instead of "Idle". The first
// coin shows 1 half the time and four of eight values then give "Up", so it makes up about a
// quarter of her queue.
constexpr const char* kMotherExpressions[8] = {"Down", "Idle_EB", "Left", "Right",
                                               "Up",   "Up",      "Up",   "Up"};
// Bird: a look by k = r mod 7 (none for 4 to 6), then "Idle" or "Idle_EB" by a coin.
constexpr const char* kBirdLooks[7] = {"Idle_Left", "Idle_Right", "Idle_Down", "Idle_Up",
                                       nullptr,     nullptr,      nullptr};

uint32_t coin() { return eng::Random::next() & 1u; }

void stopSparkle(eng::ParticleSystem* p) {
    if (p) p->stopSystem();
}

// Without `showAgain` the trailing delay changes nothing on screen, but it keeps an action running
// on the node for that time. The node then stays hidden until something else shows it.
void hideFor(eng::Node* n, float seconds, bool showAgain) {
    if (!n) return;
    if (showAgain)
        n->runAction(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(seconds),
                                            eng::Show::create()}));
    else
        n->runAction(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(seconds)}));
}

}  // namespace

// ---- completion keys -----------------------------------------------------------------------

// What the hub itself does with an activity's completion key. The key, and the spot the panda
// is put at, are the activity's row (screens/activity_table.h), which its completion writes by.
struct RoomView::CompletionRow {
    ActivityId activity;
    // Must name a member, since consumeCompletionKeys() reads through it untested, while the two
    // function pointers below may be null. The particle system itself may be missing;
    // stopSparkle() accepts that.
    eng::ParticleSystem* RoomView::*sparkle;
    void (RoomView::*change)();      // the room's further changes, before the panda is placed
    void (RoomView::*afterClear)();  // what starts once the key is cleared
};

void RoomView::putClothOnTable() {
    if (tableSprite) tableSprite->setTexture("table_with_clothes.png");
}

// Runs while the completion keys are consumed, before the panda is moved to the activity's spot.
// Without a front panda there is no drink to time the rest by, so just the steam stops and the
// glass stays as it is.
void RoomView::startDrinkingScene() {
    stopSparkle(cupSteam);
    if (!frontPanda) return;
    // The layout left "Idle" looping on track 0, and it would go on under the drink on track 1.
    // The wait started below also makes IdleExpressionFront() pass this panda over; its refill
    // clears the tracks and would cut the drink short.
    frontPanda->clearTracks();
    frontPanda->setAnimation(1, "Drink", false);
    float drink = GetAnimationDuration(frontPanda, "Drink");
    // The delay keeps the hub busy, so taps start no route while the panda drinks.
    frontPanda->runAction(eng::DelayTime::create(drink));
    for (eng::Node* n : {static_cast<eng::Node*>(glassShadow), static_cast<eng::Node*>(glassBack),
                         static_cast<eng::Node*>(glassFront)})
        hideFor(n, drink, true);
    // The glass is empty now: its contents stay hidden.
    for (eng::Node* n : {static_cast<eng::Node*>(glassShape2), static_cast<eng::Node*>(glassShape)})
        hideFor(n, drink, false);
    // Timed to the length of the drink, so the cup in the panda's skeleton disappears as the
    // room's own glass comes back.
    scheduleOnce(schedule_selector(RoomView::HideCup), drink);
}

void RoomView::showBathroom() {
    if (puddle) puddle->setVisible(false);
    roomLayer->setPosition(kRoomLeftBound, 0);
}

// Only makes the two views, both invisible; startMotherPandaScene() sets them going once the key
// is cleared. A skeleton that fails to load is skipped, and the later steps test the members for
// null.
void RoomView::createMotherPanda() {
    const Vec2 s = pandaViewScale();
    struct Mother {
        skel::SkeletonAnimation* RoomView::*field;
        const char* name;
        const char* json;
        const char* atlas;
        Vec2 position;
        bool loop;
    };
    const Mother mothers[] = {
        {&RoomView::femaleSidePanda, "femaleSidePanda", "Panda_Female_Side.json",
         "Panda_Female_Side.atlas", {100, 20}, true},
        {&RoomView::femaleFrontPanda, "femaleFrontPanda", "panda_Female_front.json",
         "panda_Female_front.atlas", {380, 20}, false},
    };
    for (const Mother& m : mothers) {
        skel::SkeletonAnimation* node = makeSkeleton(m.json, m.atlas);
        if (!node) continue;
        node->setName(m.name);
        node->setPosition(m.position);
        node->setAnimation(0, "Walk_EB", m.loop);
        // The negative x scale mirrors the view to face the other way.
        node->setScale(-s.x, s.y);
        node->setVisible(false);
        roomLayer->addChild(node, 9);
        this->*m.field = node;
    }
    // Lifts the panda from 8 to the level the mother is added at. show_Character() puts it back to
    // 8 when a route next switches views.
    if (frontPanda) frontPanda->setLocalZOrder(9);
}

// The side view walks from x 100 to 450 in two seconds and hides; the front view waits the same
// two seconds and then appears at x 380, so one takes over from the other. Changing one of the two
// times means changing the other.
void RoomView::startMotherPandaScene() {
    if (femaleSidePanda) {
        femaleSidePanda->setVisible(true);
        femaleSidePanda->runAction(
            eng::Sequence::create({eng::MoveTo::create(2, Vec2(450, 20)), eng::Hide::create()}));
    }
    if (femaleFrontPanda) {
        // The closing delay lasts as long as "Hi" and keeps an action running on this view, so
        // IdleExpressionFront() does not clear the greeting away halfway.
        femaleFrontPanda->runAction(eng::Sequence::create(
            {eng::DelayTime::create(2), eng::Show::create(),
             SetAnimation::create(femaleFrontPanda, "Hi", false),
             eng::DelayTime::create(GetAnimationDuration(femaleFrontPanda, "Hi"))}));
    }
    // Busy while the mother comes in and greets.
    if (frontPanda) frontPanda->runAction(eng::DelayTime::create(3.5f));
}

// Needs the finished layout, since it stops sparkles and moves the panda views. If the Table and
// Stair keys are both set, both sparkles stop and the cloth is laid, and Stair, being later,
// settles the position and currentSpot if its spot is not 0.
void RoomView::consumeCompletionKeys() {
    // Tested in this order; with several keys true the last one decides the spot.
    static const CompletionRow kCompletionRows[] = {
        {ActivityId::Table, &RoomView::tableSparkle, &RoomView::putClothOnTable, nullptr},
        {ActivityId::Food, &RoomView::bottleSparkle, nullptr, nullptr},
        {ActivityId::Drink, &RoomView::glassSparkle, &RoomView::startDrinkingScene, nullptr},
        {ActivityId::Bathroom, &RoomView::puddleSparkle, &RoomView::showBathroom, nullptr},
        {ActivityId::Stair, &RoomView::stairsSparkle, nullptr, nullptr},
        // The door's key is written by its chain stage.
        {ActivityId::OutDoorChain, &RoomView::doorSparkle, &RoomView::createMotherPanda,
         &RoomView::startMotherPandaScene},
    };
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    for (const CompletionRow& row : kCompletionRows) {
        const ActivityProfile& activity = activityProfile(row.activity);
        if (!activity.completionKey || !store->getBoolForKey(activity.completionKey)) continue;
        stopSparkle(this->*row.sparkle);
        if (row.change) (this->*row.change)();
        // Spot 0 means the activity has no place of its own: the panda and currentSpot stay as
        // they were. Otherwise all three views move, hidden ones too, so a later switch of view
        // does not make the panda jump.
        if (const HubSpot& at = activity.hubSpot; at.spot != 0) {
            for (skel::SkeletonAnimation* v : {frontPanda, sidePanda, backPanda})
                if (v) v->setPosition(at.position);
            currentSpot = at.spot;
        }
        // Cleared and flushed before afterClear starts anything, so a scene that has begun is not
        // played again when the next hub reads the store.
        store->setBoolForKey(activity.completionKey, false);
        store->flush();
        if (row.afterClear) (this->*row.afterClear)();
    }
}

// ---- set-up --------------------------------------------------------------------------------

eng::Scene* RoomView::scene() {
    eng::Scene* s = eng::Scene::create();
    RoomView* hub = RoomView::create();
    if (s && hub) s->addChild(hub);
    return s;
}

RoomView* RoomView::create() { return eng::createAndInit<RoomView>(); }

void RoomView::setSceneLookup(SceneLookup lookup) { sceneLookup() = std::move(lookup); }

// The factory returned can always be called, but what it makes may be null, as the fallback shows.
// The fallback captures the name by value because it is called after this function's argument may
// be gone.
SceneFactory RoomView::sceneFor(const std::string& className) const {
    if (sceneLookup()) {
        if (SceneFactory f = sceneLookup()(className)) return f;
    }
    // Only a scene table missing a row gets here: the hub stays, with one line to say why.
    return [className]() -> eng::Scene* {
        eng::log("RoomView: no screen called %s to go to", className.c_str());
        return nullptr;
    };
}

// The order matters: the layout comes first because the bird's animation and the completion keys
// work on its nodes, and the pan comes after the keys because it sets roomLayer's position, which
// a completion may have set too.
bool RoomView::init() {
    if (!eng::Layer::init()) return false;
    // 1.
    GoogleAnalytics::sendScreen("Wardlebee_RoomView");
    setKeypadEnabled(false);
    currentSpot = 1;
    demoClass::OrvikPromotion_HideMoreButton();
    // 2.
    roomLayer = eng::Layer::create();
    roomLayer->setName("roomLayer");
    addChild(roomLayer, 0);
    createLayout(0, kRoomRows);
    // 3.
    schedule(schedule_selector(RoomView::IdleExpressionFront), 2.5f, eng::kRepeatForever, 1.5f);
    // 4.
    createLayout(kRoomRows, layout().size());
    IdleBirdAnimation();
    // 5.
    consumeCompletionKeys();
    // 6.
    createButtons();
    // 7.
    scheduleOnce(schedule_selector(RoomView::Set_Touch_On), 1.0f);
    setKeypadEnabled(false);
    // Until this fires the back key does nothing, which covers the first three seconds of the
    // room.
    scheduleOnce(schedule_selector(RoomView::Set_KeyPad_On), 3.0f);
    // 8.
    ScaleMyView_Init();
    schedule(schedule_selector(RoomView::ScaleMyView));
    // 9.
    isMainScreen = false;
    scheduleOnce(schedule_selector(RoomView::ShowFullAd), 1.0f);
    // 10.
    if (isScroll) startIntroPan();
    // Keeps references to the chooser's first pictures for as long as the hub lives. The texture
    // cache may trim pictures that nobody else holds, and they would then have to be decoded again
    // when the chooser opens. The list is empty when decode-ahead is off.
    chooserPictures_ = eng::TextureCache::getInstance()->prefetchAll(LanguageSelection::firstPictures());
    return true;
}

// Creates rows first to last - 1 and stops at the end of the table if `last` is larger. Nodes go
// in row by row, which gives nodes of equal z their drawing order.
void RoomView::createLayout(size_t first, size_t last) {
    const auto& rows = layout();
    for (size_t i = first; i < last && i < rows.size(); ++i) {
        const LayoutRow& row = rows[i];
        float sx = row.scaleX * (row.xTimesButton ? BTN_SCALE_X : 1.0f);
        float sy = row.scaleY * (row.yTimesButton ? BTN_SCALE_Y : 1.0f);
        eng::Node* node = nullptr;
        switch (row.kind) {
            case NodeKind::Picture: {
                eng::Sprite* s = eng::Sprite::create(row.file);
                // The member is written even when creation failed, so it holds null and the null
                // tests elsewhere in the class work. The same goes for the other two kinds.
                this->*row.picture = s;
                node = s;
                break;
            }
            case NodeKind::Particles: {
                eng::ParticleSystem* p = eng::ParticleSystem::create(row.file);
                this->*row.particles = p;
                node = p;
                break;
            }
            case NodeKind::Skeleton: {
                skel::SkeletonAnimation* sk = makeSkeleton(row.file, row.atlas);
                if (sk) sk->setAnimation(0, row.startAnimation, true);
                this->*row.skeleton = sk;
                node = sk;
                break;
            }
        }
        if (!node) continue;  // already reported by the engine; the room goes on without it
        node->setName(row.name);
        node->setPosition(row.position);
        node->setScale(sx, sy);
        node->setVisible(row.visible);
        roomLayer->addChild(node, row.z, row.tag);
    }
}

// The menu is a child of the hub at z 100, above roomLayer at 0 and below the chooser at 1000.
// Unlike the room it does not move when the layer is dragged.
void RoomView::createButtons() {
    buttonMenu = eng::Menu::create();
    buttonMenu->setName("buttonMenu");
    buttonMenu->setPosition(0, 0);
    struct ButtonRow {
        eng::MenuItemImage* RoomView::*field;
        const char* name;
        const char* image;
        Vec2 position;
        int tag;
    };
    // ButtonAction() tells the buttons apart by these tags. The clock has tag 101 as well, but
    // under roomLayer, where routeTap() looks for it, so the two do not meet.
    const ButtonRow rows[] = {
        {&RoomView::backButton, "backButton", "Back.png", {56, 706}, 100},
        {&RoomView::languageButton, "languageButton", "Level_multi.png", {156, 706}, 101},
    };
    for (const ButtonRow& b : rows) {
        eng::MenuItemImage* item =
            eng::MenuItemImage::create(b.image, b.image, [this](eng::Ref* sender) { ButtonAction(sender); });
        if (!item) continue;
        item->setName(b.name);
        item->setPosition(b.position);
        item->setTag(b.tag);
        item->setScale(1, BTN_SCALE_Y);
        buttonMenu->addChild(item);
        this->*b.field = item;
    }
    addChild(buttonMenu, 100);
}

// Takes 4.3 seconds: a 0.3 wait, 3 from the bathroom end to x 400, and 1 back to 0. The turning
// point 400 lies inside the right bound of 440. The last step switches touches on.
void RoomView::startIntroPan() {
    setTouchEnabled(false);
    isScroll = false;
    roomLayer->setPosition(kRoomLeftBound, 0);
    roomLayer->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3f), eng::MoveTo::create(3, Vec2(400, 0)),
         eng::MoveTo::create(1, Vec2(0, 0)), eng::CallFunc::create([this] { Set_Touch_On(0); })}));
}

// ---- squeeze -------------------------------------------------------------------------------

void RoomView::ScaleMyView_Init() { applySqueezeNow(this); }

void RoomView::ScaleMyView(float) { animateSqueezeIfAsked(this); }

// ---- touches -------------------------------------------------------------------------------

void RoomView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    touchPoint = convertToNodeSpace(p);
    touchStartInRoom = roomLayer->convertToNodeSpace(p);
    // Stores the distance between layer and finger, so the room does not jump to the finger when a
    // drag starts. With the layer at 0 and the finger at 500 the offset is -500; moving the finger
    // to 300 gives x = -200.
    dragOffset = roomLayer->getPosition() - touchPoint;
}

void RoomView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchPoint = convertToNodeSpace(touches.front()->getLocation());
    const float x = dragOffset.x + touchPoint.x;
    // A position outside the bounds is ignored, not clamped: after a quick drag the layer rests at
    // the last position that was inside, which may be some way short of the bound.
    if (x > kRoomLeftBound && x < kRoomRightBound) roomLayer->setPositionX(x);
}

void RoomView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    touchPoint = convertToNodeSpace(p);
    // Converted through the layer, so the scroll is taken out: with the layer at -200, a finger at
    // hub x 500 is at room x 700, the coordinates the layout uses.
    const Vec2 roomPoint = roomLayer->convertToNodeSpace(p);
    eng::log("ccp(POSX*%2.0f,POSY*%2.0f)", static_cast<double>(roomPoint.x),
             static_cast<double>(roomPoint.y));
    routeTap(roomPoint);
}

bool RoomView::isBusy() const {
    // Skeleton animations are not node actions; only moves, waits and the like count.
    for (const skel::SkeletonAnimation* v : {frontPanda, sidePanda, backPanda})
        if (v && v->getNumberOfRunningActions() > 0) return true;
    return false;
}

// The three parts are independent, so one tap can do several things: the bottle has tag 107 and is
// also a target, so it wiggles and, if the panda is free, is walked to as well. The wiggle ends at
// scale 1 by BTN_SCALE_Y, the scale the layout gave the tagged pictures, so repeated taps do not
// change their size.
void RoomView::routeTap(const Vec2& roomPoint) {
    // Decorations wiggle.
    for (int tag = 101; tag <= 108; ++tag) {
        eng::Node* n = roomLayer->getChildByTag(tag);
        if (!n || !n->getBoundingBox().containsPoint(roomPoint) || n->getNumberOfRunningActions() > 0)
            continue;
        n->runAction(eng::Sequence::create({eng::ScaleTo::create(0.2f, 0.9f, 0.9f * BTN_SCALE_Y),
                                            eng::ScaleTo::create(0.2f, 1.0f, BTN_SCALE_Y)}));
    }
    // The ball bounces where it lies.
    if (ball && ball->getBoundingBox().containsPoint(roomPoint) && ball->getNumberOfRunningActions() == 0) {
        eng::AudioEngine::getInstance()->playEffect(kTapSound);
        // Must match the ball's position in the layout. All three jumps end here, 50, 25 and 10
        // high, so the ball comes down where it started.
        const Vec2 rest(743, 77);
        ball->runAction(eng::Sequence::create({eng::JumpTo::create(0.8f, rest, 50, 1),
                                               eng::JumpTo::create(0.6f, rest, 25, 1),
                                               eng::JumpTo::create(0.4f, rest, 10, 1)}));
    }
    // The first target under the finger, while the panda is free.
    if (isBusy()) return;
    // The first row that contains the point wins, so where areas overlap the order of kTargets
    // decides.
    for (const TargetRow& row : kTargets) {
        if (!hitArea(*this, row).containsPoint(roomPoint)) continue;
        setTouchEnabled(false);
        setKeypadEnabled(false);
        eng::AudioEngine::getInstance()->playEffect(kTapSound);
        // init() has a timer that switches the back key on after three seconds. Left running, it
        // would undo the line above during an early walk to the puddle.
        if (row.target == walk::Target::Puddle) unschedule(schedule_selector(RoomView::Set_KeyPad_On));
        const int route = walk::routeFor(row.target, currentSpot);
        if (route == 0) return;
        // The route starts on the next frame.
        runAction(eng::Sequence::create(
            {eng::CallFuncO::create([this](eng::Integer* n) { WalkCharacter(n); }, route)}));
        return;
    }
}

// ---- routes --------------------------------------------------------------------------------

skel::SkeletonAnimation* RoomView::view(walk::Actor v) {
    // Hub is not one of the panda views and gives null, as does a value outside the enumerators,
    // so callers test the result.
    switch (v) {
        case walk::Actor::Front: return frontPanda;
        case walk::Actor::Back: return backPanda;
        case walk::Actor::Side: return sidePanda;
        case walk::Actor::Hub: return nullptr;
    }
    return nullptr;
}

void RoomView::WalkCharacter(eng::Integer* route) {
    const int n = route ? route->getValue() : 0;
    currentRoute = n;
    // The idle refill clears the panda's tracks, so left scheduled it could replace a route's
    // animation whenever no action is running on the panda.
    unschedule(schedule_selector(RoomView::IdleExpressionFront));
    if (const walk::Route* r = walk::findRoute(n)) playRoute(*r, *this);
}

// Starts from a clean state: all three views hidden, at z 8 and at the normal scale, which also
// undoes mirroring. Then one is shown. A null argument counts as 0, and a number outside 1 to 3
// leaves all of them hidden.
void RoomView::show_Character(eng::Integer* viewNumber) {
    const Vec2 s = pandaViewScale();
    for (skel::SkeletonAnimation* v : {frontPanda, backPanda, sidePanda}) {
        if (!v) continue;
        v->setVisible(false);
        v->setLocalZOrder(8);
        v->setScale(s.x, s.y);
    }
    const int n = viewNumber ? viewNumber->getValue() : 0;
    if (n < 1 || n > 3) return;
    if (skel::SkeletonAnimation* v = view(static_cast<walk::Actor>(n))) v->setVisible(true);
}

// The bottle and its shadow stay away exactly as long as "Bottle_Eating" lasts. Their running
// sequences also keep routeTap() from wiggling them meanwhile. Without a front panda the time is 0
// and they reappear at once.
void RoomView::hide_Bottle() {
    stopSparkle(bottleSparkle);
    const float eating = frontPanda ? GetAnimationDuration(frontPanda, "Bottle_Eating") : 0.0f;
    hideFor(bottleShadow, eating, true);
    hideFor(bottle, eating, true);
}

void RoomView::HideCup(float) {
    skel::Slot* slot = frontPanda ? frontPanda->findSlot(kCupSlot) : nullptr;
    if (!slot) {
        eng::log("RoomView: the front panda has no slot \"%s\"; the cup stays", kCupSlot);
        return;
    }
    slot->color.a = 0;
}

// ---- idle life -----------------------------------------------------------------------------

namespace {

// Names resolved once per refill: a queue of thousands of entries would otherwise look each
// name up (and log a missing one) thousands of times.
const skel::Animation* findIdleAnimation(skel::SkeletonAnimation* sk, const char* name) {
    const skel::SkeletonData* data = sk->getSkeletonData();
    const skel::Animation* a = data ? data->findAnimation(name) : nullptr;
    if (!a) eng::log("RoomView: the skeleton has no animation \"%s\"; it is left out of the idle queue", name);
    return a;
}

}  // namespace

// Replaces the panda's queue with fresh random entries, two draws for each. From the panda's table
// "Idle" comes up 1/4 + 1/2 * 4/8 = 1/2 of the time, "Idle_EB" 5/16, "Right" 1/8 and "Left" 1/16.
// `panda` and all eight names must not be null, since the names are compared as strings.
void RoomView::queueIdleExpressions(skel::SkeletonAnimation* panda, const char* const* byValue) {
    const skel::Animation* idle = findIdleAnimation(panda, "Idle");
    const skel::Animation* idleEB = findIdleAnimation(panda, "Idle_EB");
    const skel::Animation* expressions[8];
    for (int v = 0; v < 8; ++v)
        expressions[v] = byValue[v] == std::string_view("Idle")      ? idle
                         : byValue[v] == std::string_view("Idle_EB") ? idleEB
                                                                     : findIdleAnimation(panda, byValue[v]);
    skel::AnimationState& state = panda->getState();
    panda->clearTracks();
    for (int i = 0; i < kIdleQueueLength; ++i) {
        const skel::Animation* a;
        if (coin() == 0)
            a = coin() == 0 ? idle : idleEB;
        else
            a = expressions[eng::Random::next() & 7u];
        // A missing animation was logged during the look-up and is null here; its entry is
        // dropped, which makes the queue shorter.
        if (a) state.addAnimation(0, a, false, 0);
    }
}

// Passes over a view with an action running, such as the waits that accompany the drink and the
// greeting, because a refill would wipe out its animation.
void RoomView::IdleExpressionFront(float) {
    if (frontPanda && frontPanda->getNumberOfRunningActions() == 0)
        queueIdleExpressions(frontPanda, kPandaExpressions);
    if (femaleFrontPanda && femaleFrontPanda->getNumberOfRunningActions() == 0)
        queueIdleExpressions(femaleFrontPanda, kMotherExpressions);
}

void RoomView::IdleBirdAnimation() {
    if (!bird) return;
    const skel::Animation* looks[7];
    for (int k = 0; k < 7; ++k) looks[k] = kBirdLooks[k] ? findIdleAnimation(bird, kBirdLooks[k]) : nullptr;
    const skel::Animation* idle = findIdleAnimation(bird, "Idle");
    const skel::Animation* idleEB = findIdleAnimation(bird, "Idle_EB");
    skel::AnimationState& state = bird->getState();
    bird->clearTracks();
    for (int i = 0; i < kBirdDraws; ++i) {
        // Remainders 4 to 6 have no look, so roughly three draws in seven queue an idle alone. The
        // idle that follows each look keeps two looks from being played back to back.
        if (const skel::Animation* look = looks[eng::Random::next() % 7u]) state.addAnimation(0, look, false, 0);
        if (const skel::Animation* a = coin() == 1 ? idle : idleEB) state.addAnimation(0, a, false, 0);
    }
}

// ---- buttons, back key, leaving ------------------------------------------------------------

void RoomView::ShowFullAd(float) { demoClass::ShowFullScreenAd(); }
void RoomView::Set_Touch_On(float) { setTouchEnabled(true); }
void RoomView::Set_KeyPad_On(float) { setKeypadEnabled(true); }

void RoomView::ButtonAction(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    // Presses are ignored while the chooser is open or the button has more than one action
    // running; the line below adds the case of a hub that is already leaving.
    if (!button || getChildByTag(kLanguageChooserTag) || button->getNumberOfRunningActions() > 1) return;
    if (openedActivity_ || leaving_) return;
    const int tag = button->getTag();
    if (tag != 100 && tag != 101) return;
    // Shrinks for 0.2 s and returns in 0.1 s, so the press ends just as Navigation() runs 0.3 s
    // later. Ending on an absolute scale brings the button back to the size createButtons() gave
    // it however often it is pressed.
    button->runAction(eng::Sequence::create(
        {eng::ScaleBy::create(0.2f, 0.9f, 0.9f), eng::ScaleTo::create(0.1f, 1.0f, BTN_SCALE_Y)}));
    if (tag == 100) {
        setKeypadEnabled(false);
        buttonMenu->setEnabled(false);
        navigationChoice = 1;
        // Set at the press and not when the scene changes, so open_View() and the back key already
        // do nothing during the 0.3 s in between.
        leaving_ = true;
    } else {
        navigationChoice = 2;
    }
    demoClass::OrvikPromotion_HideMoreButton();
    scheduleOnce(schedule_selector(RoomView::Navigation), 0.3f);
    eng::AudioEngine::getInstance()->playEffect(kTapSound);
}

void RoomView::Navigation(float) {
    // A route that opened its activity during the press's 0.3 s has the last word, and a hub
    // already on its way out gets no chooser over it.
    if (openedActivity_) return;
    if (navigationChoice == 1) {
        eng::Director::getInstance()->replaceScene(
            eng::TransitionFade::create(1.0f, sceneFor("MainScreen")()));
    } else if (navigationChoice == 2 && !leaving_ && !getChildByTag(kLanguageChooserTag)) {
        // A second press within the 0.3 s would otherwise stack a second chooser.
        if (eng::Layer* chooser = createLanguageChooser()) addChild(chooser, 1000, kLanguageChooserTag);
    }
}

// Works from the top down: an open chooser is closed first and the hub stays, and a further press
// leaves for the main screen. Both flags are tested so that a scene change already under way is
// not followed by a second.
void RoomView::onKeyBackClicked() {
    if (openedActivity_) return;
    if (eng::Node* chooser = getChildByTag(kLanguageChooserTag)) {
        // A chosen language leaves for the title screen in a moment; that restart must happen.
        if (chooserIsNavigating()) return;
        removeChild(chooser);
        return;
    }
    if (leaving_) return;
    buttonMenu->setEnabled(false);
    setKeypadEnabled(false);
    leaving_ = true;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, sceneFor("MainScreen")()));
}

// The scene is made before openedActivity_ is set. If the number has no row or the factory returns
// null, the flag stays false and the hub's other ways out still work.
void RoomView::open_View(eng::Integer* activity) {
    if (leaving_ || openedActivity_ || chooserIsNavigating()) return;
    const ActivityProfile* row = activityOpenedBy(activity ? activity->getValue() : 0);
    if (!row) return;
    eng::Scene* next = sceneFor(row->className)();
    if (!next) return;
    openedActivity_ = true;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1.0f, next));
}

eng::Layer* RoomView::createLanguageChooser() {
    LanguageSelection* chooser = LanguageSelection::create();
    // One way out: a route that opened its activity first keeps it, and a chosen language
    // that leaves first makes the hub's own ways out do nothing.
    if (chooser) {
        // The chooser asks this before it leaves. False means another way out came first; true
        // also claims the exit by setting leaving_, so asking is not free of effects and a second
        // call returns false.
        chooser->setLeaveCheck([this] {
            if (openedActivity_ || leaving_) return false;
            leaving_ = true;
            return true;
        });
    }
    return chooser;
}

bool RoomView::chooserIsNavigating() const {
    // With no chooser open the look-up gives null, the cast passes null on, and the answer is
    // false.
    const auto* chooser = dynamic_cast<const LanguageSelection*>(getChildByTag(kLanguageChooserTag));
    return chooser && chooser->hasChosenLanguage();
}

// RoomView in-process: the director driven frame by frame over a small skeleton pack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/input/menu.h"
#include "engine/particles/particle_system.h"
#include "engine/sprites/sprite.h"
#include "hub/room_view.h"
#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton_animation.h"
#include "hub/routes.h"
#include "screens/activity_frame.h"
#include "tests/hub/route_index.h"
#include "screens/language_selection.h"
#include "tests/hub/hub_harness.h"

using hubtest::Hub;
using eng::Vec2;

namespace {

struct SpotRow {
    int spot;
    const char* key;  // the completion key that puts the panda there; null for spot 1
};
const SpotRow kSpots[] = {{1, nullptr}, {2, "FromBathView"}, {3, "FromOutDoorView"},
                          {4, "FromFoodView"}, {5, "FromDrinkView"}};

// A point inside each target's hit area, in room coordinates: where its picture is placed
// (the pictures are missing here, so their placeholders decide the boxes).
Vec2 targetPoint(const RoomView& hub, walk::Target t) {
    switch (t) {
        case walk::Target::Puddle: return hub.puddle->getPosition();
        case walk::Target::Bottle: return hub.bottle->getPosition();
        case walk::Target::Glass: return hub.glassFront->getPosition();
        case walk::Target::Table: return hub.tableSprite->getPosition();
        case walk::Target::StairsDoor: return hub.stairDoor->getPosition();
        case walk::Target::FrontDoor: return hub.frontDoor->getPosition();
    }
    return {};
}

const char* activityClass(int index) {
    static const char* names[] = {"", "StairView", "OutDoorView", "GoodView", "TableView", "DrinkView", "BathroomView"};
    return names[index];
}

float fixtureLength(std::string_view name) {
    // The lengths the route reads: on the view that plays the animation.
    const char* json = routeindex::lengthReadOnSideView(name) ? "Panda_Side.json" : "Panda_Front.json";
    return hubtest::fixtureLength(json, std::string(name));
}

// Starts the hub at the route's spot and lets the returning scene (drinking, mother panda)
// finish, so that the tap is taken.
RoomView* startAtSpot(Hub& h, int spot) {
    for (const auto& s : kSpots)
        if (s.spot == spot && s.key) h.setKey(s.key);
    RoomView* hub = h.start();
    h.runFor(4.0);
    hub->roomLayer->setPositionX(0);
    return hub;
}

}  // namespace

// The pack gives the front and the side view the same "Idle_EB"; here they differ, so this
// catches a route that waits on the length read from the wrong view.
TEST(RoomViewRoutes, EveryTargetFromEverySpotOpensItsActivityAtTheRouteTime) {
    for (const walk::Route& route : walk::allRoutes()) {
        SCOPED_TRACE("route " + std::to_string(route.number));
        Hub h;
        RoomView* hub = startAtSpot(h, route.fromSpot);
        ASSERT_NE(hub, nullptr);
        ASSERT_EQ(hub->currentSpot, route.fromSpot);
        Vec2 p = targetPoint(*hub, route.target);
        if (route.target == walk::Target::Puddle) hub->roomLayer->setPositionX(-600);
        const size_t changesBefore = h.changes.size();
        const double tappedAt = h.now();
        h.tap(h.onScreen(p));
        ASSERT_EQ(hub->currentRoute, route.number);
        const double open = routeindex::opensAfter(routeindex::row(route.number), fixtureLength);
        // Nothing until the route's time has passed.
        while (h.now() < tappedAt + open - 0.05) h.frame();
        EXPECT_EQ(h.changes.size(), changesBefore) << "left the hub early";
        h.runFor(0.2);
        ASSERT_EQ(h.changes.size(), changesBefore + 1);
        const auto& c = h.changes.back();
        EXPECT_EQ(c.screen, activityClass(walk::activityOf(route.target)));
        EXPECT_EQ(c.transition, "fade");
        EXPECT_FLOAT_EQ(c.duration, 1.0f);
        // The tap ends one frame after it began; the route starts in that frame.
        const double startedAt = tappedAt + hubtest::kDt;
        EXPECT_GE(c.at - startedAt, open - 1e-3);
        EXPECT_LE(c.at - startedAt, open + 2 * hubtest::kDt + 1e-3);
    }
}

namespace {

// One view's state, written out: shown or hidden, its z-order, "mirrored" for a negative X
// scale, where it stands (the hidden views' places show the timing of their own sequences), then what tracks 0 (the route's own steps) and 1 (the set-up's walk) play, with
// "loop" where the entry loops.
std::string track(const skel::SkeletonAnimation* v, int n) {
    const skel::TrackEntry* e = v->getCurrent(n);
    if (!e || !e->getAnimation()) return "-";
    return e->getAnimation()->getName() + (e->getLoop() ? " loop" : "");
}

std::string describe(const skel::SkeletonAnimation* v) {
    char at[40];
    std::snprintf(at, sizeof at, " at %.0f,%.0f", static_cast<double>(v->getPositionX()),
                  static_cast<double>(v->getPositionY()));
    return std::string(v->isVisible() ? "shown" : "hidden") + " z" + std::to_string(v->getLocalZOrder()) +
           (v->getScaleX() < 0 ? " mirrored" : "") + at + " [" + track(v, 0) + "] [" + track(v, 1) + "]";
}

}  // namespace

// Track 0 holds what the route's steps (or the hub's own idles before them) play; track 1 the
// walk of the set-up.
const std::map<int, std::string> kLeftAtOpening = {
        {1, "front shown z8 at 185,280 [Drop_To_Stair] [-], back hidden z8 at 201,464 [-] [Stair_up_Quick loop], side hidden z8 at 184,277 [Walk_EB loop] [-]"},
        {2, "front hidden z8 at 100,85 [-] [Stair_Down_Quick loop], back hidden z8 at 184,277 [Stair_up_Quick loop] [-], side shown z8 at 50,85 [Idle_EB] [-]"},
        {3, "front shown z8 at 200,110 [Bottle_Eating] [-], back hidden z8 at 184,277 [Stair_up_Quick loop] [-], side hidden z8 at 184,277 [Walk_EB loop] [-]"},
        {4, "front shown z8 at 350,290 [Vertigo_Drop_Down loop] [-], back hidden z8 at 184,277 [Stair_up_Quick loop] [-], side hidden z8 at 346,290 [Impinge] [-]"},
        {5, "front shown z5 at 525,290 [Hand_Burn] [-], back hidden z8 at 184,277 [Stair_up_Quick loop] [-], side hidden z8 at 525,290 [-] [Walk_EB loop]"},
        {6, "front hidden z8 at 880,150 [-] [Stair_Down_Quick loop], back hidden z8 at 184,277 [Stair_up_Quick loop] [-], side shown z5 mirrored at 1400,200 [Slide] [-]"},
        {7, "front shown z8 at 201,460 [-] [Stair_Down_Quick loop], back hidden z8 at 201,464 [-] [Stair_up_Quick loop], side hidden z8 at 250,280 [-] [Walk_EB loop]"},
        {8, "front hidden z8 at 100,85 [-] [Stair_Down_Quick loop], back hidden z8 at 850,290 [-] [Stair_up_Quick loop], side shown z8 at 50,85 [Idle_EB] [-]"},
        {9, "front shown z5 at 525,290 [Hand_Burn] [-], back hidden z8 at 850,290 [-] [Stair_up_Quick loop], side hidden z8 at 500,290 [-] [Walk_EB loop]"},
        {10, "front shown z8 at 760,290 [Vertigo_Drop_Down loop] [-], back hidden z8 at 850,290 [-] [Stair_up_Quick loop], side hidden z8 at 804,290 [Impinge] [-]"},
        {11, "front shown z9 at 350,20 [Bottle_Eating] [-], back hidden z8 at 1350,200 [Stair_up_Quick loop] [-], side hidden z8 at 350,20 [-] [Walk_EB loop]"},
        {12, "front shown z8 at 201,460 [-] [Stair_Down_Quick loop], back hidden z8 at 201,464 [-] [Stair_up_Quick loop], side hidden z8 at 250,280 [-] [Walk_EB loop]"},
        {13, "front hidden z8 at 100,85 [-] [Stair_Down_Quick loop], back hidden z8 at 850,290 [-] [Stair_up_Quick loop], side shown z8 at 50,85 [Idle_EB] [-]"},
        {14, "front shown z8 at 525,290 [Hand_Burn] [-], back hidden z8 at 850,290 [-] [Stair_up_Quick loop], side hidden z8 at 500,290 [-] [Walk_EB loop]"},
        {15, "front shown z8 at 760,290 [Vertigo_Drop_Down loop] [-], back hidden z8 at 850,290 [-] [Stair_up_Quick loop], side hidden z8 at 804,290 [Impinge] [-]"},
        {16, "front hidden z8 at 550,25 [Idle_EB] [-], back hidden z8 at 900,150 [-] [Stair_up_Quick loop], side shown z5 mirrored at 1400,170 [Slide] [-]"},
        {17, "front shown z9 at 200,110 [Bottle_Eating] [-], back hidden z8 at 150,110 [-] [Stair_up_Quick loop], side hidden z8 at 150,30 [-] [Walk_EB loop]"},
        {18, "front shown z8 at 185,280 [Drop_To_Stair] [-], back hidden z8 at 201,464 [-] [Stair_up_Quick loop], side hidden z8 at 200,110 [Walk_EB loop] [-]"},
        {19, "front hidden z8 at 200,110 [Idle_EB] [-], back hidden z8 at 200,110 [Stair_up_Quick loop] [-], side shown z8 at 50,85 [Idle_EB] [-]"},
        {20, "front shown z8 at 350,290 [Vertigo_Drop_Down loop] [-], back hidden z8 at 185,280 [-] [Stair_up_Quick loop], side hidden z8 at 346,290 [Impinge] [-]"},
        {21, "front shown z5 at 525,290 [Hand_Burn] [-], back hidden z8 at 185,280 [-] [Stair_up_Quick loop], side hidden z8 at 525,290 [-] [Walk_EB loop]"},
        {22, "front hidden z8 at 880,150 [-] [Stair_Down_Quick loop], back hidden z8 at 185,280 [-] [Stair_up_Quick loop], side shown z5 mirrored at 1400,200 [Slide] [-]"},
        {23, "front shown z8 at 185,280 [Drop_To_Stair] [-], back hidden z8 at 201,464 [-] [Stair_up_Quick loop], side hidden z8 at 185,280 [-] [Walk_EB loop]"},
        {24, "front hidden z8 at 100,85 [-] [Stair_Down_Quick loop], back hidden z8 at 525,290 [Stair_up_Quick loop] [-], side shown z8 at 50,85 [Idle_EB] [-]"},
        {25, "front shown z8 at 200,110 [Bottle_Eating] [-], back hidden z8 at 525,290 [Stair_up_Quick loop] [-], side hidden z8 at 185,280 [-] [Walk_EB loop]"},
        {26, "front shown z8 at 350,290 [Vertigo_Drop_Down loop] [-], back hidden z8 at 525,290 [Stair_up_Quick loop] [-], side hidden z8 at 346,290 [Impinge] [-]"},
        {27, "front hidden z8 at 850,150 [-] [Stair_Down_Quick loop], back hidden z8 at 525,290 [Stair_up_Quick loop] [-], side shown z8 mirrored at 1400,200 [Slide] [-]"},
        {28, "front shown z8 at 200,110 [Bottle_Eating] [-], back hidden z8 at 200,110 [Stair_up_Quick loop] [-], side hidden z8 at 200,110 [Walk_EB loop] [-]"},
        {29, "front shown z8 at 525,290 [Hand_Burn] [-], back hidden z8 at 525,290 [Stair_up_Quick loop] [-], side hidden z8 at 525,290 [Walk_EB loop] [-]"},
        {30, "front hidden z8 at 1350,200 [Idle] [-], back hidden z8 at 1350,200 [Stair_up_Quick loop] [-], side shown z8 at 1350,200 [Slide] [-]"},
};

// What each route leaves on the stage in the frame it opens its activity: which view shows,
// the z-orders (a show puts every view back at 8, so only the steps after the last show
// count), which way each view faces and what each plays on track 1, looping or not. Through
// every frame of the walk no view flips vertically and nothing plays on track 0.
TEST(RoomViewRoutes, EachRouteLeavesTheViewsAsListedWhenItOpens) {
    std::map<int, std::string> seen;
    for (const walk::Route& route : walk::allRoutes()) {
        SCOPED_TRACE("route " + std::to_string(route.number));
        Hub h;
        RoomView* hub = startAtSpot(h, route.fromSpot);
        if (route.target == walk::Target::Puddle) hub->roomLayer->setPositionX(-600);
        const size_t changesBefore = h.changes.size();
        h.tap(h.onScreen(targetPoint(*hub, route.target)));
        const double end = h.now() + routeindex::opensAfter(routeindex::row(route.number), fixtureLength) + 0.2;
        while (h.changes.size() == changesBefore && h.now() < end) {
            h.frame();
            for (const skel::SkeletonAnimation* v : {hub->frontPanda, hub->backPanda, hub->sidePanda}) {
                EXPECT_GT(v->getScaleY(), 0) << v->getName();
            }
        }
        ASSERT_EQ(h.changes.size(), changesBefore + 1);
        seen[route.number] = "front " + describe(hub->frontPanda) + ", back " + describe(hub->backPanda) +
                             ", side " + describe(hub->sidePanda);
    }
    for (const auto& [n, expected] : kLeftAtOpening) {
        EXPECT_EQ(seen[n], expected) << "route " << n;
    }
}

namespace {

// What a node shows in one frame: visible or not, z-order, the signs of its scales and, for a
// skeleton, what tracks 0 and 1 play.
std::string stageState(const eng::Node* n, const skel::SkeletonAnimation* v) {
    std::string s = std::string(n->isVisible() ? "shown" : "hidden") + " z" + std::to_string(n->getLocalZOrder()) +
                    (n->getScaleX() < 0 ? " -x" : "") + (n->getScaleY() < 0 ? " -y" : "");
    if (v) s += " [" + track(v, 0) + "] [" + track(v, 1) + "]";
    return s;
}

// Every change on the stage from the tap to the frame the activity opens, one line each:
// the time since the tap, the node, and its new state; a jump of more than 20 units in one
// frame is a placement and is written with where it lands.
std::vector<std::string> stageEvents(const walk::Route& route) {
    Hub h;
    RoomView* hub = startAtSpot(h, route.fromSpot);
    if (route.target == walk::Target::Puddle) hub->roomLayer->setPositionX(-600);
    struct Watched {
        const char* name;
        eng::Node* node;
        skel::SkeletonAnimation* skeleton;
        std::string state;
        Vec2 at;
    };
    std::vector<Watched> watched = {{"front", hub->frontPanda, hub->frontPanda, {}, {}},
                                    {"back", hub->backPanda, hub->backPanda, {}, {}},
                                    {"side", hub->sidePanda, hub->sidePanda, {}, {}},
                                    {"bottle", hub->bottle, nullptr, {}, {}},
                                    {"bottleShadow", hub->bottleShadow, nullptr, {}, {}}};
    std::vector<std::string> out;
    char line[200];
    auto look = [&](double t, bool first) {
        for (Watched& w : watched) {
            const std::string state = stageState(w.node, w.skeleton);
            const Vec2 at = w.node->getPosition();
            if (first || state != w.state) {
                std::snprintf(line, sizeof line, "%.3f %s %s", t, w.name, state.c_str());
                out.push_back(line);
            }
            if (first || at.distance(w.at) > 20) {
                std::snprintf(line, sizeof line, "%.3f %s at %.0f,%.0f", t, w.name, static_cast<double>(at.x),
                              static_cast<double>(at.y));
                out.push_back(line);
            }
            w.state = state;
            w.at = at;
        }
    };
    const size_t changesBefore = h.changes.size();
    const double tappedAt = h.now();
    look(0, true);
    h.tap(h.onScreen(targetPoint(*hub, route.target)));
    const double end = h.now() + routeindex::opensAfter(routeindex::row(route.number), fixtureLength) + 0.2;
    while (h.changes.size() == changesBefore && h.now() < end) {
        h.frame();
        look(h.now() - tappedAt, false);
    }
    std::snprintf(line, sizeof line, "%.3f opens %s", h.now() - tappedAt,
                  h.changes.size() > changesBefore ? h.changes.back().screen.c_str() : "nothing");
    out.push_back(line);
    return out;
}

}  // namespace

// Frame by frame, every show, z-order, turn, animation and placement of the three views and
// the bottle, for each route, against the recorded tests/hub/route_stages.txt. A difference
// names the first line that changed; the run's own record is written beside the build for a
// look (and, after a deliberate change of a route, to replace the recorded one).
TEST(RoomViewRoutes, EachRoutePlaysItsRecordedStageEvents) {
    const std::filesystem::path recorded = std::filesystem::path(__FILE__).parent_path() / "route_stages.txt";
    std::string actual;
    for (const walk::Route& route : walk::allRoutes()) {
        actual += "route " + std::to_string(route.number) + "\n";
        for (const std::string& l : stageEvents(route)) actual += "  " + l + "\n";
    }
    std::ofstream(std::filesystem::current_path() / "route_stages.actual.txt") << actual;
    std::ifstream in(recorded);
    ASSERT_TRUE(in) << recorded;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (expected == actual) return;
    std::istringstream a(actual), e(expected);
    std::string al, el, route;
    for (int n = 1;; ++n) {
        const bool more = static_cast<bool>(std::getline(a, al)), moreExpected = static_cast<bool>(std::getline(e, el));
        if (!more && !moreExpected) break;
        if (al.rfind("route ", 0) == 0) route = al;
        if (al != el) {
            ADD_FAILURE() << "line " << n << " (" << route << "): expected \"" << el << "\", got \"" << al
                          << "\"; the whole run is in " << (std::filesystem::current_path() / "route_stages.actual.txt");
            break;
        }
    }
}

// The side skeleton faces left; a negative X scale turns it right. Same-frame steps run in the
// engine's order (the hub's sequence, then the views' in the listed order), so in some routes
// another runner's show_Character undoes a mirror taken in the same frame. What is left facing
// backward, as distance walked while facing the other way: route 5's whole walk to the glass
// and route 6's first leg (both walk right facing left), and the 4-unit step of routes 10 and
// 15 to x 760 + I5_Width just before the bump, taken facing the table. Every other walk of the side view, the slow ones of
// routes 4 and 20 included, faces the way it goes.
TEST(RoomViewRoutes, SideViewWalksFaceTheWayTheyGoSaveTheListedSteps) {
    const std::map<int, float> expectedBackward = {{5, 225}, {6, 550}, {10, 4}, {15, 4}};
    std::map<int, float> backward;
    for (const walk::Route& route : walk::allRoutes()) {
        Hub h;
        RoomView* hub = startAtSpot(h, route.fromSpot);
        if (route.target == walk::Target::Puddle) hub->roomLayer->setPositionX(-600);
        h.tap(h.onScreen(targetPoint(*hub, route.target)));
        const double end = h.now() + routeindex::opensAfter(routeindex::row(route.number), fixtureLength);
        float lastX = hub->sidePanda->getPositionX();
        float against = 0;
        while (h.now() < end) {
            h.frame();
            const float x = hub->sidePanda->getPositionX();
            const float dx = x - lastX;
            lastX = x;
            // Walking frames only: placements jump much further in one frame.
            if (!hub->sidePanda->isVisible() || std::fabs(dx) < 1e-3f || std::fabs(dx) > 20) continue;
            const bool facesLeft = hub->sidePanda->getScaleX() > 0;
            if ((dx < 0) != facesLeft) against += std::fabs(dx);
        }
        if (against > 0.5f) backward[route.number] = against;
    }
    ASSERT_EQ(backward.size(), expectedBackward.size());
    for (const auto& [route, distance] : expectedBackward) {
        ASSERT_TRUE(backward.count(route)) << "route " << route;
        EXPECT_NEAR(backward[route], distance, 1.0f) << "route " << route;
    }
}

namespace {

bool stopped(const eng::ParticleSystem* p) { return p && !p->isActive(); }

// The key was written false and then flushed.
void expectConsumed(const Hub& h, const char* key) {
    EXPECT_FALSE(h.key(key)) << key;
    size_t cleared = h.traceFind({"\"setting\"", std::string("\"") + key + "\"", "false"});
    ASSERT_NE(cleared, std::string::npos) << key;
    EXPECT_NE(h.traceFind({"\"flush\""}, cleared + 1), std::string::npos) << key;
}

}  // namespace

TEST(RoomViewReturn, EachCompletionKeyChangesTheRoomAndPlacesThePanda) {
    struct Row {
        const char* key;
        int spot;
        Vec2 pandaAt;
        eng::ParticleSystem* RoomView::*sparkle;
        void (*more)(Hub&, RoomView&);
    };
    const Row rows[] = {
        {"FromTableView", 1, {184, 277}, &RoomView::tableSparkle,
         [](Hub&, RoomView& r) { EXPECT_EQ(r.tableSprite->getContentSize(), eng::Size(310, 230)); }},
        {"FromFoodView", 4, {200, 110}, &RoomView::bottleSparkle, nullptr},
        {"FromDrinkView", 5, {525, 290}, &RoomView::glassSparkle,
         [](Hub& h, RoomView& r) {
             EXPECT_TRUE(stopped(r.cupSteam));
             EXPECT_FALSE(r.glassFront->isVisible());
             EXPECT_FALSE(r.glassShape->isVisible());
             EXPECT_EQ(r.frontPanda->getCurrent(1)->getAnimation()->getName(), "Drink");
             h.runFor(3.05);  // the length of "Drink"
             EXPECT_TRUE(r.glassFront->isVisible());
             EXPECT_TRUE(r.glassBack->isVisible());
             EXPECT_FALSE(r.glassShape->isVisible());  // the glass is empty now
             EXPECT_FALSE(r.glassShape2->isVisible());
             EXPECT_EQ(r.frontPanda->findSlot("glass _2 - Copy - Copy")->color.a, 0.0f);
         }},
        {"FromBathView", 2, {1350, 200}, &RoomView::puddleSparkle,
         [](Hub&, RoomView& r) {
             EXPECT_FALSE(r.puddle->isVisible());
             EXPECT_EQ(r.roomLayer->getPosition(), Vec2(-615, 0));
         }},
        {"FromStairView", 1, {184, 277}, &RoomView::stairsSparkle, nullptr},
        {"FromOutDoorView", 3, {550, 25}, &RoomView::doorSparkle,
         [](Hub& h, RoomView& r) {
             ASSERT_NE(r.femaleSidePanda, nullptr);
             ASSERT_NE(r.femaleFrontPanda, nullptr);
             EXPECT_EQ(r.frontPanda->getLocalZOrder(), 9);
             EXPECT_TRUE(r.femaleSidePanda->isVisible());
             EXPECT_FALSE(r.femaleFrontPanda->isVisible());
             h.runFor(2.1);
             EXPECT_FALSE(r.femaleSidePanda->isVisible());
             EXPECT_EQ(r.femaleSidePanda->getPosition(), Vec2(450, 20));
             EXPECT_TRUE(r.femaleFrontPanda->isVisible());
             EXPECT_EQ(r.femaleFrontPanda->getCurrent(0)->getAnimation()->getName(), "Hi");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Hub h;
        h.setKey(row.key);
        RoomView* hub = h.start();
        EXPECT_EQ(hub->currentSpot, row.spot);
        for (auto* v : {hub->frontPanda, hub->sidePanda, hub->backPanda}) EXPECT_EQ(v->getPosition(), row.pandaAt);
        EXPECT_TRUE(stopped(hub->*row.sparkle));
        // Only that sparkle stops.
        int running = 0;
        for (auto* p : {hub->stairsSparkle, hub->bottleSparkle, hub->glassSparkle, hub->puddleSparkle,
                        hub->tableSparkle, hub->doorSparkle})
            running += p->isActive() ? 1 : 0;
        EXPECT_EQ(running, 5);
        expectConsumed(h, row.key);
        if (row.more) row.more(h, *hub);
    }
}

TEST(RoomViewReturn, SeveralKeysApplyEveryChangeAndTheLastSpotWins) {
    Hub h;
    for (const char* key : {"FromBathView", "FromTableView", "FromDrinkView", "FromFoodView"}) h.setKey(key);
    RoomView* hub = h.start();
    EXPECT_EQ(hub->currentSpot, 2);  // the bathroom comes after the food and the drink
    EXPECT_EQ(hub->frontPanda->getPosition(), Vec2(1350, 200));
    EXPECT_EQ(hub->tableSprite->getContentSize(), eng::Size(310, 230));
    EXPECT_FALSE(hub->puddle->isVisible());
    EXPECT_TRUE(stopped(hub->glassSparkle) && stopped(hub->bottleSparkle) && stopped(hub->tableSparkle) &&
                stopped(hub->puddleSparkle));
    for (const char* key : {"FromBathView", "FromTableView", "FromDrinkView", "FromFoodView"}) expectConsumed(h, key);

    // The next hub shows the room as at first, the panda at spot 1.
    Hub next;
    RoomView* again = next.start();
    EXPECT_EQ(again->currentSpot, 1);
    EXPECT_TRUE(again->puddle->isVisible());
    EXPECT_EQ(again->tableSprite->getContentSize(), eng::Size(300, 220));
}

// The writing side: the key each activity's completion writes is one this hub consumes, and
// it places the panda at that activity's spot. A key renamed on one side only fails here.
TEST(RoomViewReturn, TheKeyEachActivityWritesIsConsumedAndPlacesThePanda) {
    const std::map<std::string, int> spotAfter = {{"BathroomView", 2}, {"DrinkView", 5},       {"GoodView", 4},
                                                  {"OutDoorViewChain", 3}, {"StairView", 1}, {"TableView", 1}};
    std::set<std::string> writers;
    for (const ActivityProfile& p : activityProfiles()) {
        if (!p.completionKey) continue;
        SCOPED_TRACE(p.className);
        writers.insert(p.className);
        ASSERT_TRUE(spotAfter.count(p.className));
        Hub h;
        h.setKey(p.completionKey);
        RoomView* hub = h.start();
        EXPECT_EQ(hub->currentSpot, spotAfter.at(p.className));
        expectConsumed(h, p.completionKey);
    }
    EXPECT_EQ(writers.size(), spotAfter.size());
}

TEST(RoomViewTouch, DragsMoveTheRoomOnlyWithinItsBounds) {
    // 100 moves of 5 or 7 units; a move that would reach -615 or 440 is ignored, so the room
    // stays where the last move inside the bounds left it.
    struct Row { float from, to, expectedX; };
    const Row rows[] = {
        {800, 300, -500},
        {900, 200, -609},
        {200, 700, 435},
    };
    for (const Row& r : rows) {
        Hub h;
        RoomView* hub = h.start();
        h.runFor(1.1);
        // High on the wall, so that the lift is a tap on nothing.
        h.drag({r.from, 740}, {r.to, 740}, 100);
        EXPECT_NEAR(hub->roomLayer->getPositionX(), r.expectedX, 0.01) << r.from << " to " << r.to;
        EXPECT_EQ(hub->roomLayer->getPositionY(), 0);
        EXPECT_EQ(hub->currentRoute, 0);
    }
}

TEST(RoomViewTouch, ADragThatEndsOnATargetStartsItsRoute) {
    Hub h;
    RoomView* hub = h.start();
    h.runFor(1.1);
    // The room moves 100 to the left under the finger, which lifts over the glass.
    const Vec2 glass = hub->glassFront->getPosition();
    h.drag(glass, glass - Vec2(100, 0), 10);
    EXPECT_FLOAT_EQ(hub->roomLayer->getPositionX(), -100);
    h.frame();
    EXPECT_EQ(hub->currentRoute, 5);
    EXPECT_FALSE(hub->isTouchEnabled());
}

TEST(RoomViewTouch, WhileThePandaDrinksTapsStartNoRouteButDecorationsAndBallReact) {
    Hub h;
    h.setKey("FromDrinkView");
    RoomView* hub = h.start();
    h.runFor(1.1);
    const size_t sounds = h.effectsPlayed("Other button.mp3");
    h.tap(hub->bottle->getPosition());
    EXPECT_EQ(hub->currentRoute, 0);
    EXPECT_TRUE(hub->isTouchEnabled());
    EXPECT_EQ(hub->bottle->getNumberOfRunningActions(), 1u);  // the wiggle
    h.tap(hub->ball->getPosition());
    EXPECT_EQ(hub->ball->getNumberOfRunningActions(), 1u);   // the bounce
    EXPECT_EQ(h.effectsPlayed("Other button.mp3"), sounds + 1);  // the ball's, no target's
    // Once the panda has drunk, the glass starts route 29 from spot 5.
    h.runFor(2.0);
    h.tap(hub->glassFront->getPosition());
    EXPECT_EQ(hub->currentRoute, 29);
}

TEST(RoomViewBackKey, ComesOnAt3sDuringAWalkButThePuddleCancelsIt) {
    struct Row { walk::Target target; bool backKeyAt3s; };
    for (const Row& r : {Row{walk::Target::Glass, true}, Row{walk::Target::Puddle, false}}) {
        Hub h;
        RoomView* hub = h.start();
        h.runFor(1.5);
        if (r.target == walk::Target::Puddle) hub->roomLayer->setPositionX(-600);
        h.tap(h.onScreen(targetPoint(*hub, r.target)));
        EXPECT_FALSE(hub->isKeypadEnabled());
        h.runFor(1.6);  // past 3 s
        EXPECT_EQ(hub->isKeypadEnabled(), r.backKeyAt3s);
    }
}

TEST(RoomViewBackKey, LeavingMidWalkWinsOverTheRoutesOpenView) {
    Hub h;
    eng::RefPtr<RoomView> hub(h.start());
    h.runFor(1.5);
    const double tapped = h.now();
    h.tap(hub->glassFront->getPosition());
    // Route 5 opens the drink 4 s after it starts; leave half a second before, so that the
    // route's open_View falls inside the hub's fade-out.
    const double open = routeindex::opensAfter(routeindex::row(5), fixtureLength);
    h.runFor(tapped + open - 0.5 - h.now());
    h.back();
    ASSERT_EQ(h.changes.size(), 2u);
    EXPECT_EQ(h.changes[1].screen, "MainScreen");
    EXPECT_TRUE(hub->isLeaving());
    h.runFor(1.0);
    EXPECT_EQ(h.changes.size(), 2u) << "the route opened the drink as well";
    EXPECT_FALSE(hub->hasOpenedActivity());
}

TEST(RoomViewBackKey, OnceTheActivityOpensTheButtonsAndTheBackKeyDoNothing) {
    Hub h;
    eng::RefPtr<RoomView> hub(h.start());
    h.runFor(1.5);
    h.tap(hub->glassFront->getPosition());
    while (h.changes.size() < 2 && h.now() < 10) h.frame();
    ASSERT_TRUE(hub->hasOpenedActivity());
    hub->ButtonAction(hub->backButton);
    hub->onKeyBackClicked();
    h.runFor(0.5);
    EXPECT_EQ(h.changes.size(), 2u);
    EXPECT_EQ(hub->navigationChoice, 0);
}

// The chooser may be open when the walk opens the activity (the language button works during
// a walk); the back key then leaves it to go with the hub.
TEST(RoomViewBackKey, AfterTheActivityOpensTheBackKeyLeavesTheChooserAlone) {
    Hub h;
    eng::RefPtr<RoomView> hub(h.start());
    h.runFor(1.5);
    h.tap(hub->glassFront->getPosition());
    hub->ButtonAction(hub->languageButton);
    h.runFor(0.4);
    ASSERT_NE(hub->getChildByTag(RoomView::kLanguageChooserTag), nullptr);
    while (h.changes.size() < 2 && h.now() < 10) h.frame();
    ASSERT_TRUE(hub->hasOpenedActivity());
    hub->onKeyBackClicked();
    EXPECT_NE(hub->getChildByTag(RoomView::kLanguageChooserTag), nullptr);
    h.runFor(0.5);
    EXPECT_EQ(h.changes.size(), 2u);
}

// A press on the language button schedules the chooser 0.3 s later; a hub that leaves in
// between, by the route's open_View or by the back key, must not get one over its fade.
TEST(RoomViewButtons, AHubThatLeavesWithinThePressGetsNoChooser) {
    struct Row {
        const char* how;
        void (*leave)(Hub&, RoomView&);
        const char* screen;
    };
    const Row rows[] = {
        {"the route opens its activity",
         [](Hub&, RoomView& hub) {
             eng::RefPtr<eng::Integer> drink(eng::Integer::create(5));
             hub.open_View(drink.get());
         },
         "DrinkView"},
        {"the back key", [](Hub& h, RoomView&) { h.back(); }, "MainScreen"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        Hub h;
        eng::RefPtr<RoomView> hub(h.start());
        h.runFor(3.1);
        hub->ButtonAction(hub->languageButton);
        h.frame();
        r.leave(h, *hub);
        h.runFor(0.5);
        EXPECT_EQ(hub->getChildByTag(RoomView::kLanguageChooserTag), nullptr);
        ASSERT_EQ(h.changes.size(), 2u);
        EXPECT_EQ(h.changes[1].screen, r.screen);
    }
}

// A language chosen over the hub and a route that opens its activity: one scene replacement,
// the first asked. Choosing half a second before the route opens puts the chooser's restart
// in the frame of the route's open_View.
TEST(RoomViewButtons, AChosenLanguageAndARouteLeaveOneWayOnly) {
    struct Row {
        const char* what;
        bool languageFirst;
        const char* screen;
        const char* transition;
    };
    const Row rows[] = {
        {"the language is chosen first", true, "MainScreen", "none"},
        {"the route opens its activity first", false, "DrinkView", "fade"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Hub h;
        eng::RefPtr<RoomView> hub(h.start());
        h.runFor(1.5);
        const double tapped = h.now();
        h.tap(hub->glassFront->getPosition());
        hub->ButtonAction(hub->languageButton);
        h.runFor(0.4);
        auto* chooser = dynamic_cast<LanguageSelection*>(hub->getChildByTag(RoomView::kLanguageChooserTag));
        ASSERT_NE(chooser, nullptr);
        eng::RefPtr<LanguageSelection> keep(chooser);
        const double open = routeindex::opensAfter(routeindex::row(5), fixtureLength);
        if (row.languageFirst) {
            h.runFor(tapped + open - 0.5 - h.now());
            chooser->Button_TouchMethod(chooser->languageButtons[1]);
            // The back key now leaves the chooser alone: the restart must happen.
            hub->onKeyBackClicked();
            EXPECT_EQ(hub->getChildByTag(RoomView::kLanguageChooserTag), chooser);
            h.runFor(1.5);
        } else {
            while (h.changes.size() < 2 && h.now() < 10) h.frame();
            // The chooser's restart in that same frame: refused.
            chooser->navigate(0);
            h.runFor(1.5);
        }
        ASSERT_EQ(h.changes.size(), 2u);
        EXPECT_EQ(h.changes[1].screen, row.screen);
        EXPECT_EQ(h.changes[1].transition, row.transition);
        EXPECT_EQ(hub->hasOpenedActivity(), !row.languageFirst);
        EXPECT_EQ(hub->isLeaving(), row.languageFirst);
    }
}

TEST(RoomViewStart, OnlyTheFirstHubOfTheProcessPans) {
    isScroll = true;
    {
        Hub h;
        RoomView* hub = h.start(isScroll);
        EXPECT_EQ(hub->roomLayer->getPositionX(), -615);
        EXPECT_FALSE(isScroll);
        h.runFor(2.0);  // 0.3 s wait, then on the way to the left side
        EXPECT_GT(hub->roomLayer->getPositionX(), -615);
        h.runFor(2.4);
        EXPECT_EQ(hub->roomLayer->getPosition(), Vec2(0, 0));
        EXPECT_TRUE(hub->isTouchEnabled());
    }
    Hub second;
    RoomView* hub = second.start(isScroll);
    EXPECT_EQ(hub->roomLayer->getPosition(), Vec2(0, 0));
    EXPECT_EQ(hub->roomLayer->getNumberOfRunningActions(), 0u);
}

// The room's drawing order by z-order: behind the panda (0 and 5), the panda's views (8), in
// front of them (9) and the bathroom door's upper half (10); within a z-order, creation order.
// The hub's buttons sit above the room.
TEST(RoomViewStart, TheRoomIsDrawnInItsLayers) {
    Hub h;
    RoomView* hub = h.start();
    std::map<int, std::string> layers;
    for (const eng::Node* c : hub->roomLayer->getChildren()) layers[c->getLocalZOrder()] += c->getName() + " ";
    const std::map<int, std::string> expected = {
        {0, "bathroomBackground leftSideBackground roomBackground tableSprite clock stairDoor stairsSparkle lamp "
            "pandaFrame teddy tv mouseHouse tableSparkle "},
        {5, "bottleShadow bottle bottleSparkle frontDoor frontDoorUpper doorSparkle bathroomDoor bathTap puddle "
            "puddleSparkle bird "},
        {8, "frontPanda backPanda sidePanda "},
        {9, "leftChairShadow leftChair rightChairShadow rightChair roundTableShadow roundTable cake glassShadow "
            "glassBack glassShape2 glassShape glassFront cupSteam glassSparkle ballShadow ball "},
        {10, "bathroomDoorUpper "},
    };
    EXPECT_EQ(layers, expected);
    EXPECT_EQ(hub->buttonMenu->getLocalZOrder(), 100);
    EXPECT_EQ(hub->buttonMenu->getParent(), hub);
    EXPECT_EQ(hub->roomLayer->getParent(), hub);
    EXPECT_LT(hub->roomLayer->getLocalZOrder(), 100);
}

TEST(RoomViewStart, TouchAfter1sAndTheBackKeyAfter3s) {
    Hub h;
    RoomView* hub = h.start();
    // Set-up tells the host first: the screen for analytics, then the promotion's button hidden.
    const size_t screen = h.traceFind({"\"host\"", "sendScreen", "Wardlebee_RoomView"});
    ASSERT_NE(screen, std::string::npos);
    EXPECT_NE(h.traceFind({"\"host\"", "hideMore"}, screen + 1), std::string::npos);
    h.tap(hub->glassFront->getPosition());
    EXPECT_EQ(hub->currentRoute, 0);
    h.back();
    EXPECT_EQ(h.changes.size(), 1u);
    h.runFor(1.0);
    EXPECT_TRUE(hub->isTouchEnabled());
    EXPECT_FALSE(hub->isKeypadEnabled());
    h.runFor(2.0);
    EXPECT_TRUE(hub->isKeypadEnabled());
    EXPECT_NE(h.traceFind({"\"host\"", "showInterstitialAd"}), std::string::npos);
}

TEST(RoomViewButtons, WithTheChooserOpenTheBackKeyClosesItAndTheButtonsDoNothing) {
    Hub h;
    eng::RefPtr<RoomView> hub(h.start());
    h.runFor(3.1);
    hub->ButtonAction(hub->languageButton);
    h.runFor(0.35);
    eng::Node* chooser = hub->getChildByTag(RoomView::kLanguageChooserTag);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getLocalZOrder(), 1000);
    h.runFor(0.5);  // the press animation is over
    hub->ButtonAction(hub->backButton);
    hub->ButtonAction(hub->languageButton);
    h.runFor(0.5);
    EXPECT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(hub->navigationChoice, 2);
    // The back key closes the chooser and nothing else.
    h.back();
    EXPECT_EQ(hub->getChildByTag(RoomView::kLanguageChooserTag), nullptr);
    EXPECT_EQ(h.changes.size(), 1u);
    EXPECT_TRUE(hub->isKeypadEnabled());
    // Now the back button leaves for the title screen, 0.3 s after the press.
    hub->ButtonAction(hub->backButton);
    EXPECT_FALSE(hub->isKeypadEnabled());
    h.runFor(0.25);
    EXPECT_EQ(h.changes.size(), 1u);
    h.runFor(0.1);
    ASSERT_EQ(h.changes.size(), 2u);
    EXPECT_EQ(h.changes[1].screen, "MainScreen");
    EXPECT_EQ(h.changes[1].transition, "fade");
}

TEST(RoomViewButtons, TwoQuickPressesOpenOneChooser) {
    Hub h;
    RoomView* hub = h.start();
    h.runFor(1.1);
    hub->ButtonAction(hub->languageButton);
    h.frame();
    hub->ButtonAction(hub->languageButton);
    h.runFor(0.5);
    int choosers = 0;
    for (eng::Node* c : hub->getChildren()) choosers += c->getTag() == RoomView::kLanguageChooserTag ? 1 : 0;
    EXPECT_EQ(choosers, 1);
}

TEST(RoomViewIdle, ThePandaQueues2001ExpressionsAndTheBirdItsDraws) {
    Hub h;
    RoomView* hub = h.start();
    h.runFor(1.5);  // the first refill
    std::map<std::string, int> counts;
    int queued = 0;
    for (skel::TrackEntry* e = hub->frontPanda->getCurrent(0); e; e = e->getNext()) {
        ++counts[e->getAnimation()->getName()];
        ++queued;
    }
    EXPECT_EQ(queued, 2001);
    // Idle 1/2, Idle_EB 5/16, Right 1/8, Left 1/16 (several standard deviations of slack).
    EXPECT_NEAR(counts["Idle"] / 2001.0, 0.5, 0.04);
    EXPECT_NEAR(counts["Idle_EB"] / 2001.0, 5.0 / 16, 0.04);
    EXPECT_NEAR(counts["Right"] / 2001.0, 1.0 / 8, 0.03);
    EXPECT_NEAR(counts["Left"] / 2001.0, 1.0 / 16, 0.02);
    EXPECT_EQ(counts.size(), 4u);

    int bird = 0, looks = 0;
    for (skel::TrackEntry* e = hub->bird->getCurrent(0); e; e = e->getNext()) {
        ++bird;
        looks += e->getAnimation()->getName().rfind("Idle_", 0) == 0 && e->getAnimation()->getName() != "Idle_EB";
    }
    // 1000 draws: one idle each, and a look in 4 of 7 (a little has played already).
    EXPECT_GT(bird, 1000 + 500);
    EXPECT_NEAR(looks / 1000.0, 4.0 / 7, 0.06);
}

TEST(RoomViewRoutes, HideCupWithoutTheSlotLogsAndGoesOn) {
    Hub h;
    RoomView* hub = h.start();
    hub->frontPanda = hub->backPanda;  // a skeleton without the cup's slot
    hub->HideCup(0);
    bool logged = false;
    for (const auto& l : h.logs) logged = logged || l.find("glass _2 - Copy - Copy") != std::string::npos;
    EXPECT_TRUE(logged);
}

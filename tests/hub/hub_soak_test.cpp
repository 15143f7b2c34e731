// A long session of random input on the hub: taps (aimed at the targets, the decorations, the
// ball and the two buttons, or anywhere), drags, the back key and pauses, over hub after hub
// with random completion keys. After every frame the hub must be in a state it can leave:
// one panda view shown, the room within its bounds, at most one scene change asked for, and
// never touch off for longer than the longest walk without the hub having left.
//
// Quick by default (a few seconds); WARDLEBEE_SOAK=1 runs a long session. WARDLEBEE_SOAK_SEED
// replays one session.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>

#include "engine/input/menu.h"
#include "engine/sprites/sprite.h"
#include "hub/room_view.h"
#include "hub/routes.h"
#include "tests/hub/hub_harness.h"

using eng::Vec2;
using hubtest::Hub;

namespace {

bool longSoak() {
    const char* v = std::getenv("WARDLEBEE_SOAK");
    return v && *v && std::strcmp(v, "0") != 0;
}

// Virtual seconds of random input in the whole session.
double sessionSeconds() { return longSoak() ? 200000.0 : 900.0; }

uint32_t sessionSeed() {
    if (const char* v = std::getenv("WARDLEBEE_SOAK_SEED")) return static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    return 20261223u;
}

const char* const kCompletionKeys[] = {"FromTableView", "FromFoodView", "FromDrinkView",
                                       "FromBathView", "FromStairView", "FromOutDoorView"};

const std::set<std::string> kActivities = {"StairView", "OutDoorView", "GoodView",
                                           "TableView", "DrinkView", "BathroomView"};

// The longest walk opens after about 13.4 s, the intro pan keeps touch off for 4.3 s; a hub
// whose touch stays off longer than this without leaving is stuck.
constexpr double kLongestTouchOff = 20.0;
// A hub that has not left after this much random input is probed by hand.
constexpr double kEpisodeSeconds = 60.0;

class Session {
public:
    explicit Session(uint32_t seed) : rng_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }

    // A screen point worth touching: a target, a decoration, the ball, a button, or anywhere.
    Vec2 interestingPoint(RoomView& hub) {
        const int pick = below(10);
        const Vec2 jitter(static_cast<float>(uniform(-25, 25)), static_cast<float>(uniform(-25, 25)));
        eng::Node* roomNodes[] = {hub.puddle, hub.bottle,    hub.glassFront, hub.tableSprite, hub.stairDoor,
                                  hub.frontDoor, hub.ball,   hub.clock,      hub.cake,        hub.teddy};
        if (pick < 6) {
            eng::Node* n = roomNodes[below(static_cast<int>(std::size(roomNodes)))];
            return hub.roomLayer->convertToWorldSpace(n->getPosition()) + jitter;
        }
        if (pick < 8) {
            eng::Node* button = chance(0.5) ? static_cast<eng::Node*>(hub.backButton) : hub.languageButton;
            return button->getPosition() + jitter * 0.5f;
        }
        return {static_cast<float>(uniform(0, 1024)), static_cast<float>(uniform(0, 768))};
    }

    std::mt19937 rng_;
    std::map<std::string, int> endings;  // how the hubs ended, for the log
};

// What every frame must hold. Once the hub has asked to be replaced only the request is
// checked: its nodes go with its scene.
void checkHub(const Hub& h, RoomView& hub, size_t changesAtStart, double& touchOffSince, bool& touchWasOn) {
    if (h.changes.size() > changesAtStart + 1) {
        std::string all;
        for (size_t i = changesAtStart; i < h.changes.size(); ++i)
            all += " " + h.changes[i].screen + "@" + std::to_string(h.changes[i].at);
        FAIL() << "the hub was replaced twice:" << all << " (route " << hub.currentRoute << ")";
    }
    if (h.changes.size() > changesAtStart) {
        const std::string& to = h.changes[changesAtStart].screen;
        if (to == "MainScreen") {
            ASSERT_TRUE(hub.isLeaving());
            ASSERT_FALSE(hub.hasOpenedActivity());
        } else {
            ASSERT_TRUE(kActivities.count(to)) << to;
            ASSERT_TRUE(hub.hasOpenedActivity());
            ASSERT_FALSE(hub.isLeaving());
        }
        return;
    }
    int shown = 0;
    for (auto* v : {hub.frontPanda, hub.backPanda, hub.sidePanda}) shown += v->isVisible() ? 1 : 0;
    ASSERT_EQ(shown, 1) << "panda views shown at " << h.now();
    const float x = hub.roomLayer->getPositionX();
    ASSERT_TRUE(x >= -615 && x < 440) << "room at x " << x;
    ASSERT_EQ(hub.roomLayer->getPositionY(), 0);
    if (hub.isTouchEnabled()) {
        touchOffSince = -1;
        touchWasOn = true;
    } else {
        if (touchOffSince < 0) touchOffSince = h.now();
        ASSERT_LT(h.now() - touchOffSince, kLongestTouchOff) << "touch stuck off, route " << hub.currentRoute;
        // Once on, only a taken target turns touch off, and its walk starts on the next frame.
        if (touchWasOn && h.now() - touchOffSince > 2.5 * hubtest::kDt) {
            ASSERT_TRUE(hub.currentRoute >= 1 && hub.currentRoute <= 30) << "touch off and no walk";
        }
    }
}

// A hub that did not leave: close the chooser, let any returning scene end, and tap the glass
// with the room at rest; the drink must open.
void probeThatTheHubStillWorks(Hub& h, RoomView& hub, size_t changesAtStart) {
    h.runFor(3.5);  // the back key is on by now, unless a target was taken
    if (hub.getChildByTag(RoomView::kLanguageChooserTag)) h.back();
    ASSERT_EQ(hub.getChildByTag(RoomView::kLanguageChooserTag), nullptr);
    hub.roomLayer->setPositionX(0);
    h.tap(hub.roomLayer->convertToWorldSpace(hub.glassFront->getPosition()));
    h.runFor(15);
    ASSERT_EQ(h.changes.size(), changesAtStart + 1) << "a free hub did not answer a tap on the glass";
}

// The lengths a route reads, from the tests' skeletons.
float fixtureLength(std::string_view name) {
    const char* json = walk::lengthView(name) == walk::Actor::Side ? "Panda_Side.json" : "Panda_Front.json";
    return hubtest::fixtureLength(json, std::string(name));
}

// One hub, from its set-up until it has been replaced (or probed), as the game builds them
// one after another in one process.
void runEpisode(Hub& h, Session& s, double& remaining) {
    for (const char* key : kCompletionKeys)
        if (s.chance(0.2)) h.setKey(key);
    eng::RefPtr<RoomView> hub(h.start(s.chance(0.2)));
    ASSERT_NE(hub.get(), nullptr);
    const size_t changesAtStart = h.changes.size();
    const double started = h.now();
    double touchOffSince = -1;
    bool touchWasOn = false;
    double leftAt = -1;

    // Leaving mid-walk races the route's own open_View only in the last moments of the walk,
    // so half of the walks get a press planned there: the back key, or a tap on one of the
    // two buttons (a second finger, so that it may fall inside a drag).
    double pressAt = -1;
    int pressKind = 0;
    Vec2 pressedAt;
    bool pressing = false;
    bool planned = false;
    auto frame = [&] {
        if (pressing) {
            h.input()->touchEnded(2, pressedAt);
            pressing = false;
        }
        if (pressAt >= 0 && h.now() >= pressAt && leftAt < 0) {
            pressAt = -1;
            if (pressKind == 0) {
                h.input()->backKey();
            } else {
                pressedAt = (pressKind == 1 ? hub->backButton : hub->languageButton)->getPosition();
                h.input()->touchBegan(2, pressedAt);
                pressing = true;
            }
        }
        h.frame();
        checkHub(h, *hub, changesAtStart, touchOffSince, touchWasOn);
        if (leftAt < 0 && h.changes.size() > changesAtStart) leftAt = h.now();
        if (!planned && hub->currentRoute != 0 && leftAt < 0) {
            planned = true;
            if (const walk::Route* r = walk::findRoute(hub->currentRoute); r && s.chance(0.5)) {
                const double open = walk::findOpening(*r, fixtureLength)->at;
                pressAt = h.now() + open - s.uniform(0, 1.3);
                pressKind = s.below(3);
            }
        }
    };

    // Input stops when the hub asks to be replaced: what follows belongs to the next screen.
    while (leftAt < 0 && h.now() - started < kEpisodeSeconds) {
        const int what = s.below(20);
        if (what < 9) {  // a tap
            const Vec2 p = s.chance(0.8) ? s.interestingPoint(*hub)
                                         : Vec2(static_cast<float>(s.uniform(0, 1024)),
                                                static_cast<float>(s.uniform(0, 768)));
            h.input()->touchBegan(1, p);
            frame();
            h.input()->touchEnded(1, p);
            frame();
        } else if (what < 13) {  // a drag, ending anywhere
            const Vec2 from = s.interestingPoint(*hub);
            const Vec2 to(static_cast<float>(s.uniform(-100, 1124)), static_cast<float>(s.uniform(0, 768)));
            const int moves = 1 + s.below(30);
            h.input()->touchBegan(1, from);
            frame();
            for (int i = 1; i <= moves; ++i) {
                const float f = static_cast<float>(i) / static_cast<float>(moves);
                h.input()->touchMoved(1, from + (to - from) * f);
                frame();
            }
            h.input()->touchEnded(1, to);
            frame();
        } else if (what < 14) {
            h.input()->backKey();
            frame();
        } else {  // a pause
            const int frames = 1 + s.below(150);
            for (int i = 0; i < frames; ++i) frame();
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    if (leftAt >= 0) ++s.endings[h.changes[changesAtStart].screen + (hub->currentRoute ? " after a walk" : "")];
    if (leftAt < 0) {
        ++s.endings["probed"];
        probeThatTheHubStillWorks(h, *hub, changesAtStart);
    } else {
        // Through the fade and past it: nothing asks for a second replacement.
        for (int i = 0; i < 90 && !::testing::Test::HasFatalFailure(); ++i) frame();
    }
    remaining -= h.now() - started;
}

}  // namespace

TEST(HubSoak, RandomTapsAndDragsNeverCrashOrStickTheHub) {
    const uint32_t seed = sessionSeed();
    SCOPED_TRACE("WARDLEBEE_SOAK_SEED=" + std::to_string(seed));
    Session s(seed);
    Hub h;
    double remaining = sessionSeconds();
    int hubs = 0;
    while (remaining > 0) {
        SCOPED_TRACE("hub " + std::to_string(hubs));
        runEpisode(h, s, remaining);
        ++hubs;
        if (HasFatalFailure()) return;
    }
    RecordProperty("hubs", hubs);
    std::printf("%d hubs, %.0f s of virtual time:", hubs, sessionSeconds() - remaining);
    for (const auto& [how, n] : s.endings) std::printf(" %s %d,", how.c_str(), n);
    std::printf("\n");
}

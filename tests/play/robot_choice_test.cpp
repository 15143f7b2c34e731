// The robot's choice of the next target and its reading of the screen's name, in-process:
// each must give exactly what the plain way gives (the run's whole course hangs on the draws
// and the choices), for every state a round can be in; and, over two stand-in screens, what it
// drops when the screen changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "play/game_view.h"
#include "play/robot.h"

namespace {

using play::kTargetCount;
using Routes = std::set<std::pair<int, int>>;
using Spots = std::array<int, kTargetCount>;

// The choice as first written: every order walked with a set of the routes it takes.
int plainChoice(std::vector<int> left, int spot, const Routes& routes, const Spots& spotAfter,
                const std::function<uint32_t()>& draw) {
    if (left.empty()) return 0;
    std::sort(left.begin(), left.end());
    int best = left.front(), bestNew = -1;
    uint32_t bestDraw = 0;
    do {
        int s = spot, fresh = 0;
        std::set<std::pair<int, int>> taken;
        for (int t : left) {
            if (!routes.count({s, t}) && taken.insert({s, t}).second) fresh += s == spotAfter[size_t(t)] ? 3 : 1;
            s = spotAfter[size_t(t)];
        }
        if (!routes.count({s, left.back()}) && !taken.count({s, left.back()})) ++fresh;
        const uint32_t d = draw();
        if (fresh > bestNew || (fresh == bestNew && d > bestDraw)) {
            bestNew = fresh;
            bestDraw = d;
            best = left.front();
        }
    } while (std::next_permutation(left.begin(), left.end()));
    return best;
}

// Draws like the robot's: 20 bits of a seeded generator; `draws` counts them.
struct Drawer {
    std::mt19937_64 rng;
    int draws = 0;
    explicit Drawer(uint64_t seed) : rng(seed) {}
    uint32_t operator()() {
        ++draws;
        return static_cast<uint32_t>(rng() % (1u << 20));
    }
};

struct Case {
    const char* what;
    std::vector<int> left;
    int spot;
    Routes routes;
    Spots spotAfter;
};

int choose(const Case& c, Drawer& d, bool plain) {
    auto draw = [&d] { return d(); };
    return plain ? plainChoice(c.left, c.spot, c.routes, c.spotAfter, draw)
                 : play::bestFirstTarget(c.left, c.spot, c.routes, c.spotAfter, draw);
}

void expectSameChoice(const Case& c, uint64_t seed) {
    Drawer plainDraws(seed), draws(seed);
    const int expected = choose(c, plainDraws, true);
    EXPECT_EQ(choose(c, draws, false), expected) << c.what << " (seed " << seed << ")";
    EXPECT_EQ(draws.draws, plainDraws.draws) << c.what << ": one draw per order";
    EXPECT_EQ(draws.rng(), plainDraws.rng()) << c.what << ": the generator left where it was";
}

// The house's own spots: puddle 2, bottle 4, glass 5, table 1, stairs 1, front door 3.
const Spots kHouse = {2, 4, 5, 1, 1, 3};

TEST(RobotChoice, EveryStateChoosesAsThePlainWalkOfEveryOrder) {
    const std::vector<Case> cases = {
        {"a fresh round from spot 1", {0, 1, 2, 3, 4, 5}, 1, {}, kHouse},
        {"unsorted targets", {5, 3, 1, 0, 4, 2}, 1, {}, kHouse},
        {"one target left", {4}, 3, {}, kHouse},
        {"one target left, its route taken", {4}, 3, {{3, 4}}, kHouse},
        {"two left, from the spot one of them ends on", {2, 3}, 5, {{5, 3}}, kHouse},
        {"every route from spot 1 taken", {0, 1, 2, 3, 4, 5}, 1, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, kHouse},
        {"all spots 1 (nothing playable moves the panda)", {0, 1, 2}, 1, {{1, 1}}, {1, 1, 1, 1, 1, 1}},
        {"every spot its own", {0, 1, 2, 3, 4, 5}, 7, {{7, 0}, {0, 1}}, {0, 1, 2, 3, 4, 5}},
        {"a spot outside the house's", {1, 3}, -4, {{-4, 1}}, {9, -4, 9, 9, 9, 9}},
        {"empty", {}, 1, {}, kHouse},
    };
    for (const Case& c : cases)
        for (uint64_t seed : {1u, 2u, 77u}) expectSameChoice(c, seed);

    // And a walk through thousands of states as a long run meets them: any subset of targets
    // left, any spot, any routes taken so far.
    std::mt19937 pick(5);
    for (int n = 0; n < 400; ++n) {
        Case c{"random state", {}, int(pick() % 6), {}, kHouse};
        if (n % 3 == 0)
            for (int& s : c.spotAfter) s = int(pick() % 6);
        for (int t = 0; t < kTargetCount; ++t)
            if (pick() % 3 != 0) c.left.push_back(t);
        std::shuffle(c.left.begin(), c.left.end(), pick);
        for (int s = 0; s < 6; ++s)
            for (int t = 0; t < kTargetCount; ++t)
                if (pick() % 4 == 0) c.routes.insert({s, t});
        expectSameChoice(c, n);
    }
}

// The route that starts where it ends is worth more, and the round's last target counts
// once more: the weights themselves, where no draw decides.
TEST(RobotChoice, TheWeightsOfARouteDecideWithoutTheDraws) {
    struct Row {
        const char* what;
        Case c;
        int expected;
    };
    const std::vector<Row> rows = {
        // From 2, puddle first: (2, puddle) back to its own spot, 3, and (2, bottle), 1. Bottle
        // first: (2, bottle), (4, puddle) and the next round's (2, puddle), 1 each. 4 to 3.
        {"a route back to its own spot", {"", {0, 1}, 2, {{4, 1}}, kHouse}, 0},
        // From 4, bottle first: (4, bottle) back to its own spot, 3; puddle first: (4, bottle)
        // only as the next round's, 1.
        {"the same, the other way round", {"", {0, 1}, 4, {{2, 0}, {2, 1}, {4, 0}}, kHouse}, 1},
        // From 1 both first routes are new; only glass first leaves its last route (4, bottle)
        // open for the next round as well: 2 to 1.
        {"the last target's route again", {"", {1, 2}, 1, {{4, 2}, {5, 1}, {5, 2}}, kHouse}, 2},
    };
    for (const Row& r : rows) {
        for (uint64_t seed : {1u, 2u, 3u, 4u}) {
            Drawer d(seed);
            EXPECT_EQ(choose(r.c, d, false), r.expected) << r.what << " (seed " << seed << ")";
        }
    }
}

// The screen's name without a string: what the scene itself says, for every way a scene's
// children can lie.
class DeviceLayer : public eng::Layer {
public:
    const char* getClassName() const override { return "DeviceLayer"; }
};

TEST(RobotChoice, TheScreenNameIsTheScenesOwn) {
    auto scene = [](std::vector<eng::Node*> children) {
        eng::RefPtr<eng::Scene> s(eng::Scene::create());
        for (eng::Node* c : children) s->addChild(c);
        return s;
    };
    auto layer = [] { return eng::createAndInit<DeviceLayer>(); };
    const std::vector<std::pair<const char*, eng::RefPtr<eng::Scene>>> scenes = {
        {"DeviceLayer", scene({layer()})},
        {"DeviceLayer", scene({eng::Sprite::create(), eng::Node::create(), layer(), eng::Layer::create()})},
        {"Layer", scene({eng::Node::create(), eng::Layer::create(), layer()})},
        {"Scene", scene({eng::Sprite::create(), eng::Node::create()})},
        {"Scene", scene({})},
    };
    for (const auto& [expected, s] : scenes) {
        EXPECT_STREQ(s->getScreenClassName(), expected);
        EXPECT_EQ(s->getScreenName(), expected);
    }
    eng::AutoreleasePool::drain();
}

}  // namespace

namespace {

// A screen without a player: the robot looks for 1.5 s, presses back, and looks again.
// Each keeps the moments its back presses arrive.
class StandIn : public eng::Layer {
public:
    explicit StandIn(const char* name) : name_(name) {}
    const char* getClassName() const override { return name_; }
    void onKeyBackClicked() override { presses.push_back(now); }
    static double now;
    std::vector<double> presses;

private:
    const char* name_;
};
double StandIn::now = 0;

}  // namespace

// What the hands were doing for one screen is dropped when another comes: the new screen's
// player starts from nothing instead of receiving the old one's back press.
TEST(RobotChild, ANewScreenDropsWhatTheHandsMeantForTheOldOne) {
    constexpr double kDt = 1.0 / 60.0;
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    auto screen = [](const char* name) {
        auto* layer = new StandIn(name);
        layer->init();
        layer->setKeypadEnabled(true);
        layer->autorelease();
        eng::Scene* s = eng::Scene::create();
        s->addChild(layer);
        return std::make_pair(eng::RefPtr<eng::Scene>(s), eng::RefPtr<StandIn>(layer));
    };
    auto [first, oldScreen] = screen("OldStandIn");
    auto [second, newScreen] = screen("NewStandIn");
    director->runWithScene(first.get());
    play::RobotChild robot(1, kDt);
    double shownAt = -1;
    for (int frame = 0; frame < 240; ++frame) {
        StandIn::now = frame * kDt;
        robot.beforeFrame(StandIn::now);
        if (frame == 60) director->replaceScene(second.get());  // while the old look is under way
        director->mainLoop(static_cast<float>(kDt));
        if (shownAt < 0 && director->getRunningScene() == second.get()) shownAt = (frame + 1) * kDt;
    }
    EXPECT_TRUE(oldScreen->presses.empty());
    ASSERT_FALSE(newScreen->presses.empty());
    EXPECT_GE(newScreen->presses.front(), shownAt + 1.5 - 1e-9) << "a look of its own first";
    director->reset();
    eng::AutoreleasePool::drain();
}

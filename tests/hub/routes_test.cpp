// The routes as data: checked against the route index (when each route opens its activity)
// and against the lists of what each skeleton and each sound must be, so that a slip in the
// transcription of a route shows up here rather than as a panda in the wrong place.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "hub/routes.h"
#include "tests/hub/route_index.h"

using namespace walk;

namespace {

// Made-up lengths, all different, so that a wait on the wrong animation changes the time.
const std::map<std::string, float> kLengths = {
    {"Bottle_Eating", 2.5f}, {"Hand_Burn", 2.0f}, {"Impinge", 1.0f}, {"Idle_EB", 1.2f}};

float lengthOfAnimation(std::string_view name) {
    auto it = kLengths.find(std::string(name));
    return it == kLengths.end() ? 0.0f : it->second;
}

// Every step of a sequence, the parts of a spawn included, with whether it is top-level.
template <class F>
void forEachStep(const std::vector<Step>& steps, F&& f, bool topLevel = true) {
    for (const auto& s : steps) {
        f(s, topLevel);
        forEachStep(s.parts, f, false);
    }
}

}  // namespace

TEST(Routes, EachOpensItsActivityAtTheTimeOfTheRouteIndex) {
    ASSERT_EQ(allRoutes().size(), std::size(routeindex::kIndex));
    for (const auto& row : routeindex::kIndex) {
        SCOPED_TRACE("route " + std::to_string(row.route));
        const Route* r = findRoute(row.route);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->number, row.route);
        EXPECT_EQ(r->fromSpot, row.spot);
        EXPECT_EQ(r->target, row.target);
        auto opening = findOpening(*r, lengthOfAnimation);
        ASSERT_TRUE(opening.has_value());
        EXPECT_EQ(opening->activity, row.activity);
        EXPECT_EQ(opening->runner, row.runner);
        const double expected = routeindex::opensAfter(row, lengthOfAnimation);
        // The index rounds to hundredths; the tiny placing waits add up to 0.0001 at most.
        EXPECT_NEAR(opening->at, expected, 0.0002);
    }
}

TEST(Routes, WaitedOnLengthsAreReadOnTheViewThatPlaysTheAnimation) {
    for (const char* name : {routeindex::BE, routeindex::HB, routeindex::IM, routeindex::IE}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lengthView(name) == Actor::Side, routeindex::lengthReadOnSideView(name));
    }
}

TEST(Routes, OpenIsTheLastStepOfExactlyOneSequence) {
    for (const auto& r : allRoutes()) {
        SCOPED_TRACE("route " + std::to_string(r.number));
        int opens = 0;
        for (const auto& seq : r.sequences) {
            ASSERT_FALSE(seq.steps.empty());
            forEachStep(seq.steps, [&](const Step& s, bool topLevel) {
                if (s.kind != StepKind::Open) return;
                ++opens;
                EXPECT_TRUE(topLevel);
                EXPECT_EQ(&s, &seq.steps.back());
            });
        }
        EXPECT_EQ(opens, 1);
        // No runner appears twice: each view runs one sequence of a route.
        std::set<Actor> runners;
        for (const auto& seq : r.sequences) EXPECT_TRUE(runners.insert(seq.runner).second);
    }
}

TEST(Routes, TheRouteTableByTargetAndSpotAgreesWithEveryRoute) {
    std::set<int> seen;
    for (const auto& r : allRoutes()) {
        EXPECT_EQ(routeFor(r.target, r.fromSpot), r.number);
        auto opening = findOpening(r, lengthOfAnimation);
        ASSERT_TRUE(opening);
        EXPECT_EQ(opening->activity, activityOf(r.target)) << "route " << r.number;
        seen.insert(r.number);
    }
    EXPECT_EQ(seen.size(), 30u);
    for (int spot : {0, 6, -1}) EXPECT_EQ(routeFor(Target::Glass, spot), 0) << spot;
    EXPECT_EQ(findRoute(0), nullptr);
    EXPECT_EQ(findRoute(31), nullptr);
}

// Each view plays only the animations its skeleton has, and nothing is played by the hub.
TEST(Routes, AnimationsArePlayedOnTheViewThatHasThem) {
    const std::map<Actor, std::set<std::string>> skeletonHas = {
        {front, {"Stair_Down_Quick", "Idle_EB", "Drop_To_Stair", "Bottle_Eating", "Hand_Burn",
                 "Vertigo_Drop_Down"}},
        {back, {"Stair_up_Quick"}},
        {side, {"Walk_EB", "Idle_EB", "Impinge", "Slide"}},
    };
    auto has = [&](Actor v, const char* anim) {
        auto it = skeletonHas.find(v);
        return it != skeletonHas.end() && it->second.count(anim) == 1;
    };
    for (const auto& r : allRoutes()) {
        SCOPED_TRACE("route " + std::to_string(r.number));
        for (const auto& op : r.setup) {
            EXPECT_NE(op.view, hub);
            if (op.kind == SetupKind::Track1) {
                EXPECT_TRUE(has(op.view, op.animation)) << op.animation;
            }
        }
        for (const auto& seq : r.sequences) {
            forEachStep(seq.steps, [&](const Step& s, bool) {
                if (s.kind == StepKind::Anim) {
                    EXPECT_TRUE(has(s.on.value_or(seq.runner), s.name)) << s.name;
                }
                if (s.time.lengthOf) {
                    EXPECT_TRUE(kLengths.count(s.time.lengthOf)) << s.time.lengthOf;
                }
                // The hub runs call-backs and waits only.
                if (seq.runner == hub) {
                    EXPECT_TRUE(s.kind == StepKind::Wait || s.kind == StepKind::Show);
                }
            });
        }
    }
}

// The mishap sounds always come with the same length.
TEST(Routes, EverySoundPlaysForItsFixedLength) {
    struct SoundRow { const char* file; double seconds; const char* halfOf; };
    const SoundRow kSounds[] = {
        {"Panda Front_Drop_To_Stair.mp3", 2.06, nullptr},
        {"Panda Side_Impinge.mp3", 0.6, nullptr},
        {"Panda Front_Vertigo_Drop_Down.mp3", 3, nullptr},
        {"Panda Side_Slide.mp3", 2.8, nullptr},
        {"Panda Front_Sad.mp3", 0, "Hand_Burn"},
    };
    int sounds = 0;
    for (const auto& r : allRoutes()) {
        for (const auto& seq : r.sequences) {
            forEachStep(seq.steps, [&](const Step& s, bool) {
                if (s.kind != StepKind::Sound) return;
                ++sounds;
                const SoundRow* row = nullptr;
                for (const auto& k : kSounds)
                    if (std::string(k.file) == s.name) row = &k;
                ASSERT_NE(row, nullptr) << "route " << r.number << ": " << s.name;
                if (row->halfOf) {
                    ASSERT_NE(s.time.lengthOf, nullptr);
                    EXPECT_STREQ(s.time.lengthOf, row->halfOf);
                    EXPECT_EQ(s.time.share, 0.5f);
                } else {
                    EXPECT_EQ(s.time.lengthOf, nullptr);
                    EXPECT_EQ(s.time.seconds, static_cast<float>(row->seconds)) << "route " << r.number;
                }
            });
        }
    }
    EXPECT_GT(sounds, 0);
}

TEST(Routes, TableStopPointsFollowI5Width) {
    struct Row { StopX x; int i5; float expected; };
    const Row rows[] = {
        {leftOfTable, 44, static_cast<float>(345.8)},
        {rightOfTable, 44, 804.0f},
        {leftOfTable, 0, 425.0f},   // before launch has set I5_Width
        {rightOfTable, 0, 760.0f},
        {StopX(185.0), 44, 185.0f},
    };
    for (const auto& r : rows) EXPECT_EQ(resolveX(r.x, r.i5), r.expected);
    // The table routes stop where their rule says; no other route uses a rule.
    std::map<int, XRule> ruleOfRoute;
    for (const auto& route : allRoutes())
        for (const auto& seq : route.sequences)
            forEachStep(seq.steps, [&](const Step& s, bool) {
                if (s.kind == StepKind::Move && s.x.rule != XRule::Fixed) ruleOfRoute[route.number] = s.x.rule;
            });
    const std::map<int, XRule> expected = {{4, XRule::LeftOfTable}, {10, XRule::RightOfTable},
                                           {15, XRule::RightOfTable}, {20, XRule::LeftOfTable},
                                           {26, XRule::LeftOfTable}};
    EXPECT_EQ(ruleOfRoute, expected);
}

// Action timing at frame granularity (1/60 s frames), easings, counts and stop behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "engine/actions/actions.h"
#include "engine_fixture.h"

namespace eng::test {
namespace {

using Events = std::vector<std::pair<std::string, int>>;

struct TimingCase {
    const char* name;
    std::function<Action*(EngineTest&, Node*)> build;
    int frames;       // how many frames to run
    Events expected;  // (mark, frame offset); offset 0 is the frame the action started in
};

// The case's name in test listings, not its raw bytes (which hold addresses).
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class ActionTiming : public EngineTest, public ::testing::WithParamInterface<TimingCase> {
public:
    using EngineTest::mark;
};

TEST_P(ActionTiming, CallBacksLandOnTheirFrames) {
    const TimingCase& c = GetParam();
    Node* n = addNode();
    n->runAction(c.build(*this, n));
    frames(c.frames);
    EXPECT_EQ(events, c.expected);
}

const TimingCase kTimingCases[] = {
    {"DelayThenCall", [](EngineTest& t, Node*) { return Sequence::create({DelayTime::create(1.0f), static_cast<ActionTiming&>(t).mark("a")}); },
     70, {{"a", 60}}},
    {"ZeroDelayRunsInTheStartFrame", [](EngineTest& t, Node*) { return Sequence::create({DelayTime::create(0), static_cast<ActionTiming&>(t).mark("a")}); },
     5, {{"a", 0}}},
    {"TinyDelayFinishesNextFrame", [](EngineTest& t, Node*) { return Sequence::create({DelayTime::create(0.00001f), static_cast<ActionTiming&>(t).mark("a")}); },
     5, {{"a", 1}}},
    {"InstantStepsAtTheStartRunInOrder",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         return Sequence::create({f.mark("a"), f.mark("b"), DelayTime::create(0.5f), f.mark("c")});
     },
     40, {{"a", 0}, {"b", 0}, {"c", 30}}},
    // 0.025 s is 1.5 frames: two in a row end after exactly 3 frames only if the leftover of
    // the first is handed to the second.
    {"LeftoverTimeIsPassedOn",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         return Sequence::create({DelayTime::create(0.025f), f.mark("a"), DelayTime::create(0.025f), f.mark("b")});
     },
     10, {{"a", 2}, {"b", 3}}},
    // 0.04 s rounds: 2.4, 4.8, 7.2, 9.6, 12 frames; no drift accumulates.
    {"RepeatDoesNotDrift",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         return Repeat::create(Sequence::create({DelayTime::create(0.04f), f.mark("r")}), 5);
     },
     30, {{"r", 3}, {"r", 5}, {"r", 8}, {"r", 10}, {"r", 12}}},
    {"RepeatForeverKeepsGoing",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         return RepeatForever::create(Sequence::create({DelayTime::create(0.25f), f.mark("r")}));
     },
     61, {{"r", 15}, {"r", 30}, {"r", 45}, {"r", 60}}},
    {"SpawnLastsAsLongAsItsLongestMember",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         return Sequence::create({Spawn::create({DelayTime::create(1.0f), Sequence::create({DelayTime::create(0.25f), f.mark("inner")})}),
                                  f.mark("end")});
     },
     70, {{"inner", 15}, {"end", 60}}},
    {"NestedSequencesShareOneClock",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         return Sequence::create({Sequence::create({DelayTime::create(0.3f), f.mark("a")}),
                                  Sequence::create({DelayTime::create(0.2f), f.mark("b")}), f.mark("c")});
     },
     40, {{"a", 18}, {"b", 30}, {"c", 30}}},
    // An action started by a call-back in the middle of a frame stays in step with the one
    // that started it.
    {"ActionStartedMidFrameStaysInStep",
     [](EngineTest& t, Node*) {
         auto& f = static_cast<ActionTiming&>(t);
         Node* other = f.addNode();
         other->retain();
         return Sequence::create({DelayTime::create(0.5f), CallFunc::create([&f, other] {
                                      other->runAction(Sequence::create({f.mark("x"), DelayTime::create(0.5f), f.mark("y")}));
                                      other->release();
                                  }),
                                  DelayTime::create(0.5f), f.mark("z")});
     },
     // Same frame: the first target to get an action steps first.
     70, {{"x", 30}, {"z", 60}, {"y", 60}}},
    {"ZeroDurationRoundRunsOncePerFrame",
     [](EngineTest& t, Node*) { return RepeatForever::create(Sequence::create({static_cast<ActionTiming&>(t).mark("m")})); },
     3, {{"m", 0}, {"m", 1}, {"m", 2}}},
};

INSTANTIATE_TEST_SUITE_P(Table, ActionTiming, ::testing::ValuesIn(kTimingCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- values along the way ---------------------------------------------------------------

using Fixture = EngineTest;

struct ValueCase {
    const char* name;
    std::function<Action*()> build;
    std::vector<std::pair<int, Vec2>> positions;  // frame offset -> expected position
};

TEST_F(Fixture, MovesReachTheirValuesOnTheRightFrames) {
    const ValueCase cases[] = {
        {"MoveToZeroPlacesAtOnce", [] { return MoveTo::create(0, Vec2(50, 60)); }, {{0, {50, 60}}}},
        {"MoveToTinyPlacesNextFrame", [] { return MoveTo::create(0.00001f, Vec2(50, 60)); }, {{0, {0, 0}}, {1, {50, 60}}}},
        {"MoveToHalfway", [] { return MoveTo::create(1, Vec2(100, 0)); }, {{30, {50, 0}}, {60, {100, 0}}, {65, {100, 0}}}},
        {"MoveByAddsUp", [] { return Spawn::create({MoveBy::create(1, Vec2(100, 0)), MoveBy::create(1, Vec2(0, 40))}); },
         {{30, {50, 20}}, {60, {100, 40}}}},
        {"JumpByHopsInPlace", [] { return JumpBy::create(1, Vec2(0, 0), 30, 2); }, {{15, {0, 30}}, {30, {0, 0}}, {45, {0, 30}}, {60, {0, 0}}}},
        {"JumpToLands", [] { return JumpTo::create(0.5f, Vec2(60, 10), 50, 1); }, {{15, {30, 55}}, {30, {60, 10}}}},
        {"EaseBackOutOvershootsAtHalfway", [] { return EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))); },
         {{30, {108.76975f, 0}}, {60, {100, 0}}}},
        {"EaseElasticOutAtHalfway", [] { return EaseElasticOut::create(MoveTo::create(1, Vec2(100, 0))); },
         {{30, {101.5625f, 0}}, {60, {100, 0}}}},
        // An easing drives a composite by handing it the time between eased progresses: at a
        // quarter the curve is still below zero (nothing moves), at half it is exactly half.
        {"EasedRepeatFollowsTheCurve", [] { return EaseBackInOut::create(Repeat::create(MoveBy::create(0.5f, Vec2(100, 0)), 2)); },
         {{15, {0, 0}}, {30, {100, 0}}, {60, {200, 0}}}},
        {"EasedSequenceFollowsTheCurve",
         [] { return EaseBackInOut::create(Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))})); },
         {{15, {0, 0}}, {30, {100, 0}}, {60, {100, 100}}}},
        // A reversed sequence runs its steps' reverses last to first; a reversed spawn all at once.
        {"ReversedSequenceRunsBackwards",
         [] { return Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 40))})->reverse(); },
         {{30, {0, -40}}, {60, {-100, -40}}}},
        {"ReversedSpawnRunsTogether",
         [] { return Spawn::create({MoveBy::create(1, Vec2(100, 0)), JumpBy::create(0.5f, Vec2(0, 40), 10, 1)})->reverse(); },
         {{30, {-50, -40}}, {60, {-100, -40}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Node* n = addNode();
        n->runAction(c.build());
        int done = 0;
        for (const auto& [frame, pos] : c.positions) {
            frames(frame + 1 - done);
            done = frame + 1;
            EXPECT_NEAR(n->getPositionX(), pos.x, 1e-3) << "frame " << frame;
            EXPECT_NEAR(n->getPositionY(), pos.y, 1e-3) << "frame " << frame;
        }
    }
}

TEST_F(Fixture, CompositesWithAStepThatCannotBeReversedHaveNoReverse) {
    // MoveTo has no reverse: neither has anything holding one, wherever it stands.
    EXPECT_EQ(Sequence::create({MoveBy::create(1, Vec2(1, 0)), MoveTo::create(1, Vec2())})->reverse(), nullptr);
    EXPECT_EQ(Sequence::create({MoveTo::create(1, Vec2()), MoveBy::create(1, Vec2(1, 0))})->reverse(), nullptr);
    EXPECT_EQ(Spawn::create({MoveBy::create(1, Vec2(1, 0)), MoveTo::create(1, Vec2())})->reverse(), nullptr);
    EXPECT_EQ(Repeat::create(MoveTo::create(1, Vec2()), 2)->reverse(), nullptr);
    // An empty sequence reverses to another empty one.
    Sequence* empty = Sequence::create(std::vector<FiniteTimeAction*>{})->reverse();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getDuration(), 0.0f);
}

TEST(Easing, CurvesAtKnownPoints) {
    struct Point { const char* name; float (*f)(float); float t, expected; };
    const Point points[] = {
        {"backIn 0", easing::backIn, 0, 0},           {"backIn 1", easing::backIn, 1, 1},
        {"backIn .5", easing::backIn, 0.5f, -0.0876975f},
        {"backOut 0", easing::backOut, 0, 0},         {"backOut 1", easing::backOut, 1, 1},
        {"backOut .5", easing::backOut, 0.5f, 1.0876975f},
        {"backInOut .5", easing::backInOut, 0.5f, 0.5f},
        {"elasticOut .5", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.5f, 1.015625f},
        {"elasticIn .5", [](float t) { return easing::elasticIn(t, 0.3f); }, 0.5f, -0.015625f},
        {"elasticOut 0", [](float t) { return easing::elasticOut(t, 0.3f); }, 0, 0},
        {"elasticOut 1", [](float t) { return easing::elasticOut(t, 0.3f); }, 1, 1},
        {"elasticInOut .5", [](float t) { return easing::elasticInOut(t, 0.3f); }, 0.5f, 0.5f},
        // Off the middle, where a wrong overshoot constant, half or period shows.
        {"backInOut .25", easing::backInOut, 0.25f, -0.0996818f},
        {"backInOut .75", easing::backInOut, 0.75f, 1.0996818f},
        {"elasticIn .25", [](float t) { return easing::elasticIn(t, 0.3f); }, 0.25f, -0.0055243f},
        {"elasticOut .1 (the first crest)", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.1f, 1.25f},
        {"elasticOut .25", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.25f, 0.9116117f},
        {"elasticOut .5, period .45", [](float t) { return easing::elasticOut(t, 0.45f); }, 0.5f, 0.9760611f},
        {"elasticInOut .25", [](float t) { return easing::elasticInOut(t, 0.3f); }, 0.25f, -0.0078125f},
        {"elasticInOut .75", [](float t) { return easing::elasticInOut(t, 0.3f); }, 0.75f, 1.0078125f},
    };
    for (const auto& p : points) EXPECT_NEAR(p.f(p.t), p.expected, 1e-5) << p.name;
}

TEST_F(Fixture, ScaleRotateAndFadeEndExactly) {
    Node* n = addNode();
    n->setScale(0.24f);
    n->runAction(ScaleTo::create(0.5f, -0.24f, 0.24f));        // a mirror
    n->runAction(RotateBy::create(1, 0, -180));                 // the Y angle only
    n->runAction(Sequence::create({FadeOut::create(0.5f), FadeTo::create(0.5f, 128)}));
    frames(16);  // frame offset 15
    EXPECT_NEAR(n->getScaleX(), 0.0f, 1e-5);
    EXPECT_NEAR(n->getRotationSkewY(), -45.0f, 1e-3);
    EXPECT_EQ(n->getRotationSkewX(), 0.0f);
    frames(45);  // offset 60
    EXPECT_EQ(n->getScaleX(), -0.24f);
    EXPECT_EQ(n->getScaleY(), 0.24f);
    EXPECT_EQ(n->getRotationSkewY(), -180.0f);
    EXPECT_EQ(n->getOpacity(), 128);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Fixture, RotateToTakesTheShorterWay) {
    struct Case { float from, to, halfway, end; };
    const Case cases[] = {
        {350, 10, 360, 370},     // forward through 360 rather than back through 180
        {10, 350, 0, -10},       // and back through 0
        {0, 900, 90, 180},       // two and a half turns round is still half a turn away
        {300, -300, 360, 420},   // -300 is 60: 120 degrees forward, not 240 back
        {-720, 90, -675, -630},  // whole turns of the start are dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        TearDown();
        SetUp();
        Node* n = addNode();
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1, c.to));
        frames(31);
        EXPECT_NEAR(std::remainder(n->getRotation() - c.halfway, 360.0f), 0, 1e-3) << n->getRotation();
        frames(30);
        EXPECT_NEAR(std::remainder(n->getRotation() - c.end, 360.0f), 0, 1e-3) << n->getRotation();
    }
}

TEST_F(Fixture, SameFrameStepsFollowTheOrderTargetsGotTheirOldestAction) {
    Node* a = addNode();
    Node* b = addNode();
    b->runAction(DelayTime::create(5));  // b's oldest action predates a's
    a->runAction(Sequence::create({DelayTime::create(0.5f), mark("a")}));
    b->runAction(Sequence::create({DelayTime::create(0.5f), mark("b1")}));
    b->runAction(Sequence::create({DelayTime::create(0.5f), mark("b2")}));
    frames(31);
    EXPECT_EQ(events, (Events{{"b1", 30}, {"b2", 30}, {"a", 30}}));
}

// A target whose oldest action ends takes the place of its next-oldest one: a node whose
// finished sequence started a new one, or whose long action was stopped, goes after a node
// that has been running one action since before.
TEST_F(Fixture, ATargetMovesBackWhenItsOldestActionEnds) {
    struct Case {
        const char* name;
        bool stopTheLongOne;  // else: A's first sequence starts A's second at its end
        Events expected;
    };
    const Case cases[] = {
        {"a finished sequence starts the next one", false, {{"b", 60}, {"a", 60}}},
        {"the oldest action is stopped between frames", true, {{"b", 60}, {"a", 60}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        events.clear();
        Node* a = addNode();
        Node* b = addNode();
        Action* longOne = nullptr;
        if (c.stopTheLongOne) {
            longOne = a->runAction(DelayTime::create(5));
            b->runAction(Sequence::create({DelayTime::create(1), mark("b")}));
            a->runAction(Sequence::create({DelayTime::create(1), mark("a")}));
        } else {
            a->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this, a] {
                                               a->runAction(Sequence::create({DelayTime::create(0.5f), mark("a")}));
                                           })}));
            b->runAction(Sequence::create({DelayTime::create(1), mark("b")}));
        }
        frames(10);
        if (longOne) a->stopAction(longOne);
        frames(60);
        EXPECT_EQ(events, c.expected);
    }
    // While the long action runs, A keeps its place in front of B.
    TearDown();
    SetUp();
    events.clear();
    Node* a = addNode();
    Node* b = addNode();
    a->runAction(DelayTime::create(5));
    b->runAction(Sequence::create({DelayTime::create(1), mark("b")}));
    a->runAction(Sequence::create({DelayTime::create(1), mark("a")}));
    frames(70);
    EXPECT_EQ(events, (Events{{"a", 60}, {"b", 60}}));
}

// An action that reports its target's number on every step, so a frame shows the order in
// which targets were stepped.
class OrderProbe : public ActionInterval {
public:
    static OrderProbe* create(float d, int who, std::vector<int>* seen) {
        auto* p = createAndInit<OrderProbe>(d);
        p->who_ = who;
        p->seen_ = seen;
        return p;
    }
    bool init(float d) { return initWithDuration(d); }
    void update(float) override { seen_->push_back(who_); }
    OrderProbe* clone() const override { return create(duration_, who_, seen_); }

private:
    int who_ = 0;
    std::vector<int>* seen_ = nullptr;
};

// Many targets gaining, finishing and losing actions at random: every frame, the targets are
// stepped in the order of their oldest running action, as a plain model of the rule says.
TEST_F(Fixture, SteppingOrderFollowsTheOldestRunningActionUnderChurn) {
    constexpr int kTargets = 24;
    struct Running { uint64_t serial; int lastFrame; Action* action; };
    std::map<int, std::vector<Running>> model;  // target -> its running actions
    std::vector<Node*> nodes;
    for (int i = 0; i < kTargets; ++i) nodes.push_back(addNode());
    std::vector<int> seen;
    std::mt19937 rng(1226);
    uint64_t serial = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Between frames: start a few actions and stop one now and then.
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
            int who = static_cast<int>(rng() % kTargets);
            int length = 1 + static_cast<int>(rng() % 12);  // frames after the start frame
            Action* a = nodes[static_cast<size_t>(who)]->runAction(
                OrderProbe::create(static_cast<float>(length) * kDt, who, &seen));
            model[who].push_back({++serial, frame + length, a});
        }
        if (rng() % 4 == 0 && !model.empty()) {
            auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
            auto& list = it->second;
            size_t pick = rng() % list.size();
            nodes[static_cast<size_t>(it->first)]->stopAction(list[pick].action);
            list.erase(list.begin() + static_cast<long>(pick));
            if (list.empty()) model.erase(it);
        }
        // The order the model expects for this frame.
        std::vector<std::pair<uint64_t, int>> keyed;
        for (const auto& [who, list] : model) keyed.emplace_back(list.front().serial, who);
        std::sort(keyed.begin(), keyed.end());
        std::vector<int> expected;
        for (const auto& [key, who] : keyed) expected.push_back(who);

        seen.clear();
        frames(1);
        std::vector<int> order;  // targets by their first step in the frame
        for (int who : seen)
            if (std::find(order.begin(), order.end(), who) == order.end()) order.push_back(who);
        ASSERT_EQ(order, expected) << "frame " << frame;

        // Actions whose time ran out in this frame have finished.
        for (auto it = model.begin(); it != model.end();) {
            auto& list = it->second;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Running& r) { return r.lastFrame <= frame; }),
                       list.end());
            it = list.empty() ? model.erase(it) : std::next(it);
        }
    }
}

TEST_F(Fixture, ActionAddedToATargetAlreadySteppedStillStepsThisFrame) {
    Node* first = addNode();
    Node* second = addNode();
    first->runAction(DelayTime::create(5));
    second->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                            first->runAction(Sequence::create({mark("late"), DelayTime::create(0.1f), mark("late2")}));
                                        })}));
    frames(20);
    EXPECT_EQ(events, (Events{{"late", 6}, {"late2", 12}}));
}

// ---- counts, stop, ownership ------------------------------------------------------------

// An interval action that records its stop (like a sound step stopping its sound).
class StopProbe : public ActionInterval {
public:
    static StopProbe* create(float d, int* stops) {
        auto* p = createAndInit<StopProbe>(d);
        p->stops_ = stops;
        return p;
    }
    bool init(float d) { return initWithDuration(d); }
    void stop() override {
        ++*stops_;
        ActionInterval::stop();
    }
    StopProbe* clone() const override { return create(duration_, stops_); }

private:
    int* stops_ = nullptr;
};

TEST_F(Fixture, RunningCountTreatsCompositesAsOneUntilTheyFinish) {
    Node* n = addNode();
    int stops = 0;
    n->runAction(Sequence::create({StopProbe::create(0.5f, &stops), DelayTime::create(0.5f)}));
    n->runAction(Repeat::create(DelayTime::create(0.1f), 3));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    frames(20);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);  // the repeat ended at 0.3 s
    EXPECT_EQ(stops, 0);
    frames(11);
    EXPECT_EQ(stops, 1);  // the first step stopped when the sequence moved on
    frames(30);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Fixture, StopAllStopsTheRunningStepAtOnce) {
    Node* n = addNode();
    int stops = 0;
    n->runAction(Sequence::create({StopProbe::create(1, &stops), mark("never")}));
    n->runAction(Spawn::create({StopProbe::create(2, &stops), StopProbe::create(3, &stops)}));
    frames(10);
    n->stopAllActions();
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    frames(200);
    EXPECT_TRUE(events.empty());
}

TEST_F(Fixture, CallBackStoppingItsOwnSequenceEndsItCleanly) {
    Node* n = addNode();
    n->runAction(Sequence::create({mark("a"), CallFunc::create([n] { n->stopAllActions(); }), mark("never")}));
    frames(3);
    EXPECT_EQ(events, (Events{{"a", 0}}));
}

TEST_F(Fixture, RemoveSelfInsideASequenceReleasesTheNode) {
    Node* n = addNode();
    bool gone = false;
    struct Probe : Node {
        bool* flag = nullptr;
        ~Probe() override { *flag = true; }
    };
    auto* p = new Probe();
    p->flag = &gone;
    n->addChild(p);
    p->release();
    p->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), mark("after")}));
    frames(10);
    EXPECT_TRUE(gone);
    EXPECT_EQ(n->getChildrenCount(), 0u);
    EXPECT_TRUE(events.empty());  // removing with cleanup stopped the sequence
}

TEST_F(Fixture, CallFuncOHandsItsOwnLiveInteger) {
    Node* n = addNode();
    std::vector<int> got;
    auto step = CallFuncO::create([&](Integer* i) { got.push_back(i->getValue()); }, 5);
    n->runAction(Sequence::create({step, DelayTime::create(0.5f), step->clone()}));
    frames(3);
    AutoreleasePool::drain();  // the Integer must not belong to the pool
    frames(40);
    EXPECT_EQ(got, (std::vector<int>{5, 5}));
}

TEST_F(Fixture, ActionsWaitUntilTheirNodeEntersTheRunningScene) {
    Node* n = Node::create();
    n->runAction(Sequence::create({DelayTime::create(0.5f), mark("a")}));
    n->retain();
    frames(60);
    EXPECT_TRUE(events.empty());
    origin = Director::getInstance()->getTotalFrames();
    scene->addChild(n);
    n->release();
    frames(31);
    EXPECT_EQ(events, (Events{{"a", 30}}));
}

TEST_F(Fixture, ShowHidePlaceAndClonesBehaveLikeTheOriginals) {
    Node* n = addNode();
    RefPtr<Sequence> seq(Sequence::create({Hide::create(), Place::create(Vec2(3, 4)), DelayTime::create(0.1f), Show::create()}));
    n->runAction(seq->clone());
    frames(1);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
    frames(6);
    EXPECT_TRUE(n->isVisible());
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.1f);
}

// A blink hides the node for the first half of each of its slices and hands back the
// visibility the node had when it started, also when stopped halfway.
TEST_F(Fixture, BlinkHidesTheFirstHalfOfEachSliceAndRestoresTheStartVisibility) {
    struct Case { unsigned times; bool startVisible; std::vector<std::pair<int, bool>> visibleAtFrame; };
    const Case cases[] = {
        // 0.2 s = 12 frames; offset 0 is the start frame (no time elapsed)
        {1, true, {{0, false}, {5, false}, {7, true}, {11, true}, {12, true}, {13, true}}},
        {2, true, {{2, false}, {4, true}, {7, false}, {10, true}, {12, true}}},
        {1, false, {{3, false}, {8, true}, {12, false}, {13, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.times << " blinks, visible " << c.startVisible);
        Node* n = addNode();
        n->setVisible(c.startVisible);
        n->runAction(Blink::create(0.2f, c.times));
        int at = -1;
        for (const auto& [frame, visible] : c.visibleAtFrame) {
            frames(frame - at);
            at = frame;
            EXPECT_EQ(n->isVisible(), visible) << "frame " << frame;
        }
    }
    Node* n = addNode();
    n->runAction(Blink::create(0.2f, 1));
    frames(3);
    ASSERT_FALSE(n->isVisible());
    n->stopAllActions();
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(Blink::create(0.2f, 0), nullptr);
}

}  // namespace
}  // namespace eng::test

// Scheduler variants at 60 frames/s, and their agreement with actions.
#include <gtest/gtest.h>

#include "engine/scene/scheduler.h"
#include "engine_fixture.h"

namespace eng::test {
namespace {

// A node whose selector records the frame offset of every run.
class Ticker : public Node {
public:
    static Ticker* create(std::vector<int>* runs, EngineTest* t) {
        auto* n = createAndInit<Ticker>();
        n->runs_ = runs;
        n->test_ = t;
        return n;
    }
    void tick(float dt) {
        runs_->push_back(test_->frameOffset());
        lastDt = dt;
        if (stopAfter && static_cast<int>(runs_->size()) >= stopAfter) unschedule(schedule_selector(Ticker::tick));
    }
    float lastDt = -1;
    int stopAfter = 0;

private:
    std::vector<int>* runs_ = nullptr;
    EngineTest* test_ = nullptr;
};

using Fixture = EngineTest;
using Events = std::vector<std::pair<std::string, int>>;

TEST_F(Fixture, ScheduleVariantsRunOnTheirFrames) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        std::vector<int> runs;
    };
    const Case cases[] = {
        {"every frame, first with no time elapsed", 0, kRepeatForever, 0, 4, {0, 1, 2, 3}},
        // 0.15 s is 9 frames: accumulated time, no drift.
        {"every 0.15 s", 0.15f, kRepeatForever, 0, 40, {9, 18, 27, 36}},
        {"every 0.2 s", 0.2f, kRepeatForever, 0, 37, {12, 24, 36}},
        {"every 0.025 s, one and a half frames", 0.025f, kRepeatForever, 0, 7, {2, 3, 5, 6}},
        {"every 2.5 s, twice more after a first delay of 1.5 s", 2.5f, 2, 1.5f, 600, {90, 240, 390}},
        {"once after 3 s", 0, 0, 3.0f, 400, {180}},
        {"once after 0 s runs in the start frame", 0, 0, 0, 5, {0}},
        {"every frame after a delay", 0, kRepeatForever, 0.05f, 6, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<int> runs;
        auto* t = Ticker::create(&runs, this);
        scene->addChild(t);
        t->schedule(schedule_selector(Ticker::tick), c.interval, c.repeat, c.delay);
        frames(c.frames);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST_F(Fixture, ALongFrameRunsAnIntervalTimerAsOftenAsItsTimePassed) {
    std::vector<int> runs;
    auto* t = Ticker::create(&runs, this);
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick), 0.15f);
    frames(1);     // the zero-length first tick
    frames(1, 0.5f);
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_FLOAT_EQ(t->lastDt, 0.15f);
}

TEST_F(Fixture, TimersAndActionsStartedTogetherStayInStep) {
    std::vector<int> runs;
    auto* t = Ticker::create(&runs, this);
    scene->addChild(t);
    t->scheduleOnce(schedule_selector(Ticker::tick), 3.0f);
    t->runAction(Sequence::create({DelayTime::create(3.0f), mark("action")}));
    // Started together from a call-back in the middle of a frame as well.
    t->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] {
                                       t->schedule([&](float) { events.emplace_back("timer2", frameOffset()); }, "k", 0, 0, 1.0f);
                                       t->runAction(Sequence::create({DelayTime::create(1.0f), mark("action2")}));
                                   })}));
    frames(200);
    EXPECT_EQ(runs, (std::vector<int>{180}));
    // Within a frame the timers run before the actions.
    EXPECT_EQ(events, (Events{{"timer2", 90}, {"action2", 90}, {"action", 180}}));
}

TEST_F(Fixture, UnscheduleOneOrAll) {
    std::vector<int> runs;
    auto* t = Ticker::create(&runs, this);
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick));
    int keyed = 0;
    t->schedule([&](float) { ++keyed; }, "keyed");
    frames(3);
    t->unschedule(schedule_selector(Ticker::tick));
    EXPECT_FALSE(t->isScheduled(schedule_selector(Ticker::tick)));
    EXPECT_TRUE(t->isScheduled("keyed"));
    frames(2);
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_EQ(keyed, 5);
    t->unscheduleAllSelectors();
    frames(2);
    EXPECT_EQ(keyed, 5);
}

// A keyed timer needs a node, a call-back and a key; short of any of them nothing is scheduled
// (and nothing runs later).
TEST_F(Fixture, AKeyedTimerShortOfANodeACallBackOrAKeyIsRefused) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* n = addNode();
    int runs = 0;
    auto count = [&](float) { ++runs; };
    scheduler->schedule(nullptr, "orphan", count, 0, kRepeatForever, 0);
    scheduler->schedule(n, "nothing", Scheduler::Callback{}, 0, kRepeatForever, 0);
    scheduler->schedule(n, "", count, 0, kRepeatForever, 0);
    EXPECT_FALSE(scheduler->isScheduled(nullptr, "orphan"));
    EXPECT_FALSE(scheduler->isScheduled(n, "nothing"));
    EXPECT_FALSE(scheduler->isScheduled(n, ""));
    frames(2);
    EXPECT_EQ(runs, 0);
}

TEST_F(Fixture, ACallBackCanUnscheduleItself) {
    std::vector<int> runs;
    auto* t = Ticker::create(&runs, this);
    t->stopAfter = 2;
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick), 0.1f);
    frames(60);
    EXPECT_EQ(runs, (std::vector<int>{6, 12}));
}

TEST_F(Fixture, TimersPauseWhileTheirNodeIsOffTheRunningScene) {
    std::vector<int> runs;
    auto* t = Ticker::create(&runs, this);
    t->retain();
    t->schedule(schedule_selector(Ticker::tick), 0.5f);
    frames(60);
    EXPECT_TRUE(runs.empty());
    origin = Director::getInstance()->getTotalFrames();
    scene->addChild(t);
    frames(31);
    EXPECT_EQ(runs, (std::vector<int>{30}));
    t->removeFromParent(false);  // no cleanup: paused, still scheduled
    frames(60);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(t->isScheduled(schedule_selector(Ticker::tick)));
    t->release();
}

TEST_F(Fixture, ActionsPauseWhileTheirNodeIsOffTheRunningScene) {
    RefPtr<Node> n(Node::create());
    scene->addChild(n.get());
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(31);  // the zero-length step, then half a second
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    n->removeFromParent(false);  // no cleanup: paused, still running
    frames(60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    scene->addChild(n.get());
    frames(15);
    EXPECT_FLOAT_EQ(n->getPositionX(), 45) << "on from where it stood";
}

// Stopped between frames, a node's actions let go of it at once.
TEST_F(Fixture, ActionsStoppedBetweenFramesReleaseTheirNode) {
    RefPtr<Node> n(Node::create());
    scene->addChild(n.get());
    AutoreleasePool::drain();
    const int owners = n->getReferenceCount();  // the scene and this test
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(2);
    EXPECT_EQ(n->getReferenceCount(), owners + 1) << "the running action's hold";
    n->stopAllActions();
    EXPECT_EQ(n->getReferenceCount(), owners);
}

TEST_F(Fixture, ADeletedNodeLeavesNoTimerBehind) {
    std::vector<int> runs;
    auto* t = Ticker::create(&runs, this);
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick));
    size_t before = Director::getInstance()->getScheduler()->timerCount();
    t->removeFromParent(false);  // no cleanup: the destructor must drop the timer
    frames(2);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), before - 1);
}

// A 0.1 s timer and a 0.1 s action started outside the frame loop start counting at the moment
// the director settles what started (between frames, or at the safe point where a scene
// enters): six frames on, both fire, however their node came to run.
TEST_F(Fixture, WhatStartsBetweenFramesCountsFromThatMoment) {
    struct Case {
        const char* name;
        std::function<void(Fixture&, Node*)> start;  // starts the timer and the action, and the node
        int frame;                                   // the frame both fire in, counted from then
    };
    int frame = 0;
    Events got;
    auto startOn = [&](Fixture&, Node* n) {
        n->scheduleOnce([&](float) { got.emplace_back("timer", frame); }, "t", 0.1f);
        n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                           got.emplace_back("action", frame);
                                       })}));
    };
    auto* d = Director::getInstance();
    const Case cases[] = {
        {"on a running node", [&](Fixture& f, Node* n) {
             f.scene->addChild(n);
             startOn(f, n);
             d->settleBetweenFrames();
         }, 6},
        {"on a node that joins the scene then", [&](Fixture& f, Node* n) {
             startOn(f, n);
             f.scene->addChild(n);
             d->settleBetweenFrames();
         }, 6},
        {"on a node that waited a frame off the scene", [&](Fixture& f, Node* n) {
             startOn(f, n);
             frames(1);
             f.scene->addChild(n);
             d->settleBetweenFrames();
         }, 6},
        {"unsettled: the first frame takes the zero-length step", [&](Fixture& f, Node* n) {
             f.scene->addChild(n);
             startOn(f, n);
         }, 7},
        {"off the scene through a settling, joining unsettled", [&](Fixture& f, Node* n) {
             startOn(f, n);
             f.scene->scheduleOnce([](float) {}, "something else", 5);  // gives the settling work
             f.scene->runAction(DelayTime::create(5));
             d->settleBetweenFrames();  // the waiting ones are not settled: they have not started
             f.scene->addChild(n);
         }, 7},
        {"in a scene that enters at the next frame's safe point", [&](Fixture& f, Node* n) {
             RefPtr<Scene> next(Scene::create());  // kept through the frame before the request
             next->addChild(n);
             startOn(f, n);
             frames(1);  // a frame before the request: nothing of `next` runs
             d->replaceScene(next.get());
         }, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        got.clear();
        frame = 0;
        RefPtr<Node> n(Node::create());  // kept while off the scene through a frame
        c.start(*this, n.get());
        for (frame = 1; frame <= 12; ++frame) Director::getInstance()->mainLoop(kDt);
        EXPECT_EQ(got, (Events{{"timer", c.frame}, {"action", c.frame}}));
    }
}

}  // namespace
}  // namespace eng::test

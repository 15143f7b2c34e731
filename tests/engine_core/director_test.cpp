// Scene switching, fades, the frame loop and coordinates.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/render/draw_list.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine_fixture.h"

namespace eng::test {
namespace {

// A screen that reports its life cycle into a shared log.
class Screen : public Layer {
public:
    // The name and log are set only after createAndInit returns, so nothing run during
    // initialisation may record a line.
    static Screen* create(const char* name, std::vector<std::string>* log) {
        auto* s = createAndInit<Screen>();
        s->name_ = name;
        s->log_ = log;
        return s;
    }
    // Writes through log_ without a null check, so the log has to outlive the screen. The
    // fixture's TearDown resets the director and drains the pool before the log member is
    // destroyed.
    ~Screen() override { log_->push_back(name_ + " freed"); }
    // The line is added once the base class has entered; onExit does the reverse and records
    // before the base class exits.
    void onEnter() override {
        Layer::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onExit() override {
        log_->push_back(name_ + " exit");
        Layer::onExit();
    }
    void onKeyBackClicked() override { log_->push_back(name_ + " back"); }
    const char* getClassName() const override { return "Screen"; }
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

Scene* wrap(Layer* l) {
    Scene* s = Scene::create();
    s->addChild(l);
    return s;
}

class DirectorTest : public EngineTest {
public:
    Director* d = Director::getInstance();
    std::vector<std::string> log;
    // Matches a whole line exactly, so "A" alone does not find "A enter".
    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

TEST_F(DirectorTest, ReplacingFromInsideTheOldScenesCallBackFreesItAfterwards) {
    auto* a = Screen::create("A", &log);
    d->replaceScene(wrap(a));
    frames(1);
    ASSERT_TRUE(has("A enter"));
    bool aliveDuringCallback = false;
    // The 0.1 s delay is about 6 frames of 1/60 s, so the 10 frames run below cover the call-back
    // and the switch after it.
    a->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                       d->replaceScene(wrap(Screen::create("B", &log)));
                                       // Read after replaceScene has returned but still inside A's
                                       // own action: the request alone must neither exit nor free
                                       // A.
                                       aliveDuringCallback = !has("A freed") && !has("A exit");
                                       log.push_back("A callback returns");
                                   })}));
    frames(10);
    EXPECT_TRUE(aliveDuringCallback);
    // Gives a line's index, or log.size() when it is absent, so a comparison below fails if its
    // left-hand line was never recorded.
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(at("A callback returns"), at("A exit"));
    EXPECT_LT(at("A exit"), at("B enter"));
    EXPECT_TRUE(has("A freed"));
    EXPECT_EQ(d->getRunningScene()->getScreenName(), "Screen");
}

TEST_F(DirectorTest, FadeRunsBothScenesThenReleasesTheOldOne) {
    auto* a = Screen::create("A", &log);
    d->replaceScene(wrap(a));
    frames(1);
    std::vector<std::string> names;
    // The progress is scaled by ten and cut to an integer to give a plain string to compare: 1.0
    // becomes "10".
    d->setSceneListener([&](Scene* s, const char* how, float t) {
        names.push_back(s->getScreenName() + " " + how + " " + std::to_string(static_cast<int>(t * 10)));
    });
    auto* b = Screen::create("B", &log);
    d->replaceScene(TransitionFade::create(1.0f, wrap(b)));
    // Checked before any frame runs, so the listener has to be called from within replaceScene
    // itself.
    EXPECT_EQ(names, (std::vector<std::string>{"Screen fade 10"}));
    frames(1);  // the safe point: B enters, A keeps running
    EXPECT_TRUE(has("B enter"));
    EXPECT_FALSE(has("A exit"));
    EXPECT_TRUE(d->isTransitioning());
    EXPECT_TRUE(a->isRunning());
    int aSteps = 0;
    a->schedule([&](float) { ++aSteps; }, "alive");
    frames(59);  // the fade started at the safe point and has run 59 frames of 1/60 s
    EXPECT_FALSE(has("A exit"));
    EXPECT_GT(aSteps, 50);
    // After this frame `a` points to a freed layer, so the remaining checks on A go through the
    // log.
    frames(1);  // 60 frames of 1/60 s: the fade ends and the old scene goes
    EXPECT_TRUE(has("A exit"));
    EXPECT_TRUE(has("A freed"));
    EXPECT_FALSE(d->isTransitioning());
    EXPECT_EQ(d->getRunningScene()->getChildren()[0], b);
}

// The 0.5 s fade takes 30 frames after the one that starts it. After 10 + 10 frames it has run 19
// and C and D are still waiting; the last 20 take it past its end, where D replaces B and C is
// freed without ever entering.
TEST_F(DirectorTest, ReplacementAskedDuringAFadeWaitsAndTheLatestWins) {
    d->replaceScene(wrap(Screen::create("A", &log)));
    frames(1);
    d->replaceScene(TransitionFade::create(0.5f, wrap(Screen::create("B", &log))));
    frames(10);
    d->replaceScene(wrap(Screen::create("C", &log)));
    d->replaceScene(wrap(Screen::create("D", &log)));
    frames(10);
    EXPECT_FALSE(has("C enter"));
    EXPECT_TRUE(d->isTransitioning());
    frames(20);
    EXPECT_FALSE(d->isTransitioning());
    EXPECT_FALSE(has("C enter"));
    EXPECT_TRUE(has("C freed"));
    EXPECT_TRUE(has("D enter"));
    EXPECT_TRUE(has("B exit"));
}

// Asking for the scene that already runs (directly or as the fade's incoming scene) is a
// mistake that would otherwise exit and clean up the running scene and leave the game on a
// dead one: it is refused with an assertion line, and the scene keeps running.
TEST_F(DirectorTest, AskingForTheRunningSceneAgainIsRefusedAndItKeepsRunning) {
    std::vector<std::string> asserts;
    // The sink holds a reference to the local `asserts`, so it must be replaced before the test
    // returns. The checks in the loop are EXPECTs, which do not leave early and so cannot skip
    // that.
    setLogSink([&](LogKind kind, const std::string& text) {
        if (kind == LogKind::Assert) asserts.push_back(text);
    });
    auto* a = Screen::create("A", &log);
    Scene* sa = wrap(a);
    d->replaceScene(sa);
    frames(1);
    for (bool withFade : {false, true}) {
        SCOPED_TRACE(withFade ? "fade" : "direct");
        asserts.clear();
        d->replaceScene(withFade ? TransitionFade::create(0.5f, sa) : sa);
        // Twice the length of the 0.5 s fade, so a fade accepted by mistake would have had time to
        // finish and exit A. The second round reuses `sa`, which relies on the first having left
        // it alive.
        frames(60);
        EXPECT_EQ(asserts.size(), 1u);
        EXPECT_FALSE(has("A exit"));
        EXPECT_TRUE(a->isRunning());
        EXPECT_EQ(d->getRunningScene(), sa);
        EXPECT_FALSE(d->isTransitioning());
    }
    setLogSink(nullptr);
}

TEST_F(DirectorTest, InputIsOffDuringAFadeAndComesBack) {
    auto* a = Screen::create("A", &log);
    a->setKeypadEnabled(true);
    d->replaceScene(wrap(a));
    frames(1);
    auto* b = Screen::create("B", &log);
    // Both layers have their key on, so the silence during the fade comes from the fade and not
    // from the layers' own switches.
    b->setKeypadEnabled(true);
    d->replaceScene(TransitionFade::create(0.5f, wrap(b)));
    frames(5);
    d->getInputDispatcher()->backKey();
    EXPECT_FALSE(has("A back"));
    EXPECT_FALSE(has("B back"));
    // With the 5 frames before, 45 have run, well past the roughly 31 that a 0.5 s fade needs.
    frames(40);
    d->getInputDispatcher()->backKey();
    EXPECT_TRUE(has("B back"));
}

TEST_F(DirectorTest, FadeDrawsTheOldSceneDarkeningThenTheNewOneBrightening) {
    auto* a = LayerColor::create(Color4B{255, 0, 0, 255});
    d->replaceScene(wrap(a));
    frames(1);
    d->replaceScene(TransitionFade::create(1.0f, wrap(LayerColor::create(Color4B{0, 0, 255, 255}))));
    frames(1);  // the fade begins at this frame's end
    struct Probe { int frame; uint8_t sceneRed, sceneBlue, black; };
    // Each half of the 1 s fade lasts 30 frames. Frame 15 is halfway through darkening and frame
    // 45 halfway through brightening, so both have a cover alpha of 255 / 2, about 128, over the
    // red and then the blue scene.
    const Probe probes[] = {{15, 255, 0, 128}, {45, 0, 255, 128}};
    int done = 0;
    for (const auto& p : probes) {
        // Probe frames count from the fade's start, so only the difference is run: 15 frames, then
        // 30 more.
        frames(p.frame - done);  // the fade's clock started at the safe point
        done = p.frame;
        DrawList list;
        d->visit(list);
        ASSERT_EQ(list.vertices.size(), 8u) << p.frame;  // the picture and the black cover
        EXPECT_EQ(list.vertices[0].color.r, p.sceneRed);
        EXPECT_EQ(list.vertices[0].color.b, p.sceneBlue);
        EXPECT_EQ(list.commands.back().texture, nullptr);
        // Vertices 0 to 3 are the scene's picture and 4 to 7 the cover drawn over it; the last one
        // must reach the far corner of the 1024 x 768 design space.
        EXPECT_EQ(list.vertices[4].color.r, 0);
        EXPECT_NEAR(list.vertices[4].color.a, p.black, 1);
        EXPECT_EQ(list.vertices[7].x, 1024);
        EXPECT_EQ(list.vertices[7].y, 768);
    }
}

TEST_F(DirectorTest, StoppedFrameLoopKeepsTimeButRunsNothing) {
    Node* n = addNode();
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    // The move covers 60 units in 60 frames, one per frame, and its first frame counts as elapsed
    // 0, so 11 frames bring it to 10.
    frames(11);
    d->stopAnimation();
    EXPECT_FALSE(d->isAnimating());
    double t0 = d->getTotalTime();
    frames(30);
    // The 30 stopped frames still add 30/60 = 0.5 s to the total time, while the node stays at 10.
    EXPECT_NEAR(d->getTotalTime() - t0, 0.5, 1e-6);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    d->startAnimation();
    frames(10);
    // Ten frames add exactly ten units: the stopped time is not caught up, and the first frame
    // after the restart counts as a full step.
    EXPECT_NEAR(n->getPositionX(), 20, 1e-3);
}

TEST_F(DirectorTest, AutoreleasedObjectsDieAtTheEndOfTheFrame) {
    bool freed = false;
    struct Probe : Ref {
        bool* flag;
        explicit Probe(bool* f) : flag(f) {}
        ~Probe() override { *flag = true; }
    };
    (new Probe(&freed))->autorelease();
    // The pool still holds the object's reference here; autorelease only postpones the release to
    // the frame's end.
    EXPECT_FALSE(freed);
    frames(1);
    EXPECT_TRUE(freed);
}

TEST(DirectorCoordinates, FramePixelsMapExactlyOntoTheDesignSpace) {
    Director* d = Director::getInstance();
    // This test has no fixture around it, so it resets the shared director itself, here and again
    // at the end, to keep its sizes and interval from other tests.
    d->reset();
    d->setDesignResolutionSize(1024, 768);
    struct Case { float w, h, px, py; Vec2 design; };
    // Frame pixels count down from the top and design units up from the bottom. In the last case x
    // = 640 * 1024 / 1280 = 512 and y = 768 - 180 * 768 / 720 = 576.
    const Case cases[] = {
        {1024, 768, 0, 0, {0, 768}},
        {1024, 768, 1024, 768, {1024, 0}},
        {2048, 1536, 1024, 768, {512, 384}},
        {1280, 720, 640, 180, {512, 576}},  // exact fit: x and y stretch differently
    };
    for (const auto& c : cases) {
        d->setFrameSize(c.w, c.h);
        Vec2 p = d->convertFrameToDesign(c.px, c.py);
        EXPECT_FLOAT_EQ(p.x, c.design.x);
        EXPECT_FLOAT_EQ(p.y, c.design.y);
    }
    // The window size stays the design size even though the last frame set was 1280 x 720.
    EXPECT_EQ(d->getWinSize(), Size(1024, 768));
    d->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 30);
    d->reset();
}

}  // namespace
}  // namespace eng::test

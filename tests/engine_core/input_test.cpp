// Touch and back-key dispatch: menus swallow, layers get the rest, front-most first.
#include <gtest/gtest.h>

#include "engine/input/input_dispatcher.h"
#include "engine/input/menu.h"
#include "engine/input/touch.h"
#include "engine/scene/layer.h"
#include "engine/sprites/sprite.h"
#include "engine_fixture.h"

namespace eng::test {
namespace {

class RecLayer : public Layer {
public:
    static RecLayer* create(const std::string& name, std::vector<std::string>* log) {
        auto* l = createAndInit<RecLayer>();
        l->name_ = name;
        l->log_ = log;
        l->setTouchEnabled(true);
        return l;
    }
    void onTouchesBegan(const std::vector<Touch*>& t, Event*) override { record("began", t); if (onBegan) onBegan(); }
    void onTouchesMoved(const std::vector<Touch*>& t, Event*) override { record("moved", t); }
    void onTouchesEnded(const std::vector<Touch*>& t, Event*) override { record("ended", t); }
    void onTouchesCancelled(const std::vector<Touch*>& t, Event*) override { record("cancelled", t); }
    void onKeyBackClicked() override { log_->push_back(name_ + " back"); }
    ~RecLayer() override {
        if (logFreed) log_->push_back(name_ + " freed");
    }
    std::function<void()> onBegan;
    bool logFreed = false;

private:
    void record(const char* what, const std::vector<Touch*>& t) {
        ASSERT_EQ(t.size(), 1u);
        lastStart = t[0]->getStartLocation();
        lastPrevious = t[0]->getPreviousLocation();
        lastLocation = t[0]->getLocation();
        log_->push_back(name_ + " " + what);
    }

public:
    Vec2 lastStart, lastPrevious, lastLocation;

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

Sprite* box(float w, float h) { return Sprite::createWithTexture(Texture2D::createPlaceholder(static_cast<int>(w), static_cast<int>(h))); }

// Back layer, a menu (item "ok" centred on the screen, 100 x 40; item "off" disabled, 100 above
// it), and a front layer.
class InputTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        log.clear();
        back = RecLayer::create("back", &log);
        front = RecLayer::create("front", &log);
        ok = MenuItemSprite::create(box(100, 40), box(100, 40), [this](Ref*) { log.push_back("ok fired"); });
        off = MenuItemSprite::create(box(100, 40), nullptr, [this](Ref*) { log.push_back("off fired"); });
        off->setPosition(0, 100);
        off->setEnabled(false);
        menu = Menu::create({ok, off});
        scene->addChild(back, 0);
        scene->addChild(menu, 1);
        scene->addChild(front, 2);
        input = Director::getInstance()->getInputDispatcher();
    }
    void tap(Vec2 from, Vec2 to) {
        input->touchBegan(1, from);
        input->touchMoved(1, (from + to) * 0.5f);
        input->touchEnded(1, to);
    }
    using Log = std::vector<std::string>;
    Log log;
    RecLayer* back = nullptr;
    RecLayer* front = nullptr;
    MenuItemSprite* ok = nullptr;
    MenuItemSprite* off = nullptr;
    Menu* menu = nullptr;
    InputDispatcher* input = nullptr;
};

const Vec2 kOnOk{512, 384}, kBesideOk{640, 384}, kOnOff{512, 484}, kNowhere{100, 100};
const InputTest::Log kLayersGetAll = {"front began", "back began", "front moved", "back moved", "front ended", "back ended"};

TEST_F(InputTest, WhoGetsATouch) {
    struct Case {
        const char* name;
        std::function<void(InputTest&)> setup;
        Vec2 from, to;
        Log expected;
    };
    const Case cases[] = {
        {"item pressed and released on it", nullptr, kOnOk, kOnOk, {"ok fired"}},
        {"item pressed, released beside it", nullptr, kOnOk, kBesideOk, {}},
        {"on the item's edge", nullptr, {562, 404}, {562, 404}, {"ok fired"}},
        {"disabled item", nullptr, kOnOff, kOnOff, kLayersGetAll},
        {"disabled menu", [](InputTest& t) { t.menu->setEnabled(false); }, kOnOk, kOnOk, kLayersGetAll},
        {"hidden menu", [](InputTest& t) { t.menu->setVisible(false); }, kOnOk, kOnOk, kLayersGetAll},
        {"hidden item", [](InputTest& t) { t.ok->setVisible(false); }, kOnOk, kOnOk, kLayersGetAll},
        {"menu squashed to nothing", [](InputTest& t) { t.menu->setScaleY(0); }, kOnOk, kOnOk, kLayersGetAll},
        {"miss", nullptr, kNowhere, kNowhere, kLayersGetAll},
        {"front layer's touch off", [](InputTest& t) { t.front->setTouchEnabled(false); }, kNowhere, kNowhere,
         {"back began", "back moved", "back ended"}},
        // A menu behind a layer still claims first: layers only get what no menu swallowed.
        {"menu behind a layer", [](InputTest& t) { t.menu->setLocalZOrder(-5); }, kOnOk, kOnOk, {"ok fired"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.setup) c.setup(*this);
        tap(c.from, c.to);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(input->activeTouches(), 0u);
    }
}

TEST_F(InputTest, SelectedImageShowsWhilePressed) {
    Sprite* normal = ok->getNormalImage();
    Sprite* selected = ok->getSelectedImage();
    input->touchBegan(1, kOnOk);
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    input->touchMoved(1, kBesideOk);
    EXPECT_TRUE(normal->isVisible());
    input->touchMoved(1, kOnOk);
    EXPECT_TRUE(selected->isVisible());
    input->touchEnded(1, kOnOk);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
}

TEST_F(InputTest, ItemOrMenuDisabledMidPressDoesNotFire) {
    for (auto disable : {std::function<void()>([this] { ok->setEnabled(false); }),
                         std::function<void()>([this] { menu->setEnabled(false); })}) {
        log.clear();
        input->touchBegan(1, kOnOk);
        disable();
        input->touchEnded(1, kOnOk);
        EXPECT_TRUE(log.empty());
        ok->setEnabled(true);
        menu->setEnabled(true);
    }
}

TEST_F(InputTest, TouchSwitchedOffMidGestureStopsAtOnce) {
    front->onBegan = [this] { back->setTouchEnabled(false); };  // before back's turn
    input->touchBegan(1, kNowhere);
    front->onBegan = nullptr;
    front->setTouchEnabled(false);
    input->touchMoved(1, kOnOk);
    input->touchEnded(1, kOnOk);
    EXPECT_EQ(log, (Log{"front began"}));
    back->setTouchEnabled(true);
    tap(kNowhere, kNowhere);
    EXPECT_EQ(log.back(), "back ended");
}

TEST_F(InputTest, NothingGetsThroughDuringAFadeAndInputReturnsAfterIt) {
    input->touchBegan(1, kNowhere);  // begun before the fade
    input->touchBegan(2, kOnOk);
    log.clear();
    Scene* next = Scene::create();
    auto* nextLayer = RecLayer::create("next", &log);
    nextLayer->setKeypadEnabled(true);
    next->addChild(nextLayer);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
    frames(5);
    tap(kNowhere, kNowhere);
    input->touchEnded(2, kOnOk);
    input->backKey();
    EXPECT_TRUE(log.empty());
    frames(40);
    EXPECT_FALSE(Director::getInstance()->isTransitioning());
    tap(kNowhere, kNowhere);
    input->backKey();
    EXPECT_EQ(log, (Log{"next began", "next moved", "next ended", "next back"}));
    EXPECT_EQ(input->activeTouches(), 0u);
}

TEST_F(InputTest, BackKeyGoesToEveryLayerWhoseKeyIsOn) {
    back->setKeypadEnabled(true);
    input->backKey();
    front->setKeypadEnabled(true);
    input->backKey();
    EXPECT_EQ(log, (Log{"back back", "front back", "back back"}));
}

TEST_F(InputTest, TouchCarriesStartPreviousAndCurrentPoints) {
    input->touchBegan(3, {10, 20});
    input->touchMoved(3, {30, 40});
    // A layer joining in the middle of a gesture gets the rest of it.
    auto* late = RecLayer::create("late", &log);
    scene->addChild(late, 10);
    input->touchMoved(3, {50, 60});
    EXPECT_EQ(late->lastStart, Vec2(10, 20));
    EXPECT_EQ(late->lastPrevious, Vec2(30, 40));
    EXPECT_EQ(late->lastLocation, Vec2(50, 60));
    input->touchEnded(3, {55, 65});
    EXPECT_EQ(late->lastLocation, Vec2(55, 65));
    EXPECT_EQ(log.back(), "back ended");
}

TEST_F(InputTest, FingersAreTouchesOfTheirOwnAndACancelCarriesItsPoint) {
    input->touchBegan(0, {10, 20});
    input->touchBegan(1, {70, 80});
    log.clear();
    input->touchCancelled(1, {75, 85});
    EXPECT_EQ(front->lastStart, Vec2(70, 80));
    EXPECT_EQ(front->lastLocation, Vec2(75, 85));
    EXPECT_EQ(log, (Log{"front cancelled", "back cancelled"}));
    // Finger 0 is still down; a cancel of a finger that is not is nothing.
    input->touchCancelled(1, {0, 0});
    input->touchMoved(0, {12, 22});
    EXPECT_EQ(front->lastStart, Vec2(10, 20));
    EXPECT_EQ(input->activeTouches(), 1u);
}

// The layers a touch reaches are worked out again after every change of the scene's
// structure between two touches: one touch first (so any remembered walk is warm), then the
// change, then a touch whose deliveries must follow the new structure.
TEST_F(InputTest, EachTouchMeetsTheLayersAsTheSceneStandsThen) {
    struct Case {
        const char* name;
        std::function<void(InputTest&)> change;
        Log expected;
    };
    const Case cases[] = {
        {"nothing changed", [](InputTest&) {}, {"front began", "back began"}},
        {"a layer added in front", [](InputTest& t) { t.scene->addChild(RecLayer::create("new", &t.log), 9); },
         {"new began", "front began", "back began"}},
        {"a layer added deep inside a plain node",
         [](InputTest& t) {
             Node* holder = Node::create();
             Node* inner = Node::create();
             holder->addChild(inner);
             inner->addChild(RecLayer::create("deep", &t.log));
             t.scene->addChild(holder, 1);
         },
         {"front began", "deep began", "back began"}},
        {"a layer removed", [](InputTest& t) { t.front->removeFromParent(); }, {"back began"}},
        {"the back layer brought to the front", [](InputTest& t) { t.back->setLocalZOrder(5); },
         {"back began", "front began"}},
        {"equal z-order: the one changed last goes in front", [](InputTest& t) { t.back->setLocalZOrder(2); },
         {"back began", "front began"}},
        {"a layer moved into another", [](InputTest& t) {
             RefPtr<RecLayer> keep(t.back);
             t.back->removeFromParent();
             t.front->addChild(t.back, -1);  // behind its new parent: after it, front to back
         },
         {"front began", "back began"}},
        {"a child layer drawn in front of its parent", [](InputTest& t) {
             t.front->addChild(RecLayer::create("kid", &t.log), 1);
         },
         {"kid began", "front began", "back began"}},
        {"a child layer at z-order 0: in front of its parent too", [](InputTest& t) {
             t.front->addChild(RecLayer::create("kid", &t.log), 0);
         },
         {"kid began", "front began", "back began"}},
        {"a child layer's z-order turned negative", [](InputTest& t) {
             auto* kid = RecLayer::create("kid", &t.log);
             t.front->addChild(kid, 1);
             t.input->touchBegan(7, kNowhere);
             t.input->touchEnded(7, kNowhere);
             t.log.clear();
             kid->setLocalZOrder(-1);
         },
         {"front began", "kid began", "back began"}},
        {"a layer destroyed", [](InputTest& t) {
             // The front layer leaves with its last owner: nothing may still point at it.
             t.front->removeFromParent();
             AutoreleasePool::drain();
         },
         {"back began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        input->touchBegan(1, kNowhere);
        input->touchEnded(1, kNowhere);
        log.clear();
        c.change(*this);
        input->touchBegan(1, kNowhere);
        EXPECT_EQ(log, c.expected);
        input->touchEnded(1, kNowhere);
    }
}

// Handlers change the scene while a touch is delivered: the event goes on to the layers there
// were when it began (those still in the scene), and the next event meets the new ones.
TEST_F(InputTest, AnEventKeepsTheLayersItStartedWith) {
    AutoreleasePool::drain();  // the scene is the layers' only owner
    RecLayer* added = nullptr;
    back->logFreed = true;
    front->onBegan = [&] {
        added = RecLayer::create("added", &log);
        scene->addChild(added, 9);
        back->removeFromParent();  // released by the scene: the event still holds it
        log.push_back("removed");
    };
    input->touchBegan(1, kNowhere);
    front->onBegan = nullptr;
    EXPECT_EQ(log, (Log{"front began", "removed", "back freed"}))
        << "the added layer waits for the next event; the removed one is out, and freed once the event is done";
    input->touchEnded(1, kNowhere);
    EXPECT_EQ(log, (Log{"front began", "removed", "back freed", "added ended", "front ended"}));

    // A scene of its own: the walk is of the scene that runs now.
    log.clear();
    Scene* next = Scene::create();
    next->addChild(RecLayer::create("next", &log));
    Director::getInstance()->replaceScene(next);
    frames(1);
    input->touchBegan(2, kNowhere);
    EXPECT_EQ(log, (Log{"next began"}));
}

// A scene freed with its layers and a new, empty one made in its place (the allocator is free
// to give it the same address): the freed layers get nothing.
TEST_F(InputTest, AFreedSceneLeavesNothingBehind) {
    auto* d = Director::getInstance();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        Scene* old = Scene::create();
        old->addChild(RecLayer::create("old", &log));
        d->replaceScene(old);
        frames(1);
        input->touchBegan(1, kNowhere);
        input->touchEnded(1, kNowhere);
        ASSERT_EQ(log, (Log{"old began", "old ended"}));
        d->replaceScene(Scene::create());  // between: `old` is freed with its layer
        frames(1);
        AutoreleasePool::drain();
        Scene* next = Scene::create();
        d->replaceScene(next);
        frames(1);
        log.clear();
        input->touchBegan(1, kNowhere);
        input->touchEnded(1, kNowhere);
        EXPECT_TRUE(log.empty());
    }
}

// Scenes built beforehand and kept alive, switched to and fro: nothing in either changes, and
// each touch still reaches the layers of the scene that runs.
TEST_F(InputTest, SwitchingBetweenKeptScenes) {
    auto* d = Director::getInstance();
    RefPtr<Scene> a(Scene::create()), b(Scene::create());
    a->addChild(RecLayer::create("a", &log));
    b->addChild(RecLayer::create("b", &log));
    Log want;
    for (Scene* s : {a.get(), b.get(), a.get(), b.get()}) {
        d->replaceScene(s);
        frames(1);
        input->touchBegan(1, kNowhere);
        input->touchEnded(1, kNowhere);
        const std::string name = s == a.get() ? "a" : "b";
        want.push_back(name + " began");
        want.push_back(name + " ended");
    }
    EXPECT_EQ(log, want);
}

}  // namespace
}  // namespace eng::test

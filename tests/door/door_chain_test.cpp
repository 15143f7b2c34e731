// The door chain in its real Box2D world, in-process: what the child can grab, how a pull
// ends, and the joints and schedules that a grab, a goal and leaving leave behind.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../screens/screen_harness.h"
#include "activities/door/out_door_view_chain.h"
#include "activities/shapes/gb2_shape_cache.h"
#include "engine/particles/particle_system.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "screens/level_completed.h"

namespace {

using eng::Vec2;

constexpr const char* kKey = "FromOutDoorView";

class DoorChainTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        GB2ShapeCache::sharedGB2ShapeCache()->reset();
        std::filesystem::copy_file(std::filesystem::path(WARDLEBEE_SOURCE_DIR) / "assets" / "ChainLock.plist",
                                   root / "assets" / "ChainLock.plist");
    }
    OutDoorViewChain* start() {
        chain = show(OutDoorViewChain::create());
        frame();
        return chain;
    }
    // The bead's centre in layer units.
    Vec2 bead() const {
        const b2Vec2 p = chain->getBead()->GetPosition();
        return {OutDoorViewChain::kPtm * p.x, OutDoorViewChain::kPtm * p.y};
    }
    // Fingers down on the bead, moved by `by` over `frames` frames, then lifted.
    void pull(Vec2 by, int frames = 36, int finger = 1) {
        const Vec2 from = bead();
        input()->touchBegan(finger, from);
        frame();
        for (int i = 1; i <= frames; ++i) {
            input()->touchMoved(finger, from + by * (static_cast<float>(i) / static_cast<float>(frames)));
            frame();
        }
        input()->touchEnded(finger, from + by);
        frame();
    }
    int joints() const { return chain->getWorld()->GetJointCount(); }
    // A lock that holds nothing: the bead drops out of its slot by itself.
    void withoutLock() {
        GB2ShapeCache::sharedGB2ShapeCache()->reset();
        std::ofstream(root / "assets" / "ChainLock.plist")
            << "<plist><dict><key>bodies</key><dict/><key>metadata</key><dict><key>format</key><integer>1</integer>"
               "<key>ptm_ratio</key><real>32</real></dict></dict></plist>";
    }
    // Frames until the bead has dropped below the goal (or `seconds` have passed); the lowest y.
    float dropFor(double seconds) {
        float lowest = bead().y;
        const double end = now() + seconds;
        while (now() < end - 1e-9) {
            frame();
            lowest = std::min(lowest, bead().y);
        }
        return lowest;
    }
    bool keySet() const { return eng::SettingsStore::getInstance()->getBoolForKey(kKey); }

    OutDoorViewChain* chain = nullptr;
};

TEST_F(DoorChainTest, TheChainHangsFromItsPointWithTheBeadInTheSlot) {
    start();
    // Nine links of 1 m and the bead, each on a revolute joint, and the rope.
    ASSERT_EQ(chain->getLinks().size(), 9u);
    EXPECT_EQ(joints(), 11);
    // The lock's close-up fills the screen, centred, behind everything.
    EXPECT_EQ(chain->lockPopup->getPosition(), eng::Vec2(512, 384));
    EXPECT_EQ(chain->lockPopup->getLocalZOrder(), 0);
    EXPECT_EQ(chain->getWorld()->GetGravity(), b2Vec2(0, -20));
    // The floor: an edge along the bottom of the screen on the ground body, Box2D's defaults.
    b2Fixture* floor = chain->groundBody->GetFixtureList();
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->GetType(), b2Shape::e_edge);
    const auto* edge = static_cast<const b2EdgeShape*>(floor->GetShape());
    EXPECT_EQ(edge->m_vertex1, b2Vec2(0, 0));
    EXPECT_EQ(edge->m_vertex2, b2Vec2(1024 / 32.0f, 0));
    EXPECT_EQ(chain->groundBody->GetType(), b2_staticBody);
    EXPECT_EQ(chain->groundBody->GetPosition(), b2Vec2(0, 0));
    // Links and bead: density 50, friction 0.2; the links fall through everything but the
    // floor's category, the bead through nothing but the links' category.
    const struct Expect {
        b2Body* body;
        float angularDamping;
        uint16 category, mask;
        float halfWidth, halfHeight;
    } bodies[] = {
        {chain->getLinks().front(), 0, 2, 0xFFFC, 0.5f, 0.125f},
        {chain->getLinks().back(), 0, 2, 0xFFFC, 0.5f, 0.125f},
        {chain->getBead(), 1, 1, 0xFFFD, 0.5f, 0.5f},
    };
    for (const Expect& e : bodies) {
        EXPECT_EQ(e.body->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(e.body->GetAngularDamping(), e.angularDamping);
        const b2Fixture* f = e.body->GetFixtureList();
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->GetDensity(), 50);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0);
        EXPECT_EQ(f->GetFilterData().categoryBits, e.category);
        EXPECT_EQ(f->GetFilterData().maskBits, e.mask);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
        EXPECT_NEAR(box.upperBound.x, e.halfWidth, 0.02f);
        EXPECT_NEAR(box.upperBound.y, e.halfHeight, 0.02f);
    }
    // The first link hangs from the fixed point, each next one from the one before.
    const b2Vec2 anchor(OutDoorViewChain::kChainAnchor.x / 32, OutDoorViewChain::kChainAnchor.y / 32);
    int revolute = 0;
    for (b2Joint* j = chain->getWorld()->GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() == e_revoluteJoint) {
            ++revolute;
            EXPECT_TRUE(j->GetCollideConnected());
            if (j->GetBodyA() == chain->groundBody) {
                EXPECT_EQ(j->GetBodyB(), chain->getLinks().front());
                EXPECT_NEAR(j->GetAnchorA().x, anchor.x, 1e-4);
                EXPECT_NEAR(j->GetAnchorA().y, anchor.y, 1e-4);
            }
        } else if (j->GetType() == e_distanceJoint) {
            auto* rope = static_cast<b2DistanceJoint*>(j);
            EXPECT_EQ(rope->GetBodyA(), chain->groundBody);
            EXPECT_EQ(rope->GetBodyB(), chain->getBead());
            EXPECT_FLOAT_EQ(rope->GetMaxLength(), 9.01f);
            EXPECT_FLOAT_EQ(rope->GetStiffness(), 0);
            EXPECT_NEAR(rope->GetAnchorA().x, anchor.x, 1e-4);
        }
    }
    EXPECT_EQ(revolute, 10);
    runFor(5);
    EXPECT_NEAR(bead().x, OutDoorViewChain::kBeadRest.x, 6);
    EXPECT_NEAR(bead().y, OutDoorViewChain::kBeadRest.y, 6);
    // The sprites follow their bodies; y up in the world is y up on screen, angles turn the
    // other way.
    auto* beadSprite = static_cast<eng::Sprite*>(chain->getChildByTag(OutDoorViewChain::kBeadTag));
    ASSERT_NE(beadSprite, nullptr);
    frame();
    const b2Body* lastLink = chain->getLinks().back();
    const auto* linkSprite = reinterpret_cast<eng::Node*>(const_cast<b2Body*>(lastLink)->GetUserData().pointer);
    EXPECT_NEAR(linkSprite->getPositionX(), 32 * lastLink->GetPosition().x, 1e-3);
    EXPECT_NEAR(linkSprite->getRotation(), -lastLink->GetAngle() * 57.29578f, 1e-3);
    EXPECT_NEAR(beadSprite->getPositionY(), bead().y, 1e-3);
    // The lock's slot keeps only the bead: the links pass through it, the bead does not.
    b2Fixture* lockFixture = chain->getLockBody()->GetFixtureList();
    ASSERT_NE(lockFixture, nullptr);
    EXPECT_EQ(lockFixture->GetFilterData().categoryBits, 3);
    EXPECT_EQ(lockFixture->GetFilterData().maskBits, 1);
    // The burst waits off screen, stopped, over the chain.
    EXPECT_EQ(chain->completeParticle->getParent(), chain);
    EXPECT_EQ(chain->completeParticle->getLocalZOrder(), 1000);
    EXPECT_EQ(chain->completeParticle->getPosition(), Vec2(10000, 10000));
    EXPECT_EQ(chain->levelCompleted->getLocalZOrder(), 1000);
    EXPECT_EQ(chain->levelCompleted->getScaleY(), 0);
    // The opening words.
    EXPECT_EQ(sounds("OPEN THE LATCH .mp3"), 1u);
    EXPECT_NEAR(lines("sound", "file", "OPEN THE LATCH .mp3")[0].t, 0.5, 2 * screentest::kDt);
}

TEST_F(DoorChainTest, TheHintPointsUpFromTheSlotAfterASecond) {
    start();
    const Vec2 from(834.472473f, 330.011414f), to(831.554138f, 461.821411f);
    const double glide = 0.009 * from.distance(to);
    runFor(1.0 - 3 * screentest::kDt);
    EXPECT_EQ(chain->hintHand->getPosition(), Vec2(10000, 10000));  // parked until the first glide
    runFor(3 * screentest::kDt);
    EXPECT_TRUE(chain->hintHand->isVisible());
    EXPECT_NEAR(chain->hintHand->getPositionY(), from.y, 6);
    EXPECT_EQ(chain->hintHand->getRotation(), -30);
    runFor(glide - 2 * screentest::kDt);
    EXPECT_NEAR(chain->hintHand->getPositionX(), to.x, 0.5);
    EXPECT_NEAR(chain->hintHand->getPositionY(), to.y, 3);
    runFor(3 * screentest::kDt);
    EXPECT_FALSE(chain->hintHand->isVisible());
}

TEST_F(DoorChainTest, OnlyTheBeadCanBeGrabbed) {
    start();
    runFor(1);
    std::vector<Vec2> misses;
    for (b2Body* link : chain->getLinks()) misses.push_back(Vec2(32 * link->GetPosition().x, 32 * link->GetPosition().y));
    misses.push_back(Vec2(512 + 283, 384 + 40));  // the slot's right wall
    misses.push_back(Vec2(300, 600));             // nothing
    misses.push_back(Vec2(512, 0.01f));           // the floor
    for (Vec2 p : misses) {
        input()->touchBegan(1, p);
        frame();
        EXPECT_EQ(chain->mouseJoint, nullptr) << p.x << "," << p.y;
        input()->touchEnded(1, p + Vec2(0, 100));
        frame();
    }
    EXPECT_EQ(sounds("Other button.mp3"), 0u);
    EXPECT_EQ(sounds("Chain pull open.mp3"), 0u);
    EXPECT_FALSE(chain->beadTouched);
    EXPECT_EQ(joints(), 11);

    input()->touchBegan(1, bead() + Vec2(12, -12));  // near a corner of the bead's box
    frame();
    ASSERT_NE(chain->mouseJoint, nullptr);
    EXPECT_EQ(chain->mouseJoint->GetBodyB(), chain->getBead());
    EXPECT_EQ(chain->mouseJoint->GetBodyA(), chain->groundBody);
    EXPECT_FLOAT_EQ(chain->mouseJoint->GetMaxForce(), 1000 * chain->getBead()->GetMass());
    float stiffness = 0, damping = 0;
    b2LinearStiffness(stiffness, damping, 5.0f, 0.7f, chain->groundBody, chain->getBead());
    EXPECT_FLOAT_EQ(chain->mouseJoint->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(chain->mouseJoint->GetDamping(), damping);
    EXPECT_TRUE(chain->beadTouched);
    EXPECT_EQ(sounds("Other button.mp3"), 1u);
    EXPECT_FALSE(chain->hintHand->isVisible());
}

TEST_F(DoorChainTest, APullOutOfTheSlotCompletesOnceAndThePopupFollowsASecondLater) {
    start();
    runFor(0.5);
    pull(Vec2(0, 140));
    EXPECT_EQ(chain->mouseJoint, nullptr);
    EXPECT_EQ(joints(), 11);
    ASSERT_EQ(sounds("Chain pull open.mp3"), 1u);
    EXPECT_FALSE(lines("sound", "file", "Chain pull open.mp3")[0].flag("loop"));

    double goalAt = -1;
    for (int i = 0; i < 6 * 60 && goalAt < 0; ++i) {
        frame();
        if (sounds("particle1.mp3") > 0) goalAt = now();
    }
    ASSERT_GT(goalAt, 0) << "the bead never dropped below 130";
    EXPECT_FALSE(chain->isTouchEnabled());
    EXPECT_EQ(chain->completeParticle->getPosition(), Vec2(766.540833f, 401.915131f));
    EXPECT_FALSE(keySet());
    EXPECT_EQ(chain->levelCompleted->getScaleY(), 0);

    runFor(1.0);
    EXPECT_TRUE(keySet());
    EXPECT_EQ(chain->levelCompleted->getScaleY(), 1.0f);
    const auto written = lines("setting", "key", kKey);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NEAR(written[0].t - lines("sound", "file", "particle1.mp3")[0].t, 1.0, 1e-3);
    const int setting = indexOf("setting", "key", kKey);
    ASSERT_GE(setting, 0);
    ASSERT_LT(setting + 1, static_cast<int>(trace.size()));
    EXPECT_EQ(trace[setting + 1].ev, "flush");
    EXPECT_EQ(sounds("Ending Sparkle.mp3"), 1u);
    // One of the two cheers, a second after the goal.
    const auto wonderful = lines("sound", "file", "YOU ARE WONDERFUL .mp3");
    const auto right = lines("sound", "file", "THAT'S RIGHT .mp3");
    ASSERT_EQ(wonderful.size() + right.size(), 1u);
    EXPECT_NEAR((wonderful.empty() ? right : wonderful)[0].t, goalAt + 1.0, 2 * screentest::kDt);

    // Still low, still stepping: the goal does not fire again, and touches are ignored.
    const Vec2 low = bead();
    runFor(3);
    EXPECT_LT(bead().y, 130);
    EXPECT_NE(bead(), low) << "the world steps on after the end";
    pull(Vec2(0, 100));
    EXPECT_EQ(sounds("particle1.mp3"), 1u);
    EXPECT_EQ(sounds("Ending Sparkle.mp3"), 1u);
    EXPECT_EQ(sounds("Chain pull open.mp3"), 1u);
}

TEST_F(DoorChainTest, WhichCheerFollowsTheRandomNumbersParity) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        eng::Random::seed(seed);
        const bool odd = eng::Random::next() % 2 == 1;  // nothing else draws before the goal here
        eng::Random::seed(seed);
        trace.clear();
        if (chain) chain->removeFromParent();
        withoutLock();
        start();
        chain->beadTouched = true;
        dropFor(4);
        ASSERT_EQ(sounds("particle1.mp3"), 1u);
        runFor(1.5);
        EXPECT_EQ(sounds("YOU ARE WONDERFUL .mp3"), odd ? 1u : 0u);
        EXPECT_EQ(sounds("THAT'S RIGHT .mp3"), odd ? 0u : 1u);
    }
}

TEST_F(DoorChainTest, FallingBelowTheGoalWithoutAGrabNeverCompletes) {
    for (bool grabbed : {false, true}) {
        SCOPED_TRACE(grabbed ? "grabbed once" : "never grabbed");
        trace.clear();
        if (chain) chain->removeFromParent();
        withoutLock();
        start();
        if (grabbed) {
            input()->touchBegan(1, bead());  // a touch on the bead, let go at once
            input()->touchEnded(1, bead());
            EXPECT_EQ(sounds("Chain pull open.mp3"), 0u);
        }
        EXPECT_LT(dropFor(4), 130);
        EXPECT_EQ(sounds("particle1.mp3"), grabbed ? 1u : 0u);
        EXPECT_EQ(keySet(), grabbed);
        EXPECT_EQ(chain->isTouchEnabled(), !grabbed);
    }
}

TEST_F(DoorChainTest, OnlyAPullLongerThanTwentyUnitsRattlesTheChain) {
    const struct {
        Vec2 by;
        bool sound;
    } cases[] = {
        {{0, 0}, false}, {{0, 19.9f}, false}, {{12, 16}, false}, {{0, 20}, false}, {{0, 20.1f}, true}, {{-15, -15}, true},
    };
    start();
    runFor(0.5);
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.by.x << "," << c.by.y);
        pull(c.by, 4);
        EXPECT_EQ(chain->mouseJoint, nullptr);
        expected += c.sound ? 1 : 0;
        EXPECT_EQ(sounds("Chain pull open.mp3"), expected);
        runFor(1);  // the bead settles back into the slot
    }
}

TEST_F(DoorChainTest, TheBeadNeverGetsFartherThanTheRopeOverALongRandomDrag) {
    start();
    const b2Vec2 anchor(OutDoorViewChain::kChainAnchor.x / 32, OutDoorViewChain::kChainAnchor.y / 32);
    input()->touchBegan(1, bead());
    frame();
    ASSERT_NE(chain->mouseJoint, nullptr);
    eng::Random::seed(99);
    float farthest = 0;
    int held = 0;
    Vec2 target = bead();
    for (int i = 0; i < 20 * 60; ++i) {
        // Wild swings across and beyond the screen, a new aim every few frames.
        if (i % 7 == 0) target = Vec2(eng::Random::nextFloat() * 1400 - 200, eng::Random::nextFloat() * 900 + 200);
        input()->touchMoved(1, target);
        frame();
        farthest = std::max(farthest, b2Distance(anchor, chain->getBead()->GetPosition()));
        if (!chain->isTouchEnabled()) break;  // dragged below the goal: the grab is over
        ++held;
    }
    EXPECT_EQ(held, 20 * 60) << "the drag ended early";
    // Box2D holds a joint to within twice its linear slop (0.005 m).
    EXPECT_LE(farthest, 9.01f + 2 * b2_linearSlop);
    EXPECT_GT(farthest, 8.5f) << "the drag never stretched the chain";
}

TEST_F(DoorChainTest, TwoFingersOnTheBeadMakeOneJointHeldByTheFirst) {
    start();
    runFor(0.5);
    const Vec2 at = bead();
    input()->touchBegan(1, at);
    frame();
    b2MouseJoint* first = chain->mouseJoint;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(joints(), 12);
    input()->touchBegan(2, at + Vec2(5, 5));
    frame();
    EXPECT_EQ(chain->mouseJoint, first);
    EXPECT_EQ(joints(), 12);
    EXPECT_EQ(sounds("Other button.mp3"), 1u);
    // The second finger neither steers nor lets go.
    input()->touchMoved(2, Vec2(100, 700));
    frame();
    EXPECT_EQ(first->GetTarget(), b2Vec2(at.x / 32, at.y / 32));
    input()->touchMoved(1, at + Vec2(0, 10));
    frame();
    EXPECT_NEAR(first->GetTarget().y, (at.y + 10) / 32, 1e-5);
    input()->touchEnded(2, Vec2(100, 700));
    frame();
    EXPECT_EQ(chain->mouseJoint, first);
    EXPECT_EQ(sounds("Chain pull open.mp3"), 0u);
    input()->touchEnded(1, at + Vec2(0, 10));
    frame();
    EXPECT_EQ(chain->mouseJoint, nullptr);
    EXPECT_EQ(joints(), 11);
    // Once let go, the other finger may take the bead.
    input()->touchBegan(2, bead());
    frame();
    EXPECT_NE(chain->mouseJoint, nullptr);
}

TEST_F(DoorChainTest, ACancelledTouchLetsGoWithoutTheChainSound) {
    start();
    runFor(0.5);
    const Vec2 at = bead();
    input()->touchBegan(1, at);
    frame();
    input()->touchMoved(1, at + Vec2(0, 60));
    frame();
    input()->touchCancelled(1, at + Vec2(0, 60));
    frame();
    EXPECT_EQ(chain->mouseJoint, nullptr);
    EXPECT_EQ(joints(), 11);
    EXPECT_EQ(sounds("Chain pull open.mp3"), 0u);
}

TEST_F(DoorChainTest, TheGoalLetsGoOfABeadStillHeld) {
    start();
    runFor(0.5);
    const Vec2 at = bead();
    input()->touchBegan(1, at);
    frame();
    // Up out of the slot, across and down below the goal, the finger still on it.
    const Vec2 path[] = {at + Vec2(0, 150), at + Vec2(-60, 150), at + Vec2(-60, -280)};
    for (Vec2 p : path) {
        for (int i = 0; i < 40 && chain->isTouchEnabled(); ++i) {
            input()->touchMoved(1, p);
            frame();
        }
    }
    ASSERT_FALSE(chain->isTouchEnabled()) << "the bead never reached the goal, at y " << bead().y;
    EXPECT_EQ(chain->mouseJoint, nullptr);
    EXPECT_EQ(joints(), 11);
    input()->touchEnded(1, at);
    frame();
    EXPECT_EQ(sounds("Chain pull open.mp3"), 0u);
    runFor(1.1);
    EXPECT_TRUE(keySet());
}

TEST_F(DoorChainTest, LeavingStopsTheWorldAndThePendingCompletion) {
    withoutLock();
    start();
    chain->beadTouched = true;
    while (sounds("particle1.mp3") == 0 && now() < 5) frame();
    ASSERT_EQ(sounds("particle1.mp3"), 1u);
    // The house replaces the scene after the fade; the stage is kept to look at.
    eng::RefPtr<OutDoorViewChain> keep(chain);
    chain->LeaveForHouse();
    const Vec2 at = bead();
    runFor(2);
    EXPECT_FALSE(keySet());
    EXPECT_EQ(chain->levelCompleted->getScaleY(), 0);
    EXPECT_EQ(sounds("YOU ARE WONDERFUL .mp3") + sounds("THAT'S RIGHT .mp3"), 0u);
    EXPECT_EQ(bead(), at);
}

TEST_F(DoorChainTest, ALockWithoutFixturesIsOneLineAndTheChainStillWorks) {
    const struct {
        const char* what;
        std::string file;  // "" : no ChainLock.plist at all
        const char* cacheLine;
    } cases[] = {
        {"no file", "", "ChainLock.plist: Shape-file not found"},
        {"no lock body",
         "<plist><dict><key>bodies</key><dict/><key>metadata</key><dict><key>format</key><integer>1</integer>"
         "<key>ptm_ratio</key><real>32</real></dict></dict></plist>",
         "no body \"OD_lock_view_popup\" was loaded"},
        {"a lock body without fixtures",
         "<plist><dict><key>bodies</key><dict><key>OD_lock_view_popup</key><dict><key>anchorpoint</key>"
         "<string>{0.5,0.5}</string><key>fixtures</key><array/></dict></dict><key>metadata</key><dict>"
         "<key>format</key><integer>1</integer><key>ptm_ratio</key><real>32</real></dict></dict></plist>",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GB2ShapeCache::sharedGB2ShapeCache()->reset();
        std::filesystem::remove(root / "assets" / "ChainLock.plist");
        if (!c.file.empty()) std::ofstream(root / "assets" / "ChainLock.plist") << c.file;
        logs.clear();
        trace.clear();
        if (chain) chain->removeFromParent();
        start();
        const auto lockLines = std::count_if(logs.begin(), logs.end(), [](const std::string& l) {
            return l.find("OutDoorViewChain: ChainLock.plist gave the lock \"OD_lock_view_popup\" no fixture") !=
                   std::string::npos;
        });
        EXPECT_EQ(lockLines, 1);
        if (c.cacheLine) {
            EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                                    [&](const std::string& l) { return l.find(c.cacheLine) != std::string::npos; }),
                      1);
        }
        // Nothing holds the bead: it drops, and a grab on the way still works.
        EXPECT_LT(dropFor(1), OutDoorViewChain::kBeadRest.y - 100);
        input()->touchBegan(1, bead());
        frame();
        EXPECT_NE(chain->mouseJoint, nullptr);
        input()->touchEnded(1, bead());
        frame();
    }
}

}  // namespace

// The door chain, a stage over the front door: a chain of nine links hangs from a fixed point
// and ends in the bead held by the lock's slot. The child drags the bead out; once it has
// dropped below y 130 after a grab, the latch counts as open and the popup follows.
//
// Physics: Box2D at 32 layer units a metre, gravity (0, -20). The links collide with nothing;
// the bead collides with the floor and with the lock's re-filtered fixture, and only the bead
// can be grabbed. A distance joint (Box2D's rope) keeps the bead within 9.01 m of the fixed
// point. One finger holds the bead at a time: a mouse joint made on its touch, moved with it,
// destroyed when it ends or is cancelled, when the latch opens, and with the layer, which
// also destroys its world.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "screens/activity_frame.h"

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

// Finds the dynamic body under a point: the first fixture whose shape holds `queryPoint`.
class QueryCallback : public b2QueryCallback {
public:
    explicit QueryCallback(const b2Vec2& point) : queryPoint(point) {}
    bool ReportFixture(b2Fixture* fixture) override;

    b2Vec2 queryPoint;
    b2Fixture* foundFixture = nullptr;
};

class OutDoorViewChain : public ActivityFrame {
public:
    static OutDoorViewChain* create();
    // The pictures the chain view opens (it opens over the door without a fade).
    static std::vector<std::string> firstPictures();
    bool init() override;
    ~OutDoorViewChain() override;

    static constexpr float kPtm = 32;  // layer units a metre
    static constexpr int kBeadTag = 123456;
    static constexpr int kLinks = 9;
    static constexpr float kGoalY = 130;
    static constexpr float kTugLength = 20;  // a longer pull rattles the chain
    static constexpr float kRopeLength = 9.01f;
    static constexpr int kVelocityIterations = 10;
    static constexpr int kPositionIterations = 10;
    static constexpr eng::Vec2 kChainAnchor{625.813782f, 405.862579f};
    static constexpr eng::Vec2 kBeadRest{772.539612f, 346.953766f};
    static constexpr eng::Vec2 kParticlePosition{766.540833f, 401.915131f};
    static constexpr const char* kShapeFile = "ChainLock.plist";
    static constexpr const char* kLockShape = "OD_lock_view_popup";

    void initPhysics();
    void update(float dt) override;
    void CallLevelCompleted();
    using ActivityFrame::ShowIndication;

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    b2World* getWorld() const { return world.get(); }
    b2Body* getBead() const { return bead; }
    b2Body* getLockBody() const { return lockBody; }
    const std::vector<b2Body*>& getLinks() const { return links; }

    // Fields, in the order the activity declares them (levelCompleted and hintHand are the
    // frame's); nodes belong to the layer, Box2D objects to the world, the world to the layer.
    eng::Sprite* lockPopup = nullptr;
    eng::Vec2 touchLocation;
    bool beadTouched = false;
    eng::ParticleSystem* completeParticle = nullptr;
    eng::Vec2 grabLocation;
    std::unique_ptr<b2World> world;
    b2Body* groundBody = nullptr;
    b2BodyDef groundBodyDef;
    b2EdgeShape groundEdge;
    b2MouseJoint* mouseJoint = nullptr;
    b2Joint* ropeJoint = nullptr;
    b2DistanceJointDef ropeJointDef;  // the rope: minimum 0, maximum 9.01 m, no spring
    eng::Vec2 chainAnchor;

    OutDoorViewChain();

private:
    void buildLock();
    void buildChain();
    void releaseBead();
    void openLatch();
    b2Vec2 metres(const eng::Vec2& p) const { return b2Vec2(p.x / kPtm, p.y / kPtm); }

    b2Body* lockBody = nullptr;
    b2Body* bead = nullptr;
    std::vector<b2Body*> links;
    int grabFinger = -1;  // the touch that holds the bead
};

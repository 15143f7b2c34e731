/*
 * A bead on a chain lives in a small Box2D world, and the child drags it until it drops past a set
 * height and completes the activity. init makes the popup sprite first, then the world with its
 * floor, the lock and the chain, because the lock copies the popup's position and the first link
 * hangs from the floor's body. In a running frame update steps the world and then copies body
 * positions onto the sprites kept in their user data. Touches make, move and destroy a single
 * mouse joint, while update judges the latch by height, so a bead let go can still open it by
 * falling.
 */
#include "activities/door/out_door_view_chain.h"

#include <cmath>

#include "activities/shapes/gb2_shape_cache.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"

using eng::Vec2;

namespace {

constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kChainDensity = 50, kChainFriction = 0.2f;
constexpr Vec2 kHintFrom{834.472473f, 330.011414f};
constexpr Vec2 kHintTo{831.554138f, 461.821411f};

struct Voice {
    const char* file;
    float length;
};
// Drawn by the parity of a random number: odd, then even.
constexpr Voice kCheers[2] = {{"YOU ARE WONDERFUL .mp3", 2.36f}, {"THAT'S RIGHT .mp3", 2.36f}};

// Null for a body made without user data, such as the floor, so callers test the result before
// using it.
eng::Sprite* spriteOf(b2Body* body) { return reinterpret_cast<eng::Sprite*>(body->GetUserData().pointer); }

}  // namespace

// The world reports fixtures whose bounding boxes overlap the query box, which is coarser than
// their shapes, so TestPoint makes the exact check. Static bodies are passed over, which keeps the
// lock from hiding the bead. Returning false ends the query, true asks for the next candidate.
bool QueryCallback::ReportFixture(b2Fixture* fixture) {
    b2Body* body = fixture->GetBody();
    if (body->GetType() == b2_dynamicBody && fixture->TestPoint(queryPoint)) {
        foundFixture = fixture;
        return false;
    }
    return true;
}

namespace {

constexpr const char* kLockPopupPicture = "OD_lock_view_popup.png";
constexpr const char* kBeadPicture = "_0000_bead_1.png";
constexpr const char* kLinkPicture = "Chain_bed_1.png";

}  // namespace

std::vector<std::string> OutDoorViewChain::firstPictures() {
    std::vector<std::string> names = ActivityFrame::framePictures(ActivityId::OutDoorChain);
    for (const char* name : {kLockPopupPicture, kBeadPicture, kLinkPicture}) names.emplace_back(name);
    return names;
}

OutDoorViewChain::OutDoorViewChain() : ActivityFrame(ActivityId::OutDoorChain) {}

// Joints and bodies go with the world.
OutDoorViewChain::~OutDoorViewChain() = default;

OutDoorViewChain* OutDoorViewChain::create() { return eng::createAndInit<OutDoorViewChain>(); }

bool OutDoorViewChain::init() {
    if (!initFrame()) return false;
    const float sx = designFactorX(), sy = designFactorY();

    lockPopup = eng::Sprite::create(kLockPopupPicture);
    lockPopup->setName("lockPopup");
    lockPopup->setScale(sx, sy);
    lockPopup->setPosition(512 * sx, 384 * sy);
    addChild(lockPopup, 0);

    initPhysics();
    GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(kShapeFile);
    buildLock();
    buildChain();

    scheduleUpdate();
    startFrame();
    ShowIndication(Vec2(kHintFrom.x * sx, kHintFrom.y * sy), Vec2(kHintTo.x * sx, kHintTo.y * sy), 1.0f);

    // Made ahead of need, parked far outside the screen and stopped; openLatch moves it into view
    // and restarts it.
    completeParticle = eng::ParticleSystem::create("Tool_Complete_Partical.plist");
    completeParticle->setName("completeParticle");
    completeParticle->setPosition(10000, 10000);
    completeParticle->setScale((sx + sy) / 2);
    addChild(completeParticle, 1000);
    completeParticle->stopSystem();
    finishFrame();
    return true;
}

void OutDoorViewChain::initPhysics() {
    world = std::make_unique<b2World>(b2Vec2(0, -20));
    groundBodyDef.position.Set(0, 0);
    groundBody = world->CreateBody(&groundBodyDef);
    const float width = 1024 * designFactorX();
    groundEdge.SetTwoSided(b2Vec2(0, 0), b2Vec2(width / kPtm, 0));
    groundBody->CreateFixture(&groundEdge, 0);
}

void OutDoorViewChain::buildLock() {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = metres(lockPopup->getPosition());
    def.angle = 0;
    def.bullet = true;
    def.linearDamping = 1.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(lockPopup);
    lockBody = world->CreateBody(&def);
    GB2ShapeCache::sharedGB2ShapeCache()->addFixturesToBody(lockBody, kLockShape);

    // Box2D lists a body's fixtures newest first: this is the one attached last.
    b2Fixture* first = lockBody->GetFixtureList();
    if (!first) {
        eng::assertLog("OutDoorViewChain: %s gave the lock \"%s\" no fixture; the chain hangs without a lock",
                       kShapeFile, kLockShape);
        return;
    }
    b2Filter filter = first->GetFilterData();
    // Two fixtures collide only if each one's mask holds a bit of the other's category. Lock
    // (category 3, mask 1) and bead (category 1, mask 0xFFFD) pass: 1 & 1 and 0xFFFD & 3 are both
    // non-zero. A link's mask 0xFFFC shares no bit with 3, 2 or 1, so links pass through lock,
    // bead, floor and one another. Changing one of these numbers means checking all the pairs
    // again.
    filter.categoryBits = 3;
    filter.maskBits = 1;
    first->SetFilterData(filter);
    first->Refilter();
}

void OutDoorViewChain::buildChain() {
    const float sx = designFactorX(), sy = designFactorY();
    const float scale = (sx + sy) / 2;
    chainAnchor = kChainAnchor;
    const b2Vec2 anchor = metres(chainAnchor);

    b2PolygonShape linkShape;
    linkShape.SetAsBox(0.5f * sx, 0.125f * sy);
    b2FixtureDef linkFixture;
    linkFixture.shape = &linkShape;
    linkFixture.density = kChainDensity;
    linkFixture.friction = kChainFriction;
    linkFixture.restitution = 0;
    linkFixture.isSensor = false;
    linkFixture.filter.categoryBits = 2;
    linkFixture.filter.maskBits = 0xFFFC;
    linkFixture.filter.groupIndex = 0;
    // The floor's body sits at the origin without rotation, so a world point serves as its local
    // anchor. On the bead the anchor is its centre.
    ropeJointDef.localAnchorA = anchor;
    ropeJointDef.localAnchorB.SetZero();

    b2PolygonShape beadShape;
    beadShape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef beadFixture;
    beadFixture.shape = &beadShape;
    beadFixture.density = kChainDensity;
    beadFixture.friction = kChainFriction;
    beadFixture.restitution = 0;
    beadFixture.filter.categoryBits = 1;
    beadFixture.filter.maskBits = 0xFFFD;
    beadFixture.filter.groupIndex = 0;

    b2Body* previous = groundBody;
    for (int i = 0; i <= kLinks; ++i) {
        const bool isBead = i == kLinks;
        eng::Sprite* sprite = eng::Sprite::create(isBead ? kBeadPicture : kLinkPicture);
        sprite->setName(isBead ? "bead" : "link" + std::to_string(i));
        sprite->setScale(scale);
        if (isBead) sprite->setTag(kBeadTag);
        addChild(sprite, 10);

        b2BodyDef def;
        def.type = b2_dynamicBody;
        // The bead starts 20 layer units (0.625 m) below the chain's line. As its joint is made on
        // that line, the bead hangs by a point above its own centre instead of turning about the
        // middle.
        def.position = isBead ? b2Vec2(anchor.x + kLinks, (chainAnchor.y - 20) / kPtm)
                              : b2Vec2(anchor.x + 0.5f * sx + static_cast<float>(i), anchor.y);
        def.angularDamping = isBead ? 1.0f : 0.0f;
        def.userData.pointer = reinterpret_cast<uintptr_t>(sprite);
        b2Body* body = world->CreateBody(&def);
        body->CreateFixture(isBead ? &beadFixture : &linkFixture);
        sprite->setPosition(kPtm * body->GetPosition().x, kPtm * body->GetPosition().y);

        b2RevoluteJointDef joint;
        joint.collideConnected = true;
        // Joint i sits at the left end of link i, where the link before it ends: at x factor 1,
        // link 3 is centred 3.5 m from the anchor and its joint lies at 3 m. The first joint ties
        // link 0 to the floor's body, which is what holds the chain up.
        joint.Initialize(previous, body, b2Vec2(anchor.x + static_cast<float>(i), anchor.y));
        world->CreateJoint(&joint);
        previous = body;
        if (isBead) {
            bead = body;
            // Moved only after the joint exists, since Initialize derives the local anchors from
            // where the bodies are at that moment. The bead goes from 9 m to about 4.9 m from the
            // fixed point, so the nine links have slack and the solver draws them after it in the
            // first steps.
            bead->SetTransform(metres(kBeadRest), bead->GetAngle());
            sprite->setPosition(kBeadRest);
        } else {
            links.push_back(body);
        }
    }

    // Filled in here because the bead does not exist before the loop ends. With zero stiffness
    // only the length limits act: the bead moves freely up to the maximum, just over the nine
    // links' length, and a hard drag cannot stretch the chain's joints apart.
    ropeJointDef.bodyA = groundBody;
    ropeJointDef.bodyB = bead;
    ropeJointDef.minLength = 0;
    ropeJointDef.maxLength = kRopeLength * sx;
    ropeJointDef.length = ropeJointDef.maxLength;
    ropeJointDef.stiffness = 0;
    ropeJointDef.damping = 0;
    ropeJoint = world->CreateJoint(&ropeJointDef);
}

// ---- the frame ----------------------------------------------------------------------------

void OutDoorViewChain::update(float dt) {
    // A frame of no time, or of no number, is no step: Box2D divides by it.
    if (dt > 0 && std::isfinite(dt)) world->Step(dt, kVelocityIterations, kPositionIterations);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        eng::Sprite* sprite = spriteOf(body);
        if (!sprite) continue;
        // The sprite still shows where the body was a frame ago.
        if (sprite->getTag() == kBeadTag && sprite->getPositionY() < kGoalY && beadTouched && isTouchEnabled()) {
            // beadTouched stays set after the finger lifts, so a bead that is dropped and then
            // falls below the goal counts too, while one that sinks there untouched does not. The
            // isTouchEnabled test is what limits this to one opening, which relies on the TouchOff
            // in openLatch.
            openLatch();
        }
        sprite->setPosition(kPtm * body->GetPosition().x, kPtm * body->GetPosition().y);
        sprite->setRotation(-(body->GetAngle() * kRadiansToDegrees));
    }
}

// Runs from inside update's walk over the body list, after Step has returned. Destroying the mouse
// joint is allowed there, as the world is no longer locked, and leaves the list intact; destroying
// a body here would break the walk.
void OutDoorViewChain::openLatch() {
    completeParticle->setPosition(kParticlePosition.x * designFactorX(), kParticlePosition.y * designFactorY());
    completeParticle->resetSystem();
    eng::AudioEngine::getInstance()->playEffect("particle1.mp3");
    const Voice& cheer = kCheers[eng::Random::next() % 2 == 1 ? 0 : 1];
    runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), SoundAction::create(cheer.file, cheer.length)}));
    TouchOff();
    // The finger still on the bead no longer holds it.
    releaseBead();
    scheduleCompletion([this] { CallLevelCompleted(); }, 1.0f);
}

void OutDoorViewChain::CallLevelCompleted() { CompleteActivity(); }

// ---- touches ------------------------------------------------------------------------------

void OutDoorViewChain::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    // One finger holds the bead; a second one on it makes no second joint.
    if (mouseJoint) return;
    const b2Vec2 p = metres(touchLocation);
    QueryCallback query(p);
    // A box 0.002 m wide, about 0.06 layer units, stands in for the point, as the world can be
    // queried by box but not by point.
    b2AABB box;
    box.lowerBound = p - b2Vec2(0.001f, 0.001f);
    box.upperBound = p + b2Vec2(0.001f, 0.001f);
    world->QueryAABB(&query, box);
    if (!query.foundFixture) return;
    b2Body* body = query.foundFixture->GetBody();
    eng::Sprite* sprite = spriteOf(body);
    if (!sprite || sprite->getTag() != kBeadTag) return;

    TapSound();
    HideIndication();
    // The floor's body is just the fixed partner a mouse joint needs. The target starts at the
    // touched point, so the bead does not jump to centre itself under the finger. The bead is 1 m
    // square at density 50, so its mass is 50 and the force limit 50000, fifty times its weight of
    // 1000 under gravity 20. The spring is tuned to 5 Hz with damping ratio 0.7.
    b2MouseJointDef def;
    def.bodyA = groundBody;
    def.bodyB = body;
    def.target = p;
    def.maxForce = 1000.0f * body->GetMass();
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, groundBody, body);
    def.collideConnected = false;
    mouseJoint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    // Creating a joint does not wake a body, and a bead asleep in its slot would ignore the pull.
    body->SetAwake(true);
    beadTouched = true;
    grabLocation = touchLocation;
    grabFinger = touches.front()->getID();
}

void OutDoorViewChain::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    if (mouseJoint && touches.front()->getID() == grabFinger) mouseJoint->SetTarget(metres(touchLocation));
}

void OutDoorViewChain::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    if (!mouseJoint || touches.front()->getID() != grabFinger) return;
    releaseBead();
    // Measured straight from grab to release, not along the path: a release 25 units away rattles,
    // one back near the start is silent. If the latch opened during the drag, the joint is already
    // gone and the method has returned above.
    if (grabLocation.distance(touchLocation) > kTugLength) {
        eng::AudioEngine::getInstance()->playEffect("Chain pull open.mp3");
    }
}

// The system took the finger away: the bead is let go without the pull's sound.
void OutDoorViewChain::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    if (mouseJoint && touches.front()->getID() == grabFinger) releaseBead();
}

// A null mouseJoint is the one sign that the bead is free, so pointer and finger id are cleared
// together. Calling this twice does no harm, which matters when the latch opens before the finger
// lifts.
void OutDoorViewChain::releaseBead() {
    if (!mouseJoint) return;
    world->DestroyJoint(mouseJoint);
    mouseJoint = nullptr;
    grabFinger = -1;
}

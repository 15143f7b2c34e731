// "ChainLock.plist" holds the bead of the door-chain activity in its slot and lets a child
// pull it out. The world below is built the way the activity builds it: 32 pixels a metre,
// gravity (0, -20), nine links and the bead, the lock body at the centre of the screen with
// the file's shapes, its first listed fixture re-filtered to category 3 / mask 1.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/services/value.h"

namespace {

constexpr float kPtm = 32;
// In pixels, like the other screen positions here. The first link is pinned at this point and the
// rope's fixed end is here too.
const b2Vec2 kAnchor{625.813782f, 405.862579f};
// About 158 pixels, or 4.9 metres, from the anchor. The chain is some nine metres long, so it
// hangs slack while the bead sits in its slot.
const b2Vec2 kBeadRest{772.539612f, 346.953766f};

// A file that cannot be opened gives an empty string and no error, so it is for the caller to
// notice.
std::string readPackFile(const std::string& name) {
    std::ifstream in(std::string(WARDLEBEE_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ChainWorld {
    // The world owns every body and joint made from it; the raw pointers below are only views and
    // end with it.
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, -20));
    b2Body* ground = nullptr;
    b2Body* bead = nullptr;
    // Set only between grab() and release(); drag() and release() use it without a check.
    b2MouseJoint* mouse = nullptr;

    // Without `shapes` the lock has no fixtures: the control case, where nothing holds the bead.
    explicit ChainWorld(const eng::ValueMap& shapes) {
        b2BodyDef gd;
        ground = world->CreateBody(&gd);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(1024 / kPtm, 0));
        ground->CreateFixture(&edge, 0);

        // No type is set, so the lock is a static body, Box2D's default: it stays at (16, 12)
        // metres whatever hits it.
        b2BodyDef ld;
        ld.position.Set(512 / kPtm, 384 / kPtm);
        ld.bullet = true;
        ld.linearDamping = 1.0f;
        b2Body* lock = world->CreateBody(&ld);
        const bool withLock = !shapes.empty();
        // The file carries its own pixels-per-metre ratio, and its points are scaled by that
        // instead of kPtm.
        const double ptm = !withLock ? 32 : eng::Value(shapes.at("metadata"))["ptm_ratio"].asDouble();
        const eng::Value body = !withLock ? eng::Value() : eng::Value(shapes.at("bodies"))["OD_lock_view_popup"];
        for (const eng::Value& fx : body["fixtures"].asValueVector()) {
            // A Box2D polygon shape is a single convex piece, so each polygon becomes a fixture of
            // its own and repeats the friction, density and filter of its entry in the file.
            for (const eng::Value& polygon : fx["polygons"].asValueVector()) {
                std::vector<b2Vec2> v;
                for (const eng::Value& p : polygon.asValueVector()) {
                    eng::Vec2 pt = eng::pointFromString(p.asString());
                    v.emplace_back(static_cast<float>(pt.x / ptm), static_cast<float>(pt.y / ptm));
                }
                b2PolygonShape shape;
                shape.Set(v.data(), static_cast<int32>(v.size()));
                b2FixtureDef def;
                def.shape = &shape;
                def.friction = fx["friction"].asFloat();
                def.density = fx["density"].asFloat();
                def.restitution = fx["restitution"].asFloat();
                def.filter.categoryBits = static_cast<uint16>(fx["filter_categoryBits"].asInt());
                def.filter.maskBits = static_cast<uint16>(fx["filter_maskBits"].asInt());
                def.filter.groupIndex = static_cast<int16>(fx["filter_groupIndex"].asInt());
                lock->CreateFixture(&def);
            }
        }
        // Box2D puts new fixtures at the front of the list, so the head is the one created last:
        // the last polygon of the file's last fixture.
        if (b2Fixture* first = lock->GetFixtureList()) {
            b2Filter f = first->GetFilterData();
            // Two shapes collide only if each one's category meets the other's mask. This piece
            // (3, mask 1) meets the bead (1, mask 0xFFFD), as 3 & 0xFFFD is 1 and 1 & 1 is 1. It
            // lets the links (2) through, as 2 & 1 is 0.
            f.categoryBits = 3;
            f.maskBits = 1;
            first->SetFilterData(f);
        }

        b2PolygonShape linkShape;
        // SetAsBox takes half sizes, so a link is 1 metre long and 0.25 thick, matching the
        // one-metre spacing of the joints.
        linkShape.SetAsBox(0.5f, 0.125f);
        b2FixtureDef linkFixture;
        linkFixture.shape = &linkShape;
        linkFixture.density = 50;
        linkFixture.friction = 0.2f;
        linkFixture.filter.categoryBits = 2;
        // Clears bits 1 and 2, so links pass through each other, the bead and the ground, which
        // has the default category 1.
        linkFixture.filter.maskBits = 0xFFFC;
        b2Body* prev = ground;
        // Bodies 0 to 8 are links and body 9 is the bead. Each is hinged to the one before it at i
        // metres right of the anchor, so link 3 has its centre at 3.5 and its hinges at 3 and 4.
        for (int i = 0; i < 10; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            b2Body* b = nullptr;
            if (i < 9) {
                bd.position.Set(kAnchor.x / kPtm + 0.5f + i, kAnchor.y / kPtm);
                b = world->CreateBody(&bd);
                b->CreateFixture(&linkFixture);
            } else {
                bd.position.Set(kAnchor.x / kPtm + 9, (kAnchor.y - 20) / kPtm);
                bd.angularDamping = 1.0f;
                b = world->CreateBody(&bd);
                b2PolygonShape box;
                box.SetAsBox(0.5f, 0.5f);
                b2FixtureDef bf;
                bf.shape = &box;
                bf.density = 50;
                bf.friction = 0.2f;
                bf.filter.categoryBits = 1;
                bf.filter.maskBits = 0xFFFD;
                b->CreateFixture(&bf);
            }
            b2RevoluteJointDef jd;
            // Leaves collisions between neighbours to the filters above; by default a joint would
            // switch them off.
            jd.collideConnected = true;
            jd.Initialize(prev, b, b2Vec2(kAnchor.x / kPtm + i, kAnchor.y / kPtm));
            world->CreateJoint(&jd);
            prev = b;
        }
        bead = prev;
        // The bead is moved only after its hinge exists. Initialize works out the local anchors
        // from where the bodies are at that moment, so moving it earlier would hinge it at the
        // wrong spot. The solver then draws the links after it.
        bead->SetTransform(b2Vec2(kBeadRest.x / kPtm, kBeadRest.y / kPtm), bead->GetAngle());
        b2DistanceJointDef rope;
        rope.bodyA = ground;
        rope.bodyB = bead;
        rope.localAnchorA = b2Vec2(kAnchor.x / kPtm, kAnchor.y / kPtm);
        rope.localAnchorB = b2Vec2(0, 0);
        // With no stiffness and a minimum of 0, the joint acts as a rope: it limits the distance
        // and never pushes. At 9.01 metres it is just longer than the nine links, and stops the
        // hinges stretching under the bead.
        rope.minLength = 0;
        rope.maxLength = 9.01f;
        rope.length = 9.01f;
        rope.stiffness = 0;
        rope.damping = 0;
        world->CreateJoint(&rope);
    }

    b2Vec2 beadPixels() const { return kPtm * bead->GetPosition(); }

    void step() { world->Step(1.0f / 60, 10, 10); }

    void grab(b2Vec2 pixels) {
        b2MouseJointDef md;
        md.bodyA = ground;
        md.bodyB = bead;
        // A mouse joint holds the body at the point where its target lies on creation, so this
        // should be a point on the bead.
        md.target = (1 / kPtm) * pixels;
        // The bead weighs 50 kg (1 square metre at density 50), so the limit is 50,000 N against a
        // weight of 1,000 N under this gravity.
        md.maxForce = 1000.0f * bead->GetMass();
        b2LinearStiffness(md.stiffness, md.damping, 5.0f, 0.7f, ground, bead);
        mouse = static_cast<b2MouseJoint*>(world->CreateJoint(&md));
        // A body that has come to rest may be asleep and would not follow the joint.
        bead->SetAwake(true);
    }
    void drag(b2Vec2 pixels) { mouse->SetTarget((1 / kPtm) * pixels); }
    void release() {
        world->DestroyJoint(mouse);
        mouse = nullptr;
    }
};

eng::ValueMap loadShapes() {
    eng::Value v = eng::parsePlist(readPackFile("ChainLock.plist"), "ChainLock.plist");
    return v.asValueMap();
}

TEST(ChainLock, HoldsTheBeadInItsSlotUntilTouched) {
    eng::ValueMap shapes = loadShapes();
    ASSERT_TRUE(shapes.count("bodies") && shapes.count("metadata"));
    ChainWorld w(shapes);
    // Six seconds, checked on every frame, so a bead that slips out and swings back still fails.
    for (int i = 0; i < 6 * 60; ++i) {
        w.step();
        const b2Vec2 p = w.beadPixels();
        ASSERT_NEAR(p.x, kBeadRest.x, 6) << "frame " << i;
        ASSERT_NEAR(p.y, kBeadRest.y, 6) << "frame " << i;
    }
    // Control: without the lock's shapes the same bead falls at once.
    ChainWorld loose({});
    for (int i = 0; i < 60; ++i) loose.step();
    // The drop asked for is 50 pixels, far more than the 6 allowed above, so the two outcomes
    // cannot be confused.
    EXPECT_LT(loose.beadPixels().y, kBeadRest.y - 50);
}

// The hint shows a straight pull upwards by about 130 pixels; a child who does that and
// lets go sees the bead drop below 130, where the activity counts the latch as open.
TEST(ChainLock, BeadPulledUpAndReleasedDropsBelowTheGoal) {
    struct Pull {
        float up, sideways;
    };
    // One pull just past the hinted 130 pixels, one higher and to the left, one to the right.
    for (Pull pull : {Pull{131, 0}, Pull{160, -20}, Pull{140, 25}}) {
        ChainWorld w(loadShapes());
        // Half a second to settle; the grab then starts from where the bead really is, not from
        // kBeadRest.
        for (int i = 0; i < 30; ++i) w.step();
        const b2Vec2 start = w.beadPixels();
        w.grab(start);
        // The target moves evenly over 0.6 seconds. For the second pull, step 18 gives t = 0.5 and
        // a target 80 pixels up and 10 to the left.
        for (int i = 1; i <= 36; ++i) {
            const float t = i / 36.0f;
            w.drag(start + b2Vec2(pull.sideways * t, pull.up * t));
            w.step();
        }
        w.release();
        float lowest = 1e9f;
        for (int i = 0; i < 6 * 60; ++i) {
            w.step();
            lowest = std::min(lowest, w.beadPixels().y);
        }
        // Hanging straight down on its rope, the bead is at about 405.9 - 9.01 * 32 = 117.5
        // pixels, so the goal is passed by only some 12 pixels. A bead still caught on the lock
        // stays well above it.
        EXPECT_LT(lowest, 130) << "pulled up " << pull.up << ", sideways " << pull.sideways;
    }
}

TEST(ChainLock, PolygonsAreWithinBox2DLimits) {
    eng::ValueMap shapes = loadShapes();
    const eng::Value& body = eng::Value(shapes.at("bodies"))["OD_lock_view_popup"];
    // Without this, a renamed body or an empty list would let the loops pass without checking
    // anything.
    ASSERT_FALSE(body["fixtures"].asValueVector().empty());
    for (const eng::Value& fx : body["fixtures"].asValueVector()) {
        EXPECT_EQ(fx["fixture_type"].asString(), "POLYGON");
        for (const eng::Value& polygon : fx["polygons"].asValueVector()) {
            const size_t n = polygon.asValueVector().size();
            // ChainWorld hands these points straight to b2PolygonShape::Set, which takes no fewer
            // than 3 and no more than b2_maxPolygonVertices.
            EXPECT_GE(n, 3u);
            EXPECT_LE(n, static_cast<size_t>(b2_maxPolygonVertices));
        }
    }
}

}  // namespace

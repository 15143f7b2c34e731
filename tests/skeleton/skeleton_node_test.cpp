/*
 * Loads a small fixture character through the engine's node API and checks what reaches the draw
 * list, the bounding box, the bones and the animation listener. A test usually creates a node,
 * changes its pose or colour, then visits it with an identity transform and inspects the recorded
 * commands. Time moves either through direct calls to updateSkeleton or, in one test, through the
 * director's main loop. The director is a shared instance, so the test that runs a scene resets it
 * before and after.
 */
#include <gtest/gtest.h>

#include "engine/render/draw_list.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine_support.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

using skel::SkeletonAnimation;

class SkeletonNode : public skeltest::EngineTest {};

TEST_F(SkeletonNode, IsCreatedFromFilesAndDrawsItsAttachments) {
    auto* node = SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    ASSERT_TRUE(node);
    EXPECT_STREQ(node->getClassName(), "SkeletonAnimation");
    ASSERT_EQ(node->getSkeletonData()->animations.size(), 2u);

    eng::DrawList list;
    node->visit(list, eng::AffineTransform::identity(), 1);
    // body (region), head (region, additive), tail (mesh with a dark colour: two-colour), cape
    // (weighted mesh); no bounding box.
    ASSERT_EQ(list.commands.size(), 4u);  // normal, additive, two-colour, normal again
    EXPECT_EQ(list.commands[0].blend, eng::BlendMode::Normal);
    // Six indices are two triangles, enough for the region's quad.
    EXPECT_EQ(list.commands[0].indexCount, 6u);
    EXPECT_EQ(list.commands[1].blend, eng::BlendMode::Additive);
    EXPECT_TRUE(list.commands[2].twoColor);
    EXPECT_EQ(list.commands[2].indexCount, 6u);
    EXPECT_FALSE(list.commands[3].twoColor);
    EXPECT_EQ(list.commands[3].indexCount, 3u);
    // The tail's dark colour 102030, per vertex.
    const uint32_t tailVertex = list.indices[list.commands[2].firstIndex];
    ASSERT_LT(tailVertex, list.darks.size());
    EXPECT_EQ(list.darks[tailVertex], (eng::Color4B{0x10, 0x20, 0x30, 255}));
    ASSERT_TRUE(list.commands[0].texture);
    EXPECT_FALSE(list.commands[0].texture->isPlaceholder());
    EXPECT_EQ(list.commands[0].texture->getPixelsWide(), 64);
    // The head's slot colour (ff8080) tints its vertices.
    EXPECT_EQ(list.vertices[4].color.r, 255);
    EXPECT_EQ(list.vertices[4].color.g, 128);
}

TEST_F(SkeletonNode, ColourAndOpacityMultiply) {
    auto* node = SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    // Node opacity and slot alpha are multiplied: 128 × 0.5 gives the 64 expected on the body's
    // first vertex.
    node->setOpacity(128);
    node->findSlot("body")->color.a = 0.5f;
    eng::DrawList list;
    node->visit(list, eng::AffineTransform::identity(), 1);
    EXPECT_EQ(list.vertices[0].color.a, 64);
    node->findSlot("body")->color.a = 0;  // hidden slots are not drawn at all
    // The list is emptied so that index 0 refers to the second visit and not to the body drawn by
    // the first.
    list.clear();
    node->visit(list, eng::AffineTransform::identity(), 1);
    // With the body gone, the head's additive command moves up to the front.
    EXPECT_EQ(list.commands[0].blend, eng::BlendMode::Additive);
}

TEST_F(SkeletonNode, BoundingBoxIsThePoseInTheParentsSpace) {
    auto* node = SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    // The pose is measured from the skeleton before the node moves, which gives bounds free of the
    // node's own position and scale.
    eng::Rect pose;
    ASSERT_TRUE(node->getSkeleton().getBounds(pose));
    node->setPosition(100, 50);
    // Different factors per axis reveal swapped axes. Both are positive, so the smallest x stays
    // the smallest after scaling: a pose minimum of -10 would become 100 - 20 = 80.
    node->setScale(2, 0.5f);
    eng::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 100 + pose.getMinX() * 2, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 50 + pose.getMaxY() * 0.5f, 1e-3);
    // The box follows the pose.
    node->setAnimation(0, "walk", false);
    node->updateSkeleton(1);
    EXPECT_NE(node->getBoundingBox(), box);
}

TEST_F(SkeletonNode, UpdatesWithTheFramesWhileRunning) {
    auto* director = eng::Director::getInstance();
    // The director outlives a single test, so it is cleared before this scene runs.
    director->reset();
    auto* scene = eng::Scene::create();
    director->runWithScene(scene);
    auto* node = SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    scene->addChild(node);
    std::vector<std::string> heard;
    // The listener is set before the first animation so that its start is heard too. It captures
    // the vector by reference and must not be called once the test body has returned.
    node->setAnimationListener([&](int t, const std::string& n) { heard.push_back(std::to_string(t) + n); });
    ASSERT_TRUE(node->setAnimation(0, "walk", false));
    node->addAnimation(0, "idle", true, 0);
    // 150 frames of 1/60 s make 2.5 s. The queued idle takes over about 2 s in, which leaves it
    // near 0.5 s, with a tolerance of three frames.
    for (int i = 0; i < 150; ++i) director->mainLoop(1 / 60.0f);
    ASSERT_TRUE(node->getCurrent(0));
    EXPECT_EQ(node->getCurrent(0)->getAnimation()->getName(), "idle");
    EXPECT_NEAR(node->getCurrent(0)->getTrackTime(), 0.5, 0.05);
    // Exactly one call per animation, in playing order, each joining the track number and the
    // name. The looping idle adds no further entries.
    EXPECT_EQ(heard, (std::vector<std::string>{"0walk", "0idle"}));
    director->reset();
}

TEST_F(SkeletonNode, MissingNamesAndFilesNeverCrash) {
    skeltest::LogCapture log;
    auto* node = SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1);
    // Names are case-sensitive: the fixture has "walk", not "Walk".
    EXPECT_EQ(node->setAnimation(0, "Walk", true), nullptr);
    EXPECT_EQ(node->addAnimation(1, "nope", false, 0), nullptr);
    // The failed request leaves track 0 without an entry.
    EXPECT_EQ(node->getCurrent(0), nullptr);
    EXPECT_EQ(node->findSlot("nope"), nullptr);
    EXPECT_FALSE(node->setSkin("green"));
    EXPECT_TRUE(node->setSkin("blue"));
    EXPECT_TRUE(log.contains("Animation not found: Walk"));

    struct Case { const char* json; const char* atlas; const char* error; } cases[] = {
        {"chars/fixture37.json", "chars/none.atlas", "Error reading atlas file."},
        {"chars/none.json", "chars/fixture.atlas", "Error reading skeleton data file."},
        {"chars/fixture.atlas", "chars/fixture.atlas", "Invalid JSON"},
    };
    for (auto& c : cases) {
        auto* empty = SkeletonAnimation::createWithFile(c.json, c.atlas, 1);
        // A failed load still yields a node. Callers get an empty one that can be visited, updated
        // and measured, not null.
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->getSkeletonData()->animations.empty());
        EXPECT_TRUE(log.contains(std::string("assert: ") + c.error)) << c.json;
        eng::DrawList list;
        empty->visit(list, eng::AffineTransform::identity(), 1);
        empty->updateSkeleton(0.1f);
        EXPECT_TRUE(list.commands.empty());
        EXPECT_EQ(empty->getBoundingBox().size, eng::Size(0, 0));
    }
}

TEST_F(SkeletonNode, PagesOutsideTheAssetFolderGetThePlaceholder) {
    std::string atlas = skeltest::fixture("fixture.atlas");
    // The page name is 11 characters long, so exactly that name is swapped for a path that climbs
    // out of the asset folder. The rest of the atlas stays valid, so the attachments still resolve
    // and draw.
    atlas.replace(atlas.find("fixture.png"), 11, "../../etc/passwd");
    write("chars/escape.atlas", atlas);
    auto* node = SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/escape.atlas", 1);
    eng::DrawList list;
    node->visit(list, eng::AffineTransform::identity(), 1);
    ASSERT_FALSE(list.commands.empty());
    ASSERT_TRUE(list.commands[0].texture);
    EXPECT_TRUE(list.commands[0].texture->isPlaceholder());
}

// The world transform is worked out only when looked at, from the pose alone: a node looked at
// after many unseen frames draws, boxes and hands out bones exactly as one looked at every frame,
// and each way of looking sees the latest pose.
TEST_F(SkeletonNode, APoseLookedAtLateIsThePoseLookedAtEveryFrame) {
    {
        // Fresh from its files, before any frame: already the set-up pose in the world.
        eng::RefPtr<SkeletonAnimation> fresh(SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1));
        const eng::Rect atCreation = fresh->getBoundingBox();
        fresh->setToSetupPose();
        EXPECT_EQ(fresh->getBoundingBox(), atCreation);
    }
    enum class Look { Draw, Box, Bone, Skeleton };
    // Each way of looking gets a new pair of nodes, because the first look at the unseen one would
    // end its being unseen.
    for (Look look : {Look::Draw, Look::Box, Look::Bone, Look::Skeleton}) {
        SCOPED_TRACE(static_cast<int>(look));
        eng::RefPtr<SkeletonAnimation> watched(SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1));
        eng::RefPtr<SkeletonAnimation> unseen(SkeletonAnimation::createWithFile("chars/fixture37.json", "chars/fixture.atlas", 1));
        for (SkeletonAnimation* n : {watched.get(), unseen.get()}) n->setAnimation(0, "walk", true);
        const eng::Rect atRest = watched->getBoundingBox();
        eng::DrawList ignored;
        for (int frame = 0; frame < 40; ++frame) {
            // Both nodes take identical time steps, so their poses can be compared exactly,
            // without a tolerance.
            for (SkeletonAnimation* n : {watched.get(), unseen.get()}) n->updateSkeleton(1.0f / 30);
            ignored.clear();
            // Visiting after each step makes this node work out its world transform every frame,
            // while the other only advances.
            watched->visit(ignored, eng::AffineTransform::identity(), 1);
        }
        // Guards against an empty success: two nodes that never moved would also match.
        ASSERT_NE(watched->getBoundingBox(), atRest) << "the walk moves the pose";
        eng::DrawList a, b;
        switch (look) {
            case Look::Draw:
                watched->visit(a, eng::AffineTransform::identity(), 1);
                unseen->visit(b, eng::AffineTransform::identity(), 1);
                ASSERT_EQ(a.vertices.size(), b.vertices.size());
                for (size_t i = 0; i < a.vertices.size(); ++i) {
                    EXPECT_EQ(a.vertices[i].x, b.vertices[i].x) << i;
                    EXPECT_EQ(a.vertices[i].y, b.vertices[i].y) << i;
                }
                break;
            case Look::Box: EXPECT_EQ(unseen->getBoundingBox(), watched->getBoundingBox()); break;
            case Look::Bone: {
                const skel::Bone* w = watched->findBone("tail");  // below the walking hip
                const skel::Bone* u = unseen->findBone("tail");
                ASSERT_TRUE(w && u);
                // These are plain fields, so nothing can be worked out when they are read. The
                // lookup through findBone must already have brought them up to date.
                EXPECT_EQ(u->worldX, w->worldX);
                EXPECT_EQ(u->worldY, w->worldY);
                EXPECT_EQ(u->a, w->a);
                break;
            }
            case Look::Skeleton: {
                eng::Rect wb, ub;
                ASSERT_TRUE(watched->getSkeleton().getBounds(wb));
                // The bounds are asked of the skeleton itself, so getSkeleton must hand it out
                // with the latest pose applied.
                ASSERT_TRUE(unseen->getSkeleton().getBounds(ub));
                EXPECT_EQ(ub, wb);
                break;
            }
        }
    }
}

// The pose pipeline on one small skeleton that uses every constraint variant, every bone
// transform mode, a clip and a few mixes; the expected numbers were printed by the editor's
// own runtime for this skeleton (constraints38.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "skeleton/angles.h"
#include "skeleton/animation_state.h"
#include "skeleton/clipping.h"
#include "skeleton/skeleton.h"
#include "test_support.h"

using namespace skel;

namespace {

std::shared_ptr<SkeletonData> constraintData() {
    SkeletonJson reader(std::shared_ptr<const Atlas>(Atlas::parse(skeltest::fixture("constraints38.atlas"))));
    skeltest::LogCapture log;
    auto d = reader.readSkeletonData(skeltest::fixture("constraints38.json"), "constraints38.json");
    EXPECT_TRUE(d) << reader.getError();
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    return std::shared_ptr<SkeletonData>(std::move(d));
}

struct World { const char* bone; float a, b, c, d, x, y; };

void expectWorld(Skeleton& sk, const World* rows, size_t n, const char* label) {
    for (size_t i = 0; i < n; ++i) {
        const World& w = rows[i];
        Bone* b = sk.findBone(w.bone);
        ASSERT_TRUE(b) << w.bone;
        EXPECT_NEAR(b->a, w.a, 1e-3) << label << " " << w.bone << " a";
        EXPECT_NEAR(b->b, w.b, 1e-3) << label << " " << w.bone << " b";
        EXPECT_NEAR(b->c, w.c, 1e-3) << label << " " << w.bone << " c";
        EXPECT_NEAR(b->d, w.d, 1e-3) << label << " " << w.bone << " d";
        if (!std::isnan(w.x)) {
            EXPECT_NEAR(b->worldX, w.x, 2e-3) << label << " " << w.bone << " x";
            EXPECT_NEAR(b->worldY, w.y, 2e-3) << label << " " << w.bone << " y";
        }
    }
}

}  // namespace

// Constraints in their order numbers, each after the bones it reads; the IK child and the
// local transform's bones are computed by their constraint only.
TEST(Constraints, UpdateOrderFollowsOrderNumbersAndDependencies) {
    auto data = constraintData();
    Skeleton sk(*data);
    EXPECT_EQ(sk.updateOrder(),
              "root ikT ikA ik2 oneT one ik1 nuT nu nu1 iknu tt tw tcw twr tcwr tcl tclr c1 c2 c3 pc d1 d2 pct e1 "
              "e2 pcs par nrr ns nsr ot mx");
}

// IK of one and two bones (softness, bend -1, stretch with uniform, a non-uniform parent),
// the four transform variants, the three path modes and the four non-normal inheritance
// modes, in the setup pose and flipped.
TEST(Constraints, WorldTransformsMatchTheEditorsRuntime) {
    auto data = constraintData();
    const float n = NAN;
    const World setup[] = {
        {"ikA", .2195f, -.9756f, .9756f, .2195f, 10, 0},
        {"ikB", .9756f, .2195f, -.2195f, .9756f, 20.9756f, 48.7805f},
        {"one", -.6026f, -2.2254f, 1.8545f, -.7231f, -30, 10},
        {"nu1", .3981f, 1.4084f, -.7142f, .4877f, 0, -50},
        {"nu2", .6243f, 1.3238f, -.6243f, .5984f, 18.9865f, -68.9865f},
        {"tw", 1.6633f, -.6041f, .6054f, .9668f, 10.5447f, 2.9385f},
        {"twr", .8816f, -.3333f, .0771f, 1.0902f, 22.5447f, -3.0615f},
        {"tl", 3.0446f, -.3899f, 1.1081f, 1.0712f, 12.8f, 1.4f},
        {"tlr", .8816f, -.3333f, .0771f, 1.0902f, 24.8f, -4.6f},
        {"c1", .9837f, .1797f, -.1797f, .9837f, 8.4463f, 8.1343f},
        {"c2", .9681f, .2506f, -.2506f, .9681f, 47.7955f, .9481f},
        {"c3", .7390f, -.6737f, .6737f, .7390f, 86.5192f, -9.0757f},
        {"d1", .9527f, .3038f, -.3038f, .9527f, -25.3333f, 109.4518f},
        {"d2", .5298f, -.8481f, .8481f, .5298f, 38.7414f, 119.8874f},
        {"e1", 1.3077f, -.3487f, .4865f, .9372f, 113.7981f, 23.8423f},
        {"e2", 1.3924f, -.0751f, .1048f, .9972f, 153.2062f, 41.2134f},
        {"nrr", 1.3019f, .3161f, 1.1686f, 1.0402f, 22.8558f, 35.3209f},
        {"ns", .7096f, .7046f, .7046f, -.7096f, 22.8558f, 35.3209f},
        {"nsr", .7096f, -.7046f, .7046f, .7096f, 22.8558f, 35.3209f},
        {"ot", .9397f, -.3420f, .3420f, .9397f, 22.8558f, 35.3209f},
    };
    Skeleton sk(*data);
    sk.setToSetupPose();
    sk.updateWorldTransform();
    expectWorld(sk, setup, std::size(setup), "setup");

    const World flipped[] = {
        {"ikA", -.2195f, .9756f, .9756f, .2195f, -3, 0},
        {"ikB", -.9756f, -.2195f, -.2195f, .9756f, -13.9756f, 48.7805f},
        {"one", .6026f, 2.2254f, 1.8545f, -.7231f, 37, 10},
        {"nrr", -1.3019f, -.3161f, 1.1686f, 1.0402f, -15.8558f, 35.3209f},
        {"ns", -.7096f, -.7046f, .7046f, -.7096f, n, n},
        {"nsr", -.7096f, .7046f, .7046f, .7096f, n, n},
        {"ot", -.9397f, .3420f, .3420f, .9397f, n, n},
        {"tw", -1.6633f, .6041f, .6054f, .9668f, -3.5447f, 2.9385f},
        {"tl", -3.0446f, .3899f, 1.1081f, 1.0712f, -5.8f, 1.4f},
    };
    Skeleton fl(*data);
    fl.skeletonScaleX = -1;
    fl.skeletonX = 7;
    fl.setToSetupPose();
    fl.updateWorldTransform();
    expectWorld(fl, flipped, std::size(flipped), "flipped");
}

// The ten-segment table: piecewise linear in x between samples of the curve.
TEST(Constraints, BezierCurvesSampleTenSegments) {
    BoneTimeline tl(TimelineKind::Rotate);
    tl.curves.assign(1, 0);
    tl.setBezier(0, 0.25f, 0.1f, 0.25f, 1);
    const float cases[][2] = {{.05f, .03818f}, {.1f, .10000f}, {.3f, .51153f}, {.5f, .80230f}, {.77f, .96357f},
                              {.95f, .99378f}, {0, 0}, {1, 1}, {-1, 0}, {2, 1}};
    for (auto& c : cases) EXPECT_NEAR(tl.curvePercent(0, c[0]), c[1], 2e-5) << c[0];
    tl.setStepped(0);
    EXPECT_EQ(tl.curvePercent(0, 0.9f), 0);
    tl.setLinear(0);
    EXPECT_FLOAT_EQ(tl.curvePercent(0, 0.3f), 0.3f);
}

// A concave clip in two convex pieces; a turned quad cut into 16 vertices with carried-over
// texture coordinates.
TEST(Constraints, ClippingCutsTrianglesLikeTheEditorsRuntime) {
    auto data = constraintData();
    Skeleton sk(*data);
    Slot* clipSlot = sk.findSlot("clip");
    ASSERT_TRUE(clipSlot && clipSlot->attachment && clipSlot->attachment->type == AttachmentType::Clipping);
    SkeletonClipping clipping;
    clipping.clipStart(sk, *clipSlot, *static_cast<const ClippingAttachment*>(clipSlot->attachment));
    ASSERT_TRUE(clipping.isClipping());
    const std::vector<std::vector<float>> pieces = {{-40, -20, -50, 30, -10, 50, 10, 10, -40, -20},
                                                    {-40, -20, 10, 10, 70, 40, 60, -30, -40, -20}};
    ASSERT_EQ(clipping.pieces().size(), pieces.size());
    for (size_t p = 0; p < pieces.size(); ++p) {
        ASSERT_EQ(clipping.pieces()[p].size(), pieces[p].size()) << p;
        for (size_t i = 0; i < pieces[p].size(); ++i) EXPECT_NEAR(clipping.pieces()[p][i], pieces[p][i], 1e-4) << p;
    }

    std::vector<float> quad;
    ASSERT_EQ(sk.computeWorldVertices(*sk.findSlot("quad"), quad), 8u);
    // Our corners run BL, BR, TR, TL; the runtime's quad and uvs as it printed them:
    const float world[8] = {61.061f, -16.037f, -35.532f, -41.919f, -51.061f, 16.037f, 45.532f, 41.919f};
    const float uvs[8] = {.3984f, .2422f, .0078f, .2422f, .0078f, .0078f, .3984f, .0078f};
    const uint16_t tris[6] = {0, 1, 2, 2, 3, 0};
    clipping.clipTriangles(world, uvs, tris, 6);
    const float expected[16][4] = {
        {-2.900f, 2.260f, .1756f, .1085f}, {-40, -20, .0131f, .1550f}, {-46.974f, 14.868f, .0221f, .0164f},
        {61.061f, -16.037f, .3984f, .2422f}, {22.824f, -26.282f, .2438f, .2422f}, {-40, -20, .0131f, .1550f},
        {-2.900f, 2.260f, .1756f, .1085f}, {-2.900f, 2.260f, .1756f, .1085f}, {-46.974f, 14.868f, .0221f, .0164f},
        {-47.403f, 17.017f, .0226f, .0078f}, {.124f, 29.752f, .2148f, .0078f}, {10, 10, .2321f, .0923f},
        {-2.900f, 2.260f, .1756f, .1085f}, {10, 10, .2321f, .0923f}, {48.876f, 29.438f, .3984f, .0583f},
        {61.061f, -16.037f, .3984f, .2422f}};
    ASSERT_EQ(clipping.clippedVertices.size(), 32u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(clipping.clippedVertices[i * 2], expected[i][0], 2e-3) << i;
        EXPECT_NEAR(clipping.clippedVertices[i * 2 + 1], expected[i][1], 2e-3) << i;
        EXPECT_NEAR(clipping.clippedUVs[i * 2], expected[i][2], 2e-4) << i;
        EXPECT_NEAR(clipping.clippedUVs[i * 2 + 1], expected[i][3], 2e-4) << i;
    }
    EXPECT_EQ(clipping.clippedTriangles,
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 3, 5, 6, 7, 8, 9, 7, 9, 10, 7, 10, 11, 12, 13, 14, 12, 14, 15}));
    // The same quad, as posed: only the corner order differs.
    for (int k = 0; k < 4; ++k) {
        const int ours = k == 0 ? 1 : k == 1 ? 0 : k == 2 ? 3 : 2;  // BR, BL, TL, TR in ours
        EXPECT_NEAR(quad[size_t(ours) * 2], world[k * 2], 2e-3) << k;
        EXPECT_NEAR(quad[size_t(ours) * 2 + 1], world[k * 2 + 1], 2e-3) << k;
    }
    clipping.clipEnd(sk.getData().findSlot("after"));
    EXPECT_TRUE(clipping.isClipping());  // "after" is not the end slot
    clipping.clipEnd(sk.getData().findSlot("quad"));
    EXPECT_FALSE(clipping.isClipping());
}

namespace {

struct Probe { float mxRotation, mxScaleX, oneRotation, ikMix; };

class Mixing : public ::testing::Test {
protected:
    std::shared_ptr<SkeletonData> data = constraintData();
    Skeleton sk{*data};
    AnimationState st{*data};
    void SetUp() override { st.getStateData().setDefaultMix(0.4f); }
    void frame() {
        st.update(0.1f);
        st.apply(sk);
        sk.updateWorldTransform();
    }
    void expectFrames(const Probe* rows, size_t n, const char* label) {
        Bone* mx = sk.findBone("mx");
        Bone* one = sk.findBone("one");
        for (size_t i = 0; i < n; ++i) {
            frame();
            EXPECT_NEAR(mx->rotation, rows[i].mxRotation, 2e-3) << label << " frame " << i + 1;
            EXPECT_NEAR(mx->scaleX, rows[i].mxScaleX, 2e-4) << label << " frame " << i + 1;
            EXPECT_NEAR(one->rotation, rows[i].oneRotation, 2e-3) << label << " frame " << i + 1;
            EXPECT_NEAR(sk.ikConstraints[0].mix, rows[i].ikMix, 2e-4) << label << " frame " << i + 1;
        }
    }
};

}  // namespace

// What only the old animation keys returns to setup, what both key crosses by the short way
// chosen on the first frame (and past 180 without turning back), scale keeps the old sign
// until the new key takes over, constraint mixes blend.
TEST_F(Mixing, ReplacingCrossFadesTheWayTheEditorPreviewsIt) {
    st.setAnimation(0, "A", true);
    for (int i = 0; i < 3; ++i) frame();
    st.setAnimation(0, "B", true);
    const Probe rows[] = {{175, 1.625f, 91.0098f, .825f}, {-180, 1.75f, 81.1034f, .65f},
                          {-175, 1.875f, 64.8137f, .475f}, {190, 2, 45, .3f}};
    expectFrames(rows, std::size(rows), "A>B");
    ASSERT_TRUE(st.getCurrent(0)->getMixingFrom());  // still applied at full mix
    frame();
    EXPECT_FALSE(st.getCurrent(0)->getMixingFrom());
}

// Interrupting a mix halfway: the new entry starts from what the old mix showed.
TEST_F(Mixing, AnInterruptedMixStartsFromWhereItWas) {
    st.setAnimation(0, "A", true);
    for (int i = 0; i < 3; ++i) frame();
    st.setAnimation(0, "B", true);
    frame();
    frame();
    st.setAnimation(0, "A", true);
    const Probe rows[] = {{175.625f, -1.6406f, 62.1103f, .7375f}, {172.5f, -1.5625f, 58.2882f, .825f},
                          {170.625f, -1.5156f, 79.5285f, .9125f}, {170, -1.5f, 106.3464f, 1}};
    expectFrames(rows, std::size(rows), "A>B>A");
    ASSERT_TRUE(st.getCurrent(0)->getMixingFrom());
    frame();
    EXPECT_FALSE(st.getCurrent(0)->getMixingFrom());
}

// Attachment and draw-order keys of the old animation go at the first frame of the mix, or
// once the mix passes the entry's thresholds.
TEST_F(Mixing, AttachmentsAndDrawOrderSwitchAtTheirThreshold) {
    const std::vector<int> setupOrder{0, 1, 2, 3, 4}, cOrder{0, 1, 2, 4, 3};
    struct Case { float threshold; std::vector<bool> attached; } cases[] = {
        {0, {true, true, true, true}},
        {0.5f, {false, true, true, true}},
    };
    for (const auto& c : cases) {
        Skeleton pose(*data);
        AnimationState state(*data);
        state.getStateData().setDefaultMix(0.4f);
        TrackEntry* e = state.setAnimation(0, "C", true);
        e->setAttachmentThreshold(c.threshold);
        e->setDrawOrderThreshold(c.threshold);
        state.update(0.1f);
        state.apply(pose);
        EXPECT_EQ(pose.findSlot("after")->attachment, nullptr);
        EXPECT_EQ(pose.drawOrder, cOrder);
        state.setAnimation(0, "D", true);
        const float one[] = {57.5f, 60, 62.5f, 65};
        for (size_t f = 0; f < 4; ++f) {
            state.update(0.1f);
            state.apply(pose);
            EXPECT_NEAR(pose.findBone("one")->rotation, one[f], 1e-3) << c.threshold << " frame " << f + 1;
            EXPECT_EQ(pose.findSlot("after")->attachment != nullptr, c.attached[f]) << c.threshold << " frame " << f + 1;
            EXPECT_EQ(pose.drawOrder, c.attached[f] ? setupOrder : cOrder) << c.threshold << " frame " << f + 1;
        }
    }
}

// IK keys' bend, compress and stretch are not blended: the key's while mixing in, the setup's
// before the first key (setup and first blends) and mixing out from setup; otherwise left as
// they are. Each row starts from flags that are neither (bend 1, no compress, stretch).
TEST(Constraints, IkKeyFlagsByTimeBlendAndDirection) {
    SkeletonJson reader(nullptr);
    std::shared_ptr<SkeletonData> data(reader.readSkeletonData(R"({
     "bones": [{"name": "root"}, {"name": "a", "parent": "root", "length": 10}, {"name": "b", "parent": "a", "x": 10},
               {"name": "t", "parent": "root", "x": 12, "y": 5}],
     "ik": [{"name": "k", "bones": ["a", "b"], "target": "t"}],
     "animations": {"m": {"ik": {"k": [{"time": 0.5, "mix": 1, "bendPositive": false, "compress": true, "stretch": true},
                                      {"time": 1, "mix": 0.5, "bendPositive": false, "compress": true, "stretch": true}]}}}
    })", "ik.json"));
    ASSERT_TRUE(data) << reader.getError();
    const Animation* m = data->findAnimation("m");
    ASSERT_TRUE(m);
    enum Flags { kData, kKey, kLeft };
    struct Case { float time; MixBlend blend; MixDirection dir; Flags want; } cases[] = {
        {0.25f, MixBlend::Setup, MixDirection::In, kData},   {0.25f, MixBlend::First, MixDirection::In, kData},
        {0.25f, MixBlend::Replace, MixDirection::In, kLeft}, {0.25f, MixBlend::Setup, MixDirection::Out, kData},
        {0.75f, MixBlend::Setup, MixDirection::In, kKey},    {0.75f, MixBlend::Replace, MixDirection::In, kKey},
        {2.0f, MixBlend::First, MixDirection::In, kKey},     {0.75f, MixBlend::Setup, MixDirection::Out, kData},
        {0.75f, MixBlend::First, MixDirection::Out, kLeft},  {2.0f, MixBlend::Replace, MixDirection::Out, kLeft},
    };
    for (const auto& c : cases) {
        Skeleton sk(*data);
        IkConstraint& k = sk.ikConstraints[0];
        k.bendDirection = 1;
        k.compress = false;
        k.stretch = true;
        m->apply(sk, c.time, 0.5f, c.blend, c.dir);
        const int bend = c.want == kKey ? -1 : 1;
        const bool compress = c.want == kKey, stretch = c.want != kData;
        EXPECT_EQ(k.bendDirection, bend) << c.time << " blend " << int(c.blend) << " dir " << int(c.dir);
        EXPECT_EQ(k.compress, compress) << c.time << " blend " << int(c.blend) << " dir " << int(c.dir);
        EXPECT_EQ(k.stretch, stretch) << c.time << " blend " << int(c.blend) << " dir " << int(c.dir);
    }
}

// Bones and constraints flagged "skin" take part only while a skin that lists them is set (a
// bone listed brings its parents); their keys do nothing meanwhile.
TEST(Constraints, SkinRequiredBonesAndConstraintsFollowTheSkin) {
    const char* json = R"({"bones":[{"name":"root"},{"name":"arm","parent":"root","length":10},
        {"name":"hand","parent":"arm","x":10,"skin":true},{"name":"goal","parent":"root","x":0,"y":10}],
        "ik":[{"name":"reach","bones":["arm"],"target":"goal","skin":true}],
        "skins":[{"name":"default"},{"name":"gloves","bones":["hand"],"ik":["reach"]},{"name":"bare","bones":["hand"]}],
        "animations":{"wave":{"bones":{"hand":{"rotate":[{"time":0,"angle":40}]}}}}})";
    SkeletonJson reader(nullptr);
    std::shared_ptr<SkeletonData> data(reader.readSkeletonData(json, "skin.json"));
    ASSERT_TRUE(data) << reader.getError();
    struct Case { const char* skin; const char* order; bool handActive; float armC; float handRotation; } cases[] = {
        {nullptr, "root arm goal", false, 0, 0},
        {"gloves", "root goal arm reach hand", true, 1, 40},  // the IK turns the arm up to the goal
        {"bare", "root arm hand goal", true, 0, 40},
    };
    for (const auto& c : cases) {
        Skeleton sk(*data);
        if (c.skin) {
            ASSERT_TRUE(sk.setSkin(c.skin));
        }
        EXPECT_EQ(sk.updateOrder(), c.order) << (c.skin ? c.skin : "no skin");
        EXPECT_EQ(sk.findBone("hand")->active, c.handActive);
        data->findAnimation("wave")->apply(sk, 0);
        sk.updateWorldTransform();
        EXPECT_NEAR(sk.findBone("arm")->c, c.armC, 1e-5) << (c.skin ? c.skin : "no skin");
        EXPECT_NEAR(sk.findBone("hand")->rotation, c.handRotation, 1e-5) << (c.skin ? c.skin : "no skin");
    }
}

// Whole turns off, into [-180, 180); angles beyond an int's reach (a damaged file's keys)
// come out finite and small, without overflowing anything on the way.
TEST(Constraints, AnglesWrapIntoHalfATurnEitherWay) {
    const float cases[][2] = {{0, 0},     {179, 179}, {180, -180}, {-180, -180}, {190, -170},
                              {-190, 170}, {540, -180}, {725, 5},    {-725, -5},   {359.5f, -0.5f}};
    for (auto& c : cases) EXPECT_NEAR(wrap180(c[0]), c[1], 1e-3) << c[0];
    for (float huge : {3.0e9f, -3.0e9f, 3.0e38f, -3.0e38f}) {
        float w = wrap180(huge);
        EXPECT_TRUE(std::isfinite(w)) << huge;
        // Within a half turn, give or take float's own step at that size.
        EXPECT_LE(std::fabs(w), 180.0f + std::fabs(std::nextafter(huge, 0.0f) - huge)) << huge;
    }
    EXPECT_TRUE(std::isnan(wrap180(NAN)));
}

// Convex pieces of clip polygons: a convex one stays whole, a concave one splits where it
// must.
TEST(Constraints, ClipPolygonsSplitIntoConvexPieces) {
    struct Case { const char* what; std::vector<float> polygon; std::vector<size_t> pieceSizes; } cases[] = {
        {"octagon", {10, 0, 7, 7, 0, 10, -7, 7, -10, 0, -7, -7, 0, -10, 7, -7}, {16}},
        {"square, counter-clockwise", {0, 0, 10, 0, 10, 10, 0, 10}, {8}},
        {"arrow", {0, 0, 10, 5, 0, 10, 3, 5}, {6, 6}},
        {"L shape", {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}, {8, 8}},
    };
    for (auto& c : cases) {
        std::vector<float> p = c.polygon;
        SkeletonClipping::makeClockwise(p);
        auto pieces = SkeletonClipping::decompose(p, SkeletonClipping::triangulate(p));
        std::vector<size_t> sizes;
        for (auto& piece : pieces) sizes.push_back(piece.size());
        std::sort(sizes.begin(), sizes.end(), std::greater<>());
        std::vector<size_t> expected = c.pieceSizes;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        EXPECT_EQ(sizes, expected) << c.what;
    }
}

// Each transform variant at mixes 1 and 0: all of the target's difference, or none of it.
TEST(Constraints, TransformMixesOfOneAndZero) {
    // shear: the angle from the bone's x axis to its y axis. The absolute local variant adds the
    // difference to the bone's own local shear and shows it from the next frame on (the
    // skeleton's constructor posed the first), as the editor's runtime does.
    struct Case { const char* flags; float mix; float rotation, x, scale, shear, localShear; } cases[] = {
        {R"("local":false,"relative":false)", 1, 35, 40, 3, 110, 0},
        {R"("local":false,"relative":true)", 1, 45, 50, 3, 110, 0},
        {R"("local":true,"relative":false)", 1, 35, 40, 3, 110, 20},
        {R"("local":true,"relative":true)", 1, 45, 50, 3, 110, 0},
        {R"("local":false,"relative":false)", 0, 10, 10, 1, 90, 0},
        {R"("local":false,"relative":true)", 0, 10, 10, 1, 90, 0},
        {R"("local":true,"relative":false)", 0, 10, 10, 1, 90, 0},
        {R"("local":true,"relative":true)", 0, 10, 10, 1, 90, 0},
    };
    for (const auto& c : cases) {
        std::string json = std::string(R"({"bones":[{"name":"root"},{"name":"t","parent":"root","x":40,"rotation":30,"scaleX":3,"shearY":20},
            {"name":"b","parent":"root","x":10,"rotation":10}],
            "transform":[{"name":"tc","bones":["b"],"target":"t","rotation":5,)") + c.flags +
            R"(,"rotateMix":)" + std::to_string(c.mix) + R"(,"translateMix":)" + std::to_string(c.mix) +
            R"(,"scaleMix":)" + std::to_string(c.mix) + R"(,"shearMix":)" + std::to_string(c.mix) + "}]}";
        SkeletonJson reader(nullptr);
        auto data = reader.readSkeletonData(json);
        ASSERT_TRUE(data) << reader.getError();
        Skeleton sk(*data);
        sk.updateWorldTransform();
        const Bone& b = *sk.findBone("b");
        EXPECT_NEAR(std::atan2(b.c, b.a) * 180 / eng::kPi, c.rotation, 1e-3) << c.flags << " mix " << c.mix;
        EXPECT_NEAR(b.worldX, c.x, 1e-3) << c.flags << " mix " << c.mix;
        EXPECT_NEAR(std::sqrt(b.a * b.a + b.c * b.c), c.scale, 1e-3) << c.flags << " mix " << c.mix;
        EXPECT_NEAR((std::atan2(b.d, b.b) - std::atan2(b.c, b.a)) * 180 / eng::kPi, c.shear, 1e-3)
            << c.flags << " mix " << c.mix;
        EXPECT_NEAR(b.shearY, c.localShear, 1e-3) << c.flags << " mix " << c.mix;
    }
}

// A path of a single anchor has no curve (none at all: no points): the constraint leaves its
// bones alone.
TEST(Constraints, APathWithoutACurveMovesNothing) {
    struct Case { const char* speed; const char* closed; const char* vertices; } cases[] = {
        {"true", "false", R"("vertexCount":3,"vertices":[0,0,50,50,100,100])"},
        {"false", "false", R"("vertexCount":3,"vertices":[0,0,50,50,100,100])"},
        {"true", "true", R"("vertexCount":0,"vertices":[])"},
        {"false", "true", R"("vertexCount":0,"vertices":[])"},
        {"true", "true", R"("vertexCount":1,"vertices":[3,4])"},
    };
    for (const auto& c : cases) {
        const std::string speed = std::string(c.speed) + " closed " + c.closed + " " + c.vertices;
        std::string json = std::string(R"({"bones":[{"name":"root"},{"name":"b","parent":"root","x":5,"length":10}],
            "slots":[{"name":"p","bone":"root","attachment":"line"}],
            "path":[{"name":"pc","bones":["b"],"target":"p"}],
            "skins":[{"name":"default","attachments":{"p":{"line":{"type":"path","constantSpeed":)") + c.speed +
            R"(,"closed":)" + c.closed + R"(,"lengths":[],)" + c.vertices + "}}}}]}";
        SkeletonJson reader(nullptr);
        auto data = reader.readSkeletonData(json);
        ASSERT_TRUE(data) << reader.getError();
        Skeleton sk(*data);
        sk.updateWorldTransform();
        const Bone& b = *sk.findBone("b");
        EXPECT_FLOAT_EQ(b.worldX, 5) << speed;
        EXPECT_FLOAT_EQ(b.worldY, 0) << speed;
        EXPECT_FLOAT_EQ(b.a, 1) << speed;
    }
}

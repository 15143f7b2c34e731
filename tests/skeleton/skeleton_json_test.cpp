/*
 * Feeds skeleton JSON to the reader and checks both the data that comes out and the poses computed
 * from it. The parameterised tests run over two fixture files that must give the same answers,
 * while the others build small documents in place. Most tests read the data, build a Skeleton over
 * it, apply an animation and then update the world transforms before looking at world values. The
 * bad-input tests also capture the log and measure the heap, so a faulty file has to be reported,
 * stay small in memory and still be playable where it loads.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <sstream>

#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "test_support.h"

using namespace skel;

#if defined(__SANITIZE_ADDRESS__)
#define SKELTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested instead of joined to the defined() test with &&, because a preprocessor that lacks
// __has_feature can't parse the call even when the left side is false.
#define SKELTEST_ASAN 1
#endif
#endif
#ifdef SKELTEST_ASAN
// From the sanitizer's runtime (its header is not installed everywhere).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the heap hands out at the moment (the sanitizer's allocator counts its own).
long long heapInUse() {
#ifdef SKELTEST_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks counts bytes in use inside the arenas and hblkhd the blocks mapped on their own.
    // Large vectors usually land in the second, so leaving it out would hide the very allocations
    // the memory check is after. The result is signed so that a difference of two readings may
    // fall below zero.
    struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

// Small files whose counts multiply: `bones` bones in a chain and as many empty animations; a
// mesh of `vertices` vertices deformed by `keys` keys; `slots` slots reordered by as many keys.
std::string manyBonesAndAnimations(int n) {
    // Each bone names the one before it as parent, so the chain is n deep. With n = 3000 the text
    // grows by 3000 bones and 3000 animations, but a table per animation with an entry for each
    // bone would need 3000 * 3000 = 9 million entries.
    std::ostringstream o;
    o << R"({"bones":[{"name":"b0"})";
    for (int i = 1; i < n; ++i) o << R"(,{"name":"b)" << i << R"(","parent":"b)" << i - 1 << R"("})";
    o << R"(],"animations":{)";
    for (int i = 0; i < n; ++i) o << (i ? "," : "") << R"("a)" << i << R"(":{})";
    o << "}}";
    return o.str();
}

// The deform keys carry only a time, a dozen or so bytes each, yet one expanded key needs two
// floats per vertex. For 60000 vertices and 300 keys that is 120000 * 300 * 4 bytes = 144 MB,
// against roughly 480 KB of text and a limit of about 9 MB in the test. The path "tail" has to
// name a region of the fixture atlas, or the mesh would be dropped before its keys were looked at.
std::string bigMeshManyDeformKeys(int vertices, int keys) {
    std::ostringstream o;
    o << R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"m":)"
      << R"({"type":"mesh","path":"tail","triangles":[0,1,2],"uvs":[)";
    for (int i = 0; i < vertices * 2; ++i) o << (i ? "," : "") << (i % 2);
    o << R"(],"vertices":[)";
    for (int i = 0; i < vertices * 2; ++i) o << (i ? "," : "") << i % 7;
    o << R"(]}}}},"animations":{"wobble":{"deform":{"default":{"s":{"m":[)";
    // Times rise with k, so no key is rejected for going backwards and the number of keys is what
    // gets tested.
    for (int k = 0; k < keys; ++k) o << (k ? "," : "") << R"({"time":)" << k * 0.01 << "}";
    o << "]}}}}}}";
    return o.str();
}

// Each key moves "s0" one place back, a valid change that takes few bytes. Stored as a full order
// per key, n = 5000 would come to 25 million slot indices.
std::string manySlotsManyDrawOrderKeys(int n) {
    std::ostringstream o;
    o << R"({"bones":[{"name":"r"}],"slots":[)";
    for (int i = 0; i < n; ++i) o << (i ? "," : "") << R"({"name":"s)" << i << R"(","bone":"r"})";
    o << R"(],"animations":{"shuffle":{"drawOrder":[)";
    for (int k = 0; k < n; ++k) o << (k ? "," : "") << R"({"time":)" << k * 0.01 << R"(,"offsets":[{"slot":"s0","offset":1}]})";
    o << "]}}}";
    return o.str();
}

}  // namespace

// Reads the file named by the test parameter anew for each test. A fatal failure in SetUp keeps
// the test body from running, so the bodies use `data` without checking it. Being a member, it
// also outlives the Skeleton objects the bodies build over it.
class Fixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        data = skeltest::readFixture(GetParam());
        ASSERT_TRUE(data);
    }
    std::unique_ptr<SkeletonData> data;
};

// Both files go through the same expectations, so a change to either fixture has to keep its
// contents equal to the other's.
INSTANTIATE_TEST_SUITE_P(Spellings, Fixture, ::testing::Values("fixture37.json", "fixture38.json"));

TEST_P(Fixture, ReadsSetupData) {
    ASSERT_EQ(data->bones.size(), 5u);
    EXPECT_EQ(data->bones[2].parent, 1);
    EXPECT_EQ(data->bones[2].transformMode, TransformMode::OnlyTranslation);
    EXPECT_FLOAT_EQ(data->bones[1].rotation, 90);
    ASSERT_EQ(data->slots.size(), 5u);
    EXPECT_EQ(data->slots[1].blend, SlotBlend::Additive);
    // Colours are written as hex bytes and held as floats from 0 to 1, so a byte of 128 is
    // expected as 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(data->slots[1].color.g, 128 / 255.0f);
    EXPECT_TRUE(data->slots[2].hasDarkColor);
    EXPECT_FLOAT_EQ(data->slots[2].darkColor.b, 0x30 / 255.0f);
    ASSERT_EQ(data->skins.size(), 2u);
    ASSERT_TRUE(data->defaultSkin);
    EXPECT_EQ(data->defaultSkin->name, "default");
    // Attachments are looked up by slot index and name. The dynamic_cast gives null both for a
    // missing attachment and for one of another kind, so the assertion after it covers the two at
    // once.
    auto* tail = dynamic_cast<const MeshAttachment*>(data->defaultSkin->getAttachment(2, "tail"));
    ASSERT_TRUE(tail);
    EXPECT_FALSE(tail->isWeighted());
    auto* cape = dynamic_cast<const MeshAttachment*>(data->defaultSkin->getAttachment(3, "cape"));
    ASSERT_TRUE(cape);
    EXPECT_TRUE(cape->isWeighted());
    EXPECT_TRUE(dynamic_cast<const BoundingBoxAttachment*>(data->defaultSkin->getAttachment(4, "box")));
    auto* blueHead = dynamic_cast<const RegionAttachment*>(data->findSkin("blue")->getAttachment(1, "head"));
    ASSERT_TRUE(blueHead);
    // The attachment is called "head" in its skin but draws another region. Comparing pointers
    // shows that it refers to the atlas's own entry and not to a copy.
    EXPECT_EQ(blueHead->region, data->atlas->findRegion("skin2/head"));
    ASSERT_EQ(data->ikConstraints.size(), 1u);
    EXPECT_FLOAT_EQ(data->ikConstraints[0].mix, 0.5f);
    ASSERT_EQ(data->events.size(), 1u);
    EXPECT_EQ(data->events[0].stringValue, "hi");

    ASSERT_EQ(data->animations.size(), 2u);  // stored order
    EXPECT_EQ(data->animations[0]->getName(), "walk");
    EXPECT_FLOAT_EQ(data->animations[0]->getDuration(), 2);
    EXPECT_EQ(data->animations[1]->getName(), "idle");
    EXPECT_FLOAT_EQ(data->animations[1]->getDuration(), 0.5f);
    const EventTimeline* events = nullptr;
    // The kind tag is tested before the static_cast, which checks nothing itself. If there were
    // several event timelines, the last would be kept.
    for (auto& t : data->animations[0]->getTimelines())
        if (t->kind == TimelineKind::Event) events = static_cast<const EventTimeline*>(t.get());
    ASSERT_TRUE(events);
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_FLOAT_EQ(events->events[0].time, 0.25f);
    EXPECT_EQ(events->events[0].intValue, 1);
}

// One timeline of each kind posed at known times.
TEST_P(Fixture, PosesEveryTimelineKindAtKnownTimes) {
    Skeleton sk(*data);
    const Animation* walk = data->findAnimation("walk");
    ASSERT_TRUE(walk);
    // Going back to the setup pose first makes each pose independent of the one before, so times
    // may be visited in any order, backwards too. World transforms are derived from the local
    // values, hence updated last.
    auto pose = [&](float t) {
        sk.setToSetupPose();
        walk->apply(sk, t);
        sk.updateWorldTransform();
    };
    Bone& hip = sk.bones[1];
    // Rotation and translation keys are offsets from the setup pose. The hip starts at 90 degrees
    // and its key at t = 1 adds 90, so halfway there it stands at 90 + 45 = 135. The x and y keys
    // are stepped, so at 0.5 they still read 10 and 20.
    struct Case { float time; float rotation, x, y, scaleX, scaleY, shearX, shearY; } cases[] = {
        {0.0f, 90, 10, 20, 1, 1, 0, 0},
        {0.5f, 135, 10, 20, 1.5f - 0.5f * 1, 0, 5, 2.5f},  // scale filled in below
        {1.0f, 180, 20, 40, 1.5f, 2, 10, 5},
        {2.0f, 180, 20, 40, 2, 3, 20, 10},
        {3.0f, 180, 20, 40, 2, 3, 20, 10},  // past the end: the last frame holds
    };
    for (auto& c : cases) {
        pose(c.time);
        EXPECT_NEAR(hip.rotation, c.rotation, 1e-4) << c.time;
        EXPECT_NEAR(hip.x, c.x, 1e-4) << c.time;   // stepped: jumps at the next frame
        EXPECT_NEAR(hip.y, c.y, 1e-4) << c.time;
        EXPECT_NEAR(hip.shearX, c.shearX, 1e-4) << c.time;
        EXPECT_NEAR(hip.shearY, c.shearY, 1e-4) << c.time;
        if (c.time != 0.5f) {
            EXPECT_NEAR(hip.scaleX, c.scaleX, 1e-4) << c.time;
            EXPECT_NEAR(hip.scaleY, c.scaleY, 1e-4) << c.time;
        }
    }
    // The ease-in-out curve is slower than linear at a quarter of the way.
    pose(0.5f);
    // Scale x goes from 1 at t = 0 to 2 at t = 2, so a straight line would give 1.25 at 0.5. At t
    // = 1 the curve and the line both give 1.5, which is why only an off-centre time can tell them
    // apart.
    EXPECT_GT(hip.scaleX, 1.0f);
    EXPECT_LT(hip.scaleX, 1.25f);

    // Slot keys.
    Slot& head = sk.slots[1];
    pose(0.25f);
    ASSERT_TRUE(head.attachment);
    EXPECT_EQ(head.attachment->name, "head");  // before the first attachment key: setup
    pose(0.5f);
    ASSERT_TRUE(head.attachment);
    EXPECT_EQ(head.attachment->name, "head2");
    EXPECT_NEAR(head.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(head.color.a, 0.5f, 1e-4);
    // By 1.5 a key with no attachment has taken effect, so the slot must be empty and not fall
    // back to its setup attachment.
    pose(1.5f);
    EXPECT_EQ(head.attachment, nullptr);
    pose(1.0f);
    Slot& tail = sk.slots[2];
    EXPECT_NEAR(tail.color.g, 0.5f, 1e-4);
    EXPECT_NEAR(tail.darkColor.g, 0.5f, 1e-4);

    // Deform: the second vertex moves by half of (4, 4) at t = 1.
    ASSERT_EQ(tail.deform.size(), 8u);
    EXPECT_NEAR(tail.deform[2], 10, 1e-4);
    EXPECT_NEAR(tail.deform[3], -6, 1e-4);
    EXPECT_NEAR(tail.deform[0], -8, 1e-4);

    // Draw order: "body" moved two places back at t = 1; setup before.
    EXPECT_EQ(sk.drawOrder, (std::vector<int>{1, 2, 0, 3, 4}));
    pose(0.5f);
    EXPECT_EQ(sk.drawOrder, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Before the first attachment key (head2 at 0.5) and draw-order key, or mixing out: the setup
// blends give the setup attachment and order back, the others leave what is there.
TEST_P(Fixture, DiscreteKeysBeforeTheirFirstOrMixingOut) {
    const Animation* walk = data->findAnimation("walk");
    ASSERT_TRUE(walk);
    const std::vector<int> setupOrder{0, 1, 2, 3, 4}, keyedOrder{1, 2, 0, 3, 4};
    // The rows at 0.25 come before the first keys, where Setup and First both restore the setup
    // state. The rows at 1.0 mix out, where only Setup does so, and First joins the blends that
    // leave things alone.
    struct Case { float time; MixBlend blend; MixDirection dir; const char* head; bool setupDrawOrder; } cases[] = {
        {0.25f, MixBlend::Setup, MixDirection::In, "head", true},
        {0.25f, MixBlend::First, MixDirection::In, "head", true},
        {0.25f, MixBlend::Replace, MixDirection::In, "head2", false},
        {0.25f, MixBlend::Add, MixDirection::In, "head2", false},
        {1.0f, MixBlend::Setup, MixDirection::Out, "head", true},
        {1.0f, MixBlend::First, MixDirection::Out, "head2", false},
        {1.0f, MixBlend::Replace, MixDirection::Out, "head2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.time << " blend " << int(c.blend) << " dir " << int(c.dir));
        Skeleton sk(*data);
        // Without this step the slot would already show "head" in setup order, and a blend that
        // restores the setup state could not be told from one that leaves things as they are.
        walk->apply(sk, 1.0f);  // head2 and the keyed order in place
        ASSERT_EQ(sk.drawOrder, keyedOrder);
        // Full weight, so whatever differs between rows comes from the time, the blend and the
        // direction.
        walk->apply(sk, c.time, 1, c.blend, c.dir);
        ASSERT_TRUE(sk.slots[1].attachment);
        EXPECT_EQ(sk.slots[1].attachment->name, c.head);
        EXPECT_EQ(sk.drawOrder, c.setupDrawOrder ? setupOrder : keyedOrder);
    }
}

// Attachment and draw-order keys switch rather than blend: mixing in they take over at any
// weight; mixing out from the setup pose they give the setup attachment and order back.
TEST_P(Fixture, DiscreteKeysSwitchWhateverTheWeight) {
    const Animation* walk = data->findAnimation("walk");
    ASSERT_TRUE(walk);
    // The weights lie on the far side of one half from what a cut-off there would need: 0.1 must
    // still give the keyed state when mixing in, and 0.9 must already give the setup state when
    // mixing out.
    struct Case { float weight; MixDirection dir; const char* head; std::vector<int> order; } cases[] = {
        {0.1f, MixDirection::In, "head2", {1, 2, 0, 3, 4}},
        {1.0f, MixDirection::In, "head2", {1, 2, 0, 3, 4}},
        {0.9f, MixDirection::Out, "head", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        Skeleton sk(*data);
        // Puts the keyed attachment and order in place first, so that the mixing-out row has
        // something to undo.
        walk->apply(sk, 1.0f, 1, MixBlend::Setup, MixDirection::In);
        walk->apply(sk, 1.0f, c.weight, MixBlend::Setup, c.dir);
        ASSERT_TRUE(sk.slots[1].attachment) << c.weight;
        EXPECT_EQ(sk.slots[1].attachment->name, c.head) << c.weight;
        EXPECT_EQ(sk.drawOrder, c.order) << c.weight;
    }
}

// World values are read straight after construction, so building a Skeleton has to leave its world
// transforms computed with no call to updateWorldTransform.
TEST_P(Fixture, ComputesWorldTransformsAndVertices) {
    Skeleton sk(*data);
    const Bone& hip = sk.bones[1];
    EXPECT_NEAR(hip.worldX, 10, 1e-4);
    EXPECT_NEAR(hip.a, 0, 1e-5);   // turned 90 degrees: x axis points up
    EXPECT_NEAR(hip.c, 1, 1e-5);
    const Bone& head = sk.bones[2];  // 30 along the hip's x axis, not turned with it
    EXPECT_NEAR(head.worldX, 10, 1e-4);
    EXPECT_NEAR(head.worldY, 50, 1e-4);
    EXPECT_NEAR(head.a, 1, 1e-5);
    EXPECT_NEAR(head.c, 0, 1e-5);

    std::vector<float> v;
    // The return value counts floats, not vertices: 6 means three x, y pairs, so v[0], v[2] and
    // v[4] are the x values of the three vertices. The vector is filled again by the next call.
    ASSERT_EQ(sk.computeWorldVertices(sk.slots[3], v), 6u);  // weighted cape
    EXPECT_NEAR(v[0], 0, 1e-4);
    EXPECT_NEAR(v[2], 100, 1e-4);
    EXPECT_NEAR(v[4], 50, 1e-4);   // half root, half arm
    ASSERT_EQ(sk.computeWorldVertices(sk.slots[0], v), 8u);  // body region 16x32 on the turned hip
    // Turning (-8, -16) by 90 degrees gives (16, -8), and adding the hip's position (10, 20) gives
    // (26, 12).
    EXPECT_NEAR(v[0], 10 + 16, 1e-4);  // bottom-left corner (-8, -16) in bone space
    EXPECT_NEAR(v[1], 20 - 8, 1e-4);

    eng::Rect box;
    ASSERT_TRUE(sk.getBounds(box));
    // The right edge is the cape's second vertex at x = 100, far beyond the body's own right edge
    // at 26, so the bounds have to take in weighted meshes.
    EXPECT_NEAR(box.getMaxX(), 100, 1e-3);
}

// A change of skin must replace what the slot shows at once, with no animation applied. A name the
// skin lacks is looked up in the default skin, and an unknown skin name returns false.
TEST_P(Fixture, SkinsSwapAttachmentsOfTheSameName) {
    Skeleton sk(*data);
    sk.setSkin(data->defaultSkin);
    const Attachment* plain = sk.slots[1].attachment;
    ASSERT_TRUE(plain);
    EXPECT_TRUE(sk.setSkin("blue"));
    ASSERT_TRUE(sk.slots[1].attachment);
    EXPECT_NE(sk.slots[1].attachment, plain);
    EXPECT_EQ(sk.getAttachment(0, "body"), data->defaultSkin->getAttachment(0, "body"));  // falls back
    EXPECT_FALSE(sk.setSkin("green"));
}

// An attachment key names its attachment through the skin in force: frame after frame the
// same one, and after a change of skin the new skin's.
TEST_P(Fixture, AttachmentKeysFollowTheSkinInForce) {
    // Attachments are compared by pointer because both skins call theirs "head", so comparing
    // names would miss a key that kept the old skin's attachment.
    Skeleton sk(*data);
    sk.setSkin(data->defaultSkin);
    skel::AnimationState state(*data);
    state.setAnimation(0, "walk", true);
    const Attachment* plain = data->defaultSkin->getAttachment(1, "head");
    for (int frame = 0; frame < 3; ++frame) {  // before the walk's first key: the setup "head"
        state.update(0.05f);
        state.apply(sk);
        EXPECT_EQ(sk.slots[1].attachment, plain) << frame;
    }
    ASSERT_TRUE(sk.setSkin("blue"));
    // Looked up through the skeleton, so the answer comes from the skin now in force. It must
    // differ from `plain`, or the checks below would prove nothing.
    const Attachment* blue = sk.getAttachment(1, "head");
    ASSERT_NE(blue, plain);
    state.update(0.05f);
    state.apply(sk);
    EXPECT_EQ(sk.slots[1].attachment, blue);
    // The updates add up to 3 * 0.05 + 0.05 + 0.4 = 0.6 s, past the key at 0.5. The blue skin is
    // still set, so "head2" has to come from the default skin.
    state.update(0.4f);  // past 0.5 s: "head2", which only the default skin has
    state.apply(sk);
    EXPECT_EQ(sk.slots[1].attachment, data->defaultSkin->getAttachment(1, "head2"));
}

// Lookups by name see every byte at every length: names that share their first and last
// bytes and differ only in the middle, or only in length, are told apart; the first of two
// equal names wins.
TEST(SkeletonJson, FindsByExactNameAtEveryLength) {
    std::vector<std::string> names;
    // Each length from 0 to 40 gives a run of x, and from 3 up also a twin with a y at index n /
    // 2. Length 4 gives "xxxx" and "xxyx", which share their first two bytes and their last.
    for (size_t n = 0; n <= 40; ++n) {
        std::string a(n, 'x');
        names.push_back(a);
        if (n >= 3) {
            a[n / 2] = 'y';
            names.push_back(a);
        }
    }
    std::ostringstream o;
    o << R"({"bones":[)";
    for (size_t i = 0; i < names.size(); ++i) o << (i ? "," : "") << R"({"name":")" << names[i] << R"("})";
    // The duplicate comes after all the names, so the index of each bone in `data` still equals
    // its index in `names`. Its x of 5 is what would show if the later bone won.
    o << R"(,{"name":"xxxx","x":5}],"animations":{)";
    for (size_t i = 0; i < names.size(); ++i) o << (i ? "," : "") << '"' << names[i] << R"(":{})";
    o << "}}";
    SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(o.str());
    ASSERT_TRUE(data) << reader.getError();
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(data->findBone(names[i]), int(i)) << "\"" << names[i] << "\"";
        const Animation* a = data->findAnimation(names[i]);
        ASSERT_TRUE(a) << names[i];
        EXPECT_EQ(a->getName(), names[i]);
    }
    EXPECT_FLOAT_EQ(data->bones[size_t(data->findBone("xxxx"))].x, 0);  // the first "xxxx"
    // Near misses that must not match: a y in the last place, a run longer than any stored, a y
    // one place off ("xxxyxxxxx" has it at index 3, the stored name of nine bytes at index 4) and
    // a capital letter.
    for (const char* missing : {"y", "xy", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxyxxxxx", "X"}) {
        EXPECT_EQ(data->findBone(missing), -1) << missing;
        EXPECT_EQ(data->findAnimation(missing), nullptr) << missing;
    }
}

TEST(SkeletonJson, ScaleAppliesToLengthsNotAngles) {
    auto data = skeltest::readFixture("fixture37.json", 2);
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->bones[1].x, 20);
    EXPECT_FLOAT_EQ(data->bones[1].rotation, 90);
    Skeleton sk(*data);
    // At scale 1 the hip's x is 20 at this time, 10 from the setup pose and 10 from the key.
    // Reading 40 shows that both parts were scaled; scaling the setup value alone would give 30.
    data->findAnimation("walk")->apply(sk, 1);
    EXPECT_FLOAT_EQ(sk.bones[1].x, 40);
}

TEST(SkeletonJson, OlderInheritFlagsMapToTransformModes) {
    // The two flags can't be mapped one at a time, since having both false gives a mode of its
    // own. The last row uses the newer field, which names the mode directly.
    struct Case { const char* flags; TransformMode mode; } cases[] = {
        {R"("inheritRotation": false)", TransformMode::NoRotationOrReflection},
        {R"("inheritScale": false)", TransformMode::NoScale},
        {R"("inheritRotation": false, "inheritScale": false)", TransformMode::OnlyTranslation},
        {R"("transform": "noScaleOrReflection")", TransformMode::NoScaleOrReflection},
    };
    for (auto& c : cases) {
        // Each snippet is pasted in as the last fields of the child bone, after a comma, so it
        // must be bare name and value pairs. There are no attachments, so the reader needs no
        // atlas.
        std::string json = std::string(R"({"bones":[{"name":"root"},{"name":"b","parent":"root",)") + c.flags + "}]}";
        SkeletonJson reader(nullptr);
        auto data = reader.readSkeletonData(json);
        ASSERT_TRUE(data) << json << reader.getError();
        EXPECT_EQ(data->bones[1].transformMode, c.mode) << c.flags;
    }
}

// Bad input: a clear log line or error, and a skeleton that loads as far as it safely can,
// holding no more memory than its text is worth.
TEST(SkeletonJson, BadInputLoadsWhatItSafelyCan) {
    const std::string good = skeltest::fixture("fixture37.json");
    // With `loads` false the whole file is refused and the result is null. With it true only the
    // faulty part is dropped and the rest must come through.
    struct Case {
        const char* what;
        std::string json;
        bool loads;
        const char* logPart;  // in the log or the error; null: none needed
        size_t animations = size_t(-1);  // how many load, when it matters
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), false, "Invalid JSON"},
        {"not an object", "[1, 2, 3]", false, "not a JSON object"},
        {"not a skeleton", R"({"hello": 1})", false, "Not a skeleton"},
        {"deep nesting", std::string(100000, '['), false, "Invalid JSON"},
        {"unknown attachment type",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"a":{"type":"hologram"}}}}})",
         true, "unknown type \"hologram\""},
        {"missing bone in an animation",
         R"({"bones":[{"name":"r"}],"animations":{"a":{"bones":{"ghost":{"rotate":[{"time":1,"angle":5}]}}}}})", true,
         "bone \"ghost\" not found"},
        {"missing slot in an animation",
         R"({"bones":[{"name":"r"}],"animations":{"a":{"slots":{"ghost":{"color":[{"time":1}]}}}}})", true,
         "slot \"ghost\" not found"},
        {"missing region",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"nope":{}}}}})", true,
         "region \"nope\" not in the atlas"},
        {"huge vertex count",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":2000000000,"vertices":[1,2]}}}}})",
         true, "bad vertices"},
        {"weights naming a bone that is not there",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"body":{"type":"mesh","uvs":[0,0,1,1,0,1],"triangles":[0,1,2],"vertices":[1,7,0,0,1,1,0,0,0,1,1,0,0,0,1]}}}}})",
         true, "bad bone"},
        {"triangle out of range",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"body":{"type":"mesh","uvs":[0,0,1,1,0,1],"triangles":[0,1,9],"vertices":[0,0,1,1,0,1]}}}}})",
         true, "out of range"},
        {"number beyond float", R"({"bones":[{"name":"r","x":1e300}]})", true, "not a usable number"},
        {"negative count of weights",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":1,"vertices":[-5,0,0,0,1]}}}}})",
         true, "do not add up"},
        {"draw order offsets that do not fit",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"s","offset":40}]}]}}})",
         true, "does not fit"},
        {"times going backwards",
         R"({"bones":[{"name":"r"}],"animations":{"a":{"bones":{"r":{"rotate":[{"time":1},{"time":0.5}]}}}}})", true,
         "backwards"},
        {"parent bone missing", R"({"bones":[{"name":"r","parent":"nobody"}]})", true, "made a root"},
        {"bad colour", R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","color":"zz"}]})", true, "colour"},
        {"deform keys beyond the mesh",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":1,"vertices":[0,0]}}}},"animations":{"a":{"deform":{"default":{"s":{"b":[{"time":0},{"time":1,"offset":1,"vertices":[1,2]}]}}}}}})",
         true, "vertices out of range"},
        {"deform vertices beyond float",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":1,"vertices":[0,0]}}}},"animations":{"a":{"deform":{"default":{"s":{"b":[{"time":0,"vertices":[1e300,2]}]}}}}}})",
         true, "vertices out of range"},
        {"uv beyond float",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"tail":{"type":"mesh","uvs":[0,0,1e300,1,0,1],"triangles":[0,1,2],"vertices":[0,0,1,1,0,1]}}}}})",
         true, "a uv is not a number"},
        {"NaN spelled out", R"({"bones":[{"name":"r","x":NaN}]})", false, "Invalid JSON"},
        {"mesh whose region is missing",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{"m":{"type":"mesh","path":"gone","uvs":[0,0,1,1,0,1],"triangles":[0,1,2],"vertices":[0,0,1,1,0,1]}}}}})",
         true, "region \"gone\" not in the atlas"},
        {"linked mesh without its parent",
         R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","attachment":"l"}],"skins":{"default":{"s":{"l":{"type":"linkedmesh","path":"tail","parent":"nobody"}}}}})",
         true, "parent \"nobody\" not found"},
        {"deform of a slot that is not there",
         R"({"bones":[{"name":"r"}],"animations":{"a":{"deform":{"default":{"ghost":{"m":[{"time":0}]}}}}},"skins":{"default":{}}})",
         true, "deform slot \"ghost\" not found", 1},
        {"many bones times many animations", manyBonesAndAnimations(3000), true, nullptr, 3000},
        {"a big mesh with many deform keys", bigMeshManyDeformKeys(60000, 300), true, "too many keys", 1},
        {"many slots with many draw-order keys", manySlotsManyDrawOrderKeys(5000), true, "too many draw-order keys", 1},
    };
    for (auto& c : cases) {
        // A new capture for each row, so a message logged for an earlier one can't satisfy this
        // one.
        skeltest::LogCapture log;
        SkeletonJson reader(skeltest::fixtureAtlas());
        // Taken once the reader and its atlas exist, so neither is counted against the text.
        long long heapBefore = heapInUse();
        auto data = reader.readSkeletonData(c.json, "bad.json");
        // Measured while `data` is alive and before a Skeleton is built, so it covers what the
        // load left behind: the skeleton data, and whatever the reader and the log capture still
        // hold. Memory freed during the load does not show.
        long long held = heapInUse() - heapBefore;
        EXPECT_EQ(data != nullptr, c.loads) << c.what;
        if (c.logPart) {
            EXPECT_TRUE(log.contains(c.logPart) || reader.getError().find(c.logPart) != std::string::npos)
                << c.what << ": " << reader.getError();
        }
        // What loaded is of the order of the text (its numbers expanded to floats), not of a
        // product of its counts.
        EXPECT_LT(held, 16 * static_cast<long long>(c.json.size()) + (1 << 20)) << c.what;
        // size_t(-1) marks rows that don't care about the count. In the rows with too many keys
        // the animation itself must still be there, even though its keys were over the limit.
        if (data && c.animations != size_t(-1)) {
            EXPECT_EQ(data->animations.size(), c.animations) << c.what;
        }
        if (data) {  // whatever loaded can be posed and played
            Skeleton sk(*data);
            // All animations are applied in turn to one skeleton, without going back to the setup
            // pose. At 0.7 the pose falls between keys at 0 and 1, so interpolation runs as well.
            for (auto& a : data->animations) a->apply(sk, 0.7f);
            sk.updateWorldTransform();
            eng::Rect box;
            // The result is not checked, since several rows load nothing that could have bounds.
            // The call only has to complete.
            sk.getBounds(box);
        }
    }
}

// A constraint that cannot work is left out with one log line naming it; everything else of
// the file loads, and the skeleton poses and plays.
TEST(SkeletonJson, ConstraintsThatCannotWorkAreSkippedWithOneLine) {
    // The names refer to the skeleton built in the loop. Bone "c" is a child of "a", so a
    // constraint that moves "a" while aiming at "c" would chase its own result, and so would one
    // whose path hangs on "c". "r" is the root and so has no parent, and "a" and "t" are siblings,
    // not parent and child.
    struct Case { const char* constraints; const char* line; } cases[] = {
        {R"("ik":[{"name":"k","bones":["ghost"],"target":"t"}])", "IK constraint \"k\": bone \"ghost\" not found; skipped"},
        {R"("ik":[{"name":"k","bones":["a"],"target":"ghost"}])", "IK constraint \"k\": target \"ghost\" not found; skipped"},
        {R"("ik":[{"name":"k","bones":["a","t"],"target":"r"}])", "IK constraint \"k\": needs one bone with a parent"},
        {R"("ik":[{"name":"k","bones":["r"],"target":"t"}])", "IK constraint \"k\": needs one bone with a parent"},
        {R"("ik":[{"name":"k","bones":["a"],"target":"c"}])", "IK constraint \"k\": its target moves with its own bones"},
        {R"("ik":[{"name":"k","bones":["a"],"target":"a"}])", "IK constraint \"k\": its target moves with its own bones"},
        {R"("ik":[{"name":"k","target":"t"}])", "IK constraint \"k\": no bones; skipped"},
        {R"("transform":[{"name":"x","bones":["a"],"target":"c"}])", "transform constraint \"x\": its target moves"},
        {R"("transform":[{"name":"x","bones":["a"],"target":"nope"}])", "transform constraint \"x\": target \"nope\" not found"},
        {R"("path":[{"name":"p","bones":["a"],"target":"nope"}])", "path constraint \"p\": target slot \"nope\" not found"},
        {R"("path":[{"name":"p","bones":["t"],"target":"plain"}])", "path constraint \"p\": slot \"plain\" has no path attachment"},
        {R"("path":[{"name":"p","bones":["a"],"target":"curve"}])", "path constraint \"p\": its path moves with its own bones"},
    };
    for (const auto& c : cases) {
        // The same skeleton for each row, with just the constraint spliced in between the skins
        // and the animations. That makes the one expected log line attributable to the constraint.
        std::string json = std::string(R"({"bones":[{"name":"r"},{"name":"a","parent":"r","length":10},
            {"name":"c","parent":"a","x":10},{"name":"t","parent":"r","x":20}],
            "slots":[{"name":"plain","bone":"r"},{"name":"curve","bone":"c","attachment":"p"}],
            "skins":[{"name":"default","attachments":{"curve":{"p":{"type":"path","lengths":[10],"vertexCount":6,
              "vertices":[0,0,0,0,5,0,5,0,10,0,10,0]}}}}],)") + c.constraints +
            R"(,"animations":{"go":{"bones":{"a":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":90}]}}}}})";
        skeltest::LogCapture log;
        SkeletonJson reader(nullptr);
        auto data = reader.readSkeletonData(json, "bad.json");
        ASSERT_TRUE(data) << c.constraints << ": " << reader.getError();
        // Each row defines a single constraint, so all three lists must end up empty, whichever
        // kind it was.
        EXPECT_TRUE(data->ikConstraints.empty() && data->transformConstraints.empty() && data->pathConstraints.empty())
            << c.constraints;
        // Fatal on purpose, because the next checks index lines[0].
        ASSERT_EQ(log.lines.size(), 1u) << c.constraints;
        EXPECT_NE(log.lines[0].find(c.line), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("bad.json"), std::string::npos) << log.lines[0];
        Skeleton sk(*data);
        data->findAnimation("go")->apply(sk, 0.5f);
        sk.updateWorldTransform();
        // The rotation runs from 0 to 90 degrees over one second, so at 0.5 it is 45 and the
        // expected value about 0.7071. It shows that bone "a" still follows its animation after
        // the constraint was dropped.
        EXPECT_NEAR(sk.bones[1].c, std::sin(45 * eng::kPi / 180), 1e-5) << c.constraints;
    }
}

// Each kind of constraint keeps its own fields; a transform constraint aims at a bone, a path
// constraint at a slot.
TEST(SkeletonJson, ConstraintsOfEveryKindKeepTheirFields) {
    const char* json = R"({"bones":[{"name":"r"},{"name":"a","parent":"r"},{"name":"b","parent":"r"}],
        "slots":[{"name":"s0","bone":"r"},{"name":"s1","bone":"r"}],
        "ik":[{"name":"k","order":3,"bones":["a"],"target":"b","mix":0.5,"softness":2,"bendPositive":false}],
        "transform":[{"name":"t","order":2,"bones":["a","b"],"target":"r","rotation":30,"x":4,"translateMix":0.25}],
        "path":[{"name":"p","order":1,"bones":["b"],"target":"s1","spacingMode":"fixed","position":0.5,"spacing":3,
                 "rotateMode":"chainScale","skin":true}],
        "skins":[{"name":"default","attachments":{"s1":{"p":{"type":"path","lengths":[10],"vertexCount":6,
              "vertices":[0,0,0,0,5,0,5,0,10,0,10,0]}}}}],
        "animations":{"m":{"path":{"p":{"position":[{"time":0,"position":0.25}],"spacing":[{"time":0,"spacing":2}]}}}}})";
    skeltest::LogCapture log;
    SkeletonJson reader(nullptr);
    // A scale other than 1 separates lengths from the rest: softness 2 becomes 4, x 4 becomes 8
    // and fixed spacing 3 becomes 6, while angles, mixes and the percent position keep their
    // values.
    reader.setScale(2);
    auto data = reader.readSkeletonData(json, "c.json");
    ASSERT_TRUE(data) << reader.getError();
    ASSERT_EQ(data->ikConstraints.size(), 1u);
    const IkConstraintData& k = data->ikConstraints[0];
    EXPECT_EQ(k.order, 3);
    // Names are resolved to indices in file order, so "r" is 0, "a" is 1 and "b" is 2.
    EXPECT_EQ(k.bones, std::vector<int>{1});
    EXPECT_EQ(k.target, 2);
    EXPECT_FLOAT_EQ(k.softness, 4);  // a length: scaled
    // The flag is turned into a sign: bendPositive false is stored as -1.
    EXPECT_EQ(k.bendDirection, -1);
    ASSERT_EQ(data->transformConstraints.size(), 1u);
    const TransformConstraintData& t = data->transformConstraints[0];
    EXPECT_EQ(t.name, "t");
    EXPECT_EQ(t.order, 2);
    EXPECT_EQ(t.bones, (std::vector<int>{1, 2}));
    EXPECT_EQ(t.target, 0);
    EXPECT_FLOAT_EQ(t.offsetRotation, 30);  // an angle: not scaled
    EXPECT_FLOAT_EQ(t.offsetX, 8);
    EXPECT_FLOAT_EQ(t.translateMix, 0.25f);
    // The file gives only translateMix, so this checks the default: a mix left out counts as 1.
    EXPECT_FLOAT_EQ(t.rotateMix, 1);
    ASSERT_EQ(data->pathConstraints.size(), 1u);
    const PathConstraintData& p = data->pathConstraints[0];
    EXPECT_EQ(p.order, 1);
    EXPECT_EQ(p.bones, std::vector<int>{2});
    EXPECT_EQ(p.target, 1);  // the slot "s1", not the bone "a"
    EXPECT_EQ(p.spacingMode, SpacingMode::Fixed);
    // positionMode is missing from the file, so percent is the default, and that is why the
    // position below escapes scaling.
    EXPECT_EQ(p.positionMode, PositionMode::Percent);
    EXPECT_EQ(p.rotateMode, RotateMode::ChainScale);
    EXPECT_FLOAT_EQ(p.position, 0.5f);  // percent: not scaled
    EXPECT_FLOAT_EQ(p.spacing, 6);      // fixed spacing: a length
    EXPECT_TRUE(p.skinRequired);
    // "skin" is left out for the IK constraint, which must then work without any skin.
    EXPECT_FALSE(k.skinRequired);
    // Keyed values follow the same rule: a percent position stays, a fixed spacing is a length.
    Skeleton sk(*data);
    ASSERT_NE(data->findAnimation("m"), nullptr);
    ASSERT_EQ(sk.pathConstraints.size(), 1u);
    // The only keys are at time 0, so at 1 they hold their values. This first apply runs while the
    // constraint is inactive and must leave the setup position of 0.5 alone.
    data->findAnimation("m")->apply(sk, 1);
    EXPECT_FLOAT_EQ(sk.pathConstraints[0].position, 0.5f) << "skin-required and no skin set: not applied";
    sk.pathConstraints[0].active = true;  // as its skin would make it
    data->findAnimation("m")->apply(sk, 1);
    EXPECT_FLOAT_EQ(sk.pathConstraints[0].position, 0.25f);
    EXPECT_FLOAT_EQ(sk.pathConstraints[0].spacing, 4);
    // The message after << is evaluated only when the check fails, so lines[0] is never read from
    // an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
}

// Clipping and two-colour tint as the player sees them: through the node's draw list and the
// software rasteriser, pixel by pixel. WARDLEBEE_RENDER_SHOTS=DIR also saves the frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine_support.h"
#include "skeleton/skeleton_animation.h"

using skel::SkeletonAnimation;

namespace {

// A 64 x 64 page: white on the left half, black on the right, opaque.
const char* kAtlas = R"(
tint.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
pic
  rotate: false
  xy: 0, 0
  size: 64, 64
  orig: 64, 64
  offset: 0, 0
  index: -1
)";

// "clip" cuts the slots after it up to "pic": a band from x -16 to 16. "pic" is tinted green
// with a red dark colour; "free" (past the end slot) is drawn whole and plain. "late" starts
// a clip whose end slot comes earlier: it clips to the end of the draw order.
const char* kSkeleton = R"({
 "skeleton": {"spine": "3.8.99"},
 "bones": [{"name": "root"}],
 "slots": [
  {"name": "clip", "bone": "root", "attachment": "band"},
  {"name": "pic", "bone": "root", "color": "00ff00ff", "dark": "ff0000", "attachment": "pic"},
  {"name": "free", "bone": "root", "attachment": "pic2"}
 ],
 "skins": [{"name": "default", "attachments": {
  "clip": {"band": {"type": "clipping", "end": "pic", "vertexCount": 4, "vertices": [-16, -40, 16, -40, 16, 40, -16, 40]}},
  "pic": {"pic": {"width": 64, "height": 64}},
  "free": {"pic2": {"name": "pic", "x": 100, "width": 64, "height": 64}}
 }}]
})";

class SkeletonDraw : public skeltest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        write("chars/tint.atlas", kAtlas);
        write("chars/tint.json", kSkeleton);
        std::vector<uint8_t> rgba(64 * 64 * 4, 255), png;
        for (int y = 0; y < 64; ++y)
            for (int x = 32; x < 64; ++x)
                for (int k = 0; k < 3; ++k) rgba[size_t(y * 64 + x) * 4 + size_t(k)] = 0;
        ASSERT_TRUE(eng::encodePng(rgba.data(), 64, 64, true, png));
        write("chars/tint.png", std::string(png.begin(), png.end()));
    }
};

}  // namespace

TEST_F(SkeletonDraw, ClippedTwoColourSlotsDrawTheirDarkColourInsideTheClipOnly) {
    auto* node = SkeletonAnimation::createWithFile("chars/tint.json", "chars/tint.atlas", 1);
    ASSERT_TRUE(node);
    node->setPosition(100, 60);
    eng::DrawList list;
    node->visit(list, eng::AffineTransform::identity(), 1);
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_TRUE(list.commands[0].twoColor);
    EXPECT_FALSE(list.commands[1].twoColor);
    EXPECT_EQ(list.commands[1].indexCount, 6u);  // "free": the plain quad, unclipped
    ASSERT_FALSE(list.darks.empty());
    EXPECT_EQ(list.darks[0], (eng::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(list.vertices[0].color, (eng::Color4B{0, 255, 0, 255}));
    // Every clipped vertex lies inside the band.
    for (uint32_t i = 0; i < list.commands[0].indexCount; ++i) {
        const eng::DrawVertex& v = list.vertices[list.indices[i]];
        EXPECT_GE(v.x, 100 - 16 - 1e-3f);
        EXPECT_LE(v.x, 100 + 16 + 1e-3f);
    }

    const int w = 240, h = 120;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    eng::rasterizeDrawList(list, rgba.data(), w, h);
    auto px = [&](int x, int y) {  // design coordinates, y up
        const uint8_t* p = &rgba[(size_t(h - 1 - y) * w + size_t(x)) * 4];
        return eng::Color4B{p[0], p[1], p[2], p[3]};
    };
    struct Case { int x, y; eng::Color4B c; const char* what; } cases[] = {
        {100 - 8, 60, {0, 255, 0, 255}, "white texels take the light colour"},
        {100 + 8, 60, {255, 0, 0, 255}, "black texels take the dark colour"},
        {100 - 24, 60, {0, 0, 0, 0}, "left of the clip"},
        {100 + 24, 60, {0, 0, 0, 0}, "right of the clip"},
        {100 + 100 - 24, 60, {255, 255, 255, 255}, "past the end slot: unclipped, untinted"},
        {100 + 100 + 24, 60, {0, 0, 0, 255}, "past the end slot: black stays black"},
    };
    for (const auto& c : cases) EXPECT_EQ(px(c.x, c.y), c.c) << c.what;

    if (const char* dir = std::getenv("WARDLEBEE_RENDER_SHOTS")) {
        // Three times enlarged, over grey so that white shows.
        eng::Image img;
        img.width = w * 3;
        img.height = h * 3;
        img.rgba.resize(size_t(img.width) * img.height * 4);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = &rgba[(size_t(y / 3) * w + size_t(x / 3)) * 4];
                uint8_t* q = &img.rgba[(size_t(y) * img.width + size_t(x)) * 4];
                for (int k = 0; k < 3; ++k) q[k] = uint8_t((p[k] * p[3] + 128 * (255 - p[3])) / 255);
                q[3] = 255;
            }
        eng::savePngFile(img, std::string(dir) + "/skeleton_clip_tint.png", true);
    }
}

// A clip whose end slot comes before it in the draw order runs to the end; a slot whose bone
// a skin requires is not drawn while that skin is off.
TEST_F(SkeletonDraw, AClipEndingEarlierRunsToTheEndAndInactiveSlotsAreNotDrawn) {
    std::string json = kSkeleton;
    auto swap = [&](const std::string& from, const std::string& to) {
        size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        json.replace(at, from.size(), to);
    };
    swap(R"("end": "pic")", R"("end": "clip")");
    swap(R"("bones": [{"name": "root"}])", R"("bones": [{"name": "root"}, {"name": "extra", "parent": "root", "skin": true}])");
    swap(R"({"name": "free", "bone": "root")", R"({"name": "free", "bone": "extra")");
    swap(R"("x": 100,)", R"("x": 0,)");
    swap(R"("skins": [{"name": "default",)", R"("skins": [{"name": "more", "bones": ["extra"], "attachments": {}}, {"name": "default",)");
    write("chars/tint2.json", json);
    auto* node = SkeletonAnimation::createWithFile("chars/tint2.json", "chars/tint.atlas", 1);
    ASSERT_TRUE(node);
    eng::DrawList list;
    node->visit(list, eng::AffineTransform::identity(), 1);
    ASSERT_EQ(list.commands.size(), 1u);  // "free" hangs on a bone no skin has switched on
    ASSERT_TRUE(node->setSkin("more"));
    list.clear();
    node->visit(list, eng::AffineTransform::identity(), 1);
    ASSERT_EQ(list.commands.size(), 2u);
    // Clipped too: the band runs on past "free", its own end slot being earlier.
    EXPECT_GT(list.commands[1].indexCount, 6u);
    for (uint32_t i = 0; i < list.commands[1].indexCount; ++i) {
        const eng::DrawVertex& v = list.vertices[list.indices[list.commands[1].firstIndex + i]];
        EXPECT_GE(v.x, -16 - 1e-3f);
        EXPECT_LE(v.x, 16 + 1e-3f);
    }
}

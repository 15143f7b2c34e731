// The rasteriser's span loops (copied rows, four pixels at a time, gathered texels) must give
// exactly the pixels of its one-pixel-at-a-time blend. The same quad is drawn both ways and
// compared byte for byte, on a background with no two neighbours alike: an opaque frame, or
// a see-through canvas for the eraser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/canvas.h"
#include "render_fixtures.h"

using namespace eng;
using namespace render_test;

namespace {

// Frame pixels per design unit is not a whole number, so edges and texels fall between pixels.
constexpr int kW = 131, kH = 97;
const Size kDesign{100, 75};

enum class Target { Frame, Canvas };

std::vector<uint8_t> background(Target target = Target::Frame) {
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 5 + x * 3);
            p[2] = static_cast<uint8_t>((x ^ y) * 11);
            p[3] = target == Target::Frame ? 255 : static_cast<uint8_t>(x * 2 + y * 3);
        }
    }
    return px;
}

// Every colour and alpha level somewhere, clear texels in the corners.
Texture2D* seeThrough(int w, int h) {
    return texture(w, h, [w, h](int x, int y) {
        const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        return Color4B{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(x * 37 + y * 11),
                       uint8_t(edge < 2 ? 0 : std::min(255, edge * 40 + x * 3))};
    });
}

Texture2D* opaque(int w, int h) {
    return texture(w, h, [](int x, int y) { return Color4B{uint8_t(x * 9), uint8_t(y * 13), uint8_t(x * y), 255}; });
}

// A quad around `centre` (design units), `size` across (a negative width mirrors it), turned
// clockwise by `degrees`, as DrawList::addQuad's corners.
void addQuad(DrawList& list, Texture2D* tex, BlendMode blend, Vec2 centre, Size size, float degrees, Color4B col) {
    const float r = degrees * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
    const float corners[4][4] = {{-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}, {-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}};
    DrawVertex q[4];
    for (int i = 0; i < 4; ++i) {
        const float lx = corners[i][0] * size.width, ly = corners[i][1] * size.height;
        q[i].x = centre.x + (degrees == 0 ? lx : lx * c + ly * s);
        q[i].y = centre.y + (degrees == 0 ? ly : -lx * s + ly * c);
        q[i].u = corners[i][2];
        q[i].v = corners[i][3];
        q[i].color = col;
    }
    list.addQuad(tex, blend, q);
}

std::vector<uint8_t> draw(const DrawList& list, bool fastSpans, Target target = Target::Frame) {
    std::vector<uint8_t> px = background(target);
    const bool frame = target == Target::Frame;
    rasterizeDrawList(list, RasterTarget{px.data(), kW, kH, kDesign, frame, frame, fastSpans});
    return px;
}

// Where two pictures first differ, or "" when they are the same.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            const size_t px = i / 4;
            return "pixel (" + std::to_string(px % kW) + "," + std::to_string(px / kW) + ") channel " +
                   std::to_string(i % 4) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
        }
    }
    return "";
}

}  // namespace

TEST(CanvasPaths, ShortcutsGiveTheGeneralPathsPixels) {
    Texture2D* glass = seeThrough(23, 17);
    Texture2D* solidPicture = opaque(30, 20);
    const Color4B white{255, 255, 255, 255}, tint{200, 90, 255, 255}, faded{255, 255, 255, 128},
        tintFaded{120, 255, 60, 77};
    struct Case {
        const char* name;
        Texture2D* tex;
        BlendMode blend;
        Vec2 centre;
        Size size;
        float degrees;
        Color4B col;
        Target target = Target::Frame;
    };
    // Sizes in design units: 23 texels over 23 / 1.31 units is one texel a pixel.
    const float px = kDesign.width / kW;
    const Case cases[] = {
        {"opaque, one texel a pixel: copied rows", solidPicture, BlendMode::Normal, {40, 30}, {30 * px, 20 * px}, 0, white},
        {"opaque, sub-pixel place", solidPicture, BlendMode::Normal, {40.37f, 30.81f}, {30 * px, 20 * px}, 0, white},
        {"opaque, tinted", solidPicture, BlendMode::Normal, {40, 30}, {30 * px, 20 * px}, 0, tint},
        {"opaque, faded", solidPicture, BlendMode::Normal, {40, 30}, {30 * px, 20 * px}, 0, faded},
        {"opaque, stretched", solidPicture, BlendMode::Normal, {50, 40}, {71.3f, 9.9f}, 0, white},
        {"see-through, one texel a pixel", glass, BlendMode::Normal, {30.2f, 20.6f}, {23 * px, 17 * px}, 0, white},
        {"see-through, scaled up", glass, BlendMode::Normal, {50, 35}, {61.7f, 44.1f}, 0, white},
        {"see-through, scaled down", glass, BlendMode::Normal, {50, 35}, {9.3f, 7.1f}, 0, white},
        {"see-through, mirrored", glass, BlendMode::Normal, {45.5f, 33.3f}, {-23 * px, 17 * px}, 0, white},
        {"see-through, tinted and faded", glass, BlendMode::Normal, {48.1f, 36.4f}, {27.7f, 19.3f}, 0, tintFaded},
        {"see-through, half off the frame", glass, BlendMode::Normal, {2.5f, 73.3f}, {31, 22}, 0, faded},
        {"additive, tinted and faded", glass, BlendMode::Additive, {60.4f, 20.2f}, {17.1f, 13.9f}, 0, tintFaded},
        {"additive, untextured", nullptr, BlendMode::Additive, {20.3f, 60.7f}, {13.3f, 5.1f}, 0, tintFaded},
        {"untextured, faded", nullptr, BlendMode::Normal, {70.7f, 50.2f}, {21.9f, 17.4f}, 0, tintFaded},
        {"turned, see-through", glass, BlendMode::Normal, {50.3f, 37.1f}, {40.7f, 30.2f}, 30, white},
        {"turned, opaque at full alpha", solidPicture, BlendMode::Normal, {50, 37}, {30 * px, 20 * px}, -61, white},
        {"turned, opaque and tinted", solidPicture, BlendMode::Normal, {50, 37}, {33, 21}, 105, tint},
        {"turned, additive", glass, BlendMode::Additive, {30.6f, 40.2f}, {25, 25}, 47, tintFaded},
        {"turned, untextured", nullptr, BlendMode::Normal, {60, 30}, {19.2f, 11.5f}, 12, tintFaded},
        {"eraser, upright", glass, BlendMode::Erase, {40.3f, 30.6f}, {35.1f, 24.9f}, 0, white, Target::Canvas},
        {"eraser, faded", glass, BlendMode::Erase, {40.3f, 30.6f}, {-21, 14}, 0, faded, Target::Canvas},
        {"eraser, turned", glass, BlendMode::Erase, {50.5f, 37.2f}, {44.4f, 28.8f}, -30, tintFaded, Target::Canvas},
        {"eraser, turned, untinted", glass, BlendMode::Erase, {50.5f, 37.2f}, {61.3f, 30.7f}, -30, white, Target::Canvas},
        {"eraser, turned, half off the canvas", glass, BlendMode::Erase, {3.1f, 70.2f}, {40.2f, 20.3f}, 33, white,
         Target::Canvas},
        {"turned, see-through, off the left edge", glass, BlendMode::Normal, {-4.3f, 30.1f}, {30.7f, 25.3f}, 52, white},
        {"turned, a long sliver nearly level", glass, BlendMode::Normal, {50.2f, 37.3f}, {95.3f, 1.7f}, 2.3f, white},
        {"eraser, a long sliver nearly level", glass, BlendMode::Erase, {50.2f, 37.3f}, {95.3f, 1.7f}, -1.1f, white,
         Target::Canvas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        addQuad(list, c.tex, c.blend, c.centre, c.size, c.degrees, c.col);
        const std::vector<uint8_t> fast = draw(list, true, c.target), general = draw(list, false, c.target);
        EXPECT_EQ(firstDifference(fast, general), "");
        EXPECT_NE(firstDifference(fast, background(c.target)), "") << "the quad drew nothing";
    }
}

TEST(CanvasPaths, PictureMadeSeeThroughAfterBeingDrawnBlends) {
    // An opaque picture is copied; once its pixels change (and it is marked dirty) a stale
    // "opaque" would still copy the now clear texels over the frame.
    RefPtr<Texture2D> tex = opaque(20, 20);
    const float px = kDesign.width / kW;
    DrawList list;
    addQuad(list, tex.get(), BlendMode::Normal, {40, 30}, {20 * px, 20 * px}, 0, {255, 255, 255, 255});
    ASSERT_NE(firstDifference(draw(list, true), background()), "");

    for (size_t i = 3; i < tex->mutablePixels().size(); i += 4) tex->mutablePixels()[i] = 0;
    tex->markDirty();
    EXPECT_EQ(firstDifference(draw(list, true), background()), "");
}

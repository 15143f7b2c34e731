// Tiny scenes drawn by the software renderer, checked pixel by pixel. One design unit is one
// pixel here, so every expected rectangle can be read straight off the node's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/progress_timer.h"
#include "engine/sprites/sprite.h"
#include "render_fixtures.h"

using namespace eng;
using namespace render_test;

namespace {

// Checks how nodes and draw lists turn into pixels: placement, stacking, turning, mirroring,
// tinting, blending, texture edges, stretching and progress bars. Most tests put nodes under a
// Frame's root, draw it and probe chosen points with colourIs, where y counts upwards from the
// bottom. The others fill a DrawList by hand and give it to a software renderer, which reaches
// blend modes, missing textures and texture coordinates that a plain sprite would not produce. W
// and H serve as both the design size and the usual frame size, so expected numbers need no
// scaling. Table-driven tests build a fresh scene or list for each case, so nothing drawn earlier
// can show through.
constexpr int W = 64, H = 48;

// Holds the root for one small scene. The sprite that add() returns is already in the tree, so a
// test can still turn, scale or reorder it before calling draw(), which renders the tree as it
// stands at that moment.
struct Frame {
    RefPtr<Node> root{Node::create()};
    Sprite* add(Texture2D* tex, Vec2 pos, int z = 0, Vec2 anchor = {0.5f, 0.5f}) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setAnchorPoint(anchor);
        s->setPosition(pos);
        root->addChild(s, z);
        return s;
    }
    Image draw() { return renderNode(root.get(), W, H); }
};

::testing::AssertionResult colourIs(const Image& img, int x, int y, Color4B want, int tol = 2) {
    // Alpha is left out of the comparison, so a wanted colour's fourth value has no effect. The
    // tolerance applies to each channel separately and absorbs rounding in blending; neighbouring
    // test colours must differ by more than it to be told apart.
    Color4B got = at(img, x, y);
    auto near = [tol](int a, int b) { return std::abs(a - b) <= tol; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << "," << y << ") got (" << int(got.r) << ","
                                         << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
                                         << "," << int(want.g) << "," << int(want.b) << ")";
}

}  // namespace

TEST(ScenePixels, PlacementFollowsPositionAndAnchor) {
    struct Case { Vec2 anchor, pos; int minX, minY; };
    // A 10 x 6 picture: its bottom-left pixel lands at pos - anchor * size.
    const Case cases[] = {
        {{0.5f, 0.5f}, {32, 24}, 27, 21},
        {{0, 0}, {5, 7}, 5, 7},
        {{1, 1}, {40, 30}, 30, 24},
        {{0, 0.5f}, {20, 10}, 20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor (" << c.anchor.x << "," << c.anchor.y << ")");
        Frame f;
        f.add(solid(10, 6, kRed), c.pos, 0, c.anchor);
        Image img = f.draw();
        // Two opposite corners must be red and the pixels just beyond each of the four sides
        // black. Together they catch a shift of one pixel as well as a wrong size.
        EXPECT_TRUE(colourIs(img, c.minX, c.minY, kRed));
        EXPECT_TRUE(colourIs(img, c.minX + 9, c.minY + 5, kRed));
        EXPECT_TRUE(colourIs(img, c.minX - 1, c.minY, kBlack));
        EXPECT_TRUE(colourIs(img, c.minX + 10, c.minY, kBlack));
        EXPECT_TRUE(colourIs(img, c.minX, c.minY - 1, kBlack));
        EXPECT_TRUE(colourIs(img, c.minX, c.minY + 6, kBlack));
    }
}

TEST(ScenePixels, PictureIsUprightAndUnsqueezed) {
    // Top row white, the rest blue; one distinct red level per column.
    Frame f;
    // Reds step by 30 from one column to the next, far above the tolerance of 2, so a picture
    // mirrored or shifted by a single column fails. The generator's y counts down from the top
    // row, unlike the positions probed below.
    f.add(texture(8, 4, [](int x, int y) { return y == 0 ? kWhite : Color4B{uint8_t(x * 30), 0, 255, 255}; }),
          {10, 10}, 0, {0, 0});
    Image img = f.draw();
    EXPECT_TRUE(colourIs(img, 12, 13, kWhite));  // the picture's first row is on top
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(colourIs(img, 10 + x, 10, {uint8_t(x * 30), 0, 255, 255}));
}

TEST(ScenePixels, ZOrderThenOrderOfArrival) {
    struct Case { const char* name; int zRed, zGreen; bool redFirst; bool touchRedAfter; Color4B top; };
    // The last case sets the z order red already has. That alone must move it behind green in
    // order of arrival, and so on top of it when drawn.
    const Case cases[] = {
        {"higher z on top", 1, 0, true, false, kRed},
        {"lower z below though later", 0, -1, true, false, kRed},
        {"equal z: later arrival on top", 0, 0, true, false, kGreen},
        {"equal z: earlier arrival below", 0, 0, false, false, kRed},
        {"a z-order change is a new arrival", 0, 0, true, true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        Sprite* red = nullptr;
        if (c.redFirst) {
            red = f.add(solid(10, 10, kRed), {30, 24}, c.zRed);
            f.add(solid(10, 10, kGreen), {34, 24}, c.zGreen);
        } else {
            f.add(solid(10, 10, kGreen), {34, 24}, c.zGreen);
            red = f.add(solid(10, 10, kRed), {30, 24}, c.zRed);
        }
        if (c.touchRedAfter) red->setLocalZOrder(red->getLocalZOrder());
        Image img = f.draw();
        // Red fills x 25 to 34 and green x 29 to 38, so 32 lies in both, 26 only in red and 38
        // only in green. The last two probes show that both squares were really drawn.
        EXPECT_TRUE(colourIs(img, 32, 24, c.top));  // the overlap
        EXPECT_TRUE(colourIs(img, 26, 24, kRed));
        EXPECT_TRUE(colourIs(img, 38, 24, kGreen));
    }
}

TEST(ScenePixels, ShutterSwingsOnItsYAngle) {
    // A 20 x 10 shutter hinged on its left edge at (32, 24).
    struct Case { float yAngle; std::vector<std::pair<int, int>> covered, clear; };
    // At -45 the width shrinks to 20 * cos 45, about 14, and each column rises by its distance
    // from the hinge. The centre of column 45 is 13.5 from the hinge, so it spans about y 32.5 to
    // 42.5: 33 and 37 are covered, 24 is clear.
    const Case cases[] = {
        {0, {{33, 24}, {51, 20}, {51, 28}}, {{30, 24}, {53, 24}}},
        // Mirrored on the far side of the hinge, vertical edges upright.
        {-180, {{31, 24}, {13, 20}, {13, 28}}, {{34, 24}, {10, 24}, {13, 18}, {13, 30}}},
        // Half-way open: the width rises to the right, the height stays upright.
        {-45, {{33, 24}, {45, 37}, {45, 33}}, {{45, 24}, {50, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Y angle " << c.yAngle);
        Frame f;
        Sprite* s = f.add(solid(20, 10, kRed), {32, 24}, 0, {0, 0.5f});
        s->setRotationSkewY(c.yAngle);
        Image img = f.draw();
        for (auto [x, y] : c.covered) EXPECT_TRUE(colourIs(img, x, y, kRed));
        for (auto [x, y] : c.clear) EXPECT_TRUE(colourIs(img, x, y, kBlack));
    }
}

TEST(ScenePixels, NegativeScaleMirrors) {
    // Left half red, right half blue; top half of a second picture green.
    Texture2D* sides = texture(10, 4, [](int x, int) { return x < 5 ? kRed : kBlue; });
    // The generator's rows run from the top down, so y < 5 is the upper half: unflipped, green
    // would be on top.
    Texture2D* tops = texture(4, 10, [](int, int y) { return y < 5 ? kGreen : kBlue; });
    struct Case { Texture2D* tex; float sx, sy; Vec2 a, b; Color4B atA, atB; };
    // Points a and b sit in opposite halves of the drawn picture, so a mirrored picture swaps
    // their colours. The last case also doubles the width, to x 22 to 41, so its points lie
    // further out, where an unscaled picture would leave black.
    const Case cases[] = {
        {sides, 1, 1, {28, 24}, {35, 24}, kRed, kBlue},
        {sides, -1, 1, {28, 24}, {35, 24}, kBlue, kRed},
        {tops, 1, -1, {32, 27}, {32, 20}, kBlue, kGreen},
        {sides, -2, 1, {24, 24}, {39, 24}, kBlue, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale (" << c.sx << "," << c.sy << ")");
        Frame f;
        f.add(c.tex, {32, 24})->setScale(c.sx, c.sy);
        Image img = f.draw();
        EXPECT_TRUE(colourIs(img, int(c.a.x), int(c.a.y), c.atA));
        EXPECT_TRUE(colourIs(img, int(c.b.x), int(c.b.y), c.atB));
    }
}

TEST(ScenePixels, OpacityAndColourMultiply) {
    struct Case { const char* name; uint8_t parentOpacity, opacity; Color3B tint; Color4B want; };
    // Opacities multiply down the tree: 128 under 128 gives 255 * (128 / 255) * (128 / 255), about
    // 64. The background is black, so the faded white reads directly as that grey.
    const Case cases[] = {
        {"opaque", 255, 255, {255, 255, 255}, kWhite},
        {"half opacity over black", 255, 128, {255, 255, 255}, {128, 128, 128, 255}},
        {"opacity cascades from the parent", 128, 128, {255, 255, 255}, {64, 64, 64, 255}},
        {"colour tints the picture", 255, 255, {255, 0, 128}, {255, 0, 128, 255}},
        {"invisible at zero", 255, 0, {255, 255, 255}, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        Node* parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        f.root->addChild(parent);
        Sprite* s = Sprite::createWithTexture(solid(10, 10, kWhite));
        s->setPosition(32, 24);
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        parent->addChild(s);
        EXPECT_TRUE(colourIs(f.draw(), 32, 24, c.want, 3));
    }
}

TEST(ScenePixels, BlendModesOverBlue) {
    // A half-transparent red square by hand over an opaque blue one.
    struct Case { BlendMode mode; Color4B want; };
    // An alpha of 128 is about 0.502. Normal gives red 255 * 0.502 = 128 and leaves blue 255 *
    // 0.498 = 127; Additive adds the same red but keeps all the blue. Multiply has no red below to
    // keep, and its blue falls to 127 because the source has none.
    const Case cases[] = {
        {BlendMode::Normal, {128, 0, 127, 255}},
        {BlendMode::Additive, {128, 0, 255, 255}},
        {BlendMode::Multiply, {0, 0, 127, 255}},
        {BlendMode::Erase, {0, 0, 255, 255}},  // erasing only acts on render textures
    };
    Texture2D* white = solid(2, 2, kWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        DrawList list;
        auto quad = [&](BlendMode m, Color4B col) {
            // Corners go bottom left, bottom right, top left, top right, with v at 1 along the
            // bottom because texture rows start at the top. The texture is white, so the vertex
            // colour alone decides what is blended.
            DrawVertex q[4] = {{8, 8, 0, 1, col}, {24, 8, 1, 1, col}, {8, 24, 0, 0, col}, {24, 24, 1, 0, col}};
            list.addQuad(white, m, q);
        };
        quad(BlendMode::Normal, kBlue);
        quad(c.mode, {255, 0, 0, 128});
        auto r = SdlRenderer::createSoftware(W, H);
        r->setDesignSize(Size(W, H));
        r->render(list);
        Image img;
        ASSERT_TRUE(r->readPixels(img));
        keepShot(img);
        EXPECT_TRUE(colourIs(img, 16, 16, c.want, 3));
    }
}

TEST(ScenePixels, UntexturedTrianglesAreColourFills) {
    DrawList list;
    // The slanted side runs from (W, 0) to (0, H), so (5, 5) is inside and the opposite corner
    // must stay black. With no texture, the fill comes from the vertex colours.
    DrawVertex tri[3] = {{0, 0, 0, 0, kGreen}, {W, 0, 0, 0, kGreen}, {0, H, 0, 0, kGreen}};
    const uint16_t idx[3] = {0, 1, 2};
    list.addTriangles(nullptr, BlendMode::Normal, tri, 3, idx, 3);
    auto r = SdlRenderer::createSoftware(W, H);
    r->setDesignSize(Size(W, H));
    r->render(list);
    Image img;
    ASSERT_TRUE(r->readPixels(img));
    keepShot(img);
    EXPECT_TRUE(colourIs(img, 5, 5, kGreen));
    EXPECT_TRUE(colourIs(img, W - 3, H - 3, kBlack));
}

TEST(ScenePixels, BrokenTextureCoordinatesSampleTheEdgeTexels) {
    // Left column red, right column blue. Coordinates that are not numbers, or far past the
    // picture, read the nearest edge; drawn upright (the rectangle path) and turned (the
    // triangle path).
    Texture2D* sides = texture(2, 2, [](int x, int) { return x == 0 ? kRed : kBlue; });
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* name; float u; Color4B want; };
    // Plus infinity is expected at the left column, as not-a-number is; only the huge finite value
    // reaches the right one. Both u and v get the broken value, but the two rows are alike, so
    // only u can change the colour.
    const Case cases[] = {
        {"not a number", nan, kRed}, {"minus infinity", -inf, kRed}, {"far left", -1e30f, kRed},
        {"plus infinity", inf, kRed}, {"far right", 1e30f, kBlue},
    };
    for (const Case& c : cases) {
        for (bool turned : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (turned ? ", turned" : ", upright"));
            DrawList list;
            // The turned shape lifts its right side by 2, from 14 to 16 below and 32 to 34 above,
            // so its edges no longer follow the axes. The probe at (24, 24) is well inside both
            // shapes.
            const float lo = turned ? 14 : 16, hi = turned ? 34 : 32;
            DrawVertex q[4] = {{16, lo, c.u, c.u, kWhite}, {32, 16, c.u, c.u, kWhite},
                               {16, 32, c.u, c.u, kWhite}, {32, hi, c.u, c.u, kWhite}};
            list.addQuad(sides, BlendMode::Normal, q);
            auto r = SdlRenderer::createSoftware(W, H);
            r->setDesignSize(Size(W, H));
            r->render(list);
            Image img;
            ASSERT_TRUE(r->readPixels(img));
            EXPECT_TRUE(colourIs(img, 24, 24, c.want));
        }
    }
}

TEST(ScenePixels, DesignIsStretchedExactlyOntoTheFrame) {
    // The same design square on frames of other shapes covers the same fraction of them.
    Frame f;
    f.add(solid(16, 12, kRed), {0, 0}, 0, {0, 0});  // the design's bottom-left quarter
    DrawList list;
    // The list is in design units and does not depend on the frame, so one visit serves all three
    // sizes; only the renderer's scaling differs.
    f.root->visit(list, AffineTransform::identity(), 1.0f);
    for (auto [fw, fh] : {std::pair{128, 96}, {200, 60}, {33, 77}}) {
        SCOPED_TRACE(testing::Message() << fw << "x" << fh);
        auto r = SdlRenderer::createSoftware(fw, fh);
        r->setDesignSize(Size(W, H));
        r->render(list);
        Image img;
        ASSERT_TRUE(r->readPixels(img));
        keepShot(img);
        auto red = [&](int x, int y) { return img.at(x, y)[0] > 200; };
        // Frame pixel (px, py), y down, is design (px * W / fw, (fh - py) * H / fh).
        EXPECT_TRUE(red(0, fh - 1));
        // The probes allow for quarters that are not whole pixels. On 33 x 77 the square is 8.25
        // by 19.25 pixels: column 7 and row 58 are fully inside, while column 9 and row 56 are
        // fully outside. Rows count down here, so the design's bottom is row fh - 1.
        EXPECT_TRUE(red(fw / 4 - 1, fh - fh / 4));
        EXPECT_FALSE(red(fw / 4 + 1, fh - 1));
        EXPECT_FALSE(red(0, fh - fh / 4 - 2));
    }
}

TEST(ScenePixels, ProgressBarShrinksTowardsItsMidpoint) {
    // A 40 x 20 bar at (10, 10), bottom-left anchored; each column has its own red level so
    // a squeezed or shifted picture would show.
    auto level = [](int column) { return static_cast<uint8_t>(10 + column * 6); };
    Texture2D* pic = texture(40, 20, [&](int x, int) { return Color4B{level(x), 255, 255, 255}; });
    struct Case { float percent; Vec2 mid, rate; int minX, maxX, minY, maxY; };  // covered pixels, inclusive
    // At 75 % with both rates 1 the bar is 30 x 15. The 10 columns lost are shared by the
    // midpoint, 0.5 * 10 = 5 on each side, so it starts at x 15, while a midpoint y of 0 keeps the
    // bottom at 10. A rate of 0 leaves that direction at full size. The empty case has its maximum
    // below its minimum, so no pixel counts as covered.
    const Case cases[] = {
        {100, {0.5f, 0}, {1, 1}, 10, 49, 10, 29},
        {75, {0.5f, 0}, {1, 1}, 15, 44, 10, 24},  // 30 x 15 on the bottom centre
        {40, {0.5f, 0}, {1, 1}, 22, 37, 10, 17},  // 16 x 8
        {0, {0.5f, 0}, {1, 1}, 0, -1, 0, -1},     // nothing
        {40, {0, 0}, {0, 1}, 10, 49, 10, 17},     // a thermometer: full width, 40 % of the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% midpoint (" << c.mid.x << "," << c.mid.y << ")");
        Frame f;
        ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(pic));
        bar->setType(ProgressTimer::Type::Bar);
        bar->setMidpoint(c.mid);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        bar->setAnchorPoint({0, 0});
        bar->setPosition(10, 10);
        f.root->addChild(bar);
        Image img = f.draw();
        // The scan goes two pixels beyond the full bar on every side, so spilling over the edge is
        // caught too.
        for (int y = 8; y < 32; ++y) {
            for (int x = 8; x < 52; ++x) {
                const bool covered = x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY;
                // The wanted red depends on the column's place in the full picture, not in the
                // visible part: the bar must crop the picture, not squeeze it. Levels run from 10
                // to 244 in steps of 6, which fits a byte and exceeds the tolerance.
                const Color4B want = covered ? Color4B{level(x - 10), 255, 255, 255} : kBlack;
                ASSERT_TRUE(colourIs(img, x, y, want));
            }
        }
    }
}

/*
 * Checks that atlas text parses into pages and regions, and that image coordinates map to the
 * right page coordinates. Two tests read a fixture with two pages and six regions; the others
 * parse short inline texts. Damaged regions are dropped with a logged message while the atlas
 * still loads, but text that yields no page gives a null atlas.
 */
#include <gtest/gtest.h>

#include "skeleton/atlas.h"
#include "test_support.h"

using skel::Atlas;

TEST(Atlas, ReadsPagesRegionsAndTheirKeys) {
    auto atlas = Atlas::parse(skeltest::fixture("fixture.atlas"));
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(atlas->pages[0].name, "fixture.png");
    EXPECT_EQ(atlas->pages[0].width, 64);
    EXPECT_EQ(atlas->pages[0].minFilter, skel::AtlasFilter::Linear);
    EXPECT_EQ(atlas->pages[0].wrapU, skel::AtlasWrap::ClampToEdge);
    EXPECT_EQ(atlas->pages[1].magFilter, skel::AtlasFilter::Nearest);
    EXPECT_EQ(atlas->pages[1].wrapU, skel::AtlasWrap::Repeat);
    EXPECT_EQ(atlas->pages[1].wrapV, skel::AtlasWrap::Repeat);
    ASSERT_EQ(atlas->regions.size(), 6u);

    const auto* head = atlas->findRegion("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->degrees, 90);
    EXPECT_EQ(head->x, 32);
    // Width and height stay those of the upright image, 8x16, although the turned region covers
    // 16x8 on the page.
    EXPECT_EQ(head->width, 8);
    EXPECT_EQ(head->height, 16);
    const auto* tail = atlas->findRegion("tail");
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->originalWidth, 16);
    EXPECT_EQ(tail->offsetX, 4);
    EXPECT_EQ(tail->offsetY, 2);
    const auto* second = atlas->findRegion("skin2/head");
    ASSERT_TRUE(second);
    // The page is an index into the atlas's pages, counted from 0.
    EXPECT_EQ(second->page, 1);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

// Where the corners of an image land on its page: unrotated, and turned counter-clockwise
// (a rotated region's top-left corner lies at the bottom-left of its page rectangle).
TEST(Atlas, MapsImageCornersToThePage) {
    auto atlas = Atlas::parse(skeltest::fixture("fixture.atlas"));
    ASSERT_TRUE(atlas);
    struct Case { const char* region; float s, t, u, v; } cases[] = {
        {"body", 0, 0, 0.0f, 0.0f},          {"body", 1, 1, 16 / 64.0f, 32 / 64.0f},
        {"head", 0, 0, 32 / 64.0f, 8 / 64.0f},   // top-left -> bottom-left of the 16x8 rectangle
        {"head", 1, 0, 32 / 64.0f, 0.0f},        // top-right -> top-left
        {"head", 1, 1, 48 / 64.0f, 0.0f},        // bottom-right -> top-right
        {"head", 0, 1, 48 / 64.0f, 8 / 64.0f},   // bottom-left -> bottom-right
    };
    for (auto& c : cases) {
        float u, v;
        // s and t run from 0 to 1 over the packed image, starting at its top-left corner; u and v
        // are fractions of the page, so pixel 48 of 64 gives 0.75.
        atlas->packedToPage(*atlas->findRegion(c.region), c.s, c.t, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.region << " " << c.s << "," << c.t;
        EXPECT_FLOAT_EQ(v, c.v) << c.region << " " << c.s << "," << c.t;
    }
    // Stripped whitespace: the packed 8x8 sits 4 px from the left, 2 px from the bottom of 16x16.
    float u, v;
    // The offset counts from the bottom, so 16 - 2 - 8 = 6 blank rows lie above the packed part,
    // and this pixel is its top-left corner.
    atlas->originalToPage(*atlas->findRegion("tail"), 0.25f, 0.375f, u, v);  // original pixel (4, 6)
    EXPECT_FLOAT_EQ(u, 0.0f);
    EXPECT_FLOAT_EQ(v, 40 / 64.0f);
}

TEST(Atlas, ReadsTheNewerSpellings) {
    auto atlas = Atlas::parse("page.png\nsize:128,128\nfilter:Linear,Linear\npma:true\na\nbounds:2,4,10,20\n"
                              "offsets:1,2,12,24\nrotate:90\n");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->pages[0].premultipliedAlpha);
    const auto* a = atlas->findRegion("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->x, 2);
    EXPECT_EQ(a->height, 20);
    EXPECT_EQ(a->originalWidth, 12);
    EXPECT_EQ(a->offsetY, 2);
    EXPECT_EQ(a->degrees, 90);
}

// The first two texts each hold one damaged region and one good one. In the third, 60 + 8 = 68
// runs past the 64-pixel page.
TEST(Atlas, DropsBadRegionsAndKeepsTheRest) {
    struct Case { const char* text; size_t regions; } cases[] = {
        {"p.png\nsize: 64,64\nbad\n  xy: -3, 0\n  size: 4, 4\ngood\n  xy: 0, 0\n  size: 4, 4\n", 1},
        {"p.png\nsize: 64,64\nbad\n  xy: 0, 0\n  size: 4, x\ngood\n  xy: 0, 0\n  size: 4, 4\n", 1},
        {"p.png\nsize: 64,64\nbig\n  xy: 60, 60\n  size: 8, 8\n", 0},
        {"p.png\nsize: 64,64\nhuge\n  xy: 0, 0\n  size: 99999999999, 4\n", 0},
        {"p.png\nsize: 64,64\nturned\n  rotate: 45\n  xy: 0, 0\n  size: 4, 4\n", 0},
    };
    for (auto& c : cases) {
        // A new capture for each text, so a message logged for an earlier one cannot satisfy the
        // check below.
        skeltest::LogCapture log;
        auto atlas = Atlas::parse(c.text);
        ASSERT_TRUE(atlas) << c.text;
        EXPECT_EQ(atlas->regions.size(), c.regions) << c.text;
        EXPECT_TRUE(log.contains("bad numbers")) << c.text;
    }
}

TEST(Atlas, TextWithoutPagesIsAnError) {
    std::string error;
    EXPECT_EQ(Atlas::parse("", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Atlas::parse("\n\n  size: 3,3\n", &error), nullptr);
}

// Render textures: drawing nodes into the canvas, the erasing stamp, and saving as PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/render/canvas.h"
#include "engine/render/render_texture.h"
#include "engine/services/file_utils.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/sprite.h"
#include "render_fixtures.h"

using namespace eng;
using namespace render_test;

namespace {

const uint8_t* canvasPixel(RenderTexture* rt, int x, int yUp) {
    const Texture2D* t = rt->getTexture();
    return &t->getPixels()[(static_cast<size_t>(t->getPixelsHigh() - 1 - yUp) * t->getPixelsWide() + x) * 4];
}

Sprite* stamp(Texture2D* tex, Vec2 pos, BlendMode mode, float rotation = 0) {
    Sprite* s = Sprite::createWithTexture(tex);
    s->setPosition(pos);
    s->setBlendMode(mode);
    s->setRotation(rotation);
    return s;
}

class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("wardlebee-rt-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace

// A canvas is at least one pixel and at most the largest picture on each side.
TEST(RenderTexture, ACanvasSizeIsKeptWithinOneAndTheLargestPicture) {
    struct Case {
        int w, h, wantW, wantH;
    } cases[] = {{5, 3, 5, 3}, {0, 3, 1, 3}, {5, -2, 5, 1}, {1, 1, 1, 1}, {kMaxTextureSide + 1, 2, kMaxTextureSide, 2}};
    for (const Case& c : cases) {
        RenderTexture* rt = RenderTexture::create(c.w, c.h);
        ASSERT_NE(rt, nullptr) << c.w << " x " << c.h;
        EXPECT_EQ(rt->getTexture()->getPixelsWide(), c.wantW) << c.w << " x " << c.h;
        EXPECT_EQ(rt->getTexture()->getPixelsHigh(), c.wantH) << c.w << " x " << c.h;
        EXPECT_EQ(rt->getContentSize().width, static_cast<float>(c.wantW));
    }
    AutoreleasePool::drain();
}

TEST(RenderTexture, ErasingStampMultipliesAlphaByOneMinusItsAlpha) {
    struct Case { const char* name; uint8_t stampAlpha; int stamps; uint8_t wantAlpha; };
    const Case cases[] = {
        {"opaque stamp clears", 255, 1, 0},
        {"half stamp halves", 128, 1, 127},
        {"two half stamps quarter", 128, 2, 63},
        {"clear stamp keeps", 0, 1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* rt = RenderTexture::create(32, 32);
        rt->clear(1, 0, 0, 1);
        RefPtr<Sprite> eraser = stamp(solid(8, 8, {255, 255, 255, c.stampAlpha}), {16, 16}, BlendMode::Erase);
        rt->begin();
        for (int i = 0; i < c.stamps; ++i) rt->drawNode(eraser.get());
        rt->end();
        EXPECT_NEAR(canvasPixel(rt, 16, 16)[3], c.wantAlpha, 1);
        EXPECT_EQ(canvasPixel(rt, 16, 16)[0], 255) << "erasing leaves the colour";
        EXPECT_EQ(canvasPixel(rt, 2, 2)[3], 255) << "outside the stamp nothing changes";
    }
}

TEST(RenderTexture, RotatedEraserWipesItsOwnShape) {
    // The mop's eraser is turned -30 degrees: a long thin stamp must wipe along its slant.
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->clear(0, 0, 1, 1);
    RefPtr<Sprite> eraser = stamp(solid(40, 4, kWhite), {32, 32}, BlendMode::Erase, -30);
    rt->begin();
    rt->drawNode(eraser.get());
    rt->end();
    // -30 degrees clockwise is 30 counter-clockwise: the right end rises.
    EXPECT_EQ(canvasPixel(rt, 32, 32)[3], 0);
    EXPECT_EQ(canvasPixel(rt, 32 + 15, 32 + 8)[3], 0);
    EXPECT_EQ(canvasPixel(rt, 32 - 15, 32 - 8)[3], 0);
    EXPECT_EQ(canvasPixel(rt, 32 + 15, 32 - 8)[3], 255);
}

TEST(RenderTexture, SoftPicturesKeepTheirColourOnAClearCanvas) {
    // Straight alpha: a half-transparent puddle on a transparent canvas keeps its colour, so
    // the canvas shows no dark fringe when drawn over the floor.
    RenderTexture* rt = RenderTexture::create(16, 16);
    RefPtr<Sprite> puddle = stamp(solid(8, 8, {200, 100, 50, 128}), {8, 8}, BlendMode::Normal);
    rt->begin();
    rt->drawNode(puddle.get());
    rt->end();
    const uint8_t* p = canvasPixel(rt, 8, 8);
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[2], 50);
    EXPECT_EQ(p[3], 128);
}

TEST(RenderTexture, NodesDrawWithTheirOwnTransformOnly) {
    // The eraser's parent is scrolled away on screen, yet it lands where its position says.
    RefPtr<Node> scrolled = Node::create();
    scrolled->setPosition(0, -500);
    Sprite* s = stamp(solid(4, 4, kGreen), {10, 20}, BlendMode::Normal);
    scrolled->addChild(s);
    RenderTexture* rt = RenderTexture::create(32, 32);
    rt->begin();
    rt->drawNode(s);
    rt->end();
    EXPECT_EQ(canvasPixel(rt, 10, 20)[1], 255);
    EXPECT_EQ(canvasPixel(rt, 10, 20)[3], 255);
}

TEST(RenderTexture, ShowsItsCanvasInAFrameWithTheErasedHoles) {
    // Water (red) over floor (blue): where the eraser went the floor shows.
    RefPtr<Node> root = Node::create();
    root->addChild(Sprite::createWithTexture(solid(64, 48, kBlue)));
    root->getChildren()[0]->setAnchorPoint({0, 0});
    RenderTexture* water = RenderTexture::create(64, 48);
    water->setPosition(32, 24);
    water->clear(1, 0, 0, 1);
    RefPtr<Sprite> eraser = stamp(solid(10, 10, kWhite), {20, 20}, BlendMode::Erase);
    water->begin();
    water->drawNode(eraser.get());
    water->end();
    root->addChild(water);
    Image img = renderNode(root.get(), 64, 48);
    EXPECT_EQ(at(img, 20, 20).b, 255);
    EXPECT_EQ(at(img, 20, 20).r, 0);
    EXPECT_EQ(at(img, 50, 40).r, 255);
    EXPECT_EQ(at(img, 50, 40).b, 0);
}

TEST(RenderTexture, CanvasMatchesTheFrameRendererForTheSameLayer) {
    // The share button captures the activity layer through the canvas; it must look like the
    // screen does.
    RefPtr<Node> layer = Node::create();
    Sprite* bg = Sprite::createWithTexture(texture(64, 48, [](int x, int y) {
        return Color4B{uint8_t(x * 4), uint8_t(y * 5), 90, 255};
    }));
    bg->setAnchorPoint({0, 0});
    layer->addChild(bg);
    Sprite* half = stamp(solid(12, 12, {255, 255, 0, 160}), {40, 30}, BlendMode::Normal);
    layer->addChild(half);
    Image frame = renderNode(layer.get(), 64, 48);
    RenderTexture* rt = RenderTexture::create(64, 48);
    rt->begin();
    rt->drawNode(layer.get());
    rt->end();
    int worst = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* c = canvasPixel(rt, x, y);
            Color4B f = at(frame, x, y);
            worst = std::max({worst, std::abs(c[0] - f.r), std::abs(c[1] - f.g), std::abs(c[2] - f.b)});
        }
    }
    EXPECT_LE(worst, 3);
}

TEST(RenderTexture, SavesUprightColourWithoutAlpha) {
    TempDir dir;
    FileUtils::getInstance()->setWritablePath(dir.str());
    std::vector<std::string> trace;
    trace::setWriter([&](const std::string& line) { trace.push_back(line); });

    RenderTexture* rt = RenderTexture::create(8, 6);
    rt->clear(0, 0, 1, 0.5f);  // half-transparent blue, saved as plain blue
    RefPtr<Sprite> top = stamp(solid(8, 1, kRed), {4, 5.5f}, BlendMode::Normal);
    rt->begin();
    rt->drawNode(top.get());
    rt->end();
    ASSERT_TRUE(rt->saveToFile("Image_Save.png"));
    trace::setWriter({});

    std::ifstream in(dir.str() + "/Image_Save.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), w, h, rgba));
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 6);
    auto px = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(px(3, 0)[0], 255) << "the top row of the canvas is the top row of the file";
    EXPECT_EQ(px(3, 5)[2], 255);
    EXPECT_EQ(px(3, 5)[3], 255) << "no alpha in the file";
    int written = 0;
    for (const std::string& l : trace) {
        if (l.find("\"file_written\"") != std::string::npos) {
            ++written;
            EXPECT_NE(l.find("\"Image_Save.png\""), std::string::npos) << l;
        }
    }
    EXPECT_EQ(written, 1);
}

TEST(RenderTexture, FailedSaveLogsAndLeavesTheCanvas) {
    TempDir dir;
    // The writable "folder" is a plain file: nothing can be written inside it.
    const std::string blocker = dir.str() + "/not-a-folder";
    std::ofstream(blocker) << "x";
    FileUtils::getInstance()->setWritablePath(blocker);
    std::vector<std::string> lines;
    setLogSink([&](LogKind, const std::string& l) { lines.push_back(l); });
    RenderTexture* rt = RenderTexture::create(4, 4);
    rt->clear(0, 1, 0, 1);
    EXPECT_FALSE(rt->saveToFile("Image_Save.png"));
    setLogSink({});
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(canvasPixel(rt, 1, 1)[1], 255);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Saved behind the frame (the window's way): the canvas as it stood when asked, the same
// bytes as a save in place, traced when handed back, and `done` once, after the line.
TEST(RenderTexture, SavesBehindTheFrameTheSameFileAsInPlace) {
    TempDir dir;
    FileUtils::getInstance()->setWritablePath(dir.str());
    RenderTexture* rt = RenderTexture::create(64, 48);
    rt->clear(0.2f, 0.5f, 0.9f, 1);
    RefPtr<Sprite> top = stamp(solid(20, 10, kRed), {30, 20}, BlendMode::Normal);
    rt->begin();
    rt->drawNode(top.get());
    rt->end();
    ASSERT_TRUE(rt->saveToFile("in place.png"));

    std::vector<std::string> trace, lines;
    trace::setWriter([&](const std::string& line) { trace.push_back(line); });
    setLogSink([&](LogKind, const std::string& l) { lines.push_back(l); });
    auto* behind = WriteBehind::getInstance();
    behind->setEnabled(true);
    std::vector<bool> done;
    rt->saveToFile("Image_Save.png", [&](bool ok) {
        done.push_back(ok);
        EXPECT_FALSE(trace.empty());
    });
    rt->clear(0, 0, 0, 1);  // changed at once after asking: the file keeps the earlier canvas
    behind->finishAll();
    // A name that leaves the data folder fails and says so.
    rt->saveToFile("../Image_Save.png", [&](bool ok) { done.push_back(ok); });
    behind->finishAll();
    behind->setEnabled(false);
    trace::setWriter({});
    setLogSink({});

    EXPECT_EQ(done, (std::vector<bool>{true, false}));
    EXPECT_EQ(readBytes(dir.str() + "/Image_Save.png"), readBytes(dir.str() + "/in place.png"));
    // As a save in place reports it: the file folder's line, then the canvas's.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         R"({"t":0.000,"ev":"file_written","path":"Image_Save.png"})",
                         R"({"t":0.000,"ev":"log","text":"not writing \"../Image_Save.png\": names must stay inside the data folder"})",
                         R"({"t":0.000,"ev":"log","text":"RenderTexture: cannot write \"../Image_Save.png\" to the writable folder"})"}));
    EXPECT_EQ(lines.size(), 2u);
}

namespace {

// A quad in two colours (light times the picture, dark where it is dark), as a skeleton's
// slot with a dark colour draws.
class TwoColourQuad : public Node {
public:
    TwoColourQuad(Texture2D* tex, Vec2 at, Color4B light, Color4B dark) : tex_(tex), at_(at), light_(light), dark_(dark) {}
    void draw(DrawList& list, const AffineTransform& world, float) override {
        static const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        const float w = static_cast<float>(tex_->getPixelsWide()), h = static_cast<float>(tex_->getPixelsHigh());
        DrawVertex v[4];
        const float corners[4][4] = {{0, 0, 0, 1}, {w, 0, 1, 1}, {0, h, 0, 0}, {w, h, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = world.apply(Vec2(at_.x + corners[i][0], at_.y + corners[i][1]));
            v[i] = {p.x, p.y, corners[i][2], corners[i][3], light_};
        }
        const Color4B darks[4] = {dark_, dark_, dark_, dark_};
        list.addTwoColorTriangles(tex_.get(), BlendMode::Normal, v, darks, 4, idx, 6);
    }

private:
    RefPtr<Texture2D> tex_;
    Vec2 at_;
    Color4B light_, dark_;
};

}  // namespace

// What end() lands waits for the next read of the canvas, and is then drawn whole, in order:
// the pixels are those of drawing each pass at once, whatever the passes, clears and reads in
// between. Compared here with the rasteriser run pass by pass on a plain buffer.
TEST(RenderTexture, PassesDrawnWhenReadGiveWhatDrawingEachAtOnceGives) {
    constexpr int W = 48, H = 40;
    struct Step {
        enum Kind { Pass, Clear, Read, SelfPass, TwoColourPass } kind;
        Vec2 at{};
        BlendMode blend = BlendMode::Normal;
        Color4B colour{};
        float rotation = 0;
    };
    using K = Step::Kind;
    const std::vector<Step> steps = {
        {K::Pass, {10, 10}, BlendMode::Normal, {255, 0, 0, 255}},
        {K::Pass, {14, 12}, BlendMode::Normal, {0, 255, 0, 128}, 20},
        {K::Pass, {20, 20}, BlendMode::Erase, kWhite},
        {K::Read},
        {K::Pass, {30, 15}, BlendMode::Additive, {0, 0, 200, 200}, -30},
        {K::TwoColourPass, {4, 18}, BlendMode::Normal, {250, 200, 150, 255}},  // after passes without darks
        {K::Read},
        {K::SelfPass, {26, 22}},
        {K::Pass, {12, 30}, BlendMode::Erase, {255, 255, 255, 100}},
        {K::Clear, {}, BlendMode::Normal, {0, 0, 255, 255}},
        {K::Pass, {36, 30}, BlendMode::Erase, kWhite, 45},
        {K::Clear, {}, BlendMode::Normal, {0, 0, 0, 0}},
        {K::Pass, {24, 20}, BlendMode::Normal, {9, 99, 199, 255}},
        {K::Pass, {26, 21}, BlendMode::Multiply, {120, 120, 120, 255}},
    };
    RenderTexture* rt = RenderTexture::create(W, H);
    std::vector<uint8_t> expected(static_cast<size_t>(W) * H * 4, 0);
    auto drawBoth = [&](Node* node) {
        DrawList pass;
        node->visit(pass, AffineTransform::identity(), 1.0f);
        rasterizeDrawList(pass, expected.data(), W, H);
        rt->begin();
        rt->drawNode(node);
        rt->end();
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& s = steps[i];
        if (s.kind == K::Pass) {
            RefPtr<Sprite> sprite = stamp(solid(9, 7, s.colour), s.at, s.blend, s.rotation);
            drawBoth(sprite.get());
            EXPECT_TRUE(rt->getTexture()->hasPutOffDrawing()) << "drawn only when read";
        } else if (s.kind == K::TwoColourPass) {
            RefPtr<Node> quad(new TwoColourQuad(texture(8, 6, [](int x, int y) {
                return Color4B{uint8_t(x * 30), uint8_t(y * 40), 128, 255};
            }), s.at, s.colour, {10, 60, 200, 255}));
            quad->autorelease();
            drawBoth(quad.get());
        } else if (s.kind == K::SelfPass) {
            // The canvas drawn into itself, shifted: it reads the pixels as they stand.
            RefPtr<Sprite> self = Sprite::createWithTexture(rt->getTexture());
            self->setPosition(s.at);
            RefPtr<Texture2D> before(Texture2D::createWithPixels(W, H, expected));
            RefPtr<Sprite> reference = Sprite::createWithTexture(before.get());
            reference->setPosition(s.at);
            DrawList pass;
            reference->visit(pass, AffineTransform::identity(), 1.0f);
            rasterizeDrawList(pass, expected.data(), W, H);
            rt->begin();
            rt->drawNode(self.get());
            rt->end();
        } else if (s.kind == K::Clear) {
            rt->clear(s.colour.r / 255.0f, s.colour.g / 255.0f, s.colour.b / 255.0f, s.colour.a / 255.0f);
            for (size_t p = 0; p < expected.size(); p += 4)
                for (size_t k = 0; k < 4; ++k) expected[p + k] = (&s.colour.r)[k];
        }
        if (s.kind == K::Read || i + 1 == steps.size()) {
            ASSERT_EQ(rt->getTexture()->getPixels(), expected);
            EXPECT_FALSE(rt->getTexture()->hasPutOffDrawing());
        }
    }
}

// A canvas nothing reads costs nothing but what waits: no pixels until the first read, and
// the pictures a waiting pass draws are held until then, though their sprites are gone. Past
// its bound, what waits is drawn at once.
TEST(RenderTexture, ACanvasUnreadHoldsOnlyWhatWaits) {
    RefPtr<RenderTexture> canvas(RenderTexture::create(64, 64));  // kept past the drain
    RenderTexture* rt = canvas.get();
    EXPECT_EQ(rt->getTexture()->heldBytes(), 0u) << "a fresh canvas allocates nothing";
    RefPtr<Texture2D> picture(solid(8, 8, {200, 100, 50, 255}));
    {
        RefPtr<Sprite> s = stamp(picture.get(), {20, 20}, BlendMode::Normal);
        rt->begin();
        rt->drawNode(s.get());
        rt->end();
    }
    AutoreleasePool::drain();  // the sprite has gone: the waiting pass holds the picture
    EXPECT_EQ(picture->getReferenceCount(), 2);
    EXPECT_EQ(rt->getTexture()->heldBytes(), 0u);
    EXPECT_EQ(canvasPixel(rt, 20, 20)[0], 200);
    EXPECT_EQ(picture->getReferenceCount(), 1) << "let go of once drawn";
    EXPECT_EQ(canvasPixel(rt, 20, 20)[3], 255);
    EXPECT_EQ(canvasPixel(rt, 40, 40)[3], 0);

    // A long stroke unseen: each stamp waits until the bound, then all are drawn.
    RefPtr<Sprite> eraser = stamp(solid(4, 4, kWhite), {0, 0}, BlendMode::Erase);
    rt->clear(0, 1, 0, 1);
    size_t stamps = 0;
    bool drawnOnItsOwn = false;
    while (!drawnOnItsOwn && stamps < 2 * RenderTexture::kMaxQueuedVertices) {
        rt->begin();
        eraser->setPosition(static_cast<float>(stamps % 64), 32);
        rt->drawNode(eraser.get());
        rt->end();
        ++stamps;
        drawnOnItsOwn = !rt->getTexture()->hasPutOffDrawing();
    }
    EXPECT_TRUE(drawnOnItsOwn);
    EXPECT_EQ(stamps, RenderTexture::kMaxQueuedVertices / 4 + 1) << "four corners a stamp";
    EXPECT_EQ(canvasPixel(rt, 10, 32)[3], 0);
    EXPECT_EQ(canvasPixel(rt, 10, 5)[1], 255);
}

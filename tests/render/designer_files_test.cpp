// Two particle files written the way the designer tool exports them (every number a <real>,
// the position of the designer's preview, the tool's own extra keys such as configName and
// yCoordFlipped): a gravity fountain whose star picture travels inside the file as gzip and
// base64, and a radial swirl that names a picture beside it. They must load without a single
// complaint, take the picture they carry or name, and draw what an artist would expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/particles/particle_system.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "render_fixtures.h"

using namespace eng;
using namespace render_test;

namespace {

constexpr int W = 1024, H = 768;
const Vec2 kFountainAt{300, 120}, kSwirlAt{740, 420};

class DesignerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoot(WARDLEBEE_RENDER_FIXTURES);
        TextureCache::getInstance()->removeAllTextures();
        setLogSink([this](LogKind, const std::string& l) { logs_.push_back(l); });
        Random::seed(11);
    }
    void TearDown() override {
        setLogSink({});
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::drain();
    }
    // Loaded, placed where the screen wants it (the file's own position is the designer's
    // preview) and run for `seconds` of 60 Hz frames.
    ParticleSystem* loadAndRun(const char* file, Vec2 at, float seconds) {
        ParticleSystem* ps = ParticleSystem::create(file);
        ps->setPosition(at);
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) ps->update(1.0f / 60);
        return ps;
    }
    std::vector<std::string> logs_;
};

// Light in a box of the frame (design units, y up): the brightest channel sum found there.
int brightest(const Image& img, int x0, int y0, int x1, int y1) {
    int best = 0;
    for (int y = std::max(0, y0); y <= std::min(H - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(W - 1, x1); ++x) {
            const Color4B c = at(img, x, y);
            best = std::max(best, c.r + c.g + c.b);
        }
    }
    return best;
}

}  // namespace

TEST_F(DesignerFiles, ReadAsWrittenWithoutComplaint) {
    struct Case {
        const char* file;
        ParticleConfig::Emitter emitter;
        int maxParticles;
        BlendMode blend;
        int textureSide;  // the embedded star is 32 wide, the swirl's dot 16
    };
    const Case cases[] = {
        {"fountain.plist", ParticleConfig::Emitter::Gravity, 260, BlendMode::Additive, 32},
        {"swirl.plist", ParticleConfig::Emitter::Radial, 300, BlendMode::Normal, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        logs_.clear();
        ParticleSystem* ps = ParticleSystem::create(c.file);
        ASSERT_NE(ps, nullptr);
        const ParticleConfig& cfg = ps->getConfig();
        EXPECT_EQ(cfg.emitter, c.emitter);
        EXPECT_EQ(cfg.maxParticles, c.maxParticles);
        EXPECT_EQ(cfg.duration, -1);
        EXPECT_EQ(cfg.blend, c.blend);
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_NE(ps->getTexture(), defaultParticleTexture());
        EXPECT_EQ(ps->getTexture()->getPixelsWide(), c.textureSide);
        EXPECT_TRUE(logs_.empty()) << logs_.front();
    }
    // The star came out of the file: warm, not the white fallback dot.
    ParticleSystem* fountain = ParticleSystem::create("fountain.plist");
    const Texture2D* star = fountain->getTexture();
    const uint8_t* centre = &star->getPixels()[(16 * 32 + 16) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 200);
    EXPECT_EQ(centre[2], 90);
    EXPECT_EQ(centre[3], 255);
    const ParticleConfig& f = fountain->getConfig();
    EXPECT_FLOAT_EQ(f.gravity.y, -600);
    EXPECT_FLOAT_EQ(f.speed, 460);
    EXPECT_FLOAT_EQ(f.endSizeVar, 4) << "the lower-case spelling of the key";
    const ParticleConfig& s = ParticleSystem::create("swirl.plist")->getConfig();
    EXPECT_FLOAT_EQ(s.maxRadius, 180);
    EXPECT_FLOAT_EQ(s.minRadius, 40);
    EXPECT_FLOAT_EQ(s.rotatePerSecond, 120);
}

TEST_F(DesignerFiles, FountainRisesAndFallsBackAroundItsNozzle) {
    RefPtr<ParticleSystem> ps = loadAndRun("fountain.plist", kFountainAt, 2.0f);
    // Steady state: close to count over life, never past the cap.
    EXPECT_GT(ps->getParticleCount(), 150u);
    EXPECT_LE(ps->getParticleCount(), 260u);
    // Thrown up at 460 (+-50) against 600 of gravity: the top of the arc is about 180 above
    // the nozzle, the drops are back at its height after about 1.5 s and live up to 1.9 s,
    // and the spray stays a narrow column (angle 90 +- 14).
    float top = 0, widest = 0, lowest = 0;
    for (Vec2 p : ps->particlePositions()) {
        top = std::max(top, p.y);
        lowest = std::min(lowest, p.y);
        widest = std::max(widest, std::fabs(p.x));
    }
    EXPECT_GT(top, 150);
    EXPECT_LT(top, 260);
    EXPECT_LT(lowest, -100) << "the oldest drops have fallen past the nozzle";
    EXPECT_LT(widest, 260);

    Node* root = Node::create();
    root->addChild(ps.get());
    const Image img = renderNode(root, W, H);
    const int x = static_cast<int>(kFountainAt.x), y = static_cast<int>(kFountainAt.y);
    EXPECT_GT(brightest(img, x - 40, y + 60, x + 40, y + 140), 500) << "the column above the nozzle is lit";
    EXPECT_EQ(brightest(img, x - 40, y + 300, x + 40, y + 400), 0) << "nothing flies past the top of the arc";
    EXPECT_EQ(brightest(img, x + 300, y, x + 400, y + 300), 0) << "nor far to the side";
    // Additive warm stars: red stays ahead of blue wherever they are.
    const Color4B lit = at(img, x, y + 100);
    EXPECT_GE(lit.r, lit.b);
}

TEST_F(DesignerFiles, SwirlIsARingThatClosesInOnItsCentre) {
    RefPtr<ParticleSystem> ps = loadAndRun("swirl.plist", kSwirlAt, 2.5f);
    ASSERT_GT(ps->getParticleCount(), 200u);
    // Every particle runs from 180 (+-10) in to 40 over its life, never outside or inside.
    for (Vec2 p : ps->particlePositions()) {
        EXPECT_LE(p.length(), 191);
        EXPECT_GE(p.length(), 39);
    }
    Node* root = Node::create();
    root->addChild(ps.get());
    const Image img = renderNode(root, W, H);
    const int x = static_cast<int>(kSwirlAt.x), y = static_cast<int>(kSwirlAt.y);
    EXPECT_EQ(brightest(img, x - 15, y - 15, x + 15, y + 15), 0) << "the eye of the swirl stays dark";
    EXPECT_EQ(brightest(img, x - 20, y + 215, x + 20, y + 260), 0) << "nothing outside the ring";
    // Lit all the way round.
    for (int deg = 0; deg < 360; deg += 45) {
        const float r = degToRad(static_cast<float>(deg));
        const int px = x + static_cast<int>(110 * std::cos(r)), py = y + static_cast<int>(110 * std::sin(r));
        EXPECT_GT(brightest(img, px - 30, py - 30, px + 30, py + 30), 100) << deg << " degrees";
    }
}

// The two side by side for the eye (with WARDLEBEE_RENDER_SHOTS); the same seed draws the
// same frame twice.
TEST_F(DesignerFiles, BothTogetherDrawTheSameFrameForTheSameSeed) {
    auto frame = [&] {
        Random::seed(11);
        TextureCache::getInstance()->removeAllTextures();
        Node* root = Node::create();
        root->addChild(loadAndRun("fountain.plist", kFountainAt, 2.0f));
        root->addChild(loadAndRun("swirl.plist", kSwirlAt, 2.5f));
        return renderNode(root, W, H, {20, 30, 60, 255});
    };
    const Image a = frame(), b = frame();
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_TRUE(logs_.empty()) << logs_.front();
}

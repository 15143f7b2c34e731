// Particle systems: reading Particle-Designer-style files (good and bad) and the simulation.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/draw_list.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/sprites/texture.h"

using namespace eng;

namespace {

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. Missing bytes at the end
// count as zero and their letters become '=': the single byte 1 gives indexes 0 and 16, so "AQ==".
std::string base64(const std::vector<uint8_t>& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t n = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                     (i + 2 < in.size() ? in[i + 2] : 0);
        out += k[n >> 18 & 63];
        out += k[n >> 12 & 63];
        out += i + 1 < in.size() ? k[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? k[n & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream z{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own zlib
    // wrapper.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. A buffer of at least that size lets the single
    // Z_FINISH call below write everything, after which total_out is the true length.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Only the red and alpha bytes are set, so green and blue stay 0. The side length is what the
// tests go by: they tell an embedded picture from one on disk by its width.
std::vector<uint8_t> redPng(int side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 3] = 255;
    std::vector<uint8_t> png;
    encodePng(rgba.data(), side, side, true, png);
    return png;
}

// A property list as Particle Designer writes it: every value a <real>, <integer> or <string>.
using Entries = std::vector<std::pair<std::string, std::string>>;
// Chooses the tag from the characters of the value: "120" is an integer, "1.5" a real, and an
// empty value or one with any other character a string. So "nan" and "1e11" reach the loader as
// text. Values are not escaped, so they must not contain '<' or '&'.
std::string plist(const Entries& entries) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : entries) {
        x += "\t<key>" + k + "</key>\n";
        bool text = v.empty() || v.find_first_not_of("-0123456789.") != std::string::npos;
        bool integer = !text && v.find('.') == std::string::npos;
        x += text ? "\t<string>" + v + "</string>\n" : integer ? "\t<integer>" + v + "</integer>\n" : "\t<real>" + v + "</real>\n";
    }
    return x + "</dict>\n</plist>\n";
}

// The look of a typical burst file: a gravity emitter with its picture inside.
Entries burstFile() {
    // The base most tests start from. No spark.png is written by default, so the picture in use is
    // the embedded one, 4 pixels wide; a limit of 120 particles is what the tests expect when a
    // bad value elsewhere leaves the count alone.
    return {
        {"angle", "90"}, {"angleVariance", "360"}, {"blendFuncDestination", "1"}, {"blendFuncSource", "770"},
        {"duration", "0.1"}, {"emitterType", "0"}, {"finishColorAlpha", "0"}, {"finishColorBlue", "0.2"},
        {"finishColorGreen", "0.4"}, {"finishColorRed", "1"}, {"finishColorVarianceAlpha", "0"},
        {"finishParticleSize", "4"}, {"FinishParticleSizeVariance", "2"}, {"gravityx", "0"}, {"gravityy", "-300"},
        {"maxParticles", "120"}, {"maxRadius", "0"}, {"particleLifespan", "0.8"},
        {"particleLifespanVariance", "0.2"}, {"radialAccelVariance", "0"}, {"radialAcceleration", "0"},
        {"rotatePerSecond", "0"}, {"rotationEnd", "180"}, {"rotationStart", "0"}, {"sourcePositionVariancex", "5"},
        {"sourcePositionVariancey", "5"}, {"sourcePositionx", "160"}, {"sourcePositiony", "240"}, {"speed", "250"},
        {"speedVariance", "60"}, {"startColorAlpha", "1"}, {"startColorBlue", "0.5"}, {"startColorGreen", "0.8"},
        {"startColorRed", "1"}, {"startParticleSize", "24"}, {"startParticleSizeVariance", "8"},
        {"tangentialAccelVariance", "0"}, {"tangentialAcceleration", "0"}, {"textureFileName", "spark.png"},
        {"textureImageData", base64(gzip(redPng(4)))},
    };
}

// Works on its own copy, so calls can be nested to change several keys. The key must match in
// case: the first match is replaced, and a key that is not there is appended.
Entries with(Entries e, const std::string& key, const std::string& value) {
    for (auto& [k, v] : e) {
        if (k == key) {
            v = value;
            return e;
        }
    }
    e.emplace_back(key, value);
    return e;
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders. A leftover folder of the same name is removed first.
        root_ = std::filesystem::temp_directory_path() /
                ("wardlebee-particles-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "fx");
        FileUtils::getInstance()->setAssetRoot(root_.string());
        // The cache is shared by the whole process, so a picture loaded by an earlier test must
        // not answer for this one's files.
        TextureCache::getInstance()->removeAllTextures();
        setLogSink([this](LogKind, const std::string& l) { logs_.push_back(l); });
        Random::seed(7);
    }
    void TearDown() override {
        // The sink captures this fixture, so it goes first: nothing logged during the rest of the
        // clean-up, or later, may reach a destroyed logs_.
        setLogSink({});
        TextureCache::getInstance()->removeAllTextures();
        // Lets go of the systems the test created and did not keep in a RefPtr.
        AutoreleasePool::drain();
        std::filesystem::remove_all(root_);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed when the statement ends, so the file is complete before
        // anything reads it. The folder must exist already; SetUp makes the root and fx.
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    // Writes the file anew on each call, under the same name unless told otherwise. The system
    // returned belongs to the autorelease pool, so a caller that drains the pool must hold it in a
    // RefPtr first.
    ParticleSystem* load(const Entries& e, const std::string& name = "fx/burst.plist") {
        write(name, plist(e));
        return ParticleSystem::create(name);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logs_) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    static void run(ParticleSystem* ps, float seconds, float dt = 1.0f / 60) {
        // The small margin keeps rounding in t from adding a step on short runs: 0.1 s at 1/60 is
        // six updates, though the sum of six steps may fall just under 0.1.
        for (float t = 0; t < seconds - 1e-6f; t += dt) ps->update(dt);
    }

    std::filesystem::path root_;
    std::vector<std::string> logs_;
};

}  // namespace

TEST_F(Particles, ReadsATypicalDesignerFile) {
    ParticleSystem* ps = load(burstFile());
    ASSERT_NE(ps, nullptr);
    const ParticleConfig& c = ps->getConfig();
    EXPECT_EQ(c.maxParticles, 120);
    EXPECT_FLOAT_EQ(c.duration, 0.1f);
    EXPECT_FLOAT_EQ(c.life, 0.8f);
    EXPECT_FLOAT_EQ(c.gravity.y, -300);
    EXPECT_FLOAT_EQ(c.endSizeVar, 2) << "Particle Designer's capitalised key";
    EXPECT_FLOAT_EQ(c.startColor.g, 0.8f);
    EXPECT_EQ(c.blend, BlendMode::Additive);
    // The emitter starts at the file's sourcePositionx and sourcePositiony.
    EXPECT_EQ(ps->getPosition(), Vec2(160, 240));
    // spark.png is not in the assets, so the picture inside the file is used.
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(ps->getTexture()->getPixels()[0], 255);
    EXPECT_TRUE(logs_.empty()) << logs_.front();
}

// Every numeric key lands in its own field: one file with each set to a value of its own.
TEST_F(Particles, EveryKeyOfTheFileLandsInItsField) {
    struct Key {
        const char* key;
        // A plain function pointer is enough because the FIELD lambdas capture nothing. Unlike a
        // member pointer, it can reach into nested fields such as startColor.r.
        float (*field)(const ParticleConfig&);
    };
#define FIELD(expr) [](const ParticleConfig& c) { return c.expr; }
    const Key keys[] = {
        {"duration", FIELD(duration)}, {"emissionRate", FIELD(emissionRate)}, {"particleLifespan", FIELD(life)},
        {"particleLifespanVariance", FIELD(lifeVar)}, {"angle", FIELD(angle)}, {"angleVariance", FIELD(angleVar)},
        {"sourcePositionVariancex", FIELD(sourcePositionVar.x)}, {"sourcePositionVariancey", FIELD(sourcePositionVar.y)},
        {"startParticleSize", FIELD(startSize)}, {"startParticleSizeVariance", FIELD(startSizeVar)},
        {"finishParticleSize", FIELD(endSize)}, {"finishParticleSizeVariance", FIELD(endSizeVar)},
        {"rotationStart", FIELD(startSpin)}, {"rotationStartVariance", FIELD(startSpinVar)},
        {"rotationEnd", FIELD(endSpin)}, {"rotationEndVariance", FIELD(endSpinVar)},
        {"startColorRed", FIELD(startColor.r)}, {"startColorGreen", FIELD(startColor.g)},
        {"startColorBlue", FIELD(startColor.b)}, {"startColorAlpha", FIELD(startColor.a)},
        {"startColorVarianceRed", FIELD(startColorVar.r)}, {"startColorVarianceGreen", FIELD(startColorVar.g)},
        {"startColorVarianceBlue", FIELD(startColorVar.b)}, {"startColorVarianceAlpha", FIELD(startColorVar.a)},
        {"finishColorRed", FIELD(endColor.r)}, {"finishColorGreen", FIELD(endColor.g)},
        {"finishColorBlue", FIELD(endColor.b)}, {"finishColorAlpha", FIELD(endColor.a)},
        {"finishColorVarianceRed", FIELD(endColorVar.r)}, {"finishColorVarianceGreen", FIELD(endColorVar.g)},
        {"finishColorVarianceBlue", FIELD(endColorVar.b)}, {"finishColorVarianceAlpha", FIELD(endColorVar.a)},
        {"gravityx", FIELD(gravity.x)}, {"gravityy", FIELD(gravity.y)}, {"speed", FIELD(speed)},
        {"speedVariance", FIELD(speedVar)}, {"radialAcceleration", FIELD(radialAccel)},
        {"radialAccelVariance", FIELD(radialAccelVar)}, {"tangentialAcceleration", FIELD(tangentialAccel)},
        {"tangentialAccelVariance", FIELD(tangentialAccelVar)}, {"maxRadius", FIELD(maxRadius)},
        {"maxRadiusVariance", FIELD(maxRadiusVar)}, {"minRadius", FIELD(minRadius)},
        {"minRadiusVariance", FIELD(minRadiusVar)}, {"rotatePerSecond", FIELD(rotatePerSecond)},
        {"rotatePerSecondVariance", FIELD(rotatePerSecondVar)},
    };
#undef FIELD
    Entries file;
    // The 46 keys get values from 0.25 up to 0.925 in steps of 0.015. All differ, so two swapped
    // keys would show, and all stay below 1, so the colour limits do not touch them.
    auto valueOf = [](size_t i) { return 0.25f + 0.015f * static_cast<float>(i); };  // inside every range
    for (size_t i = 0; i < std::size(keys); ++i) file.emplace_back(keys[i].key, std::to_string(valueOf(i)));
    const ParticleConfig c = load(file)->getConfig();
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_FLOAT_EQ(keys[i].field(c), valueOf(i)) << keys[i].key;
    // The file has no maxParticles, emitter type or texture keys, so this also holds that leaving
    // keys out is not worth a log line.
    EXPECT_TRUE(logs_.empty()) << logs_.front();
    // Colours are fractions, their variances within one of nothing: past that, clamped.
    for (size_t i = 0; i < std::size(keys); ++i) {
        const std::string key = keys[i].key;
        if (key.find("Color") == std::string::npos) continue;
        SCOPED_TRACE(key);
        const bool variance = key.find("Variance") != std::string::npos;
        // Some of these keys are in burstFile and get replaced, others are added; either way the
        // file has the key once. The limits are exact values, hence EXPECT_EQ.
        EXPECT_EQ(keys[i].field(load(with(burstFile(), key, "1.5"))->getConfig()), 1.0f);
        EXPECT_EQ(keys[i].field(load(with(burstFile(), key, "-1.5"))->getConfig()), variance ? -1.0f : 0.0f);
    }
    // Any negative duration means "for ever", which is -1.
    EXPECT_EQ(load(with(burstFile(), "duration", "-0.5"))->getDuration(), -1.0f);
}

// The blend factors pass through the file as the GL numbers they are; the wild ones are held
// to GL's range first.
TEST_F(Particles, BlendFactorsFromTheFile) {
    struct Case {
        // Text, not int, so that a case can hold a number no int can represent.
        const char* src;
        const char* dst;
        BlendMode want;
    };
    // In decimal, as the files have them: 770 is 0x302 and 771 is 0x303, the same GL constants the
    // hexadecimal table of ParticleBlend uses. In the last case the destination is held to 0,
    // which makes it the same pair as 774 and 0.
    const Case cases[] = {
        {"770", "771", BlendMode::Normal},   {"770", "1", BlendMode::Additive}, {"774", "0", BlendMode::Multiply},
        {"0", "768", BlendMode::Multiply},   {"0", "771", BlendMode::Erase},    {"1", "769", BlendMode::Screen},
        {"-4", "768", BlendMode::Multiply},  // below GL_ZERO: GL_ZERO
        {"774", "-1e12", BlendMode::Multiply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.src) + "," + c.dst);
        EXPECT_EQ(load(with(with(burstFile(), "blendFuncSource", c.src), "blendFuncDestination", c.dst))->getConfig().blend,
                  c.want);
    }
}

// A system from a file is the caller's to keep: only the autorelease pool holds it besides.
TEST_F(Particles, AFileSystemIsAutoreleased) {
    RefPtr<ParticleSystem> ps = load(burstFile());
    // The pool gives up its reference here. A count above 1 afterwards would mean that something
    // else still holds the system.
    AutoreleasePool::drain();
    EXPECT_EQ(ps->getReferenceCount(), 1);
}

TEST_F(Particles, PictureFileBesideThePlistWinsOverEmbeddedData) {
    std::vector<uint8_t> png = redPng(8);
    // Put next to the plist in fx, not in the asset root: the texture name is looked up relative
    // to the file that mentions it. This picture is 8 wide and the embedded one 4, so the width
    // shows which was taken.
    write("fx/spark.png", std::string(png.begin(), png.end()));
    ParticleSystem* ps = load(burstFile());
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 8);
}

TEST_F(Particles, EmbeddedDataMayBeAPlainPng) {
    // The PNG bytes go straight into base64 with no gzip around them, so the loader has to accept
    // both forms.
    ParticleSystem* ps = load(with(burstFile(), "textureImageData", base64(redPng(2))));
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 2);
}

TEST_F(Particles, BadFilesGiveSafeDefaults) {
    // 48 << 20 is 50331648 bytes. Deflate packs zeros about a thousand to one, so the plist itself
    // stays small.
    std::vector<uint8_t> zeros(size_t{48} << 20, 0);  // inflates far past any sane picture
    const std::string bomb = base64(gzip(zeros));
    std::vector<uint8_t> truncated = gzip(redPng(4));
    // Half the stream keeps a valid gzip header but never reaches its end, which a decoder notices
    // only while inflating.
    truncated.resize(truncated.size() / 2);
    // wantMax is the count after limiting. A false defaultDot leaves the texture unchecked rather
    // than asserting that it is another one. logPart must appear in some line logged for the case.
    struct Case { const char* name; Entries file; int wantMax; bool defaultDot; const char* logPart; };
    const Case cases[] = {
        {"negative count", with(burstFile(), "maxParticles", "-5"), 0, false, "maxParticles"},
        {"huge count", with(burstFile(), "maxParticles", "1000000000"), kMaxParticlesCap, false, "maxParticles"},
        {"NaN count", with(burstFile(), "maxParticles", "nan"), 100, false, "maxParticles"},
        {"text for a number", with(burstFile(), "particleLifespan", "soon"), 120, false, "particleLifespan"},
        {"not base64", with(burstFile(), "textureImageData", "@@not*base64@@"), 120, true, "base64"},
        {"base64 of junk", with(burstFile(), "textureImageData", base64({1, 2, 3, 4, 5, 6, 7})), 120, true, "gzip"},
        {"truncated gzip", with(burstFile(), "textureImageData", base64(truncated)), 120, true, "gzip"},
        {"decompression bomb", with(burstFile(), "textureImageData", bomb), 120, true, "gzip"},
        {"gzip of a non-picture", with(burstFile(), "textureImageData", base64(gzip({9, 9, 9, 9}))), 120, true, "PNG"},
        {"name climbing out", with(with(burstFile(), "textureFileName", "../../etc/passwd"), "textureImageData", ""), 120, true, "leaves the asset folder"},
        {"absolute name", with(with(burstFile(), "textureFileName", "/etc/hostname"), "textureImageData", ""), 120, true, "leaves the asset folder"},
        {"missing picture, no data", with(burstFile(), "textureImageData", ""), 120, true, "spark.png"},
        // Far past int: converting it unchecked is undefined behaviour.
        {"huge blend source", with(burstFile(), "blendFuncSource", "1e11"), 120, false, "blendFuncSource"},
        {"colour variance past one", with(burstFile(), "finishColorVarianceGreen", "1.5"), 120, false, "finishColorVarianceGreen"},
        {"negative blend destination", with(burstFile(), "blendFuncDestination", "-1e12"), 120, false, "blendFuncDestination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs_.clear();
        // Nearly all the cases name spark.png, so a picture cached for one must not stand in for
        // the next; the log is emptied for the same reason.
        TextureCache::getInstance()->removeAllTextures();
        ParticleSystem* ps = load(c.file);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getConfig().maxParticles, c.wantMax);
        if (c.defaultDot) {
            EXPECT_EQ(ps->getTexture(), defaultParticleTexture());
        }
        EXPECT_TRUE(logged(c.logPart)) << (logs_.empty() ? "no log line" : logs_.front());
        run(ps, 0.5f);  // and it runs
        // The rejected or limited count must also hold in the simulation: with a wantMax of 0 no
        // particle may appear at all.
        EXPECT_LE(ps->getParticleCount(), static_cast<size_t>(c.wantMax));
    }
}

TEST_F(Particles, MissingOrBrokenFileGivesAnInertSystem) {
    // Well-formed up to the point where it stops, with the integer, dict and plist tags left open.
    write("fx/broken.plist", "<plist><dict><key>maxParticles</key><integer>5");
    // As a file is reported once per process, these names must not be used by another test, or the
    // expected line would already have been spent.
    for (const char* name : {"fx/nothing-here.plist", "fx/broken.plist"}) {
        SCOPED_TRACE(name);
        logs_.clear();
        ParticleSystem* ps = ParticleSystem::create(name);
        ASSERT_NE(ps, nullptr) << "screens call on it without checking";
        run(ps, 1);
        EXPECT_EQ(ps->getParticleCount(), 0u);
        EXPECT_TRUE(logged(name));
        // Every further system of the same file stays quiet: one line per file and process.
        const size_t lines = logs_.size();
        for (int i = 0; i < 3; ++i) ParticleSystem::create(name);
        // Comparing the number of lines catches a repeat of any wording.
        EXPECT_EQ(logs_.size(), lines) << logs_.back();
    }
    // A missing file is named once, by the reader, not again by the particles.
    logs_.clear();
    ParticleSystem::create("fx/also-missing.plist");
    // Comparing the whole vector fixes both the text and the number of lines, so a second report
    // from the particle code would fail here.
    EXPECT_EQ(logs_, std::vector<std::string>{"property list fx/also-missing.plist: missing"});
    // A missing particle picture is named once, however many systems ask for it.
    logs_.clear();
    // The same text is written and loaded three times. The separate plist name keeps this report
    // apart from the one that burst.plist gets in other tests.
    for (int i = 0; i < 3; ++i) load(with(burstFile(), "textureImageData", ""), "fx/spark-less.plist");
    EXPECT_EQ(logs_, std::vector<std::string>{"particles fx/spark-less.plist: texture \"spark.png\" is missing"});
}

TEST_F(Particles, DefaultDotIsSoftAndWhite) {
    Texture2D* dot = defaultParticleTexture();
    const int w = dot->getPixelsWide();
    // Four bytes a pixel, rows one after another, alpha last.
    auto alpha = [&](int x, int y) { return dot->getPixels()[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
    EXPECT_GT(alpha(w / 2, w / 2), 240);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_GT(alpha(w / 2, w / 4), 0);
    EXPECT_LT(alpha(w / 2, w / 4), 240);
    EXPECT_EQ(dot->getPixels()[0], 255);
    // A smoothstep of one less the distance from the centre (in half-widths).
    EXPECT_EQ(w, 32);
    EXPECT_EQ(alpha(16, 16), 254);
    // Worked from the pixel's middle: pixel (16, 8) lies 0.5 across and 7.5 up from the centre, a
    // distance of 7.52 / 16 = 0.470. That leaves t = 0.530, and t * t * (3 - 2t) = 0.545, which
    // times 255 is 139.
    EXPECT_EQ(alpha(16, 8), 139);
    EXPECT_EQ(alpha(16, 0), 1);
}

TEST(ParticleBlend, GlFactorsMapToBlendModes) {
    struct Case { int src, dst; BlendMode want; };
    // Several pairs share a mode: a source of 1 or of 0x302 gives Normal with 0x303 and Additive
    // with 1. The last pair is no known combination and falls back to Normal.
    const Case cases[] = {
        {0x302, 0x303, BlendMode::Normal},   {1, 0x303, BlendMode::Normal},      {0x302, 1, BlendMode::Additive},
        {1, 1, BlendMode::Additive},         {0x306, 0x303, BlendMode::Multiply}, {0x306, 0, BlendMode::Multiply},
        {1, 0x301, BlendMode::Screen},       {0x307, 1, BlendMode::Screen},      {0, 0x303, BlendMode::Erase},
        {0x304, 0x305, BlendMode::Multiply}, {12345, 678, BlendMode::Normal},
    };
    for (const Case& c : cases) EXPECT_EQ(blendModeFromGlFactors(c.src, c.dst), c.want) << c.src << "," << c.dst;
}

// ---- simulation ---------------------------------------------------------------------------

namespace {
// Sets no emission rate, so it follows from count over life: 50 / 2 is 25 particles a second. At
// angle 0 they fly along positive x at 100 units a second.
ParticleConfig steady() {
    ParticleConfig c;
    c.maxParticles = 50;
    c.life = 2;
    c.speed = 100;
    c.angle = 0;
    c.startSize = 8;
    return c;
}
}  // namespace

TEST_F(Particles, SameSeedSameParticles) {
    ParticleConfig c = steady();
    c.angleVar = 180;
    c.speedVar = 50;
    c.sourcePositionVar = {10, 10};
    auto positions = [&](uint64_t seed) {
        // Seeding comes before the system is made, so each call starts from the same place in the
        // random sequence. The positions are then compared exactly, with no tolerance.
        Random::seed(seed);
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
        run(ps.get(), 1.5f);
        return ps->particlePositions();
    };
    const auto a = positions(42), b = positions(42), other = positions(43);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
}

TEST_F(Particles, EmitsAtCountOverLifeAndNeverPastTheCap) {
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(steady());  // 25 a second
    run(ps.get(), 1);
    // A particle is due every 0.04 s, which does not line up with frames of 1/60 s, hence the
    // tolerance.
    EXPECT_NEAR(static_cast<double>(ps->getParticleCount()), 25, 2);
    // Full from then on: what dies in a frame is replaced in the next one.
    for (int i = 0; i < 180; ++i) {
        run(ps.get(), 1.0f / 60);
        ASSERT_LE(ps->getParticleCount(), 50u);
    }
    EXPECT_GE(ps->getParticleCount(), 48u);

    ParticleConfig flood = steady();
    // A tenth of a second at this rate asks for about 10000 particles, while the pool has room for
    // 50.
    flood.emissionRate = 1e5f;
    RefPtr<ParticleSystem> f = ParticleSystem::createWithConfig(flood);
    run(f.get(), 0.1f);
    EXPECT_EQ(f->getParticleCount(), 50u);

    // No life and no rate: nothing is emitted, and nothing is drawn from the shared source.
    ParticleConfig lifeless = steady();
    lifeless.life = 0;
    // With this variance a single draw could give a positive life. Nothing may be drawn, though,
    // because the rate is derived from the base life of 0.
    lifeless.lifeVar = 1;
    Random::seed(5);
    // Remembers the first number of seed 5. After reseeding and running the system, that same
    // number must still be the next one out.
    const uint32_t untouched = Random::next();
    Random::seed(5);
    RefPtr<ParticleSystem> l = ParticleSystem::createWithConfig(lifeless);
    run(l.get(), 3);
    EXPECT_EQ(l->getParticleCount(), 0u);
    EXPECT_EQ(Random::next(), untouched);
}

// A life or a duration that runs out exactly at a frame's end is over at that frame.
TEST_F(Particles, ExactEndsCount) {
    for (int pool : {1, 4, 5, 9}) {  // lives counted four at a time and one by one
        SCOPED_TRACE(pool);
        ParticleConfig c = steady();
        c.maxParticles = pool;
        // 0.25 s would be time for 250 births, so the first update fills every pool size tried
        // here.
        c.emissionRate = 1000;
        c.life = 0.5f;
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
        ps->update(0.25f);
        ASSERT_EQ(ps->getParticleCount(), static_cast<size_t>(pool));
        // Births come before deaths within an update. The pool is still full when this one starts,
        // so nothing is born, and then every life reaches 0 together. Both 0.5 and 0.25 are exact
        // in binary, so the remainder is exactly 0.
        ps->update(0.25f);
        EXPECT_EQ(ps->getParticleCount(), 0u) << "a life of 0.5 s is over after two steps of 0.25 s";
    }
    ParticleConfig c = steady();
    c.duration = 0.5f;
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
    ps->update(0.25f);
    // The elapsed time is now exactly 0.5, and emission ends only when it is greater than the
    // duration.
    ps->update(0.25f);
    EXPECT_TRUE(ps->isActive()) << "emits for the whole half second";
    ps->update(0.25f);
    EXPECT_FALSE(ps->isActive());
    // A duration of 0 is one step of emission, not "for ever".
    c.duration = 0;
    ps = ParticleSystem::createWithConfig(c);
    ps->update(0.25f);
    EXPECT_FALSE(ps->isActive());
}

TEST_F(Particles, DurationStopAndReset) {
    ParticleConfig c = steady();
    c.duration = 0.5f;
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
    run(ps.get(), 0.6f);
    EXPECT_FALSE(ps->isActive());
    const size_t emitted = ps->getParticleCount();
    // 25 a second for half a second is 12.5 births.
    EXPECT_NEAR(static_cast<double>(emitted), 12.5, 2);
    // Now at 1.6 s, and lives last 2 s, so none of the particles has died yet.
    run(ps.get(), 1);
    EXPECT_EQ(ps->getParticleCount(), emitted) << "no new particles, the old ones live on";
    // At 2.7 s even the youngest, born at about 0.5 s, is past its 2 s.
    run(ps.get(), 1.1f);
    EXPECT_EQ(ps->getParticleCount(), 0u) << "and run out";

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(ps.get(), 0.3f);
    EXPECT_GT(ps->getParticleCount(), 0u);
    ps->resetSystem();
    EXPECT_EQ(ps->getParticleCount(), 0u) << "a restart clears what was flying";

    // Turns the same system into an endless one while it is active, so that stopSystem is what
    // ends the emission below.
    ps->setDuration(-1);
    run(ps.get(), 1);
    ps->stopSystem();
    const size_t live = ps->getParticleCount();
    ASSERT_GT(live, 0u);
    // The oldest is about 1 s old at the stop, so half a second later some must still be flying.
    // Another 2 s outlasts them all.
    run(ps.get(), 0.5f);
    EXPECT_LE(ps->getParticleCount(), live);
    EXPECT_GT(ps->getParticleCount(), 0u);
    run(ps.get(), 2);
    EXPECT_EQ(ps->getParticleCount(), 0u);
}

TEST_F(Particles, AngleSteersTheEmission) {
    struct Case { float angle; Vec2 direction; };
    const Case cases[] = {{0, {1, 0}}, {90, {0, 1}}, {40, {0.766f, 0.643f}}, {180, {-1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(steady());
        // Set before the first update, so the first particle already leaves at the new angle;
        // steady() itself says 0.
        ps->setAngle(c.angle);
        run(ps.get(), 0.5f);
        ASSERT_FALSE(ps->particlePositions().empty());
        for (Vec2 p : ps->particlePositions()) {
            const float len = p.length();
            // Guards the divisions below. It holds even for the youngest particle, because one
            // born in an update also moves in that update.
            ASSERT_GT(len, 0);
            EXPECT_NEAR(p.x / len, c.direction.x, 1e-3);
            EXPECT_NEAR(p.y / len, c.direction.y, 1e-3);
        }
    }
}

TEST_F(Particles, GravityAndRadialEmitters) {
    ParticleConfig fall = steady();
    fall.speed = 0;
    fall.gravity = {0, -100};
    fall.maxParticles = 1;
    fall.life = 10;
    // With room for one particle and a high rate, it is born in the first frame; a life of 10 s
    // then keeps that same particle for the whole run.
    fall.emissionRate = 1000;
    RefPtr<ParticleSystem> g = ParticleSystem::createWithConfig(fall);
    run(g.get(), 1);
    ASSERT_EQ(g->getParticleCount(), 1u);
    // The speed changes before the position in each step, so 60 steps give 100 / 3600 * (60 * 61 /
    // 2) = 50.8 rather than 50. The tolerance of 2 covers that.
    EXPECT_NEAR(g->particlePositions()[0].y, -50, 2);  // half a t squared

    ParticleConfig circle = steady();
    circle.emitter = ParticleConfig::Emitter::Radial;
    circle.maxParticles = 1;
    circle.emissionRate = 1000;
    circle.life = 2;
    circle.maxRadius = 60;
    circle.minRadius = 20;
    circle.rotatePerSecond = 90;
    RefPtr<ParticleSystem> r = ParticleSystem::createWithConfig(circle);
    run(r.get(), 1);
    ASSERT_EQ(r->getParticleCount(), 1u);
    // The radius shrinks by (60 - 20) / 2 = 20 a second, so after 1 s it is 40. Turning changes
    // the direction and not the length.
    EXPECT_NEAR(r->particlePositions()[0].length(), 40, 1);  // half-way from 60 to 20
}

TEST_F(Particles, FreeParticlesStayBehindAMovingEmitter) {
    ParticleConfig c = steady();
    // Without speed the particle stays where it was born, so any shift on screen comes from moving
    // the emitter.
    c.speed = 0;
    c.maxParticles = 1;
    c.emissionRate = 1000;
    c.life = 10;
    auto centreAfterMove = [&](ParticleConfig::Positions mode) {
        c.positions = mode;
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
        ps->setPosition(100, 100);
        run(ps.get(), 0.1f);
        // Moved after the birth and with no update in between: the draw has to work out the place
        // from the emitter's position at birth or from its present one, depending on the mode.
        ps->setPosition(300, 100);
        DrawList list;
        ps->visit(list, AffineTransform::identity(), 1.0f);
        EXPECT_EQ(list.vertices.size(), 4u);
        float x = 0;
        // The mean of the four corners is the middle of the quad, whatever its size or rotation.
        for (const DrawVertex& v : list.vertices) x += v.x / 4;
        return x;
    };
    EXPECT_NEAR(centreAfterMove(ParticleConfig::Positions::Free), 100, 0.01);
    EXPECT_NEAR(centreAfterMove(ParticleConfig::Positions::Relative), 300, 0.01);
}

TEST_F(Particles, DrawsOneQuadPerParticleWithOpacityAndBlend) {
    ParticleConfig c = steady();
    c.blend = BlendMode::Additive;
    c.startColor = {1, 0.5f, 0, 1};
    // The same colour at both ends, so age does not change what is drawn.
    c.endColor = c.startColor;
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
    ps->setScale(2);
    ps->setOpacity(128);
    run(ps.get(), 1);
    DrawList list;
    ps->visit(list, AffineTransform::identity(), 1.0f);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].blend, BlendMode::Additive);
    // Two triangles of three indices for each particle, all in one command as they share texture
    // and blend mode.
    EXPECT_EQ(list.commands[0].indexCount, ps->getParticleCount() * 6);
    // Green is 0.5 * 255, rounded to 128, and the node's opacity does not darken it. Opacity goes
    // into alpha alone, where 1 at 128 of 255 gives 128.
    EXPECT_EQ(list.vertices[0].color.g, 128);
    EXPECT_NEAR(list.vertices[0].color.a, 128, 1);
    // Size 8 at scale 2: 16 units across; corners bottom-left, bottom-right, top-left,
    // top-right, the picture upright on them.
    EXPECT_NEAR(list.vertices[1].x - list.vertices[0].x, 16, 0.01);
    EXPECT_NEAR(list.vertices[2].y - list.vertices[0].y, 16, 0.01);
    EXPECT_NEAR(list.vertices[3].x - list.vertices[2].x, 16, 0.01);
    EXPECT_NEAR(list.vertices[3].y - list.vertices[1].y, 16, 0.01);
    // v runs downwards, so the two bottom corners have v = 1 and the two top ones v = 0.
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.vertices[static_cast<size_t>(i)].u, uv[i][0]) << i;
        EXPECT_EQ(list.vertices[static_cast<size_t>(i)].v, uv[i][1]) << i;
    }
    // Particles of no size are not drawn at all.
    ParticleConfig none = c;
    none.startSize = 0;
    none.endSize = 0;
    RefPtr<ParticleSystem> dots = ParticleSystem::createWithConfig(none);
    run(dots.get(), 1);
    // Shows that particles are there, so the empty draw list below is not merely an empty system.
    ASSERT_GT(dots->getParticleCount(), 0u);
    DrawList empty;
    dots->visit(empty, AffineTransform::identity(), 1.0f);
    EXPECT_TRUE(empty.vertices.empty());
}

// A file's text is parsed once while it stays the same: an edited file gives its new values,
// and what a file's values call for (a clamp, a warning) is said at every burst made from it.
TEST_F(Particles, AFileIsReadAfreshOnceEditedAndWarnsAtEveryBurst) {
    EXPECT_EQ(load(burstFile())->getConfig().maxParticles, 120);
    EXPECT_EQ(load(with(burstFile(), "maxParticles", "7"))->getConfig().maxParticles, 7);
    // Nothing was written since the last load, so a parse kept for this file must be the one of
    // the edited text.
    EXPECT_EQ(ParticleSystem::create("fx/burst.plist")->getConfig().maxParticles, 7);
    write("fx/burst.plist", "not a property list");
    EXPECT_EQ(ParticleSystem::create("fx/burst.plist")->getConfig().maxParticles, 0) << "broken now: inert";
    EXPECT_TRUE(logged("burst.plist"));
    logs_.clear();
    // load makes one system and the next line a second one from the unchanged file. That is two
    // bursts, so two warnings are expected.
    load(with(burstFile(), "startColorVarianceRed", "3.0"));
    ParticleSystem::create("fx/burst.plist");
    size_t clamps = 0;
    for (const std::string& l : logs_) clamps += l.find("startColorVarianceRed") != std::string::npos ? 1 : 0;
    EXPECT_EQ(clamps, 2u) << "one for each burst";
}

// Gravity alone (no radial or tangential acceleration) takes a shorter way through each step;
// the particles land exactly where the whole formula puts them. A gravity of -0 sideways
// takes the whole formula and is the same fall.
TEST_F(Particles, GravityAloneMovesParticlesExactlyAsTheWholeFormula) {
    ParticleConfig c = steady();
    c.angleVar = 180;
    c.speed = 80;
    c.speedVar = 40;
    c.sourcePositionVar = {12, 6};
    c.gravity = {0, -60};
    auto positions = [&](const ParticleConfig& config) {
        Random::seed(9);
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(config);
        run(ps.get(), 1.5f);
        return ps->particlePositions();
    };
    ParticleConfig whole = c;
    // Equal to 0 in every comparison and of no effect on the fall, but the sign bit is enough to
    // send the particles through the whole formula.
    whole.gravity.x = -0.0f;
    const auto shortWay = positions(c), wholeWay = positions(whole);
    ASSERT_FALSE(shortWay.empty());
    EXPECT_EQ(shortWay, wholeWay);
    // And the fall is a fall: a particle's height drops by more than its launch explains.
    ParticleConfig still = c;
    still.gravity = {0, 0};
    const auto noFall = positions(still);
    ASSERT_EQ(noFall.size(), shortWay.size());
    // Gravity uses no random numbers, so with the same seed index i is the same launch in both
    // runs and the heights can be compared one by one.
    for (size_t i = 0; i < noFall.size(); ++i) EXPECT_LT(shortWay[i].y, noFall[i].y) << i;
}

// ---- the motion applied late, exactly as if applied every frame -------------------------------

namespace {

// Spreads a 32-bit number over -1 to 1: 0 gives -1 and 2^31 gives 0. The largest values round up
// to 2^32 as a float, so 1 itself can occur.
float refRand11() { return static_cast<float>(Random::next()) * (2.0f / 4294967296.0f) - 1.0f; }
float refClamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }
// -0 compares equal to 0, so only the sign bit tells them apart.
bool refNegativeZero(float f) { return f == 0 && std::signbit(f); }

// The simulation written the straightforward way: every particle moved in every frame. The
// system must give the very same floats whenever anyone looks.
class EagerParticles {
public:
    explicit EagerParticles(const ParticleConfig& c) : c_(c) {}
    void setAngle(float degrees) { c_.angle = degrees; }
    void stop() {
        active_ = false;
        elapsed_ = c_.duration;
        emitCounter_ = 0;
    }
    // Starts again with the present settings: an angle changed by setAngle stays changed.
    void reset() {
        ps_.clear();
        active_ = true;
        elapsed_ = 0;
        emitCounter_ = 0;
    }
    void update(float dt) {
        // Such a frame leaves everything as it was: no births, no random numbers drawn, no time
        // counted.
        if (!std::isfinite(dt) || dt <= 0) return;
        dt = std::min(dt, 1.0f);
        const size_t max = static_cast<size_t>(c_.maxParticles);
        if (active_) {
            const float rate = c_.emissionRate > 0 ? c_.emissionRate
                               : c_.life > 0      ? static_cast<float>(c_.maxParticles) / c_.life
                                                  : 0;
            // While the pool is full the counter does not advance, so that time does not build up
            // births for later.
            if (rate > 0 && ps_.size() < max) {
                const float interval = 1.0f / rate;
                emitCounter_ += dt;
                // An interval is used up even when emit() adds nothing because the particle was
                // born dead. That is what ends the loop in that case.
                while (ps_.size() < max && emitCounter_ > interval) {
                    emit();
                    emitCounter_ -= interval;
                }
                // At most two intervals carry over to the next frame. Without the limit, a long
                // frame that filled the pool would leave a backlog to be released as soon as
                // places came free.
                emitCounter_ = std::min(emitCounter_, interval * 2);
            }
            // Counted after the births, so a duration of 0 still gets one step of emission.
            elapsed_ += dt;
            if (c_.duration >= 0 && elapsed_ > c_.duration) stop();
        }
        const bool gravity = c_.emitter == ParticleConfig::Emitter::Gravity;
        // The shortcut the game has long taken without radial or tangential acceleration.
        const bool gravityOnly = gravity && c_.radialAccel == 0 && c_.radialAccelVar == 0 && c_.tangentialAccel == 0 &&
                                 c_.tangentialAccelVar == 0 && !refNegativeZero(c_.gravity.x) &&
                                 !refNegativeZero(c_.gravity.y);
        for (size_t i = 0; i < ps_.size();) {
            P& p = ps_[i];
            p.ttl -= dt;
            if (p.ttl <= 0) {
                // The last particle takes the dead one's place and i stays put, so the moved one
                // is handled in this same frame. This also fixes the order of the pool, and the
                // comparison needs the system to keep the same order.
                p = ps_.back();
                ps_.pop_back();
                continue;
            }
            // Checked for each particle, because the two ways part once a position is infinite:
            // the whole formula multiplies infinity by 1 / infinity, which is NaN, and that
            // spreads even when the radial acceleration is 0.
            if (gravityOnly && std::isfinite(p.pos.x) && std::isfinite(p.pos.y)) {
                p.dir += c_.gravity * dt;
                p.pos += p.dir * dt;
            } else if (gravity) {
                Vec2 radial;
                const float len = p.pos.length();
                // Skipped at the very centre, where there is no direction outwards and 1 / len
                // would be infinite.
                if (len > 0) radial = p.pos * (1.0f / len);
                const Vec2 tangential(-radial.y * p.tangential, radial.x * p.tangential);
                const Vec2 accel = radial * p.radial + tangential + c_.gravity;
                // The new velocity is the one that moves the particle. Changing this order, or
                // regrouping the sums, would change the last bits and break the exact comparison.
                p.dir += accel * dt;
                p.pos += p.dir * dt;
            } else {
                p.angle += p.dps * dt;
                p.radius += p.deltaRadius * dt;
                // The particle sits opposite its angle: angle 0 and radius 60 put it at (-60, 0).
                p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
            }
            p.s.color.r += p.deltaColor.r * dt;
            p.s.color.g += p.deltaColor.g * dt;
            p.s.color.b += p.deltaColor.b * dt;
            p.s.color.a += p.deltaColor.a * dt;
            // Held at 0, as rounding near the end of a life could otherwise take a shrinking
            // particle below it.
            p.s.size = std::max(0.0f, p.s.size + p.deltaSize * dt);
            p.s.rotation += p.deltaRotation * dt;
            ++i;
        }
    }
    std::vector<ParticleSystem::ParticleState> states() const {
        std::vector<ParticleSystem::ParticleState> out;
        for (const P& p : ps_) {
            // The position is kept outside s while the simulation runs and is filled in here, for
            // the reader.
            ParticleSystem::ParticleState s = p.s;
            s.pos = p.pos;
            out.push_back(s);
        }
        return out;
    }
    size_t count() const { return ps_.size(); }

private:
    // s holds what is seen: colour, size and rotation. The radial and tangential values serve the
    // gravity emitter; angle, dps, radius and deltaRadius serve the radial one. The delta fields
    // are changes per second.
    struct P {
        ParticleSystem::ParticleState s{};
        Vec2 pos, dir;
        float radial = 0, tangential = 0, angle = 0, dps = 0, radius = 0, deltaRadius = 0;
        Color4F deltaColor;
        float deltaSize = 0, deltaRotation = 0, ttl = 0;
    };
    // The order of the random draws is part of what is compared: one more or one fewer would shift
    // every later particle. Braced lists are evaluated left to right, so x is drawn before y and
    // red before green. Either emitter takes 19 draws, or 18 when the end size is -1.
    void emit() {
        P p;
        p.ttl = std::max(0.0f, c_.life + c_.lifeVar * refRand11());
        p.pos = {c_.sourcePositionVar.x * refRand11(), c_.sourcePositionVar.y * refRand11()};
        auto color = [](const Color4F& base, const Color4F& var) {
            return Color4F{refClamp01(base.r + var.r * refRand11()), refClamp01(base.g + var.g * refRand11()),
                           refClamp01(base.b + var.b * refRand11()), refClamp01(base.a + var.a * refRand11())};
        };
        const Color4F start = color(c_.startColor, c_.startColorVar);
        const Color4F end = color(c_.endColor, c_.endColorVar);
        const float startSize = std::max(0.0f, c_.startSize + c_.startSizeVar * refRand11());
        const float endSize = c_.endSize == -1 ? startSize : std::max(0.0f, c_.endSize + c_.endSizeVar * refRand11());
        const float startSpin = c_.startSpin + c_.startSpinVar * refRand11();
        const float endSpin = c_.endSpin + c_.endSpinVar * refRand11();
        const float angle = degToRad(c_.angle + c_.angleVar * refRand11());
        if (c_.emitter == ParticleConfig::Emitter::Gravity) {
            const float speed = c_.speed + c_.speedVar * refRand11();
            p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
            p.radial = c_.radialAccel + c_.radialAccelVar * refRand11();
            p.tangential = c_.tangentialAccel + c_.tangentialAccelVar * refRand11();
        } else {
            p.radius = c_.maxRadius + c_.maxRadiusVar * refRand11();
            const float endRadius = c_.minRadius + c_.minRadiusVar * refRand11();
            p.angle = angle;
            p.dps = degToRad(c_.rotatePerSecond + c_.rotatePerSecondVar * refRand11());
            p.deltaRadius = p.ttl > 0 ? (endRadius - p.radius) / p.ttl : 0;
        }
        // Comes after all the draws, so a particle born dead uses up as many random numbers as a
        // living one. It also keeps 0 out of the division below.
        if (p.ttl <= 0) return;
        // Turns each total change into a rate per second: a size going from 8 to 2 over 1.5 s
        // changes by -4 a second.
        const float inv = 1.0f / p.ttl;
        p.s.color = start;
        p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                        (end.a - start.a) * inv};
        p.s.size = startSize;
        p.deltaSize = (endSize - startSize) * inv;
        p.s.rotation = startSpin;
        p.deltaRotation = (endSpin - startSpin) * inv;
        ps_.push_back(p);
    }

    ParticleConfig c_;
    std::vector<P> ps_;
    bool active_ = true;
    float elapsed_ = 0, emitCounter_ = 0;
};

// Bit patterns, so -0 differs from +0; every NaN counts as one (the compiler may swap the
// operands of an addition, which changes only the sign of a NaN).
std::vector<uint32_t> bitsOf(const std::vector<ParticleSystem::ParticleState>& states) {
    std::vector<uint32_t> out;
    for (const auto& s : states)
        for (float f : {s.pos.x, s.pos.y, s.color.r, s.color.g, s.color.b, s.color.a, s.size, s.rotation})
            out.push_back(std::isnan(f) ? 0x7fc00000u : std::bit_cast<uint32_t>(f));
    return out;
}

}  // namespace

// Every emitter kind, frame lengths that vary (a stall past the 1 s clamp, nothing, NaN),
// looks at odd moments (a draw, a read of the positions), deaths with the pool full, births
// dead, a turn of the emission angle, a stop and a restart, and a run longer than the steps
// the system keeps unapplied.
TEST_F(Particles, LateMotionMatchesMotionInEveryFrame) {
    struct Case {
        const char* name;
        ParticleConfig config;
    };
    ParticleConfig gravityOnly = steady();
    gravityOnly.maxParticles = 40;
    gravityOnly.life = 1.5f;
    // The life is 1.5 + 1.6 * r with r between -1 and 1, so it comes out at 0 or less when r is
    // below about -0.94.
    gravityOnly.lifeVar = 1.6f;  // now and then one is born dead
    gravityOnly.angleVar = 180;
    gravityOnly.speedVar = 60;
    gravityOnly.sourcePositionVar = {12, 6};
    gravityOnly.gravity = {3, -60};
    gravityOnly.startColorVar = {0.3f, 0.3f, 0.3f, 0.2f};
    gravityOnly.endSize = 2;
    gravityOnly.endSizeVar = 3;
    gravityOnly.startSpinVar = 90;
    gravityOnly.endSpin = 400;
    // Any non-zero radial or tangential setting rules out the shortcut, so this case goes through
    // the whole formula for every particle.
    ParticleConfig accel = gravityOnly;
    accel.radialAccel = 40;
    accel.radialAccelVar = 25;
    accel.tangentialAccel = -30;
    accel.tangentialAccelVar = 15;
    ParticleConfig radial = gravityOnly;
    radial.emitter = ParticleConfig::Emitter::Radial;
    radial.maxRadius = 80;
    radial.maxRadiusVar = 20;
    radial.minRadius = 5;
    radial.minRadiusVar = 4;
    radial.rotatePerSecond = 120;
    radial.rotatePerSecondVar = 60;
    radial.endSize = -1;  // the end size is the start size: one draw fewer
    ParticleConfig runaway = gravityOnly;  // positions overflow to infinity, then NaN
    // Close to the largest float, about 3.4e38, so a second or two of flight is enough to
    // overflow. The life of 8 s gives the particles time to get there and to go on as NaN.
    runaway.speed = 3e38f;
    runaway.speedVar = 0;
    runaway.gravity = {0, -3e38f};
    runaway.life = 8;
    ParticleConfig negativeZero = gravityOnly;
    negativeZero.gravity = {-0.0f, -60};
    const Case cases[] = {{"gravity only", gravityOnly}, {"radial and tangential", accel},
                          {"radius mode", radial}, {"runaway", runaway}, {"gravity -0", negativeZero}};

    // Frame lengths cycle through these; stops, restarts and looks happen at fixed frames.
    const float dts[] = {1.0f / 60, 1.0f / 60, 1.0f / 30, 0.004f, 1.0f / 60, 0.25f};
    // 403 to kLate: longer than the steps the system keeps unapplied, particles flying throughout.
    constexpr int kLate = 403 + static_cast<int>(ParticleSystem::kMaxPendingSteps) + 150;
    constexpr int kFrames = kLate + 300;
    // A function of the frame number alone, so both passes below see the same sequence of frame
    // lengths.
    auto dtAt = [&](int frame) {
        if (frame == 400) return 5.0f;  // a stall: clamped to 1 s
        if (frame == 401) return 0.0f;
        if (frame == 402) return std::nanf("");
        return dts[frame % 6];
    };
    // Some looks follow each other directly and others come after long gaps. Nothing reads the
    // positions between frames 403 and kLate, so more steps pass unseen than the system may keep
    // pending.
    const std::set<int> looks = {0, 1, 2, 37, 38, 250, 399, 400, 403, kLate, kLate + 1, kFrames - 1};
    const std::set<int> draws = {38, kLate + 100};
    // The turn happens while emission is stopped, so it first shows in the particles born after
    // the restart.
    constexpr int kStopAt = 200, kTurnAt = 300, kResetAt = 330;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both simulations draw from the one shared random source, so they cannot run side by
        // side. The reference runs through first, and the system then replays it from the same
        // seed.
        Random::seed(31);
        EagerParticles eager(c.config);
        std::vector<std::vector<uint32_t>> want;
        std::vector<size_t> wantCounts;
        for (int f = 0; f < kFrames; ++f) {
            if (f == kTurnAt) eager.setAngle(200);
            if (f == kStopAt) eager.stop();
            if (f == kResetAt) eager.reset();
            eager.update(dtAt(f));
            // Stored in frame order; seen walks through the list in the same order during the
            // second pass.
            if (looks.count(f) || draws.count(f)) want.push_back(bitsOf(eager.states()));
            wantCounts.push_back(eager.count());
        }

        Random::seed(31);
        RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c.config);
        size_t seen = 0, drawnQuads = 0;
        bool sawNonFinite = false;
        for (int f = 0; f < kFrames; ++f) {
            if (f == kTurnAt) ps->setAngle(200);
            if (f == kStopAt) ps->stopSystem();
            if (f == kResetAt) ps->resetSystem();
            ps->update(dtAt(f));
            // The count is compared in every frame, the positions only at the chosen ones, which
            // leaves the motion in between free to pile up.
            ASSERT_EQ(ps->getParticleCount(), wantCounts[static_cast<size_t>(f)]) << "frame " << f;
            // The draw comes before the states are read in the same frame, so it meets the
            // particles with their motion still pending.
            if (draws.count(f)) {
                DrawList list;
                ps->visit(list, AffineTransform::identity(), 1.0f);
                drawnQuads += list.vertices.size() / 4;
            }
            if (looks.count(f) || draws.count(f)) {
                const auto states = ps->particleStates();
                for (const auto& s : states) sawNonFinite |= !std::isfinite(s.pos.x) || !std::isfinite(s.pos.y);
                // An ASSERT, because after the first difference every later frame would differ too
                // and bury the frame that matters.
                ASSERT_EQ(bitsOf(states), want[seen]) << "frame " << f;
                ++seen;
            }
        }
        EXPECT_GT(drawnQuads, 0u);
        // The speed picks out the runaway case. There the overflow must really happen, and in the
        // others it must not.
        EXPECT_EQ(sawNonFinite, c.config.speed > 1e30f) << "only the runaway leaves the numbers";
    }
}

// A draw reads the particles brought up to date: what it puts on screen is where they are.
TEST_F(Particles, ADrawShowsTheParticlesWhereTheyAreNow) {
    ParticleConfig c = steady();
    c.maxParticles = 1;
    c.emissionRate = 1000;
    c.life = 30;
    c.speed = 60;
    // The node stays at the origin and is drawn with the identity transform, so x on screen equals
    // the particle's own x.
    c.positions = ParticleConfig::Positions::Relative;
    RefPtr<ParticleSystem> ps = ParticleSystem::createWithConfig(c);
    // Draws after 1, 60, 660 and 667 updates in all: right after the birth, after long stretches
    // without a look, and after a short one.
    for (int frames : {1, 59, 600, 7}) {
        SCOPED_TRACE(frames);
        for (int i = 0; i < frames; ++i) ps->update(1.0f / 60);
        DrawList list;
        ps->visit(list, AffineTransform::identity(), 1.0f);
        ASSERT_EQ(list.vertices.size(), 4u);
        float x = 0;
        for (const DrawVertex& v : list.vertices) x += v.x / 4;
        // The position is read after the draw, so the draw cannot owe its result to this read.
        EXPECT_FLOAT_EQ(x, ps->particlePositions()[0].x);
    }
    // 60 units a second is one unit a frame, and the particle moves in the frame it is born in, so
    // 667 updates make 667 units. The tolerance is for rounding over that many additions.
    EXPECT_NEAR(ps->particlePositions()[0].x, 60.0f * 667 / 60, 0.1);
}

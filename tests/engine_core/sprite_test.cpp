// Pictures: PNG decoding and its limits, the texture cache, sprites and frame animation.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/services/file_utils.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "engine_fixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> solid(int w, int h, Color4B c) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r; px[i + 1] = c.g; px[i + 2] = c.b; px[i + 3] = c.a;
    }
    return px;
}

std::vector<uint8_t> pngOf(int w, int h, Color4B c) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodePng(solid(w, h, c).data(), w, h, true, out));
    return out;
}

void putBE(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// A PNG that is only a signature and a header chunk claiming w x h (valid CRC).
std::vector<uint8_t> headerOnlyPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putBE(v, 13);
    size_t typeAt = v.size();
    for (char ch : {'I', 'H', 'D', 'R'}) v.push_back(static_cast<uint8_t>(ch));
    putBE(v, w);
    putBE(v, h);
    for (uint8_t b : {8, 6, 0, 0, 0}) v.push_back(b);
    putBE(v, static_cast<uint32_t>(crc32(0, v.data() + typeAt, 17)));
    return v;
}

TEST(Png, DecodeRoundTripKeepsStraightAlpha) {
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                               10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(px.data(), 3, 2, true, png));
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(decodePng(png.data(), png.size(), w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, px);

    ASSERT_TRUE(encodePng(px.data(), 3, 2, false, png));  // alpha dropped: opaque
    ASSERT_TRUE(decodePng(png.data(), png.size(), w, h, back));
    EXPECT_EQ(back[7], 255);
    EXPECT_EQ(back[4], 0);
    EXPECT_EQ(back[5], 255);
}

// libpng's own two-call way (measure, then write): the bytes the encoder has always given.
std::vector<uint8_t> twoPassPng(const std::vector<uint8_t>& pixels, int w, int h, bool alpha) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &bytes, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(bytes);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &bytes, 0, pixels.data(), 0, nullptr));
    out.resize(bytes);
    png_image_free(&img);
    return out;
}

TEST(Png, EncodingGivesTheSameBytesAsMeasuringFirst) {
    // Noise compresses badly (the output comes near libpng's bound), a gradient well.
    struct Case { const char* name; int w, h; bool noise; bool alpha; };
    const Case cases[] = {
        {"noise with alpha", 97, 61, true, true},
        {"noise without alpha", 97, 61, true, false},
        {"gradient without alpha", 1024, 768, false, false},
        {"one pixel", 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba(static_cast<size_t>(c.w) * c.h * 4);
        uint32_t x = 12345;
        for (size_t i = 0; i < rgba.size(); ++i) {
            x = x * 1103515245u + 12345u;
            rgba[i] = c.noise ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>((i / 4) % 1024 / 4 + i % 4);
        }
        std::vector<uint8_t> expected;
        if (c.alpha) {
            expected = twoPassPng(rgba, c.w, c.h, true);
        } else {
            std::vector<uint8_t> rgb;
            for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
            expected = twoPassPng(rgb, c.w, c.h, false);
        }
        std::vector<uint8_t> png = {9, 9, 9};  // whatever was in the buffer is replaced
        ASSERT_TRUE(encodePng(rgba.data(), c.w, c.h, c.alpha, png));
        EXPECT_EQ(png, expected);
        // A refused picture leaves nothing behind that could pass for a PNG.
        EXPECT_FALSE(encodePng(rgba.data(), 0, c.h, c.alpha, png));
        EXPECT_TRUE(png.empty());
    }
}

TEST(Png, MalformedInputIsRefusedWithAReason) {
    std::vector<uint8_t> good = pngOf(16, 16, {1, 2, 3, 4});
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"not a PNG", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated in the middle", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"truncated after the header", std::vector<uint8_t>(good.begin(), good.begin() + 33)},
        {"zero width", headerOnlyPng(0, 10)},
        {"over the side limit", headerOnlyPng(kMaxTextureSide + 1, 4)},
        {"absurd size", headerOnlyPng(1000000, 1000000)},
    };
    for (const auto& c : cases) {
        int w = -1, h = -1;
        std::vector<uint8_t> out = {1, 2, 3};
        std::string why;
        EXPECT_FALSE(decodePng(c.bytes.data(), c.bytes.size(), w, h, out, &why)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

class PictureTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("wardlebee_core_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        write("red 10x20.png", pngOf(10, 20, {255, 0, 0, 255}));
        write("blue 30x5.png", pngOf(30, 5, {0, 0, 255, 255}));
        write("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
        oldRoot = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir.string());
        TextureCache::getInstance()->removeAllTextures();
        setLogSink([this](LogKind k, const std::string& line) {
            if (k == LogKind::Assert) asserts.push_back(line);
        });
    }
    void TearDown() override {
        setLogSink(nullptr);
        TextureCache::getInstance()->setDecodeOnFirstRead(false);
        TextureCache::getInstance()->setUnusedBudget(TextureCache::kDefaultUnusedBudget);
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setAssetRoot(oldRoot);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir;
    std::string oldRoot;
    std::vector<std::string> asserts;
};

// A long session holds what its screens show plus a bounded reserve of pictures no screen
// holds, the ones unused longest going first; a held picture is never dropped, however old.
TEST_F(PictureTest, PicturesNothingHoldsAreDroppedLeastRecentlyUsedFirstPastTheBudget) {
    auto* cache = TextureCache::getInstance();
    for (const char* name : {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}) write(name, pngOf(10, 10, {9, 9, 9, 255}));
    cache->setUnusedBudget(2 * 10 * 10 * 4);  // two of them
    auto present = [&](const char* name) { return cache->getTextureForKey(name) != nullptr; };

    RefPtr<Sprite> held(Sprite::create("p1.png"));  // the oldest, but on screen
    cache->addImage("p2.png");
    cache->addImage("p3.png");
    AutoreleasePool::drain();
    cache->addImage("p2.png");  // used again: p3 is now the one unused longest
    AutoreleasePool::drain();
    cache->addImage("p4.png");  // fresh, held by this frame until the drain
    EXPECT_TRUE(present("p2.png") && present("p3.png") && present("p4.png")) << "two unused is the budget exactly";
    AutoreleasePool::drain();
    cache->addImage("p5.png");  // p2, p3, p4 unused: one too many
    EXPECT_FALSE(present("p3.png"));
    EXPECT_TRUE(present("p1.png") && present("p2.png") && present("p4.png") && present("p5.png"));
    // A dropped picture comes back from its file on the next use.
    EXPECT_EQ(cache->addImage("p3.png")->getPixelsWide(), 10);
    EXPECT_TRUE(asserts.empty());

    // A picture handed out this frame survives the decoding of the next one, even with no
    // reserve at all: the caller has not attached it yet.
    cache->setUnusedBudget(0);
    AutoreleasePool::drain();
    Texture2D* justHanded = cache->addImage("p2.png");
    cache->addImage("p4.png");
    EXPECT_EQ(cache->getTextureForKey("p2.png"), justHanded);
    EXPECT_TRUE(present("p1.png"));
    AutoreleasePool::drain();
    cache->trimUnused();
    EXPECT_FALSE(present("p2.png") || present("p3.png") || present("p4.png") || present("p5.png"));
    EXPECT_TRUE(present("p1.png"));
}

TEST_F(PictureTest, SpriteTakesItsSizeFromThePictureAndFollowsASwap) {
    Sprite* s = Sprite::create("red 10x20.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    EXPECT_FALSE(s->getTexture()->isPlaceholder());
    s->setTexture("blue 30x5.png");
    EXPECT_EQ(s->getContentSize(), Size(30, 5));
    EXPECT_EQ(s->getTexture(), TextureCache::getInstance()->addImage("blue 30x5.png"));
    EXPECT_TRUE(asserts.empty());
}

namespace {

std::vector<uint8_t> noise(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (auto& b : px) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return px;
}

// A one-channel grey PNG: a kind the row decoder leaves to the general one.
std::vector<uint8_t> greyPng(int w, int h) {
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(img));
    png_alloc_size_t bytes = out.size();
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &bytes, 0, grey.data(), 0, nullptr));
    out.resize(bytes);
    return out;
}

}  // namespace

// Headless screenshots trade size for speed: the same pixels, with or without alpha.
TEST(Png, TheFastEncodingKeepsThePixels) {
    struct Case { const char* name; int w, h; bool noise; bool alpha; };
    const Case cases[] = {
        {"noise with alpha", 97, 61, true, true},
        {"noise without alpha", 97, 61, true, false},
        {"a frame", 1024, 768, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba = noise(c.w, c.h, 77);
        if (!c.noise)
            for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i / 4) % 1024 / 4 + i % 4);
        std::vector<uint8_t> small, fast, fromSmall, fromFast;
        ASSERT_TRUE(encodePng(rgba.data(), c.w, c.h, c.alpha, small));
        ASSERT_TRUE(encodePng(rgba.data(), c.w, c.h, c.alpha, fast, PngEncoding::Fast));
        int w = 0, h = 0;
        ASSERT_TRUE(decodePng(small.data(), small.size(), w, h, fromSmall));
        ASSERT_TRUE(decodePng(fast.data(), fast.size(), w, h, fromFast));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(fromFast, fromSmall);
        EXPECT_NE(fast, small) << "the fast setting is a setting of its own";
    }
}

TEST_F(PictureTest, DecodingAheadGivesTheSamePixelsAFewRowsAtATime) {
    auto* cache = TextureCache::getInstance();
    EXPECT_FALSE(cache->addImage("red 10x20.png")->isDecodePending()) << "off by default: decoded at once";
    std::vector<uint8_t> rgba, rgb;
    ASSERT_TRUE(encodePng(noise(37, 23, 1).data(), 37, 23, true, rgba));
    ASSERT_TRUE(encodePng(noise(37, 23, 2).data(), 37, 23, false, rgb));
    struct Case { const char* name; std::vector<uint8_t> png; int calls; };
    const Case cases[] = {
        {"rgba.png", rgba, 5},  // 23 rows, 5 a call
        {"rgb.png", rgb, 5},
        {"grey.png", greyPng(37, 23), 1},  // the general decoder, in one go
    };
    cache->setDecodeAhead(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.png);
        Texture2D* tex = cache->addImage(c.name);
        EXPECT_TRUE(tex->isDecodePending());
        EXPECT_EQ(tex->getContentSize(), Size(37, 23)) << "the size is known before the pixels";
        int calls = 0;
        while (tex->isDecodePending() && calls < 50) {
            cache->decodeAheadRows(5);
            ++calls;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(cache->pendingDecodes(), 0u);
        int w = 0, h = 0;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(decodePng(c.png.data(), c.png.size(), w, h, expected));
        EXPECT_EQ(tex->getPixels(), expected);
    }

    // Read half-way: the pixels are all there at once, and the half-done decoding is dropped.
    write("late.png", rgba);
    write("next.png", rgb);
    Texture2D* late = cache->addImage("late.png");
    Texture2D* next = cache->addImage("next.png");
    EXPECT_EQ(cache->pendingDecodes(), 2u);
    cache->decodeAheadRows(10);
    EXPECT_TRUE(late->isDecodePending());
    int w = 0, h = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(decodePng(rgba.data(), rgba.size(), w, h, expected));
    EXPECT_EQ(late->getPixels(), expected);
    EXPECT_EQ(cache->decodeAheadRows(23), 1) << "the next picture, whole";
    EXPECT_FALSE(next->isDecodePending());

    // Turning it off decodes whatever still waits.
    write("last.png", rgba);
    Texture2D* last = cache->addImage("last.png");
    cache->setDecodeAhead(false);
    EXPECT_FALSE(last->isDecodePending());
    EXPECT_EQ(last->getPixels(), expected);
    EXPECT_TRUE(asserts.empty());
}

// A screen about to come opens its pictures early and quietly: only the window decodes ahead,
// a picture that cannot be opened is left for its screen to report, and the screen's own
// request finds the one already waiting.
TEST_F(PictureTest, PrefetchOpensAPictureAheadQuietlyOnlyWhenDecodingAhead) {
    auto* cache = TextureCache::getInstance();
    EXPECT_EQ(cache->prefetch("red 10x20.png"), nullptr) << "decode-ahead off: nothing to gain";
    EXPECT_EQ(cache->pendingDecodes(), 0u);
    EXPECT_FALSE(cache->addImage("red 10x20.png")->isDecodePending()) << "and nothing was cached by it";

    cache->removeAllTextures();
    cache->setDecodeAhead(true);
    Texture2D* early = cache->prefetch("blue 30x5.png");
    ASSERT_NE(early, nullptr);
    RefPtr<Texture2D> held(early);
    EXPECT_TRUE(early->isDecodePending());
    EXPECT_EQ(early->getContentSize(), Size(30, 5));
    EXPECT_EQ(cache->prefetch("blue 30x5.png"), early) << "asked twice, opened once";
    EXPECT_EQ(cache->addImage("blue 30x5.png"), early) << "the screen's own request finds it";
    EXPECT_EQ(cache->pendingDecodes(), 1u);

    for (const char* name : {"nowhere.png", "broken.png", "../escape.png"}) {
        EXPECT_EQ(cache->prefetch(name), nullptr) << name;
    }
    EXPECT_EQ(cache->pendingDecodes(), 1u);
    EXPECT_TRUE(asserts.empty()) << asserts.front();
    // Reported when the screen itself asks, once, as without the prefetch.
    EXPECT_TRUE(cache->addImage("nowhere.png")->isPlaceholder());
    cache->addImage("nowhere.png");
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_NE(asserts[0].find("\"nowhere.png\" is missing"), std::string::npos) << asserts[0];

    for (int i = 0; i < 1000 && cache->pendingDecodes(); ++i) cache->decodeAheadRows(100);
    ASSERT_EQ(cache->pendingDecodes(), 0u);
    const std::vector<uint8_t> blue = pngOf(30, 5, {0, 0, 255, 255});
    int w = 0, h = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(decodePng(blue.data(), blue.size(), w, h, expected));
    EXPECT_EQ(early->getPixels(), expected);
    cache->setDecodeAhead(false);
}

TEST_F(PictureTest, APictureBrokenAfterItsHeaderBecomesACheckerboardOfItsSizeReportedOnce) {
    auto* cache = TextureCache::getInstance();
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(noise(40, 30, 3).data(), 40, 30, true, png));
    png.resize(png.size() / 2);
    write("half.png", png);
    write("half again.png", png);
    cache->setDecodeAhead(true);
    Texture2D* ahead = cache->addImage("half.png");
    Texture2D* read = cache->addImage("half again.png");
    EXPECT_EQ(ahead->getContentSize(), Size(40, 30));
    for (int i = 0; i < 1000 && ahead->isDecodePending(); ++i) cache->decodeAheadRows(8);
    const std::vector<uint8_t>& px = read->getPixels();  // the other on first read
    cache->setDecodeAhead(false);
    ASSERT_EQ(asserts.size(), 2u);
    EXPECT_NE(asserts[0].find("\"half.png\" does not decode"), std::string::npos) << asserts[0];
    EXPECT_NE(asserts[1].find("\"half again.png\" does not decode"), std::string::npos) << asserts[1];
    EXPECT_EQ(Texture2D::createPlaceholder(40, 30)->getPixels().size(), 40u * 30 * 4);
    for (Texture2D* t : {ahead, read}) {
        const std::vector<uint8_t>& p = t == read ? px : t->getPixels();
        ASSERT_EQ(p.size(), 40u * 30 * 4);
        EXPECT_EQ((std::vector<uint8_t>(p.begin(), p.begin() + 4)), (std::vector<uint8_t>{255, 0, 255, 255}));
        const size_t blackAt = 8 * 4;  // the next square along the top row
        EXPECT_EQ((std::vector<uint8_t>(p.begin() + blackAt, p.begin() + blackAt + 4)), (std::vector<uint8_t>{0, 0, 0, 255}));
    }
}

namespace {

struct Chunk { size_t at; uint32_t length; std::string type; };

uint32_t getBE(const std::vector<uint8_t>& v, size_t at) {
    return (uint32_t{v[at]} << 24) | (uint32_t{v[at + 1]} << 16) | (uint32_t{v[at + 2]} << 8) | uint32_t{v[at + 3]};
}

std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = getBE(png, at);
        out.push_back({at, length, std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8)});
        at += 12 + length;
    }
    return out;
}

const Chunk& chunkNamed(const std::vector<Chunk>& chunks, const char* type) {
    for (const Chunk& c : chunks)
        if (c.type == type) return c;
    ADD_FAILURE() << "no " << type;
    return chunks.front();
}

// The picture's image data replaced by bytes that are no zlib stream, with the checksum made
// right again: whole to anyone who reads only the chunks.
std::vector<uint8_t> garbageWithGoodChecksums(std::vector<uint8_t> png) {
    const Chunk idat = chunkNamed(chunksOf(png), "IDAT");
    for (uint32_t i = 0; i < idat.length; ++i) png[idat.at + 8 + i] = 0xA5;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[idat.at + 4], idat.length + 4));
    for (int k = 0; k < 4; ++k) png[idat.at + 8 + idat.length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    return png;
}

}  // namespace

// The headless way of opening pictures changes when they are decoded, never what they are:
// every file, sound or broken, gives the same size, placeholder, pixels, opacity and reports
// as when it is decoded at once. A file whose chunks are not whole is decoded at once.
TEST_F(PictureTest, DecodingOnFirstReadGivesWhatDecodingAtOnceGives) {
    auto* cache = TextureCache::getInstance();
    std::vector<uint8_t> rgba, rgb, translucent;
    ASSERT_TRUE(encodePng(noise(37, 23, 4).data(), 37, 23, true, rgba));
    ASSERT_TRUE(encodePng(noise(37, 23, 5).data(), 37, 23, false, rgb));
    translucent = pngOf(20, 10, {10, 200, 30, 254});
    const std::vector<Chunk> chunks = chunksOf(rgba);
    auto without = [&](const char* type) {  // the whole chunk cut out
        const Chunk& c = chunkNamed(chunks, type);
        std::vector<uint8_t> v = rgba;
        v.erase(v.begin() + static_cast<long>(c.at), v.begin() + static_cast<long>(c.at + 12 + c.length));
        return v;
    };
    // A header the decoder refuses, in chunks whole to anyone who reads only the chunks.
    auto withHeaderSize = [&](uint32_t w, uint32_t h, uint8_t colourType = 6) {
        std::vector<uint8_t> v = rgba;
        const size_t at = chunkNamed(chunks, "IHDR").at;
        for (int k = 0; k < 4; ++k) {
            v[at + 8 + k] = static_cast<uint8_t>(w >> (24 - 8 * k));
            v[at + 12 + k] = static_cast<uint8_t>(h >> (24 - 8 * k));
        }
        v[at + 17] = colourType;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &v[at + 4], 17));
        for (int k = 0; k < 4; ++k) v[at + 21 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        return v;
    };
    std::vector<uint8_t> badChecksum = rgba;
    badChecksum[chunkNamed(chunks, "IDAT").at + 8] ^= 0x01;
    // putOff: decoding waits for the first read; reports: the assertion lines either way.
    struct Case { const char* name; std::vector<uint8_t> png; bool putOff; size_t reports; };
    const Case cases[] = {
        {"rgba.png", rgba, true, 0},
        {"rgb.png", rgb, true, 0},
        {"grey.png", greyPng(37, 23), true, 0},
        {"opaque.png", pngOf(8, 8, {1, 2, 3, 255}), true, 0},
        {"translucent.png", translucent, true, 0},
        {"truncated.png", std::vector<uint8_t>(rgba.begin(), rgba.begin() + static_cast<long>(rgba.size() / 2)), false, 1},
        {"one byte short.png", std::vector<uint8_t>(rgba.begin(), rgba.end() - 1), false, 0},
        {"bad checksum.png", badChecksum, false, 1},
        {"no end.png", without("IEND"), false, 0},  // the pixels are all there
        {"no image data.png", without("IDAT"), false, 1},
        {"header only.png", headerOnlyPng(40, 30), false, 1},
        {"zero wide.png", withHeaderSize(0, 23), false, 1},
        {"zero high.png", withHeaderSize(37, 0), false, 1},
        {"too wide.png", withHeaderSize(kMaxTextureSide + 1, 23), false, 1},
        {"too high.png", withHeaderSize(37, kMaxTextureSide + 1), false, 1},
        {"no such colour type.png", withHeaderSize(37, 23, 5), false, 1},
        {"not a png.png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, false, 1},
    };
    struct Seen {
        Size size;
        bool placeholder = false;
        std::vector<uint8_t> pixels;
        bool opaque = false;
        size_t reports = 0;
    };
    auto open = [&](const Case& c, bool onFirstRead) {
        cache->removeAllTextures();
        asserts.clear();
        cache->setDecodeOnFirstRead(onFirstRead);
        RefPtr<Texture2D> t(cache->addImage(c.name));
        EXPECT_EQ(t->isDecodePending(), onFirstRead && c.putOff);
        if (onFirstRead && c.putOff) {
            EXPECT_EQ(t->heldBytes(), c.png.size()) << "only the file is kept";
            EXPECT_EQ(asserts.size(), 0u);
        }
        EXPECT_EQ(cache->pendingDecodes(), 0u) << "no queue: nothing decodes ahead";
        Seen s{t->getContentSize(), t->isPlaceholder(), {}, t->isOpaque(), 0};
        s.pixels = t->getPixels();
        s.reports = asserts.size();
        EXPECT_FALSE(t->isDecodePending());
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.png);
        const Seen atOnce = open(c, false);
        const Seen onRead = open(c, true);
        cache->setDecodeOnFirstRead(false);
        EXPECT_EQ(onRead.size, atOnce.size);
        EXPECT_EQ(onRead.placeholder, atOnce.placeholder);
        EXPECT_EQ(onRead.pixels, atOnce.pixels);
        EXPECT_EQ(onRead.opaque, atOnce.opaque);
        EXPECT_EQ(onRead.reports, atOnce.reports);
        EXPECT_EQ(atOnce.reports, c.reports);
    }
}

// Whole chunks around image data that is no zlib stream: the one breakage a put-off decoding
// meets only when the picture is read. It then becomes the checkerboard in its header's size,
// reported once, as a picture the window decodes ahead does.
TEST_F(PictureTest, APictureOpenedForFirstReadAndBrokenInsideIsReportedWhenRead) {
    auto* cache = TextureCache::getInstance();
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(noise(40, 30, 6).data(), 40, 30, true, png));
    write("garbled.png", garbageWithGoodChecksums(png));
    cache->setDecodeOnFirstRead(true);
    Texture2D* t = cache->addImage("garbled.png");
    cache->setDecodeOnFirstRead(false);
    EXPECT_TRUE(t->isDecodePending());
    EXPECT_TRUE(asserts.empty());
    EXPECT_TRUE(t->isOpaque()) << "the checkerboard";
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_NE(asserts[0].find("\"garbled.png\" does not decode"), std::string::npos) << asserts[0];
    const std::vector<uint8_t>& p = t->getPixels();
    ASSERT_EQ(p.size(), 40u * 30 * 4);
    EXPECT_EQ((std::vector<uint8_t>(p.begin(), p.begin() + 4)), (std::vector<uint8_t>{255, 0, 255, 255}));
    EXPECT_EQ(asserts.size(), 1u);
}

// The reserve of pictures nothing holds weighs what each keeps: its file while it waits to be
// decoded, its pixels once it has been read.
TEST_F(PictureTest, TheReserveWeighsFilesOfPicturesNotReadAndPixelsOfThoseRead) {
    auto* cache = TextureCache::getInstance();
    const std::vector<uint8_t> png = pngOf(64, 64, {7, 7, 7, 255});
    for (const char* name : {"q1.png", "q2.png", "q3.png", "q4.png", "q5.png"}) write(name, png);
    cache->setDecodeOnFirstRead(true);
    cache->setUnusedBudget(2 * png.size());  // two files, far less than one picture's pixels
    auto present = [&](const char* name) { return cache->getTextureForKey(name) != nullptr; };
    cache->addImage("q1.png");
    cache->addImage("q2.png");
    AutoreleasePool::drain();
    cache->addImage("q3.png");
    EXPECT_TRUE(present("q1.png") && present("q2.png") && present("q3.png")) << "two files unused: the budget exactly";
    AutoreleasePool::drain();
    cache->addImage("q4.png");  // q1, q2, q3 unused: q1 goes, the oldest
    EXPECT_FALSE(present("q1.png"));
    EXPECT_TRUE(present("q2.png") && present("q3.png") && present("q4.png"));
    cache->getTextureForKey("q3.png")->getPixels();  // now 16 KB of pixels
    AutoreleasePool::drain();
    cache->addImage("q5.png");  // q2 goes as the oldest, then q3 for its weight
    cache->setDecodeOnFirstRead(false);
    EXPECT_FALSE(present("q2.png"));
    EXPECT_FALSE(present("q3.png"));
    EXPECT_TRUE(present("q4.png") && present("q5.png"));
    EXPECT_TRUE(asserts.empty());
}

// A screenshot's waiting pictures decoded side by side: the same pixels as a read gives, and a
// broken one reported on the caller's own thread, once.
TEST_F(PictureTest, WaitingPicturesDecodedTogetherAreThoseAReadGives) {
    auto* cache = TextureCache::getInstance();
    std::vector<std::vector<uint8_t>> files;
    std::vector<Texture2D*> pictures;
    cache->setDecodeOnFirstRead(true);
    for (uint32_t i = 0; i < 6; ++i) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(encodePng(noise(30 + static_cast<int>(i), 20, 10 + i).data(), 30 + static_cast<int>(i), 20, i % 2 == 0, png));
        const std::string name = "w" + std::to_string(i) + ".png";
        write(name, png);
        files.push_back(png);
        pictures.push_back(cache->addImage(name));
    }
    std::vector<uint8_t> garbled;
    ASSERT_TRUE(encodePng(noise(16, 16, 3).data(), 16, 16, true, garbled));
    write("garbled.png", garbageWithGoodChecksums(garbled));
    Texture2D* broken = cache->addImage("garbled.png");
    cache->setDecodeOnFirstRead(false);
    Texture2D* atOnce = cache->addImage("red 10x20.png");
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> reportedOn;
    setLogSink([&](LogKind k, const std::string& line) {
        if (k != LogKind::Assert) return;
        asserts.push_back(line);
        reportedOn.push_back(std::this_thread::get_id());
    });
    std::vector<Texture2D*> list = pictures;
    list.insert(list.end(), {broken, atOnce, nullptr, pictures[2], broken});
    decodeWaitingPictures(list, 3);
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(pictures[i]->isDecodePending());
        int w = 0, h = 0;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(decodePng(files[i].data(), files[i].size(), w, h, expected));
        EXPECT_EQ(pictures[i]->getPixels(), expected);
    }
    EXPECT_FALSE(broken->isDecodePending());
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_NE(asserts[0].find("\"garbled.png\" does not decode"), std::string::npos) << asserts[0];
    EXPECT_EQ(reportedOn[0], caller);
    EXPECT_EQ(broken->getPixels().size(), 16u * 16 * 4);
    EXPECT_EQ(atOnce->getPixels().size(), 10u * 20 * 4);
}

TEST_F(PictureTest, MissingOrBrokenPicturesShowThePlaceholderAndAreReportedOnce) {
    for (const char* name : {"nowhere.png", "broken.png", "../escape.png"}) {
        asserts.clear();
        Sprite* a = Sprite::create(name);
        Sprite* b = Sprite::create(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->getTexture()->isPlaceholder()) << name;
        EXPECT_EQ(a->getContentSize(), Size(64, 64)) << name;
        EXPECT_EQ(a->getTexture(), b->getTexture()) << name;
        ASSERT_EQ(asserts.size(), 1u) << name;
        EXPECT_NE(asserts[0].find(name), std::string::npos) << asserts[0];
    }
    Texture2D* ph = Texture2D::createPlaceholder(64, 64);
    const auto& px = ph->getPixels();
    EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)), (std::vector<uint8_t>{255, 0, 255, 255}));
    size_t nextSquare = 8 * 4;
    EXPECT_EQ((std::vector<uint8_t>(px.begin() + static_cast<long>(nextSquare), px.begin() + static_cast<long>(nextSquare) + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST_F(PictureTest, DrawEmitsOneQuadWithTheFullTransformColourAndOpacity) {
    Node* parent = addNode();
    parent->setOpacity(128);
    Sprite* s = Sprite::create("red 10x20.png");
    parent->addChild(s);
    s->setPosition(100, 100);
    s->setScale(-2, 1);  // mirrored
    s->setOpacity(128);
    s->setColor(Color3B{10, 20, 30});
    DrawList list;
    Director::getInstance()->visit(list);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, s->getTexture());
    EXPECT_EQ(list.commands[0].indexCount, 6u);
    ASSERT_EQ(list.vertices.size(), 4u);
    const DrawVertex& bl = list.vertices[0];
    const DrawVertex& tr = list.vertices[3];
    EXPECT_FLOAT_EQ(bl.x, 110);  // the left edge lands right of the anchor
    EXPECT_FLOAT_EQ(bl.y, 90);
    EXPECT_FLOAT_EQ(tr.x, 90);
    EXPECT_FLOAT_EQ(tr.y, 110);
    EXPECT_EQ(bl.u, 0);
    EXPECT_EQ(bl.v, 1);  // the bottom of the quad shows the picture's last row
    EXPECT_EQ(bl.color, (Color4B{10, 20, 30, 64}));

    s->setRotationSkewY(-180);  // swung shut the other way: mirrored back
    s->setFlippedY(true);
    list.clear();
    Director::getInstance()->visit(list);
    EXPECT_NEAR(list.vertices[0].x, 90, 1e-4);
    EXPECT_EQ(list.vertices[0].v, 0);
}

TEST_F(PictureTest, FrameAnimationSwapsPicturesOnTimeAndCanRestore) {
    Sprite* s = Sprite::create("red 10x20.png");
    scene->addChild(s);
    Texture2D* red = s->getTexture();
    Texture2D* blue = TextureCache::getInstance()->addImage("blue 30x5.png");
    Animation* anim = Animation::create({"blue 30x5.png", "red 10x20.png"}, 0.3f);
    anim->setRestoreOriginalFrame(true);
    s->runAction(Sequence::create({Animate::create(anim), mark("done")}));
    frames(1);
    EXPECT_EQ(s->getTexture(), blue);
    EXPECT_EQ(s->getContentSize(), Size(30, 5));
    frames(18);  // offset 18: 0.3 s
    EXPECT_EQ(s->getTexture(), red);
    frames(18);  // 0.6 s: finished, original back
    EXPECT_EQ(s->getTexture(), red);
    EXPECT_EQ(events.size(), 1u);

    // Looping forever, the way a waving hand does.
    s->runAction(RepeatForever::create(Animate::create(Animation::create({"blue 30x5.png", "red 10x20.png"}, 0.3f))));
    std::vector<Texture2D*> seen;
    frames(1);
    for (int i = 0; i < 5; ++i) {
        frames(18);
        seen.push_back(s->getTexture());
    }
    EXPECT_EQ(seen, (std::vector<Texture2D*>{red, blue, red, blue, red}));
}

}  // namespace
}  // namespace eng::test

// Small pictures and one-call frames shared by the render tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/node.h"
#include "engine/sprites/texture.h"

namespace render_test {

// Created objects are autoreleased and the director is not running to drain the pool: drain
// it once every test is done, so leak checkers see only real leaks.
struct DrainPoolAtExit : ::testing::Environment {
    void TearDown() override { eng::AutoreleasePool::drain(); }
};
inline ::testing::Environment* const kDrainPool = ::testing::AddGlobalTestEnvironment(new DrainPoolAtExit);

// A w x h picture whose pixel colour is f(x, y) (y down).
inline eng::Texture2D* texture(int w, int h, const std::function<eng::Color4B(int, int)>& f) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = f(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    }
    return eng::Texture2D::createWithPixels(w, h, std::move(px));
}

inline eng::Texture2D* solid(int w, int h, eng::Color4B c) {
    return texture(w, h, [c](int, int) { return c; });
}

// With WARDLEBEE_RENDER_SHOTS=DIR, every frame a test draws is kept as DIR/Suite.Test-N.png,
// blown up with square pixels so a 64 x 48 scene can be judged by eye.
inline void keepShot(const eng::Image& img) {
    const char* dir = std::getenv("WARDLEBEE_RENDER_SHOTS");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!dir || !*dir || !test || img.empty()) return;
    static std::map<std::string, int> frames;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const int zoom = img.width <= 128 ? 8 : img.width <= 256 ? 4 : 1;
    eng::Image big;
    big.width = img.width * zoom;
    big.height = img.height * zoom;
    big.rgba.resize(static_cast<size_t>(big.width) * big.height * 4);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            const uint8_t* s = img.at(x / zoom, y / zoom);
            std::copy(s, s + 4, &big.rgba[(static_cast<size_t>(y) * big.width + x) * 4]);
        }
    }
    eng::savePngFile(big, std::string(dir) + "/" + name + "-" + std::to_string(++frames[name]) + ".png");
}

// One software frame of `root` where one design unit is one pixel (design = frame = w x h).
inline eng::Image renderNode(eng::Node* root, int w, int h, eng::Color4B clear = {0, 0, 0, 255}) {
    eng::DrawList list;
    root->visit(list, eng::AffineTransform::identity(), 1.0f);
    auto r = eng::SdlRenderer::createSoftware(w, h);
    r->setDesignSize(eng::Size(static_cast<float>(w), static_cast<float>(h)));
    r->setClearColor(clear);
    r->render(list);
    eng::Image img;
    r->readPixels(img);
    keepShot(img);
    return img;
}

// The colour at design point (x, y), y up, of an image whose pixels are design units.
inline eng::Color4B at(const eng::Image& img, int x, int yUp) {
    const uint8_t* p = img.at(x, img.height - 1 - yUp);
    return {p[0], p[1], p[2], p[3]};
}

constexpr eng::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

}  // namespace render_test

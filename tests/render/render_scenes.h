// Scenes shared by the window tests and the render benchmark: built from generated pictures,
// so they need no asset pack.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/render_texture.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"

namespace render_scenes {

// A w x h picture: a colour gradient, with alpha falling off towards the edges unless opaque.
inline eng::Texture2D* picture(int w, int h, uint8_t hue, bool opaque) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = hue;
            const float dx = 2.0f * x / w - 1, dy = 2.0f * y / h - 1;
            p[3] = opaque ? 255 : static_cast<uint8_t>(255 * std::fmax(0.0f, 1 - 0.7f * (dx * dx + dy * dy)));
        }
    }
    return eng::Texture2D::createWithPixels(w, h, std::move(px));
}

// The frame the performance targets speak of: three full-screen pictures (the first opaque
// unless allAlpha), 40 sprites (one in `turnedEvery` turned, as on the game's screens most
// pictures are upright) and 300 particles, in the 1024 x 768 design space.
inline eng::Scene* busyScene(bool allAlpha = false, int turnedEvery = 4) {
    eng::Random::seed(1);
    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* full = eng::Sprite::createWithTexture(picture(1024, 768, uint8_t(60 * i), i == 0 && !allAlpha));
        full->setPosition(512, 384);
        scene->addChild(full);
    }
    eng::Texture2D* small = picture(96, 96, 200, false);
    for (int i = 0; i < 40; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(small);
        s->setPosition(60.0f + (i % 10) * 100.0f, 120.0f + (i / 10) * 160.0f);
        if (turnedEvery > 0 && i % turnedEvery == 0) s->setRotation(static_cast<float>(10 + i * 9));
        s->setScale(0.6f + 0.02f * i);
        s->setOpacity(static_cast<uint8_t>(150 + i * 2));
        scene->addChild(s, 1);
    }
    eng::ParticleConfig c;
    c.maxParticles = 300;
    c.life = 3;
    c.lifeVar = 0.5f;
    c.speed = 120;
    c.speedVar = 40;
    c.angle = 90;
    c.angleVar = 60;
    c.gravity = {0, -40};
    c.startSize = 24;
    c.startSizeVar = 8;
    c.endSize = 8;
    c.startColor = {1, 0.7f, 0.3f, 1};
    c.endColor = {1, 0.2f, 0.1f, 0.2f};
    c.emissionRate = 1000;
    c.blend = eng::BlendMode::Additive;
    eng::ParticleSystem* ps = eng::ParticleSystem::createWithConfig(c);
    ps->setPosition(512, 200);
    for (int i = 0; i < 120; ++i) ps->update(1.0f / 60);  // full before the first frame
    scene->addChild(ps, 2);
    return scene;
}

// Every kind of drawing the game does, once: pictures turned, mirrored and faded, a shutter on
// its Y angle, particles, a progress bar and a render texture with an erased hole.
inline eng::Scene* showcaseScene() {
    eng::Random::seed(3);
    eng::Scene* scene = eng::Scene::create();
    eng::Sprite* bg = eng::Sprite::createWithTexture(picture(1024, 768, 90, true));
    bg->setPosition(512, 384);
    scene->addChild(bg);
    eng::Texture2D* card = picture(160, 120, 230, false);
    const float turns[] = {0, 30, -60};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(card);
        s->setPosition(180.0f + 300.0f * i, 600);
        s->setRotation(turns[i]);
        scene->addChild(s, 1);
    }
    eng::Sprite* mirrored = eng::Sprite::createWithTexture(card);
    mirrored->setPosition(180, 380);
    mirrored->setScale(-1.2f, 1.2f);
    scene->addChild(mirrored, 1);
    eng::Sprite* shutter = eng::Sprite::createWithTexture(card);
    shutter->setAnchorPoint({0, 0.5f});
    shutter->setPosition(420, 380);
    shutter->setRotationSkewY(-140);
    scene->addChild(shutter, 1);
    eng::Sprite* faded = eng::Sprite::createWithTexture(card);
    faded->setPosition(780, 380);
    faded->setOpacity(110);
    scene->addChild(faded, 1);

    eng::ProgressTimer* bar = eng::ProgressTimer::create(eng::Sprite::createWithTexture(picture(60, 200, 255, true)));
    bar->setMidpoint({0.5f, 0});
    bar->setBarChangeRate({1, 1});
    bar->setPercentage(60);
    bar->setAnchorPoint({0.5f, 0});
    bar->setPosition(940, 60);
    scene->addChild(bar, 2);

    eng::RenderTexture* water = eng::RenderTexture::create(1024, 768);
    water->setPosition(512, 384);
    water->clear(0.2f, 0.4f, 1.0f, 0.6f);
    eng::RefPtr<eng::Sprite> eraser = eng::Sprite::createWithTexture(picture(200, 120, 0, false));
    eraser->setBlendMode(eng::BlendMode::Erase);
    eraser->setRotation(-30);
    water->begin();
    for (int i = 0; i < 5; ++i) {
        eraser->setPosition(300.0f + 60.0f * i, 160.0f + 10.0f * i);
        water->drawNode(eraser.get());
    }
    water->end();
    scene->addChild(water, 3);

    eng::ParticleConfig c;
    c.maxParticles = 80;
    c.life = 2;
    c.speed = 90;
    c.angleVar = 180;
    c.startSize = 30;
    c.endSize = 10;
    c.emissionRate = 500;
    c.startColor = {1, 1, 0.6f, 1};
    c.endColor = {1, 0.4f, 0.8f, 0.3f};
    c.blend = eng::BlendMode::Additive;
    eng::ParticleSystem* ps = eng::ParticleSystem::createWithConfig(c);
    ps->setPosition(700, 180);
    for (int i = 0; i < 60; ++i) ps->update(1.0f / 60);
    scene->addChild(ps, 4);
    return scene;
}

}  // namespace render_scenes

/*
 * Gives a node a picture and draws it as one quad. The create and init functions that take a
 * picture all end in setTexture(Texture2D*), which keeps the content size in step with the
 * texture; draw() passes that size, the colour and the flips to appendTexturedQuad(), which builds
 * the four vertices.
 */
#include "engine/sprites/sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

Sprite* Sprite::create() { return createAndInit<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    if (!s->initWithFile(file)) {
        // Deleted directly, because the object joins the autorelease pool only once its init has
        // succeeded.
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
    auto* s = new Sprite();
    if (!s->initWithTexture(tex)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    return initWithTexture(TextureCache::getInstance()->addImage(file));
}

bool Sprite::initWithTexture(Texture2D* tex) {
    if (!init()) return false;
    setTexture(tex);
    return true;
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::getInstance()->addImage(file)); }

void Sprite::setTexture(Texture2D* tex) {
    texture_ = tex;
    // A null texture gives the size Size() stands for, and draw() then adds no quad.
    setContentSize(tex ? tex->getContentSize() : Size());
}

void Sprite::draw(DrawList& list, const AffineTransform& worldTransform, float opacity) {
    if (!texture_) return;
    appendTexturedQuad(list, texture_.get(), blend_, worldTransform, contentSize_, color_, opacity,
                       flippedX_, flippedY_);
}

void appendTexturedQuad(DrawList& list, Texture2D* tex, BlendMode blend, const AffineTransform& m,
                        const Size& size, const Color3B& color, float opacity, bool flipX, bool flipY) {
    // The clamp keeps the value within a byte: opacity 0.5 gives 127.5, rounded to 128, and 1.7
    // gives 255.
    auto alpha = static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
    Color4B c{color.r, color.g, color.b, alpha};
    float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
    // v runs down the picture: the bottom edge of the quad shows its last row.
    float vBottom = flipY ? 0.0f : 1.0f, vTop = 1.0f - vBottom;
    // Bottom left, bottom right, top left, top right; us and vs follow the same order, so the
    // three must change together. Flips move only the texture coordinates: with flipX, us becomes
    // 1, 0, 1, 0 while the corners stay put.
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    DrawVertex q[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = m.apply(corners[i]);
        q[i] = DrawVertex{p.x, p.y, us[i], vs[i], c};
    }
    list.addQuad(tex, blend, q);
}

}  // namespace eng

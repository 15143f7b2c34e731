/*
 * Draws a sprite's picture cropped to the part that a percentage leaves visible. The setters keep
 * midpoint, rate and percentage finite and in range, and visibleFraction turns them into a
 * normalised rectangle. draw uses that rectangle twice, scaled by the content size for the quad
 * and flipped for the texture coordinates, so the picture is cut and not squeezed. Texture, blend
 * mode, colour and opacity are read from the sprite at each draw, while the content size is taken
 * over at init.
 */
#include "engine/render/progress_timer.h"

#include <algorithm>
#include <cmath>

#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"

namespace eng {

namespace {

// The node colour and opacity (0..1) as a vertex colour.
Color4B vertexColor(const Color3B& c, float opacity) {
    // Clamped before the cast, which would otherwise wrap; 0.5 gives 127.5 and rounds to 128.
    auto a = static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
    return {c.r, c.g, c.b, a};
}

// `local` is in the node's space (y up); u0..u1 and v0..v1 are texture coordinates with
// v0 the top edge of the picture.
void appendQuad(DrawList& list, Texture2D* tex, BlendMode blend, const AffineTransform& world,
                const Rect& local, float u0, float v0, float u1, float v1, Color4B color) {
    const Vec2 corners[4] = {{local.getMinX(), local.getMinY()}, {local.getMaxX(), local.getMinY()},
                             {local.getMinX(), local.getMaxY()}, {local.getMaxX(), local.getMaxY()}};
    const float us[4] = {u0, u1, u0, u1};
    // The first two corners are the bottom ones, so they take v1, the picture's lower edge.
    const float vs[4] = {v1, v1, v0, v0};
    DrawVertex q[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = world.apply(corners[i]);
        q[i] = {p.x, p.y, us[i], vs[i], color};
    }
    list.addQuad(tex, blend, q);
}

// std::clamp would let NaN through, so NaN and both infinities give the fallback, which the
// setters fill with the current value.
float clampFinite(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    if (!p->initWithSprite(sprite)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    sprite_ = sprite;
    setAnchorPoint({0.5f, 0.5f});
    if (sprite) setContentSize(sprite->getContentSize());
    return true;
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = {clampFinite(m.x, 0, 1, midpoint_.x), clampFinite(m.y, 0, 1, midpoint_.y)};
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    rate_ = {clampFinite(r.x, 0, 1, rate_.x), clampFinite(r.y, 0, 1, rate_.y)};
}

void ProgressTimer::setPercentage(float p) { percentage_ = clampFinite(p, 0, 100, percentage_); }

Rect ProgressTimer::visibleFraction() const {
    const float shown = percentage_ / 100.0f;
    auto span = [&](float mid, float rate, float& lo, float& extent) {
        // With 25 percent, rate 0.5 and midpoint 0.5, the extent is 1 - 0.5 * 0.75 = 0.625 and it
        // starts at 0.1875. Rate 0 always gives the full axis.
        extent = 1.0f - rate * (1.0f - shown);
        lo = mid * (1.0f - extent);
    };
    float x = 0, w = 0, y = 0, h = 0;
    span(midpoint_.x, rate_.x, x, w);
    span(midpoint_.y, rate_.y, y, h);
    return {x, y, w, h};
}

void ProgressTimer::draw(DrawList& list, const AffineTransform& world, float opacity) {
    if (!sprite_ || !sprite_->getTexture()) return;
    const Rect f = visibleFraction();
    // At 0 percent an axis with rate 1 has no extent, and then no quad is added.
    if (f.size.width <= 0 || f.size.height <= 0) return;
    const Size s = getContentSize();
    const Rect local(f.getMinX() * s.width, f.getMinY() * s.height, f.size.width * s.width, f.size.height * s.height);
    const Color3B& mine = getColor();
    const Color3B& pic = sprite_->getColor();
    // The two tints multiply, with 255 as neutral: 128 and 128 give 64, rounded down.
    const Color3B c{static_cast<uint8_t>(mine.r * pic.r / 255), static_cast<uint8_t>(mine.g * pic.g / 255),
                    static_cast<uint8_t>(mine.b * pic.b / 255)};
    // Texture rows run top to bottom, the bar's y runs bottom to top.
    appendQuad(list, sprite_->getTexture(), sprite_->getBlendMode(), world, local, f.getMinX(),
               1.0f - f.getMaxY(), f.getMaxX(), 1.0f - f.getMinY(),
               vertexColor(c, opacity * sprite_->getOpacity() / 255.0f));
}

}  // namespace eng

// The bar-type progress timer: shows the part of a sprite's picture that the percentage
// leaves, shrinking towards the midpoint along the axes the bar change rate names.
//
// For each axis with rate r and midpoint m, the visible extent is e = 1 - r * (1 - p/100) of
// the picture, placed so that it shrinks towards m: it spans [m * (1 - e), m * (1 - e) + e].
// Midpoint (0.5, 0) with rate (1, 1) thus shrinks towards the bottom centre in both
// directions; rate (0, 1) with midpoint (0, 0) is an upright thermometer.
#pragma once

#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& m);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r);
    const Vec2& getBarChangeRate() const { return rate_; }
    // 0..100; values outside are clamped, NaN keeps the old value.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_.get(); }

    // The visible part as a normalised rectangle of the picture, (0,0) bottom-left.
    Rect visibleFraction() const;

    void draw(DrawList& list, const AffineTransform& worldTransform, float opacity) override;
    const char* getClassName() const override { return "ProgressTimer"; }

protected:
    ProgressTimer() = default;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace eng

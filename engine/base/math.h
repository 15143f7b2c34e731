// Plain value types shared by every layer: points, sizes, rectangles, colours and 2D affine
// transforms. No behaviour beyond arithmetic; no allocation.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// The binary operators return new values; += and -= change the vector in place. Equality compares
// floats exactly, so results that were rounded differently can be unequal.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // From (1, 2) to (4, 6) the difference is (-3, -4) and the distance 5.
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// The origin is the corner with the smallest x and y as long as the size is not negative; nothing
// here normalises it. Rect(10, 20, 30, 40) spans x 10..40 with its middle at 25.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges included, as a finger resting on the border of a button still presses it.
    constexpr bool containsPoint(Vec2 p) const {
        // Two rectangles sharing an edge both contain the points on it, so the caller's order of
        // testing decides which one wins.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, which is why identity() can return an empty initialiser.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this ∘ o): first o, then this.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // Order matters. With S scaling by 2 and T moving x by 10, T * S takes x = 1 to 12, while
        // S * T takes it to 22.
        return {a * o.a + c * o.b,  b * o.a + d * o.b,  a * o.c + c * o.d,
                b * o.c + d * o.d,  a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane cannot be undone. The all-zero result sends every
        // finite point to (0, 0) instead of spreading infinities or NaN from the division.
        if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};
        float id = 1.0f / det;
        // The translation is the old one taken back through the inverted matrix. For scale 2 and
        // tx = 10, det is 4, the new a is 0.5 and the new tx is -5, so 12 returns to 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // Axis-aligned bounds of a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, since a rotation can make any of them the extreme one. A
        // quarter turn (a = 0, b = 1, c = -1, d = 0) takes Rect(0, 0, 4, 2) to Rect(-2, 0, 2, 4).
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        // Starting from a real corner, not from 0, keeps the bounds from stretching to the origin.
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (auto& q : p) {
            minX = std::fmin(minX, q.x); maxX = std::fmax(maxX, q.x);
            minY = std::fmin(minY, q.y); maxY = std::fmax(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

constexpr float kPi = 3.14159265358979323846f;
// 180 degrees gives kPi, and 90 gives about 1.5708.
constexpr float degToRad(float d) { return d * kPi / 180.0f; }

}  // namespace eng

#include "engine/render/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/sprites/texture.h"

namespace eng {

namespace {

inline uint32_t div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }  // exact for v <= 255 * 255

struct Texels {
    const uint8_t* pixels = nullptr;  // null: untextured, reads as opaque white
    int w = 1, h = 1;
    bool opaque = true;               // every texel has full alpha
    const uint8_t* at(int x, int y) const {
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        if (!pixels) return kWhite;
        return pixels + (static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * 4;
    }
};

// Composites one source pixel (texel times vertex colour) onto the destination.
inline void blendPixel(BlendMode mode, const uint8_t* t, const uint8_t col[4], uint8_t* d) {
    const uint32_t sa = div255(uint32_t(t[3]) * col[3]);
    if (sa == 0) return;  // nothing of any mode changes under a clear texel
    const uint32_t s[3] = {div255(uint32_t(t[0]) * col[0]), div255(uint32_t(t[1]) * col[1]),
                           div255(uint32_t(t[2]) * col[2])};
    const uint32_t da = d[3];
    switch (mode) {
        case BlendMode::Erase:
            d[3] = static_cast<uint8_t>(div255(da * (255 - sa)));
            return;
        case BlendMode::Multiply:
            for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(div255(d[i] * (div255(s[i] * sa) + 255 - sa)));
            return;
        default: break;
    }
    if (da == 255) {  // an opaque destination: the frame, and most of a canvas
        for (int i = 0; i < 3; ++i) {
            const uint32_t dc = d[i];
            uint32_t o = 0;
            switch (mode) {
                case BlendMode::Normal: o = div255(s[i] * sa + dc * (255 - sa)); break;
                case BlendMode::Additive: o = std::min<uint32_t>(255, dc + div255(s[i] * sa)); break;
                default: o = 255 - div255((255 - div255(s[i] * sa)) * (255 - dc)); break;  // Screen
            }
            d[i] = static_cast<uint8_t>(o);
        }
        return;
    }
    // Straight alpha over a see-through destination: colours weighted by their alphas.
    const float fsa = sa / 255.0f, fda = da / 255.0f;
    const float oa = fsa + fda * (1 - fsa);
    for (int i = 0; i < 3; ++i) {
        const float sc = s[i] / 255.0f, dc = d[i] / 255.0f;
        float premul = 0;
        switch (mode) {
            case BlendMode::Normal: premul = sc * fsa + dc * fda * (1 - fsa); break;
            case BlendMode::Additive: premul = sc * fsa + dc * fda; break;
            default: premul = (1 - (1 - sc * fsa) * (1 - dc)) * oa; break;  // Screen
        }
        d[i] = static_cast<uint8_t>(std::lround(std::clamp(premul / oa, 0.0f, 1.0f) * 255.0f));
    }
    d[3] = static_cast<uint8_t>(std::lround(std::min(1.0f, oa) * 255.0f));
}

// ---- Spans ------------------------------------------------------------------------------
// The hot loops of every frame: pictures over a frame cleared to an opaque colour (and the
// eraser on a canvas). Four pixels go at a time as a vector of 32-bit words (SSE2 on x86-64,
// NEON on ARM), each word as two 16-bit lanes of two channels. Every lane stays below
// 255 * 255 + 255, so no lane carries into its neighbour and div255 stays exact; there is no
// branch per pixel: a clear texel leaves the pixel as it was and an opaque one replaces it,
// because div255(x * 255) == x. The results are exactly blendPixel's.

typedef uint32_t Px4 __attribute__((vector_size(16)));
typedef uint16_t Lanes __attribute__((vector_size(16)));

constexpr int kAlphaShift = std::endian::native == std::endian::little ? 24 : 0;
constexpr uint32_t kAlphaMask = 0xFFu << kAlphaShift;
constexpr uint32_t kLaneMask = 0x00FF00FFu;

inline Lanes div255(Lanes v) { return (v + 1 + (v >> 8)) >> 8; }
// Channels 0 and 2 (even), 1 and 3 (odd) of each pixel, one per 16-bit lane.
inline Lanes even(Px4 p) { return std::bit_cast<Lanes>(p & kLaneMask); }
inline Lanes odd(Px4 p) { return std::bit_cast<Lanes>((p >> 8) & kLaneMask); }
inline Px4 join(Lanes evenLanes, Lanes oddLanes) {
    return std::bit_cast<Px4>(evenLanes) | std::bit_cast<Px4>(oddLanes) << 8;
}
inline Px4 keepAlpha(Px4 colour, Px4 d) { return (colour & ~kAlphaMask) | (d & kAlphaMask); }

// Each channel of s times the same channel of m (the command's colour), over 255.
inline Px4 modulate(Px4 s, Px4 m) { return join(div255(even(s) * even(m)), div255(odd(s) * odd(m))); }

// Straight "over" onto opaque pixels: the source weighted by its alpha, the pixel by the rest.
inline Px4 over(Px4 s, Px4 d) {
    const Px4 a = (s >> kAlphaShift) & 0xFF;
    const Lanes sa = std::bit_cast<Lanes>(a | a << 16), da = 255 - sa;
    return keepAlpha(join(div255(even(s) * sa + even(d) * da), div255(odd(s) * sa + odd(d) * da)), d);
}

// Additive: each channel plus the source's weighted by its alpha, capped at 255.
inline Px4 add(Px4 s, Px4 d) {
    const Px4 a = (s >> kAlphaShift) & 0xFF;
    const Lanes sa = std::bit_cast<Lanes>(a | a << 16);
    auto cap = [](Lanes v) { return (v | -(v >> 8)) & 0xFF; };  // over 255: 255
    return keepAlpha(join(cap(even(d) + div255(even(s) * sa)), cap(odd(d) + div255(odd(s) * sa))), d);
}

// Erasing: the pixel's alpha times one minus the source's; its colour stays. Needs no opaque
// picture underneath.
inline Px4 erase(Px4 s, Px4 d) {
    const Px4 sa = (s >> kAlphaShift) & 0xFF, da = (d >> kAlphaShift) & 0xFF;
    const Px4 a = std::bit_cast<Px4>(div255(std::bit_cast<Lanes>(da) * std::bit_cast<Lanes>(255 - sa)));
    return (d & ~kAlphaMask) | a << kAlphaShift;
}

// dst[i] = f(src[i], dst[i]) over n pixels, four at a time; the last few through a padded
// block, so every pixel takes the same arithmetic.
template <typename F>
void eachBlock(const uint8_t* src, uint8_t* dst, int n, F f) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Px4 s, d;
        std::memcpy(&s, src + i * 4, sizeof s);
        std::memcpy(&d, dst + i * 4, sizeof d);
        d = f(s, d);
        std::memcpy(dst + i * 4, &d, sizeof d);
    }
    if (i < n) {
        const size_t bytes = static_cast<size_t>(n - i) * 4;
        Px4 s{}, d{};
        std::memcpy(&s, src + i * 4, bytes);
        std::memcpy(&d, dst + i * 4, bytes);
        d = f(s, d);
        std::memcpy(dst + i * 4, &d, bytes);
    }
}

// Whether spans in this mode take the vector loops: Normal and Additive over an opaque
// picture, erasing anywhere.
bool spanBlend(BlendMode mode, const RasterTarget& t) {
    return t.fastSpans &&
           (mode == BlendMode::Erase || (t.opaque && (mode == BlendMode::Normal || mode == BlendMode::Additive)));
}

// One command's colour for the span loops.
struct Tint {
    Px4 m;
    bool plain, faded;
    explicit Tint(const uint8_t col[4])
        : plain(col[0] == 255 && col[1] == 255 && col[2] == 255 && col[3] == 255), faded(col[3] != 255) {
        uint32_t w;
        std::memcpy(&w, col, 4);
        m = Px4{} + w;
    }
};

// Composites n source texels (untinted) in a mode that spanBlend accepts. `opaque`: every
// source texel has full alpha.
void blendSpan(BlendMode mode, const Tint& tint, bool opaque, const uint8_t* src, uint8_t* dst, int n) {
    const Px4 m = tint.m;
    if (mode == BlendMode::Erase) {
        if (tint.plain) {
            eachBlock(src, dst, n, [](Px4 s, Px4 d) { return erase(s, d); });
        } else {
            eachBlock(src, dst, n, [m](Px4 s, Px4 d) { return erase(modulate(s, m), d); });
        }
    } else if (mode == BlendMode::Additive) {
        if (tint.plain) {
            eachBlock(src, dst, n, [](Px4 s, Px4 d) { return add(s, d); });
        } else {
            eachBlock(src, dst, n, [m](Px4 s, Px4 d) { return add(modulate(s, m), d); });
        }
    } else if (opaque && !tint.faded) {
        if (tint.plain) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);  // the opaque frame's alpha is 255 too
        } else {
            eachBlock(src, dst, n, [m](Px4 s, Px4 d) { return keepAlpha(modulate(s, m), d); });
        }
    } else if (tint.plain) {
        eachBlock(src, dst, n, [](Px4 s, Px4 d) { return over(s, d); });
    } else {
        eachBlock(src, dst, n, [m](Px4 s, Px4 d) { return over(modulate(s, m), d); });
    }
}

struct P { float x, y, u, v; const Color4B* c; };

// Edge (a -> b) of a triangle wound with positive area; a pixel centre exactly on it belongs
// to the triangle when the edge points "down or left", true for only one of two triangles
// sharing that edge, so a quad's diagonal is drawn once.
struct Edge {
    float ax, ay, dx, dy;
    bool owns;
    Edge(const P& a, const P& b) : ax(a.x), ay(a.y), dx(b.x - a.x), dy(b.y - a.y), owns(dy > 0 || (dy == 0 && dx < 0)) {}
    float at(float x, float y) const { return dx * (y - ay) - dy * (x - ax); }
    bool inside(float e) const { return e > 0 || (e == 0 && owns); }
};

// The target's pixels a triangle may touch: its bounding box, cut to the target.
struct PixelBox {
    int x0, x1, y0, y1;
};
PixelBox pixelBox(const P& p0, const P& p1, const P& p2, const RasterTarget& t) {
    return {std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x})))),
            std::min(t.width - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x})))),
            std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y})))),
            std::min(t.height - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))))};
}

void drawTriangle(P p0, P p1, P p2, const Texels& tex, BlendMode mode, const RasterTarget& t,
                  std::vector<uint8_t>& scratch) {
    float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area < 0) {
        std::swap(p1, p2);
        area = -area;
    }
    if (!(area > 1e-8f)) return;
    const Edge e0(p1, p2), e1(p2, p0), e2(p0, p1);
    const auto [x0, x1, y0, y1] = pixelBox(p0, p1, p2, t);
    const float inv = 1.0f / area;
    const bool flat = *p0.c == *p1.c && *p1.c == *p2.c;
    uint8_t col[4] = {p0.c->r, p0.c->g, p0.c->b, p0.c->a};
    // One colour in a span mode: each row's texels are gathered, then blended in one go.
    const bool spans = flat && spanBlend(mode, t);
    const Tint tint(col);
    // Texture coordinates in texels, so sampling is a floor.
    const float u0 = p0.u * tex.w, u1 = p1.u * tex.w, u2 = p2.u * tex.w;
    const float v0 = p0.v * tex.h, v1 = p1.v * tex.h, v2 = p2.v * tex.h;
    // One pixel to the right moves the weights by (-e0.dy, -e1.dy, e0.dy + e1.dy) / area.
    const float du = inv * (e0.dy * (u2 - u0) + e1.dy * (u2 - u1));
    const float dv = inv * (e0.dy * (v2 - v0) + e1.dy * (v2 - v1));
    const float tw = static_cast<float>(tex.w), th = static_cast<float>(tex.h);
    const bool inPicture = std::min({u0, u1, u2}) >= 0 && std::max({u0, u1, u2}) <= tw && std::min({v0, v1, v2}) >= 0 &&
                           std::max({v0, v1, v2}) <= th;
    for (int y = y0; y <= y1; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        // An edge whose inside lies to the right of where it crosses the row bounds the span
        // from the left: the walk starts a pixel before the rightmost such crossing instead of
        // at the bounding box, which for a turned stamp is half empty on every row.
        float left = static_cast<float>(x0);
        for (const Edge* e : {&e0, &e1, &e2}) {
            if (e->dy < 0) left = std::max(left, e->ax + e->dx * (cy - e->ay) / e->dy - 1.5f);
        }
        int xa = left < static_cast<float>(x1) ? static_cast<int>(left) : x1, xb = x1;
        const float cx0 = static_cast<float>(xa) + 0.5f;
        float d0 = e0.at(cx0, cy), d1 = e1.at(cx0, cy), d2 = e2.at(cx0, cy);
        uint8_t* row = t.rgba + (static_cast<size_t>(y) * t.width) * 4;
        // Only the span between the first and last covered pixel is walked pixel by pixel.
        while (xa <= xb && !(e0.inside(d0) && e1.inside(d1) && e2.inside(d2))) {
            ++xa;
            d0 -= e0.dy;
            d1 -= e1.dy;
            d2 -= e2.dy;
        }
        uint8_t* span = nullptr;
        int n = 0;
        if (spans) {
            scratch.resize(static_cast<size_t>(std::max(0, xb - xa + 1)) * 4);
            span = scratch.data();
        }
        // The texel coordinates, exact at the span's first pixel, then stepped: they are
        // affine along the row.
        float u = 0, v = 0;
        {
            const float w0 = d0 * inv, w1 = d1 * inv, w2 = 1.0f - w0 - w1;
            u = w0 * u0 + w1 * u1 + w2 * u2;
            v = w0 * v0 + w1 * v1 + w2 * v2;
        }
        if (spans && tex.pixels) {
            // The gather alone, with the picture's bounds and rows in locals: the same texels
            // as the loop below, without its per-pixel colour and mode work.
            const uint8_t* const pixels = tex.pixels;
            const int wMax = tex.w - 1, hMax = tex.h - 1;
            const size_t stride = static_cast<size_t>(tex.w);
            auto gather = [&] {
                const int iu = std::clamp(static_cast<int>(u), 0, wMax), iv = std::clamp(static_cast<int>(v), 0, hMax);
                std::memcpy(span + static_cast<size_t>(n++) * 4, pixels + (static_cast<size_t>(iv) * stride + static_cast<size_t>(iu)) * 4, 4);
            };
            // The walk above stopped on a covered pixel (or past the row). Pixels whose centre
            // lies well left of every edge that bounds the span from the right are covered too
            // and need no test: the edge values only fall along the row. "Well" is a pixel plus
            // what the stepped edge values can have drifted by over the row, so the pixels are
            // those the tested walk would take.
            float right = static_cast<float>(xb);
            const float steps = static_cast<float>(xb - xa + 1);
            for (const Edge* e : {&e0, &e1, &e2}) {
                if (!(e->dy > 0)) continue;
                const float largest = std::fabs(e->dx * (cy - e->ay)) + e->dy * (steps + std::fabs(cx0 - e->ax));
                const float drift = steps * largest * 1.2e-7f / e->dy;
                right = std::min(right, e->ax + e->dx * (cy - e->ay) / e->dy - 1.5f - drift);
            }
            const int sure = right >= static_cast<float>(xa) ? static_cast<int>(right) : xa - 1;
            int x = xa;
            if (inPicture) {
                // Inside the triangle the coordinates lie between the corners' own, so only the
                // far edge of the picture needs a clamp (truncation takes a hair below 0 to 0).
                for (; x <= sure; ++x, d0 -= e0.dy, d1 -= e1.dy, d2 -= e2.dy, u += du, v += dv) {
                    const int iu = std::min(static_cast<int>(u), wMax), iv = std::min(static_cast<int>(v), hMax);
                    std::memcpy(span + static_cast<size_t>(n++) * 4,
                                pixels + (static_cast<size_t>(iv) * stride + static_cast<size_t>(iu)) * 4, 4);
                }
            }
            for (; x <= sure; ++x, d0 -= e0.dy, d1 -= e1.dy, d2 -= e2.dy, u += du, v += dv) gather();
            for (; x <= xb; ++x, d0 -= e0.dy, d1 -= e1.dy, d2 -= e2.dy, u += du, v += dv) {
                if (!e0.inside(d0) || !e1.inside(d1) || !e2.inside(d2)) break;
                gather();
            }
            if (n > 0) blendSpan(mode, tint, tex.opaque, span, row + static_cast<size_t>(xa) * 4, n);
            continue;
        }
        for (int x = xa; x <= xb; ++x, d0 -= e0.dy, d1 -= e1.dy, d2 -= e2.dy, u += du, v += dv) {
            if (!e0.inside(d0) || !e1.inside(d1) || !e2.inside(d2)) break;  // convex: the span ended
            // Truncation is a floor here: a negative texel index is clamped to 0 anyway.
            const uint8_t* texel = tex.at(static_cast<int>(u), static_cast<int>(v));
            if (spans) {
                std::memcpy(span + static_cast<size_t>(n++) * 4, texel, 4);
                continue;
            }
            if (!flat) {
                const float w0 = d0 * inv, w1 = d1 * inv, w2 = 1.0f - w0 - w1;
                const Color4B* c[3] = {p0.c, p1.c, p2.c};
                auto mix = [&](uint8_t Color4B::*m) {
                    return static_cast<uint8_t>(std::lround(w0 * (c[0]->*m) + w1 * (c[1]->*m) + w2 * (c[2]->*m)));
                };
                col[0] = mix(&Color4B::r);
                col[1] = mix(&Color4B::g);
                col[2] = mix(&Color4B::b);
                col[3] = mix(&Color4B::a);
            }
            blendPixel(mode, texel, col, row + static_cast<size_t>(x) * 4);
        }
        if (n > 0) blendSpan(mode, tint, tex.opaque, span, row + static_cast<size_t>(xa) * 4, n);
    }
}

// A two-colour triangle: each texel becomes light * texel + dark * (1 - texel) in colour and
// keeps its alpha, then is blended with the light alpha. Colours are interpolated per pixel
// unless all three corners agree (the usual case: one slot, one tint).
void drawTwoColorTriangle(P p0, P p1, P p2, const Color4B* k0, const Color4B* k1, const Color4B* k2,
                          const Texels& tex, BlendMode mode, const RasterTarget& t) {
    float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area < 0) {
        std::swap(p1, p2);
        std::swap(k1, k2);
        area = -area;
    }
    if (!(area > 1e-8f)) return;
    const Edge e0(p1, p2), e1(p2, p0), e2(p0, p1);
    const auto [x0, x1, y0, y1] = pixelBox(p0, p1, p2, t);
    const float inv = 1.0f / area;
    const bool flat = *p0.c == *p1.c && *p1.c == *p2.c && *k0 == *k1 && *k1 == *k2;
    uint8_t light[4] = {p0.c->r, p0.c->g, p0.c->b, p0.c->a}, dark[3] = {k0->r, k0->g, k0->b};
    const float u0 = p0.u * tex.w, u1 = p1.u * tex.w, u2 = p2.u * tex.w;
    const float v0 = p0.v * tex.h, v1 = p1.v * tex.h, v2 = p2.v * tex.h;
    for (int y = y0; y <= y1; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            const float d0 = e0.at(cx, cy), d1 = e1.at(cx, cy), d2 = e2.at(cx, cy);
            if (!e0.inside(d0) || !e1.inside(d1) || !e2.inside(d2)) continue;
            const float w0 = d0 * inv, w1 = d1 * inv, w2 = 1.0f - w0 - w1;
            const uint8_t* texel = tex.at(static_cast<int>(w0 * u0 + w1 * u1 + w2 * u2),
                                          static_cast<int>(w0 * v0 + w1 * v1 + w2 * v2));
            if (!flat) {
                auto mix = [&](uint8_t a, uint8_t b, uint8_t c) {
                    return static_cast<uint8_t>(std::lround(w0 * a + w1 * b + w2 * c));
                };
                light[0] = mix(p0.c->r, p1.c->r, p2.c->r);
                light[1] = mix(p0.c->g, p1.c->g, p2.c->g);
                light[2] = mix(p0.c->b, p1.c->b, p2.c->b);
                light[3] = mix(p0.c->a, p1.c->a, p2.c->a);
                dark[0] = mix(k0->r, k1->r, k2->r);
                dark[1] = mix(k0->g, k1->g, k2->g);
                dark[2] = mix(k0->b, k1->b, k2->b);
            }
            uint8_t tinted[4];
            for (int i = 0; i < 3; ++i)
                tinted[i] = static_cast<uint8_t>(div255(uint32_t(texel[i]) * light[i] + uint32_t(255 - texel[i]) * dark[i]));
            tinted[3] = texel[3];
            const uint8_t col[4] = {255, 255, 255, light[3]};
            blendPixel(mode, tinted, col, t.rgba + (static_cast<size_t>(y) * t.width + x) * 4);
        }
    }
}

// First pixel whose centre is at or right of `edge`.
inline int firstCentre(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

// An upright rectangle with an upright picture and one colour: rows of texel lookups. In a
// span mode a row whose texels are the picture's own row in order is blended straight from
// the texture (an opaque picture at full alpha over a frame is copied); other rows are
// gathered first.
void drawRect(const P& bl, const P& tr, const Texels& tex, BlendMode mode, const RasterTarget& t,
              std::vector<int>& columns, std::vector<uint8_t>& scratch) {
    const float left = std::min(bl.x, tr.x), right = std::max(bl.x, tr.x);
    const float top = std::min(bl.y, tr.y), bottom = std::max(bl.y, tr.y);
    const int x0 = std::max(0, firstCentre(left)), x1 = std::min(t.width, firstCentre(right));
    const int y0 = std::max(0, firstCentre(top)), y1 = std::min(t.height, firstCentre(bottom));
    if (x0 >= x1 || y0 >= y1) return;
    const float du = (tr.u - bl.u) * tex.w / (tr.x - bl.x), dv = (tr.v - bl.v) * tex.h / (tr.y - bl.y);
    columns.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        const float u = bl.u * tex.w + (static_cast<float>(x) + 0.5f - bl.x) * du;
        columns[static_cast<size_t>(x - x0)] = std::clamp(static_cast<int>(std::floor(u)), 0, tex.w - 1);
    }
    const uint8_t col[4] = {bl.c->r, bl.c->g, bl.c->b, bl.c->a};
    const bool spans = spanBlend(mode, t);
    const Tint tint(col);
    // Locals only in the loops: byte stores may alias anything the compiler cannot see is local.
    const int* const cols = columns.data();
    uint8_t* const pixels = t.rgba;
    const size_t stride = static_cast<size_t>(t.width) * 4;
    const int n = x1 - x0;
    // Untextured, every column is 0 of a one-texel picture: in order only when one pixel wide.
    bool inOrder = true;
    for (int i = 1; i < n && inOrder; ++i) inOrder = cols[i] == cols[i - 1] + 1;
    const uint8_t* gathered = nullptr;  // the texture row whose texels `scratch` holds
    for (int y = y0; y < y1; ++y) {
        const float v = bl.v * tex.h + (static_cast<float>(y) + 0.5f - bl.y) * dv;
        const uint8_t* texRow = tex.at(0, static_cast<int>(std::floor(v)));
        uint8_t* dst = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
        auto texel = [&](int i) { return texRow + static_cast<size_t>(cols[i]) * 4; };
        if (spans) {
            const uint8_t* src = texel(0);
            if (!inOrder) {
                // A picture drawn taller than it is repeats rows: gather each once.
                if (gathered != texRow) {
                    scratch.resize(static_cast<size_t>(n) * 4);
                    for (int i = 0; i < n; ++i) std::memcpy(&scratch[static_cast<size_t>(i) * 4], texel(i), 4);
                    gathered = texRow;
                }
                src = scratch.data();
            }
            blendSpan(mode, tint, tex.opaque, src, dst, n);
            continue;
        }
        for (int i = 0; i < n; ++i, dst += 4) blendPixel(mode, texel(i), col, dst);
    }
}

// Whether six indices are one of DrawList::addQuad's quads drawn upright.
bool uprightQuad(const P* q[4]) {
    const P &bl = *q[0], &br = *q[1], &tl = *q[2], &tr = *q[3];
    return bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x && bl.x != br.x && bl.y != tl.y &&
           bl.v == br.v && tl.v == tr.v && bl.u == tl.u && br.u == tr.u && *bl.c == *br.c && *bl.c == *tl.c &&
           *bl.c == *tr.c;
}

}  // namespace

void rasterizeDrawList(const DrawList& list, const RasterTarget& t) {
    if (!t.rgba || t.width <= 0 || t.height <= 0 || !(t.design.width > 0) || !(t.design.height > 0)) return;
    const float sx = static_cast<float>(t.width) / t.design.width, sy = static_cast<float>(t.height) / t.design.height;
    const size_t nv = list.vertices.size();
    std::vector<P> pts(nv);
    for (size_t i = 0; i < nv; ++i) {
        const DrawVertex& v = list.vertices[i];
        float x = v.x * sx, y = (t.design.height - v.y) * sy;
        // Far-off or broken geometry is dropped rather than looped over.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6f || std::fabs(y) > 1e6f) x = y = NAN;
        // Texture coordinates can come from files (mesh uvs); sampling clamps to the edge
        // texels anyway, and a bounded coordinate keeps the texel index a representable int.
        auto bounded = [](float c) { return std::isfinite(c) ? std::clamp(c, -1e4f, 1e4f) : 0.0f; };
        pts[i] = {x, y, bounded(v.u), bounded(v.v), &v.color};
    }
    std::vector<int> columns;
    std::vector<uint8_t> scratch;
    for (const DrawCommand& cmd : list.commands) {
        if (t.frame && cmd.blend == BlendMode::Erase) continue;
        Texels tex;
        if (cmd.texture) {
            tex.w = cmd.texture->getPixelsWide();
            tex.h = cmd.texture->getPixelsHigh();
            if (tex.w <= 0 || tex.h <= 0 || cmd.texture->getPixels().size() < static_cast<size_t>(tex.w) * tex.h * 4) {
                continue;
            }
            tex.pixels = cmd.texture->getPixels().data();
            tex.opaque = cmd.texture->isOpaque();
        }
        const size_t end = std::min<size_t>(list.indices.size(), size_t{cmd.firstIndex} + cmd.indexCount);
        if (cmd.twoColor) {
            static const Color4B kBlack{0, 0, 0, 255};
            auto darkOf = [&](uint32_t v) { return v < list.darks.size() ? &list.darks[v] : &kBlack; };
            for (size_t i = cmd.firstIndex; i + 3 <= end; i += 3) {
                const uint32_t* ix = &list.indices[i];
                if (ix[0] >= nv || ix[1] >= nv || ix[2] >= nv) continue;
                if (!std::isfinite(pts[ix[0]].x) || !std::isfinite(pts[ix[1]].x) || !std::isfinite(pts[ix[2]].x)) continue;
                drawTwoColorTriangle(pts[ix[0]], pts[ix[1]], pts[ix[2]], darkOf(ix[0]), darkOf(ix[1]), darkOf(ix[2]), tex,
                                     cmd.blend, t);
            }
            continue;
        }
        for (size_t i = cmd.firstIndex; i + 3 <= end;) {
            const uint32_t* ix = &list.indices[i];
            auto valid = [&](size_t k) { return ix[k] < nv && std::isfinite(pts[ix[k]].x); };
            if (i + 6 <= end && ix[3] == ix[1] && ix[5] == ix[2] && valid(0) && valid(1) && valid(2) && valid(4)) {
                const P* q[4] = {&pts[ix[0]], &pts[ix[1]], &pts[ix[2]], &pts[ix[4]]};
                if (uprightQuad(q)) {
                    drawRect(*q[0], *q[3], tex, cmd.blend, t, columns, scratch);
                    i += 6;
                    continue;
                }
            }
            if (valid(0) && valid(1) && valid(2)) drawTriangle(pts[ix[0]], pts[ix[1]], pts[ix[2]], tex, cmd.blend, t, scratch);
            i += 3;
        }
    }
}

void rasterizeDrawList(const DrawList& list, uint8_t* rgba, int width, int height) {
    rasterizeDrawList(list, RasterTarget{rgba, width, height, Size(static_cast<float>(width), static_cast<float>(height)), false});
}

}  // namespace eng

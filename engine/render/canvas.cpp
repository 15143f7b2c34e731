#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sprites/texture.h"

namespace eng {

namespace {

inline uint32_t div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }  // exact for v <= 255 * 255

struct Texels {
    const uint8_t* pixels = nullptr;  // null: untextured, reads as opaque white
    int w = 1, h = 1;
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

// "Over" onto an opaque picture, the hot loop of every frame: integer only, with opaque and
// clear texels short-cut. The flags are compile-time so the loops carry no invariant branches.
template <bool Tinted, bool Faded>
inline void overOpaque(const uint8_t* s, uint8_t* d, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca) {
    uint32_t a = s[3];
    if (Faded) a = div255(a * ca);
    if (a == 0) return;
    uint32_t r = s[0], g = s[1], b = s[2];
    if (Tinted) {
        r = div255(r * cr);
        g = div255(g * cg);
        b = div255(b * cb);
    }
    if (a == 255) {
        d[0] = static_cast<uint8_t>(r);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(b);
        return;
    }
    const uint32_t k = 255 - a;
    d[0] = static_cast<uint8_t>(div255(r * a + d[0] * k));
    d[1] = static_cast<uint8_t>(div255(g * a + d[1] * k));
    d[2] = static_cast<uint8_t>(div255(b * a + d[2] * k));
}

using OverFn = void (*)(const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t);
inline OverFn pickOver(const uint8_t col[4]) {
    const bool tinted = col[0] != 255 || col[1] != 255 || col[2] != 255, faded = col[3] != 255;
    return tinted ? (faded ? overOpaque<true, true> : overOpaque<true, false>)
                  : (faded ? overOpaque<false, true> : overOpaque<false, false>);
}

template <bool Tinted, bool Faded>
void overRow(const uint8_t* texRow, const int* cols, int n, uint8_t* dst, const uint8_t col[4]) {
    const uint32_t cr = col[0], cg = col[1], cb = col[2], ca = col[3];
    for (int i = 0; i < n; ++i) overOpaque<Tinted, Faded>(texRow + static_cast<size_t>(cols[i]) * 4, dst + i * 4, cr, cg, cb, ca);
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

void drawTriangle(P p0, P p1, P p2, const Texels& tex, BlendMode mode, const RasterTarget& t) {
    float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area < 0) {
        std::swap(p1, p2);
        area = -area;
    }
    if (!(area > 1e-8f)) return;
    const Edge e0(p1, p2), e1(p2, p0), e2(p0, p1);
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
    const int x1 = std::min(t.width - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
    const int y1 = std::min(t.height - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
    const float inv = 1.0f / area;
    const bool flat = *p0.c == *p1.c && *p1.c == *p2.c;
    uint8_t col[4] = {p0.c->r, p0.c->g, p0.c->b, p0.c->a};
    const OverFn over = flat && mode == BlendMode::Normal && t.opaque ? pickOver(col) : nullptr;
    // Texture coordinates in texels, so sampling is a floor.
    const float u0 = p0.u * tex.w, u1 = p1.u * tex.w, u2 = p2.u * tex.w;
    const float v0 = p0.v * tex.h, v1 = p1.v * tex.h, v2 = p2.v * tex.h;
    for (int y = y0; y <= y1; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        const float cx0 = static_cast<float>(x0) + 0.5f;
        float d0 = e0.at(cx0, cy), d1 = e1.at(cx0, cy), d2 = e2.at(cx0, cy);
        uint8_t* row = t.rgba + (static_cast<size_t>(y) * t.width) * 4;
        // Only the span between the first and last covered pixel is walked pixel by pixel.
        int xa = x0, xb = x1;
        while (xa <= xb && !(e0.inside(d0) && e1.inside(d1) && e2.inside(d2))) {
            ++xa;
            d0 -= e0.dy;
            d1 -= e1.dy;
            d2 -= e2.dy;
        }
        for (int x = xa; x <= xb; ++x, d0 -= e0.dy, d1 -= e1.dy, d2 -= e2.dy) {
            if (!e0.inside(d0) || !e1.inside(d1) || !e2.inside(d2)) break;  // convex: the span ended
            const float w0 = d0 * inv, w1 = d1 * inv, w2 = 1.0f - w0 - w1;
            // Truncation is a floor here: a negative texel index is clamped to 0 anyway.
            const uint8_t* texel = tex.at(static_cast<int>(w0 * u0 + w1 * u1 + w2 * u2),
                                          static_cast<int>(w0 * v0 + w1 * v1 + w2 * v2));
            if (over) {
                over(texel, row + static_cast<size_t>(x) * 4, col[0], col[1], col[2], col[3]);
                continue;
            }
            if (!flat) {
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
    }
}

// First pixel whose centre is at or right of `edge`.
inline int firstCentre(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

// An upright rectangle with an upright picture and one colour: rows of texel lookups.
void drawRect(const P& bl, const P& tr, const Texels& tex, BlendMode mode, const RasterTarget& t,
              std::vector<int>& columns) {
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
    const bool tinted = col[0] != 255 || col[1] != 255 || col[2] != 255;
    // The common case by far: a picture over an opaque frame. Integer "over", with opaque
    // and clear texels short-cut.
    const bool fast = mode == BlendMode::Normal && t.opaque && tex.pixels;
    // Locals only in the loops: byte stores may alias anything the compiler cannot see is local.
    const int* const cols = columns.data();
    uint8_t* const pixels = t.rgba;
    const size_t stride = static_cast<size_t>(t.width) * 4;
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        const float v = bl.v * tex.h + (static_cast<float>(y) + 0.5f - bl.y) * dv;
        const uint8_t* texRow = tex.at(0, static_cast<int>(std::floor(v)));
        uint8_t* dst = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
        if (!fast) {
            for (int i = 0; i < n; ++i, dst += 4) {
                const uint8_t* s = tex.pixels ? texRow + static_cast<size_t>(cols[i]) * 4 : texRow;
                blendPixel(mode, s, col, dst);
            }
            continue;
        }
        const bool faded = col[3] != 255;
        if (tinted) {
            faded ? overRow<true, true>(texRow, cols, n, dst, col) : overRow<true, false>(texRow, cols, n, dst, col);
        } else {
            faded ? overRow<false, true>(texRow, cols, n, dst, col) : overRow<false, false>(texRow, cols, n, dst, col);
        }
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
        pts[i] = {x, y, v.u, v.v, &v.color};
    }
    std::vector<int> columns;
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
        }
        const size_t end = std::min<size_t>(list.indices.size(), size_t{cmd.firstIndex} + cmd.indexCount);
        for (size_t i = cmd.firstIndex; i + 3 <= end;) {
            const uint32_t* ix = &list.indices[i];
            auto valid = [&](size_t k) { return ix[k] < nv && std::isfinite(pts[ix[k]].x); };
            if (i + 6 <= end && ix[3] == ix[1] && ix[5] == ix[2] && valid(0) && valid(1) && valid(2) && valid(4)) {
                const P* q[4] = {&pts[ix[0]], &pts[ix[1]], &pts[ix[2]], &pts[ix[4]]};
                if (uprightQuad(q)) {
                    drawRect(*q[0], *q[3], tex, cmd.blend, t, columns);
                    i += 6;
                    continue;
                }
            }
            if (valid(0) && valid(1) && valid(2)) drawTriangle(pts[ix[0]], pts[ix[1]], pts[ix[2]], tex, cmd.blend, t);
            i += 3;
        }
    }
}

void rasterizeDrawList(const DrawList& list, uint8_t* rgba, int width, int height) {
    rasterizeDrawList(list, RasterTarget{rgba, width, height, Size(static_cast<float>(width), static_cast<float>(height)), false});
}

}  // namespace eng

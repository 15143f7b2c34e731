/*
 * Turns a draw list into a frame in one of two ways: rasterised into a pixel buffer held here, or
 * drawn through an SDL renderer that stays the caller's. On the SDL path, textures are uploaded
 * into a cache, reused while their version is unchanged, and released after a spell without use or
 * on destruction. render scales design coordinates to pixels and draws command by command, with a
 * second pass for two-colour tints; readPixels then hands out the frame as RGBA. The SDL renderer
 * must outlive this object, whose destructor still destroys textures made with it.
 */
#include "engine/render/renderer_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/canvas.h"
#include "engine/sprites/texture.h"

namespace eng {

namespace {

// A texture not drawn for this many frames is let go (about five seconds at 60 frames a second).
constexpr uint64_t kEvictAfterFrames = 300;

// Colour becomes src + dst * (1 - src), so 0.5 over 0.5 gives 0.75 and the result never gets
// darker than what was there.
SDL_BlendMode screenBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Our blend modes as SDL's. Screen has no built-in equivalent; where the renderer refuses the
// custom mode (the software one does), additive is the nearest look.
SDL_BlendMode toSdl(BlendMode m) {
    switch (m) {
        case BlendMode::Normal: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        case BlendMode::Screen: return screenBlend();
        case BlendMode::Erase: return SDL_BLENDMODE_NONE;  // never drawn in a frame
    }
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(int width, int height) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->software_ = true;
    r->resize(width, height);
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForRenderer(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->renderer_ = renderer;
    SDL_RendererInfo info{};
    // A failed query counts as not software, which leaves vertices unrounded.
    r->roundCorners_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    r->resize(0, 0);
    return r;
}

SdlRenderer::~SdlRenderer() { dropAll(); }

// The arguments matter only for the software target, where they are clamped and the buffer is
// zeroed, losing the last frame. With an SDL renderer the output size is asked for instead, and a
// failed query keeps the old size.
bool SdlRenderer::resize(int width, int height) {
    if (!software_) {
        int w = 0, h = 0;
        if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
        width_ = w;
        height_ = h;
        return true;
    }
    width_ = std::clamp(width, 1, kMaxTextureSide);
    height_ = std::clamp(height, 1, kMaxTextureSide);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    return true;
}

// Gives the cache entry of a picture with its SDL texture up to date, or null when the picture is
// empty, its buffer is too short or SDL cannot create the texture.
SdlRenderer::Cached* SdlRenderer::upload(Texture2D* tex) {
    Cached* c = nullptr;
    // The handle points straight into cache_, so an entry must not move while it is set, and it
    // must be cleared before the entry is erased, as evictUnused and dropAll do.
    if (tex->rendererOwner == this) {
        c = static_cast<Cached*>(tex->rendererHandle);
    } else {
        auto it = cache_.find(tex);
        if (it != cache_.end()) c = &it->second;
    }
    int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    // Checked before the conversion below, which reads w * h * 4 bytes from a bare pointer. For a
    // canvas with put-off drawing, this read also rasterises it.
    if (w <= 0 || h <= 0 || tex->getPixels().size() < static_cast<size_t>(w) * h * 4) return nullptr;
    if (!c) {
        c = &cache_[tex];
        // evictUnused and dropAll go through the map key to the texture, so it has to live as long
        // as its entry.
        c->texture = tex;
        // The slot is a shortcut for the renderer that claimed it first; others use the map.
        if (!tex->rendererOwner) {
            tex->rendererOwner = this;
            tex->rendererHandle = c;
        }
    }
    // Stamped before the early return, so a cache hit also counts as use and holds off eviction.
    c->lastFrame = frame_;
    if (c->sdl && c->version == tex->getVersion()) return c;

    if (c->sdl) {
        int cw = 0, ch = 0;
        SDL_QueryTexture(c->sdl, nullptr, nullptr, &cw, &ch);
        // An SDL texture cannot change its size, so a resized picture needs a new one; at the same
        // size only the pixels are replaced.
        if (cw != w || ch != h) {
            SDL_DestroyTexture(c->sdl);
            c->sdl = nullptr;
        }
    }
    if (!c->sdl) {
        c->sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        // sdl stays null after a failure, so the next draw of this picture tries again.
        if (!c->sdl) {
            log("renderer: cannot upload texture %s (%dx%d): %s", tex->getName().c_str(), w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(c->sdl, SDL_ScaleModeLinear);
    }
    staging_.resize(static_cast<size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, tex->getPixels().data(), w * 4,
                      SDL_PIXELFORMAT_ARGB8888, staging_.data(), w * 4);
    SDL_UpdateTexture(c->sdl, nullptr, staging_.data(), w * 4);
    // Recorded only after the upload, so the early return above cannot match a version whose
    // pixels were not sent.
    c->version = tex->getVersion();
    c->opaque = tex->isOpaque();
    return c;
}

// The picture with its colours inverted, for the dark half of a two-colour tint.
SDL_Texture* SdlRenderer::uploadInverted(Cached* c) {
    Texture2D* tex = c->texture.get();
    // Compared with the entry's version and not the picture's, so upload must have run first. A
    // new version makes a new texture, which also covers a changed size.
    if (c->inverted && c->invertedVersion == c->version) return c->inverted;
    int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    if (c->inverted) SDL_DestroyTexture(c->inverted);
    c->inverted = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!c->inverted) return nullptr;
    SDL_SetTextureScaleMode(c->inverted, SDL_ScaleModeLinear);
    // Works on a copy because the picture itself must keep its colours. Only the three colour
    // bytes are inverted, 200 to 55 for instance, and alpha stays.
    std::vector<uint8_t> rgba(tex->getPixels().begin(), tex->getPixels().begin() + static_cast<long>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>(255 - rgba[i + k]);
    staging_.resize(rgba.size());
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, SDL_PIXELFORMAT_ARGB8888, staging_.data(), w * 4);
    SDL_UpdateTexture(c->inverted, nullptr, staging_.data(), w * 4);
    c->invertedVersion = c->version;
    return c->inverted;
}

void SdlRenderer::render(const DrawList& list) {
    if (software_) {
        // One row filled pixel by pixel, the others copied from it.
        const uint8_t px[4] = {clear_.r, clear_.g, clear_.b, clear_.a};
        uint8_t* p = pixels_.data();
        const size_t rowBytes = static_cast<size_t>(width_) * 4;
        for (size_t i = 0; i < rowBytes; i += 4) std::memcpy(p + i, px, 4);
        for (size_t at = rowBytes; at < pixels_.size(); at += rowBytes) std::memcpy(p + at, p, rowBytes);
        rasterizeDrawList(list, RasterTarget{pixels_.data(), width_, height_, design_, true, clear_.a == 255});
        return;
    }
    if (!renderer_) return;
    // Advances on the SDL path only; upload stamps entries with it and evictUnused measures their
    // age by it.
    ++frame_;
    // Asks for the output size every frame, so a resized window is followed without a call from
    // outside.
    resize(0, 0);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);

    // Design space (y up) onto the frame's pixels (y down), stretched exactly.
    const float sx = design_.width > 0 ? static_cast<float>(width_) / design_.width : 1.0f;
    const float sy = design_.height > 0 ? static_cast<float>(height_) / design_.height : 1.0f;
    vertices_.resize(list.vertices.size());
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const DrawVertex& v = list.vertices[i];
        // With a design height of 640 on a frame 1280 high, sy is 2: y = 640 lands on 0, the top,
        // and y = 0 on 1280.
        float x = v.x * sx, y = (design_.height - v.y) * sy;
        // SDL's software renderer truncates the rectangles it blits; rounded corners make it
        // cover the same pixel centres as the accelerated renderers do.
        if (roundCorners_) {
            x = std::round(x);
            y = std::round(y);
        }
        vertices_[i] = {x, y, v.color.r, v.color.g, v.color.b, v.color.a, v.u, v.v};
    }
    const int nv = static_cast<int>(vertices_.size());
    const int stride = static_cast<int>(sizeof(Vertex));

    for (const DrawCommand& cmd : list.commands) {
        if (cmd.blend == BlendMode::Erase || cmd.indexCount == 0) continue;
        // Widened before adding so the sum cannot wrap in 32 bits; a command reaching past the
        // index array is skipped whole.
        if (static_cast<size_t>(cmd.firstIndex) + cmd.indexCount > list.indices.size()) continue;
        const uint32_t* idx = list.indices.data() + cmd.firstIndex;
        SDL_Texture* sdlTex = nullptr;
        SDL_BlendMode mode = toSdl(cmd.blend);
        if (cmd.texture) {
            Cached* c = upload(cmd.texture);
            if (!c) continue;
            sdlTex = c->sdl;
            // An opaque picture drawn at full alpha needs no blending, and copying is much
            // cheaper than blending on the software renderer.
            if (c->opaque && cmd.blend == BlendMode::Normal) {
                // Every vertex of the command must have alpha 255. A single one at 254, or an
                // index out of range, keeps blending on.
                bool full = true;
                for (uint32_t i = 0; i < cmd.indexCount && full; ++i) {
                    full = idx[i] < list.vertices.size() && list.vertices[idx[i]].color.a == 255;
                }
                if (full) mode = SDL_BLENDMODE_NONE;
            }
            // The blend mode sticks to the SDL texture, so it is set for each command, as the
            // previous one may have used the same picture differently. SDL reports an unsupported
            // mode by a nonzero result.
            if (SDL_SetTextureBlendMode(sdlTex, mode) != 0) SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_ADD);
        } else if (SDL_SetRenderDrawBlendMode(renderer_, mode) != 0) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_ADD);
        }
        const Vertex* base = vertices_.data();
        // SDL steps through the interleaved vertices by the stride, and the last argument is the
        // size of one index in bytes. Without a texture, the triangles take the plain vertex
        // colours.
        SDL_RenderGeometryRaw(renderer_, sdlTex, &base->x, stride,
                              reinterpret_cast<const SDL_Color*>(&base->r), stride, &base->u, stride, nv,
                              idx, static_cast<int>(cmd.indexCount), 4);
        // With texel 0.75, light 1 and dark 0.2, the first pass gives 0.75 and this one adds 0.25
        // * 0.2, which makes 0.8.
        if (cmd.twoColor && cmd.texture) {
            // texel * light + (1 - texel) * dark: the light half drawn above, the dark half
            // added from the inverted picture with the same alpha.
            Cached* c = upload(cmd.texture);
            SDL_Texture* inv = c ? uploadInverted(c) : nullptr;
            // Without the inverted picture, the light half drawn above stands alone.
            if (!inv) continue;
            // Sized for the whole list because the indices address all its vertices. A vertex
            // without a dark colour gets black, which adds nothing, and the alpha is the light
            // half's, so both fade together.
            darks_.resize(list.vertices.size());
            for (size_t i = 0; i < darks_.size(); ++i) {
                const Color4B k = i < list.darks.size() ? list.darks[i] : Color4B{0, 0, 0, 255};
                darks_[i] = SDL_Color{k.r, k.g, k.b, list.vertices[i].color.a};
            }
            // Normal blending would dim the light half just drawn, so the dark half is added on
            // top of it.
            SDL_SetTextureBlendMode(inv, cmd.blend == BlendMode::Normal || cmd.blend == BlendMode::Additive
                                             ? SDL_BLENDMODE_ADD
                                             : mode);
            SDL_RenderGeometryRaw(renderer_, inv, &base->x, stride, darks_.data(), static_cast<int>(sizeof(SDL_Color)),
                                  &base->u, stride, nv, idx, static_cast<int>(cmd.indexCount), 4);
        }
    }
    // SDL may batch draw calls; this issues them before evictUnused can destroy any texture.
    // Presenting the frame is left to the caller.
    SDL_RenderFlush(renderer_);
    // Checking every 60th frame means a texture goes 301 to 360 frames after its last use.
    if (frame_ % 60 == 0) evictUnused();
}

// On the SDL path this must run after render and before the frame is presented, since the back
// buffer's content is not defined afterwards. If that read fails, out already has the new size and
// zeroed pixels.
bool SdlRenderer::readPixels(Image& out) const {
    if (width_ <= 0 || height_ <= 0) return false;
    out.width = width_;
    out.height = height_;
    if (software_) {
        out.rgba = pixels_;
        return true;
    }
    if (!renderer_) return false;
    out.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width_ * 4) != 0) {
        log("renderer: cannot read the frame back: %s", SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::evictUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastFrame > kEvictAfterFrames) {
            Texture2D* t = it->first;
            // Clearing the slot keeps the texture from pointing at an erased entry and lets
            // another renderer claim it. A slot owned by another renderer is left alone.
            if (t->rendererOwner == this) {
                t->rendererOwner = nullptr;
                t->rendererHandle = nullptr;
            }
            if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
            if (it->second.inverted) SDL_DestroyTexture(it->second.inverted);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::dropAll() {
    for (auto& [t, c] : cache_) {
        if (t->rendererOwner == this) {
            t->rendererOwner = nullptr;
            t->rendererHandle = nullptr;
        }
        if (c.sdl) SDL_DestroyTexture(c.sdl);
        if (c.inverted) SDL_DestroyTexture(c.inverted);
    }
    cache_.clear();
}

// Uses the software target, so no window or SDL renderer is needed. Sides are clamped by resize,
// so the file can be smaller than asked for, and it is saved without alpha.
bool renderToPngFile(const DrawList& list, int width, int height, const std::string& path, Size design) {
    auto r = SdlRenderer::createSoftware(width, height);
    if (!r) return false;
    r->setDesignSize(design);
    r->render(list);
    Image img;
    return r->readPixels(img) && savePngFile(img, path);
}

}  // namespace eng

// The frame renderer: turns a DrawList into pixels.
//
// One class serves both places a frame is drawn: headless frames and screenshots go through
// the CPU rasteriser (canvas.h) into the renderer's own picture (needs no display, and beats
// SDL's software renderer on turned and scaled pictures); the window draws with SDL2's
// geometry call on its accelerated renderer. Both cover pixels by their centres and stretch
// the design space exactly, so they give the same picture up to filtering at the edges.
//
// Textures are uploaded on first use and again when their version changes; the renderer
// holds a reference to every texture it has uploaded and lets go of those not drawn for a
// few seconds, so a texture never dies while its SDL copy is alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Color;

namespace eng {

class Texture2D;

class SdlRenderer {
public:
    // Draws into an offscreen surface of w x h pixels (clamped to 1..kMaxTextureSide).
    static std::unique_ptr<SdlRenderer> createSoftware(int width, int height);
    // Draws with a renderer someone else owns (the window's). It must outlive this object.
    static std::unique_ptr<SdlRenderer> createForRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Software: a new picture of this size. A borrowed renderer takes its output size.
    bool resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool isSoftware() const { return software_; }

    // The design space the draw list is in, stretched exactly onto the frame.
    void setDesignSize(Size s) { design_ = s; }
    void setClearColor(Color4B c) { clear_ = c; }

    // Clears, then draws every command in order. Erase commands draw nothing in a frame:
    // erasing only means something on a render texture's canvas.
    void render(const DrawList& list);
    // The picture last rendered (call before presenting a window frame).
    bool readPixels(Image& out) const;
    // The software renderer's picture as it stands (width * height * 4, RGBA, rows top to
    // bottom); null for a borrowed renderer.
    const uint8_t* pixels() const { return software_ ? pixels_.data() : nullptr; }

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    size_t cachedTextureCount() const { return cache_.size(); }
    // The drawing device was lost and made again (SDL_RENDER_DEVICE_RESET): every uploaded
    // picture is gone with it, so each is uploaded again when it is next drawn.
    void forgetTextures() { dropAll(); }

private:
    struct Cached {
        RefPtr<Texture2D> texture;
        SDL_Texture* sdl = nullptr;
        SDL_Texture* inverted = nullptr;  // 1 - colour, same alpha: the dark part of two-colour tint
        uint64_t version = 0, invertedVersion = 0;
        bool opaque = false;
        uint64_t lastFrame = 0;
    };

    SdlRenderer() = default;
    Cached* upload(Texture2D* tex);
    SDL_Texture* uploadInverted(Cached* c);
    void evictUnused();
    void dropAll();

    SDL_Renderer* renderer_ = nullptr;  // the window's; null for the software renderer
    bool software_ = false;
    std::vector<uint8_t> pixels_;       // the software renderer's picture
    bool roundCorners_ = false;
    int width_ = 0, height_ = 0;
    Size design_{1024, 768};
    Color4B clear_{0, 0, 0, 255};
    uint64_t frame_ = 0;
    std::unordered_map<Texture2D*, Cached> cache_;
    std::vector<uint8_t> staging_;
    struct Vertex { float x, y; uint8_t r, g, b, a; float u, v; };
    std::vector<Vertex> vertices_;
    std::vector<SDL_Color> darks_;  // per vertex: the dark colour with the light alpha
};

// Convenience for headless screenshots: one software frame of w x h written as PNG to `path`.
bool renderToPngFile(const DrawList& list, int width, int height, const std::string& path,
                     Size design = {1024, 768});

}  // namespace eng

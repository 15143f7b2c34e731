// Textures: decoded pictures in memory, and the cache that maps asset names to them.
//
// Pixels are RGBA8, straight (not premultiplied) alpha, rows top to bottom. A picture that is
// missing or does not decode becomes a visible placeholder (magenta checkerboard) after one
// assertion-log line, so a screen never crashes on a broken asset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"

namespace eng {

class Texture2D : public Ref {
public:
    // Takes ownership of the pixels (width * height * 4 bytes).
    static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                       const std::string& name = {});
    // A small magenta/black checkerboard of the given size (clamped to something sane).
    static Texture2D* createPlaceholder(int width = 64, int height = 64, const std::string& name = {});

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() { return pixels_; }
    // Bumped whenever the pixels change, so renderers know when to upload again.
    uint64_t getVersion() const { return version_; }
    void markDirty() { ++version_; }
    // Whether every texel has full alpha. Worked out once per version, so renderers can copy
    // an opaque picture instead of blending it; after changing the pixels, markDirty().
    bool isOpaque() const;
    const std::string& getName() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }

    // Opaque slot for a renderer's own copy (an SDL_Texture, say); the renderer owns it.
    void* rendererHandle = nullptr;
    uint64_t rendererVersion = 0;
    void* rendererOwner = nullptr;

private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    mutable uint64_t opaqueVersion_ = 0;  // the version isOpaque() last looked at; 0: never
    mutable bool opaque_ = false;
    std::string name_;
    bool placeholder_ = false;
};

// Decodes PNG bytes; false (and nothing allocated beyond limits) on anything malformed.
// Refuses pictures over kMaxTextureSide on either side.
constexpr int kMaxTextureSide = 8192;
bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error = nullptr);
// Encodes RGBA8 (alpha kept) or RGB8 (withAlpha false: alpha dropped) as PNG bytes.
bool encodePng(const uint8_t* rgba, int width, int height, bool withAlpha, std::vector<uint8_t>& out);

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of an asset picture, decoded on first use. Never null: a missing or broken
    // file gives the placeholder (and one assertion-log line per name).
    Texture2D* addImage(const std::string& assetName);
    // Registers a texture under a key (particle files carry their own picture data).
    void addTexture(const std::string& key, Texture2D* tex);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeAllTextures();

private:
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace eng

// Textures: decoded pictures in memory, and the cache that maps asset names to them.
//
// Pixels are RGBA8, straight (not premultiplied) alpha, rows top to bottom. A picture that is
// missing or does not decode becomes a visible placeholder (magenta checkerboard) after one
// assertion-log line, so a screen never crashes on a broken asset.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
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
    // Transparent black (a fresh canvas), its pixels allocated only when first read.
    static Texture2D* createBlank(int width, int height, const std::string& name = {});

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // A picture whose decoding was put off (TextureCache's decode-ahead) is decoded here at
    // the latest, so every reader sees its pixels.
    const std::vector<uint8_t>& getPixels() const {
        if (unsettled()) settle();
        return pixels_;
    }
    std::vector<uint8_t>& mutablePixels() {
        if (unsettled()) settle();
        changes_ = true;
        return pixels_;
    }
    // Whether the pixels may change after the picture was made (a canvas): such a picture is
    // copied, not shared, by whatever draws it later on another thread.
    bool changesPixels() const { return changes_; }
    // Drawing put off until the pixels are read (a canvas's strokes, which a run that shows
    // nothing never needs): `work` draws into the pixels on the first read, once. A picture
    // holds one such piece of work at a time; the canvas adds to it while it waits.
    using PixelWork = std::function<void(std::vector<uint8_t>& pixels)>;
    void putOffDrawing(PixelWork work) {
        if (drawing_) settle();
        drawing_ = std::move(work);
        changes_ = true;
    }
    bool hasPutOffDrawing() const { return static_cast<bool>(drawing_); }
    // Forgets the drawing put off, for a writer about to cover every pixel anyway.
    void dropPutOffDrawing() { drawing_ = nullptr; }
    // Back to transparent black, the pixels given back until the next read (a canvas cleared).
    void resetToBlank();
    // Still waiting for its pixels (size and name are known already).
    bool isDecodePending() const { return !encoded_.empty(); }
    // What the picture keeps in memory now: its pixels, or its file while it waits for them.
    size_t heldBytes() const { return pixels_.size() + encoded_.size(); }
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
    friend class TextureCache;
    friend void decodeWaitingPictures(const std::vector<Texture2D*>& textures, unsigned threads);
    Texture2D() = default;
    void decodeNow() const;
    bool unsettled() const { return blank_ || !encoded_.empty() || drawing_; }
    void settle() const;  // allocates or decodes, then runs the drawing put off
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::vector<uint8_t> encoded_;  // the PNG file while its decoding is put off
    mutable PixelWork drawing_;
    mutable bool blank_ = false;  // transparent black, not allocated yet
    bool changes_ = false;        // see changesPixels()
    uint64_t version_ = 1;
    mutable uint64_t opaqueVersion_ = 0;  // the version isOpaque() last looked at; 0: never
    mutable bool opaque_ = false;
    std::string name_;
    bool placeholder_ = false;
    uint64_t lastCacheUse_ = 0;  // the cache's clock when it last handed this picture out
};

// Decodes PNG bytes; false (and nothing allocated beyond limits) on anything malformed.
// Refuses pictures over kMaxTextureSide on either side.
constexpr int kMaxTextureSide = 8192;
bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error = nullptr);
// Encodes RGBA8 (alpha kept) or RGB8 (withAlpha false: alpha dropped) as PNG bytes. Small:
// libpng's usual filters and compression (the share picture, every file a player keeps).
// Fast: no filters and a light compression, about four times as fast for a frame and some
// 15 % larger; the same pixels (headless screenshots).
enum class PngEncoding { Small, Fast };
bool encodePng(const uint8_t* rgba, int width, int height, bool withAlpha, std::vector<uint8_t>& out,
               PngEncoding encoding = PngEncoding::Small);

// Decodes the pictures among `textures` still waiting for their pixels, `threads` at a time on
// threads of its own while the caller waits (nothing else touches them meanwhile): for a frame
// about to be drawn whole, a screenshot. A picture that does not decode is reported and
// replaced afterwards on the caller's thread, as a read would do it.
void decodeWaitingPictures(const std::vector<Texture2D*>& textures, unsigned threads);

class TextureCache {
public:
    static TextureCache* getInstance();

    // Decode-ahead (the window turns it on; off by default, so headless runs and tests decode
    // at once): addImage reads a picture's size from its file and leaves the pixels for
    // decodeAhead, which the window calls in the idle time between frames. A screen is built
    // during the first, black half of its fade and shown only in the second, so its pictures
    // are decoded by then without a long frame. A picture needed earlier decodes when it is
    // first read. Everything stays on the game's thread.
    void setDecodeAhead(bool on);
    bool decodeAheadEnabled() const { return decodeAhead_; }
    // Decode on first read (headless runs, which draw only for a screenshot or a canvas):
    // addImage reads a picture's size and keeps its file, and the pixels are decoded only when
    // something reads them, with no queue and no decoding ahead. A file whose chunks are not
    // whole (truncated, a bad checksum, no image data) is decoded at once as without this
    // mode, so it is reported and replaced where and as it always was.
    void setDecodeOnFirstRead(bool on) { decodeOnFirstRead_ = on; }
    bool decodeOnFirstReadEnabled() const { return decodeOnFirstRead_; }
    // Decodes waiting pictures, oldest first, a few rows at a time until `deadline`; a
    // picture left half-done goes on from there next time. Returns how many it finished.
    using Clock = std::chrono::steady_clock;
    int decodeAhead(Clock::time_point deadline);
    // The same by rows instead of time (at most `rows` rows in all), for tests and benchmarks.
    int decodeAheadRows(int rows);
    size_t pendingDecodes() const { return pending_.size(); }
    struct RowDecoder;  // texture.cpp's
    ~TextureCache();

    // The texture of an asset picture, decoded on first use. Never null: a missing or broken
    // file gives the placeholder (and one assertion-log line per name).
    Texture2D* addImage(const std::string& assetName);
    // With decode-ahead on, opens a picture that a screen about to be built will ask for, so
    // that its pixels are decoded in the idle time before that screen's first frame. Silent:
    // a picture that is missing or not a PNG gives null and nothing cached, and the screen's
    // own addImage reports it as usual. Null with decode-ahead off. Hold what it returns: a
    // decoded picture nothing holds may be trimmed before the screen asks for it.
    Texture2D* prefetch(const std::string& assetName);
    // The same for a screen's list; what it returns holds the pictures (empty with
    // decode-ahead off).
    std::vector<RefPtr<Texture2D>> prefetchAll(const std::vector<std::string>& assetNames);
    // Registers a texture under a key (particle files carry their own picture data).
    void addTexture(const std::string& key, Texture2D* tex);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeAllTextures();
    // Pictures no screen holds any more stay cached (a screen visited again opens at once)
    // up to this many bytes, counting what each holds: its pixels, or its file while it waits
    // to be decoded; past it, the ones unused longest are dropped. Checked whenever a picture
    // is opened, so a long session holds what its screens show plus this.
    static constexpr size_t kDefaultUnusedBudget = 24u << 20;
    void setUnusedBudget(size_t bytes) { unusedBudget_ = bytes; }
    size_t unusedBudget() const { return unusedBudget_; }
    // Drops the least recently used pictures that nothing but the cache holds, until those
    // left weigh at most the budget.
    void trimUnused();

private:
    // A picture whose pixels wait (decoded ahead by the window, or on first read); queued for
    // decodeAhead when that is on.
    Texture2D* addUndecoded(const std::string& assetName, std::vector<uint8_t> bytes, int width, int height);
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    bool decodeAhead_ = false;
    bool decodeOnFirstRead_ = false;
    std::deque<RefPtr<Texture2D>> pending_;
    std::unique_ptr<RowDecoder> rows_;  // the front picture's decoding under way, if any
    size_t unusedBudget_ = kDefaultUnusedBudget;
    uint64_t useClock_ = 0;
};

}  // namespace eng

#include "engine/sprites/texture.h"

#include <png.h>
#include <zlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "engine/base/log.h"
#include "engine/services/file_utils.h"

namespace eng {

// ---- Texture2D --------------------------------------------------------------------------

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                       const std::string& name) {
    const bool sane = width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
                      rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (!sane) {
        assertLog("Texture2D: %dx%d pixels with %zu bytes for \"%s\"; using the placeholder", width, height,
                  rgba.size(), name.c_str());
        return createPlaceholder(64, 64, name);
    }
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->name_ = name;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createPlaceholder(int width, int height, const std::string& name) {
    constexpr int kMaxPlaceholderSide = 1024;
    constexpr int kSquare = 8;
    width = std::clamp(width, 1, kMaxPlaceholderSide);
    height = std::clamp(height, 1, kMaxPlaceholderSide);
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool magenta = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(px);
    t->name_ = name;
    t->placeholder_ = true;
    t->autorelease();
    return t;
}

void Texture2D::decodeNow() const {
    std::vector<uint8_t> file = std::move(encoded_);
    encoded_.clear();
    encoded_.shrink_to_fit();
    int w = 0, h = 0;
    std::string why;
    if (decodePng(file.data(), file.size(), w, h, pixels_, &why) && w == width_ && h == height_) return;
    // The header read fine when the picture was opened, but the rest is broken: the
    // checkerboard in the size already handed out.
    assertLog("picture \"%s\" does not decode (%s); showing the placeholder", name_.c_str(),
              why.empty() ? "size changed" : why.c_str());
    RefPtr<Texture2D> board(createPlaceholder(width_, height_, name_));
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    const auto& b = board->pixels_;
    const int bw = board->width_, bh = board->height_;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            std::memcpy(&pixels_[(static_cast<size_t>(y) * width_ + x) * 4],
                        &b[(static_cast<size_t>(y % bh) * bw + x % bw) * 4], 4);
}

Texture2D* Texture2D::createBlank(int width, int height, const std::string& name) {
    auto* t = new Texture2D();
    t->width_ = std::clamp(width, 1, kMaxTextureSide);
    t->height_ = std::clamp(height, 1, kMaxTextureSide);
    t->blank_ = true;
    t->changes_ = true;
    t->name_ = name;
    t->autorelease();
    return t;
}

void Texture2D::resetToBlank() {
    drawing_ = nullptr;
    encoded_.clear();
    encoded_.shrink_to_fit();
    pixels_.clear();
    pixels_.shrink_to_fit();
    blank_ = true;
    changes_ = true;
    markDirty();
}

void Texture2D::settle() const {
    if (blank_) {
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        blank_ = false;
    }
    if (!encoded_.empty()) decodeNow();
    if (drawing_) {
        PixelWork work = std::move(drawing_);
        drawing_ = nullptr;
        work(pixels_);
    }
}

bool Texture2D::isOpaque() const {
    if (unsettled()) settle();
    if (opaqueVersion_ != version_) {
        opaque_ = true;
        for (size_t i = 3; i < pixels_.size() && opaque_; i += 4) opaque_ = pixels_[i] == 255;
        opaqueVersion_ = version_;
    }
    return opaque_;
}

void decodeWaitingPictures(const std::vector<Texture2D*>& textures, unsigned threads) {
    std::vector<const Texture2D*> waiting;
    for (const Texture2D* t : textures)
        if (t && !t->encoded_.empty() && std::find(waiting.begin(), waiting.end(), t) == waiting.end()) waiting.push_back(t);
    if (waiting.empty()) return;
    // The workers only read each picture's file and fill a buffer of their own; the pictures
    // themselves change on this thread, after the workers are done.
    std::vector<std::vector<uint8_t>> pixels(waiting.size());
    std::vector<char> decoded(waiting.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < waiting.size();) {
            const Texture2D* t = waiting[i];
            int w = 0, h = 0;
            decoded[i] = decodePng(t->encoded_.data(), t->encoded_.size(), w, h, pixels[i]) && w == t->width_ &&
                         h == t->height_;
        }
    };
    std::vector<std::thread> helpers;
    const size_t helperCount = std::min<size_t>(std::max(1u, threads), waiting.size()) - 1;
    for (size_t k = 0; k < helperCount; ++k) helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers) h.join();
    for (size_t i = 0; i < waiting.size(); ++i) {
        const Texture2D* t = waiting[i];
        if (!decoded[i]) {
            t->decodeNow();  // fails again, here: reported and replaced as on any read
            continue;
        }
        t->pixels_ = std::move(pixels[i]);
        t->encoded_.clear();
        t->encoded_.shrink_to_fit();
    }
}

// ---- PNG --------------------------------------------------------------------------------
// libpng's simplified API keeps its setjmp/longjmp error handling inside libpng, so no C++
// object of ours is ever jumped over.

bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        rgba.clear();
        return false;
    };
    if (!data || size < 8) return fail("not a PNG (too short)");
    if (png_sig_cmp(data, 0, 8) != 0) return fail("not a PNG (bad signature)");

    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        std::string why = img.message;
        png_image_free(&img);
        if (error) *error = why;
        rgba.clear();
        return false;
    }
    // Checked before anything is allocated for the pixels.
    if (img.width == 0 || img.height == 0) {
        png_image_free(&img);
        return fail("zero-sized picture");
    }
    if (img.width > static_cast<png_uint_32>(kMaxTextureSide) || img.height > static_cast<png_uint_32>(kMaxTextureSide)) {
        png_image_free(&img);
        return fail("picture larger than the texture limit");
    }
    img.format = PNG_FORMAT_RGBA;  // 8-bit sRGB, straight alpha
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        std::string why = img.message;
        png_image_free(&img);
        if (error) *error = why;
        rgba.clear();
        return false;
    }
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    png_image_free(&img);
    return true;
}

bool encodePng(const uint8_t* rgba, int width, int height, bool withAlpha, std::vector<uint8_t>& out,
               PngEncoding encoding) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rgb;
    const uint8_t* src = rgba;
    if (!withAlpha) {
        rgb.resize(count * 3);
        for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
        src = rgb.data();
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (encoding == PngEncoding::Fast) img.flags |= PNG_IMAGE_FLAG_FAST;
    // One pass: the buffer is sized for the worst case up front (libpng's own bound), so the
    // picture is compressed once instead of once to measure and once to write.
    png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(img);
    out.resize(bytes);
    if (!png_image_write_to_memory(&img, out.data(), &bytes, 0, src, 0, nullptr) || bytes == 0) {
        png_image_free(&img);
        out.clear();
        return false;
    }
    out.resize(bytes);
    out.shrink_to_fit();
    png_image_free(&img);
    return true;
}

// ---- TextureCache -----------------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = [] {
#if defined(__GLIBC__)
        // Pictures are megabytes each and come and go with screens. glibc raises its mapping
        // threshold each time a mapped block is freed, so after the first screen change the
        // pictures land in the heap, where the holes they leave are never given back: a long
        // session's resident set creeps up by megabytes. A fixed threshold keeps every picture
        // in a mapping of its own, returned to the system when the picture goes.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
        return new TextureCache();
    }();
    return cache;
}

namespace {

// The size a PNG's header gives, without decoding anything; false when the header is bad.
bool pngHeaderSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    const bool ok = png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()) != 0;
    png_image_free(&img);
    if (!ok || img.width == 0 || img.height == 0 || img.width > static_cast<png_uint_32>(kMaxTextureSide) ||
        img.height > static_cast<png_uint_32>(kMaxTextureSide)) {
        return false;
    }
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    return true;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Whether a PNG's chunks are all there with their checksums right, from the header to the
// end chunk, with image data between: what a put-off decoding cannot otherwise see without
// decoding. Cheap next to decoding (one checksum pass over the compressed bytes).
bool pngChunksWhole(const std::vector<uint8_t>& bytes) {
    size_t at = 8;
    bool first = true, data = false;
    while (bytes.size() - at >= 12) {
        const uint32_t length = bigEndian32(&bytes[at]);
        if (length > 0x7fffffffu || length > bytes.size() - at - 12) return false;
        const uint8_t* type = &bytes[at + 4];
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length) + 4);
        if (crc != bigEndian32(type + 4 + length)) return false;
        if (first && std::memcmp(type, "IHDR", 4) != 0) return false;
        first = false;
        if (std::memcmp(type, "IDAT", 4) == 0) data = data || length > 0;
        if (std::memcmp(type, "IEND", 4) == 0) return data;
        at += 12 + length;
    }
    return false;
}

}  // namespace

void TextureCache::setDecodeAhead(bool on) {
    decodeAhead_ = on;
    if (!on) {
        rows_.reset();
        for (auto& t : pending_) t->getPixels();
        pending_.clear();
    }
}

// ---- Decoding a picture a few rows at a time ---------------------------------------------
// libpng's row interface, for the plain 8-bit RGB and RGBA pictures that make up a pack: the
// same pixels as decodePng (sRGB, no transparency chunk to apply, no interlacing).
// Anything else is decoded by decodePng in one go. libpng reports errors by longjmp, so the
// functions that call it hold no C++ object of their own.

struct TextureCache::RowDecoder {
    RefPtr<Texture2D> texture;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    int width = 0, height = 0, nextRow = 0;
    std::vector<uint8_t> rgba;

    ~RowDecoder() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

namespace {

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* d = static_cast<TextureCache::RowDecoder*>(png_get_io_ptr(png));
    if (count > d->size - d->at) png_error(png, "truncated");
    std::memcpy(out, d->data + d->at, count);
    d->at += count;
}

void quietWarning(png_structp, png_const_charp) {}

// decodePng corrects a picture's gamma only when it is far from sRGB's (libpng's simplified
// reader allows 5 % either way around 1/2.2); within that, the rows need no correcting.
bool gammaIsSrgb(png_structp png, png_infop info) {
    png_fixed_point gamma = 0;
    if (!png_get_valid(png, info, PNG_INFO_gAMA) || !png_get_gAMA_fixed(png, info, &gamma)) return true;
    const long long screen = (static_cast<long long>(gamma) * 11 + 2) / 5;  // gamma times 2.2
    return screen >= 95000 && screen <= 105000;
}

// True when the picture can go row by row; false to leave it to decodePng (or on an error).
bool startRows(TextureCache::RowDecoder* d) {
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!d->png) return false;
    d->info = png_create_info_struct(d->png);
    if (!d->info) return false;
    if (setjmp(png_jmpbuf(d->png))) return false;
    png_set_read_fn(d->png, d, readFromMemory);
    png_read_info(d->png, d->info);
    const int type = png_get_color_type(d->png, d->info);
    if (png_get_bit_depth(d->png, d->info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA) ||
        png_get_interlace_type(d->png, d->info) != PNG_INTERLACE_NONE ||
        png_get_valid(d->png, d->info, PNG_INFO_tRNS | PNG_INFO_sBIT) != 0 || !gammaIsSrgb(d->png, d->info) ||
        static_cast<int>(png_get_image_width(d->png, d->info)) != d->width ||
        static_cast<int>(png_get_image_height(d->png, d->info)) != d->height) {
        return false;
    }
    if (type == PNG_COLOR_TYPE_RGB) png_set_filler(d->png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(d->png, d->info);
    return png_get_rowbytes(d->png, d->info) == static_cast<png_size_t>(d->width) * 4;
}

// Reads up to `count` more rows; false on an error.
bool readRows(TextureCache::RowDecoder* d, int count) {
    if (setjmp(png_jmpbuf(d->png))) return false;
    for (int i = 0; i < count && d->nextRow < d->height; ++i, ++d->nextRow) {
        png_read_row(d->png, d->rgba.data() + static_cast<size_t>(d->nextRow) * static_cast<size_t>(d->width) * 4, nullptr);
    }
    return true;
}

constexpr int kRowsPerSlice = 16;

}  // namespace

TextureCache::~TextureCache() = default;

int TextureCache::decodeAheadRows(int rows) {
    int finished = 0;
    while (rows > 0 && !pending_.empty()) {
        Texture2D* tex = pending_.front().get();
        if (!tex->isDecodePending()) {  // read already: nothing left to do
            if (rows_ && rows_->texture.get() == tex) rows_.reset();
            pending_.pop_front();
            continue;
        }
        if (!rows_ || rows_->texture.get() != tex) {
            rows_ = std::make_unique<RowDecoder>();
            rows_->texture = tex;
            rows_->data = tex->encoded_.data();
            rows_->size = tex->encoded_.size();
            rows_->width = tex->width_;
            rows_->height = tex->height_;
            if (!startRows(rows_.get())) {
                rows_.reset();
                pending_.pop_front();
                tex->decodeNow();  // the general decoder, with its own reports
                rows -= tex->height_;
                ++finished;
                continue;
            }
            rows_->rgba.resize(static_cast<size_t>(tex->width_) * static_cast<size_t>(tex->height_) * 4);
        }
        const int before = rows_->nextRow;
        const bool ok = readRows(rows_.get(), rows);
        rows -= rows_->nextRow - before;
        if (ok && rows_->nextRow < rows_->height) continue;
        if (ok) {
            tex->pixels_ = std::move(rows_->rgba);
            tex->encoded_.clear();
            tex->encoded_.shrink_to_fit();
        }
        rows_.reset();
        pending_.pop_front();
        if (!ok) tex->decodeNow();  // broken half-way: decodePng says why, once
        ++finished;
    }
    return finished;
}

int TextureCache::decodeAhead(Clock::time_point deadline) {
    int finished = 0;
    while (!pending_.empty() && Clock::now() < deadline) finished += decodeAheadRows(kRowsPerSlice);
    return finished;
}

Texture2D* TextureCache::addUndecoded(const std::string& assetName, std::vector<uint8_t> bytes, int width,
                                      int height) {
    auto* tex = new Texture2D();
    tex->width_ = width;
    tex->height_ = height;
    tex->encoded_ = std::move(bytes);
    tex->encoded_.shrink_to_fit();
    tex->name_ = assetName;
    tex->autorelease();
    if (decodeAhead_) pending_.emplace_back(tex);
    return tex;
}

Texture2D* TextureCache::prefetch(const std::string& assetName) {
    if (auto it = textures_.find(assetName); it != textures_.end()) return it->second.get();
    if (!decodeAhead_) return nullptr;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    if (!FileUtils::getInstance()->getBytes(assetName, bytes) || !pngHeaderSize(bytes, width, height)) return nullptr;
    Texture2D* tex = addUndecoded(assetName, std::move(bytes), width, height);
    tex->lastCacheUse_ = ++useClock_;
    textures_[assetName] = tex;
    return tex;
}

std::vector<RefPtr<Texture2D>> TextureCache::prefetchAll(const std::vector<std::string>& assetNames) {
    std::vector<RefPtr<Texture2D>> held;
    if (!decodeAhead_) return held;
    for (const std::string& name : assetNames) {
        if (Texture2D* tex = prefetch(name)) held.emplace_back(tex);
    }
    return held;
}

Texture2D* TextureCache::addImage(const std::string& assetName) {
    if (auto it = textures_.find(assetName); it != textures_.end()) {
        Texture2D* hit = it->second.get();
        hit->lastCacheUse_ = ++useClock_;
        // Held until the end of the frame, so that decoding the caller's next picture cannot
        // trim this one away before the caller has attached it.
        hit->retain();
        hit->autorelease();
        return hit;
    }
    Texture2D* tex = nullptr;
    std::vector<uint8_t> bytes;
    int headerW = 0, headerH = 0;
    if (!FileUtils::getInstance()->getBytes(assetName, bytes)) {
        if (firstReport("picture:" + assetName))
            assertLog("picture \"%s\" is missing; showing the placeholder", assetName.c_str());
    } else if ((decodeAhead_ || (decodeOnFirstRead_ && pngChunksWhole(bytes))) &&
               pngHeaderSize(bytes, headerW, headerH)) {
        tex = addUndecoded(assetName, std::move(bytes), headerW, headerH);
    } else {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        std::string why;
        if (decodePng(bytes.data(), bytes.size(), w, h, px, &why)) {
            tex = Texture2D::createWithPixels(w, h, std::move(px), assetName);
        } else {
            assertLog("picture \"%s\" does not decode (%s); showing the placeholder", assetName.c_str(),
                      why.c_str());
        }
    }
    // A broken name keeps its placeholder, so it is reported once.
    if (!tex) tex = Texture2D::createPlaceholder(64, 64, assetName);
    tex->lastCacheUse_ = ++useClock_;
    textures_[assetName] = tex;
    trimUnused();
    return tex;
}

void TextureCache::trimUnused() {
    // Only the cache's own reference left: no sprite, atlas, renderer or pending decode has it.
    auto unused = [](const RefPtr<Texture2D>& t) { return t->getReferenceCount() == 1; };
    auto bytes = [](const Texture2D& t) { return t.heldBytes(); };
    size_t unusedBytes = 0;
    for (const auto& [name, tex] : textures_)
        if (unused(tex)) unusedBytes += bytes(*tex);
    while (unusedBytes > unusedBudget_) {
        auto oldest = textures_.end();
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (unused(it->second) && (oldest == textures_.end() || it->second->lastCacheUse_ < oldest->second->lastCacheUse_))
                oldest = it;
        if (oldest == textures_.end()) break;
        unusedBytes -= bytes(*oldest->second);
        textures_.erase(oldest);
    }
}

void TextureCache::addTexture(const std::string& key, Texture2D* tex) {
    if (tex) textures_[key] = tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    rows_.reset();
    pending_.clear();
}

}  // namespace eng

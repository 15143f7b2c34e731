// The picture a particle file carries: the raw bytes behind textureImageData (gzip or zlib of
// a PNG, or a PNG). Fuzzing them here, below the base64 and the XML around them, lets the
// fuzzer reach the inflater and the PNG decoder in a few mutations instead of thousands.
#include <string>

#include "engine/particles/particle_system.h"
#include "engine/sprites/texture.h"
#include "fuzz_support.h"

namespace {

std::string base64(const uint8_t* data, size_t size) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = uint32_t{data[i]} << 16;
        if (i + 1 < size) n |= uint32_t{data[i + 1]} << 8;
        if (i + 2 < size) n |= data[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    if (eng::Texture2D* t = eng::textureFromImageData(base64(data, size), "fuzz-image")) {
        const int w = t->getPixelsWide(), h = t->getPixelsHigh();
        FUZZ_CHECK(w > 0 && h > 0 && w <= eng::kMaxTextureSide && h <= eng::kMaxTextureSide);
        FUZZ_CHECK(t->getPixels().size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    eng::AutoreleasePool::drain();
    return 0;
}

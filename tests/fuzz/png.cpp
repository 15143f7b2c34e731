// Pictures: the PNG decoder over any bytes. A picture it accepts has its size within the
// limit and exactly four bytes a pixel; one it refuses says why.
#include <vector>

#include "engine/sprites/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    int w = -1, h = -1;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!eng::decodePng(data, size, w, h, rgba, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(w > 0 && h > 0 && w <= eng::kMaxTextureSide && h <= eng::kMaxTextureSide);
    FUZZ_CHECK(rgba.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    return 0;
}

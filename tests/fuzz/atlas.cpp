// Atlases: the text reader over any bytes, and the page mapping of every region it accepts.
#include <cmath>
#include <string_view>

#include "skeleton/atlas.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    auto atlas = skel::Atlas::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!atlas) return 0;
    for (auto& r : atlas->regions) {
        float u = 0, v = 0;
        atlas->originalToPage(r, 0.5f, 0.5f, u, v);
        FUZZ_CHECK(std::isfinite(u) && std::isfinite(v));
    }
    return 0;
}

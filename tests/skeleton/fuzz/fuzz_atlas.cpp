// libFuzzer harness for the atlas reader (see fuzz_skeleton_json.cpp for how to build and run).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "skeleton/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](eng::LogKind, const std::string&) {}), true);
    (void)quiet;
    auto atlas = skel::Atlas::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!atlas) return 0;
    for (auto& r : atlas->regions) {
        float u, v;
        atlas->originalToPage(r, 0.5f, 0.5f, u, v);
    }
    return 0;
}

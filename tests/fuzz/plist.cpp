// Property lists: the XML reader over any bytes, from memory and through an asset file, and a
// walk of whatever tree comes out with every lenient accessor.
#include <cmath>
#include <fstream>
#include <string>

#include "engine/services/file_utils.h"
#include "engine/services/value.h"
#include "fuzz_support.h"

namespace {

void walk(const eng::Value& v, int depth) {
    FUZZ_CHECK(depth < 100000);
    (void)v.asBool();
    (void)v.asInt();
    (void)v.asFloat();
    (void)v.asDouble();
    (void)v.asData();
    const std::string s = v.asString();
    const eng::Vec2 p = eng::pointFromString(s);
    // A point from a file is where something is drawn or simulated: never NaN or infinite.
    FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
    for (const eng::Value& item : v.asValueVector()) walk(item, depth + 1);
    for (const auto& [key, item] : v.asValueMap()) {
        (void)v[key];
        walk(item, depth + 1);
    }
}

const std::string& assetRoot() {
    static const std::string root = [] {
        eng::FileUtils::getInstance()->setAssetRoot(fuzz::scratchDir().string());
        return fuzz::scratchDir().string();
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string xml = fuzz::text(data, size);
    walk(eng::parsePlist(xml, "fuzz.plist"), 0);

    {
        std::ofstream out(assetRoot() + "/fuzz.plist", std::ios::binary | std::ios::trunc);
        out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    }
    const eng::ValueMap root = eng::getValueMapFromFile("fuzz.plist");
    walk(eng::Value(root), 0);
    return 0;
}

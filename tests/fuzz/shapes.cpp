// Physics-shape files: the shape cache over any bytes, then every body it kept attached to a
// body of a real Box2D world that steps. Box2D aborts the process on a polygon it cannot take,
// so a crash here is a file value that reached it unchecked.
#include <box2d/box2d.h>

#include <fstream>
#include <string>

#include "activities/shapes/gb2_shape_cache.h"
#include "engine/services/file_utils.h"
#include "engine/services/value.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const bool rooted = (eng::FileUtils::getInstance()->setAssetRoot(fuzz::scratchDir().string()), true);
    (void)rooted;
    {
        std::ofstream out(fuzz::scratchDir() / "shapes.plist", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
    cache->reset();
    cache->addShapesWithFile("shapes.plist");

    b2World world(b2Vec2(0, -20));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    const eng::ValueMap root = eng::getValueMapFromFile("shapes.plist");
    if (auto it = root.find("bodies"); it != root.end()) {
        for (const auto& [name, body] : it->second.asValueMap()) {
            (void)body;
            b2Body* b = world.CreateBody(&def);
            cache->addFixturesToBody(b, name);
            (void)cache->anchorPointForShape(name);
        }
    }
    cache->addFixturesToBody(world.CreateBody(&def), "a body never loaded");
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60, 10, 10);
    return 0;
}

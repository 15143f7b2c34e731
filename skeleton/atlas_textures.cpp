#include "engine/sprites/texture.h"
#include "skeleton/atlas.h"

namespace skel {

void loadAtlasTextures(Atlas& atlas, const std::string& atlasAssetName) {
    size_t slash = atlasAssetName.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : atlasAssetName.substr(0, slash + 1);
    for (AtlasPage& page : atlas.pages) {
        // The asset lookup refuses names that leave the asset folder ("..", absolute paths);
        // such a page, like a missing one, gets the placeholder and one assertion-log line.
        eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(folder + page.name);
        page.texture = tex;
        if (tex && (page.width <= 0 || page.height <= 0)) {  // old exports leave the size out
            page.width = tex->getPixelsWide();
            page.height = tex->getPixelsHigh();
        }
    }
}

}  // namespace skel

#include "engine/services/file_utils.h"
#include "engine/sprites/texture.h"
#include "skeleton/atlas.h"

namespace skel {

namespace {

std::string folderOf(const std::string& assetName) {
    size_t slash = assetName.find_last_of('/');
    return slash == std::string::npos ? std::string() : assetName.substr(0, slash + 1);
}

}  // namespace

void loadAtlasTextures(Atlas& atlas, const std::string& atlasAssetName) {
    const std::string folder = folderOf(atlasAssetName);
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

std::vector<std::string> atlasPagePictures(const std::string& atlasAssetName) {
    std::vector<std::string> names;
    const std::string text = eng::FileUtils::getInstance()->getStringFromFile(atlasAssetName);
    if (text.empty()) return names;
    std::unique_ptr<Atlas> atlas = Atlas::parse(text);
    if (!atlas) return names;
    const std::string folder = folderOf(atlasAssetName);
    for (const AtlasPage& page : atlas->pages) names.push_back(folder + page.name);
    return names;
}

}  // namespace skel

// The texture atlas of a skeleton: a libGDX-style text file naming one or more page images and,
// on each page, the rectangles (regions) that attachments draw from.
//
// The reader accepts what exporters write: several pages separated by blank lines, page keys
// (size, format, filter, repeat, pma), region keys (rotate, xy, size, orig, offset, index, and
// the newer bounds/offsets spellings). Unknown keys are kept out of the way, not errors.
// Page textures are not loaded here; the skeleton node attaches them (see loadAtlasTextures).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/sprites/texture.h"

namespace skel {

enum class AtlasFilter { Nearest, Linear, MipMap, MipMapNearestNearest, MipMapLinearNearest,
                         MipMapNearestLinear, MipMapLinearLinear };
enum class AtlasWrap { ClampToEdge, Repeat };

struct AtlasPage {
    std::string name;           // image file name, relative to the atlas file's folder
    int width = 0, height = 0;  // 0 when the file does not say (old exports); taken from the image
    std::string format = "RGBA8888";
    AtlasFilter minFilter = AtlasFilter::Nearest, magFilter = AtlasFilter::Nearest;
    AtlasWrap wrapU = AtlasWrap::ClampToEdge, wrapV = AtlasWrap::ClampToEdge;
    bool premultipliedAlpha = false;
    eng::RefPtr<eng::Texture2D> texture;  // set by loadAtlasTextures; null until then
};

struct AtlasRegion {
    std::string name;
    int page = 0;                    // index into Atlas::pages
    int x = 0, y = 0;                // top-left on the page, pixels
    int width = 0, height = 0;       // packed size, unrotated (whitespace stripped)
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;    // of the packed part inside the original, from bottom-left
    int degrees = 0;                 // 0 or 90 (counter-clockwise on the page), 180, 270
    int index = -1;
    std::vector<int> splits, pads;   // nine-patch data, kept as read
};

class Atlas {
public:
    // Parses atlas text. Returns null and sets *error when nothing usable is in it; a region
    // with bad numbers is dropped with one log line and the rest still loads.
    static std::unique_ptr<Atlas> parse(std::string_view text, std::string* error = nullptr);

    const AtlasRegion* findRegion(std::string_view name) const;
    // Normalised texture coordinates of a region's packed rectangle: (u, v) top-left, (u2, v2)
    // bottom-right, as the page lies (a rotated region's rectangle is height x width).
    void regionUVs(const AtlasRegion& r, float& u, float& v, float& u2, float& v2) const;
    // Page coordinates of the point (s, t) of a region's packed image as it looked before
    // packing: s from its left edge, t from its top edge, both 0..1. Handles rotation.
    void packedToPage(const AtlasRegion& r, float s, float t, float& pu, float& pv) const;
    // The same for a point (s, t) of the original image (whitespace included), as meshes give.
    void originalToPage(const AtlasRegion& r, float s, float t, float& pu, float& pv) const;

    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
};

// Loads every page image through the engine's texture cache. `atlasAssetName` is the atlas's
// asset name; page names resolve relative to its folder and never outside the asset folder
// (a page name that tries gets the placeholder texture and one assertion-log line).
void loadAtlasTextures(Atlas& atlas, const std::string& atlasAssetName);
// The asset names of an atlas file's page pictures, as loadAtlasTextures would open them;
// empty when the file is missing or does not parse (silently: whoever loads the atlas for a
// skeleton reports it). For opening pictures ahead of the screen that needs them.
std::vector<std::string> atlasPagePictures(const std::string& atlasAssetName);

}  // namespace skel

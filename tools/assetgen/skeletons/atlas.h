// Packs a rig's regions onto one page, paints the page with cairo and writes the libGDX-style
// text atlas that names each region's rectangle on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/skeletons/rig.h"

namespace skelgen {

struct Placement {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // on the page, y down
};

struct Page {
    int width = 0, height = 0;  // powers of two
    std::vector<Placement> placements;  // in the rig's region order
};

// Shelf packing, tallest first, with a gap between regions so linear filtering never bleeds
// one into the next. Fails (empty page) if the regions do not fit on maxSide x maxSide.
Page packRegions(const std::vector<Region>& regions, int maxSide = 2048);

std::string writeAtlas(const std::string& pageFile, const Page& page);

// The page as PNG bytes (straight alpha). Empty on failure.
std::vector<uint8_t> renderPage(const Page& page, const std::vector<Region>& regions);

}  // namespace skelgen

// Writes a rig as Spine JSON of the 3.8 line: "skeleton", "bones", "slots", "skins" (array form,
// one skin "default"), "animations" in the rig's order. Byte-for-byte deterministic: fixed key
// order, numbers rounded to three decimals (four for times), no timestamps or hashes.
#pragma once

#include <string>

#include "tools/assetgen/skeletons/rig.h"

namespace skelgen {

struct Bounds {
    double x = 0, y = 0, width = 0, height = 0;
};

// The box of the setup pose, from the bones' world transforms and the attachments' corners.
Bounds setupBounds(const Rig& rig);

std::string writeSpineJson(const Rig& rig);

}  // namespace skelgen

// Poses a rig at a moment of one of its animations and paints it, straight from the rig data.
// For looking at the characters while drawing them and for the tests; the game itself plays
// the written files with the project's own skeleton runtime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/skeletons/atlas.h"
#include "tools/assetgen/skeletons/rig.h"

namespace skelgen {

struct PosedPart {
    std::string slot, region;
    double a, b, c, d, tx, ty;  // region space (centred, y up) to skeleton space
    double alpha;
};

// Setup pose plus the animation's keys at `time` (held before the first and after the last
// key); anim may be null for the setup pose. Parts in draw order, hidden slots left out.
std::vector<PosedPart> posePose(const Rig& rig, const Animation* anim, double time);

// Bounding box of the posed parts, in skeleton units.
struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
Box poseBounds(const Rig& rig, const std::vector<PosedPart>& parts);

// A contact sheet of the rig: every animation in `frames` poses per row (PNG bytes).
std::vector<uint8_t> renderSheet(const Rig& rig, const Page& page, const std::vector<uint8_t>& pagePng,
                                 int frames, double scale);

}  // namespace skelgen

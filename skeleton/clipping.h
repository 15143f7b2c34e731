// Clipping attachments: a polygon that cuts the triangles of the slots drawn after it, up to
// and including its end slot (to the end of the draw order without one). The polygon is made
// clockwise, cut into triangles by ear clipping and merged back into convex pieces; each
// triangle is then clipped against each piece (Sutherland-Hodgman), its texture coordinates
// carried over by barycentric weights. The same steps as the editor's runtime, in the same
// order, so the pieces and the triangles that come out are the ones the artist saw.
#pragma once

#include <cstdint>
#include <vector>

#include "skeleton/skeleton_data.h"

namespace skel {

class Skeleton;
struct Slot;

class SkeletonClipping {
public:
    // Starts clipping with `clip` on `slot` (ignored while another clip is active, or when the
    // polygon has fewer than three points).
    void clipStart(const Skeleton& sk, const Slot& slot, const ClippingAttachment& clip);
    // Ends the clip when `slot` is its end slot.
    void clipEnd(int slotIndex) {
        if (clip_ && clip_->endSlot == slotIndex) clipEnd();
    }
    void clipEnd();
    bool isClipping() const { return clip_ != nullptr; }

    // Clips triangles (indices into x,y `vertices` and u,v `uvs`); the result is in
    // clippedVertices, clippedUVs and clippedTriangles, sharing no vertex between pieces.
    void clipTriangles(const float* vertices, const float* uvs, const uint16_t* triangles, size_t triangleIndices);
    std::vector<float> clippedVertices, clippedUVs;
    std::vector<uint16_t> clippedTriangles;

    // The convex pieces of the current clip, each clockwise and closed (first point repeated).
    const std::vector<std::vector<float>>& pieces() const { return pieces_; }

    // Exposed for tests: ear-clipping triangulation of a polygon (x,y pairs) and the merge
    // of its triangles into convex polygons.
    static std::vector<int> triangulate(const std::vector<float>& polygon);
    static std::vector<std::vector<float>> decompose(const std::vector<float>& polygon, const std::vector<int>& triangles);
    static void makeClockwise(std::vector<float>& polygon);

private:
    // Clips one triangle against a piece into `out`; false when it lies wholly inside (out
    // untouched then). Empty `out` with true: wholly outside.
    bool clip(float x1, float y1, float x2, float y2, float x3, float y3, const std::vector<float>& piece,
              std::vector<float>& out);

    const ClippingAttachment* clip_ = nullptr;
    std::vector<std::vector<float>> pieces_;
    std::vector<float> polygon_, output_, scratchA_, scratchB_;
};

}  // namespace skel

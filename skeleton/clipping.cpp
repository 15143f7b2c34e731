/*
 * Cuts triangles down to the shape of a clip polygon. clipStart takes the polygon in world space,
 * puts it in clockwise order and splits it into convex pieces, which stay in place until clipEnd
 * drops them. In between, clipTriangles runs triangles against those pieces and leaves the result
 * in the public output vectors, which its next call overwrites. Clockwise order is a shared
 * assumption: the concavity test, the ear test and the inside test in clip() take their signs from
 * it. Points are flat x,y pairs, so a point number is doubled before it is used as an offset.
 */
#include "skeleton/clipping.h"

#include <algorithm>
#include <cmath>

#include "skeleton/skeleton.h"

namespace skel {
namespace {

// True for three points in clockwise order with y up, and also for three on one line. For (0,0),
// (0,1), (1,0) the sum is 1 * (1 - 0) = 1. Because zero counts as true, a straight corner is not
// concave and can be cut off as an ear.
bool positiveArea(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y) {
    return p1x * (p3y - p2y) + p2x * (p1y - p3y) + p3x * (p2y - p1y) >= 0;
}

// Gives 1 for a clockwise turn and -1 for the other way; three points on one line give 1.
// decompose compares these signs to decide whether a polygon stays convex with one more point.
int winding(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y) {
    float px = p2x - p1x, py = p2y - p1y;
    return p3x * py - p3y * px + px * p1y - p1x * py >= 0 ? 1 : -1;
}

// The index is a place in the list of remaining corners, not a point number, and wraps at both
// ends. With 5 corners left, index 0 looks at 4, 0 and 1.
bool isConcave(int index, int count, const std::vector<float>& v, const std::vector<int>& indices) {
    int prev = indices[size_t((count + index - 1) % count)] << 1;
    int cur = indices[size_t(index)] << 1;
    int next = indices[size_t((index + 1) % count)] << 1;
    return !positiveArea(v[size_t(prev)], v[size_t(prev + 1)], v[size_t(cur)], v[size_t(cur + 1)], v[size_t(next)],
                         v[size_t(next + 1)]);
}

}  // namespace

void SkeletonClipping::makeClockwise(std::vector<float>& v) {
    size_t n = v.size();
    if (n < 4) return;
    // Twice the signed area; this first term is the edge from the last point back to the first,
    // which the loop does not reach. The square (0,0), (1,0), (1,1), (0,1) gives 2, is
    // counterclockwise, and so gets reversed.
    float area = v[n - 2] * v[1] - v[0] * v[n - 1];
    for (size_t i = 0; i + 3 < n; i += 2) area += v[i] * v[i + 3] - v[i + 2] * v[i + 1];
    if (area < 0) return;
    // Swaps whole points from the outside in. With 8 floats, offset 0 trades with 6 and 2 with 4,
    // and the loop stops at 4 before anything is swapped back.
    for (size_t i = 0, last = n - 2, half = n >> 1; i < half; i += 2) {
        size_t other = last - i;
        std::swap(v[i], v[other]);
        std::swap(v[i + 1], v[other + 1]);
    }
}

// Ear clipping on a clockwise polygon: a convex corner with no concave corner inside its triangle
// is cut off, until three corners are left. The result holds point numbers in threes, and fewer
// than three points give an empty list.
std::vector<int> SkeletonClipping::triangulate(const std::vector<float>& v) {
    int count = int(v.size() >> 1);
    std::vector<int> indices(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) indices[size_t(i)] = i;
    std::vector<char> concave(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) concave[size_t(i)] = isConcave(i, count, v, indices);
    std::vector<int> triangles;
    triangles.reserve(size_t(std::max(count - 2, 0)) * 3);
    while (count > 3) {
        // Find an ear tip.
        int previous = count - 1, i = 0, next = 1;
        while (true) {
            bool ear = false;
            if (!concave[size_t(i)]) {
                int p1 = indices[size_t(previous)] << 1, p2 = indices[size_t(i)] << 1, p3 = indices[size_t(next)] << 1;
                float p1x = v[size_t(p1)], p1y = v[size_t(p1 + 1)];
                float p2x = v[size_t(p2)], p2y = v[size_t(p2 + 1)];
                float p3x = v[size_t(p3)], p3y = v[size_t(p3 + 1)];
                ear = true;
                // Testing the concave corners is enough, because if anything of a simple polygon
                // reaches into the triangle, a concave corner does too. The three corners of the
                // candidate itself are left out.
                for (int ii = (next + 1) % count; ii != previous; ii = (ii + 1) % count) {
                    if (!concave[size_t(ii)]) continue;
                    int k = indices[size_t(ii)] << 1;
                    float vx = v[size_t(k)], vy = v[size_t(k + 1)];
                    // A corner lying exactly on the triangle's border counts as inside and rejects
                    // the ear, since positiveArea is true at zero.
                    if (positiveArea(p3x, p3y, p1x, p1y, vx, vy) && positiveArea(p1x, p1y, p2x, p2y, vx, vy) &&
                        positiveArea(p2x, p2y, p3x, p3y, vx, vy)) {
                        ear = false;
                        break;
                    }
                }
            }
            if (ear) break;
            // A full round found no ear, which can happen with crossing or touching edges. The
            // search then walks back to the last corner that is not concave, or to corner 0, and
            // cuts there anyway, so that each round removes one corner and the outer loop ends.
            if (next == 0) {
                do {
                    if (!concave[size_t(i)]) break;
                    --i;
                } while (i > 0);
                break;
            }
            previous = i;
            i = next;
            next = (next + 1) % count;
        }
        // Cut it off.
        triangles.push_back(indices[size_t((count + i - 1) % count)]);
        triangles.push_back(indices[size_t(i)]);
        triangles.push_back(indices[size_t((i + 1) % count)]);
        indices.erase(indices.begin() + i);
        concave.erase(concave.begin() + i);
        --count;
        // With the corner gone, its old successor sits at i, or at 0 when the last corner was cut.
        // These two neighbours are the only ones whose angle changed, so the other flags stay as
        // they are.
        int prevIndex = (count + i - 1) % count, nextIndex = i == count ? 0 : i;
        concave[size_t(prevIndex)] = isConcave(prevIndex, count, v, indices);
        concave[size_t(nextIndex)] = isConcave(nextIndex, count, v, indices);
    }
    // The order 2, 0, 1 follows the previous, current, next pattern of the ears above. A convex
    // quad gives 3,0,1 and then 3,1,2; both start at 3, which lets decompose join them into one
    // fan.
    if (count == 3) {
        triangles.push_back(indices[2]);
        triangles.push_back(indices[0]);
        triangles.push_back(indices[1]);
    }
    return triangles;
}

// Joins triangles into larger convex polygons in two passes: first neighbours in the list that
// share their first point, then single triangles left over. polygonIndices runs parallel to
// polygons and holds point numbers already doubled.
std::vector<std::vector<float>> SkeletonClipping::decompose(const std::vector<float>& v, const std::vector<int>& tris) {
    std::vector<std::vector<float>> polygons;
    std::vector<std::vector<int>> polygonIndices;
    std::vector<float> polygon;
    std::vector<int> indices;
    int fanBase = -1, lastWinding = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int t1 = tris[i] << 1, t2 = tris[i + 1] << 1, t3 = tris[i + 2] << 1;
        float x1 = v[size_t(t1)], y1 = v[size_t(t1 + 1)];
        float x2 = v[size_t(t2)], y2 = v[size_t(t2 + 1)];
        float x3 = v[size_t(t3)], y3 = v[size_t(t3 + 1)];
        // Merged into the fan around the current polygon's first point if it stays convex.
        bool merged = false;
        // In the output of triangulate, a triangle with the same first point as the one before it
        // has that one's last point as its second. Adding the third point is therefore enough.
        if (fanBase == t1) {
            size_t o = polygon.size() - 4;
            // The two corners that change are checked: the one at the old last point and the one
            // at the fan's base. Both must turn like the polygon's first triangle, or the result
            // would not be convex.
            int w1 = winding(polygon[o], polygon[o + 1], polygon[o + 2], polygon[o + 3], x3, y3);
            int w2 = winding(x3, y3, polygon[0], polygon[1], polygon[2], polygon[3]);
            if (w1 == lastWinding && w2 == lastWinding) {
                polygon.push_back(x3);
                polygon.push_back(y3);
                indices.push_back(t3);
                merged = true;
            }
        }
        if (!merged) {
            if (!polygon.empty()) {
                polygons.push_back(std::move(polygon));
                polygonIndices.push_back(std::move(indices));
            }
            polygon = {x1, y1, x2, y2, x3, y3};
            indices = {t1, t2, t3};
            lastWinding = winding(x1, y1, x2, y2, x3, y3);
            fanBase = t1;
        }
    }
    if (!polygon.empty()) {
        polygons.push_back(std::move(polygon));
        polygonIndices.push_back(std::move(indices));
    }
    // Triangles left alone that continue a fan are merged into it.
    for (size_t i = 0, n = polygons.size(); i < n; ++i) {
        std::vector<int>& pi = polygonIndices[i];
        if (pi.empty()) continue;
        int first = pi[0], last = pi.back();
        std::vector<float>& p = polygons[i];
        size_t o = p.size() - 4;
        float prevPrevX = p[o], prevPrevY = p[o + 1], prevX = p[o + 2], prevY = p[o + 3];
        float firstX = p[0], firstY = p[1], secondX = p[2], secondY = p[3];
        int w = winding(prevPrevX, prevPrevY, prevX, prevY, firstX, firstY);
        for (size_t ii = 0; ii < n; ++ii) {
            if (ii == i) continue;
            std::vector<int>& other = polygonIndices[ii];
            // Takes single triangles, with three indices, and passes over larger polygons as well
            // as entries emptied by an earlier merge.
            if (other.size() != 3) continue;
            int otherFirst = other[0], otherSecond = other[1], otherLast = other[2];
            std::vector<float>& op = polygons[ii];
            float x3 = op[op.size() - 2], y3 = op[op.size() - 1];
            if (otherFirst != first || otherSecond != last) continue;
            int w1 = winding(prevPrevX, prevPrevY, prevX, prevY, x3, y3);
            int w2 = winding(x3, y3, firstX, firstY, secondX, secondY);
            if (w1 == w && w2 == w) {
                // Emptied but not erased, because erasing here would shift the entries that i, ii
                // and n count on and break the references p and pi. The empty ones are removed
                // after the loop.
                op.clear();
                other.clear();
                p.push_back(x3);
                p.push_back(y3);
                pi.push_back(otherLast);
                prevPrevX = prevX;
                prevPrevY = prevY;
                prevX = x3;
                prevY = y3;
                ii = 0;  // scanned again from the second polygon on
            }
        }
    }
    polygons.erase(std::remove_if(polygons.begin(), polygons.end(), [](const auto& p) { return p.empty(); }),
                   polygons.end());
    return polygons;
}

// On either early return clip_ is left as it was, so a polygon that is too short does not start a
// clip. The slot's bones need their world transforms before this call.
void SkeletonClipping::clipStart(const Skeleton& sk, const Slot& slot, const ClippingAttachment& clip) {
    if (clip_) return;
    int n = clip.worldVerticesLength;
    if (n < 6) return;
    polygon_.assign(size_t(n), 0);
    sk.computeWorldVertices(slot, clip, size_t(n), polygon_.data());
    makeClockwise(polygon_);
    pieces_ = decompose(polygon_, triangulate(polygon_));
    // Repeating the first point lets clip() read each edge as four floats in a row, without
    // wrapping. A piece with four corners ends up with 10 floats.
    for (auto& p : pieces_) {
        makeClockwise(p);
        p.push_back(p[0]);
        p.push_back(p[1]);
    }
    // Keeps a pointer, so the attachment has to outlive the clip; clipEnd(int) reads the end slot
    // through it.
    clip_ = &clip;
}

void SkeletonClipping::clipEnd() {
    clip_ = nullptr;
    pieces_.clear();
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
}

// Cuts the triangle by one edge of the piece after another, each round taking the previous round's
// polygon as input. The two scratch buffers trade places between rounds, so `out` must be neither
// of them.
bool SkeletonClipping::clip(float x1, float y1, float x2, float y2, float x3, float y3, const std::vector<float>& piece,
                            std::vector<float>& out) {
    std::vector<float>* input = &scratchA_;
    std::vector<float>* output = &scratchB_;
    bool clipped = false;
    *input = {x1, y1, x2, y2, x3, y3, x1, y1};
    output->clear();
    // Start of the closing edge. A closed square has 10 floats, so its edges start at 0, 2, 4 and
    // 6.
    const size_t last = piece.size() - 4;
    for (size_t i = 0;; i += 2) {
        float edgeX = piece[i], edgeY = piece[i + 1], edgeX2 = piece[i + 2], edgeY2 = piece[i + 3];
        float deltaX = edgeX - edgeX2, deltaY = edgeY - edgeY2;
        const std::vector<float>& in = *input;
        size_t inLength = in.size() - 2, outStart = output->size();
        for (size_t ii = 0; ii < inLength; ii += 2) {
            float inX = in[ii], inY = in[ii + 1], inX2 = in[ii + 2], inY2 = in[ii + 3];
            // Positive means to the right of the edge, which is the inner side of a clockwise
            // piece. For the edge (0,0) to (0,1) the value is simply the point's x. A point
            // exactly on the edge counts as outside.
            bool side2 = deltaX * (inY2 - edgeY2) - deltaY * (inX2 - edgeX2) > 0;
            auto crossing = [&] {
                float c0 = inY2 - inY, c2 = inX2 - inX;
                float s = c0 * (edgeX2 - edgeX) - c2 * (edgeY2 - edgeY);
                if (std::fabs(s) > 0.000001f) {
                    // Position of the crossing as a fraction along the piece's edge, not along the
                    // triangle's side. It may lie outside 0 to 1, since the edge is treated as an
                    // endless line here.
                    float ua = (c2 * (edgeY - inY) - c0 * (edgeX - inX)) / s;
                    output->push_back(edgeX + (edgeX2 - edgeX) * ua);
                    output->push_back(edgeY + (edgeY2 - edgeY) * ua);
                } else {
                    // The two lines are nearly parallel and dividing by s would blow up, so the
                    // edge's first point stands in for the crossing.
                    output->push_back(edgeX);
                    output->push_back(edgeY);
                }
            };
            if (deltaX * (inY - edgeY2) - deltaY * (inX - edgeX2) > 0) {
                if (side2) {  // both inside
                    output->push_back(inX2);
                    output->push_back(inY2);
                    continue;
                }
                crossing();  // in, then out
            } else if (side2) {  // out, then in
                crossing();
                output->push_back(inX2);
                output->push_back(inY2);
            }
            // Reached unless both ends of the side are inside, thus also when both are outside and
            // nothing was added.
            clipped = true;
        }
        if (outStart == output->size()) {  // wholly outside this edge
            out.clear();
            return true;
        }
        // Closes the polygon again, since the next round reads each side as two neighbouring
        // points.
        output->push_back((*output)[0]);
        output->push_back((*output)[1]);
        if (i == last) break;
        std::swap(input, output);
        output->clear();
    }
    // The repeated closing point is dropped. If nothing was cut, `out` keeps its old content and
    // the caller uses the triangle as it came.
    if (clipped) out.assign(output->begin(), output->end() - 2);
    return clipped;
}

// Old results are cleared first, so without an active clip the output is empty. Vertices and uvs
// are read with the same indices, and one triangle can add a polygon for each piece it touches.
void SkeletonClipping::clipTriangles(const float* vertices, const float* uvs, const uint16_t* triangles,
                                     size_t triangleIndices) {
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    size_t index = 0;
    constexpr size_t kMaxIndex = 65535;  // the draw list takes 16-bit indices per call
    for (size_t i = 0; i + 2 < triangleIndices; i += 3) {
        size_t o1 = size_t(triangles[i]) << 1, o2 = size_t(triangles[i + 1]) << 1, o3 = size_t(triangles[i + 2]) << 1;
        float x1 = vertices[o1], y1 = vertices[o1 + 1], u1 = uvs[o1], v1 = uvs[o1 + 1];
        float x2 = vertices[o2], y2 = vertices[o2 + 1], u2 = uvs[o2], v2 = uvs[o2 + 1];
        float x3 = vertices[o3], y3 = vertices[o3 + 1], u3 = uvs[o3], v3 = uvs[o3 + 1];
        for (const auto& piece : pieces_) {
            if (clip(x1, y1, x2, y2, x3, y3, piece, output_)) {
                size_t len = output_.size();
                if (len == 0) continue;
                size_t count = len >> 1;
                // Stops the whole call and keeps what was written so far. Going on would wrap the
                // 16-bit indices and point triangles at the wrong vertices.
                if (index + count > kMaxIndex) return;
                // Shared parts of the barycentric weights; a, b and c below belong to points 1, 2
                // and 3. For (0,0), (0,2), (2,0) and the new point (1,0), d is -0.25 and the
                // weights are 0.5, 0 and 0.5, halfway between points 1 and 3.
                float d0 = y2 - y3, d1 = x3 - x2, d2 = x1 - x3, d4 = y3 - y1;
                float d = 1 / (d0 * d2 + d1 * (y1 - y3));
                for (size_t ii = 0; ii < len; ii += 2) {
                    float x = output_[ii], y = output_[ii + 1];
                    clippedVertices.push_back(x);
                    clippedVertices.push_back(y);
                    float c0 = x - x3, c1 = y - y3;
                    float a = (d0 * c0 + d1 * c1) * d, b = (d4 * c0 + d2 * c1) * d, c = 1 - a - b;
                    clippedUVs.push_back(u1 * a + u2 * b + u3 * c);
                    clippedUVs.push_back(v1 * a + v2 * b + v3 * c);
                }
                // The clipped shape is convex, so a fan around its first vertex covers it. Four
                // vertices give 0,1,2 and 0,2,3, offset by the vertices already written.
                for (size_t ii = 1; ii + 1 < count; ++ii) {
                    clippedTriangles.push_back(uint16_t(index));
                    clippedTriangles.push_back(uint16_t(index + ii));
                    clippedTriangles.push_back(uint16_t(index + ii + 1));
                }
                index += count;
            } else {
                if (index + 3 > kMaxIndex) return;
                clippedVertices.insert(clippedVertices.end(), {x1, y1, x2, y2, x3, y3});
                clippedUVs.insert(clippedUVs.end(), {u1, v1, u2, v2, u3, v3});
                for (int k = 0; k < 3; ++k) clippedTriangles.push_back(uint16_t(index + size_t(k)));
                index += 3;
                // The triangle lies wholly in this piece, so the remaining pieces have no part of
                // it to add. Trying them could only draw it twice.
                break;
            }
        }
    }
}

}  // namespace skel

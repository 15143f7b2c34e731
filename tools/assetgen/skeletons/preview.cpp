/*
 * Works out where the visible parts of a rig stand at a given time and paints them with cairo as a
 * grid of cells. posePose turns the bones into bone-to-skeleton matrices, then walks the slots and
 * emits the parts they show, with matrix and opacity. poseBounds measures such a list from the
 * region sizes, while renderSheet calls posePose for each cell and cuts the matching pixels out of
 * the packed page. The order of the part list is the painting order, so later parts cover earlier
 * ones.
 */
#include "tools/assetgen/skeletons/preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace skelgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 2D affine map: x' = a*x + b*y + tx and y' = c*x + d*y + ty. The defaults make it the identity,
// which is also what a map lookup of an unknown bone name creates.
struct M {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // The right-hand operand is applied first, so parent * child takes child space to the parent's
    // outer space. Swapping the operands would rotate offsets about the wrong origin.
    M operator*(const M& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
};

// Scales first, then rotates counter-clockwise (y is up), then moves. With deg 90 and scales of 1,
// the point (1, 0) lands on (x, y + 1).
M local(double x, double y, double deg, double sx, double sy) {
    const double r = deg * kPi / 180, cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, -sn * sy, sn * sx, cs * sy, x, y};
}

// Linear interpolation, held at both ends; the keys must be sorted by time. Keys of 0 at time 0
// and 10 at time 2 give u = 0.25 and so 2.5 at t = 0.5. Two keys at one time make a step: the
// earlier one counts at that very time, the later one just after it.
std::pair<double, double> sample(const std::vector<BoneKey>& keys, double t) {
    if (keys.empty()) return {0, 0};
    if (t <= keys.front().time) return {keys.front().x, keys.front().y};
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const BoneKey &p = keys[i - 1], &n = keys[i];
            const double u = n.time > p.time ? (t - p.time) / (n.time - p.time) : 1;
            return {p.x + (n.x - p.x) * u, p.y + (n.y - p.y) * u};
        }
    }
    return {keys.back().x, keys.back().y};
}

// cairo wants exactly `length` bytes per call, so a request past the end is an error and not a
// short read. The closure pairs the buffer with the read position, which moves on with each
// successful call.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* src = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(closure);
    if (src->second + length > src->first->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src->first->data() + src->second, length);
    src->second += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Bones must come parents first, because each one multiplies the finished matrix of its parent.
std::vector<PosedPart> posePose(const Rig& rig, const Animation* anim, double time) {
    std::map<std::string, M> world;
    for (const Bone& bone : rig.bones) {
        double x = bone.x, y = bone.y, rot = bone.rotation, sx = bone.scaleX, sy = bone.scaleY;
        // Keys are offsets from the setup pose: rotation and translation add, scale multiplies.
        // The translation goes into x and y, so it moves the bone along its parent's axes and not
        // its own.
        if (anim) {
            auto find = [&](Channel ch) { return anim->bones.find({bone.name, ch}); };
            if (auto it = find(Channel::Rotate); it != anim->bones.end()) rot += sample(it->second, time).first;
            if (auto it = find(Channel::Translate); it != anim->bones.end()) {
                auto [dx, dy] = sample(it->second, time);
                x += dx, y += dy;
            }
            if (auto it = find(Channel::Scale); it != anim->bones.end()) {
                auto [mx, my] = sample(it->second, time);
                sx *= mx, sy *= my;
            }
        }
        const M l = local(x, y, rot, sx, sy);
        world[bone.name] = bone.parent.empty() ? l : world[bone.parent] * l;
    }
    std::vector<PosedPart> parts;
    for (const Slot& slot : rig.slots) {
        std::string shown = slot.attachment;
        double alpha = slot.color.a / 255.0;
        if (anim) {
            // Attachments switch without blending: the last key at or before `time` wins, and
            // before the first key the setup attachment stays. The small tolerance lets a computed
            // time that falls a rounding error short of a key still reach it.
            if (auto it = anim->attachments.find(slot.name); it != anim->attachments.end())
                for (const AttachmentKey& k : it->second)
                    if (k.time <= time + 1e-9) shown = k.name;
            // Only the alpha of colour keys is used here. It replaces the slot's setup alpha and
            // is wrapped in BoneKey values so that sample can blend it.
            if (auto it = anim->colors.find(slot.name); it != anim->colors.end()) {
                std::vector<BoneKey> alphas;
                for (const ColorKey& k : it->second) alphas.push_back({k.time, k.color.a / 255.0, 0});
                alpha = sample(alphas, time).first;
            }
        }
        if (shown.empty() || alpha <= 0) continue;
        for (const Attachment& at : rig.attachments) {
            if (at.slot != slot.name || at.name != shown) continue;
            const M m = world[slot.bone] * local(at.x, at.y, at.rotation, 1, 1);
            parts.push_back({slot.name, at.name, m.a, m.b, m.c, m.d, m.tx, m.ty, alpha});
        }
    }
    return parts;
}

// Transforms all four corners of each region, since under rotation any of them can be the
// outermost. An unrotated 100 x 40 region centred at (10, 5) spans x -40 to 60 and y -15 to 25.
Box poseBounds(const Rig& rig, const std::vector<PosedPart>& parts) {
    Box box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    for (const PosedPart& p : parts) {
        const Region* r = rig.findRegion(p.region);
        if (!r) continue;
        const double hw = r->width / 2.0, hh = r->height / 2.0;
        for (auto [x, y] : {std::pair{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}) {
            const double wx = p.a * x + p.b * y + p.tx, wy = p.c * x + p.d * y + p.ty;
            box.minX = std::min(box.minX, wx), box.maxX = std::max(box.maxX, wx);
            box.minY = std::min(box.minY, wy), box.maxY = std::max(box.maxY, wy);
        }
    }
    // The box starts inside out, so if no part had a known region it still is, and an all-zero box
    // is returned instead of the huge limits.
    if (box.minX > box.maxX) return {};
    return box;
}

std::vector<uint8_t> renderSheet(const Rig& rig, const Page& page, const std::vector<uint8_t>& pagePng,
                                 int frames, double scale) {
    std::pair<const std::vector<uint8_t>*, size_t> src{&pagePng, 0};
    cairo_surface_t* atlas = cairo_image_surface_create_from_png_stream(readBytes, &src);
    const int cell = static_cast<int>(1100 * scale);
    // A rig without animations still gets one row, which shows the setup pose.
    const int rows = std::max<int>(1, static_cast<int>(rig.animations.size()));
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cell * frames, cell * rows);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.86, 0.93, 0.86);
    cairo_paint(cr);
    for (int row = 0; row < rows; ++row) {
        const Animation* anim = rig.animations.empty() ? nullptr : &rig.animations[row];
        for (int f = 0; f < frames; ++f) {
            // Spreads the frames over the whole duration, both ends included: 5 frames of a 2
            // second animation show 0, 0.5, 1, 1.5 and 2. The max keeps a single frame from
            // dividing by zero; it shows time 0.
            const double t = anim ? anim->duration * f / std::max(1, frames - 1) : 0;
            cairo_save(cr);
            cairo_rectangle(cr, f * cell, row * cell, cell, cell);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, (f + row) % 2 ? 0.9 : 0.95, 0.95, 0.9);
            cairo_paint(cr);
            // Origin (the feet) near the bottom middle of the cell; y up.
            cairo_translate(cr, f * cell + cell / 2.0, row * cell + cell * 0.82);
            cairo_scale(cr, scale, -scale);
            cairo_move_to(cr, -450, 0);
            cairo_line_to(cr, 450, 0);
            cairo_set_source_rgb(cr, 0.6, 0.7, 0.6);
            // Line width is measured in the scaled space, so dividing by the scale gives 3 pixels
            // at any scale.
            cairo_set_line_width(cr, 3 / scale);
            cairo_stroke(cr);
            for (const PosedPart& p : posePose(rig, anim, t)) {
                auto pl = std::find_if(page.placements.begin(), page.placements.end(),
                                       [&](const Placement& q) { return q.name == p.region; });
                if (pl == page.placements.end()) continue;
                cairo_save(cr);
                // cairo lists its matrix by columns (xx, yx, xy, yy), hence c before b.
                cairo_matrix_t m{p.a, p.c, p.b, p.d, p.tx, p.ty};
                cairo_transform(cr, &m);
                // Region space is y up and centred; the page is y down.
                cairo_scale(cr, 1, -1);
                cairo_translate(cr, -pl->width / 2.0, -pl->height / 2.0);
                cairo_rectangle(cr, 0, 0, pl->width, pl->height);
                // The clip keeps neighbouring regions of the page out of the picture. The negative
                // source offset puts the placement's corner at the origin: for a placement at
                // (300, 40), that page pixel lands on (0, 0).
                cairo_clip(cr);
                cairo_set_source_surface(cr, atlas, -pl->x, -pl->y);
                cairo_paint_with_alpha(cr, p.alpha);
                cairo_restore(cr);
            }
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(sheet, appendBytes, &png);
    cairo_surface_destroy(sheet);
    cairo_surface_destroy(atlas);
    return png;
}

}  // namespace skelgen

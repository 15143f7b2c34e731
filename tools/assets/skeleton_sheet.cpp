/*
 * Poses skeletons through the engine and lays the poses out in rows. A Row carries its node, its
 * poses and a box around them all; measure fills the box, fitScale and layoutFor turn the boxes
 * into one cell size, and drawRows renders the poses and adds titles, ground lines and captions
 * with cairo. The same place function serves the engine pass and the cairo pass, which keeps the
 * marks on the figures. A node is posed again for each picture, so applyPose must come right
 * before the node is measured or drawn. Nodes are let go before the autorelease pool is drained.
 */
#include "tools/assets/skeleton_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/base/ref.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/renderer_sdl.h"
#include "engine/services/file_utils.h"
#include "engine/sprites/texture.h"
#include "skeleton/skeleton_animation.h"
#include "tools/assets/sheet_draw.h"

namespace packcheck {

namespace {

constexpr double kPad = 10, kTitleH = 26, kCaptionH = 22, kMinCellW = 130;
constexpr int kSheetAnimations = 3;
constexpr float kSheetTimes[] = {0.0f, 1.0f / 3, 2.0f / 3};  // fractions of each animation
constexpr float kGhostOpacity = 0.22f;

struct Pose {
    std::string animation;  // empty: the setup pose
    float time = 0;
    std::string caption;
};

// One line of the sheet. Rows may share a node, as the strips of writeSkeletonPoses do, so a row
// must not count on the node still being in its own pose.
struct Row {
    std::string title;
    eng::RefPtr<skel::SkeletonAnimation> node;  // null when the files did not read
    std::string error;
    std::vector<Pose> poses;
    bool ghostFirst = false;  // draw the first pose faintly behind the others
    eng::Rect box;            // every pose together, in skeleton units, origin included
};

// One cell size serves all rows, so the columns line up; the starting values are the smallest
// cell.
struct Layout {
    float scale = 1;
    double cellW = kMinCellW, cellH = 60, rowH = 0, width = 0, height = 0;
};

std::string seconds(float t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", static_cast<double>(t));
    return buf;
}

eng::Rect unite(const eng::Rect& a, const eng::Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pose as the game shows it: setup pose, then the animation on track 0 advanced to `time`.
// A non-looping entry holds its last pose, so the end of the animation can be shown too.
void applyPose(skel::SkeletonAnimation& node, const Pose& p) {
    // The node still carries the previous pose, so its tracks and bones are reset first. When the
    // animation is empty or cannot be set, the setup pose is what stays.
    node.clearTracks();
    node.setToSetupPose();
    if (!p.animation.empty() && node.setAnimation(0, p.animation, false)) node.updateSkeleton(p.time);
}

Row readRow(const std::string& dir, const manifest::Entry& e) {
    Row row;
    row.title = e.name;
    // Pictures are cached by name: a page of the same name from another pack must not stay.
    if (eng::FileUtils::getInstance()->getAssetRoot() != dir) {
        // The root changes only when the folder does, so skeletons of one folder keep sharing the
        // textures already loaded.
        eng::FileUtils::getInstance()->setAssetRoot(dir);
        eng::TextureCache::getInstance()->removeAllTextures();
    }
    std::string error;
    auto data = skel::SkeletonAnimation::readFiles(e.name, e.atlas, 1.0f, &error);
    if (!data) {
        // The row is returned with a null node and a reason that is not empty; drawRows uses the
        // node to choose the cross and the reason to extend the title.
        row.error = error.empty() ? "does not read" : error;
        return row;
    }
    row.node = skel::SkeletonAnimation::createWithData(std::move(data));
    return row;
}

void measure(Row& row) {
    // Starting from an empty box at (0, 0) is what keeps the origin inside. A figure spanning x 10
    // to 60 gets a box from 0 to 60, so the origin mark still falls within the cell.
    row.box = eng::Rect(0, 0, 0, 0);
    if (!row.node) return;
    for (const Pose& p : row.poses) {
        applyPose(*row.node, p);
        eng::Rect b;
        // A pose without bounds adds nothing, and the box keeps what it has.
        if (row.node->getSkeleton().getBounds(b)) row.box = unite(row.box, b);
    }
}

// The largest scale at which every row's poses fit a cell of at most maxW x maxH pixels.
float fitScale(const std::vector<Row>& rows, double maxW, double maxH) {
    // Starting at 1 means that small skeletons are not enlarged. A 400 x 600 box within 200 x 240
    // allows 0.5 by width and 0.4 by height, so the result is 0.4.
    float s = 1;
    for (const Row& r : rows) {
        // A box without width or height sets no limit, and the test avoids dividing by zero.
        if (r.box.size.width > 0) s = std::min(s, static_cast<float>(maxW / r.box.size.width));
        if (r.box.size.height > 0) s = std::min(s, static_cast<float>(maxH / r.box.size.height));
    }
    return s;
}

// Takes the largest need over all rows. A 400 x 600 box at 0.4 gives a cell of 160 + 20 by 240 +
// 20 pixels, and a row of 26 + 260 + 22 = 308. The row with the most poses sets the width of the
// sheet.
Layout layoutFor(const std::vector<Row>& rows, float scale) {
    Layout l;
    l.scale = scale;
    size_t columns = 1;
    for (const Row& r : rows) {
        l.cellW = std::max(l.cellW, std::ceil(r.box.size.width * scale) + 2 * kPad);
        l.cellH = std::max(l.cellH, std::ceil(r.box.size.height * scale) + 2 * kPad);
        columns = std::max(columns, r.poses.size());
    }
    l.rowH = kTitleH + l.cellH + kCaptionH;
    l.width = l.cellW * static_cast<double>(columns);
    l.height = l.rowH * static_cast<double>(rows.size());
    return l;
}

// Where skeleton point p lands, in pixels (y down): the row's box centred in its cell.
struct Placement {
    double x0, y0;  // pixel of skeleton point (0, 0)
    float scale;
    double px(float x) const { return x0 + x * scale; }
    double py(float y) const { return y0 - y * scale; }
};

Placement place(const Layout& l, const Row& r, size_t row, size_t column) {
    const double cellX = l.cellW * static_cast<double>(column), cellY = l.rowH * static_cast<double>(row) + kTitleH;
    const double offX = (l.cellW - r.box.size.width * l.scale) / 2, offY = (l.cellH - r.box.size.height * l.scale) / 2;
    // Taking off the box's left edge and adding its top edge finds the pixel of the origin. With
    // minX -100, maxY 600, scale 0.4 and a 180 x 260 cell, row 0 and column 0 give x0 = 10 + 40 =
    // 50 and y0 = 26 + 10 + 240 = 276.
    return {cellX + offX - r.box.getMinX() * l.scale, cellY + offY + r.box.getMaxY() * l.scale, l.scale};
}

// Every pose through the engine's software renderer in one frame the size of the sheet.
bool renderPoses(std::vector<Row>& rows, const Layout& l, eng::Image& out) {
    eng::DrawList list;
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        Row& r = rows[ri];
        // A row that did not read keeps its place in the sheet; drawRows puts the cross there.
        if (!r.node) continue;
        for (size_t ci = 0; ci < r.poses.size(); ++ci) {
            const Placement p = place(l, r, ri, ci);
            // Design space is the picture with y up, one unit a pixel.
            const eng::AffineTransform t{p.scale, 0, 0, p.scale, static_cast<float>(p.x0),
                                         static_cast<float>(l.height - p.y0)};
            // The faint copy goes into the list first, so it lies behind the pose. The first pose
            // is skipped because it would cover its own ghost.
            if (r.ghostFirst && ci > 0) {
                applyPose(*r.node, r.poses.front());
                r.node->draw(list, t, kGhostOpacity);
            }
            applyPose(*r.node, r.poses[ci]);
            r.node->draw(list, t, 1.0f);
        }
    }
    // The layout's sizes are sums of whole numbers, so the casts to int lose nothing and design
    // units match pixels.
    auto renderer = eng::SdlRenderer::createSoftware(static_cast<int>(l.width), static_cast<int>(l.height));
    if (!renderer) return false;
    renderer->setDesignSize({static_cast<float>(l.width), static_cast<float>(l.height)});
    renderer->setClearColor({246, 246, 249, 255});
    renderer->render(list);
    return renderer->readPixels(out);
}

cairo_surface_t* drawRows(std::vector<Row>& rows, const Layout& l) {
    eng::Image img;
    // Null tells the caller that there is no renderer or no pixels. Otherwise the caller owns the
    // surface.
    if (!renderPoses(rows, l, img) || img.empty()) return nullptr;
    cairo_surface_t* s = sheetdraw::surfaceFromRgba(img.width, img.height, img.rgba.data());
    cairo_t* cr = cairo_create(s);
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const Row& r = rows[ri];
        const double rowY = l.rowH * static_cast<double>(ri);
        cairo_set_source_rgb(cr, 0.86, 0.88, 0.93);
        cairo_rectangle(cr, 0, rowY, l.width, kTitleH);
        cairo_fill(cr);
        sheetdraw::label(cr, r.error.empty() ? r.title : r.title + "  (" + r.error + ")", 6, rowY + kTitleH - 8,
                         l.width - 12, 14, true);
        if (!r.node) {
            // Such a row has no poses to mark, so one crossed cell stands for it.
            sheetdraw::cross(cr, 0, rowY + kTitleH, l.cellW, l.cellH);
            continue;
        }
        for (size_t ci = 0; ci < r.poses.size(); ++ci) {
            const double cellX = l.cellW * static_cast<double>(ci), cellY = rowY + kTitleH;
            const Placement p = place(l, r, ri, ci);
            // The ground line and the skeleton's origin: where the game places the node.
            cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 0.6);
            cairo_set_line_width(cr, 1);
            const double dash[] = {4, 3};
            cairo_set_dash(cr, dash, 2, 0);
            // Rounding and adding a half puts the one-pixel line on a single pixel row: 276.3
            // becomes 276.5.
            cairo_move_to(cr, cellX + 2, std::round(p.y0) + 0.5);
            cairo_line_to(cr, cellX + l.cellW - 2, std::round(p.y0) + 0.5);
            cairo_stroke(cr);
            // Dashing stays set on the context, and without this reset the origin mark and the
            // frame would be dashed too.
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_set_source_rgb(cr, 0.9, 0.2, 0.2);
            cairo_move_to(cr, p.x0 - 5, p.y0);
            cairo_line_to(cr, p.x0 + 5, p.y0);
            cairo_move_to(cr, p.x0, p.y0 - 5);
            cairo_line_to(cr, p.x0, p.y0 + 5);
            cairo_stroke(cr);
            sheetdraw::label(cr, r.poses[ci].caption, cellX + 4, cellY + l.cellH + kCaptionH - 7, l.cellW - 8);
            sheetdraw::frame(cr, cellX, cellY, l.cellW, l.cellH + kCaptionH);
        }
    }
    cairo_destroy(cr);
    return s;
}

std::string boxText(const eng::Rect& b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0f x %.0f units", static_cast<double>(b.size.width),
                  static_cast<double>(b.size.height));
    return buf;
}

}  // namespace

cairo_surface_t* drawSkeletonRows(const std::string& dir, const manifest::Manifest& m) {
    std::vector<Row> rows;
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Skeleton)) {
        Row row = readRow(dir, *e);
        // A skeleton that did not read gets this pose as well; it is not drawn, but it counts as
        // one column in the layout.
        row.poses.push_back({"", 0, "setup pose"});
        if (row.node) {
            const auto& anims = row.node->getSkeletonData()->animations;
            for (size_t a = 0; a < anims.size() && a < size_t(kSheetAnimations); ++a) {
                for (float f : kSheetTimes) {
                    // An animation of 1.2 seconds is shown at 0, 0.4 and 0.8 seconds.
                    const float t = anims[a]->getDuration() * f;
                    row.poses.push_back({anims[a]->getName(), t, anims[a]->getName() + "  " + seconds(t)});
                }
            }
            // The box has to cover all poses, so this comes after the last one is added.
            measure(row);
            row.title += "   " + std::to_string(anims.size()) + " animations, posed here within " + boxText(row.box);
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return nullptr;
    const float scale = fitScale(rows, 200, 240);
    // The scale depends on the boxes of all rows, so the titles can name it only in this second
    // pass.
    for (Row& r : rows) {
        char buf[48];
        std::snprintf(buf, sizeof buf, ", drawn at %.3f", static_cast<double>(scale));
        if (r.node) r.title += buf;
    }
    cairo_surface_t* s = drawRows(rows, layoutFor(rows, scale));
    // The rows hold references to the nodes, so they are emptied before the pool is drained. The
    // font caches stay, because the returned surface is still alive; releasing them is left to the
    // caller.
    rows.clear();
    eng::AutoreleasePool::drain();
    return s;
}

PosesResult writeSkeletonPoses(const std::string& dir, const manifest::Manifest& m, const std::string& skeletonJson,
                               const std::string& outDir, int frames) {
    PosesResult result;
    const manifest::Entry* e = m.find(skeletonJson);
    if (!e || e->kind != manifest::Kind::Skeleton) {
        result.error = skeletonJson + " is not a skeleton of the manifest";
        return result;
    }
    Row base = readRow(dir, *e);
    if (!base.node) {
        result.error = skeletonJson + ": " + base.error;
        return result;
    }
    // At least two poses show both ends of the animation and keep n - 1 below from being zero.
    frames = std::max(frames, 2);
    std::vector<Row> rows;
    for (const auto& a : base.node->getSkeletonData()->animations) {
        Row row;
        // All strips pose the one node that base holds. This works because each is measured, and
        // later drawn, in turn.
        row.node = base.node;
        row.ghostFirst = true;
        const float d = a->getDuration();
        char head[160];
        std::snprintf(head, sizeof head, "%s   %s   %.3f s   (faint: the first frame)", e->name.c_str(),
                      a->getName().c_str(), static_cast<double>(d));
        row.title = head;
        // An animation without length has just one pose to show, whatever count was asked for.
        const int n = d > 0 ? frames : 1;
        for (int i = 0; i < n; ++i) {
            // The last pose falls on the end itself: 8 frames over 1.4 seconds stand at 0, 0.2 and
            // so on up to 1.4.
            const float t = n > 1 ? d * static_cast<float>(i) / static_cast<float>(n - 1) : 0;
            row.poses.push_back({a->getName(), t, seconds(t)});
        }
        measure(row);
        rows.push_back(std::move(row));
    }
    if (rows.empty()) result.error = skeletonJson + " has no animations";
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // The scale is taken over all animations before the strips are split up, so the figure has the
    // same size in each file.
    const float scale = fitScale(rows, 360, 320);
    std::string stem = e->name.size() > 5 && e->name.ends_with(".json") ? e->name.substr(0, e->name.size() - 5) : e->name;
    for (Row& row : rows) {
        std::vector<Row> one;
        // drawRows draws a list into one picture, so each row is moved into a list of its own to
        // become a separate file.
        one.push_back(std::move(row));
        cairo_surface_t* s = drawRows(one, layoutFor(one, scale));
        std::string name = one.front().poses.front().animation;
        // A slash in an animation name would be read as a folder: "walk/left" becomes "walk_left".
        std::replace(name.begin(), name.end(), '/', '_');
        const std::string path = (std::filesystem::path(outDir) / (stem + "." + name + ".png")).string();
        if (!s) {
            result.error = path + ": cannot be drawn";
            break;
        }
        // The first failure ends the loop, and the files already written stay listed in the
        // result.
        const bool ok = sheetdraw::writePng(s, path, result.error);
        cairo_surface_destroy(s);
        if (!ok) break;
        result.written.push_back(path);
    }
    // Rows and base both refer to the node, so both let go before the drain. The last strip's
    // surface is gone by then, as releaseFontCaches requires.
    rows.clear();
    base.node.reset();
    eng::AutoreleasePool::drain();
    sheetdraw::releaseFontCaches();
    return result;
}

}  // namespace packcheck

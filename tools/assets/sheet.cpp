/*
 * Draws the pack's pictures into a grid and joins the skeleton rows beneath it in one PNG.
 * writeContactSheet takes one surface from drawPictures and one from drawSkeletonRows, and
 * measures both before it creates the final sheet, since that must be as wide as the wider of the
 * two. A picture that does not decode does not stop the run: its cell gets a cross and the reason.
 * All surfaces have to be destroyed before the font caches are released at the end.
 */
#include "tools/assets/sheet.h"

#include <cairo.h>

#include <algorithm>

#include "tools/assets/pack_check.h"
#include "tools/assets/sheet_draw.h"
#include "tools/assets/skeleton_sheet.h"

namespace packcheck {

namespace {

constexpr int kCellW = 220, kCellH = 200, kLabelH = 30, kColumns = 10, kGap = 16;

struct Item {
    std::string name, label;
};

cairo_surface_t* drawPictures(const std::string& dir, const manifest::Manifest& m) {
    std::vector<Item> items;
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Image)) items.push_back({e->name, e->name});
    // A skeleton's page picture gets a cell of its own, apart from the posed rows that
    // writeContactSheet adds.
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Skeleton)) items.push_back({e->page, e->page + " (page)"});
    // Rounds up, so 21 items take (21 + 9) / 10 = 3 rows.
    const int rows = static_cast<int>((items.size() + kColumns - 1) / kColumns);
    // A pack with no pictures still gets one blank row, because the surface needs a height.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCellW * kColumns, kCellH * std::max(rows, 1));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
    cairo_paint(cr);
    for (size_t i = 0; i < items.size(); ++i) {
        const double x0 = static_cast<double>(i % kColumns) * kCellW, y0 = static_cast<double>(i / kColumns) * kCellH;
        // A checkerboard behind each picture shows its transparent parts.
        sheetdraw::checkerboard(cr, x0, y0, kCellW, kCellH - kLabelH);
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        std::string why;
        const double boxW = kCellW - 12, boxH = kCellH - kLabelH - 12;
        if (decodePngFile(dir + "/" + items[i].name, w, h, rgba, why)) {
            cairo_surface_t* pic = sheetdraw::surfaceFromRgba(w, h, rgba.data());
            // The limit of 1.0 keeps small pictures at their own size. A 416x158 picture in the
            // 208x158 box gets min(0.5, 1, 1) = 0.5 and is drawn 208x79, centred with 39.5 pixels
            // above and below.
            const double s = std::min({boxW / w, boxH / h, 1.0});
            cairo_save(cr);
            cairo_translate(cr, x0 + 6 + (boxW - w * s) / 2, y0 + 6 + (boxH - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, pic, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(pic);
            items[i].label += "  " + std::to_string(w) + "x" + std::to_string(h);
        } else {
            sheetdraw::cross(cr, x0, y0, kCellW, kCellH - kLabelH);
            items[i].label += "  (" + why + ")";
        }
        sheetdraw::label(cr, items[i].label, x0 + 4, y0 + kCellH - kLabelH / 2.0 + 4, kCellW - 8);
        sheetdraw::frame(cr, x0, y0, kCellW, kCellH);
    }
    cairo_destroy(cr);
    return sheet;
}

}  // namespace

bool writeContactSheet(const std::string& dir, const manifest::Manifest& m, const std::string& out,
                       std::string& error) {
    cairo_surface_t* pictures = drawPictures(dir, m);
    cairo_surface_t* skeletons = drawSkeletonRows(dir, m);
    const int pw = cairo_image_surface_get_width(pictures), ph = cairo_image_surface_get_height(pictures);
    const int sw = skeletons ? cairo_image_surface_get_width(skeletons) : 0;
    // The gap counts towards the height here and is skipped again when the rows are painted at ph
    // + kGap.
    const int sh = skeletons ? cairo_image_surface_get_height(skeletons) + kGap : 0;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(pw, sw), ph + sh);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
    cairo_paint(cr);
    cairo_set_source_surface(cr, pictures, 0, 0);
    cairo_paint(cr);
    if (skeletons) {
        cairo_set_source_surface(cr, skeletons, 0, ph + kGap);
        cairo_paint(cr);
        cairo_surface_destroy(skeletons);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(pictures);
    const bool ok = sheetdraw::writePng(sheet, out, error);
    cairo_surface_destroy(sheet);
    sheetdraw::releaseFontCaches();
    return ok;
}

}  // namespace packcheck

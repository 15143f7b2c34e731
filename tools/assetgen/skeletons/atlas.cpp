/*
 * Gives a rig's pictures their places on one page, then describes that page as text and paints it
 * as a PNG. packRegions comes first, since its Page is what both writeAtlas and renderPage read.
 * Placements keep the order of the region vector and renderPage pairs the two by index, so it
 * needs the same vector that was packed. A failed pack has width 0, for which renderPage returns
 * no bytes.
 */
#include "tools/assetgen/skeletons/atlas.h"

#include <cairo.h>

#include "tools/assetgen/pictures/draw.h"

#include <algorithm>
#include <numeric>

namespace skelgen {

namespace {

constexpr int kGap = 2;

int nextPowerOfTwo(int v) {
    int p = 64;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

Page packRegions(const std::vector<Region>& regions, int maxSide) {
    std::vector<size_t> order(regions.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves the regions where they are, so placements can be stored in rig order.
    // With the tallest first, the region that opens a shelf sets its height; names settle ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (regions[a].height != regions[b].height) return regions[a].height > regions[b].height;
        return regions[a].name < regions[b].name;
    });

    // Try page widths from small to large and keep the first that fits in the least area.
    for (int width = 256; width <= maxSide; width *= 2) {
        Page page;
        page.placements.resize(regions.size());
        int x = kGap, y = kGap, shelf = 0;
        bool fits = true;
        for (size_t i : order) {
            const Region& r = regions[i];
            if (r.width + 2 * kGap > width) {
                fits = false;
                break;
            }
            // With 200x80 and 100x50 at width 256, the first lands at (2, 2) and x becomes 204.
            // 204 + 100 + 2 exceeds 256, so the second opens a shelf at y = 2 + 80 + 2 = 84.
            if (x + r.width + kGap > width) {
                x = kGap;
                y += shelf + kGap;
                shelf = 0;
            }
            page.placements[i] = {r.name, x, y, r.width, r.height};
            x += r.width + kGap;
            shelf = std::max(shelf, r.height);
        }
        // In that example used is 84 + 50 + 2 = 136, and the page becomes 256x256. With no regions
        // it is 4, giving a 256x64 page.
        const int used = y + shelf + kGap;
        if (!fits || used > maxSide) continue;
        page.width = width;
        page.height = nextPowerOfTwo(used);
        if (page.height <= width * 2) return page;  // keep pages roughly square
    }
    return {};
}

std::string writeAtlas(const std::string& pageFile, const Page& page) {
    std::string o = "\n" + pageFile + "\n";
    o += "size: " + std::to_string(page.width) + "," + std::to_string(page.height) + "\n";
    o += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Placement& p : page.placements) {
        const std::string w = std::to_string(p.width), h = std::to_string(p.height);
        o += p.name + "\n";
        o += "  rotate: false\n";
        o += "  xy: " + std::to_string(p.x) + ", " + std::to_string(p.y) + "\n";
        o += "  size: " + w + ", " + h + "\n";
        // The whole picture is packed untrimmed, so orig repeats size and the offset is zero.
        o += "  orig: " + w + ", " + h + "\n";
        o += "  offset: 0, 0\n";
        o += "  index: -1\n";
    }
    return o;
}

std::vector<uint8_t> renderPage(const Page& page, const std::vector<Region>& regions) {
    std::vector<uint8_t> png;
    if (page.width <= 0 || page.placements.size() != regions.size()) return png;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width, page.height);
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < regions.size(); ++i) {
        const Placement& p = page.placements[i];
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        // Painters draw from their own (0, 0); the clip cuts off whatever would spill into a
        // neighbour until cairo_restore lifts it.
        cairo_rectangle(cr, 0, 0, p.width, p.height);
        cairo_clip(cr);
        if (regions[i].paint) regions[i].paint(cr, p.width, p.height);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // The generator's own encoder, whose compression level is chosen for fast decoding.
    png = pics::encodePng(pics::surfaceRgba(surface), page.width, page.height);
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace skelgen

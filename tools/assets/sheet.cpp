#include "tools/assets/sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assets/pack_check.h"

namespace packcheck {

namespace {

constexpr int kCellW = 220, kCellH = 200, kLabelH = 30, kColumns = 10;

struct Item {
    std::string name, label;
};

cairo_surface_t* surfaceFromRgba(int w, int h, const std::vector<unsigned char>& rgba) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            unsigned a = p[3];
            unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

bool writeContactSheet(const std::string& dir, const manifest::Manifest& m, const std::string& out,
                       std::string& error) {
    std::vector<Item> items;
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Image)) items.push_back({e->name, e->name});
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Skeleton)) items.push_back({e->page, e->page + " (page)"});
    const int rows = static_cast<int>((items.size() + kColumns - 1) / kColumns);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCellW * kColumns, kCellH * std::max(rows, 1));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
    cairo_paint(cr);
    for (size_t i = 0; i < items.size(); ++i) {
        const double x0 = static_cast<double>(i % kColumns) * kCellW, y0 = static_cast<double>(i / kColumns) * kCellH;
        // A checkerboard behind each picture shows its transparent parts.
        for (int cy = 0; cy < (kCellH - kLabelH) / 10; ++cy) {
            for (int cx = 0; cx < kCellW / 10; ++cx) {
                cairo_rectangle(cr, x0 + cx * 10, y0 + cy * 10, 10, 10);
                double v = (cx + cy) % 2 ? 0.86 : 0.97;
                cairo_set_source_rgb(cr, v, v, v);
                cairo_fill(cr);
            }
        }
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        std::string why;
        const double boxW = kCellW - 12, boxH = kCellH - kLabelH - 12;
        if (decodePngFile(dir + "/" + items[i].name, w, h, rgba, why)) {
            cairo_surface_t* pic = surfaceFromRgba(w, h, rgba);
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
            cairo_set_source_rgb(cr, 0.85, 0.1, 0.2);
            cairo_set_line_width(cr, 6);
            cairo_move_to(cr, x0 + 20, y0 + 20);
            cairo_line_to(cr, x0 + kCellW - 20, y0 + kCellH - kLabelH - 20);
            cairo_move_to(cr, x0 + kCellW - 20, y0 + 20);
            cairo_line_to(cr, x0 + 20, y0 + kCellH - kLabelH - 20);
            cairo_stroke(cr);
            items[i].label += "  (" + why + ")";
        }
        // The sheet is not part of the pack, so the system's fonts are fine here.
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        double size = 12;
        cairo_text_extents_t ext;
        do {
            cairo_set_font_size(cr, size);
            cairo_text_extents(cr, items[i].label.c_str(), &ext);
            size -= 0.5;
        } while (ext.width > kCellW - 8 && size > 6);
        cairo_move_to(cr, x0 + 4, y0 + kCellH - kLabelH / 2.0 + 4);
        cairo_show_text(cr, items[i].label.c_str());
        cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, kCellW - 1, kCellH - 1);
        cairo_set_source_rgb(cr, 0.7, 0.7, 0.75);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_status_t st = cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot write ") + out + ": " + cairo_status_to_string(st);
        return false;
    }
    return true;
}

}  // namespace packcheck

/*
 * Holds the cairo helpers that the sheets share. Pixels come in through surfaceFromRgba, the
 * drawing functions add labels and marks on a context the caller owns, and writePng saves the
 * result. They set colour, font and line width on that context without restoring them, except in
 * checkerboard, so a caller sets what it needs before its own drawing. releaseFontCaches comes
 * last, after the surfaces and contexts are destroyed.
 */
#include "tools/assets/sheet_draw.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>

namespace packcheck::sheetdraw {

cairo_surface_t* surfaceFromRgba(int width, int height, const unsigned char* rgba) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; data && y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const unsigned a = p[3];
            // ARGB32 wants colours already multiplied by alpha. Adding 127 rounds to nearest: 200
            // at alpha 128 gives (25600 + 127) / 255 = 100.
            const unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo has to be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    return s;
}

void label(cairo_t* cr, const std::string& text, double x, double y, double maxWidth, double size, bool bold) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_text_extents_t ext;
    // Measures first and shrinks by half a point per try. Text still too wide at the lower limit
    // is drawn anyway and runs past maxWidth.
    do {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &ext);
        size -= 0.5;
    } while (ext.width > maxWidth && size > 6);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    // The clip cuts the last squares where w or h is not a multiple of 10.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int cy = 0; cy * 10 < h; ++cy) {
        for (int cx = 0; cx * 10 < w; ++cx) {
            const double v = (cx + cy) % 2 ? 0.86 : 0.97;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + cx * 10, y + cy * 10, 10, 10);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

void cross(cairo_t* cr, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.2);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, x + 20, y + 20);
    cairo_line_to(cr, x + w - 20, y + h - 20);
    cairo_move_to(cr, x + w - 20, y + 20);
    cairo_line_to(cr, x + 20, y + h - 20);
    cairo_stroke(cr);
}

void frame(cairo_t* cr, double x, double y, double w, double h) {
    // The half-pixel inset centres the one-pixel line on whole pixels, which keeps it sharp and
    // inside the cell.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.75);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void releaseFontCaches() {
    // Cairo's font cache holds fontconfig objects, so it must go before fontconfig shuts down.
    cairo_debug_reset_static_data();
    FcFini();
}

bool writePng(cairo_surface_t* s, const std::string& out, std::string& error) {
    const cairo_status_t st = cairo_surface_write_to_png(s, out.c_str());
    if (st == CAIRO_STATUS_SUCCESS) return true;
    error = "cannot write " + out + ": " + cairo_status_to_string(st);
    return false;
}

}  // namespace packcheck::sheetdraw

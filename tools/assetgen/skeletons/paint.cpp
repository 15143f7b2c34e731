/*
 * Builds shapes as cairo paths and paints them with flat colour, a soft shade or a stroke. The
 * shape functions only add a closed sub-path, so several can be gathered and painted by one call.
 * The painting functions use the current path and leave it empty for the next shape. Colour, line
 * width, join and cap stay set on the context afterwards, so callers that need the old values must
 * save and restore them.
 */
#include "tools/assetgen/skeletons/paint.h"

#include <cmath>

namespace skelgen::paint {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Adds a unit circle under a scaled matrix. The matrix is restored before anything is stroked, so
// the outline has an even width instead of being stretched with the shape. Neither radius may be
// 0, as cairo rejects a scale of 0.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is limited to half the shorter side so that opposite corners cannot overlap: a
    // 40x20 box asked for 15 gets 10. cairo joins the four arcs with the straight edges.
    r = std::fmin(r, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// With y down, y0 has to be the upper end: the first arc is the top half circle and the second the
// bottom one. Closing the path draws the left side.
void capsule(cairo_t* cr, double x, double y0, double y1, double r0, double r1) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y0, r0, kPi, 2 * kPi);
    cairo_line_to(cr, x + r1, y1);
    cairo_arc(cr, x, y1, r1, 0, kPi);
    cairo_close_path(cr);
}

// Corners alternate between outer and inner radius: 5 points make 10 corners, 36 degrees apart.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rotationDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        const double a = rotationDeg * kPi / 180 + i * kPi / points;
        const double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The shade is fitted to the extents of the whole path, so gathered sub-paths share one gradient.
// For a 100x100 box it runs from (38, 32) to a circle of radius 62 around the centre, staying
// light for the first 0.6. The stroke is centred on the path, so an outline of 6 reaches 3 beyond
// the shape.
void shadeAndOutline(cairo_t* cr, const Colour& light, const Colour& dark, double outline,
                     const Colour& ink) {
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    const double w = x1 - x0, h = y1 - y0;
    cairo_pattern_t* p = cairo_pattern_create_radial(x0 + w * 0.38, y0 + h * 0.32, 0,
                                                     x0 + w * 0.5, y0 + h * 0.5,
                                                     std::fmax(w, h) * 0.62);
    cairo_pattern_add_color_stop_rgba(p, 0, light.r, light.g, light.b, light.a);
    cairo_pattern_add_color_stop_rgba(p, 0.6, light.r, light.g, light.b, light.a);
    cairo_pattern_add_color_stop_rgba(p, 1, dark.r, dark.g, dark.b, dark.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    if (outline > 0) {
        setColour(cr, ink);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        // Without a stroke nothing has cleared the path that cairo_fill_preserve kept, and it
        // would join the next shape.
        cairo_new_path(cr);
    }
}

void fillAndOutline(cairo_t* cr, const Colour& c, double outline, const Colour& ink) {
    setColour(cr, c);
    cairo_fill_preserve(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void fill(cairo_t* cr, const Colour& c) {
    setColour(cr, c);
    cairo_fill(cr);
}

void line(cairo_t* cr, const Colour& c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

}  // namespace skelgen::paint

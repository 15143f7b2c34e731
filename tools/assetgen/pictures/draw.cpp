/*
 * Draws cartoon shapes, lettering and characters through cairo and turns the finished pixels into
 * PNG bytes in memory. Painting is a two-step affair: a path function replaces the context's
 * current path, then a painting function uses that path up, so the order is shape first, paint
 * second. The context is the shared state, carrying path, source, transform and line style from
 * one call to the next. Later paint covers earlier paint, and the composite figures depend on that
 * order. On the way out, premultiplied cairo pixels become straight-alpha bytes, which the encoder
 * writes with or without an alpha channel.
 */
#include "tools/assetgen/pictures/draw.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace pics {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // Cairo's own defaults are miter joins and butt caps. Code that strokes without setting a
    // style, such as pandaArm, gets its rounded ends from these two settings.
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    // The context holds its own reference to the surface, so the pixels are freed once both
    // references are gone.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::vector<unsigned char> Canvas::rgba() const { return surfaceRgba(surface_); }

std::vector<unsigned char> surfaceRgba(cairo_surface_t* surface) {
    // Drawing may still be pending inside cairo; the flush must come before the pixel memory is
    // read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // Widening to size_t before multiplying keeps the byte count from overflowing int on a large
    // picture.
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, not by width * 4, because cairo may pad them. The output has
        // no padding.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            // ARGB32 is a native-endian 32-bit word with alpha in the top byte, so shifting the
            // word gives the right channels on either byte order, where reading single bytes would
            // not.
            unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            unsigned char* o = &out[(static_cast<size_t>(y) * width + x) * 4];
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // be a division by zero.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
            } else {
                // Undo cairo's premultiplication, rounding to nearest.
                o[0] = static_cast<unsigned char>(std::min(255u, (r * 255 + a / 2) / a));
                // Example: a stored channel of 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
                // The clamp to 255 matters only if a channel exceeds its alpha, which would
                // otherwise wrap in the cast.
                o[1] = static_cast<unsigned char>(std::min(255u, (g * 255 + a / 2) / a));
                o[2] = static_cast<unsigned char>(std::min(255u, (b * 255 + a / 2) / a));
                o[3] = static_cast<unsigned char>(a);
            }
        }
    }
    return out;
}

std::vector<unsigned char> Canvas::png() const { return encodePng(rgba(), width_, height_); }

void Canvas::paste(const Canvas& other, double x, double y, double alpha) {
    // Save and restore keep the other canvas from staying behind as this context's source. The
    // position goes through the current transform, and paint ignores the current path.
    cairo_save(cr_);
    cairo_set_source_surface(cr_, other.surface_, x, y);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
}

namespace {
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the output vector handed to png_set_write_fn; libpng calls this many times
    // with successive chunks, so each one is appended.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Nothing to flush for a vector, but the function must exist: given a null flush callback, libpng
// falls back to one that treats the io pointer as a FILE.
void pngFlush(png_structp) {}
}  // namespace

std::vector<unsigned char> encodePng(const std::vector<unsigned char>& rgba, int width, int height) {
    std::vector<unsigned char> out;
    // volatile: libpng reports errors by longjmp back into this function.
    const volatile bool opaque = [&] {
        // Starts at 3 and steps by 4 to visit just the alpha bytes. One value below 255 is enough
        // to keep the alpha channel in the file.
        for (size_t i = 3; i < rgba.size(); i += 4) {
            if (rgba[i] != 255) return false;
        }
        return true;
    }();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // The jump target has to be set before the libpng calls below, since an error in any of them
    // lands here. Whatever was already written to the output is dropped, and the caller sees an
    // empty vector as the sign of failure.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    // Level 3, not 9: the files are a third larger but inflate two to four times faster (flat
    // placeholder colours make level 9 emit long near matches that zlib copies slowly), and
    // the game decodes every picture on every first visit.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Sized for four bytes per pixel in both cases. For an opaque picture just the first width * 3
    // bytes are filled, and libpng reads no more than that because the header says RGB.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = &rgba[static_cast<size_t>(y) * width * 4];
        if (opaque) {
            for (int x = 0; x < width; ++x) std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
        } else {
            std::memcpy(row.data(), src, row.size());
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------- paths

void rrect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held between 0 and half the shorter side, so opposite corners can't overlap: a
    // 10 x 4 box asked for radius 3 gets 2, which makes its short ends half circles.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_path(cr);
    // The four arcs run clockwise on screen from the top right corner. Cairo joins each arc to the
    // previous end point with a straight line, and those lines are the sides.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero scale would give a matrix that can't be inverted and put the context into an error
    // state, so flat radii become 0.01.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path is not part of the saved state and survives the restore. Undoing the scale before
    // anyone strokes keeps the outline equally thick all round instead of squashed with the
    // ellipse.
    cairo_restore(cr);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) { ellipse(cr, cx, cy, r, r); }

void poly(cairo_t* cr, const std::vector<Pt>& pts, bool close) {
    cairo_new_path(cr);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) cairo_move_to(cr, pts[i].x, pts[i].y);
        else cairo_line_to(cr, pts[i].x, pts[i].y);
    }
    if (close) cairo_close_path(cr);
}

void poly(cairo_t* cr, std::initializer_list<Pt> pts, bool close) { poly(cr, std::vector<Pt>(pts), close); }

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotDeg) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, so the step is half the angle between tips: 5 points give 10
        // corners 36 degrees apart. With y down, a rotation of -90 puts the first tip at the top.
        double a = (rotDeg + i * 180.0 / points) * kPi / 180.0;
        double r = (i % 2 == 0) ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    poly(cr, pts);
}

void heart(cairo_t* cr, double cx, double cy, double w, double h) {
    const double x0 = cx - w / 2, y0 = cy - h / 2;
    cairo_new_path(cr);
    // Goes from the bottom tip up the left lobe to the notch at 26% of the height, then down the
    // right. The right side mirrors the left, each pair of x factors adding up to 1 (0.27 and
    // 0.73, -0.05 and 1.05), so change them in pairs.
    cairo_move_to(cr, cx, y0 + h);
    cairo_curve_to(cr, x0 - w * 0.05, y0 + h * 0.62, x0 - w * 0.02, y0 + h * 0.05, x0 + w * 0.27, y0 + h * 0.02);
    cairo_curve_to(cr, x0 + w * 0.42, y0, cx, y0 + h * 0.12, cx, y0 + h * 0.26);
    cairo_curve_to(cr, cx, y0 + h * 0.12, x0 + w * 0.58, y0, x0 + w * 0.73, y0 + h * 0.02);
    cairo_curve_to(cr, x0 + w * 1.02, y0 + h * 0.05, x0 + w * 1.05, y0 + h * 0.62, cx, y0 + h);
    cairo_close_path(cr);
}

void blob(cairo_t* cr, const std::vector<Pt>& p) {
    cairo_new_path(cr);
    const size_t n = p.size();
    // Fewer than three points leave an empty path, so a following fill paints nothing.
    if (n < 3) return;
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap round so the last segment ends at the first point. Adding n before
        // subtracting 1 avoids unsigned underflow at i = 0.
        const Pt& p0 = p[(i + n - 1) % n];
        const Pt& p1 = p[i];
        const Pt& p2 = p[(i + 1) % n];
        const Pt& p3 = p[(i + 2) % n];
        // Each control point lies a sixth of the distance between a point's two neighbours away
        // from it, which makes adjoining curves share a tangent. With neighbours (0,0) and (12,6),
        // the point (6,0) gets its outgoing control at (8,1).
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

void wobblyEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double wobble, int lobes, int seed) {
    std::vector<Pt> pts;
    const int n = std::max(6, lobes * 2);
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        // A fixed pseudo-random wobble per point: the same seed always gives the same outline.
        double k = std::sin(i * 12.9898 + seed * 78.233) * 43758.5453;
        // Keeps just the fraction, from 0 up to 1, which the next line turns into a radius factor
        // between 1 - wobble and 1 + wobble: wobble 0.1 gives 0.9 to 1.1.
        k -= std::floor(k);
        double f = 1.0 + wobble * (k - 0.5) * 2;
        pts.push_back({cx + rx * f * std::cos(a), cy + ry * f * std::sin(a)});
    }
    blob(cr, pts);
}

// ---------------------------------------------------------------- painting

void setColour(cairo_t* cr, const Col& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fill(cairo_t* cr, const Col& c) {
    setColour(cr, c);
    cairo_fill(cr);
}

void stroke(cairo_t* cr, const Col& c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

namespace {
// Fills the current path with the source already set, then outlines it (outline 0: none).
void fillThenOutline(cairo_t* cr, double outline, const Col& ink) {
    if (outline > 0) {
        // Preserve is needed because a plain fill would clear the path before the outline could
        // use it. The outline is centred on the path, so a width of 4 reaches 2 beyond the shape.
        cairo_fill_preserve(cr);
        stroke(cr, ink, outline);
    } else {
        cairo_fill(cr);
    }
}
}  // namespace

void fillInk(cairo_t* cr, const Col& c, double outline, const Col& ink) {
    setColour(cr, c);
    fillThenOutline(cr, outline, ink);
}

void fillV(cairo_t* cr, double y0, double y1, const Col& top, const Col& bottom, double outline, const Col& ink) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    fillThenOutline(cr, outline, ink);
    // Drops just our reference. The context keeps its own for as long as the gradient remains its
    // source, which it does when there is no outline.
    cairo_pattern_destroy(g);
}

void fillShaded(cairo_t* cr, const Col& c, double outline, const Col& ink) {
    double x0, y0, x1, y1;
    // The box comes from the path already in the context, so the shape must be built before this
    // call.
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    const double w = x1 - x0, h = y1 - y0;
    // For a 100 x 60 box at the origin the light sits at (35, 18), and the dark end is a circle of
    // radius 75 round (50, 30). That circle reaches past the box, so the full dark tone is not met
    // inside it.
    cairo_pattern_t* g = cairo_pattern_create_radial(x0 + w * 0.35, y0 + h * 0.3, 0, x0 + w * 0.5, y0 + h * 0.5,
                                                     std::max(w, h) * 0.75);
    Col l = c.lighter(0.35), d = c.darker(0.18);
    cairo_pattern_add_color_stop_rgba(g, 0, l.r, l.g, l.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 0.55, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, d.r, d.g, d.b, c.a);
    cairo_set_source(cr, g);
    fillThenOutline(cr, outline, ink);
    cairo_pattern_destroy(g);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, const Col& c, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    stroke(cr, c, width);
}

void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // Gradient and circle are both made in the scaled space, where the ellipse is a unit circle,
    // so the fade reaches zero exactly at the rim whatever rx and ry are.
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0, 0, 0, alpha * 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void shine(cairo_t* cr, double cx, double cy, double r, double alpha) {
    cairo_new_path(cr);
    // With y down, these angles (198 to 261 degrees) lie in the upper left quarter.
    cairo_arc(cr, cx, cy, r * 0.7, kPi * 1.1, kPi * 1.45);
    stroke(cr, pal::white.withAlpha(alpha), std::max(1.5, r * 0.16));
}

// ---------------------------------------------------------------- letters

namespace {

// Each glyph: strokes separated by '|', points "x,y" on a 4 x 6 grid, y down.
const std::map<char, const char*>& glyphs() {
    // Built once, on first use. A dot, as in '!', is a stroke 0.1 units long that the round line
    // caps swell into a spot.
    static const std::map<char, const char*> g = {
        {'A', "0,6 2,0 4,6|0.8,3.8 3.2,3.8"},
        {'B', "0,3 0,0 2.6,0 3.6,0.9 3.6,2.1 2.6,3 0,3 0,6 2.8,6 4,5 4,4 2.8,3"},
        {'C', "4,1 3,0 1,0 0,1.2 0,4.8 1,6 3,6 4,5"},
        {'D', "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0"},
        {'E', "4,0 0,0 0,6 4,6|0,3 3,3"},
        {'F', "4,0 0,0 0,6|0,3 3,3"},
        {'G', "4,1 3,0 1,0 0,1.2 0,4.8 1,6 3,6 4,5 4,3.5 2.4,3.5"},
        {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
        {'I', "1,0 3,0|2,0 2,6|1,6 3,6"},
        {'J', "1,0 4,0|3,0 3,4.8 2,6 1,6 0,5"},
        {'K', "0,0 0,6|4,0 0,3.6|1.3,2.8 4,6"},
        {'L', "0,0 0,6 4,6"},
        {'M', "0,6 0,0 2,3.5 4,0 4,6"},
        {'N', "0,6 0,0 4,6 4,0"},
        {'O', "1,0 3,0 4,1.2 4,4.8 3,6 1,6 0,4.8 0,1.2 1,0"},
        {'P', "0,6 0,0 2.8,0 4,1 4,2.2 2.8,3.2 0,3.2"},
        {'Q', "1,0 3,0 4,1.2 4,4.8 3,6 1,6 0,4.8 0,1.2 1,0|2.6,4.4 4,6.2"},
        {'R', "0,6 0,0 2.8,0 4,1 4,2.2 2.8,3.2 0,3.2|2,3.2 4,6"},
        {'S', "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
        {'T', "0,0 4,0|2,0 2,6"},
        {'U', "0,0 0,4.8 1,6 3,6 4,4.8 4,0"},
        {'V', "0,0 2,6 4,0"},
        {'W', "0,0 1,6 2,2.5 3,6 4,0"},
        {'X', "0,0 4,6|4,0 0,6"},
        {'Y', "0,0 2,3|4,0 2,3 2,6"},
        {'Z', "0,0 4,0 0,6 4,6"},
        {'0', "1,0 3,0 4,1.2 4,4.8 3,6 1,6 0,4.8 0,1.2 1,0"},
        {'1', "1,1.2 2.2,0 2.2,6|1,6 3.4,6"},
        {'2', "0,1 1,0 3,0 4,1 4,2.2 0,6 4,6"},
        {'3', "0,0.8 1,0 3,0 4,1 4,2 3,3 1.5,3|3,3 4,4 4,5 3,6 1,6 0,5.2"},
        {'4', "3,6 3,0 0,4 4,4"},
        {'5', "4,0 0.3,0 0,3 1,2.6 3,2.6 4,3.6 4,5 3,6 1,6 0,5.2"},
        {'6', "3.6,0.4 2.5,0 1,0 0,1.2 0,4.8 1,6 3,6 4,4.8 4,3.8 3,2.8 1,2.8 0,3.8"},
        {'7', "0,0 4,0 1.5,6"},
        {'8', "1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3"},
        {'9', "4,2.2 3,3.2 1,3.2 0,2.2 0,1 1,0 3,0 4,1.2 4,4.8 3,6 1,6 0.4,5.6"},
        {'!', "2,0 2,4.2|2,5.9 2,6"},
        {'?', "0,1 1,0 3,0 4,1 4,2 2,3.3 2,4.2|2,5.9 2,6"},
    };
    return g;
}

// Glyphs are 4 units wide, which leaves a gap of 1.6 before the next letter.
constexpr double kAdvance = 5.6;  // grid units per letter
constexpr double kSpace = 3.6;

std::vector<std::vector<Pt>> strokesOf(char c) {
    std::vector<std::vector<Pt>> out;
    auto it = glyphs().find(c);
    // A character without an entry, lower case included, gives no strokes; wordPaths still moves
    // on by a full letter, leaving a blank.
    if (it == glyphs().end()) return out;
    std::stringstream all(it->second);
    std::string part;
    // The text for 'A' splits at the bar into two strokes, one of three points and one of two.
    while (std::getline(all, part, '|')) {
        std::vector<Pt> s;
        std::stringstream ps(part);
        std::string pt;
        while (ps >> pt) {
            size_t comma = pt.find(',');
            s.push_back({std::stod(pt.substr(0, comma)), std::stod(pt.substr(comma + 1))});
        }
        out.push_back(s);
    }
    return out;
}

double rawWidth(const std::string& text) {
    double w = 0;
    for (char c : text) w += (c == ' ') ? kSpace : kAdvance;
    // Takes off the gap after the last letter so that centring is even: "AB" is 5.6 + 5.6 - 1.6 =
    // 9.6 units. Empty text gives 0 instead of a negative width.
    return w > 0 ? w - (kAdvance - 4) : 0;
}

void wordPaths(cairo_t* cr, const std::string& text, double cx, double cy, double height, double stretch) {
    const double s = height / 6.0;
    // The steps of x below must match rawWidth or the text drifts off centre. For "AB" at height
    // 60 and stretch 1, a unit is 10 pixels and the width 96, so with cx = 100 the text runs from
    // 52 to 148.
    double x = cx - rawWidth(text) * s * stretch / 2;
    const double y = cy - height / 2;
    cairo_new_path(cr);
    for (char c : text) {
        if (c == ' ') {
            x += kSpace * s * stretch;
            continue;
        }
        for (const auto& st : strokesOf(c)) {
            for (size_t i = 0; i < st.size(); ++i) {
                double px = x + st[i].x * s * stretch, py = y + st[i].y * s;
                if (i == 0) cairo_move_to(cr, px, py);
                else cairo_line_to(cr, px, py);
            }
        }
        x += kAdvance * s * stretch;
    }
}

}  // namespace

double wordsWidth(const std::string& text, double height, double stretch) {
    // Measures the stroke centre lines; the drawn line is wider by the stroke weight, and by more
    // with an outline.
    return rawWidth(text) * height / 6.0 * stretch;
}

void words(cairo_t* cr, const std::string& text, double cx, double cy, double height, double weight,
           const Col& colour, const Col& outline, double stretch) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline goes under the whole text first, so no letter's outline can cover its
    // neighbour's colour. Weight 10 gives a 15.5 wide under-stroke, showing 2.75 on each side. An
    // outline colour with alpha 0 skips this pass.
    if (outline.a > 0) {
        wordPaths(cr, text, cx, cy, height, stretch);
        stroke(cr, outline, weight + std::max(3.0, weight * 0.55));
    }
    // The path has to be built again because the outline stroke used it up.
    wordPaths(cr, text, cx, cy, height, stretch);
    stroke(cr, colour, weight);
    cairo_restore(cr);
}

// ---------------------------------------------------------------- friends

void pandaHead(cairo_t* cr, double cx, double cy, double r, bool happy) {
    const double ow = std::max(2.0, r * 0.06);
    // Ears come first so the face covers their inner parts. They reach 1.08 r from the centre,
    // plus half the outline: with r = 100, leave 111 pixels rather than 100.
    circle(cr, cx - r * 0.72, cy - r * 0.72, r * 0.36);
    fillInk(cr, pal::black, ow);
    circle(cr, cx + r * 0.72, cy - r * 0.72, r * 0.36);
    fillInk(cr, pal::black, ow);
    ellipse(cr, cx, cy, r, r * 0.92);
    fillShaded(cr, pal::white, ow);
    // Multiplying each x offset and the tilt by side mirrors one eye and cheek into the other.
    // Within a side the order is dark patch, eye white, pupil, each on top of the last.
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * r * 0.38, cy - r * 0.05);
        cairo_rotate(cr, side * 0.5);
        ellipse(cr, 0, 0, r * 0.24, r * 0.32);
        fill(cr, pal::black);
        cairo_restore(cr);
        circle(cr, cx + side * r * 0.36, cy - r * 0.1, r * 0.11);
        fill(cr, pal::white);
        circle(cr, cx + side * r * 0.34, cy - r * 0.08, r * 0.055);
        fill(cr, pal::black);
        ellipse(cr, cx + side * r * 0.6, cy + r * 0.32, r * 0.14, r * 0.08);
        fill(cr, pal::pink.withAlpha(0.55));
    }
    ellipse(cr, cx, cy + r * 0.2, r * 0.14, r * 0.1);
    fill(cr, pal::black);
    cairo_new_path(cr);
    if (happy) {
        cairo_arc(cr, cx, cy + r * 0.3, r * 0.22, 0.2, kPi - 0.2);
    } else {
        // Runs the opposite way, over the top of a circle set lower down, so the mouth curves
        // downwards instead of smiling.
        cairo_arc_negative(cr, cx, cy + r * 0.58, r * 0.2, -0.4, -kPi + 0.4);
    }
    stroke(cr, pal::black, std::max(2.0, r * 0.07));
}

void pandaArm(cairo_t* cr, Pt from, Pt to, double t) {
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    // This wider stroke lies beneath the black one and shows as a 3 pixel rim along each side of
    // the arm.
    stroke(cr, pal::ink, t + 6);
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    stroke(cr, pal::black, t);
    circle(cr, to.x, to.y, t * 0.62);
    fillInk(cr, pal::black, 3);
    for (int i = -1; i <= 1; ++i) {
        // The three pads fan out around the arm's own direction, so they turn with it and face
        // away from the sleeve.
        double a = std::atan2(to.y - from.y, to.x - from.x) + i * 0.55;
        circle(cr, to.x + std::cos(a) * t * 0.55, to.y + std::sin(a) * t * 0.55, t * 0.16);
        fill(cr, hex(0x6b5f72));
    }
}

void sparkle(cairo_t* cr, double cx, double cy, double r, const Col& c) {
    // The glow fades to nothing at r, and the star's tips stop just short of that at 0.95 r.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.55 * c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    circle(cr, cx, cy, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    star(cr, cx, cy, r * 0.95, r * 0.22, 4, -90);
    fill(cr, pal::white.mix(c, 0.25));
}

void pointingHand(cairo_t* cr, Pt tip, double s) {
    // The hand is drawn pointing up-left at 45 degrees: fingertip at `tip`, wrist at lower right.
    cairo_save(cr);
    // With the origin at the fingertip and the axes turned, the rest can be laid out as an upright
    // hand. The cuff ends 1.35 s along the axis, so for s = 100 its middle lands about 95 pixels
    // right of and below the tip.
    cairo_translate(cr, tip.x, tip.y);
    cairo_rotate(cr, -kPi / 4);  // local +y (down) now points down-right
    const Col skin = hex(0xfff0d8), cuff = hex(0x6fc3ff);
    const double fw = s * 0.2;  // finger width
    // cuff
    rrect(cr, -s * 0.36, s * 1.05, s * 0.72, s * 0.3, s * 0.08);
    fillInk(cr, cuff, 3);
    // palm with curled fingers
    rrect(cr, -s * 0.34, s * 0.45, s * 0.68, s * 0.66, s * 0.24);
    fillShaded(cr, skin, 3);
    for (int i = 0; i < 3; ++i) {
        ellipse(cr, -s * 0.05 + i * s * 0.14, s * 0.5, s * 0.1, s * 0.12);
        fillInk(cr, skin, 2.5);
    }
    // thumb
    cairo_save(cr);
    cairo_translate(cr, -s * 0.34, s * 0.72);
    cairo_rotate(cr, 0.6);
    rrect(cr, -s * 0.1, -s * 0.22, s * 0.2, s * 0.38, s * 0.1);
    fillInk(cr, skin, 2.5);
    cairo_restore(cr);
    // index finger up to the tip
    rrect(cr, -fw / 2, 0, fw, s * 0.62, fw / 2);
    fillShaded(cr, skin, 3);
    ellipse(cr, 0, fw * 0.55, fw * 0.3, fw * 0.22);
    fill(cr, hex(0xffd9e4));
    cairo_restore(cr);
}

}  // namespace pics

// The drawing kit of the placeholder pictures: a canvas (cairo image surface, y down, units are
// pixels), a friendly palette, the shapes the pictures are made of, and a stroke font for the
// few words and letters on buttons and titles. No fonts from the system: every letter is our
// own strokes, so the bytes are the same on every machine with the same cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pics {

struct Col {
    double r = 0, g = 0, b = 0, a = 1;
    Col withAlpha(double alpha) const { return {r, g, b, alpha}; }
    Col mix(const Col& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Col lighter(double t = 0.35) const { return mix({1, 1, 1, a}, t); }
    Col darker(double t = 0.3) const { return mix({0, 0, 0, a}, t); }
};

constexpr Col hex(uint32_t rgb, double a = 1.0) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// The house palette: soft and bright, with one ink for all outlines.
namespace pal {
inline constexpr Col ink = hex(0x3b2f3f);
inline constexpr Col white = hex(0xffffff);
inline constexpr Col black = hex(0x2e2a33);
inline constexpr Col cream = hex(0xfff6e0);
inline constexpr Col sky = hex(0x8fd8ff);
inline constexpr Col skyTop = hex(0x4fb3f0);
inline constexpr Col sea = hex(0x3aa7d8);
inline constexpr Col seaDeep = hex(0x2a7fbf);
inline constexpr Col sand = hex(0xffe0a0);
inline constexpr Col grass = hex(0x7fcf5a);
inline constexpr Col grassDark = hex(0x4ea83c);
inline constexpr Col leaf = hex(0x5cbf4a);
inline constexpr Col wood = hex(0xc98a4b);
inline constexpr Col woodDark = hex(0x8e5a2e);
inline constexpr Col woodLight = hex(0xe6b07a);
inline constexpr Col wallWarm = hex(0xffe9c4);
inline constexpr Col wallPeach = hex(0xffd3b0);
inline constexpr Col wallMint = hex(0xcff2e0);
inline constexpr Col wallBlue = hex(0xd6ecff);
inline constexpr Col wallLilac = hex(0xe8dcff);
inline constexpr Col floorWood = hex(0xd9a066);
inline constexpr Col tileBlue = hex(0xbfe6f5);
inline constexpr Col tileWhite = hex(0xf2fbff);
inline constexpr Col red = hex(0xf2545b);
inline constexpr Col orange = hex(0xff9f43);
inline constexpr Col yellow = hex(0xffd23f);
inline constexpr Col green = hex(0x4cc46a);
inline constexpr Col blue = hex(0x4a90e2);
inline constexpr Col purple = hex(0x9b6ee8);
inline constexpr Col pink = hex(0xff7eb6);
inline constexpr Col metal = hex(0xc8d2dc);
inline constexpr Col metalDark = hex(0x8a98a8);
inline constexpr Col water = hex(0x6ccfff);
inline constexpr Col shadow = hex(0x000000, 0.22);
}  // namespace pal

struct Pt {
    double x = 0, y = 0;
};

// A transparent picture of w x h pixels and the cairo context drawing into it.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // PNG bytes, straight alpha RGBA8 (or RGB8 when the picture is fully opaque).
    std::vector<unsigned char> png() const;
    // Straight-alpha RGBA8 pixels, rows top to bottom.
    std::vector<unsigned char> rgba() const;
    // Draws another canvas at (x, y).
    void paste(const Canvas& other, double x, double y, double alpha = 1.0);

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Encodes straight-alpha RGBA8 as PNG with fixed settings (no time chunk, fixed compression).
std::vector<unsigned char> encodePng(const std::vector<unsigned char>& rgba, int width, int height);
// A cairo ARGB32 surface's pixels as straight-alpha RGBA8, rows top to bottom.
std::vector<unsigned char> surfaceRgba(cairo_surface_t* surface);

// ---- paths (each starts a new path)
void rrect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void circle(cairo_t* cr, double cx, double cy, double r);
void poly(cairo_t* cr, std::initializer_list<Pt> pts, bool close = true);
void poly(cairo_t* cr, const std::vector<Pt>& pts, bool close = true);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotDeg = -90);
void heart(cairo_t* cr, double cx, double cy, double w, double h);  // centre of its box
// A smooth closed blob through the points (Catmull-Rom turned into Béziers).
void blob(cairo_t* cr, const std::vector<Pt>& pts);
// An irregular puddle/bush outline around an ellipse; `seed` picks the wobble.
void wobblyEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double wobble, int lobes, int seed);

// ---- painting (consume the current path)
void fill(cairo_t* cr, const Col& c);
void stroke(cairo_t* cr, const Col& c, double width);
// Fill then outline in ink; outline 0 for none.
void fillInk(cairo_t* cr, const Col& c, double outline = 4.0, const Col& ink = pal::ink);
// Fill with a vertical gradient from `top` to `bottom` over y0..y1, then outline.
void fillV(cairo_t* cr, double y0, double y1, const Col& top, const Col& bottom, double outline = 4.0,
           const Col& ink = pal::ink);
// Fill with a soft radial light from the upper left, then outline.
void fillShaded(cairo_t* cr, const Col& c, double outline = 4.0, const Col& ink = pal::ink);
void setColour(cairo_t* cr, const Col& c);
void line(cairo_t* cr, double x0, double y0, double x1, double y1, const Col& c, double width);
// A soft elliptical drop shadow.
void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.25);
// A white shine stroke in the upper left of a round shape.
void shine(cairo_t* cr, double cx, double cy, double r, double alpha = 0.6);

// ---- our own letters: capitals A-Z, digits, space, '!' and '?'
// Draws `text` centred on (cx, cy), letters `height` tall, each stroke `weight` wide, the
// whole line stretched horizontally by `stretch` (to undo a sprite's non-uniform scale).
// Drawn twice: a dark outline, then the colour, so words read on any background.
void words(cairo_t* cr, const std::string& text, double cx, double cy, double height, double weight,
           const Col& colour, const Col& outline = pal::ink, double stretch = 1.0);
// Width of `text` in the same units.
double wordsWidth(const std::string& text, double height, double stretch = 1.0);

// ---- recurring friends
// A panda head facing the viewer, centred on (cx, cy), r the head radius.
void pandaHead(cairo_t* cr, double cx, double cy, double r, bool happy = true);
// A panda paw / forearm from `from` (sleeve end) to the paw at `to`.
void pandaArm(cairo_t* cr, Pt from, Pt to, double thickness);
// A little sparkle (four-point star) with a soft glow.
void sparkle(cairo_t* cr, double cx, double cy, double r, const Col& c);
// A pointing hand whose index fingertip is at `tip`, the palm down and to the right.
void pointingHand(cairo_t* cr, Pt tip, double size);

}  // namespace pics

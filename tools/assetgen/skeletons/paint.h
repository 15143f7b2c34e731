// Small cairo helpers for the characters' parts: a friendly palette, soft shaded fills with a
// dark outline, and the few shapes the parts are made of. Everything is paths and gradients,
// no text, so a page paints the same bytes on every machine with the same cairo.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace skelgen::paint {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

constexpr Colour rgb(uint32_t hex, double a = 1.0) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, a};
}

// The panda house palette.
inline constexpr Colour kInk = rgb(0x2a2630);        // outlines
inline constexpr Colour kFurDark = rgb(0x3a3642);    // black fur
inline constexpr Colour kFurDarkLight = rgb(0x5a5566);
inline constexpr Colour kFurFar = rgb(0x2c2933);     // far limbs, a little darker
inline constexpr Colour kFurWhite = rgb(0xfffdf8);
inline constexpr Colour kFurShade = rgb(0xe4ded6);
inline constexpr Colour kBlush = rgb(0xff8fb0);
inline constexpr Colour kTongue = rgb(0xff6f8e);
inline constexpr Colour kMouth = rgb(0x8a2a3c);
inline constexpr Colour kEyeWhite = rgb(0xffffff);
inline constexpr Colour kTear = rgb(0x6ec6ff);
inline constexpr Colour kBow = rgb(0xff5d9e);
inline constexpr Colour kBowDark = rgb(0xd13a7a);
inline constexpr Colour kStar = rgb(0xffd23f);
inline constexpr Colour kAir = rgb(0xbfe9ff);

constexpr double kOutline = 6.0;

void setColour(cairo_t* cr, const Colour& c);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A capsule from (x, y0) to (x, y1) with the given half widths at each end.
void capsule(cairo_t* cr, double x, double y0, double y1, double r0, double r1);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
          double rotationDeg = -90);

// Fills the current path with a radial shade from `light` (upper left) to `dark` (rim), then
// outlines it. The path is consumed.
void shadeAndOutline(cairo_t* cr, const Colour& light, const Colour& dark,
                     double outline = kOutline, const Colour& ink = kInk);
void fillAndOutline(cairo_t* cr, const Colour& fill, double outline = kOutline,
                    const Colour& ink = kInk);
void fill(cairo_t* cr, const Colour& c);
// Strokes the current path with round caps.
void line(cairo_t* cr, const Colour& c, double width);

}  // namespace skelgen::paint

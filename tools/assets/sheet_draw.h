// What the sheets share: pictures into cairo, labels that fit their cell, the checkerboard
// behind transparent parts, the cross over what failed, and writing the result.
#pragma once

#include <cairo.h>

#include <string>

namespace packcheck::sheetdraw {

// A cairo surface of a straight-alpha RGBA picture (rows top to bottom). The caller destroys it.
cairo_surface_t* surfaceFromRgba(int width, int height, const unsigned char* rgba);

// Text with its baseline at (x, y), made smaller (down to 6 points) until it fits maxWidth.
// The sheets are not part of the pack, so the system's fonts are fine here.
void label(cairo_t* cr, const std::string& text, double x, double y, double maxWidth, double size = 12,
           bool bold = false);

void checkerboard(cairo_t* cr, double x, double y, double w, double h);
void cross(cairo_t* cr, double x, double y, double w, double h);
void frame(cairo_t* cr, double x, double y, double w, double h);

// Lets go of cairo's and fontconfig's font caches, which otherwise outlive the process as
// leaks; call when a sheet is finished and no cairo object is alive. Text drawn later sets
// them up again.
void releaseFontCaches();

// Writes the surface as PNG; false with `error` when it cannot.
bool writePng(cairo_surface_t* s, const std::string& out, std::string& error);

}  // namespace packcheck::sheetdraw

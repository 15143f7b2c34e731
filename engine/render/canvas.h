// The CPU rasteriser: draws a DrawList into an RGBA picture (straight alpha, rows top to
// bottom). It draws render-texture canvases (SDL's software renderer refuses the erasing
// blend, and canvases must work headless) and the headless frames, where it is several
// times faster than SDL's software renderer on turned and scaled pictures.
//
// Pixels are covered by their centres, textures sampled at the nearest texel. Upright
// rectangles (most pictures) take a fast path; everything else goes through a general
// triangle loop with the same coverage rule, so both give the same edges. Either way a row's
// covered pixels in one colour are blended as a span, four pixels at a time, and an opaque
// picture at full alpha over an opaque frame is copied.
#pragma once

#include <cstdint>

#include "engine/base/math.h"
#include "engine/render/draw_list.h"

namespace eng {

struct RasterTarget {
    uint8_t* rgba = nullptr;  // width * height * 4 bytes
    int width = 0, height = 0;
    // The design space stretched exactly onto the picture (y up in design, down in rows).
    Size design;
    // Erase multiplies the picture's alpha by one minus the stamp's alpha; in a frame, which
    // has no alpha worth erasing, erase commands draw nothing (as on the window).
    bool frame = false;
    // Every pixel of the picture is opaque and stays so (a frame cleared to an opaque colour):
    // allows the fast paths.
    bool opaque = false;
    // Off: every pixel goes through the one-at-a-time blend, the reference that the span loops
    // (four pixels at a time, copied rows) are tested against. Same pixels either way.
    bool fastSpans = true;
};

void rasterizeDrawList(const DrawList& list, const RasterTarget& target);

// A canvas whose units are its pixels: design size = picture size, erasing on.
void rasterizeDrawList(const DrawList& list, uint8_t* rgba, int width, int height);

}  // namespace eng

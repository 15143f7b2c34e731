/*
 * Builds the cairo drawing code for the pieces of a panda and a bird. Calling a function paints
 * nothing: it returns a lambda that holds its options by value and draws later, when given a
 * context and a region size. Drawing runs in layers, with each path built, then consumed by a fill
 * or stroke, so later shapes cover earlier ones and a path needed twice is built twice. Many
 * offsets are fixed pixel amounts, so the artwork moves with the region size more than it scales.
 * Pieces meant to line up, such as eyes, pupils and lids, share the same centres.
 */
#include "tools/assetgen/skeletons/parts.h"

#include <cmath>
#include <functional>

namespace skelgen::parts {

using namespace paint;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Outlines a union of shapes cleanly: a double-width stroke of every shape first, then all the
// fills over it, so the inner seams vanish and the outer outline keeps its width.
template <typename Path>
void unionShape(cairo_t* cr, Path path, const Colour& light, const Colour& dark,
                double outline = kOutline) {
    path();
    setColour(cr, kInk);
    // A stroke is centred on its path, so half of the doubled width falls outside the shape and
    // gives the wanted outline. The inner half is hidden by the fill that follows.
    cairo_set_line_width(cr, outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // cairo_stroke clears the current path, so it has to be built again for the fill. The shapes
    // should all wind the same way: under cairo's default winding rule, opposite directions cancel
    // where they overlap and leave a hole.
    path();
    shadeAndOutline(cr, light, dark, 0);
}

// A shaded shape with markings painted inside it (clipped to it), outlined again on top so the
// markings never cover the outline.
template <typename Path, typename Inside>
void markedShape(cairo_t* cr, Path shape, const Colour& light, const Colour& dark, Inside inside) {
    shape();
    shadeAndOutline(cr, light, dark);
    // A clip can only be narrowed, never widened, so the save and restore around the markings are
    // what remove it again. Without them the final outline would lose its outer half.
    cairo_save(cr);
    shape();
    cairo_clip(cr);
    inside();
    cairo_restore(cr);
    shape();
    line(cr, kInk, kOutline);
}

// Leaves an ellipse in the current path and paints nothing. Cairo transforms points as they are
// added and does not keep the path in the saved state, so the tilted path survives the restore
// while a later stroke or gradient works in the unrotated space. Positive degrees turn clockwise,
// as y runs down.
void rotatedEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double deg) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, deg * kPi / 180);
    ellipse(cr, 0, 0, rx, ry);
    cairo_restore(cr);
}

// The head outline shared by the head and its colour overlays: a wide, soft oval whose cheeks
// bulge a little at the bottom.
void headPath(cairo_t* cr, double w, double h) {
    // The width and height only place the centre; the outline itself has a fixed size. In a 390 x
    // 340 region the centre is (195, 172), so the head spans 9 to 381 across and 14 to 332 down.
    const double cx = w / 2, cy = h / 2 + 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - 158);
    cairo_curve_to(cr, cx + 120, cy - 158, cx + 186, cy - 90, cx + 186, cy + 8);
    cairo_curve_to(cr, cx + 186, cy + 100, cx + 110, cy + 160, cx, cy + 160);
    cairo_curve_to(cr, cx - 110, cy + 160, cx - 186, cy + 100, cx - 186, cy + 8);
    cairo_curve_to(cr, cx - 186, cy - 90, cx - 120, cy - 158, cx, cy - 158);
    cairo_close_path(cr);
}

void sparkle(cairo_t* cr, double x, double y, double r) {
    ellipse(cr, x, y, r, r);
    fill(cr, rgb(0xffffff, 0.95));
}

// Eye centres in an eyes region (kEyesW x kEyesH).
constexpr double kEyeDx = 80, kEyeR = 30;

// Calls the callback for the left eye, then the right, passing the centre and a side of -1 or +1
// that lets the callback mirror its drawing. Both calls finish before this returns, so callers can
// capture locals by reference. In a region 300 wide with dx 80 the centres are at x = 70 and x =
// 230.
void eyePair(double w, double h, double dx, const std::function<void(double, double, int)>& one) {
    one(w / 2 - dx, h / 2, -1);
    one(w / 2 + dx, h / 2, +1);
}

// Draws one eye. Open is a plain white oval that ignores ink and width and has no pupil; the other
// kinds are strokes in the given ink. The side only matters to Dizzy and Squeeze, as the other
// shapes are symmetrical.
void eyeShape(cairo_t* cr, Eyes kind, double x, double y, double r, int side, const Colour& ink,
              double width) {
    switch (kind) {
        case Eyes::Open:
            ellipse(cr, x, y, r, r * 1.08);
            fill(cr, kEyeWhite);
            break;
        case Eyes::Closed:
            // The control points lie below the ends, so the lid line sags: for r = 30 its middle
            // is about 12 below the eye centre. Happy does the opposite and arches about 11 above
            // it.
            cairo_move_to(cr, x - r * 0.95, y - 2);
            cairo_curve_to(cr, x - r * 0.4, y + r * 0.55, x + r * 0.4, y + r * 0.55, x + r * 0.95, y - 2);
            line(cr, ink, width);
            break;
        case Eyes::Happy:
            cairo_move_to(cr, x - r * 0.95, y + r * 0.35);
            cairo_curve_to(cr, x - r * 0.4, y - r * 0.6, x + r * 0.4, y - r * 0.6, x + r * 0.95, y + r * 0.35);
            line(cr, ink, width);
            break;
        case Eyes::Dizzy: {
            cairo_new_path(cr);
            // A spiral of 48 straight pieces, each turning 22.5 degrees, which makes three full
            // turns by i = 48. The radius grows from 0.12 r to 0.97 r, or 3.6 to 29.1 for r = 30.
            // The sign of side reverses the turn, so the two eyes coil in opposite directions.
            for (int i = 0; i <= 48; ++i) {
                const double a = i * 3 * kPi / 24 * side;
                const double rr = r * (0.12 + 0.85 * i / 48.0);
                const double px = x + rr * std::cos(a), py = y + rr * std::sin(a);
                if (i == 0)
                    cairo_move_to(cr, px, py);
                else
                    cairo_line_to(cr, px, py);
            }
            line(cr, ink, width * 0.7);
            break;
        }
        case Eyes::Squeeze: {
            // ">" on the left eye, "<" on the right: tightly shut.
            const double s = -side;
            // On the left eye side is -1, so s is +1 and the tip lies to the right, towards the
            // nose. With r = 30 the tip is 21 right of the centre and the open ends are 24 left of
            // it. The right eye mirrors this.
            cairo_move_to(cr, x - s * r * 0.8, y - r * 0.7);
            cairo_line_to(cr, x + s * r * 0.7, y);
            cairo_line_to(cr, x - s * r * 0.8, y + r * 0.7);
            line(cr, ink, width);
            break;
        }
    }
}

}  // namespace

RegionPainter head(const Colour& light, const Colour& dark) {
    // The colours arrive as references but are captured as copies, because the painter runs after
    // this call has returned and the caller's colours may be gone by then.
    return [light, dark](cairo_t* cr, double w, double h) {
        headPath(cr, w, h);
        shadeAndOutline(cr, light, dark);
        // A little tuft of fur on the crown.
        const double cx = w / 2, top = h / 2 - 156;
        // The variable top equals the highest point of headPath, since that centre sits 2 below
        // the middle and reaches 158 up. Both strands therefore start just under the outline and
        // dip into the head. Change it together with headPath.
        cairo_move_to(cr, cx - 22, top + 4);
        cairo_curve_to(cr, cx - 10, top + 26, cx + 4, top + 20, cx + 6, top + 2);
        cairo_move_to(cr, cx + 6, top + 4);
        cairo_curve_to(cr, cx + 16, top + 22, cx + 28, top + 18, cx + 30, top + 6);
        line(cr, kInk, 4);
    };
}

RegionPainter headTint(const Colour& tint) {
    return [tint](cairo_t* cr, double w, double h) {
        // Reducing both sizes by 8 moves the centre by -4 without shrinking the outline, and the
        // translate below moves it back. For a width of 390 that is 191 + 4 = 195, the same centre
        // as in head(), so the overlay lines up with it.
        headPath(cr, w - 8, h - 8);
        // The copy holds coordinates as seen under the current transform, so it must be taken
        // before the translate; appending it afterwards is what shifts it. The copy belongs to
        // this code and has to be destroyed here.
        cairo_path_t* p = cairo_copy_path(cr);
        cairo_new_path(cr);
        cairo_translate(cr, 4, 4);
        cairo_append_path(cr, p);
        cairo_path_destroy(p);
        fill(cr, tint);
    };
}

RegionPainter eyePatches() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2;
        for (int side : {-1, 1}) {
            // The left patch turns by +22 degrees and the right by -22, so the tops lean towards
            // each other and the bottoms droop outwards.
            rotatedEllipse(cr, cx + side * 84, 82, 56, 70, side * -22);
            shadeAndOutline(cr, kFurDarkLight, kFurDark, 3);
        }
        // Nose: a soft rounded triangle with a shine.
        const double ny = h - 47;
        // The nose is measured from the bottom edge. In the 190 high region ny is 143, which is 48
        // below the middle; with the region centred at y = 110 in the head's space, that puts the
        // nose at 62.
        cairo_move_to(cr, cx - 28, ny - 12);
        cairo_curve_to(cr, cx - 28, ny - 24, cx + 28, ny - 24, cx + 28, ny - 12);
        cairo_curve_to(cr, cx + 28, ny + 4, cx + 8, ny + 18, cx, ny + 18);
        cairo_curve_to(cr, cx - 8, ny + 18, cx - 28, ny + 4, cx - 28, ny - 12);
        cairo_close_path(cr);
        shadeAndOutline(cr, kFurDarkLight, kFurDark, 3);
        ellipse(cr, cx - 9, ny - 12, 8, 4);
        fill(cr, rgb(0xffffff, 0.7));
    };
}

RegionPainter ear(bool far) {
    return [far](cairo_t* cr, double w, double h) {
        // The inset of 5 on every side keeps room for the part of the outline that falls outside
        // the ellipse, which the region's edge would otherwise cut off.
        ellipse(cr, w / 2, h / 2, w / 2 - 5, h / 2 - 5);
        // The far ear moves one step along the same run of fur colours: its light shade is the
        // near ear's dark one. The arm and the side-view leg use the same scheme, so far limbs
        // match each other.
        shadeAndOutline(cr, far ? kFurDark : kFurDarkLight, far ? kFurFar : kFurDark);
        ellipse(cr, w / 2, h / 2 + 6, w / 4, h / 4);
        fill(cr, rgb(0x6e6478, far ? 0.5 : 0.8));
    };
}

RegionPainter eyes(Eyes kind) {
    return [kind](cairo_t* cr, double w, double h) {
        eyePair(w, h, kEyeDx, [&](double x, double y, int side) {
            // The ink is white because these eyes lie over the dark patches; a dark line would
            // hardly show there. The bird passes kInk instead, as its head is light.
            eyeShape(cr, kind, x, y, kEyeR, side, kEyeWhite, 8);
        });
    };
}

RegionPainter pupils() {
    return [](cairo_t* cr, double w, double h) {
        // Uses the same spacing as eyes(), so the two pictures line up when laid over each other
        // at the same size. A pupil is 18 x 19 in radius inside a white of 30 x 32.4, which leaves
        // 12 to each side if it is moved.
        eyePair(w, h, kEyeDx, [&](double x, double y, int) {
            ellipse(cr, x, y + 2, 18, 19);
            fill(cr, rgb(0x1b1820));
            sparkle(cr, x - 6, y - 6, 6);
            sparkle(cr, x + 6, y + 9, 2.5);
        });
    };
}

RegionPainter lids(Lids kind) {
    return [kind](cairo_t* cr, double w, double h) {
        eyePair(w, h, kEyeDx, [&](double x, double y, int side) {
            // Each eye needs its own save and restore. Clips intersect, and the two eye areas do
            // not overlap, so a clip left over from the first eye would hide the second lid
            // completely.
            cairo_save(cr);
            // The clip is the open eye's oval grown by 4 on every side, so the lid follows the
            // curve of the eye and still covers its white edge.
            ellipse(cr, x, y, kEyeR + 4, kEyeR * 1.08 + 4);
            cairo_clip(cr);
            if (kind == Lids::Sad) {
                // Lower at the outer corner: a worried, sad look.
                const double outer = x + side * (kEyeR + 6), inner = x - side * (kEyeR + 6);
                // The lower edge slopes from 2 above the eye centre at the outer corner to 22
                // above it at the inner one. The corners lie 36 from the centre, just beyond the
                // clip's 34, so the clip alone shapes the sides.
                cairo_move_to(cr, outer, y - 2);
                cairo_line_to(cr, inner, y - 22);
                cairo_line_to(cr, inner, y - 60);
                cairo_line_to(cr, outer, y - 60);
            } else {
                // Runs from 60 to 4 above the eye centre, so the straight lower edge covers nearly
                // the whole upper half of the eye.
                cairo_rectangle(cr, x - 40, y - 60, 80, 56);
            }
            cairo_close_path(cr);
            fill(cr, kFurDark);
            cairo_restore(cr);
        });
    };
}

RegionPainter mouth(Mouth kind) {
    return [kind](cairo_t* cr, double w, double) {
        const double cx = w / 2, top = 14;
        // A short line down from the nose, then two curves that meet at its foot. The depth sets
        // how far the curves sag: with 22 their middles reach about 32 below top, while their ends
        // stay at 14 and 16.
        auto smileLine = [&](double depth) {
            cairo_move_to(cr, cx, top);
            cairo_line_to(cr, cx, top + 16);
            cairo_move_to(cr, cx - 34, top + 14);
            cairo_curve_to(cr, cx - 30, top + 16 + depth, cx - 4, top + 16 + depth, cx, top + 16);
            cairo_curve_to(cr, cx + 4, top + 16 + depth, cx + 30, top + 16 + depth, cx + 34, top + 14);
            line(cr, kInk, 6);
        };
        switch (kind) {
            case Mouth::Smile:
                smileLine(22);
                break;
            case Mouth::Grin:
            case Mouth::Tongue: {
                // The opening is needed twice, once to be painted and once as the clip that holds
                // the tongue inside it.
                auto open = [&] {
                    cairo_move_to(cr, cx - 40, top + 8);
                    cairo_curve_to(cr, cx - 30, top + 4, cx + 30, top + 4, cx + 40, top + 8);
                    cairo_curve_to(cr, cx + 36, top + 56, cx - 36, top + 56, cx - 40, top + 8);
                };
                open();
                cairo_close_path(cr);
                fillAndOutline(cr, kMouth, 5);
                cairo_save(cr);
                open();
                cairo_clip(cr);
                // This oval starts 34 below top and would run to 66, but the mouth ends at about
                // 44, so the clip leaves only a low mound of tongue at the bottom.
                ellipse(cr, cx, top + 50, 24, 16);
                fill(cr, kTongue);
                cairo_restore(cr);
                if (kind == Mouth::Tongue) {
                    // Drawn after the clip has been removed, so this tongue can hang out over the
                    // lower lip.
                    capsule(cr, cx, top + 44, top + 62, 17, 17);
                    fillAndOutline(cr, kTongue, 4);
                    cairo_move_to(cr, cx, top + 48);
                    cairo_line_to(cr, cx, top + 66);
                    line(cr, rgb(0xd94c6c), 3);
                }
                break;
            }
            case Mouth::O:
                ellipse(cr, cx, top + 30, 15, 19);
                fillAndOutline(cr, kMouth, 5);
                break;
            case Mouth::Sad:
                cairo_move_to(cr, cx, top);
                cairo_line_to(cr, cx, top + 14);
                cairo_move_to(cr, cx - 30, top + 42);
                cairo_curve_to(cr, cx - 20, top + 18, cx + 20, top + 18, cx + 30, top + 42);
                line(cr, kInk, 6);
                break;
            case Mouth::Flat:
                cairo_move_to(cr, cx, top);
                cairo_line_to(cr, cx, top + 16);
                cairo_move_to(cr, cx - 26, top + 28);
                cairo_curve_to(cr, cx - 10, top + 22, cx + 10, top + 34, cx + 26, top + 28);
                line(cr, kInk, 6);
                break;
            case Mouth::Munch:
                ellipse(cr, cx, top + 28, 26, 13);
                fillAndOutline(cr, kMouth, 5);
                ellipse(cr, cx, top + 33, 12, 6);
                fill(cr, kTongue);
                break;
            case Mouth::Ouch: {
                roundedRect(cr, cx - 34, top + 10, 68, 34, 14);
                fillAndOutline(cr, kMouth, 5);
                // The line between the teeth is a zigzag of six steps, each 52/6 or about 8.7
                // wide, from cx - 26 to cx + 26. It begins at the mouth's middle height and then
                // swings 6 below and 6 above it in turn.
                cairo_move_to(cr, cx - 26, top + 27);
                for (int i = 0; i < 6; ++i) cairo_line_to(cr, cx - 26 + (i + 1) * 52.0 / 6, top + 27 + (i % 2 ? -6 : 6));
                line(cr, kEyeWhite, 4);
                break;
            }
            case Mouth::Wavy:
                // The four bumps are relative curves, each starting where the last one ended. At
                // 17 wide they add up to 68, which brings the line from cx - 34 to cx + 34 and
                // keeps it centred.
                cairo_move_to(cr, cx - 34, top + 26);
                for (int i = 0; i < 4; ++i)
                    cairo_rel_curve_to(cr, 5, -10, 12, -10, 17, 0);
                line(cr, kInk, 6);
                break;
        }
    };
}

RegionPainter cheeks() {
    return [](cairo_t* cr, double w, double h) {
        // In the 330 wide region the centres fall at x = 40 and x = 290, which is 125 to either
        // side of the middle.
        for (double x : {40.0, w - 40.0}) {
            // The blush fades from 0.85 opacity at the centre to none at radius 36. The oval
            // filled with it is only 24 high, so its top and bottom edges still have about 0.28,
            // while the left and right ends fade out fully.
            cairo_pattern_t* p = cairo_pattern_create_radial(x, h / 2, 0, x, h / 2, 36);
            cairo_pattern_add_color_stop_rgba(p, 0, kBlush.r, kBlush.g, kBlush.b, 0.85);
            cairo_pattern_add_color_stop_rgba(p, 1, kBlush.r, kBlush.g, kBlush.b, 0);
            cairo_set_source(cr, p);
            ellipse(cr, x, h / 2, 36, 24);
            cairo_fill(cr);
            // The context keeps its own reference to the source pattern, so this only gives up the
            // one held here. Leaving it out would leak a pattern for each cheek painted.
            cairo_pattern_destroy(p);
        }
    };
}

RegionPainter tear() {
    return [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 4);
        cairo_curve_to(cr, w / 2 + 4, 18, w - 4, 30, w - 4, h - 20);
        // With y running down, an arc from 0 to pi passes through the bottom. It starts at (w - 4,
        // h - 20), exactly where the curve before it ended, and finishes at (4, h - 20), where the
        // next one begins. At 40 x 60 the radius is 16 and the lowest point is y = 56.
        cairo_arc(cr, w / 2, h - 20, w / 2 - 4, 0, kPi);
        cairo_curve_to(cr, 4, 30, w / 2 - 4, 18, w / 2, 4);
        cairo_close_path(cr);
        fillAndOutline(cr, kTear, 3, rgb(0x2f86c9));
        sparkle(cr, w / 2 - 5, h - 24, 4);
    };
}

RegionPainter sweat() {
    return [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 4);
        cairo_curve_to(cr, w / 2 + 6, 20, w - 4, 34, w - 4, h - 22);
        // Built like the tear, with a rounder shoulder. At 46 x 66 the arc has radius 19 around
        // (23, 44), so it joins the side curves without a step and ends 3 above the region's lower
        // edge.
        cairo_arc(cr, w / 2, h - 22, w / 2 - 4, 0, kPi);
        cairo_curve_to(cr, 4, 34, w / 2 - 6, 20, w / 2, 4);
        cairo_close_path(cr);
        fillAndOutline(cr, rgb(0xa9e4ff), 3, rgb(0x3f9bd6));
        sparkle(cr, w / 2 - 6, h - 26, 5);
    };
}

RegionPainter dizzyStars() {
    return [](cairo_t* cr, double w, double h) {
        // The margin of 34 leaves room for a star's reach of 30 and the outer half of its outline.
        // In a 260 wide region the ring has a radius of 96.
        const double cx = w / 2, cy = h / 2, r = w / 2 - 34;
        for (int i = 0; i < 3; ++i) {
            const double a = i * 2 * kPi / 3;
            star(cr, cx + r * std::cos(a), cy + r * std::sin(a), 30, 13, 5, -90 + i * 40);
            fillAndOutline(cr, kStar, 4, rgb(0xc98a00));
            // Half of the 120 degree step between stars, so the dots sit at 60, 180 and 300
            // degrees, midway between them.
            const double b = a + kPi / 3;
            ellipse(cr, cx + r * std::cos(b), cy + r * std::sin(b), 9, 9);
            fill(cr, rgb(0xfff3a6));
        }
    };
}

RegionPainter steam() {
    return [](cairo_t* cr, double w, double h) {
        for (int i = 0; i < 3; ++i) {
            // The wisps stand 62 apart around the middle, at x = 48, 110 and 172 in a region 220
            // wide. The middle one rises 15 higher than the others. Each is stroked twice, wide in
            // white and then thin in blue-grey, which leaves a white edge around a darker core.
            const double x = w / 2 + (i - 1) * 62;
            auto wisp = [&] {
                cairo_move_to(cr, x, h - 10);
                cairo_curve_to(cr, x - 30, h - 50, x + 30, h - 80, x, h - 115 + (i == 1 ? -15 : 0));
            };
            wisp();
            line(cr, rgb(0xffffff, 0.95), 14);
            wisp();
            line(cr, rgb(0xc8d8e8, 0.9), 5);
        }
    };
}

RegionPainter bow() {
    return [](cairo_t* cr, double w, double h) {
        const double cx = w / 2, cy = h / 2;
        for (int side : {-1, 1}) {
            // Both loops start and end at the centre, and side mirrors them to the left and right.
            cairo_move_to(cr, cx, cy);
            cairo_curve_to(cr, cx + side * 30, cy - 50, cx + side * 76, cy - 46, cx + side * 74, cy);
            cairo_curve_to(cr, cx + side * 76, cy + 46, cx + side * 30, cy + 50, cx, cy);
            cairo_close_path(cr);
            shadeAndOutline(cr, rgb(0xff8cc0), kBowDark, 5);
            ellipse(cr, cx + side * 44, cy - 12, 7, 7);
            fill(cr, rgb(0xffffff, 0.9));
            ellipse(cr, cx + side * 52, cy + 14, 5, 5);
            fill(cr, rgb(0xffffff, 0.9));
        }
        // The knot has to come last, as it covers the point where the two loops meet.
        ellipse(cr, cx, cy, 18, 22);
        shadeAndOutline(cr, kBow, kBowDark, 5);
    };
}

RegionPainter glass() {
    return [](cairo_t* cr, double w, double h) {
        // A tumbler of warm cocoa, slightly tapered.
        auto body = [&] {
            cairo_move_to(cr, 10, 14);
            cairo_line_to(cr, w - 10, 14);
            cairo_line_to(cr, w - 20, h - 10);
            cairo_curve_to(cr, w - 30, h - 4, 30, h - 4, 20, h - 10);
            cairo_close_path(cr);
        };
        // The body outline is used three times: for the see-through glass, as the clip for the
        // drink and shine, and for the ink. The ink comes last, so the drink cannot cover its
        // inner half.
        body();
        fill(cr, rgb(0xdff4ff, 0.85));
        cairo_save(cr);
        body();
        cairo_clip(cr);
        // The rectangle is as tall as the whole region although it starts at 44. It runs past the
        // bottom on purpose, and the clip cuts it to the tapered sides and curved base.
        cairo_rectangle(cr, 0, 44, w, h);
        fill(cr, rgb(0xa8623a));
        // A lighter oval centred on the top edge of the drink turns that straight edge into a
        // surface seen slightly from above.
        ellipse(cr, w / 2, 44, w / 2, 8);
        fill(cr, rgb(0xc98a5e));
        cairo_rectangle(cr, 20, 24, 10, h - 44);
        fill(cr, rgb(0xffffff, 0.55));
        cairo_restore(cr);
        body();
        setColour(cr, kInk);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        ellipse(cr, w / 2, 14, w / 2 - 10, 6);
        line(cr, kInk, 4);
    };
}

RegionPainter bottle() {
    return [](cairo_t* cr, double w, double h) {
        auto body = [&] {
            cairo_move_to(cr, w / 2 - 20, 30);
            cairo_line_to(cr, w / 2 + 20, 30);
            cairo_curve_to(cr, w / 2 + 22, 60, w - 8, 60, w - 8, 84);
            cairo_line_to(cr, w - 8, h - 18);
            cairo_curve_to(cr, w - 8, h - 6, 8, h - 6, 8, h - 18);
            cairo_line_to(cr, 8, 84);
            cairo_curve_to(cr, 8, 60, w / 2 - 22, 60, w / 2 - 20, 30);
            cairo_close_path(cr);
        };
        body();
        fill(cr, rgb(0xeafaff, 0.9));
        cairo_save(cr);
        body();
        cairo_clip(cr);
        const Colour sweets[] = {rgb(0xff5a5a), rgb(0xffc93c), rgb(0x5ad17a), rgb(0x5aa8ff),
                                 rgb(0xc77dff), rgb(0xff8ad8)};
        int n = 0;
        // Rows go up from the bottom in steps of 22, so y / 22 drops by one each time and every
        // other row is shifted by 10. At 104 x 170 the rows are at y = 144, 122 and 100, starting
        // at x = 22, 32 and 22, with three sweets each. The counter runs on across rows, so the
        // six colours repeat after the sixth sweet.
        for (double y = h - 26; y > 84; y -= 22)
            for (double x = 22 + (static_cast<int>(y) / 22 % 2) * 10; x < w - 14; x += 24)
                ellipse(cr, x, y, 10, 10), fillAndOutline(cr, sweets[n++ % 6], 2.5);
        cairo_rectangle(cr, 16, 80, 9, h - 110);
        fill(cr, rgb(0xffffff, 0.6));
        cairo_restore(cr);
        body();
        setColour(cr, kInk);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // The lid reaches down to y = 34 while the neck starts at 30, so it must be painted after
        // the outline to hide the neck's upper edge.
        roundedRect(cr, w / 2 - 26, 6, 52, 28, 8);
        shadeAndOutline(cr, rgb(0xff6b6b), rgb(0xc73737), 5);
    };
}

RegionPainter air() {
    return [](cairo_t* cr, double w, double h) {
        // Breath towards the left, where the side-view panda faces.
        for (int i = 0; i < 3; ++i) {
            // The middle stream is the longest. At 200 x 120 it runs left to x = 30 and the outer
            // two stop at x = 70, with the streams 32 apart in height.
            const double y = h / 2 + (i - 1) * 32, len = i == 1 ? w - 30 : w - 70;
            auto stream = [&] {
                cairo_move_to(cr, w - 10, y);
                cairo_curve_to(cr, w - len * 0.4, y - 14, w - len * 0.7, y + 14, w - len, y - 4);
            };
            stream();
            // The darker stroke shows as an edge of 3.5 on each side of the lighter one, which is
            // 15 wide against 8.
            line(cr, rgb(0x3d8fc6), 15);
            stream();
            line(cr, kAir, 8);
        }
        // An open ring around the point (30, h/2 - 4), where the middle stream ends. The gap of
        // 1.2 radians is on the right, so the stream enters the curl through it. It is drawn twice
        // to get the same edge as the streams.
        cairo_arc(cr, 30, h / 2 - 4, 16, 0.3, 2 * kPi - 0.9);
        line(cr, rgb(0x3d8fc6), 14);
        cairo_arc(cr, 30, h / 2 - 4, 16, 0.3, 2 * kPi - 0.9);
        line(cr, kAir, 7);
    };
}

RegionPainter bodyFront() {
    return [](cairo_t* cr, double w, double h) {
        // At 384 x 372 this is an oval around (192, 190) with radii 186 and 176. The back view
        // uses the same formula, so the two views share one silhouette; change them together.
        auto shape = [&] { ellipse(cr, w / 2, h / 2 + 4, w / 2 - 6, h / 2 - 10); };
        markedShape(cr, shape, kFurWhite, kFurShade, [&] {
            // The black band over the shoulders.
            ellipse(cr, w / 2, 18, w / 2 + 10, 92);
            // The band is wider than the body and starts above it, relying on the clip in
            // markedShape for its sides. Only its lower edge, at most y = 110, is really its own,
            // and the outline of 0 keeps that edge free of ink.
            shadeAndOutline(cr, kFurDarkLight, kFurDark, 0);
            // A softer belly.
            ellipse(cr, w / 2, h / 2 + 50, w / 2 - 80, h / 2 - 90);
            fill(cr, rgb(0xfff6ea));
        });
    };
}

RegionPainter bodyBack() {
    return [](cairo_t* cr, double w, double h) {
        auto shape = [&] { ellipse(cr, w / 2, h / 2 + 4, w / 2 - 6, h / 2 - 10); };
        markedShape(cr, shape, kFurWhite, kFurShade, [&] {
            // The band reaches lower than on the front, down to y = 130, and the fur line below
            // starts at 150 so that it stays clear of it.
            ellipse(cr, w / 2, 10, w / 2 + 20, 120);
            shadeAndOutline(cr, kFurDarkLight, kFurDark, 0);
            // Spine of the fur: a gentle line down the back.
            cairo_move_to(cr, w / 2, 150);
            cairo_curve_to(cr, w / 2 - 6, 220, w / 2 + 6, 280, w / 2, h - 40);
            line(cr, rgb(0xd8d0c6), 5);
        });
    };
}

RegionPainter dress() {
    return [](cairo_t* cr, double w, double h) {
        auto shape = [&] {
            cairo_move_to(cr, 70, 10);
            cairo_line_to(cr, w - 70, 10);
            cairo_curve_to(cr, w - 30, 70, w - 6, 130, w - 10, h - 30);
            cairo_curve_to(cr, w - 80, h - 6, 80, h - 6, 10, h - 30);
            cairo_curve_to(cr, 6, 130, 30, 70, 70, 10);
            cairo_close_path(cr);
        };
        shape();
        shadeAndOutline(cr, rgb(0xffa3cf), rgb(0xf06aa8));
        cairo_save(cr);
        shape();
        cairo_clip(cr);
        // Dots sit in rows 44 apart, and y / 44 grows by one per row, so odd rows shift by 30,
        // half the gap of 60 between dots. In a region 200 high the rows are at 40, 84, 128 and
        // 172. The clip trims the dots that cross the edge.
        for (double y = 40; y < h; y += 44)
            for (double x = 40 + (static_cast<int>(y) / 44 % 2) * 30; x < w; x += 60) {
                ellipse(cr, x, y, 10, 10);
                fill(cr, rgb(0xffffff, 0.9));
            }
        cairo_restore(cr);
        cairo_move_to(cr, 30, h - 36);
        // Ten scallops of 34 add up to 340, which takes the trim from x = 30 to x = 370, or w - 30
        // at the intended width of 400. The count is fixed, so another width needs another count.
        for (int i = 0; i < 10; ++i) cairo_rel_curve_to(cr, 10, 14, 24, 14, 34, 0);
        line(cr, rgb(0xffffff), 5);
    };
}

RegionPainter leg(bool soles) {
    return [soles](cairo_t* cr, double w, double h) {
        // The leg and the foot overlap, and going through unionShape keeps an ink line from
        // crossing the ankle.
        unionShape(cr, [&] {
            capsule(cr, w / 2, 50, h - 62, 46, 50);
            ellipse(cr, w / 2, h - 44, w / 2 - 6, 38);
        }, kFurDarkLight, kFurDark);
        if (soles) {
            // One large pad with three toe pads above it, 20 apart. They are painted over the
            // finished foot, so they need no clip, and they lie well inside its edge.
            ellipse(cr, w / 2, h - 44, 30, 22);
            fill(cr, rgb(0xf4b6c2));
            for (int i = -1; i <= 1; ++i) {
                ellipse(cr, w / 2 + i * 20, h - 76, 9, 8);
                fill(cr, rgb(0xf4b6c2));
            }
        }
    };
}

RegionPainter arm(bool far) {
    return [far](cairo_t* cr, double w, double h) {
        // One capsule is enough here: the arm has no separate hand shape, only a pad painted near
        // the lower end.
        capsule(cr, w / 2, 46, h - 50, 44, 42);
        shadeAndOutline(cr, far ? kFurDark : kFurDarkLight, far ? kFurFar : kFurDark);
        // Paw pad.
        ellipse(cr, w / 2, h - 42, 18, 14);
        fill(cr, rgb(0x8a7f92, far ? 0.4 : 0.8));
    };
}

RegionPainter tail() {
    return [](cairo_t* cr, double w, double h) {
        ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6);
        shadeAndOutline(cr, kFurWhite, kFurShade, 5);
    };
}

RegionPainter headBack() {
    return [](cairo_t* cr, double w, double h) {
        // Uses the same outline as head(), so the front and back views can replace each other in
        // the same place without the silhouette jumping.
        headPath(cr, w, h);
        shadeAndOutline(cr, kFurWhite, kFurShade);
        // Fur swirl at the back of the head.
        cairo_arc(cr, w / 2, h / 2 - 40, 26, 0.2, kPi * 1.6);
        line(cr, rgb(0xd8d0c6), 5);
    };
}

RegionPainter headSide() {
    return [](cairo_t* cr, double w, double h) {
        // Head to the right, snout to the left (the panda faces left).
        unionShape(cr, [&] {
            // In the 430 x 340 region the skull covers x = 83 to 427 and the snout x = 4 to 180.
            // They need this overlap for unionShape to join them into one outline.
            ellipse(cr, w / 2 + 40, h / 2, 172, 158);
            ellipse(cr, 92, h / 2 + 50, 88, 70);
        }, kFurWhite, kFurShade);
        rotatedEllipse(cr, 150, h / 2 - 20, 50, 64, 24);
        shadeAndOutline(cr, kFurDarkLight, kFurDark, 3);
        // The nose sits at the very tip of the snout, from x = 2 to x = 50, and is painted after
        // the union so that it covers the outline there.
        ellipse(cr, 26, h / 2 + 24, 24, 18);
        shadeAndOutline(cr, kFurDarkLight, kFurDark, 3);
        ellipse(cr, 20, h / 2 + 18, 7, 4);
        fill(cr, rgb(0xffffff, 0.7));
    };
}

RegionPainter bodySide() {
    return [](cairo_t* cr, double w, double h) {
        auto shape = [&] { ellipse(cr, w / 2, h / 2 + 4, w / 2 - 6, h / 2 - 10); };
        markedShape(cr, shape, kFurWhite, kFurShade, [&] {
            // The markings are moved off centre to turn the body left: the shoulder band goes 20
            // to the right, towards the back, and the belly 70 to the left, towards the front.
            ellipse(cr, w / 2 + 20, 16, w / 2 + 10, 96);
            shadeAndOutline(cr, kFurDarkLight, kFurDark, 0);
            ellipse(cr, w / 2 - 70, h / 2 + 60, 90, 110);
            fill(cr, rgb(0xfff6ea));
        });
    };
}

RegionPainter legSide(bool far) {
    return [far](cairo_t* cr, double w, double h) {
        unionShape(cr, [&] {
            capsule(cr, w / 2 + 8, 48, h - 60, 44, 46);
            // The foot is set 8 to the left of the middle and the leg 8 to the right, so the toes
            // point the way the panda faces.
            ellipse(cr, w / 2 - 8, h - 36, w / 2 - 6, 30);
        }, far ? kFurDark : kFurDarkLight, far ? kFurFar : kFurDark);
    };
}

RegionPainter eyeSide(Eyes kind) {
    return [kind](cairo_t* cr, double w, double h) {
        // The open side eye brings its own pupil, unlike the front view, where pupils() is a
        // separate picture. The pupil lies 9 left of centre so the eye looks ahead: at 84 wide it
        // covers x = 16 to 50 within a white of 15 to 69.
        if (kind == Eyes::Open) {
            ellipse(cr, w / 2, h / 2, 27, 30);
            fill(cr, kEyeWhite);
            ellipse(cr, w / 2 - 9, h / 2 + 2, 17, 19);
            fill(cr, rgb(0x1b1820));
            sparkle(cr, w / 2 - 15, h / 2 - 6, 6);
            return;
        }
        // A side of -1 makes this a left eye, so Squeeze gives the ">" form.
        eyeShape(cr, kind, w / 2, h / 2, 28, -1, kEyeWhite, 8);
    };
}

RegionPainter mouthSide(Mouth kind) {
    return [kind](cairo_t* cr, double w, double h) {
        const double x = w / 2, y = h / 2;
        switch (kind) {
            case Mouth::O:
                ellipse(cr, x - 14, y, 15, 17);
                fillAndOutline(cr, kMouth, 5);
                break;
            case Mouth::Ouch:
            case Mouth::Grin:
                cairo_move_to(cr, x - 34, y - 8);
                cairo_curve_to(cr, x - 20, y - 12, x + 20, y - 6, x + 30, y - 10);
                cairo_curve_to(cr, x + 20, y + 30, x - 20, y + 26, x - 34, y - 8);
                cairo_close_path(cr);
                fillAndOutline(cr, kMouth, 5);
                break;
            case Mouth::Sad:
                cairo_move_to(cr, x - 30, y + 10);
                cairo_curve_to(cr, x - 16, y - 6, x + 6, y - 4, x + 20, y + 10);
                line(cr, kInk, 6);
                break;
            case Mouth::Flat:
                cairo_move_to(cr, x - 26, y + 2);
                cairo_line_to(cr, x + 4, y + 4);
                line(cr, kInk, 6);
                break;
            case Mouth::Wavy:
                cairo_move_to(cr, x - 34, y + 2);
                // Three bumps of 15 take the line from x - 34 to x + 11, so it stays towards the
                // front of the snout.
                for (int i = 0; i < 3; ++i) cairo_rel_curve_to(cr, 4, -9, 10, -9, 15, 0);
                line(cr, kInk, 6);
                break;
            // Smile, Munch and Tongue have no side drawing of their own and all end up as this
            // smile. A new Mouth value would do the same without any warning.
            default:
                cairo_move_to(cr, x - 34, y - 6);
                cairo_curve_to(cr, x - 22, y + 16, x + 4, y + 18, x + 24, y + 2);
                line(cr, kInk, 6);
                break;
        }
    };
}

RegionPainter cheekSide(bool puffed) {
    return [puffed](cairo_t* cr, double w, double h) {
        // The puffed cheek is a bulge of fur laid under the blush, so it must be painted first.
        // Without it only the blush is drawn, in the same place and size.
        if (puffed) {
            ellipse(cr, w / 2, h / 2, w / 2 - 8, h / 2 - 8);
            shadeAndOutline(cr, kFurWhite, kFurShade, 5);
        }
        cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, 34);
        cairo_pattern_add_color_stop_rgba(p, 0, kBlush.r, kBlush.g, kBlush.b, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 1, kBlush.r, kBlush.g, kBlush.b, 0);
        cairo_set_source(cr, p);
        ellipse(cr, w / 2, h / 2, 34, 24);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
}

// ---- Bird ----

namespace {
constexpr Colour kBirdBlue = rgb(0x5cc0f2), kBirdBlueDark = rgb(0x2f8fd0);
constexpr Colour kBirdBelly = rgb(0xffe27a), kBirdOrange = rgb(0xff9f2e);
}

RegionPainter birdBody() {
    return [](cairo_t* cr, double w, double h) {
        auto shape = [&] { ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6); };
        markedShape(cr, shape, rgb(0x8fd6fa), kBirdBlueDark, [&] {
            // The belly reaches 10 below the region, so it has no lower edge of its own: the clip
            // in markedShape ends it along the body's curve.
            ellipse(cr, w / 2, h / 2 + 40, w / 2 - 50, h / 2 - 30);
            shadeAndOutline(cr, rgb(0xfff1b0), kBirdBelly, 0);
        });
    };
}

RegionPainter birdHead() {
    return [](cairo_t* cr, double w, double h) {
        ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6);
        shadeAndOutline(cr, rgb(0x8fd6fa), kBirdBlue);
        for (double x : {36.0, w - 36.0}) {
            ellipse(cr, x, h / 2 + 34, 22, 14);
            fill(cr, rgb(0xff8fb0, 0.7));
        }
    };
}

RegionPainter birdEyes(Eyes kind) {
    return [kind](cairo_t* cr, double w, double h) {
        for (int side : {-1, 1}) {
            // The spacing of 36 is repeated in birdPupils(), and both must change together or the
            // pupils drift out of the eyes.
            const double x = w / 2 + side * 36, y = h / 2;
            if (kind == Eyes::Open) {
                ellipse(cr, x, y, 22, 25);
                // The white needs an outline here because it lies on the bird's light head, not on
                // a dark patch.
                fillAndOutline(cr, kEyeWhite, 4);
            } else {
                eyeShape(cr, kind, x, y, 20, side, kInk, 6);
            }
        }
    };
}

RegionPainter birdPupils() {
    return [](cairo_t* cr, double w, double h) {
        for (int side : {-1, 1}) {
            const double x = w / 2 + side * 36, y = h / 2 + 2;
            ellipse(cr, x, y, 12, 14);
            fill(cr, rgb(0x1b1820));
            sparkle(cr, x - 4, y - 5, 4.5);
        }
    };
}

RegionPainter birdBeak(bool open) {
    return [open](cairo_t* cr, double w, double h) {
        const double x = w / 2;
        if (open) {
            // Open, the beak is two triangles with a gap of 6 between them, from y = 34 to y = 40.
            // The upper one has the same width as the closed beak, so switching pictures keeps the
            // base in place.
            cairo_move_to(cr, x - 26, 10);
            cairo_line_to(cr, x + 26, 10);
            cairo_line_to(cr, x, 34);
            cairo_close_path(cr);
            fillAndOutline(cr, kBirdOrange, 4);
            cairo_move_to(cr, x - 20, 40);
            cairo_line_to(cr, x + 20, 40);
            cairo_line_to(cr, x, h - 8);
            cairo_close_path(cr);
            fillAndOutline(cr, rgb(0xf07c1a), 4);
        } else {
            cairo_move_to(cr, x - 26, 12);
            cairo_curve_to(cr, x - 10, 6, x + 10, 6, x + 26, 12);
            cairo_line_to(cr, x, 50);
            cairo_close_path(cr);
            fillAndOutline(cr, kBirdOrange, 4);
        }
    };
}

RegionPainter birdWing(bool left) {
    return [left](cairo_t* cr, double w, double h) {
        cairo_save(cr);
        if (!left) {
            // The shape below is drawn for the left wing, and this pair of calls maps x to w - x
            // for the right one. The translate must come first: scaling alone would flip the wing
            // out of the region. At 110 wide the shoulder at x = 94 lands at x = 16.
            cairo_translate(cr, w, 0);
            cairo_scale(cr, -1, 1);
        }
        // Pivot (the shoulder) at the top inner corner; the feathers hang outwards and down.
        cairo_move_to(cr, w - 16, 14);
        cairo_curve_to(cr, w - 10, 60, w - 30, 110, w - 60, h - 10);
        cairo_curve_to(cr, w - 80, h - 30, 10, 80, 12, 40);
        cairo_curve_to(cr, 20, 14, 60, 8, w - 16, 14);
        cairo_close_path(cr);
        shadeAndOutline(cr, kBirdBlue, kBirdBlueDark);
        // All three feather lines go into one path and are stroked once. With a colour of 0.8
        // opacity, separate strokes would show darker spots wherever they touched.
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, w - 30 - i * 18, 40 + i * 10);
            cairo_curve_to(cr, w - 40 - i * 20, 70 + i * 10, w - 50 - i * 20, 90 + i * 6, w - 58 - i * 18, 104);
        }
        line(cr, rgb(0x2f8fd0, 0.8), 4);
        cairo_restore(cr);
    };
}

RegionPainter birdTail() {
    return [](cairo_t* cr, double w, double h) {
        for (int i = -1; i <= 1; ++i) {
            cairo_save(cr);
            // Moving the origin to the root of the tail first makes each feather turn around that
            // point. The feathers reach 4 below it, so they overlap there and leave no gap, spread
            // about 26 degrees to each side.
            cairo_translate(cr, w / 2, h - 14);
            cairo_rotate(cr, i * 0.45);
            ellipse(cr, 0, -44, 22, 48);
            shadeAndOutline(cr, i == 0 ? kBirdBlue : rgb(0x49a9e0), kBirdBlueDark, 5);
            cairo_restore(cr);
        }
    };
}

RegionPainter birdLeg() {
    return [](cairo_t* cr, double w, double h) {
        // Drawn twice: a thick ink stroke under a thinner orange one.
        auto leg = [&] {
            cairo_move_to(cr, w / 2, 6);
            cairo_line_to(cr, w / 2, h - 18);
            cairo_move_to(cr, w / 2 - 20, h - 8);
            cairo_line_to(cr, w / 2, h - 18);
            cairo_line_to(cr, w / 2 + 20, h - 8);
            cairo_move_to(cr, w / 2, h - 18);
            cairo_line_to(cr, w / 2, h - 6);
        };
        // The whole foot is laid down in ink before any orange, so the joints between leg and toes
        // show no ink lines. The widths of 13 and 7 leave an edge of 3 on each side.
        leg();
        line(cr, kInk, 13);
        leg();
        line(cr, kBirdOrange, 7);
    };
}

RegionPainter birdCrest() {
    return [](cairo_t* cr, double w, double h) {
        for (int i = -1; i <= 1; ++i) {
            cairo_save(cr);
            // The same fan as the tail, turned by 0.5 radians or about 29 degrees. The right
            // feather is painted last and lies on top of the others where they meet.
            cairo_translate(cr, w / 2, h - 8);
            cairo_rotate(cr, i * 0.5);
            ellipse(cr, 0, -34, 12, 32);
            shadeAndOutline(cr, rgb(0xffd23f), rgb(0xf0a020), 4);
            cairo_restore(cr);
        }
    };
}

}  // namespace skelgen::parts

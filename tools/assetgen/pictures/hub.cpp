// The house hub: the living room, the hall on its left, the bathroom on its right, and the
// furniture and targets placed on them.
#include <cmath>

#include "tools/assetgen/pictures/pictures.h"

namespace pics {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The back wall meets the floor at y 400 up from the bottom (368 down in the pictures).
constexpr double kFloorLine = 368;

// Call it after the wall and the floor, since it covers their seam: the strip runs from y 354 to
// 370 across the line at 368. It comes before the furniture, which has to stand in front of it.
// cairo_new_path drops any earlier shape, as cairo_rectangle only adds to the current path.
void skirting(cairo_t* cr, double w) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, kFloorLine - 14, w, 16);
    fillInk(cr, pal::white, 3);
}

void livingRoom(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    patternWall(cr, 0, 0, w, kFloorLine, pal::wallWarm, pal::wallPeach);
    woodFloor(cr, 0, kFloorLine, w, h - kFloorLine, pal::floorWood);
    skirting(cr, w);
    window(cr, 690, 90, 150, 150);
    // rug in the middle of the room
    ellipse(cr, 560, 620, 330, 90);
    fillInk(cr, hex(0x9fd8c8), 4);
    ellipse(cr, 560, 620, 270, 66);
    stroke(cr, pal::white.withAlpha(0.7), 6);
    // shelf for the teddy
    rrect(cr, 350, 250, 130, 14, 4);
    fillInk(cr, pal::wood, 3);
    // staircase up to the door at the top of the stairs
    for (int i = 0; i < 7; ++i) {
        // Seven steps, each 22 high, start at y 352 and end at 506. Each is 6 wider on both sides
        // than the one above, from 196 wide (96 to 292) to 268 (60 to 328), so the stairs seem to
        // come towards the viewer.
        double y = 352 + i * 22, x0 = 96 - i * 6, x1 = 292 + i * 6;
        cairo_new_path(cr);
        cairo_rectangle(cr, x0, y, x1 - x0, 22);
        fillV(cr, y, y + 22, pal::woodLight, pal::wood, 3);
    }
    poly(cr, {{70, 520}, {90, 330}, {100, 330}, {82, 520}});
    fillInk(cr, pal::woodDark, 3);
    poly(cr, {{318, 520}, {296, 330}, {306, 330}, {330, 520}});
    fillInk(cr, pal::woodDark, 3);
}

void hall(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    patternWall(cr, 0, 0, w, kFloorLine, pal::wallMint, hex(0xa8e3c8));
    woodFloor(cr, 0, kFloorLine, w, h - kFloorLine, pal::floorWood.darker(0.05));
    skirting(cr, w);
    // coat hooks
    rrect(cr, 40, 140, 170, 16, 6);
    fillInk(cr, pal::wood, 3);
    for (int i = 0; i < 3; ++i) {
        circle(cr, 70 + i * 55, 170, 9);
        fillInk(cr, pal::metal, 2);
    }
    // Hangs from the middle hook: the hooks are at x 70, 125 and 180, and this shape shares x 125
    // and starts at y 178, just inside the hook's lower edge at 179.
    ellipse(cr, 125, 230, 36, 52);
    fillShaded(cr, pal::red, 3);
    // the bird's perch: it stands at (312, 298) in this picture
    line(cr, 312, 306, 312, kFloorLine + 60, pal::woodDark, 10);
    // The bar is centred on x 312 and its top edge is at 296, so the bird's point at 298 lies on
    // it. The bar hides the pole's upper end and the foot hides the lower one. Move all three
    // together, along with the bird.
    rrect(cr, 262, 296, 100, 14, 6);
    fillInk(cr, pal::wood, 3);
    ellipse(cr, 312, kFloorLine + 62, 48, 12);
    fillInk(cr, pal::woodDark, 3);
    // a plant pot in the corner
    poly(cr, {{60, 520}, {130, 520}, {118, 600}, {72, 600}});
    fillShaded(cr, pal::orange, 3);
    // Five leaves fan out from (95, 520), the middle of the pot's top edge, at -0.9, -0.45, 0,
    // 0.45 and 0.9 radians. Save and restore inside the loop keep each turn from adding to the one
    // before.
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 95, 520);
        cairo_rotate(cr, (i - 2) * 0.45);
        ellipse(cr, 0, -50, 14, 48);
        fillShaded(cr, pal::leaf, 3);
        cairo_restore(cr);
    }
}

void bathroom(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    tiles(cr, 0, 0, w, kFloorLine, 46, pal::tileBlue, pal::tileWhite);
    tiles(cr, 0, kFloorLine, w, h - kFloorLine, 64, hex(0xe8e2f8), hex(0xf8f6ff));
    skirting(cr, w);
    // sink under the tap (the tap itself stands at (357, 186) in this picture)
    ellipse(cr, 357, 252, 110, 34);
    fillShaded(cr, pal::white, 4);
    ellipse(cr, 357, 246, 84, 18);
    fill(cr, pal::tileBlue.darker(0.1));
    // The pedestal runs down to the floor line and starts at 276, which is 10 above the bowl's
    // lowest point at 286, so no gap shows. Bowl, pedestal and mirror are all centred on x 357 to
    // match the tap; shift them together.
    poly(cr, {{320, 276}, {394, 276}, {380, kFloorLine}, {334, kFloorLine}});
    fillShaded(cr, pal::white, 4);
    // mirror
    rrect(cr, 300, 40, 114, 90, 40);
    fillV(cr, 40, 130, hex(0xe8fbff), hex(0xb8e6f5), 5);
    line(cr, 322, 60, 346, 84, pal::white, 6);
    // bathtub
    rrect(cr, 560, 250, 320, 160, 60);
    fillShaded(cr, pal::white, 5);
    ellipse(cr, 720, 262, 150, 22);
    fill(cr, pal::water.withAlpha(0.7));
    for (int i = 0; i < 6; ++i) {
        circle(cr, 610 + i * 45, 246 - (i % 2) * 14, 14);
        fillInk(cr, pal::white, 2, pal::tileBlue.darker(0.3));
    }
    for (double x : {600.0, 840.0}) {
        rrect(cr, x, 400, 20, 30, 6);
        fillInk(cr, pal::yellow, 3);
    }
    // towel
    rrect(cr, 110, 120, 90, 130, 12);
    fillShaded(cr, pal::pink, 4);
    line(cr, 110, 220, 200, 220, pal::white, 6);
}

// Both cabinet pictures come from here and differ only in what is laid over the finished cabinet,
// so with equal canvases one can replace the other without the furniture moving.
void sideboard(Canvas& cv, bool cloth) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // A low cabinet with sharp corners; the TV stands on its top at the picture's top edge.
    cairo_new_path(cr);
    cairo_rectangle(cr, 10, 8, w - 20, 22);
    fillInk(cr, pal::woodDark, 4);
    cairo_new_path(cr);
    cairo_rectangle(cr, 20, 30, w - 40, h - 70);
    fillV(cr, 30, h - 40, pal::wood, pal::woodDark.lighter(0.2), 4);
    for (int i = 0; i < 2; ++i) {
        // x is the left end of each half. With w 268 a half is 100 wide and starts at 34 or 134,
        // so the panels span 40 to 128 and 140 to 228. The knob's offset depends on i to keep both
        // knobs beside the middle gap.
        double x = 34 + i * (w - 68) / 2;
        rrect(cr, x + 6, 46, (w - 68) / 2 - 12, h - 106, 8);
        fillInk(cr, pal::woodLight, 3);
        circle(cr, x + (i == 0 ? (w - 68) / 2 - 24 : 18), h / 2 - 10, 6);
        fillShaded(cr, pal::yellow, 2);
    }
    for (double x : {26.0, w - 46}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, h - 42, 20, 34);
        fillInk(cr, pal::woodDark, 3);
    }
    if (cloth) {
        // Cloth over the top, and soft guards on the sharp corners.
        std::vector<Pt> pts{{4, 4}, {w - 4, 4}, {w - 4, 70}};
        // The hem runs from right to left in ten steps, with y 70 at even points and 82 at odd
        // ones, which makes five teeth. It ends at (4, 70), from where the last point closes the
        // left side.
        for (int i = 0; i <= 10; ++i) pts.push_back({w - 4 - i * (w - 8) / 10, (i % 2) ? 82.0 : 70.0});
        pts.push_back({4, 4});
        poly(cr, pts);
        fillShaded(cr, hex(0xff9fc8), 4);
        for (int i = 0; i < 6; ++i) {
            circle(cr, 30 + i * (w - 60) / 5, 36, 8);
            fill(cr, pal::white.withAlpha(0.8));
        }
        // The guards follow the cloth because they sit on top of it. They begin at x 4 and end at
        // w - 4, beyond the cabinet top's 10 to w - 10, and so wrap its corners.
        for (double x : {4.0, w - 30}) {
            rrect(cr, x, 2, 26, 34, 10);
            fillShaded(cr, pal::sky, 3);
        }
    }
}

void clock(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1, 1 / kBtnScaleY);
    // Under the scale above, the canvas is h * kBtnScaleY units tall, so that is what the width is
    // compared with. If the factor is 1.26, a 126 by 100 canvas gives r = 59, drawn about 47 tall
    // on either side of the middle, and the later stretch makes it round.
    const double r = std::min(w, h * kBtnScaleY) / 2 - 4;
    circle(cr, 0, 0, r);
    fillShaded(cr, pal::orange, 4);
    circle(cr, 0, 0, r * 0.78);
    fillInk(cr, pal::white, 3);
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        // Angle 0 points right and y grows downwards, so the marks go clockwise from three
        // o'clock. Multiples of 3 are the quarter hours and get the larger dot.
        circle(cr, std::cos(a) * r * 0.62, std::sin(a) * r * 0.62, i % 3 ? 2 : 3.5);
        fill(cr, pal::ink);
    }
    line(cr, 0, 0, 0, -r * 0.5, pal::ink, 4);
    line(cr, 0, 0, r * 0.35, r * 0.1, pal::ink, 4);
    cairo_restore(cr);
}

// Drawn 1/1.26 as tall, for the sprites stretched upwards by BTN_SCALE_Y.
template <typename F>
void squashed(Canvas& cv, F&& f) {
    // f is given a height of h * kBtnScaleY and can draw in the proportions seen after the
    // stretch. With h 100 and a factor of 1.26 it works in 126 units, which the scale brings back
    // to 100, so the picture still fills the canvas.
    cairo_save(cv.cr());
    cairo_scale(cv.cr(), 1, 1 / kBtnScaleY);
    f(cv.cr(), cv.width(), cv.height() * kBtnScaleY);
    cairo_restore(cv.cr());
}

// Takes the context and a size instead of a Canvas, as squashed() needs: h is the height before
// squashing, not the canvas height. The other drawings passed to squashed() have the same form.
void lamp(cairo_t* cr, double w, double h) {
    poly(cr, {{w * 0.2, h * 0.38}, {w * 0.8, h * 0.38}, {w * 0.66, h * 0.04}, {w * 0.34, h * 0.04}});
    fillShaded(cr, pal::yellow, 4);
    line(cr, w / 2, h * 0.38, w / 2, h * 0.92, pal::woodDark, 6);
    ellipse(cr, w / 2, h * 0.93, w * 0.3, h * 0.05);
    fillInk(cr, pal::woodDark, 3);
}

void pandaFrame(cairo_t* cr, double w, double h) {
    rrect(cr, 4, 4, w - 8, h - 8, 8);
    fillShaded(cr, pal::wood, 4);
    cairo_new_path(cr);
    cairo_rectangle(cr, 16, 16, w - 32, h - 32);
    fillV(cr, 16, h - 16, pal::sky, pal::grass, 3);
    pandaHead(cr, w / 2, h / 2 + 4, std::min(w, h) * 0.26, true);
}

// Drawing order makes the overlaps: the head comes after the ears and the body and covers parts of
// both. At 100 by 100 the body starts at y 46 and the head reaches down to 58. Circle radii follow
// w alone, so a change of shape alters how far they overlap.
void teddy(cairo_t* cr, double w, double h) {
    const Col fur = hex(0xc9894f);
    circle(cr, w * 0.3, h * 0.14, w * 0.12);
    fillInk(cr, fur, 3);
    circle(cr, w * 0.7, h * 0.14, w * 0.12);
    fillInk(cr, fur, 3);
    ellipse(cr, w / 2, h * 0.72, w * 0.34, h * 0.26);
    fillShaded(cr, fur, 3);
    circle(cr, w / 2, h * 0.32, w * 0.26);
    fillShaded(cr, fur, 3);
    ellipse(cr, w / 2, h * 0.38, w * 0.11, h * 0.07);
    fill(cr, pal::cream);
    circle(cr, w * 0.41, h * 0.28, 3);
    fill(cr, pal::ink);
    circle(cr, w * 0.59, h * 0.28, 3);
    fill(cr, pal::ink);
    circle(cr, w / 2, h * 0.36, 3);
    fill(cr, pal::ink);
    heart(cr, w / 2, h * 0.7, w * 0.22, h * 0.16);
    fill(cr, pal::red);
}

void tv(cairo_t* cr, double w, double h) {
    line(cr, w * 0.35, h * 0.12, w * 0.2, 2, pal::metalDark, 3);
    line(cr, w * 0.6, h * 0.12, w * 0.8, 2, pal::metalDark, 3);
    rrect(cr, 4, h * 0.12, w - 8, h * 0.78, 12);
    fillShaded(cr, pal::purple, 4);
    // The screen stops at w - 36 while the set goes on to w - 4; the knobs at w - 22 need that
    // strip.
    rrect(cr, 16, h * 0.2, w - 52, h * 0.6, 8);
    fillV(cr, h * 0.2, h * 0.8, pal::skyTop, pal::sky, 3);
    circle(cr, w * 0.4, h * 0.5, h * 0.14);
    fill(cr, pal::yellow);
    circle(cr, w - 22, h * 0.38, 5);
    fill(cr, pal::yellow);
    circle(cr, w - 22, h * 0.6, 5);
    fill(cr, pal::red);
}

void mouseHouse(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.12, h);
    cairo_line_to(cr, w * 0.12, h * 0.5);
    // The arc from kPi to 2 * kPi passes over the top because y grows downwards. Its radius of
    // 0.38 w around the middle starts it at 0.12 w and ends it at 0.88 w, exactly where the two
    // side lines are, so the outline has no kinks.
    cairo_arc(cr, w / 2, h * 0.5, w * 0.38, kPi, 2 * kPi);
    cairo_line_to(cr, w * 0.88, h);
    cairo_close_path(cr);
    fill(cr, hex(0x4a3a36));
    // The arc is built again on its own so that the stroke follows only the curved top and not the
    // sides or the floor.
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.5, w * 0.38, kPi, 2 * kPi);
    stroke(cr, pal::woodDark, 5);
    circle(cr, w * 0.42, h * 0.62, 4);
    fill(cr, pal::white);
    circle(cr, w * 0.58, h * 0.62, 4);
    fill(cr, pal::white);
}

// fromBottom is the height of the shadow's centre, not of its edge. The half-height is 0.22 of rx
// but at least 6: 70 gives 15.4 and 34 about 7.5, while an rx below about 27 gets the minimum.
void bottomShadow(Canvas& cv, double fromBottom, double rx) {
    softShadow(cv.cr(), cv.width() / 2.0, cv.height() - fromBottom, rx, std::max(6.0, rx * 0.22), 0.3);
}

void roundTable(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Top at 64 down, the cake sits on its front half, the glass at its back edge.
    for (double x : {w * 0.3, w * 0.7}) {
        poly(cr, {{x - 8, 80}, {x + 8, 80}, {x + 12, h - 4}, {x - 12, h - 4}});
        fillInk(cr, pal::woodDark, 3);
    }
    // Two ellipses of the same size, 12 apart, give the table its thickness: the dark one shows
    // below the light one as the edge. Both follow the legs, whose upper ends at y 80 they hide.
    ellipse(cr, w / 2, 78, w / 2 - 6, 52);
    fillInk(cr, pal::woodDark, 4);
    ellipse(cr, w / 2, 66, w / 2 - 6, 52);
    fillShaded(cr, pal::woodLight, 4);
    ellipse(cr, w / 2, 66, w / 2 - 30, 38);
    stroke(cr, pal::white.withAlpha(0.35), 4);
}

void cake(cairo_t* cr, double w, double h) {
    ellipse(cr, w / 2, h * 0.86, w * 0.48, h * 0.12);
    fillInk(cr, pal::white, 3);
    rrect(cr, w * 0.14, h * 0.36, w * 0.72, h * 0.48, 10);
    fillShaded(cr, pal::pink, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.14, h * 0.45);
    // The icing zigzags from 0.14 w to 0.86 w, the full width of the cake, since six steps of 0.12
    // make 0.72. Odd points hang down to 0.56 h.
    for (int i = 0; i <= 6; ++i) cairo_line_to(cr, w * (0.14 + i * 0.12), h * (i % 2 ? 0.56 : 0.45));
    stroke(cr, pal::white, 5);
    line(cr, w / 2, h * 0.34, w / 2, h * 0.14, pal::sky, 5);
    ellipse(cr, w / 2, h * 0.08, 5, 8);
    fill(cr, pal::orange);
    circle(cr, w * 0.3, h * 0.33, 6);
    fillInk(cr, pal::red, 2);
    circle(cr, w * 0.7, h * 0.33, 6);
    fillInk(cr, pal::red, 2);
}

// The hot glass in five layers stacked at one place.
enum class GlassPart { Shadow, Back, Drink, DrinkTop, Front };

// The layers share one set of edges, so their canvases must be equal in size to line up. The sides
// lean in by 6 towards the bottom, and any new shape inside the glass has to follow that slope.
void glass(Canvas& cv, GlassPart part) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    const double top = 10, bottom = h - 8, lx = 8, rx = w - 8;
    switch (part) {
        case GlassPart::Shadow: softShadow(cr, w / 2, bottom, w / 2 - 2, 7, 0.35); break;
        case GlassPart::Back:
            poly(cr, {{lx, top}, {rx, top}, {rx - 6, bottom}, {lx + 6, bottom}});
            fill(cr, hex(0xdff6ff, 0.55));
            ellipse(cr, w / 2, top, (rx - lx) / 2, 6);
            fill(cr, hex(0xbfe9ff, 0.8));
            break;
        case GlassPart::Drink:
            // The drink stays 3 inside the glass at its surface and 2 at its base. The surface is
            // at top + 18, where DrinkTop puts an ellipse of the same width; change the level in
            // both places.
            poly(cr, {{lx + 3, top + 18}, {rx - 3, top + 18}, {rx - 8, bottom - 3}, {lx + 8, bottom - 3}});
            fillV(cr, top + 18, bottom, hex(0xff8a3c), hex(0xe0502a), 0);
            break;
        case GlassPart::DrinkTop:
            ellipse(cr, w / 2, top + 18, (rx - lx) / 2 - 3, 5);
            fill(cr, hex(0xffb870));
            for (int i = 0; i < 3; ++i) {
                cairo_new_path(cr);
                cairo_move_to(cr, w * (0.3 + i * 0.2), top + 10);
                // Three wisps of steam rise from y 20 to the picture's top edge, above the drink's
                // surface at 28. The control points lie 0.08 w to either side of the wisp, which
                // bends it into an S.
                cairo_curve_to(cr, w * (0.22 + i * 0.2), top + 2, w * (0.38 + i * 0.2), top - 2, w * (0.3 + i * 0.2), 0);
                stroke(cr, pal::white.withAlpha(0.8), 3);
            }
            break;
        case GlassPart::Front:
            poly(cr, {{lx, top}, {rx, top}, {rx - 6, bottom}, {lx + 6, bottom}});
            // Nearly clear, so that the drink in the layers below still shows through; the same
            // outline is then built again for the ink.
            fill(cr, hex(0xffffff, 0.18));
            poly(cr, {{lx, top}, {rx, top}, {rx - 6, bottom}, {lx + 6, bottom}});
            stroke(cr, pal::ink, 3);
            line(cr, lx + 10, top + 10, lx + 14, bottom - 14, pal::white.withAlpha(0.8), 4);
            ellipse(cr, w / 2, top, (rx - lx) / 2, 6);
            stroke(cr, pal::ink, 3);
            break;
    }
}

void bottle(cairo_t* cr, double w, double h) {
    rrect(cr, w * 0.34, 2, w * 0.32, h * 0.16, 6);
    fillShaded(cr, pal::pink, 3);
    rrect(cr, w * 0.24, h * 0.16, w * 0.52, h * 0.08, 4);
    fillInk(cr, pal::yellow, 3);
    rrect(cr, w * 0.16, h * 0.24, w * 0.68, h * 0.72, w * 0.2);
    fillShaded(cr, pal::white, 3);
    rrect(cr, w * 0.2, h * 0.5, w * 0.6, h * 0.44, w * 0.16);
    fill(cr, pal::cream.darker(0.02));
    for (int i = 0; i < 3; ++i) line(cr, w * 0.6, h * (0.42 + i * 0.14), w * 0.78, h * (0.42 + i * 0.14), pal::blue, 3);
}

void ball(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    circle(cr, w / 2, h / 2, w / 2 - 4);
    fillShaded(cr, pal::white, 3);
    cairo_save(cr);
    circle(cr, w / 2, h / 2, w / 2 - 4);
    // The patches reach 0.58 h from the middle, past the ball's edge, and the clip cuts them off
    // there. A clip can only shrink, so the outer save and restore are what remove it again.
    cairo_clip(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, i * 2 * kPi / 3);
        ellipse(cr, 0, -h * 0.36, w * 0.3, h * 0.22);
        fill(cr, i == 0 ? pal::red : i == 1 ? pal::blue : pal::yellow);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    // The patches have painted over the inner half of the first outline, so it is drawn once more,
    // after the clip is gone.
    circle(cr, w / 2, h / 2, w / 2 - 4);
    stroke(cr, pal::ink, 3);
    shine(cr, w / 2, h / 2, w / 2 - 6);
}

void frontDoor(Canvas& cv) {
    cairo_t* cr = cv.cr();
    door(cr, 6, 6, cv.width() - 12, cv.height() - 12, hex(0x3fa06a));
    circle(cr, cv.width() / 2.0, cv.height() * 0.2, 16);
    fillInk(cr, pal::yellow, 3);
}

// A door frame with a round transom window; the opening is left clear.
void doorFrame(Canvas& cv, double opening) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Width of each side post: an opening of 160 in a 200 wide picture leaves 20 on either side.
    // The opening must be narrower than the picture.
    const double side = (w - opening) / 2;
    cairo_new_path(cr);
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, side, 40, opening, h - 40);
    // Both rectangles are in one path and run the same way round, so the default winding rule
    // would fill them both. With even-odd, the area inside both is left unpainted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillV(cr, 0, h, pal::white, pal::cream.darker(0.05), 4);
    // The rule stays set on the context until it is changed, so it is put back for later shapes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ellipse(cr, w / 2, 22, w * 0.18, 14);
    fillV(cr, 8, 36, pal::skyTop, pal::sky, 3);
}

void bathroomDoor(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // The doorway stands open: a dark floor strip, and the door leaf folded back on the left.
    cairo_new_path(cr);
    cairo_rectangle(cr, 24, 40, w - 48, h - 44);
    fill(cr, hex(0xcff2ff, 0.55));
    // The leaf's far edge at x 70 is shorter than its hinge edge at x 24, by 20 at the top and 16
    // at the bottom, which makes it look turned away.
    poly(cr, {{24, 40}, {70, 60}, {70, h - 20}, {24, h - 4}});
    fillV(cr, 40, h, hex(0x7fb8e8), hex(0x4f8fc8), 4);
    circle(cr, 60, h * 0.55, 6);
    fillShaded(cr, pal::yellow, 2);
}

// Taking 60 off the width gives posts of 30 at any size, unlike the left door's fixed opening of
// 160.
void bathroomDoorUpper(Canvas& cv) { doorFrame(cv, cv.width() - 60); }

void bathTap(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, w * 0.1, h * 0.1, w * 0.18, h * 0.5, 8);
    fillShaded(cr, pal::metal, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.2, h * 0.3);
    cairo_curve_to(cr, w * 0.5, h * 0.05, w * 0.8, h * 0.2, w * 0.78, h * 0.6);
    stroke(cr, pal::ink, 22);
    // The same curve at 15 over 22 leaves 3.5 of ink showing along each side of the pipe.
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.2, h * 0.3);
    cairo_curve_to(cr, w * 0.5, h * 0.05, w * 0.8, h * 0.2, w * 0.78, h * 0.6);
    stroke(cr, pal::metal, 15);
    for (int i = 0; i < 3; ++i) {
        ellipse(cr, w * 0.78 + (i - 1) * 5, h * (0.72 + i * 0.08), 4, 7);
        fill(cr, pal::water);
    }
    circle(cr, w * 0.2, h * 0.12, 12);
    fillShaded(cr, pal::red, 3);
}

}  // namespace

void addHubPictures(Catalogue& c) {
    c.push_back({"RoomView_Bg.png", livingRoom});
    c.push_back({"RoomView_LeftSideBg.png", hall});
    c.push_back({"RoomView_Bathroom_Bg.png", bathroom});
    c.push_back({"RoomView_Table.png", [](Canvas& cv) { sideboard(cv, false); }});
    c.push_back({"table_with_clothes.png", [](Canvas& cv) { sideboard(cv, true); }});
    c.push_back({"RoomView_Clock.png", clock});
    c.push_back({"RoomView_Door_stair.png", [](Canvas& cv) {
                     door(cv.cr(), 6, 6, cv.width() - 12, cv.height() - 12, hex(0xe9775a));
                 }});
    c.push_back({"RoomView_Lamp.png", [](Canvas& cv) { squashed(cv, lamp); }});
    c.push_back({"RoomView_PandaFrame.png", [](Canvas& cv) { squashed(cv, pandaFrame); }});
    c.push_back({"RoomView_Teddy.png", [](Canvas& cv) { squashed(cv, teddy); }});
    c.push_back({"RoomView_TV.png", [](Canvas& cv) { squashed(cv, tv); }});
    c.push_back({"RoomView_Mouse_House.png", mouseHouse});
    c.push_back({"RoomView_LeftChair_Shadow.png", [](Canvas& cv) { bottomShadow(cv, 22, 70); }});
    c.push_back({"RoomView_RightShadow_Shadow.png", [](Canvas& cv) { bottomShadow(cv, 22, 70); }});
    c.push_back({"RoomView_LeftChair.png", [](Canvas& cv) {
                     chair(cv.cr(), 6, 6, cv.width() - 12, cv.height() - 12, pal::blue);
                 }});
    // Despite the file name this is the right-hand chair; its shadow is in
    // RoomView_RightShadow_Shadow.png.
    c.push_back({"RoomView_RightShadow.png", [](Canvas& cv) {
                     chair(cv.cr(), 6, 6, cv.width() - 12, cv.height() - 12, pal::green);
                 }});
    c.push_back({"RoomView_RoundTableShadow.png", [](Canvas& cv) { bottomShadow(cv, 26, 140); }});
    c.push_back({"RoomView_RoundTable.png", roundTable});
    c.push_back({"RoomView_RoundTableCake.png", [](Canvas& cv) { squashed(cv, cake); }});
    c.push_back({"RoomView_Glass_Shadow.png", [](Canvas& cv) { glass(cv, GlassPart::Shadow); }});
    c.push_back({"RoomView_Glass_Back.png", [](Canvas& cv) { glass(cv, GlassPart::Back); }});
    // Mind the names: Shape2 holds the body of the drink and Shape its surface with the steam.
    c.push_back({"RoomView_Glass_Shape2.png", [](Canvas& cv) { glass(cv, GlassPart::Drink); }});
    c.push_back({"RoomView_Glass_Shape.png", [](Canvas& cv) { glass(cv, GlassPart::DrinkTop); }});
    c.push_back({"RoomView_Glass_Front.png", [](Canvas& cv) { glass(cv, GlassPart::Front); }});
    // Squashed like the bottle itself, so that both keep their proportions under the same stretch.
    c.push_back({"RoomView_bottle_shadow.png", [](Canvas& cv) { squashed(cv, [](cairo_t* cr, double w, double h) {
                                                     softShadow(cr, w / 2, h - 10, w / 2 - 2, 10, 0.3);
                                                 }); }});
    c.push_back({"RoomView_bottle.png", [](Canvas& cv) { squashed(cv, bottle); }});
    c.push_back({"RoomView_ball_sadow.png", [](Canvas& cv) { bottomShadow(cv, 14, 34); }});
    c.push_back({"RoomView_ball.png", ball});
    c.push_back({"RoomView_LeftSideDoor.png", frontDoor});
    c.push_back({"RoomView_LeftSideDoor_Upr.png", [](Canvas& cv) { doorFrame(cv, 160); }});
    c.push_back({"RoomView_RightSideDoor.png", bathroomDoor});
    c.push_back({"DoorView_RightSideDoorUpper.png", bathroomDoorUpper});
    c.push_back({"RoomView_Tap.png", bathTap});
}

}  // namespace pics

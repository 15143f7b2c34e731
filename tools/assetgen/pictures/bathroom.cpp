// The bathroom activity: the sink view with the dripping tap, the floor view with puddles,
// the mop and the door mat.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures/pictures.h"

namespace pics {

namespace {

constexpr double kPi = 3.14159265358979323846;

void sinkView(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    tiles(cr, 0, 0, w, h, 64, pal::tileBlue, pal::tileWhite);
    // counter and basin under the spout (the drops land at x 750)
    rrect(cr, 60, 470, w - 120, 60, 16);
    fillShaded(cr, pal::white, 5);
    ellipse(cr, 680, 600, 300, 120);
    fillShaded(cr, pal::white, 5);
    ellipse(cr, 690, 586, 250, 86);
    fillV(cr, 500, 672, hex(0xbfe6f5), hex(0x8fcde6), 4);
    circle(cr, 720, 610, 12);
    fillInk(cr, pal::metalDark, 3);
    // soap and a toothbrush cup
    rrect(cr, 150, 420, 90, 50, 20);
    fillShaded(cr, pal::pink, 4);
    rrect(cr, 880, 380, 70, 90, 12);
    fillShaded(cr, pal::yellow, 4);
    line(cr, 900, 380, 890, 320, pal::green, 8);
    line(cr, 930, 380, 945, 330, pal::blue, 8);
    // mirror
    rrect(cr, 330, 40, 360, 230, 60);
    fillV(cr, 40, 270, hex(0xeefcff), hex(0xbfe9f7), 7);
    line(cr, 380, 80, 440, 140, pal::white, 10);
    line(cr, 380, 130, 410, 160, pal::white, 8);
}

void floorView(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    tiles(cr, 0, 0, w, 150, 50, pal::tileBlue, pal::tileWhite);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 140, w, 14);
    fillInk(cr, pal::white, 3);
    tiles(cr, 0, 154, w, h - 154, 80, hex(0xe8e2f8), hex(0xf8f6ff));
    // the foot of the bath on the right and a little rubber duck
    rrect(cr, 760, 40, 300, 150, 50);
    fillShaded(cr, pal::white, 5);
    ellipse(cr, 900, 200, 24, 16);
    fillShaded(cr, pal::yellow, 3);
    circle(cr, 912, 182, 12);
    fillShaded(cr, pal::yellow, 3);
}

void tapBody(Canvas& cv) {
    cairo_t* cr = cv.cr();
    // Base on the counter at the lower left, a column, an arch, and the spout ending at
    // (441, 295): the drops start there.
    auto pipe = [&](double width, const Col& c) {
        cairo_new_path(cr);
        cairo_move_to(cr, 140, 330);
        cairo_line_to(cr, 140, 150);
        cairo_curve_to(cr, 140, 60, 250, 60, 300, 60);
        cairo_curve_to(cr, 400, 60, 441, 100, 441, 180);
        cairo_line_to(cr, 441, 282);
        stroke(cr, c, width);
    };
    pipe(64, pal::ink);
    pipe(54, pal::metal);
    pipe(16, pal::white.withAlpha(0.55));
    rrect(cr, 421, 270, 40, 26, 6);
    fillShaded(cr, pal::metalDark, 4);
    // stem up to the handle
    rrect(cr, 290, 0, 34, 76, 8);
    fillShaded(cr, pal::metal, 4);
    rrect(cr, 80, 300, 120, 36, 12);
    fillShaded(cr, pal::metalDark, 4);
}

void tapHandle(Canvas& cv, int step) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1, 0.8);
    cairo_rotate(cr, step * kPi / 8);
    const Col c = pal::red.mix(pal::blue, step / 4.0);
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, i * kPi / 2);
        rrect(cr, -13, -72, 26, 72, 13);
        fillShaded(cr, c, 4);
        circle(cr, 0, -66, 16);
        fillShaded(cr, c, 4);
        cairo_restore(cr);
    }
    circle(cr, 0, 0, 26);
    fillShaded(cr, pal::white, 4);
    cairo_restore(cr);
    if (step == 4) {
        poly(cr, {{w / 2 - 12, h / 2}, {w / 2 - 2, h / 2 + 10}, {w / 2 + 14, h / 2 - 10}}, false);
        stroke(cr, pal::green, 6);
    } else {
        circle(cr, w / 2, h / 2, 8);
        fill(cr, c);
    }
}

void tipPoint(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Points left, at the handle; the sprite hangs from its right edge.
    poly(cr, {{4, h / 2}, {w * 0.45, 6}, {w * 0.45, h * 0.3}, {w - 6, h * 0.3}, {w - 6, h * 0.7},
              {w * 0.45, h * 0.7}, {w * 0.45, h - 6}});
    fillShaded(cr, pal::yellow, 4);
}

void drop(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, 2);
    cairo_curve_to(cr, w / 2 + 3, h * 0.35, w - 2, h * 0.5, w - 2, h * 0.68);
    cairo_arc(cr, w / 2, h * 0.68, w / 2 - 2, 0, kPi);
    cairo_curve_to(cr, 2, h * 0.5, w / 2 - 3, h * 0.35, w / 2, 2);
    cairo_close_path(cr);
    // Darker than the basin's water and inked, so each drop reads against the sink.
    fillShaded(cr, pal::blue, 2, hex(0x1d4f8a));
    ellipse(cr, w * 0.38, h * 0.62, w * 0.12, h * 0.12);
    fill(cr, pal::white.withAlpha(0.8));
}

// A floor puddle, deeper blue than the tiles and inked, so the strip the mop wipes away shows
// the floor plainly through it.
void floorPuddle(Canvas& cv, int seed) {
    cairo_t* cr = cv.cr();
    const double cx = cv.width() / 2.0, cy = cv.height() / 2.0, rx = cv.width() / 2.0 - 6, ry = cv.height() / 2.0 - 6;
    wobblyEllipse(cr, cx, cy, rx, ry, 0.12, 7, seed);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - rx * 0.3, cy - ry * 0.3, 0, cx, cy, std::max(rx, ry));
    cairo_pattern_add_color_stop_rgba(g, 0, 0.45, 0.78, 1.0, 0.92);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.16, 0.5, 0.9, 0.92);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    stroke(cr, hex(0x1d5fa8), 4);
    ellipse(cr, cx - rx * 0.35, cy - ry * 0.3, rx * 0.25, ry * 0.14);
    fill(cr, pal::white.withAlpha(0.75));
    ellipse(cr, cx + rx * 0.3, cy + ry * 0.25, rx * 0.12, ry * 0.08);
    fill(cr, pal::white.withAlpha(0.55));
}

void mop(Canvas& cv) {
    cairo_t* cr = cv.cr();
    // The sprite turns 30 degrees to the left on screen; its head then sits 70 left and 210
    // below the finger, where the eraser wipes. Unturned, that is (-166, +147) from the centre.
    const Pt centre{cv.width() / 2.0, cv.height() / 2.0};
    const Pt head{centre.x - 166, centre.y + 147};
    const Pt top{centre.x + 190, centre.y - 168};
    line(cr, head.x, head.y, top.x, top.y, pal::ink, 22);
    line(cr, head.x, head.y, top.x, top.y, pal::wood, 14);
    rrect(cr, centre.x - 16, centre.y - 16, 32, 32, 10);  // grip where the finger holds it
    fillShaded(cr, pal::red, 3);
    rrect(cr, head.x - 34, head.y - 34, 68, 24, 8);
    fillShaded(cr, pal::blue, 3);
    for (int i = 0; i < 9; ++i) {
        double x = head.x - 56 + i * 14;
        rrect(cr, x - 6, head.y - 14, 12, 46, 6);
        fillInk(cr, pal::white.mix(pal::sky, 0.3), 2.5);
    }
}

void mat(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 6, 6, w - 12, h - 12, 24);
    fillShaded(cr, pal::green, 5);
    rrect(cr, 22, 22, w - 44, h - 44, 16);
    stroke(cr, pal::white, 5);
    for (int i = 0; i < 3; ++i) {
        double x = w * (0.3 + i * 0.2), y = h / 2 + (i % 2 ? -8 : 8);
        ellipse(cr, x, y + 6, 14, 11);
        fill(cr, pal::white);
        for (int t = -1; t <= 1; ++t) {
            circle(cr, x + t * 10, y - 10 - (t == 0 ? 4 : 0), 5);
            fill(cr, pal::white);
        }
    }
}

void matSign(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // A green-tinted place with a dark dashed border: the mat's spot must stand out on the
    // pale tiles.
    rrect(cr, 6, 6, w - 12, h - 12, 26);
    fill(cr, pal::green.withAlpha(0.25));
    const double dash[] = {18, 12};
    cairo_set_dash(cr, dash, 2, 0);
    rrect(cr, 6, 6, w - 12, h - 12, 26);
    stroke(cr, hex(0x2e7d46), 6);
    cairo_set_dash(cr, nullptr, 0, 0);
    // a paw in the middle, like the mat's
    const double x = w / 2, y = h / 2 + 8;
    ellipse(cr, x, y + 6, 16, 12);
    fill(cr, hex(0x2e7d46, 0.45));
    for (int t = -1; t <= 1; ++t) {
        circle(cr, x + t * 12, y - 12 - (t == 0 ? 5 : 0), 6);
        fill(cr, hex(0x2e7d46, 0.45));
    }
}

void eraser(Canvas& cv) {
    // Only its alpha matters: drawn with (zero, one minus source alpha) it clears the water.
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 1, h / 2 - 1);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void marker(Canvas& cv) {
    // Never seen (it lies under the floor): a small cross for anyone who looks.
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    line(cr, 4, 4, w - 4, h - 4, pal::red, 4);
    line(cr, w - 4, 4, 4, h - 4, pal::red, 4);
}

}  // namespace

void addBathroomPictures(Catalogue& c) {
    c.push_back({"BathroomView_IPAD_BG_1.png", sinkView});
    c.push_back({"BV_IPAD_BG_2.png", floorView});
    c.push_back({"BV_Tap.png", tapBody});
    for (int i = 1; i <= 5; ++i) {
        c.push_back({"BV_Tap_" + std::to_string(i) + ".png", [i](Canvas& cv) { tapHandle(cv, i - 1); }});
    }
    c.push_back({"tip_point.png", tipPoint});
    c.push_back({"BV_Tap_Drop.png", drop});
    for (int i = 1; i <= 3; ++i) {
        c.push_back({"BV_Water_" + std::to_string(i) + ".png", [i](Canvas& cv) { floorPuddle(cv, 10 + i); }});
    }
    c.push_back({"BV_Mop.png", mop});
    c.push_back({"BV_Door_Mate.png", mat});
    c.push_back({"BV_Door_Mate_Sign.png", matSign});
    c.push_back({"close.png", marker});
    c.push_back({"Erase_Water.png", eraser});
}

}  // namespace pics

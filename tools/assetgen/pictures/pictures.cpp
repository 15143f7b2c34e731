/*
 * Turns picture names into PNG bytes and holds the drawing pieces that several screens share. The
 * catalogue is filled once from the per-screen add functions; a lookup finds the entry, and its
 * painter draws on a fresh canvas that is then encoded. The generator at the end takes the
 * manifest's image entries along that path and writes the results. The shared pieces paint from
 * back to front, so the order of their calls decides what covers what. The two badge functions
 * work as a pair: the first saves the cairo state, the icon is drawn, and the second restores it.
 */
#include "tools/assetgen/pictures/pictures.h"

#include <cmath>

#include "tools/assetgen/generator.h"

namespace pics {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

const Catalogue& catalogue() {
    // Built on the first call and unchanged afterwards, so the pointers that findPicture hands out
    // stay valid until the program ends.
    static const Catalogue all = [] {
        Catalogue c;
        addInterfacePictures(c);
        addHubPictures(c);
        addBathroomPictures(c);
        addDrinkPictures(c);
        addFoodPictures(c);
        addDoorPictures(c);
        addStairsPictures(c);
        addTablePictures(c);
        addParticlePictures(c);
        return c;
    }();
    return all;
}

// Linear search for an exact match. If two entries share a name, the one added first wins, so the
// order of the add calls above matters. The catalogue keeps ownership of the result.
const Picture* findPicture(const std::string& name) {
    for (const Picture& p : catalogue()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::vector<unsigned char> renderPicture(const std::string& name, int width, int height) {
    const Picture* p = findPicture(name);
    // A size of zero or less also gives an empty result, and is caught before a canvas is created
    // with it.
    if (!p || width <= 0 || height <= 0) return {};
    Canvas cv(width, height);
    p->paint(cv);
    return cv.png();
}

// ---------------------------------------------------------------- badges and icons

double beginBadge(Canvas& cv, const Col& colour, double yScale) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Works in the unscaled space, where the canvas is h * yScale high. With w 120, h 100 and
    // yScale 1.26 this is min(60, 63) - 4 = 56, which the scaling below turns into 56 / 1.26 =
    // 44.4 vertically, inside the half height of 50.
    const double r = std::min(w / 2, h * yScale / 2) - 4;
    // Stays open on return: the icon relies on this translation and scale, and endBadge must be
    // called to drop them.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1, 1 / yScale);
    // The shadow sits slightly lower than the disc and goes first, so only its lower edge shows.
    circle(cr, 0, r * 0.06, r);
    fill(cr, pal::ink.withAlpha(0.35));
    circle(cr, 0, 0, r - 2);
    fillShaded(cr, colour, 4);
    circle(cr, 0, 0, r * 0.8);
    stroke(cr, pal::white.withAlpha(0.45), r * 0.06);
    shine(cr, 0, 0, r * 0.9, 0.5);
    // The space left for the icon inside the pale ring at 0.8 r. stepButton divides by the same
    // 0.62 to get the badge radius back, so the two must change together.
    return r * 0.62;
}

void endBadge(Canvas& cv) { cairo_restore(cv.cr()); }

void iconGear(cairo_t* cr, double r) {
    std::vector<Pt> pts;
    for (int i = 0; i < 32; ++i) {
        double a = i * 2 * kPi / 32;
        // The integer division groups the points in pairs: 0 and 1 lie on the outer radius, 2 and
        // 3 on the inner, 4 and 5 on the outer again. The 32 points so make 8 flat-topped teeth.
        double rr = (i / 2) % 2 == 0 ? r : r * 0.74;
        pts.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    poly(cr, pts);
    fillInk(cr, pal::white, 3);
    circle(cr, 0, 0, r * 0.32);
    fillInk(cr, pal::metalDark, 3);
}

void iconHouse(cairo_t* cr, double r) {
    poly(cr, {{-r, -r * 0.05}, {0, -r}, {r, -r * 0.05}});
    fillInk(cr, pal::red, 3);
    // The walls start at -0.12 r, above the roof's base at -0.05 r, and cover that edge. They end
    // at 0.93 r, where the door below ends too.
    rrect(cr, -r * 0.72, -r * 0.12, r * 1.44, r * 1.05, r * 0.1);
    fillInk(cr, pal::white, 3);
    rrect(cr, -r * 0.2, r * 0.3, r * 0.4, r * 0.63, r * 0.08);
    fillInk(cr, pal::wood, 2.5);
}

void iconNote(cairo_t* cr, double r) {
    ellipse(cr, -r * 0.45, r * 0.55, r * 0.3, r * 0.24);
    fillInk(cr, pal::white, 3);
    ellipse(cr, r * 0.5, r * 0.38, r * 0.3, r * 0.24);
    fillInk(cr, pal::white, 3);
    // The same path is stroked twice, ink at 0.2 r and then white at 0.1 r, which leaves an ink
    // rim of 0.05 r on each side.
    poly(cr, {{-r * 0.2, r * 0.55}, {-r * 0.2, -r * 0.75}, {r * 0.75, -r * 0.95}, {r * 0.75, r * 0.38}}, false);
    stroke(cr, pal::ink, r * 0.2);
    poly(cr, {{-r * 0.2, r * 0.55}, {-r * 0.2, -r * 0.75}, {r * 0.75, -r * 0.95}, {r * 0.75, r * 0.38}}, false);
    stroke(cr, pal::white, r * 0.1);
}

void iconSpeaker(cairo_t* cr, double r) {
    poly(cr, {{-r * 0.9, -r * 0.3}, {-r * 0.45, -r * 0.3}, {r * 0.1, -r * 0.8}, {r * 0.1, r * 0.8},
              {-r * 0.45, r * 0.3}, {-r * 0.9, r * 0.3}});
    fillInk(cr, pal::white, 3);
    for (int i = 1; i <= 2; ++i) {
        // Without a new path cairo would join the arc to any current point with a straight line.
        // The two waves get radii 0.65 r and 0.95 r around the speaker's mouth.
        cairo_new_path(cr);
        cairo_arc(cr, r * 0.1, 0, r * (0.35 + 0.3 * i), -0.8, 0.8);
        stroke(cr, pal::white, r * 0.12);
    }
}

void iconShare(cairo_t* cr, double r) {
    Pt a{-r * 0.55, 0}, b{r * 0.55, -r * 0.6}, c{r * 0.55, r * 0.6};
    // The links go first so that the dots cover their ends.
    line(cr, a.x, a.y, b.x, b.y, pal::white, r * 0.14);
    line(cr, a.x, a.y, c.x, c.y, pal::white, r * 0.14);
    for (Pt p : {a, b, c}) {
        circle(cr, p.x, p.y, r * 0.28);
        fillInk(cr, pal::white, 3);
    }
}

void iconGlobe(cairo_t* cr, double r) {
    circle(cr, 0, 0, r);
    fillInk(cr, pal::sky, 3);
    wobblyEllipse(cr, -r * 0.3, -r * 0.2, r * 0.35, r * 0.4, 0.25, 5, 3);
    fill(cr, pal::grass);
    wobblyEllipse(cr, r * 0.4, r * 0.35, r * 0.3, r * 0.28, 0.3, 5, 8);
    fill(cr, pal::grass);
    ellipse(cr, 0, 0, r * 0.45, r);
    stroke(cr, pal::ink.withAlpha(0.5), 2);
    line(cr, -r, 0, r, 0, pal::ink.withAlpha(0.5), 2);
    // The outline is drawn again because the land and the grid lines were painted over the first
    // one.
    circle(cr, 0, 0, r);
    stroke(cr, pal::ink, 3);
}

void iconBack(cairo_t* cr, double r) {
    poly(cr, {{-r, 0}, {-r * 0.1, -r * 0.8}, {-r * 0.1, -r * 0.35}, {r * 0.9, -r * 0.35}, {r * 0.9, r * 0.35},
              {-r * 0.1, r * 0.35}, {-r * 0.1, r * 0.8}});
    fillInk(cr, pal::white, 3);
}

void iconCross(cairo_t* cr, double r) {
    // Both strokes follow one diagonal, so this gives a single slash with an ink rim of 0.06 r on
    // each side.
    line(cr, -r * 0.85, -r * 0.85, r * 0.85, r * 0.85, pal::ink, r * 0.32);
    line(cr, -r * 0.85, -r * 0.85, r * 0.85, r * 0.85, pal::red, r * 0.2);
}

// ---------------------------------------------------------------- rooms

void woodFloor(cairo_t* cr, double x, double y, double w, double h, const Col& base) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    fillV(cr, y, y + h, base.darker(0.08), base.lighter(0.1), 0);
    const int rows = std::max(3, static_cast<int>(h / 46));
    for (int i = 1; i <= rows; ++i) {
        // Planks get taller towards the viewer.
        double t = static_cast<double>(i) / rows;
        // The weights 0.6 and 0.4 add up to 1, so the last line falls on the lower edge. With h
        // 460 there are 10 rows: the first is about 21 high and the last about 71.
        double yy = y + h * t * t * 0.6 + h * t * 0.4;
        line(cr, x, yy, x + w, yy, base.darker(0.22).withAlpha(0.6), 2);
        // Plank length cycles through 240, 300 and 180, and the start shifts by 97 per row, so the
        // joints of neighbouring rows do not line up.
        double step = 180 + 60 * (i % 3);
        for (double xx = x + std::fmod(i * 97.0, step); xx < x + w; xx += step) {
            // The formula of yy for the row before; change both together, or the joints will no
            // longer meet the plank lines.
            double yPrev = y + h * ((i - 1.0) / rows) * ((i - 1.0) / rows) * 0.6 + h * ((i - 1.0) / rows) * 0.4;
            line(cr, xx, yPrev, xx, yy, base.darker(0.22).withAlpha(0.45), 2);
        }
    }
}

void patternWall(cairo_t* cr, double x, double y, double w, double h, const Col& base, const Col& dots) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    fillV(cr, y, y + h, base.lighter(0.15), base, 0);
    int row = 0;
    for (double yy = y + 30; yy < y + h - 10; yy += 56, ++row) {
        // Odd rows move by half the spacing of 56, which staggers the dots.
        for (double xx = x + 28 + (row % 2) * 28; xx < x + w; xx += 56) {
            circle(cr, xx, yy, 5);
            fill(cr, dots);
        }
    }
}

// A chequerboard with `b` in the top left corner. `size` must be above zero, or the loops never
// advance.
void tiles(cairo_t* cr, double x, double y, double w, double h, double size, const Col& a, const Col& b) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The last row and column may overhang: with w 100 and size 30 the fourth tile runs from 90 to
    // 120 and is cut at 100. The restore at the end lifts the clip again.
    cairo_clip(cr);
    int iy = 0;
    for (double yy = y; yy < y + h; yy += size, ++iy) {
        int ix = 0;
        for (double xx = x; xx < x + w; xx += size, ++ix) {
            cairo_new_path(cr);
            cairo_rectangle(cr, xx, yy, size, size);
            fill(cr, (ix + iy) % 2 ? a : b);
        }
    }
    // The joints need a pass of their own after the tiles, as each new tile would cover half of
    // the line beside it.
    for (double yy = y; yy <= y + h; yy += size) line(cr, x, yy, x + w, yy, a.darker(0.15), 2);
    for (double xx = x; xx <= x + w; xx += size) line(cr, xx, y, xx, y + h, a.darker(0.15), 2);
    cairo_restore(cr);
}

// The rectangle is the glass alone. The frame adds 10 on each side and the sill reaches 16 to the
// sides and 20 below, plus outlines, so callers must leave that room.
void window(cairo_t* cr, double x, double y, double w, double h) {
    rrect(cr, x - 10, y - 10, w + 20, h + 20, 10);
    fillInk(cr, pal::white, 4);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    fillV(cr, y, y + h, pal::skyTop, pal::sky, 3);
    wobblyEllipse(cr, x + w * 0.3, y + h * 0.3, w * 0.18, h * 0.09, 0.2, 6, 2);
    fill(cr, pal::white.withAlpha(0.9));
    wobblyEllipse(cr, x + w * 0.1, y + h * 1.0, w * 0.5, h * 0.25, 0.1, 6, 5);
    fill(cr, pal::grass);
    line(cr, x + w / 2, y, x + w / 2, y + h, pal::white, 8);
    line(cr, x, y + h / 2, x + w, y + h / 2, pal::white, 8);
    rrect(cr, x - 16, y + h + 6, w + 32, 14, 6);
    fillInk(cr, pal::white, 3);
}

void door(cairo_t* cr, double x, double y, double w, double h, const Col& colour) {
    rrect(cr, x, y, w, h, std::min(w, h) * 0.08);
    fillV(cr, y, y + h, colour.lighter(0.12), colour.darker(0.1), 4);
    // Taken from the width but used as the top inset as well. A door of 100 by 200 gets an inset
    // of 14, an upper panel from 14 to 90, a lower one from 100 to 184, and a knob of radius 6
    // centred at (82, 104).
    const double m = w * 0.14;
    rrect(cr, x + m, y + m, w - 2 * m, h * 0.38, 8);
    fillInk(cr, colour.lighter(0.18), 3, colour.darker(0.35));
    rrect(cr, x + m, y + h * 0.5, w - 2 * m, h * 0.42, 8);
    fillInk(cr, colour.lighter(0.18), 3, colour.darker(0.35));
    circle(cr, x + w * 0.82, y + h * 0.52, std::max(5.0, w * 0.06));
    fillShaded(cr, pal::yellow, 3);
}

void puddle(cairo_t* cr, double cx, double cy, double rx, double ry, int seed) {
    wobblyEllipse(cr, cx, cy, rx, ry, 0.12, 7, seed);
    // The inner circle is a point up and to the left of the centre, which puts the lightest water
    // there.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - rx * 0.3, cy - ry * 0.3, 0, cx, cy, std::max(rx, ry));
    cairo_pattern_add_color_stop_rgba(g, 0, 0.75, 0.93, 1.0, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.7, 0.95, 0.85);
    cairo_set_source(cr, g);
    // Keeps the path so that the stroke below can outline the same shape.
    cairo_fill_preserve(cr);
    // Drops only our own reference; the context holds another for as long as the pattern is its
    // source.
    cairo_pattern_destroy(g);
    stroke(cr, hex(0x2f8fd0, 0.9), 4);
    ellipse(cr, cx - rx * 0.35, cy - ry * 0.3, rx * 0.25, ry * 0.14);
    fill(cr, pal::white.withAlpha(0.7));
    ellipse(cr, cx + rx * 0.3, cy + ry * 0.25, rx * 0.12, ry * 0.08);
    fill(cr, pal::white.withAlpha(0.5));
}

void chair(cairo_t* cr, double x, double y, double w, double h, const Col& c) {
    // back rest
    rrect(cr, x + w * 0.12, y, w * 0.76, h * 0.5, w * 0.12);
    fillShaded(cr, c, 4);
    rrect(cr, x + w * 0.24, y + h * 0.08, w * 0.52, h * 0.3, w * 0.08);
    fill(cr, c.lighter(0.25));
    // legs
    for (double lx : {x + w * 0.12, x + w * 0.78}) {
        rrect(cr, lx, y + h * 0.6, w * 0.1, h * 0.4, 4);
        fillInk(cr, c.darker(0.25), 3);
    }
    // seat
    rrect(cr, x, y + h * 0.5, w, h * 0.16, 8);
    fillInk(cr, c.darker(0.08), 4);
}

// `cx`, `cy` is the centre of the box. Numbers outside 1 to 7 fall through to the doughnut, so a
// wrong one still draws something.
void food(cairo_t* cr, int which, double cx, double cy, double s) {
    // Two radii span 0.84 s, which leaves a margin of about 8% on each side for parts that reach
    // past r.
    const double r = s * 0.42;
    switch (which) {
        case 1: {  // apple
            circle(cr, cx - r * 0.3, cy + r * 0.05, r * 0.7);
            circle(cr, cx + r * 0.3, cy + r * 0.05, r * 0.7);
            cairo_new_path(cr);
            cairo_arc(cr, cx - r * 0.3, cy + r * 0.08, r * 0.72, 0, 2 * kPi);
            // Lets the second arc start without a line from the end of the first, while both stay
            // in one path for a single fill.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + r * 0.3, cy + r * 0.08, r * 0.72, 0, 2 * kPi);
            fillShaded(cr, pal::red, 3);
            line(cr, cx, cy - r * 0.55, cx + r * 0.1, cy - r * 0.95, pal::woodDark, 4);
            ellipse(cr, cx + r * 0.35, cy - r * 0.8, r * 0.28, r * 0.13);
            fillInk(cr, pal::leaf, 2);
            break;
        }
        case 2: {  // carrot
            poly(cr, {{cx - r * 0.35, cy - r * 0.55}, {cx + r * 0.35, cy - r * 0.55}, {cx, cy + r}});
            fillShaded(cr, pal::orange, 3);
            for (int i = -1; i <= 1; ++i) {
                ellipse(cr, cx + i * r * 0.22, cy - r * 0.8, r * 0.1, r * 0.3);
                fillInk(cr, pal::leaf, 2);
            }
            line(cr, cx - r * 0.15, cy - r * 0.1, cx + r * 0.1, cy - r * 0.05, pal::orange.darker(0.3), 2);
            line(cr, cx - r * 0.05, cy + r * 0.3, cx + r * 0.12, cy + r * 0.33, pal::orange.darker(0.3), 2);
            break;
        }
        case 3: {  // banana
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy - r * 0.6, r * 1.2, kPi * 0.2, kPi * 0.8);
            // Runs back along a smaller arc centred 0.3 r higher, and cairo adds the short line
            // between the arcs at the tip. In the middle the outer edge lies at 0.6 r and the
            // inner at 0.15 r, so the banana is 0.45 r thick there.
            cairo_arc_negative(cr, cx, cy - r * 0.9, r * 1.05, kPi * 0.75, kPi * 0.25);
            cairo_close_path(cr);
            fillShaded(cr, pal::yellow, 3);
            circle(cr, cx + r * 0.85, cy + r * 0.05, r * 0.08);
            fill(cr, pal::woodDark);
            break;
        }
        case 4: {  // milk
            poly(cr, {{cx - r * 0.5, cy - r * 0.4}, {cx, cy - r * 0.85}, {cx + r * 0.5, cy - r * 0.4}});
            fillInk(cr, pal::blue, 3);
            rrect(cr, cx - r * 0.5, cy - r * 0.45, r, r * 1.4, r * 0.08);
            fillShaded(cr, pal::white, 3);
            rrect(cr, cx - r * 0.5, cy + r * 0.05, r, r * 0.4, 2);
            fill(cr, pal::blue);
            circle(cr, cx, cy - r * 0.2, r * 0.16);
            fill(cr, pal::blue);
            break;
        }
        case 5: {  // lollipop
            line(cr, cx, cy, cx, cy + r, pal::white.darker(0.1), 5);
            circle(cr, cx, cy - r * 0.25, r * 0.62);
            fillShaded(cr, pal::pink, 3);
            cairo_new_path(cr);
            // Two turns whose radius grows evenly from 0 to just under 0.55 r, inside the candy's
            // 0.62 r.
            for (double a = 0; a < 4 * kPi; a += 0.2) {
                double rr = r * 0.55 * a / (4 * kPi);
                if (a == 0) cairo_move_to(cr, cx, cy - r * 0.25);
                else cairo_line_to(cr, cx + rr * std::cos(a), cy - r * 0.25 + rr * std::sin(a));
            }
            stroke(cr, pal::white, 3);
            break;
        }
        case 6: {  // soda can
            rrect(cr, cx - r * 0.45, cy - r * 0.75, r * 0.9, r * 1.6, r * 0.16);
            fillShaded(cr, pal::red.darker(0.05), 3);
            ellipse(cr, cx, cy - r * 0.72, r * 0.42, r * 0.1);
            fillInk(cr, pal::metal, 2);
            cairo_new_path(cr);
            cairo_move_to(cr, cx - r * 0.45, cy);
            cairo_curve_to(cr, cx - r * 0.1, cy - r * 0.3, cx + r * 0.1, cy + r * 0.3, cx + r * 0.45, cy);
            stroke(cr, pal::white, 4);
            break;
        }
        case 7: {  // burger
            ellipse(cr, cx, cy - r * 0.2, r * 0.85, r * 0.5);
            fillShaded(cr, pal::orange.mix(pal::yellow, 0.3), 3);
            // Each filling starts at or just above the end of the one before, and together they
            // cover the lower part of the top bun's ellipse.
            rrect(cr, cx - r * 0.9, cy + r * 0.05, r * 1.8, r * 0.18, 6);
            fillInk(cr, pal::leaf, 2);
            rrect(cr, cx - r * 0.85, cy + r * 0.2, r * 1.7, r * 0.22, 6);
            fillInk(cr, pal::woodDark, 2);
            rrect(cr, cx - r * 0.85, cy + r * 0.42, r * 1.7, r * 0.3, r * 0.14);
            fillInk(cr, pal::orange.mix(pal::yellow, 0.3), 3);
            for (int i = -2; i <= 2; ++i) {
                // The double minus moves the outer seeds down, by 0.04 r at either end, to follow
                // the curve of the bun.
                ellipse(cr, cx + i * r * 0.28, cy - r * 0.35 - std::abs(i) * r * 0.02 * -1, r * 0.05, r * 0.03);
                fill(cr, pal::cream);
            }
            break;
        }
        default: {  // 8: doughnut
            circle(cr, cx, cy, r * 0.85);
            fillShaded(cr, pal::woodLight, 3);
            wobblyEllipse(cr, cx, cy - r * 0.05, r * 0.72, r * 0.66, 0.08, 8, 4);
            fill(cr, pal::pink);
            circle(cr, cx, cy, r * 0.26);
            fillInk(cr, pal::white, 3);
            for (int i = 0; i < 8; ++i) {
                // Steps of 0.8 radians carry eight sprinkles almost once round, at 0.5 r, between
                // the hole at 0.26 r and the edge of the icing.
                double a = i * 0.8 + 0.3;
                line(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, cx + std::cos(a) * r * 0.5 + 4,
                     cy + std::sin(a) * r * 0.5 + 3, i % 2 ? pal::yellow : pal::blue, 3);
            }
            break;
        }
    }
}

// ---------------------------------------------------------------- the generator

namespace {

// Returns the number of failed entries, 0 when all were written. A failure is reported and
// skipped, so one run names every bad entry: of 40 images with one lacking a size and one unknown,
// it logs 38 and returns 2.
int generatePictures(const assetgen::Context& ctx) {
    int failed = 0, made = 0;
    for (const manifest::Entry* e : ctx.manifest.ofKind(manifest::Kind::Image)) {
        if (e->width <= 0 || e->height <= 0) {
            ctx.err << e->name << ": the manifest gives no size=WxH to draw it at\n";
            ++failed;
            continue;
        }
        // Checked apart from the drawing because renderPicture gives the same empty result for an
        // unknown name and a bad size, and the messages should differ.
        if (!findPicture(e->name)) {
            ctx.err << e->name << ": no painter for this picture\n";
            ++failed;
            continue;
        }
        std::vector<unsigned char> png = renderPicture(e->name, e->width, e->height);
        // An empty result is never passed to writeFile, and a failed write counts as a failure
        // too.
        if (png.empty() || !assetgen::writeFile(ctx, e->name, png)) {
            ctx.err << e->name << ": could not be drawn\n";
            ++failed;
            continue;
        }
        ++made;
    }
    ctx.log << made << " pictures\n";
    return failed;
}

}  // namespace

ASSETGEN_REGISTER("pictures", generatePictures);

}  // namespace pics

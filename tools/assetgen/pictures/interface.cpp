// Splash, title screen, language chooser, panel, popup and hint hands.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/assetgen/pictures/pictures.h"

namespace pics {

namespace {

// Paints the interface sprites with cairo and lists them in a catalogue that pairs a file name
// with the function that draws it. addInterfacePictures is the way in: it adds plain painters
// directly and wraps painters that need a colour, icon, seed or language in lambdas. Painters take
// their size from the canvas and work back to front, so later shapes cover earlier ones. Sprites
// that the game shows stretched or squeezed are drawn with the opposite distortion, using
// kBtnScaleX and kBtnScaleY. The language table and the rainbow colours are shared constants, so a
// change there shows in several pictures.
constexpr double kPi = 3.14159265358979323846;

// titleWord and confetti pick from here with % 7, so that number has to follow the length of the
// list. popupBackground uses the first five entries in order.
const Col kRainbow[] = {pal::red, pal::orange, pal::yellow, pal::green, pal::blue, pal::purple, pal::pink};

// Paints the whole w by h area in colour a, then lays twelve wedges of colour b over it. The index
// steps by two and a slice is 15 degrees, so b covers 0 to 15, 30 to 45 and so on, while a shows
// between. The 2000 unit radius carries the wedge ends past the edges of the picture.
void sunburst(cairo_t* cr, double cx, double cy, double w, double h, const Col& a, const Col& b) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    fill(cr, a);
    for (int i = 0; i < 24; i += 2) {
        double a0 = i * kPi / 12, a1 = (i + 1) * kPi / 12;
        poly(cr, {{cx, cy}, {cx + 2000 * std::cos(a0), cy + 2000 * std::sin(a0)},
                  {cx + 2000 * std::cos(a1), cy + 2000 * std::sin(a1)}});
        fill(cr, b);
    }
}

// Scatters n small shapes without a random generator: position comes from the index and the seed,
// so a rerun gives the same picture. Shapes cycle by three and colours by seven, so a pairing
// comes back after 21 pieces.
void confetti(cairo_t* cr, double w, double h, int n, int seed) {
    for (int i = 0; i < n; ++i) {
        // fmod keeps the sign of the sine, so k1 and k2 lie between -1 and 1. The abs below folds
        // them into 0 to 1 before scaling, otherwise about half the pieces would land off the
        // picture.
        double k1 = std::fmod(std::sin(i * 12.9898 + seed) * 43758.5453, 1.0);
        double k2 = std::fmod(std::sin(i * 78.233 + seed * 3.1) * 12345.678, 1.0);
        double x = std::abs(k1) * w, y = std::abs(k2) * h;
        const Col& c = kRainbow[i % 7];
        if (i % 3 == 0) {
            star(cr, x, y, 9, 4, 5, i * 17.0);
        } else if (i % 3 == 1) {
            circle(cr, x, y, 5);
        } else {
            heart(cr, x, y, 14, 12);
        }
        fill(cr, c.withAlpha(0.8));
    }
}

// The game's name in our own letters, one colour a letter.
void titleWord(cairo_t* cr, double cx, double cy, double height, double stretch) {
    const std::string name = "WARDLEBEE";
    const double total = wordsWidth(name, height, stretch);
    // Assumes letters of equal width. The name has nine letters, so the divisor is 8.714, and a
    // total of 871.4 puts the letter centres 100 apart.
    const double step = total / (name.size() - 0.286);  // the last letter has no trailing gap
    // The x handed to words is the middle of a letter, hence the start at the left edge of the
    // name plus half a W.
    double x = cx - total / 2 + wordsWidth("W", height, stretch) / 2;
    for (size_t i = 0; i < name.size(); ++i) {
        // y grows downwards, so letters at even places sit a little high and those at odd places a
        // little low.
        double bob = (i % 2 == 0) ? -height * 0.06 : height * 0.06;
        words(cr, std::string(1, name[i]), x, cy + bob, height, height * 0.2, kRainbow[i % 7], pal::ink, stretch);
        x += step;
    }
}

// One row gives the title picture's file name, the two letters printed on the flag and the flag to
// draw.
struct Language {
    const char* file;
    const char* code;
    int flag;  // see drawFlag
};

// The position in this table is also the number in Language_N.png, so reordering rows changes
// which button shows which language. Row 0 is ZH and becomes Language_0.png. The flag number
// equals the position, and titlePicture recognises English by flag 10.
const Language kLanguages[] = {
    {"Chinese(Simplified).png", "ZH", 0}, {"French.png", "FR", 1},  {"German.png", "DE", 2},
    {"Spanish.png", "ES", 3},             {"Russian.png", "RU", 4}, {"Korean.png", "KO", 5},
    {"Japanese.png", "JA", 6},            {"Dutch.png", "NL", 7},   {"Arabic.png", "AR", 8},
    {"Hindi.png", "HI", 9},               {"English.png", "EN", 10},
};

// Simple flag-like colour cards, enough for a child to tell the buttons apart.
void drawFlag(cairo_t* cr, int flag, double x, double y, double w, double h) {
    // Fills strip i of n, counted from the left when vertical and from the top otherwise. The
    // extra 0.5 overlaps the next strip and hides the seam; on the last strip it runs past the
    // card, so callers set a clip first.
    auto band = [&](int i, int n, const Col& c, bool vertical) {
        cairo_new_path(cr);
        if (vertical) cairo_rectangle(cr, x + w * i / n, y, w / n + 0.5, h);
        else cairo_rectangle(cr, x, y + h * i / n, w, h / n + 0.5);
        fill(cr, c);
    };
    const Col white = pal::white, red = hex(0xe8404a), blue = hex(0x2f5fbf), green = hex(0x2f9e50);
    switch (flag) {
        case 0: band(0, 1, red, false); star(cr, x + w * 0.25, y + h * 0.35, h * 0.22, h * 0.09, 5); fill(cr, pal::yellow); break;
        case 1: band(0, 3, blue, true); band(1, 3, white, true); band(2, 3, red, true); break;
        case 2: band(0, 3, pal::black, false); band(1, 3, red, false); band(2, 3, pal::yellow, false); break;
        // Four strips with the same yellow in the middle two give stripes in the proportion 1 to 2
        // to 1.
        case 3: band(0, 4, red, false); band(1, 4, pal::yellow, false); band(2, 4, pal::yellow, false); band(3, 4, red, false); break;
        case 4: band(0, 3, white, false); band(1, 3, blue, false); band(2, 3, red, false); break;
        case 5:
            band(0, 1, white, false);
            circle(cr, x + w / 2, y + h / 2, h * 0.28);
            fill(cr, blue);
            cairo_new_path(cr);
            // With y pointing down, the angles from pi to 2 pi cover the upper half of the circle,
            // so red replaces the top of the blue disc.
            cairo_arc(cr, x + w / 2, y + h / 2, h * 0.28, kPi, 2 * kPi);
            fill(cr, red);
            break;
        case 6: band(0, 1, white, false); circle(cr, x + w / 2, y + h / 2, h * 0.3); fill(cr, red); break;
        case 7: band(0, 3, red, false); band(1, 3, white, false); band(2, 3, blue, false); break;
        case 8:
            band(0, 1, green, false);
            cairo_new_path(cr);
            // Leaving out 0.6 radians on both sides of angle 0 opens the ring to the right and
            // makes a crescent.
            cairo_arc(cr, x + w * 0.45, y + h / 2, h * 0.28, 0.6, 2 * kPi - 0.6);
            stroke(cr, white, h * 0.08);
            break;
        case 9:
            band(0, 3, pal::orange, false); band(1, 3, white, false); band(2, 3, green, false);
            circle(cr, x + w / 2, y + h / 2, h * 0.12);
            stroke(cr, blue, 3);
            break;
        // Flag 10 lands here, as would a number without its own case. The white diagonals go first
        // so that the red cross lies over them, and their thick ends overshoot the corners, which
        // the caller's clip trims.
        default:
            band(0, 1, blue, false);
            line(cr, x, y, x + w, y + h, white, h * 0.2);
            line(cr, x + w, y, x, y + h, white, h * 0.2);
            line(cr, x + w / 2, y, x + w / 2, y + h, red, h * 0.2);
            line(cr, x, y + h / 2, x + w, y + h / 2, red, h * 0.2);
            break;
    }
}

void titlePicture(Canvas& cv, const Language& lang) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    const bool english = lang.flag == 10;
    // The sprite is stretched 1.26 upwards: draw everything 1/1.26 as tall.
    cairo_save(cr);
    cairo_scale(cr, 1, 1 / kBtnScaleY);
    // From here on, y runs from 0 to H and the scale above maps it back to 0 to h. With a factor
    // of 1.26 and h = 100, H is 126 and a y of 63 lands at 50.
    const double H = h * kBtnScaleY;
    rrect(cr, 6, H * 0.12, w - 12, H * 0.78, H * 0.3);
    fillV(cr, H * 0.12, H * 0.9, pal::white.withAlpha(0.92), pal::cream.withAlpha(0.92), 5);
    // Letter height from the room available: the name is 48.8 grid units wide for 6 tall.
    if (english) {
        // Takes the smaller of the height limit and the width limit. For w = 548 the name may be
        // 488 wide, which allows 488 * 6 / 48.8 = 60 in height.
        titleWord(cr, w / 2, H * 0.51, std::min(H * 0.46, (w - 60) * 6 / 48.8), 1.0);
    } else {
        // The name moves left and gets less width, because the flag card takes up the strip from w
        // - 112 to w - 16.
        titleWord(cr, (w - 130) / 2 + 8, H * 0.51, std::min(H * 0.4, (w - 170) * 6 / 48.8), 1.0);
        rrect(cr, w - 112, H * 0.24, 96, H * 0.54, 14);
        cairo_save(cr);
        // The preserving clip keeps the path, so its extents can be measured next. They come back
        // in the scaled units used here, which is what drawFlag needs to fill the card.
        cairo_clip_preserve(cr);
        double fx0, fy0, fx1, fy1;
        cairo_path_extents(cr, &fx0, &fy0, &fx1, &fy1);
        drawFlag(cr, lang.flag, fx0, fy0, fx1 - fx0, fy1 - fy0);
        cairo_restore(cr);
        // drawFlag has replaced the current path, and cairo_restore brings back the clip but not
        // the path, so the card is traced again for its outline. Stroking after the restore also
        // keeps the clip from cutting off the outer half of the line.
        rrect(cr, w - 112, H * 0.24, 96, H * 0.54, 14);
        stroke(cr, pal::ink, 4);
        words(cr, lang.code, w - 64, H * 0.51, H * 0.26, 6, pal::white);
    }
    cairo_restore(cr);
}

void languageButton(Canvas& cv, const Language& lang) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // On screen the button is squeezed to 0.444 x 0.6: draw 1/0.74 as wide.
    rrect(cr, 8, 8, w - 16, h - 16, 34);
    // This translucent shape is the shadow. The face follows, shifted up and to the left, so the
    // shadow shows along the lower right.
    fill(cr, pal::ink.withAlpha(0.35));
    rrect(cr, 4, 4, w - 16, h - 18, 34);
    fillShaded(cr, pal::white, 6);
    rrect(cr, 26, 22, w - 60, h * 0.46, 20);
    // The clip rounds the corners of the flag and must be gone before the outline is stroked, as
    // in titlePicture.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    drawFlag(cr, lang.flag, 26, 22, w - 60, h * 0.46);
    cairo_restore(cr);
    rrect(cr, 26, 22, w - 60, h * 0.46, 20);
    stroke(cr, pal::ink, 5);
    // Only the letters are widened in advance, so that they regain their normal proportions on
    // screen; the flag and corners are squeezed with the button.
    words(cr, lang.code, w / 2 - 6, h * 0.76, h * 0.22, 11, pal::blue, pal::ink, 1 / kBtnScaleX);
}

void splash(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    sunburst(cr, w / 2, h * 0.45, w, h, hex(0xbfe9ff), hex(0xd8f3ff));
    // The centre lies 60 below the bottom edge, so only the cap of the ellipse shows: a hill about
    // 230 - 60 = 170 high.
    wobblyEllipse(cr, w / 2, h + 60, w * 0.75, 230, 0.05, 9, 7);
    fill(cr, pal::grass);
    confetti(cr, w, h * 0.6, 40, 5);
    pandaHead(cr, w / 2, h * 0.42, 150, true);
    titleWord(cr, w / 2, h * 0.8, 90, 1.0);
}

void titleFarBackground(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    const double horizon = 330;  // y down: the sea starts here (y 438 up from the bottom)
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, horizon);
    fillV(cr, 0, horizon, pal::skyTop, hex(0xc8efff), 0);
    circle(cr, 860, 110, 60);
    fillShaded(cr, pal::yellow, 0);
    for (auto [x, y, s] : {std::tuple{180.0, 120.0, 1.0}, {520.0, 80.0, 0.8}, {700.0, 190.0, 0.6}}) {
        wobblyEllipse(cr, x, y, 90 * s, 34 * s, 0.25, 7, static_cast<int>(x));
        fill(cr, pal::white.withAlpha(0.95));
    }
    // The sea has to come before the waves and the island. The island is centred just under the
    // horizon, and a later sea would hide its lower half.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    fillV(cr, horizon, h, pal::sea, pal::seaDeep, 0);
    for (int i = 0; i < 14; ++i) {
        // Wave crests fall on five rows 22 apart, from y 346 to 434. The step of 157 wraps round
        // at the width, which spreads them without visible columns.
        double y = horizon + 16 + (i % 5) * 22, x = std::fmod(i * 157.0, w);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, 14, kPi * 1.15, kPi * 1.85);
        stroke(cr, pal::white.withAlpha(0.6), 3);
    }
    // a far island
    wobblyEllipse(cr, 250, horizon + 4, 120, 26, 0.1, 6, 9);
    fill(cr, pal::grassDark);
}

void titleForeground(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Beach and grass in front of the sea; transparent above so the ship and duck show.
    std::vector<Pt> shore;
    // The outline starts and ends 20 beyond the canvas, so the sides and bottom of the shape stay
    // out of view and only the wavy top edge shows. The lawn below is built the same way.
    shore.push_back({-20, h + 20});
    for (int i = 0; i <= 16; ++i) {
        double x = -20 + i * (w + 40) / 16;
        shore.push_back({x, 372 + 10 * std::sin(i * 1.3)});
    }
    shore.push_back({w + 20, h + 20});
    poly(cr, shore);
    fillV(cr, 360, h, pal::sand, pal::sand.darker(0.06), 4);
    std::vector<Pt> lawn;
    lawn.push_back({-20, h + 20});
    for (int i = 0; i <= 16; ++i) {
        double x = -20 + i * (w + 40) / 16;
        // The edge swings between y 456 and 484, always below the shore at 362 to 382, so a strip
        // of sand stays visible.
        lawn.push_back({x, 470 + 14 * std::sin(i * 0.9 + 1)});
    }
    lawn.push_back({w + 20, h + 20});
    poly(cr, lawn);
    fillV(cr, 460, h, pal::grass, pal::grassDark, 4);
    for (int i = 0; i < 30; ++i) {
        // Flowers keep to y 520 up to 740, below the wavy edge of the lawn. Two in three are
        // yellow.
        double x = std::fmod(i * 73.0, w), y = 520 + std::fmod(i * 41.0, 220);
        circle(cr, x, y, 5);
        fill(cr, i % 3 ? pal::yellow : pal::white);
    }
    // The window frame that the two shutters hang in.
    const Col frame = pal::woodLight;
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, 96);
    fillV(cr, 0, 96, frame.lighter(0.1), frame, 4);
    // The frame goes over the finished landscape. The left post starts at -4 and ends at 99, the
    // right one runs from 940 to 1030, and both reach 20 past the bottom. They begin at y 60,
    // inside the 96 high beam, so no gap opens between them.
    for (double x : {0.0, 940.0}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x == 0 ? -4 : x, 60, x == 0 ? 103 : 90, h - 40);
        fillV(cr, 60, h, frame, frame.darker(0.1), 4);
    }
    rrect(cr, 60, 80, w - 120, 26, 10);
    fillInk(cr, frame.darker(0.15), 4);
}

// A wooden shutter; `hingeLeft` says which edge carries the hinges.
void shutter(Canvas& cv, bool hingeLeft, double squeeze) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // squeeze shrinks the side margins and the knob but not the heights: 1 is a shutter seen from
    // the front and 0.5 one seen at an angle.
    rrect(cr, 3, 3, w - 6, h - 6, 14);
    fillV(cr, 0, h, hex(0x7fc8f0), hex(0x4e9fd6), 5);
    const int slats = 12;
    for (int i = 1; i < slats; ++i) {
        double y = 20 + i * (h - 40) / slats;
        line(cr, 20 * squeeze + 6, y, w - 20 * squeeze - 6, y, hex(0x3b7fb0), 4);
        line(cr, 20 * squeeze + 6, y + 5, w - 20 * squeeze - 6, y + 5, hex(0xa8dcf7), 2);
    }
    rrect(cr, 20 * squeeze, 20, w - 40 * squeeze, h - 40, 10);
    stroke(cr, hex(0x2f6f9f), 4);
    const double hx = hingeLeft ? 10 : w - 10;
    for (double y : {h * 0.15, h * 0.85}) {
        rrect(cr, hx - 8, y - 14, 16, 28, 4);
        fillInk(cr, pal::metalDark, 2);
    }
    const double kx = hingeLeft ? w - 30 * squeeze : 30 * squeeze;
    // The knob shrinks less than the margins: at squeeze 0.5 its radius is 7.2 rather than 6, so
    // it stays visible.
    circle(cr, kx, h / 2, 12 * std::max(squeeze, 0.6));
    fillShaded(cr, pal::yellow, 3);
    // The heart needs a full-width shutter hinged on the right, while the star appears on any
    // shutter hinged on the left, narrow ones included.
    if (!hingeLeft && squeeze >= 1) {
        // A flower box handle to tell the shutters apart.
        heart(cr, w / 2, h * 0.5, 60, 52);
        fillShaded(cr, pal::pink, 3);
    } else if (hingeLeft) {
        star(cr, w / 2, h * 0.5, 34, 14, 5);
        fillShaded(cr, pal::yellow, 3);
    }
}

void ship(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    line(cr, w * 0.48, h * 0.08, w * 0.48, h * 0.66, pal::woodDark, 5);
    poly(cr, {{w * 0.5, h * 0.1}, {w * 0.5, h * 0.6}, {w * 0.9, h * 0.6}});
    fillShaded(cr, pal::white, 3);
    poly(cr, {{w * 0.46, h * 0.18}, {w * 0.46, h * 0.6}, {w * 0.16, h * 0.6}});
    fillShaded(cr, pal::red.lighter(0.3), 3);
    poly(cr, {{w * 0.48, h * 0.08}, {w * 0.66, h * 0.13}, {w * 0.48, h * 0.18}});
    fillInk(cr, pal::yellow, 2);
    // The hull comes after the mast and starts at 0.64 of the height, so it covers the foot of the
    // mast, which reaches 0.66.
    poly(cr, {{4, h * 0.64}, {w - 4, h * 0.64}, {w * 0.82, h * 0.94}, {w * 0.18, h * 0.94}});
    fillShaded(cr, pal::red, 4);
    for (int i = 0; i < 3; ++i) {
        circle(cr, w * (0.32 + i * 0.18), h * 0.77, 6);
        fillInk(cr, pal::white, 2);
    }
}

void duck(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    ellipse(cr, w * 0.46, h * 0.66, w * 0.4, h * 0.26);
    fillShaded(cr, pal::yellow, 3);
    circle(cr, w * 0.68, h * 0.32, h * 0.22);
    fillShaded(cr, pal::yellow, 3);
    poly(cr, {{w * 0.82, h * 0.3}, {w * 0.99, h * 0.36}, {w * 0.82, h * 0.42}});
    fillInk(cr, pal::orange, 2);
    circle(cr, w * 0.72, h * 0.27, 3);
    fill(cr, pal::black);
    // The wing is painted last, over the body, in a slightly darker yellow so that it stands out.
    ellipse(cr, w * 0.4, h * 0.62, w * 0.16, h * 0.1);
    fillInk(cr, pal::yellow.darker(0.1), 2);
}

void bush(Canvas& cv, int kind) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    const Col greens[] = {pal::leaf, pal::grassDark, hex(0x6fd36a), hex(0x3fae5a)};
    const Col g = greens[kind % 4];
    // Leaves fan out from the bottom middle, so the plant sways naturally about its base.
    for (int i = 0; i < 5; ++i) {
        // The five leaves turn by -0.84, -0.42, 0, 0.42 and 0.84 radians from upright. Adding kPi
        // / 2 in the rotation cancels the one subtracted here.
        double a = -kPi / 2 + (i - 2) * 0.42;
        cairo_save(cr);
        cairo_translate(cr, w / 2, h - 6);
        cairo_rotate(cr, a + kPi / 2);
        // The centre lies exactly one vertical radius above the origin, so the leaf touches the
        // pivot with its lower tip and turns about it.
        ellipse(cr, 0, -h * 0.42, w * 0.13, h * 0.42);
        fillShaded(cr, i % 2 ? g : g.lighter(0.12), 3);
        line(cr, 0, -4, 0, -h * 0.75, g.darker(0.3), 2);
        cairo_restore(cr);
    }
    // Even kinds carry a blossom, pink for 0 and yellow for 2. Callers pass the file number less
    // one, so these are Main_Leaf_1 and Main_Leaf_3.
    if (kind % 2 == 0) {
        circle(cr, w * 0.5, h * 0.22, 10);
        fillShaded(cr, kind == 0 ? pal::pink : pal::yellow, 3);
    }
}

void water(Canvas& cv, int seed) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // The margin of 6 keeps the puddle off the canvas edges. The two water pictures differ only in
    // the seed.
    puddle(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6, seed);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, w * (0.3 + 0.2 * i), h * 0.5, 12, kPi * 1.1, kPi * 1.9);
        stroke(cr, pal::white.withAlpha(0.8), 3);
    }
}

void playButton(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 8, 12, w - 16, h - 16, h * 0.42);
    fill(cr, pal::ink.withAlpha(0.35));
    rrect(cr, 6, 6, w - 16, h - 18, h * 0.42);
    fillV(cr, 6, h - 12, hex(0x7ee07a), hex(0x33a852), 6);
    // A pale band across the upper part of the face serves as the gloss, and must come after the
    // face to be seen.
    rrect(cr, 24, 14, w - 52, h * 0.28, h * 0.14);
    fill(cr, pal::white.withAlpha(0.35));
    // A play triangle and the word, both widened to undo the 0.74 squeeze.
    const double s = 1 / kBtnScaleX;
    // Horizontal measures of the triangle are multiplied by s, so after the squeeze it is 23 wide
    // again and centred 34 from the left edge.
    const double tx = 34 * s;
    poly(cr, {{tx - 10 * s, h * 0.32}, {tx + 13 * s, h * 0.47}, {tx - 10 * s, h * 0.62}});
    fillInk(cr, pal::white, 4);
    words(cr, "PLAY", w * 0.62, h * 0.47, h * 0.38, 11, pal::white, pal::ink, s * 0.75);
}

// Draws an icon on a round badge. beginBadge supplies the radius that the icon and the cross are
// sized by, so it comes first, and endBadge closes what it began. The off form keeps the same
// icon, mutes the colour with grey and adds the cross last, on top.
void roundIcon(Canvas& cv, const Col& colour, void (*icon)(cairo_t*, double), bool off) {
    double r = beginBadge(cv, off ? colour.mix(hex(0x9aa4ae), 0.6) : colour, kBtnScaleY);
    icon(cv.cr(), r);
    if (off) iconCross(cv.cr(), r);
    endBadge(cv);
}

void popupBackground(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    sunburst(cr, w / 2, h * 0.42, w, h, hex(0xfff1b8, 0.96), hex(0xffe27a, 0.96));
    confetti(cr, w, h, 70, 11);
    // Five stars stand 190 apart, from x 140 to 900, alternating between y 70 and 106.
    for (int i = 0; i < 5; ++i) {
        star(cr, 140 + i * 190, 70 + (i % 2) * 36, 30, 13, 5, i * 10.0);
        fillShaded(cr, kRainbow[i], 3);
    }
}

void popupBox(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Seen rotated a quarter turn and stretched 1.2 across, so nothing here has a direction.
    rrect(cr, 14, 14, w - 22, h - 22, 60);
    fill(cr, pal::ink.withAlpha(0.3));
    rrect(cr, 8, 8, w - 22, h - 22, 60);
    fillV(cr, 8, h - 14, pal::white, hex(0xe3f4ff), 8);
    rrect(cr, 30, 30, w - 66, h - 66, 44);
    stroke(cr, pal::sky, 10);
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks left or right and i / 2 picks top or bottom, so 0 to 3 visit the
        // four corners.
        double x = (i % 2) ? w - 56 : 48, y = (i / 2) ? h - 56 : 48;
        star(cr, x, y, 16, 7, 5);
        fillInk(cr, pal::yellow, 2);
    }
}

void closeButton(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1 / kBtnScaleX, 1);  // squeezed to 0.74 across on screen
    // Measured after the squeeze, so the widened circle still fits the canvas. With a factor of
    // 0.74 on a 100 by 100 canvas r is 33, and the drawn half width is 33 / 0.74, about 44.6,
    // within the 50 available.
    const double r = std::min(w * kBtnScaleX, h) / 2 - 4;
    circle(cr, 0, 0, r);
    fillShaded(cr, pal::red, 4);
    line(cr, -r * 0.4, -r * 0.4, r * 0.4, r * 0.4, pal::white, r * 0.22);
    line(cr, r * 0.4, -r * 0.4, -r * 0.4, r * 0.4, pal::white, r * 0.22);
    cairo_restore(cr);
}

void bigHeart(Canvas& cv, const Col& c, double outline) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Leaves room for the outline on both sides plus 4 spare: a 100 wide canvas with outline 6
    // gets a heart 84 wide.
    heart(cr, w / 2, h / 2 + outline * 0.2, w - 2 * outline - 4, h - 2 * outline - 4);
    fillShaded(cr, c, outline);
    ellipse(cr, w * 0.3, h * 0.28, w * 0.09, h * 0.06);
    fill(cr, pal::white.withAlpha(0.7));
}

void hand(Canvas& cv, bool blink) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Every hint places the sprite so that the fingertip, at (-45, +46) from the centre
    // (y up), lands on what the child should touch.
    const Pt tip{w / 2 - 45, h / 2 - 46};
    if (blink) {
        // Rings of radius 10, 18 and 26 fade outwards and go under the hand. The fingertip is the
        // same with and without them, so swapping the two sprites does not move the hand.
        for (int i = 0; i < 3; ++i) {
            circle(cr, tip.x, tip.y, 10 + i * 8);
            stroke(cr, pal::yellow.withAlpha(0.9 - i * 0.25), 4);
        }
    }
    pointingHand(cr, tip, 74);
}

}  // namespace

// Adds entries without drawing anything. The lambdas run after this function has returned, so what
// they capture must still be valid then.
void addInterfacePictures(Catalogue& c) {
    c.push_back({"Splash.png", splash});
    c.push_back({"Main_bg1.png", titleFarBackground});
    c.push_back({"Main_bg.png", titleForeground});
    c.push_back({"Window_Close_left.png", [](Canvas& cv) { shutter(cv, true, 1); }});
    c.push_back({"Window_Close_right.png", [](Canvas& cv) { shutter(cv, false, 1); }});
    c.push_back({"Window_open_right.png", [](Canvas& cv) { shutter(cv, true, 0.5); }});
    c.push_back({"Main_ship.png", ship});
    c.push_back({"Main_duck.png", duck});
    for (int i = 1; i <= 4; ++i) {
        // i is captured by value, since the loop counter is gone by the time the picture is drawn.
        c.push_back({"Main_Leaf_" + std::to_string(i) + ".png", [i](Canvas& cv) { bush(cv, i - 1); }});
    }
    c.push_back({"Main_water1.png", [](Canvas& cv) { water(cv, 1); }});
    c.push_back({"Main_water2.png", [](Canvas& cv) { water(cv, 2); }});
    c.push_back({"Main_PLAY.png", playButton});
    c.push_back({"Main_multi.png", [](Canvas& cv) { roundIcon(cv, pal::purple, iconGlobe, false); }});
    c.push_back({"Level_multi.png", [](Canvas& cv) { roundIcon(cv, pal::purple, iconGlobe, false); }});
    c.push_back({"Main_micon.png", [](Canvas& cv) { roundIcon(cv, pal::orange, iconSpeaker, false); }});
    c.push_back({"Main_micof.png", [](Canvas& cv) { roundIcon(cv, pal::orange, iconSpeaker, true); }});
    c.push_back({"Main_soundon.png", [](Canvas& cv) { roundIcon(cv, pal::pink, iconNote, false); }});
    c.push_back({"Main_soundof.png", [](Canvas& cv) { roundIcon(cv, pal::pink, iconNote, true); }});
    c.push_back({"Back.png", [](Canvas& cv) { roundIcon(cv, pal::green, iconBack, false); }});
    c.push_back({"Character_Shadow.png", [](Canvas& cv) {
                     softShadow(cv.cr(), cv.width() / 2.0, cv.height() / 2.0, cv.width() / 2.0 - 2,
                                cv.height() / 2.0 - 2, 0.35);
                 }});
    // Capturing by reference works here because lang refers to an entry of kLanguages, which lives
    // as long as the program.
    for (const Language& lang : kLanguages) {
        c.push_back({lang.file, [&lang](Canvas& cv) { titlePicture(cv, lang); }});
    }
    // The bound is the last index of kLanguages, so a new language means changing it too.
    for (int i = 0; i <= 10; ++i) {
        c.push_back({"Language_" + std::to_string(i) + ".png",
                     [i](Canvas& cv) { languageButton(cv, kLanguages[i]); }});
    }
    c.push_back({"Complete_PopupBg.png", popupBackground});
    c.push_back({"PopUp_Box.png", popupBox});
    c.push_back({"PopUp_Close.png", closeButton});
    c.push_back({"Setting_Panel_1.png", [](Canvas& cv) { roundIcon(cv, pal::blue, iconGear, false); }});
    c.push_back({"Setting_Panel_2.png", [](Canvas& cv) { roundIcon(cv, pal::green, iconHouse, false); }});
    c.push_back({"Setting_Panel_3.png", [](Canvas& cv) { roundIcon(cv, pal::pink, iconNote, false); }});
    c.push_back({"Setting_Panel_33.png", [](Canvas& cv) { roundIcon(cv, pal::pink, iconNote, true); }});
    c.push_back({"Setting_Panel_4.png", [](Canvas& cv) { roundIcon(cv, pal::orange, iconSpeaker, false); }});
    c.push_back({"Setting_Panel_44.png", [](Canvas& cv) { roundIcon(cv, pal::orange, iconSpeaker, true); }});
    c.push_back({"Setting_Panel_5.png", [](Canvas& cv) { roundIcon(cv, pal::purple, iconShare, false); }});
    c.push_back({"Heart.png", [](Canvas& cv) { bigHeart(cv, pal::red, 6); }});
    const Col heartColours[] = {pal::red, pal::pink, pal::purple, pal::orange, pal::yellow};
    for (int k = 1; k <= 5; ++k) {
        // Copies the colour for the lambda, because heartColours is a local array that ends with
        // this function.
        Col col = heartColours[k - 1];
        c.push_back({"heart_1 (" + std::to_string(k) + ").png", [col](Canvas& cv) { bigHeart(cv, col, 2); }});
    }
    c.push_back({"Indication_Hand.png", [](Canvas& cv) { hand(cv, false); }});
    c.push_back({"RoundBlinkHand.png", [](Canvas& cv) { hand(cv, true); }});
}

}  // namespace pics

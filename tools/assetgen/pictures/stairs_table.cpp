// The stairs activity and the table activity.
#include <cmath>

#include "tools/assetgen/pictures/pictures.h"

namespace pics {

namespace {

// ---------------------------------------------------------------- stairs

// Tread centres in the staircase picture (y down), matching where the highlights are placed.
constexpr double kTreadY[8] = {34, 73, 113, 152, 186, 221, 258, 301};

double treadWidth(int i) { return 300 + 16 * i; }

void stairsBackground(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    patternWall(cr, 0, 0, w, h, pal::wallMint, hex(0xa8e3c8));
    woodFloor(cr, 0, 650, w, h - 650, pal::floorWood);
    window(cr, 90, 110, 140, 150);
    window(cr, 800, 110, 140, 150);
}

void stairs(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width();
    for (int i = 0; i < 8; ++i) {
        const double tw = treadWidth(i), y = kTreadY[i];
        const double nextY = i < 7 ? kTreadY[i + 1] : y + 40;
        // riser below the tread
        cairo_new_path(cr);
        cairo_rectangle(cr, w / 2 - tw / 2, y + 8, tw, nextY - y - 8 + 2);
        fillV(cr, y + 8, nextY, pal::wood, pal::woodDark.lighter(0.1), 3);
        // tread
        rrect(cr, w / 2 - tw / 2 - 6, y - 10, tw + 12, 20, 6);
        fillShaded(cr, pal::woodLight, 3);
    }
}

// Highlight n (1 = top stair) in a colour of its own, its number at both ends, so every stair
// of the finale is told apart at a glance.
void highlight(Canvas& cv, int n) {
    const Col cols[8] = {pal::red,  pal::orange, pal::yellow, pal::green,
                         hex(0x2ec4b6), pal::blue, pal::purple, pal::pink};
    const Col c = cols[(n - 1) % 8];
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
    fill(cr, c.withAlpha(0.6));
    rrect(cr, 2, 2, w - 4, h - 4, h / 2 - 2);
    stroke(cr, pal::white, 4);
    const int sparkles = 2 + (n - 1) % 3;
    for (int i = 0; i < sparkles; ++i) {
        sparkle(cr, w * (0.3 + 0.4 * (i + 0.5) / sparkles), h / 2, h * 0.42, pal::white);
    }
    const std::string number = std::to_string(n);
    words(cr, number, h * 0.75, h / 2, h * 0.62, 4, pal::white, c.darker(0.35));
    words(cr, number, w - h * 0.75, h / 2, h * 0.62, 4, pal::white, c.darker(0.35));
}

void banister(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Newel posts at the top landing and a rail between them, beside the door.
    for (double x : {30.0, w - 54}) {
        rrect(cr, x, 40, 24, h - 44, 6);
        fillV(cr, 40, h, pal::wood, pal::woodDark, 4);
        circle(cr, x + 12, 34, 18);
        fillShaded(cr, pal::woodLight, 4);
    }
    for (double x : {54.0, w - 130}) {
        rrect(cr, x, 70, 76, 14, 6);
        fillInk(cr, pal::wood, 3);
        for (int i = 1; i <= 3; ++i) {
            cairo_new_path(cr);
            cairo_rectangle(cr, x + i * 19 - 4, 84, 8, h - 88);
            fillInk(cr, pal::woodLight, 2);
        }
    }
}

void stepButton(Canvas& cv, bool right, bool glow) {
    const Col c = right ? pal::blue : pal::pink;
    cairo_t* cr = cv.cr();
    if (glow) {
        cairo_save(cr);
        cairo_translate(cr, cv.width() / 2.0, cv.height() / 2.0);
        cairo_scale(cr, 1, 1 / kBtnScaleY);
        for (int i = 0; i < 3; ++i) {
            circle(cr, 0, 0, cv.width() / 2.0 - i * 4);
            fill(cr, pal::yellow.withAlpha(0.3));
        }
        cairo_restore(cr);
    }
    double r = beginBadge(cv, glow ? c.lighter(0.3) : c, kBtnScaleY);
    cairo_save(cr);
    cairo_scale(cr, 0.86, 0.86);
    // a footprint stepping down to its side
    const double s = right ? 1 : -1;
    ellipse(cr, s * r * 0.1, r * 0.2, r * 0.34, r * 0.5);
    fillInk(cr, pal::white, 3);
    for (int i = 0; i < 4; ++i) {
        circle(cr, s * (r * 0.1 + (i - 1.5) * r * 0.2), -r * 0.5 - (i == 1 || i == 2 ? r * 0.08 : 0), r * 0.11);
        fillInk(cr, pal::white, 2.5);
    }
    poly(cr, {{s * r * 0.6, r * 0.2}, {s * r * 0.95, r * 0.55}, {s * r * 0.6, r * 0.9}});
    fillInk(cr, pal::yellow, 3);
    cairo_restore(cr);
    if (glow) {
        // A bright rim with sparkles: the button just pressed is lit.
        const double rim = r / 0.62 - 8;
        circle(cr, 0, 0, rim);
        stroke(cr, pal::yellow, rim * 0.16);
        circle(cr, 0, 0, rim);
        stroke(cr, pal::white.withAlpha(0.8), rim * 0.05);
        for (int i = 0; i < 4; ++i) {
            const double a = (45 + 90 * i) * 3.14159265358979 / 180;
            sparkle(cr, rim * std::cos(a), rim * std::sin(a), rim * 0.22, pal::white);
        }
    }
    endBadge(cv);
}

void soundText(Canvas& cv, int colour, int variant) {
    const Col cols[] = {pal::red, pal::blue, pal::green, pal::purple};
    const Col c = cols[(colour - 1) % 4];
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    switch (variant) {
        case 1:  // a quaver
            ellipse(cr, w * 0.38, h * 0.76, w * 0.26, h * 0.16);
            fillShaded(cr, c, 3);
            line(cr, w * 0.6, h * 0.74, w * 0.6, h * 0.1, pal::ink, 7);
            line(cr, w * 0.6, h * 0.74, w * 0.6, h * 0.1, c, 3);
            poly(cr, {{w * 0.6, h * 0.1}, {w * 0.92, h * 0.3}, {w * 0.6, h * 0.3}});
            fillInk(cr, c, 3);
            break;
        case 2:  // two beamed notes
            ellipse(cr, w * 0.26, h * 0.78, w * 0.18, h * 0.12);
            fillShaded(cr, c, 3);
            ellipse(cr, w * 0.72, h * 0.7, w * 0.18, h * 0.12);
            fillShaded(cr, c, 3);
            poly(cr, {{w * 0.4, h * 0.78}, {w * 0.4, h * 0.16}, {w * 0.86, h * 0.08}, {w * 0.86, h * 0.7}}, false);
            stroke(cr, pal::ink, 7);
            poly(cr, {{w * 0.4, h * 0.78}, {w * 0.4, h * 0.16}, {w * 0.86, h * 0.08}, {w * 0.86, h * 0.7}}, false);
            stroke(cr, c, 3);
            break;
        case 3:  // a star
            star(cr, w / 2, h / 2, w / 2 - 3, w * 0.2, 5);
            fillShaded(cr, c, 3);
            break;
        default:  // a heart
            heart(cr, w / 2, h / 2, w - 6, h * 0.7);
            fillShaded(cr, c, 3);
            break;
    }
}

// ---------------------------------------------------------------- table

// Where things lie on screen (y up), shared by the pieces and the finished table picture.
constexpr double kTableLeft = 268.5, kTableMidY = 136.3;    // clothTable, anchor (0, 0.5)
constexpr double kTopX0 = 270, kTopX1 = 590, kTopY0 = 100, kTopY1 = 520;  // the table top
constexpr double kClothX = 389.3, kClothY = 326.0;          // the spread cloth
constexpr double kStripX = 370.3, kStripY = 320.0;          // the edge strips

// The five edges the roll is run along, from where the hint starts to where it ends.
struct Edge {
    Pt from, to;
};
const Edge kEdges[5] = {
    {{515.08, 363.98}, {512.97, 174.29}},
    {{488.01, 504.70}, {367.22, 364.95}},
    {{348.25, 77.42}, {538.10, 73.44}},
    {{560.96, 24.56}, {556.91, 197.23}},
    {{380.19, 483.71}, {375.16, 300.10}},
};

void tableRoom(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    patternWall(cr, 0, 0, w, 200, pal::wallWarm, pal::wallPeach);
    woodFloor(cr, 0, 200, w, h - 200, pal::floorWood.lighter(0.05));
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 188, w, 14);
    fillInk(cr, pal::white, 3);
}

// Screen point (y up) to picture coordinates (y down) for a picture of size (w, h) whose
// centre lies at (cx, cy) on screen.
Pt toPicture(Pt screen, double cx, double cy, double w, double h) {
    return {screen.x - cx + w / 2, h / 2 - (screen.y - cy)};
}

void tableTop(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    const double cx = kTableLeft + w / 2;
    Pt a = toPicture({kTopX0, kTopY1}, cx, kTableMidY, w, h);
    Pt b = toPicture({kTopX1, kTopY0}, cx, kTableMidY, w, h);
    // legs towards the viewer, then the square top with its sharp corners
    for (double x : {a.x + 20, b.x - 50}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, b.y - 20, 30, h - b.y + 20);
        fillV(cr, b.y, h, pal::wood, pal::woodDark, 4);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, a.x, b.y, b.x - a.x, 26);
    fillInk(cr, pal::woodDark, 4);
    cairo_new_path(cr);
    cairo_rectangle(cr, a.x, a.y, b.x - a.x, b.y - a.y);
    fillV(cr, a.y, b.y, pal::woodLight, pal::wood, 5);
    for (int i = 1; i < 6; ++i) {
        double x = a.x + i * (b.x - a.x) / 6;
        line(cr, x, a.y + 6, x, b.y - 6, pal::wood.darker(0.12), 2);
    }
}

void clothPattern(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    fillShaded(cr, hex(0xff9fc8), 4);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    for (double x = x0 + 20; x < x1; x += 40) line(cr, x, y0, x, y1, pal::white.withAlpha(0.5), 10);
    for (double y = y0 + 20; y < y1; y += 40) line(cr, x0, y, x1, y, pal::white.withAlpha(0.5), 10);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    stroke(cr, pal::ink, 4);
}

void foldedCloth(Canvas& cv) {
    const double w = cv.width(), h = cv.height();
    clothPattern(cv.cr(), 10, 30, w - 10, h - 10);
    clothPattern(cv.cr(), 24, 12, w - 24, h - 44);
}

// stage 2: spread downwards along the first drag; 3: and to the left; 4: all over the top.
constexpr double kFirstDragX = 439;

void spreadCloth(Canvas& cv, int stage) {
    const double w = cv.width(), h = cv.height();
    Pt a = toPicture({kTopX0 - 16, kTopY1 + 14}, kClothX, kClothY, w, h);
    Pt b = toPicture({kTopX1 + 16, kTopY0 - 14}, kClothX, kClothY, w, h);
    const double midX = toPicture({kFirstDragX, kClothY}, kClothX, kClothY, w, h).x;
    double x0 = stage >= 3 ? a.x : midX - 60, x1 = stage >= 4 ? b.x : midX + 60;
    clothPattern(cv.cr(), x0, a.y, x1, b.y);
}

void strip(cairo_t* cr, Pt a, Pt b) {
    line(cr, a.x, a.y, b.x, b.y, pal::ink, 30);
    line(cr, a.x, a.y, b.x, b.y, pal::sky, 24);
    line(cr, a.x, a.y, b.x, b.y, pal::white.withAlpha(0.6), 6);
}

void roll(cairo_t* cr, Pt at) {
    circle(cr, at.x, at.y, 22);
    fillShaded(cr, pal::sky, 4);
    circle(cr, at.x, at.y, 9);
    fillInk(cr, pal::white, 3);
}

// Strips on the first `done` edges, and the roll waiting at the start of the next one.
void edgeStrips(Canvas& cv, int done) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    for (int i = 0; i < done && i < 5; ++i) {
        strip(cr, toPicture(kEdges[i].from, kStripX, kStripY, w, h), toPicture(kEdges[i].to, kStripX, kStripY, w, h));
    }
    if (done < 5) roll(cr, toPicture(kEdges[done].from, kStripX, kStripY, w, h));
}

void tapeRoll(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 1 / kBtnScaleX, 1);  // squeezed to 0.74 across on screen
    const double r = std::min(w * kBtnScaleX, h) / 2 - 6;
    circle(cr, 0, 0, r);
    fillShaded(cr, pal::sky, 4);
    circle(cr, 0, 0, r * 0.45);
    fillInk(cr, pal::white, 4);
    poly(cr, {{r * 0.6, r * 0.6}, {r * 1.2, r * 0.9}, {r * 1.1, r * 1.0}, {r * 0.5, r * 0.75}});
    fillInk(cr, pal::sky, 3);
    cairo_restore(cr);
}

void arrow(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Points down; the activity turns it to each drag's direction and takes its box as the
    // drag area. The drags run some 40 to 70 units either side of its middle and reach deep
    // into the head, so the band is broad and the head long: the whole picture is the arrow.
    const std::vector<Pt> outline = {{w * 0.1, 6},       {w * 0.9, 6},     {w * 0.9, h * 0.62},
                                     {w - 4, h * 0.62},  {w / 2, h - 4},   {4, h * 0.62},
                                     {w * 0.1, h * 0.62}};
    poly(cr, outline);
    fill(cr, pal::white.withAlpha(0.45));
    for (int i = 0; i < 4; ++i) {
        const double y = h * (0.12 + i * 0.13);
        poly(cr, {{w * 0.22, y}, {w / 2, y + h * 0.07}, {w * 0.78, y}}, false);
        stroke(cr, pal::orange.withAlpha(0.7), 8);
    }
    const double dash[] = {14, 10};
    cairo_set_dash(cr, dash, 2, 0);
    poly(cr, outline);
    stroke(cr, pal::orange, 6);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The finished table: top, cloth and all five strips, drawn where the pieces were.
void finishedTable(Canvas& cv) {
    auto place = [&](int pw, int ph, double cx, double cy, auto&& paint) {
        Canvas piece(pw, ph);
        paint(piece);
        cv.paste(piece, cx - pw / 2.0, cv.height() - cy - ph / 2.0);
    };
    place(440, 760, kTableLeft + 220, kTableMidY, tableTop);
    place(440, 480, kClothX, kClothY, [](Canvas& p) { spreadCloth(p, 4); });
    place(560, 620, kStripX, kStripY, [](Canvas& p) { edgeStrips(p, 5); });
}

}  // namespace

void addStairsPictures(Catalogue& c) {
    c.push_back({"Stair_Bg_Ipad.png", stairsBackground});
    c.push_back({"Stair_door.png", [](Canvas& cv) {
                     door(cv.cr(), 6, 6, cv.width() - 12, cv.height() - 12, hex(0x4f8fc8));
                 }});
    c.push_back({"Stair_Stairs.png", stairs});
    for (int i = 1; i <= 8; ++i) {
        c.push_back({"StairView_" + std::to_string(i) + ".png", [i](Canvas& cv) { highlight(cv, i); }});
    }
    c.push_back({"Stair_wood.png", banister});
    c.push_back({"Stair_left.png", [](Canvas& cv) { stepButton(cv, false, false); }});
    c.push_back({"Stair_left_glow.png", [](Canvas& cv) { stepButton(cv, false, true); }});
    c.push_back({"Stair_right.png", [](Canvas& cv) { stepButton(cv, true, false); }});
    c.push_back({"Stair_right_glow.png", [](Canvas& cv) { stepButton(cv, true, true); }});
    for (int colour = 1; colour <= 4; ++colour) {
        for (int v = 1; v <= 4; ++v) {
            c.push_back({"Sound_Text_" + std::to_string(colour) + "_" + std::to_string(v) + ".png",
                         [colour, v](Canvas& cv) { soundText(cv, colour, v); }});
        }
    }
}

void addTablePictures(Catalogue& c) {
    c.push_back({"TabelView_BG_Ipad.png", tableRoom});
    c.push_back({"TabelView_Cloth_table_2.png", tableTop});
    c.push_back({"TabelView_Cloth_1.png", foldedCloth});
    for (int s = 2; s <= 4; ++s) {
        c.push_back({"TabelView_Cloth_" + std::to_string(s) + ".png", [s](Canvas& cv) { spreadCloth(cv, s); }});
    }
    c.push_back({"Main_Tap_Role.png", tapeRoll});
    for (int k = 1; k <= 6; ++k) {
        c.push_back({"Tap_Role_" + std::to_string(k) + ".png", [k](Canvas& cv) { edgeStrips(cv, k - 1); }});
    }
    c.push_back({"TabelView_arrow.png", arrow});
    c.push_back({"TabelView_Table.png", finishedTable});
}

}  // namespace pics

// The drink activity (cup, table, thermometer) and the food-choice activity (dining room,
// foods and their slots).
#include <cmath>

#include "tools/assetgen/pictures/pictures.h"

namespace pics {

namespace {

// The wall fills y 0 to 470 and the floor takes the rest, so the canvas must be taller than 470.
// The white strip goes on last to hide the seam: it runs from 456 to 472, 14 over the wall and 2
// over the floor.
void kitchen(Canvas& cv, const Col& wall, const Col& dots) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    patternWall(cr, 0, 0, w, 470, wall, dots);
    woodFloor(cr, 0, 470, w, h - 470, pal::floorWood);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 456, w, 16);
    fillInk(cr, pal::white, 3);
}

void drinkBackground(Canvas& cv) {
    kitchen(cv, pal::wallBlue, hex(0xb8dcff));
    cairo_t* cr = cv.cr();
    window(cr, 600, 70, 200, 170);
    // shelf with jars
    rrect(cr, 90, 200, 260, 16, 4);
    fillInk(cr, pal::wood, 3);
    const Col jars[] = {pal::red, pal::yellow, pal::green};
    // The jars start at x 110, 190 and 270, so the last ends at 326, within the shelf's 90 to 350.
    // Each is 70 tall from y 130 and so stands right on the shelf's top edge at 200.
    for (int i = 0; i < 3; ++i) {
        rrect(cr, 110 + i * 80, 130, 56, 70, 12);
        fillShaded(cr, jars[i].lighter(0.3), 3);
        rrect(cr, 106 + i * 80, 122, 64, 16, 5);
        fillInk(cr, jars[i], 3);
    }
}

void drinkTable(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // The top is seen from above, from the upper edge (y 0) down to 130; the cup and the
    // thermometer stand on it.
    poly(cr, {{60, 4}, {w - 60, 4}, {w - 6, 130}, {6, 130}});
    fillV(cr, 4, 130, pal::woodLight, pal::wood, 5);
    for (int i = 1; i < 4; ++i) line(cr, 30 + i * 8, 4 + i * 32, w - 30 - i * 8, 4 + i * 32, pal::wood.darker(0.1), 2);
    cairo_new_path(cr);
    cairo_rectangle(cr, 6, 130, w - 12, 40);
    fillInk(cr, pal::woodDark, 5);
    // The legs start at 170, where the front edge ends (130 + 40), and stop at h - 4. The list
    // needs 30.0, not 30, because both of its values must have the same type.
    for (double x : {30.0, w - 70}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 170, 40, h - 174);
        fillV(cr, 170, h, pal::wood, pal::woodDark, 4);
    }
}

enum class ThermoPart { Back, Column, Front };

// One call draws one layer. The layers take cx, tubeTop and bulbY from the canvas size, so the
// three pictures line up when stacked only if they are equally large.
void thermometer(Canvas& cv, ThermoPart part) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    const double cx = w / 2, tubeTop = 30, bulbY = h - 42;
    switch (part) {
        case ThermoPart::Back:
            rrect(cr, 6, 4, w - 12, h - 8, 30);
            fillShaded(cr, pal::white, 4);
            rrect(cr, cx - 14, tubeTop - 8, 28, bulbY - tubeTop + 8, 14);
            fillInk(cr, hex(0xeef2f6), 3);
            circle(cr, cx, bulbY, 26);
            fillShaded(cr, pal::red, 4);
            break;
        case ThermoPart::Column:
            // The heat bar shows this from the bottom up, as tall as the heat.
            rrect(cr, cx - 8, tubeTop, 16, bulbY - tubeTop, 8);
            fillV(cr, tubeTop, bulbY, hex(0xff5a3c), pal::red, 0);
            break;
        case ThermoPart::Front:
            // Nine marks run from y 40 down to bulbY - 40, clear of the bulb's top at bulbY - 26.
            // Even marks are 16 long and odd ones 8, so both end marks are long.
            for (int i = 0; i <= 8; ++i) {
                double y = tubeTop + 10 + i * (bulbY - tubeTop - 50) / 8.0;
                line(cr, cx + 18, y, cx + (i % 2 ? 26 : 34), y, pal::ink, 3);
            }
            circle(cr, cx - 28, tubeTop + 14, 8);
            fill(cr, pal::red);
            circle(cr, cx - 28, bulbY - 44, 8);
            fill(cr, pal::blue);
            break;
    }
}

enum class CupPart { Saucer, Body, Drink, Front };

void cup(Canvas& cv, CupPart part) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // The right margin is 20 wider than the left to hold the handle: its centre is at w - 56, and
    // radius 34 plus half of the 22 wide stroke reaches w - 11. The cup's middle is therefore w /
    // 2 - 10, which the saucer uses too.
    const double l = 44, r = w - 64, top = 22, bottom = h - 24;
    switch (part) {
        case CupPart::Saucer:
            ellipse(cr, w / 2 - 10, h - 16, w / 2 - 16, 14);
            fillShaded(cr, pal::white, 4);
            break;
        case CupPart::Body:
            cairo_new_path(cr);
            cairo_arc(cr, r + 8, h * 0.48, 34, -1.6, 1.6);
            stroke(cr, pal::ink, 22);
            // The same arc again but narrower: 14 over 22 leaves an ink border of 4 on each side.
            cairo_new_path(cr);
            cairo_arc(cr, r + 8, h * 0.48, 34, -1.6, 1.6);
            stroke(cr, pal::orange, 14);
            poly(cr, {{l, top}, {r, top}, {r - 14, bottom}, {l + 14, bottom}});
            fillShaded(cr, pal::orange, 5);
            break;
        case CupPart::Drink:
            // Shares its centre with the rim in the Front layer but is 6 narrower on each side, so
            // the drink lies within the rim. The gradient spans exactly its height, 14 either way
            // from top + 4.
            ellipse(cr, (l + r) / 2, top + 4, (r - l) / 2 - 6, 14);
            fillV(cr, top - 10, top + 18, hex(0x9a5a36), hex(0x6e3a22), 3);
            ellipse(cr, (l + r) / 2 - 18, top + 2, 20, 5);
            fill(cr, hex(0xc98a60));
            break;
        case CupPart::Front:
            ellipse(cr, (l + r) / 2, top + 4, (r - l) / 2, 16);
            stroke(cr, pal::ink, 4);
            heart(cr, (l + r) / 2, h * 0.55, 56, 48);
            fillShaded(cr, pal::white, 3);
            line(cr, l + 16, top + 30, l + 26, bottom - 26, pal::white.withAlpha(0.6), 6);
            break;
    }
}

void diningRoom(Canvas& cv) {
    kitchen(cv, pal::wallLilac, hex(0xd4c4ff));
    cairo_t* cr = cv.cr();
    window(cr, 250, 60, 150, 130);
    window(cr, 640, 60, 150, 130);
}

void tvTable(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 70, 4, w - 140, 74, 10);
    fillShaded(cr, pal::purple, 4);
    rrect(cr, 84, 14, w - 168, 54, 6);
    fillV(cr, 14, 68, pal::skyTop, pal::sky, 3);
    rrect(cr, 10, 80, w - 20, h - 84, 10);
    fillShaded(cr, pal::wood, 4);
    line(cr, w / 2, 86, w / 2, h - 10, pal::woodDark, 3);
}

// The centre sits ry + 4 above the bottom edge, so an ellipse of half-height ry ends 4 short of
// it. With ry 14 the centre is 18 up.
void bottomShadowCanvas(Canvas& cv, double rx, double ry) {
    softShadow(cv.cr(), cv.width() / 2.0, cv.height() - ry - 4, rx, ry, 0.3);
}

void diningTable(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Legs, then a big top from y 0 to 190 with a cloth: the plates and foods lie on it.
    for (double x : {40.0, w - 64}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x, 170, 24, h - 174);
        fillV(cr, 170, h, pal::wood, pal::woodDark, 4);
    }
    // The top reaches down to 196 and must follow the legs, to cover their upper ends from 170.
    rrect(cr, 6, 6, w - 12, 190, 40);
    fillShaded(cr, pal::woodLight, 5);
    rrect(cr, 30, 18, w - 60, 166, 30);
    fillShaded(cr, hex(0xfff4c8), 4);
    for (int i = 0; i < 9; ++i) {
        circle(cr, 60 + i * (w - 120) / 8, 176, 7);
        fill(cr, pal::red.withAlpha(0.7));
    }
}

void plate(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    ellipse(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 4);
    fillShaded(cr, pal::white, 3);
    ellipse(cr, w / 2, h / 2, w / 2 - 16, h / 2 - 12);
    stroke(cr, pal::sky, 3);
}

void sidePanel(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 6, 6, w - 12, h - 12, 30);
    fillShaded(cr, pal::wood, 5);
    rrect(cr, 20, 20, w - 40, h - 40, 20);
    fillV(cr, 20, h - 20, pal::cream, hex(0xffe8b8), 4);
    for (int i = 0; i < 4; ++i) {
        circle(cr, w / 2, 42 + i * 127, 46);
        fill(cr, pal::white.withAlpha(0.7));
    }
}

// The size follows the shorter side, less 4. The shadow and the coloured picture both come through
// here, so on equal canvases the slot's outline matches the food.
void foodPicture(Canvas& cv, int which) {
    food(cv.cr(), which, cv.width() / 2.0, cv.height() / 2.0, std::min(cv.width(), cv.height()) - 4.0);
}

// The slot's silhouette: the food's own outline in a soft grey.
void foodShadow(Canvas& cv, int which) {
    cairo_t* cr = cv.cr();
    // The food goes to a temporary surface, so its colours never reach the canvas and only its
    // alpha is used by the mask below.
    cairo_push_group(cr);
    foodPicture(cv, which);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    // Set after the pop on purpose: cairo_pop_group restores the state saved by the push, so a
    // colour set inside the group would be lost.
    setColour(cr, hex(0x7a7080, 0.45));
    cairo_mask(cr, shape);
    // cairo_pop_group hands its reference to the caller, who has to release it once the mask is
    // painted.
    cairo_pattern_destroy(shape);
}

}  // namespace

// Nothing is drawn here. Each entry pairs a file name with a function that takes a canvas, and the
// lambdas fix the extra part argument.
void addDrinkPictures(Catalogue& c) {
    c.push_back({"Drink_Bg_Ipad.png", drinkBackground});
    c.push_back({"Drink_Table.png", drinkTable});
    c.push_back({"Drink_Thermometer_1.png", [](Canvas& cv) { thermometer(cv, ThermoPart::Back); }});
    c.push_back({"Drink_Thermometer_2.png", [](Canvas& cv) { thermometer(cv, ThermoPart::Column); }});
    c.push_back({"Drink_Thermometer_3.png", [](Canvas& cv) { thermometer(cv, ThermoPart::Front); }});
    c.push_back({"Drink_Cup_0.png", [](Canvas& cv) { cup(cv, CupPart::Saucer); }});
    c.push_back({"Drink_Cup_1.png", [](Canvas& cv) { cup(cv, CupPart::Body); }});
    c.push_back({"Drink_Cup_2.png", [](Canvas& cv) { cup(cv, CupPart::Drink); }});
    c.push_back({"Drink_Cup_3.png", [](Canvas& cv) { cup(cv, CupPart::Front); }});
}

void addFoodPictures(Catalogue& c) {
    c.push_back({"GoodView_Bg_Ipad.png", diningRoom});
    c.push_back({"GoodView_tv_table.png", tvTable});
    c.push_back({"GoodView_chair_sadow.png", [](Canvas& cv) { bottomShadowCanvas(cv, 70, 14); }});
    c.push_back({"GoodView_Table_Shadow_1.png", [](Canvas& cv) { bottomShadowCanvas(cv, 220, 24); }});
    c.push_back({"GoodView_chair.png", [](Canvas& cv) {
                     chair(cv.cr(), 6, 6, cv.width() - 12, cv.height() - 12, pal::orange);
                 }});
    c.push_back({"GoodView_Table.png", diningTable});
    for (int i = 1; i <= 3; ++i) c.push_back({"GoodView_Table_Plate_" + std::to_string(i) + ".png", plate});
    c.push_back({"GoodView_Panel.png", sidePanel});
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        // i is captured by value because the function outlives this loop; a reference would dangle
        // by the time it is called.
        c.push_back({"GoodView_Hint_Shadow_" + n + ".png", [i](Canvas& cv) { foodShadow(cv, i); }});
        c.push_back({"GoodView_Hint_Obj_" + n + ".png", [i](Canvas& cv) { foodPicture(cv, i); }});
        c.push_back({"GoodView_Used_" + n + ".png", [i](Canvas& cv) { foodPicture(cv, i); }});
    }
}

}  // namespace pics

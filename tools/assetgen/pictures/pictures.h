// The catalogue of placeholder pictures: one painter per picture name of the manifest. Each
// screen's file adds its own entries; the pictures generator looks names up here and draws
// each picture at the size the manifest gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/pictures/draw.h"

namespace pics {

struct Picture {
    std::string name;
    std::function<void(Canvas&)> paint;  // draws at the canvas's own size
};

using Catalogue = std::vector<Picture>;

void addInterfacePictures(Catalogue& c);  // splash, title screen, chooser, panel, popup, hands
void addHubPictures(Catalogue& c);
void addBathroomPictures(Catalogue& c);
void addDrinkPictures(Catalogue& c);
void addFoodPictures(Catalogue& c);
void addDoorPictures(Catalogue& c);
void addStairsPictures(Catalogue& c);
void addTablePictures(Catalogue& c);
void addParticlePictures(Catalogue& c);

// Every picture we know how to draw.
const Catalogue& catalogue();
const Picture* findPicture(const std::string& name);

// A picture drawn at its size, as PNG bytes; empty when the name is unknown.
std::vector<unsigned char> renderPicture(const std::string& name, int width, int height);

// ---- pieces shared by several screens
// The button sprites' squeeze across and stretch upwards on screen, undone in the drawing.
inline constexpr double kBtnScaleX = 0.74;
inline constexpr double kBtnScaleY = 1.26;

// A round button badge; `yScale` is the sprite's extra vertical scale (BTN_SCALE_Y), undone here
// so the badge looks round on screen. Leaves the context translated to the badge centre and
// scaled so that icons are drawn in a square space of radius `r` (returned).
double beginBadge(Canvas& cv, const Col& colour, double yScale);
void endBadge(Canvas& cv);
// Icons drawn in the square space set up by beginBadge (centre 0,0, radius r).
void iconGear(cairo_t* cr, double r);
void iconHouse(cairo_t* cr, double r);
void iconNote(cairo_t* cr, double r);
void iconSpeaker(cairo_t* cr, double r);
void iconShare(cairo_t* cr, double r);
void iconGlobe(cairo_t* cr, double r);
void iconBack(cairo_t* cr, double r);
void iconCross(cairo_t* cr, double r);  // the red "off" slash

// A wooden floor of planks over the rectangle, seen slightly from above.
void woodFloor(cairo_t* cr, double x, double y, double w, double h, const Col& base);
// A wall with a soft pattern (dots), over the rectangle.
void patternWall(cairo_t* cr, double x, double y, double w, double h, const Col& base, const Col& dots);
// Square tiles.
void tiles(cairo_t* cr, double x, double y, double w, double h, double size, const Col& a, const Col& b);
// A window with sky behind it.
void window(cairo_t* cr, double x, double y, double w, double h);
// A wooden door (closed), with knob; `colour` the paint.
void door(cairo_t* cr, double x, double y, double w, double h, const Col& colour);
// A puddle of water.
void puddle(cairo_t* cr, double cx, double cy, double rx, double ry, int seed);
// A chair seen from the front (back rest up).
void chair(cairo_t* cr, double x, double y, double w, double h, const Col& colour);
// Food pictures for the food-choice activity (1-4 good, 5-8 junk), in a box of side `s`.
void food(cairo_t* cr, int which, double cx, double cy, double s);

}  // namespace pics

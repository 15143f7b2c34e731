// The front-door activity and the close-up of the door chain.
#include <cmath>

#include "tools/assetgen/pictures/pictures.h"

namespace pics {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The door opening in the hall pictures: x 421..721, y 92..612 (down), as the door sprites lie.
constexpr double kDoorX = 421, kDoorY = 92, kDoorW = 300, kDoorH = 520;

// Shared by the plain background and the front layer, so their walls and floors match. The white
// strip runs from y 590 to 604 and covers the seam where wall meets floor at 600.
void hallWall(cairo_t* cr, double w, double h) {
    patternWall(cr, 0, 0, w, 600, pal::wallPeach, hex(0xffbfa0));
    woodFloor(cr, 0, 600, w, h - 600, pal::floorWood);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 590, w, 14);
    fillInk(cr, pal::white, 3);
}

void hallBackground(Canvas& cv) { hallWall(cv.cr(), cv.width(), cv.height()); }

void hallFront(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // The same wall with the doorway cut out: whoever stands outside is seen only through it.
    cairo_push_group(cr);
    // Until the pop, drawing goes to a temporary transparent surface, so the cut below erases this
    // layer alone and not what the canvas already holds.
    hallWall(cr, w, h);
    // shoe rack and a plant, to make the hall homely
    rrect(cr, 90, 520, 220, 80, 10);
    fillShaded(cr, pal::wood, 4);
    for (int i = 0; i < 3; ++i) {
        ellipse(cr, 130 + i * 70, 548, 26, 12);
        fillInk(cr, i == 1 ? pal::blue : pal::red, 3);
    }
    poly(cr, {{820, 520}, {900, 520}, {886, 600}, {834, 600}});
    fillShaded(cr, pal::orange, 4);
    for (int i = 0; i < 5; ++i) {
        // Each leaf turns about the pot's rim at (860, 522), from -0.8 to 0.8 radians. Its ellipse
        // is centred 60 above that pivot with a half-height of 58, so the leaves meet near the
        // rim. Save and restore keep one leaf's turn from adding to the next.
        cairo_save(cr);
        cairo_translate(cr, 860, 522);
        cairo_rotate(cr, (i - 2) * 0.4);
        ellipse(cr, 0, -60, 16, 58);
        fillShaded(cr, pal::leaf, 3);
        cairo_restore(cr);
    }
    // Clears to full transparency, so it must follow everything drawn in the group. The hole ends
    // at 92 + 520 = 612, 12 pixels below the floor line, and takes a strip of floor with it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_rectangle(cr, kDoorX, kDoorY, kDoorW, kDoorH);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void outside(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    fillV(cr, 0, h * 0.6, pal::skyTop, pal::sky, 0);
    wobblyEllipse(cr, w * 0.3, h * 0.18, 60, 24, 0.2, 6, 3);
    fill(cr, pal::white);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
    fill(cr, pal::grass);
    poly(cr, {{w * 0.35, h * 0.6}, {w * 0.65, h * 0.6}, {w * 0.9, h}, {w * 0.1, h}});
    fill(cr, pal::sand);
    for (int i = 0; i < 6; ++i) {
        circle(cr, 20 + i * 52, h * 0.7 + (i % 2) * 30, 7);
        fill(cr, i % 2 ? pal::yellow : pal::pink);
    }
}

void closedDoor(Canvas& cv) {
    door(cv.cr(), 0, 0, cv.width(), cv.height(), hex(0xe9775a));
    cairo_t* cr = cv.cr();
    // peephole
    circle(cr, cv.width() / 2.0, cv.height() * 0.3, 9);
    fillInk(cr, pal::metal, 3);
}

void openDoor(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double h = cv.height();
    // The door has swung into the hall on its left hinge: only its edge is left to see.
    poly(cr, {{0, 0}, {70, -0.0 + 30}, {70, h - 30}, {0, h}});
    fillV(cr, 0, h, hex(0xf09a80), hex(0xc85a40), 4);
    circle(cr, 52, h * 0.52, 8);
    fillShaded(cr, pal::yellow, 3);
}

void frame(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Centres the doorway in the frame: a canvas 360 wide gives posts of 30. The inner rectangle
    // is kDoorH + top high, so it runs down to h and leaves no such bar across the foot.
    const double side = (w - kDoorW) / 2, top = (h - kDoorH) / 2;
    cairo_new_path(cr);
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, side, top, kDoorW, kDoorH + top);
    // Both rectangles are in one path, and even-odd counts their overlap as outside, which leaves
    // the doorway unpainted. The default winding rule would fill it, as both run the same way
    // round.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillV(cr, 0, h, pal::white, pal::cream.darker(0.06), 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void chainSprite(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, w / 2 - 12, 4, 24, 34, 6);
    fillShaded(cr, pal::metalDark, 3);
    // Links are 26 high but 20 apart, so neighbours overlap by 6 and look joined. The 8-pixel ink
    // stroke under the 4-pixel metal one leaves a rim of 2 on each side.
    for (int i = 0; i < 5; ++i) {
        ellipse(cr, w / 2, 46 + i * 20, 9, 13);
        stroke(cr, pal::ink, 8);
        ellipse(cr, w / 2, 46 + i * 20, 9, 13);
        stroke(cr, pal::metal, 4);
    }
    circle(cr, w / 2, h - 20, 15);
    fillShaded(cr, pal::yellow, 3);
}

void ringInset(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 4, 4, w - 8, h - 8, 24);
    // Holds the bricks inside the rounded shape; a clip can only shrink, so the restore is what
    // lifts it.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    fill(cr, hex(0xe98a6a));
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 7; ++col) {
            rrect(cr, col * 40 - (row % 2) * 20, row * 24, 36, 20, 3);
            fill(cr, hex(0xd86f50));
        }
    }
    cairo_restore(cr);
    // Drawn after the restore, because the clip would cut off the outer half of this 8-pixel
    // border.
    rrect(cr, 4, 4, w - 8, h - 8, 24);
    stroke(cr, pal::white, 8);
    // the bell plate sits behind the button at (-52, +67) from the centre (y up)
    rrect(cr, w / 2 - 52 - 26, h / 2 - 67 - 26, 52, 52, 10);
    fillShaded(cr, pal::cream, 3);
}

void bell(Canvas& cv, bool on) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // Three discs of alpha 0.25, each 5 smaller in radius, build up inwards from 0.25 to 0.44 to
    // 0.58, which gives a soft glow.
    if (on) {
        for (int i = 0; i < 3; ++i) {
            circle(cr, w / 2, h / 2, w / 2 - 2 - i * 5);
            fill(cr, pal::yellow.withAlpha(0.25));
        }
    }
    circle(cr, w / 2, h / 2, w * 0.3);
    fillShaded(cr, on ? pal::yellow : pal::metal, 3);
    circle(cr, w / 2, h / 2, w * 0.12);
    fill(cr, on ? pal::orange : pal::metalDark);
}

// An arm reaching from the picture's corner to a paw at `paw` (image coordinates).
void visitorHand(Canvas& cv, bool tiger, bool claws) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // The fingertip lands on the bell: (-41, +73) from the centre for the tiger (drawn so that
    // mirroring puts it at +41), (+41, +73) for the panda.
    const Pt paw{w / 2 + (tiger ? -41 : 41), h / 2 - 73};
    const Pt from{tiger ? w + 30 : -30, h + 30};
    const Col fur = tiger ? pal::orange : pal::black;
    const double t = 56;
    line(cr, from.x, from.y, paw.x, paw.y, pal::ink, t + 8);
    line(cr, from.x, from.y, paw.x, paw.y, fur, t);
    if (tiger) {
        const double dx = paw.x - from.x, dy = paw.y - from.y, len = std::hypot(dx, dy);
        for (int i = 1; i <= 4; ++i) {
            double f = 0.2 + i * 0.15;
            Pt c{from.x + dx * f, from.y + dy * f};
            // The arm's unit normal scaled to 25.2, which is 0.45 of its width of 56. A stripe
            // starts near one edge and ends a little past the middle.
            double nx = -dy / len * t * 0.45, ny = dx / len * t * 0.45;
            line(cr, c.x - nx, c.y - ny, c.x + nx * 0.3, c.y + ny * 0.3, pal::black, 7);
        }
    }
    circle(cr, paw.x, paw.y, 34);
    fillShaded(cr, fur, 4);
    ellipse(cr, paw.x, paw.y + 6, 14, 11);
    fill(cr, tiger ? pal::cream : hex(0x6b5f72));
    for (int i = -1; i <= 1; ++i) {
        // With y down, -pi/2 points up. The toes fan out 0.6 radians apart, and the whole fan
        // leans 0.5 the way the arm reaches, left for the tiger and right for the panda.
        double a = -kPi / 2 + i * 0.6 + (tiger ? -0.5 : 0.5);
        Pt toe{paw.x + std::cos(a) * 22, paw.y + std::sin(a) * 22};
        circle(cr, toe.x, toe.y, 7);
        fill(cr, tiger ? pal::cream : hex(0x6b5f72));
        if (claws) {
            // The tip lies 20 from the toe's centre and the toe's radius is 7, so 13 pixels of
            // claw show.
            poly(cr, {{toe.x + std::cos(a) * 6 - 4, toe.y + std::sin(a) * 6},
                      {toe.x + std::cos(a) * 20, toe.y + std::sin(a) * 20},
                      {toe.x + std::cos(a) * 6 + 4, toe.y + std::sin(a) * 6}});
            fillInk(cr, pal::white, 2);
        }
    }
}

void choiceButton(Canvas& cv, bool open) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    rrect(cr, 8, 10, w - 14, h - 14, 40);
    fill(cr, pal::ink.withAlpha(0.3));
    rrect(cr, 4, 4, w - 14, h - 14, 40);
    fillShaded(cr, open ? pal::green : pal::red, 5);
    // Widened by 1/0.74 so the door looks upright on screen.
    cairo_save(cr);
    cairo_translate(cr, w / 2 - 4, h / 2 - 4);
    // The door's 60 units become about 81 pixels here and look like 60 again once the button is
    // squeezed.
    cairo_scale(cr, 1 / kBtnScaleX, 1);
    const double dw = 60, dh = 110;
    rrect(cr, -dw / 2 - 8, -dh / 2 - 8, dw + 16, dh + 12, 8);
    fillInk(cr, pal::white, 4);
    if (open) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -dw / 2, -dh / 2, dw, dh);
        fill(cr, pal::sky);
        poly(cr, {{-dw / 2, -dh / 2}, {-dw / 2 + 22, -dh / 2 + 10}, {-dw / 2 + 22, dh / 2 - 10}, {-dw / 2, dh / 2}});
        fillInk(cr, hex(0xe9775a), 3);
    } else {
        door(cr, -dw / 2, -dh / 2, dw, dh, hex(0xe9775a));
        rrect(cr, 8, -6, 26, 22, 5);
        fillShaded(cr, pal::yellow, 3);
        cairo_new_path(cr);
        // From pi to 2 pi is the upper half circle, as y runs down. It is centred over the lock
        // body, at 8 + 26 / 2 = 21.
        cairo_arc(cr, 21, -8, 9, kPi, 2 * kPi);
        stroke(cr, pal::ink, 4);
    }
    cairo_restore(cr);
}

void lockPopup(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    fill(cr, hex(0x2e2a33, 0.55));
    rrect(cr, 120, 60, w - 240, h - 120, 40);
    fillV(cr, 60, h - 60, hex(0xf2a27f), hex(0xd9785a), 8);
    // the door's edge and the frame beside it
    cairo_new_path(cr);
    cairo_rectangle(cr, 700, 70, 180, h - 140);
    fillV(cr, 70, h - 70, pal::cream, pal::cream.darker(0.08), 5);
    // the fixed plate the chain hangs from, at (626, 362) in this picture
    rrect(cr, 598, 326, 56, 72, 12);
    fillShaded(cr, pal::metal, 4);
    circle(cr, 626, 362, 10);
    fillInk(cr, pal::metalDark, 3);
    // the slotted plate on the frame; the slot is where the physics shape has its walls:
    // x 754..790, y 298..452 in this picture, closed at the bottom
    rrect(cr, 730, 280, 86, 200, 16);
    fillShaded(cr, pal::metal, 4);
    // The slot has to stay in step with chainLockPolygons, which counts from (512, 384) with y up.
    // The walls' inner faces are at 512 + 242.5 = 754.5 and 512 + 278.5 = 790.5, and the right
    // wall's top is at 384 - 86 = 298. Move one without the other and the bead stops against walls
    // that are not where the picture shows them.
    rrect(cr, 753, 296, 38, 166, 18);
    fillInk(cr, hex(0x5a5566), 3);
    for (double y : {290.0, 470.0}) {
        circle(cr, 773, y, 5);
        fill(cr, pal::metalDark);
    }
    // a friendly arrow: pull up
    poly(cr, {{860, 250}, {890, 290}, {870, 290}, {870, 340}, {850, 340}, {850, 290}, {830, 290}});
    fillInk(cr, pal::yellow, 3);
}

void link(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    // A corner radius of half the height rounds the ends fully. Nothing is filled, so the middle
    // stays clear, and the narrower metal stroke leaves 1.25 of ink on each side.
    rrect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    stroke(cr, pal::ink, 6);
    rrect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    stroke(cr, pal::metal, 3.5);
}

void bead(Canvas& cv) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    circle(cr, w / 2, h / 2, w / 2 - 3);
    fillShaded(cr, pal::yellow, 3);
    shine(cr, w / 2, h / 2, w / 2 - 4);
}

}  // namespace

void addDoorPictures(Catalogue& c) {
    c.push_back({"OD_bg_ipad.png", hallBackground});
    c.push_back({"BG_TOP.png", hallFront});
    c.push_back({"OD_door_bg.png", outside});
    c.push_back({"OD_door_close.png", closedDoor});
    c.push_back({"OD_door_open.png", openDoor});
    c.push_back({"OD_frame.png", frame});
    c.push_back({"chain.png", chainSprite});
    c.push_back({"OD_door_hint_Bg.png", ringInset});
    // An entry's function takes just the canvas, so the lambdas fix the flags. Both bell states
    // come from one routine with the same centre, so swapping the pictures does not shift the
    // button.
    c.push_back({"OD_switches_off.png", [](Canvas& cv) { bell(cv, false); }});
    c.push_back({"OD_switches_on.png", [](Canvas& cv) { bell(cv, true); }});
    c.push_back({"tiger_hand_1.png", [](Canvas& cv) { visitorHand(cv, true, false); }});
    c.push_back({"tiger_hand_2.png", [](Canvas& cv) { visitorHand(cv, true, true); }});
    c.push_back({"panda_hand_1.png", [](Canvas& cv) { visitorHand(cv, false, false); }});
    c.push_back({"OD_door_open_hint.png", [](Canvas& cv) { choiceButton(cv, true); }});
    c.push_back({"OD_door_close_hint.png", [](Canvas& cv) { choiceButton(cv, false); }});
    c.push_back({"OD_lock_view_popup.png", lockPopup});
    c.push_back({"Chain_bed_1.png", link});
    c.push_back({"_0000_bead_1.png", bead});
}

}  // namespace pics

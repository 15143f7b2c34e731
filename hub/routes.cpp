/*
 * Holds the walks as data and answers questions about them without calling the engine. routeFor
 * turns a target and a spot into a route number, and findRoute turns that number into a Route from
 * the one table that allRoutes builds on first use. The timing functions read the same steps:
 * seconds resolves a Time, stepDuration gives the time a step takes up, and findOpening adds these
 * up to the moment the activity opens. Animation lengths come in through a function argument, so
 * times can be worked out from any set of lengths. Route numbers, table order and kRouteBySpot
 * have to change together.
 */
#include "hub/routes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace walk {

namespace {

// The routes, exactly as listed: set-up operations first, then the sequences in the order in
// which they start. Every number and every order matters; tests/hub/routes_test.cpp checks the
// opening time of each route against the route index.
std::vector<Route> buildRoutes() {
    // The sequences of a route meet by time alone, so a changed duration in one must be matched in
    // the others. In route 23 the side view walks for 3 s and shows the back view; the back view
    // has waited 3 s, climbs for 3 s and shows the front view at 6 s; the front view was placed at
    // once and has waited 6 s, so it starts down just then. A longer first walk would show the
    // back view already on its way. Entries must stay in number order without gaps, because
    // findRoute uses the number as a position.
    return {
        // ---- from spot 1, beside the stairs ------------------------------------------------
        {1, 1, Target::StairsDoor,
         {clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {show(back), wait(3), show(front), wait(3)}},
          {back, {moveTo(3, 201, 464)}},
          {front, {wait(3), moveTo(0, 201, 464), moveTo(3, 185, 280),
                   together(anim("Drop_To_Stair"), sound("Panda Front_Drop_To_Stair.mp3", 2.06)),
                   open(1)}}}},

        {2, 1, Target::FrontDoor,
         {clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {show(front), wait(3), show(side), wait(3)}},
          {side, {moveTo(0.0001, 50, 85), wait(3), show(side), anim("Idle_EB")}},
          {front, {moveTo(3, 100, 85), wait(1), open(2)}}}},

        {3, 1, Target::Bottle,
         {clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {show(front)}},
          {front, {moveTo(3, 200, 110), anim("Bottle_Eating"), hideBottle(),
                   wait(lengthOf("Bottle_Eating")), open(3)}}}},

        {4, 1, Target::Table,
         {showNow(side),
          clearTracks(front), at(front, 350, 290),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 300, 280), mirrorNow(side)},
         {{side, {zOrder(5), moveTo(3, leftOfTable, 290),
                  together(anim("Impinge"), sound("Panda Side_Impinge.mp3", 0.6)),
                  wait(lengthOf("Impinge")), wait(halfLengthOf("Impinge")), show(front),
                  animLoopingOn("Vertigo_Drop_Down", front),
                  sound("Panda Front_Vertigo_Drop_Down.mp3", 3), open(4)}}}},

        {5, 1, Target::Glass,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 300, 280),
          clearTracks(front), track1(front, "Idle_EB", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 525, 290), wait(2.54), zOrder(5)}},
          {side, {mirror(), wait(0.00001), zOrder(5), moveTo(3, 525, 290), show(front),
                  animOn("Hand_Burn", front),
                  sound("Panda Front_Sad.mp3", halfLengthOf("Hand_Burn")), open(5)}}}},

        {6, 1, Target::Puddle,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 300, 280),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.56), zOrder(5),
                   moveTo(1.5, 880, 150), show(side)}},
          {side, {mirror(), wait(0.00001), zOrder(5), moveTo(3, 850, 290), show(front),
                  moveTo(0.00001, 900, 150), wait(1.56), zOrder(5), mirrorIn(0.0000001),
                  moveTo(3, 1400, 200),
                  together(anim("Slide"), sound("Panda Side_Slide.mp3", 2.8)), open(6)}}}},

        // ---- from spot 2, in the bathroom --------------------------------------------------
        {7, 2, Target::StairsDoor,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 1225, 200),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.56), zOrder(5),
                   moveTo(1.5, 880, 150), show(side), moveTo(0.00001, 201, 464), wait(6),
                   moveTo(3, 185, 280),
                   together(anim("Drop_To_Stair"), sound("Panda Front_Drop_To_Stair.mp3", 2.06))}},
          {back, {wait(0.5), moveTo(0.0001, 900, 150), wait(2.56), zOrder(5),
                  moveTo(1.5, 850, 290), show(side), moveTo(0, 200, 280), wait(3),
                  moveTo(3, 201, 464)}},
          {side, {wait(0.00002), zOrder(5), moveTo(3, 900, 150), show(back),
                  moveTo(0.00001, 800, 290), wait(1.62), zOrder(5), moveTo(3, 250, 280),
                  show(back), wait(3), show(front), open(1)}}}},

        {8, 2, Target::FrontDoor,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 1225, 200),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.56), zOrder(5),
                   moveTo(1.5, 880, 150), show(side), moveTo(0.00001, 190, 280), wait(3),
                   moveTo(3, 100, 85)}},
          {back, {wait(0.5), moveTo(0.0001, 900, 150), wait(2.56), zOrder(5),
                  moveTo(1.5, 850, 290), show(side)}},
          {side, {wait(0.00002), zOrder(5), moveTo(3, 900, 150), show(back),
                  moveTo(0.00001, 800, 290), wait(1.62), zOrder(5), moveTo(3, 250, 280),
                  show(front), moveTo(0, 50, 85), wait(3), show(side), anim("Idle_EB"),
                  wait(halfLengthOf("Idle_EB")), open(2)}}}},

        {9, 2, Target::Glass,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 1225, 200),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.5), zOrder(5), wait(1.5),
                   show(side), moveTo(0.00001, 525, 290), wait(3.15), zOrder(5),
                   anim("Hand_Burn"), sound("Panda Front_Sad.mp3", halfLengthOf("Hand_Burn"))}},
          {back, {wait(0.5), moveTo(0.0001, 900, 150), wait(2.56), zOrder(5),
                  moveTo(1.5, 850, 290), show(side)}},
          {side, {wait(0.00002), zOrder(5), moveTo(3, 900, 150), show(back),
                  moveTo(0.00001, 800, 290), wait(1.62), zOrder(5), moveTo(3, 500, 290),
                  show(front), wait(halfLengthOf("Hand_Burn")), open(5)}}}},

        {10, 2, Target::Table,
         {showNow(side),
          at(front, 760, 290),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 1225, 200),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{back, {wait(0.5), moveTo(0.0001, 900, 150), wait(2.56), zOrder(5),
                  moveTo(1.5, 850, 290), show(side)}},
          {side, {zOrder(5), moveTo(3, 900, 150), show(back), moveTo(0.00001, 800, 290),
                  wait(1.62), zOrder(5), moveTo(1, rightOfTable, 290),
                  together(anim("Impinge"), sound("Panda Side_Impinge.mp3", 0.6)),
                  wait(lengthOf("Impinge")), wait(halfLengthOf("Impinge")), show(front),
                  animLoopingOn("Vertigo_Drop_Down", front),
                  sound("Panda Front_Vertigo_Drop_Down.mp3", 3), open(4)}}}},

        {11, 2, Target::Bottle,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 1225, 200),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 950, 120), wait(2.56), zOrder(9),
                   moveTo(1.5, 850, 20), show(side), moveTo(0, 350, 20), wait(3.15), zOrder(9),
                   anim("Bottle_Eating"), hideBottle()}},
          {side, {wait(0.00002), zOrder(9), moveTo(3, 900, 150), show(front),
                  moveTo(0.00001, 800, 20), wait(1.62), zOrder(9), moveTo(3, 350, 20),
                  show(front), wait(lengthOf("Bottle_Eating")), open(3)}}}},

        // ---- from spot 3, in the front of the room -----------------------------------------
        {12, 3, Target::StairsDoor,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 600, 25),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.56), zOrder(5),
                   moveTo(1.5, 880, 150), show(side), moveTo(0.00001, 201, 464), wait(6),
                   moveTo(3, 185, 280),
                   together(anim("Drop_To_Stair"), sound("Panda Front_Drop_To_Stair.mp3", 2.06))}},
          {back, {moveTo(0.0001, 900, 30), wait(1.6), zOrder(9), moveTo(1.5, 900, 150),
                  zOrder(5), moveTo(1.5, 850, 290), show(side), moveTo(0, 200, 280), wait(3),
                  moveTo(3, 201, 464)}},
          {side, {wait(0.00002), zOrder(9), mirror(), moveTo(1.5, 900, 30), show(back),
                  moveTo(0.00001, 800, 290), wait(3.12), zOrder(5), moveTo(3, 250, 280),
                  show(back), wait(3), show(front), open(1)}}}},

        {13, 3, Target::FrontDoor,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 750, 25),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.56), zOrder(5),
                   moveTo(1.5, 880, 150), show(side), moveTo(0.00001, 201, 280), wait(3),
                   moveTo(3, 100, 85)}},
          {back, {moveTo(0.0001, 900, 30), wait(1.6), zOrder(9), moveTo(1.5, 900, 150),
                  zOrder(5), moveTo(1.5, 850, 290), show(side)}},
          {side, {wait(0.00002), zOrder(9), mirror(), moveTo(1.5, 900, 30), show(back),
                  moveTo(0.00001, 800, 290), wait(3.12), zOrder(5), moveTo(3, 250, 280),
                  show(front), moveTo(0, 50, 85), wait(3), show(side), anim("Idle_EB"),
                  wait(halfLengthOf("Idle_EB")), open(2)}}}},

        {14, 3, Target::Glass,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 750, 25),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.55), zOrder(5), wait(1.5),
                   show(side), moveTo(0.00001, 525, 290), wait(3.1), anim("Hand_Burn"),
                   sound("Panda Front_Sad.mp3", halfLengthOf("Hand_Burn"))}},
          {back, {moveTo(0.0001, 900, 30), wait(1.6), zOrder(9), moveTo(1.5, 900, 150),
                  zOrder(5), moveTo(1.5, 850, 290), show(side)}},
          {side, {wait(0.00002), zOrder(9), mirror(), moveTo(1.5, 900, 30), show(back),
                  moveTo(0.00001, 800, 290), wait(3.12), zOrder(5), moveTo(3, 500, 290),
                  show(front), wait(halfLengthOf("Hand_Burn")), open(5)}}}},

        {15, 3, Target::Table,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 750, 25),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(2.55), zOrder(5), wait(1.5),
                   show(side), moveTo(0.00001, 525, 290), wait(3.1), moveTo(0.00001, 760, 290)}},
          {back, {moveTo(0.0001, 900, 30), wait(1.6), zOrder(9), moveTo(1.5, 900, 150),
                  zOrder(5), moveTo(1.5, 850, 290), show(side)}},
          {side, {wait(0.00002), zOrder(9), mirror(), moveTo(1.5, 900, 30), show(back),
                  moveTo(0.00001, 800, 290), wait(3.12), zOrder(5), moveTo(1, rightOfTable, 290),
                  together(anim("Impinge"), sound("Panda Side_Impinge.mp3", 0.6)),
                  wait(lengthOf("Impinge")), wait(halfLengthOf("Impinge")), show(front),
                  animLoopingOn("Vertigo_Drop_Down", front),
                  sound("Panda Front_Vertigo_Drop_Down.mp3", 3), open(4)}}}},

        {16, 3, Target::Puddle,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 750, 25),
          clearTracks(back), track1(back, "Stair_up_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {back, {moveTo(0.0001, 900, 30), wait(1.6), zOrder(9), moveTo(1.5, 900, 150),
                  show(side)}},
          {side, {wait(0.00002), zOrder(9), mirror(), moveTo(1.5, 900, 30), show(back),
                  moveTo(0.00001, 1000, 150), wait(1.6), zOrder(5), mirror(),
                  moveTo(3, 1400, 170),
                  together(anim("Slide"), sound("Panda Side_Slide.mp3", 2.8)), open(6)}}}},

        {17, 3, Target::Bottle,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 550, 25),
          clearTracks(back), track1(back, "Stair_up_Quick", looping),
          clearTracks(front), track1(front, "Idle_EB", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 200, 110), wait(2.1), zOrder(9),
                   anim("Bottle_Eating"), hideBottle()}},
          {back, {moveTo(0.00001, 120, 30), wait(1.5), moveTo(1, 150, 110)}},
          {side, {wait(0.00002), zOrder(9), moveTo(1.5, 150, 30), show(back), wait(1),
                  show(front), wait(lengthOf("Bottle_Eating")), open(3)}}}},

        // ---- from spot 4, at the bottle ----------------------------------------------------
        {18, 4, Target::StairsDoor,
         {clearTracks(back), track1(back, "Stair_up_Quick", looping), at(back, 200, 110),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(back)}},
          {front, {moveTo(0.0001, 201, 464), wait(6), moveTo(3, 185, 280),
                   together(anim("Drop_To_Stair"), sound("Panda Front_Drop_To_Stair.mp3", 2.06)),
                   open(1)}},
          {back, {moveTo(3, 185, 280), moveTo(3, 201, 464), show(front)}}}},

        {19, 4, Target::FrontDoor,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 140, 110)},
         {{hub, {show(side)}},
          {side, {moveTo(1.5, 50, 85), anim("Idle_EB"), open(2)}}}},

        {20, 4, Target::Table,
         {clearTracks(front), at(front, 350, 290),
          clearTracks(back), track1(back, "Stair_up_Quick", looping), at(back, 200, 110),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 300, 280)},
         {{hub, {wait(0.00001), show(back)}},
          {side, {wait(3), show(side), mirror(), moveTo(3, leftOfTable, 290),
                  together(anim("Impinge"), sound("Panda Side_Impinge.mp3", 0.6)),
                  wait(lengthOf("Impinge")), wait(halfLengthOf("Impinge")), show(front),
                  animLoopingOn("Vertigo_Drop_Down", front),
                  sound("Panda Front_Vertigo_Drop_Down.mp3", 3), open(4)}},
          {back, {moveTo(3, 185, 280)}}}},

        {21, 4, Target::Glass,
         {clearTracks(back), track1(back, "Stair_up_Quick", looping), at(back, 200, 110),
          clearTracks(front), track1(front, "Idle_EB", notLooping),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 300, 280)},
         {{hub, {wait(0.00001), show(back)}},
          {front, {wait(0.5), moveTo(0.0001, 525, 290), wait(5.54), zOrder(5)}},
          {side, {wait(3), show(side), mirror(), moveTo(3, 525, 290), show(front),
                  animOn("Hand_Burn", front),
                  sound("Panda Front_Sad.mp3", halfLengthOf("Hand_Burn")), open(5)}},
          {back, {moveTo(3, 185, 280)}}}},

        {22, 4, Target::Puddle,
         {clearTracks(back), track1(back, "Stair_up_Quick", looping), at(back, 200, 110),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 300, 280)},
         {{hub, {wait(0.00001), show(back)}},
          {front, {wait(0.5), moveTo(0.0001, 850, 290), wait(5.56), zOrder(5),
                   moveTo(1.5, 880, 150), show(side)}},
          {side, {wait(3), show(side), mirror(), moveTo(3, 850, 290), show(front),
                  moveTo(0.00001, 900, 150), wait(1.58), zOrder(5), mirrorIn(0.0000001),
                  moveTo(3, 1400, 200),
                  together(anim("Slide"), sound("Panda Side_Slide.mp3", 2.8)), open(6)}},
          {back, {moveTo(3, 185, 280)}}}},

        // ---- from spot 5, at the glass -----------------------------------------------------
        {23, 5, Target::StairsDoor,
         {clearTracks(back), track1(back, "Stair_up_Quick", looping), at(back, 185, 280),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 525, 280),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {moveTo(0.0001, 201, 464), wait(6), moveTo(3, 185, 280),
                   together(anim("Drop_To_Stair"), sound("Panda Front_Drop_To_Stair.mp3", 2.06)),
                   open(1)}},
          {side, {moveTo(3, 185, 280), show(back)}},
          {back, {wait(3), moveTo(3, 201, 464), show(front)}}}},

        {24, 5, Target::FrontDoor,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 525, 280),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {moveTo(0.0001, 201, 280), wait(3), moveTo(3, 100, 85)}},
          {side, {moveTo(3, 185, 280), show(front), wait(3), moveTo(0.0001, 50, 85), show(side),
                  anim("Idle_EB"), wait(halfLengthOf("Idle_EB")), open(2)}}}},

        {25, 5, Target::Bottle,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 525, 280),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {moveTo(0.0001, 201, 280), wait(3), moveTo(3, 200, 110),
                   anim("Bottle_Eating"), hideBottle()}},
          {side, {moveTo(3, 185, 280), show(front), wait(3), wait(lengthOf("Bottle_Eating")),
                  open(3)}}}},

        {26, 5, Target::Table,
         {clearTracks(front), at(front, 350, 290),
          clearTracks(side), track1(side, "Walk_EB", looping), at(side, 525, 280)},
         {{hub, {wait(0.00001), show(side)}},
          {side, {moveTo(2, 185, 280), together(mirrorIn(0.00001), moveTo(0.00001, 300, 280)),
                  moveTo(1.5, leftOfTable, 290),
                  together(anim("Impinge"), sound("Panda Side_Impinge.mp3", 0.6)),
                  wait(lengthOf("Impinge")), wait(halfLengthOf("Impinge")), show(front),
                  animLoopingOn("Vertigo_Drop_Down", front),
                  sound("Panda Front_Vertigo_Drop_Down.mp3", 3), open(4)}}}},

        {27, 5, Target::Puddle,
         {clearTracks(side), track1(side, "Walk_EB", looping), at(side, 525, 280),
          clearTracks(front), track1(front, "Stair_Down_Quick", looping)},
         {{hub, {wait(0.00001), show(side)}},
          {front, {wait(0.5), moveTo(0.0001, 800, 290), wait(2.56), zOrder(5),
                   moveTo(1.5, 850, 150), show(side)}},
          {side, {wait(0.00002), mirrorIn(0.00001), moveTo(3, 800, 290), show(front),
                  moveTo(0.00001, 900, 150), wait(1.56), mirrorIn(0.00001), moveTo(3, 1400, 200),
                  together(anim("Slide"), sound("Panda Side_Slide.mp3", 2.8)), open(6)}}}},

        // ---- already at the target: the mishap only ----------------------------------------
        {28, 4, Target::Bottle,
         {clearTracks(front)},
         {{hub, {show(front)}},
          {front, {anim("Bottle_Eating"), hideBottle(), wait(lengthOf("Bottle_Eating")),
                   open(3)}}}},

        {29, 5, Target::Glass,
         {clearTracks(front)},
         {{hub, {show(front)}},
          {front, {anim("Hand_Burn"), sound("Panda Front_Sad.mp3", halfLengthOf("Hand_Burn")),
                   wait(1), open(5)}}}},

        {30, 2, Target::Puddle,
         {clearTracks(side)},
         {{hub, {show(side)}},
          {side, {together(anim("Slide"), sound("Panda Side_Slide.mp3", 2.8)), open(6)}}}},
    };
}

// Route numbers by target (rows, in tap order) and spot (columns 1 to 5).
constexpr std::array<std::array<int, 5>, 6> kRouteBySpot = {{
    /* puddle      */ {6, 30, 16, 22, 27},
    /* bottle      */ {3, 11, 17, 28, 25},
    /* glass       */ {5, 9, 14, 21, 29},
    /* table       */ {4, 10, 15, 20, 26},
    /* stairs door */ {1, 7, 12, 18, 23},
    /* front door  */ {2, 8, 13, 19, 24},
}};

// Activity index by target, in tap order.
constexpr std::array<int, 6> kActivityOfTarget = {6, 3, 5, 4, 1, 2};

// Pairs an animation with the view whose skeleton its length is read from. The name is a view of a
// string literal, so it stays valid for the whole run.
struct LengthSource {
    std::string_view animation;
    Actor view;
};
// Covers every animation whose length the routes above ask for. The sequence that waits is often
// not on the view that plays: in route 9 the side sequence waits half of Hand_Burn while the front
// view plays it, so the length has to be looked up by name. Idle_EB is listed for the side view
// because the routes that wait on its length play it there, although some also loop it on the
// front view.
constexpr std::array<LengthSource, 4> kLengthSources = {{
    {"Hand_Burn", Actor::Front},
    {"Bottle_Eating", Actor::Front},
    {"Impinge", Actor::Side},
    {"Idle_EB", Actor::Side},
}};

}  // namespace

// Builds the table on the first call and hands out the same one afterwards. Building it is costly
// enough to do once, since the initializer list is copied into the vector with all its nested
// steps. The vector is const and never grows, so references and pointers into it, such as those
// from findRoute, stay valid until the program's statics are destroyed.
const std::vector<Route>& allRoutes() {
    // Initialisation of a local static runs exactly once, even if two threads make the first call
    // together, and it does not depend on the order in which other files set up their globals.
    static const std::vector<Route> routes = buildRoutes();
    return routes;
}

// Looks a route up by position, not by searching: number 14 gives element 13, whose own number
// field is 14. The caller does not own the result and must check it for null before use.
const Route* findRoute(int number) {
    const auto& routes = allRoutes();
    // Zero is refused here as well, so the 0 that routeFor returns for an unknown spot turns into
    // a null route instead of wrapping round to a huge index. The upper bound follows the table's
    // size, so a route added at the end can be found without a change here.
    if (number < 1 || number > static_cast<int>(routes.size())) return nullptr;
    return &routes[static_cast<size_t>(number - 1)];
}

// Rows follow the declaration order of Target and columns the spots, so neither may be reordered
// alone. For Target::Glass at spot 3 the row is 2 and the column 2, which gives route 14, the one
// listed with fromSpot 3 and Target::Glass. Each of the thirty pairs has its own route, including
// the three where the panda is already at the target: 28, 29 and 30.
int routeFor(Target target, int spot) {
    // Spots count from 1. Anything outside 1 to 5 gives 0, which is no route's number, so callers
    // can tell it from a real answer.
    if (spot < 1 || spot > 5) return 0;
    // Only the spot is checked above; the target is trusted to be one of the six enumerators, as
    // an enum value made by a cast from another integer would index past the rows.
    return kRouteBySpot[static_cast<size_t>(target)][static_cast<size_t>(spot - 1)];
}

// The array is indexed by the enumerator's value, so it depends on the order of Target just as
// kRouteBySpot does. Target::Puddle is 0 and gives 6; Target::FrontDoor is 5 and gives 2. The
// result equals the number in the open step of every route to that target, for instance open(6) in
// routes 6, 16, 22, 27 and 30, and the two must be kept equal.
int activityOf(Target target) { return kActivityOfTarget[static_cast<size_t>(target)]; }

// Compares the text of the names, not their addresses, so a name built at run time matches as well
// as a literal. The match is exact, including case and underscores. A linear search is enough for
// so short a list.
Actor lengthView(std::string_view animation) {
    for (const auto& s : kLengthSources)
        if (s.animation == animation) return s.view;
    // An unlisted name is not reported; it is simply looked for on the front view. A route that
    // waits on a new animation played by the side or back view therefore needs a row in
    // kLengthSources, or the length is asked of the wrong skeleton.
    return Actor::Front;
}

// Resolves a Time to seconds. With a length of 4 for Hand_Burn, halfLengthOf("Hand_Burn") gives 4
// x 0.5 = 2, while a plain 2.06 is returned as stored. playRoute and the timing functions below
// both come through here, so a change alters the real waits and the calculated ones alike.
float seconds(const Time& t, const AnimationLength& length) {
    // A set lengthOf decides, and the seconds field is then ignored. The length function is called
    // only for such times, so a route made of plain numbers never asks for a length.
    if (!t.lengthOf) return t.seconds;
    return length(t.lengthOf) * t.share;
}

// Tells how far a step pushes back the steps after it in its sequence. This has to agree with the
// actions that stepAction builds, because findOpening relies on it. The result is a double, but
// the times were stored as float, so a sum with 2.06 in it is close to the written number and not
// equal to it; compare with a tolerance.
double stepDuration(const Step& s, const AnimationLength& length) {
    switch (s.kind) {
        case StepKind::Wait:
        case StepKind::Move:
        case StepKind::Sound:
        case StepKind::Mirror:
            return seconds(s.time, length);
        case StepKind::Together: {
            double longest = 0;
            // Parts start together, so the longest one decides and the times are not added. For
            // together(anim("Drop_To_Stair"), sound(..., 2.06)) the parts give 0 and 2.06, and the
            // step takes 2.06. An empty list gives 0, and a Together inside another is handled by
            // the recursion.
            for (const auto& p : s.parts) longest = std::max(longest, stepDuration(p, length));
            return longest;
        }
        case StepKind::ZOrder:
        case StepKind::Show:
        case StepKind::Anim:
        case StepKind::HideBottle:
        case StepKind::Open:
            // Starting an animation takes no time here, whatever its length, so the next step
            // follows at once. That is why the routes put a wait or a timed sound after an Anim:
            // in route 3 the bottle is hidden in the same moment Bottle_Eating starts, and the
            // wait for its length then holds back open(3).
            return 0;
    }
    // Reached only by a value that is no StepKind. The switch has no default on purpose of use: a
    // compiler with switch warnings turned on can then point out a new kind that has no duration
    // yet.
    return 0;
}

// Works out the x of a stop point from the i5Width passed in. With 0 the table stops are 425 and
// 760; with 50 they are 425 - 90 = 335 and 760 + 50 = 810. A larger width thus moves both stops
// outward, away from the table.
float resolveX(const StopX& x, int i5Width) {
    switch (x.rule) {
        case XRule::Fixed: return x.x;
        // The sum is done in double and narrowed once at the end. The left stop moves 1.8 units
        // for each unit of width and the right stop only 1, so the two do not stay symmetric about
        // the table.
        case XRule::LeftOfTable: return static_cast<float>(425.0 - 1.8 * i5Width);
        case XRule::RightOfTable: return static_cast<float>(760 + i5Width);
    }
    // Only a value outside XRule gets here. For the two table rules x.x is just the default 0, so
    // a new rule needs its own case above and cannot lean on this line.
    return x.x;
}

// Finds which sequence opens the activity, which activity that is, and how many seconds after the
// start. For route 1 the hub and back sequences have no open step; the front one adds 3 + 0 + 3 +
// 2.06, so the answer is the front view, activity 1, at about 8.06. Each listed route has a single
// open step, so the order in which sequences are searched does not affect the result.
std::optional<Opening> findOpening(const Route& route, const AnimationLength& length) {
    for (const auto& seq : route.sequences) {
        // The clock starts again at zero for each sequence, since all of them start in the same
        // frame and none follows another.
        double t = 0;
        for (const auto& step : seq.steps) {
            // Tested before the step's time is added, so t is the moment the step begins. Only the
            // top level of a sequence is searched: an open step placed inside a Together would not
            // be found, so it has to stand as a step of its own, as it does in every route above.
            if (step.kind == StepKind::Open) return Opening{seq.runner, step.number, t};
            t += stepDuration(step, length);
        }
    }
    // A route without an open step gives an empty result, which keeps it apart from one that opens
    // at 0 seconds.
    return std::nullopt;
}

}  // namespace walk

// The route index as listed: for each of the thirty routes its spot, target, activity, the
// runner of the opening step and when it opens. Timing tests take their expectations from here,
// never from the route data they test, so a slip in a route's transcription shows up as a
// difference between the two.
#pragma once

#include <iterator>
#include <string_view>

#include "hub/routes.h"

namespace routeindex {

using walk::Actor;
using walk::Target;

struct IndexRow {
    int route;
    int spot;
    Target target;
    int activity;
    Actor runner;
    double base;          // seconds
    double lengthShare;   // times the length of `animation`
    const char* animation;
};

constexpr const char* BE = "Bottle_Eating";
constexpr const char* HB = "Hand_Burn";
constexpr const char* IM = "Impinge";
constexpr const char* IE = "Idle_EB";

// The route index: route, spot, target, activity, runner of the opening step, opens after.
inline constexpr IndexRow kIndex[] = {
    {1, 1, Target::StairsDoor, 1, walk::front, 8.06, 0, nullptr},
    {2, 1, Target::FrontDoor, 2, walk::front, 4, 0, nullptr},
    {3, 1, Target::Bottle, 3, walk::front, 3, 1, BE},
    {4, 1, Target::Table, 4, walk::side, 6.6, 1.5, IM},
    {5, 1, Target::Glass, 5, walk::side, 3, 0.5, HB},
    {6, 1, Target::Puddle, 6, walk::side, 10.36, 0, nullptr},
    {7, 2, Target::StairsDoor, 1, walk::side, 10.62, 0, nullptr},
    {8, 2, Target::FrontDoor, 2, walk::side, 10.62, 0.5, IE},
    {9, 2, Target::Glass, 5, walk::side, 7.62, 0.5, HB},
    {10, 2, Target::Table, 4, walk::side, 9.22, 1.5, IM},
    {11, 2, Target::Bottle, 3, walk::side, 7.62, 1, BE},
    {12, 3, Target::StairsDoor, 1, walk::side, 10.62, 0, nullptr},
    {13, 3, Target::FrontDoor, 2, walk::side, 10.62, 0.5, IE},
    {14, 3, Target::Glass, 5, walk::side, 7.62, 0.5, HB},
    {15, 3, Target::Table, 4, walk::side, 9.22, 1.5, IM},
    {16, 3, Target::Puddle, 6, walk::side, 8.9, 0, nullptr},
    {17, 3, Target::Bottle, 3, walk::side, 2.5, 1, BE},
    {18, 4, Target::StairsDoor, 1, walk::front, 11.06, 0, nullptr},
    {19, 4, Target::FrontDoor, 2, walk::side, 1.5, 0, nullptr},
    {20, 4, Target::Table, 4, walk::side, 9.6, 1.5, IM},
    {21, 4, Target::Glass, 5, walk::side, 6, 0.5, HB},
    {22, 4, Target::Puddle, 6, walk::side, 13.38, 0, nullptr},
    {23, 5, Target::StairsDoor, 1, walk::front, 11.06, 0, nullptr},
    {24, 5, Target::FrontDoor, 2, walk::side, 6, 0.5, IE},
    {25, 5, Target::Bottle, 3, walk::side, 6, 1, BE},
    {26, 5, Target::Table, 4, walk::side, 7.1, 1.5, IM},
    {27, 5, Target::Puddle, 6, walk::side, 10.36, 0, nullptr},
    {28, 4, Target::Bottle, 3, walk::front, 0, 1, BE},
    {29, 5, Target::Glass, 5, walk::front, 1, 0.5, HB},
    {30, 2, Target::Puddle, 6, walk::side, 2.8, 0, nullptr},
};


// The view whose skeleton gives a waited-on animation's length, as listed: the front view for
// "Hand_Burn" and "Bottle_Eating", the side view for "Impinge" and "Idle_EB".
inline bool lengthReadOnSideView(std::string_view animation) {
    return animation == IM || animation == IE;
}

// The row of route n (1 to 30).
inline const IndexRow& row(int n) { return kIndex[n - 1]; }

// When route `r` opens its activity after it starts, with `length` giving the length of an
// animation on the view that plays it.
template <class Length>
double opensAfter(const IndexRow& r, Length&& length) {
    return r.base + (r.animation ? r.lengthShare * static_cast<double>(length(r.animation)) : 0.0);
}

}  // namespace routeindex
